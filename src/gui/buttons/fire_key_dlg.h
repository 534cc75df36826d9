// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The fire key: how fast a button repeats its left click and how often. The first number (the
// interval, 5..255) and the second (the count, 0..255) take digits only; numbers above 255 are
// brought back to 255 with a notice, and OK refuses an interval below 5. OK reports the
// assignment to the result window as message 1063 with a FunctionChoice in lParam (valid during
// the call). Enter and Escape close nothing.

#include "ui/dlg_base.h"
#include "ui/notice.h"

#include <QPointer>

#include <cstdint>

namespace vexmo {

class CSkinEdit;

class CFireKeyDlg : public CDlgBase {
    Q_OBJECT
public:
    static constexpr std::uint32_t kCloseId = 2004;
    static constexpr std::uint32_t kOkId = 2010;
    static constexpr std::uint32_t kCancelId = 2011;
    static constexpr std::uint32_t kTitleId = 2013;
    static constexpr std::uint32_t kHeadingId = 2014;
    static constexpr std::uint32_t kIntervalLabelId = 2015;
    static constexpr std::uint32_t kCountLabelId = 2016;
    static constexpr int kLimitTimer = 1;
    static constexpr int kLimitPeriodMs = 100;
    static constexpr int kMinInterval = 5;
    static constexpr int kMaxNumber = 255;

    // Run modally: kIdOk after a reported assignment, kIdCancel otherwise.
    explicit CFireKeyDlg(QObject* resultTarget, QWidget* owner = nullptr);
    ~CFireKeyDlg() override;

    bool OnInitDialog() override;
    void InitUI(const UiRect& client) override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;
    void OnTimer(int id) override;

    // Brings numbers above 255 back to 255, each with its notice; true when one was changed.
    bool CheckLimits();
    // OK: report and close, or refuse an interval below 5 (or a number just brought back).
    void Confirm();

    CSkinEdit* IntervalEdit() const { return interval_; }
    CSkinEdit* CountEdit() const { return count_; }

    // Runs the notices (the owner's runner; exec() when unset).
    ModalRunner RunNotice;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Notice(int text);
    void Close(int result);

    QPointer<QObject> resultTarget_;
    CSkinEdit* interval_ = nullptr;
    CSkinEdit* count_ = nullptr;
    bool noticeOpen_ = false;
};

} // namespace vexmo
