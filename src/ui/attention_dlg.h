// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The program's message box: one message, an OK button and a close button. Its caption label is
// always empty, whatever caption the caller gives; only the message shows. Made a question, it
// has a Cancel button beside OK, so that the answer "no" is a button too and not only the close
// button.

#include "ui/dlg_base.h"

#include <QString>

#include <cstdint>

namespace vexmo {

class CAttentionDlg : public CDlgBase {
    Q_OBJECT
public:
    static constexpr std::uint32_t kCloseId = 2004;
    static constexpr std::uint32_t kOkId = 2010;
    static constexpr std::uint32_t kCancelId = 2011;
    static constexpr std::uint32_t kCaptionId = 2012;
    static constexpr std::uint32_t kMessageId = 2013;

    // Usually run modally with exec(): kIdOk (1) after OK or Enter, kIdCancel (2) after the close
    // button, Escape or a close request.
    CAttentionDlg(const QString& caption, const QString& message, QWidget* owner = nullptr);

    // Shows the dialog without a modal run, above other windows; ending it hides it.
    void ShowModelessTopmost();

    // Before the dialog is shown. Cancel ends it with kIdCancel.
    void MakeQuestion() { question_ = true; }
    bool IsQuestion() const { return question_; }

    const QString& Caption() const { return caption_; }
    const QString& Message() const { return message_; }

    void InitUI(const UiRect& client) override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString caption_;
    QString message_;
    bool question_ = false;
};

// Where the message goes: its design rectangle (0, 40, 319, 20) when the wrapped text fits in it;
// a longer message grows the rectangle around the same middle line, up to the band between the
// title bar and the OK button. `textHeight` is the height of the wrapped text in pixels.
UiRect AttentionMessageRect(int textHeight, float scale);

} // namespace vexmo
