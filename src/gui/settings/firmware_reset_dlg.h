// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Asks before the mouse goes back to its factory settings. Enter confirms like the confirm button;
// Escape does nothing, so a stray key never answers the question either way.

#include "ui/dlg_base.h"

#include <cstdint>

namespace vexmo {

class CFirmwareResetDlg : public CDlgBase {
    Q_OBJECT
public:
    static constexpr std::uint32_t kCloseId = 2004;
    static constexpr std::uint32_t kConfirmId = 2010;
    static constexpr std::uint32_t kRefuseId = 2011;
    static constexpr std::uint32_t kTextId = 3001;

    // Run modally with exec(): kIdOk (1) when confirmed (confirm button or Enter), kIdCancel (2)
    // when refused (refuse or close button, or a close request).
    explicit CFirmwareResetDlg(QWidget* owner = nullptr);

    void InitUI(const UiRect& client) override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Confirm();
};

} // namespace vexmo
