// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A bar that fills in about half a second after settings went to the mouse, then the window ends
// by itself with OK. The fill runs on the UI thread, one step per tick of a window timer; every
// paint shows the frame with the strip as far as it has got.

#include "ui/dlg_base.h"

#include <QImage>
#include <QString>

#include <cstdint>

namespace vexmo {

class CProgressBarDlg : public CDlgBase {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTextId = 2012;
    // Window timers: one step of the fill per tick, then the end of the run.
    static constexpr int kFillTimer = 1;
    static constexpr int kEndTimer = 2;
    static constexpr int kStepPeriodMs = 10;
    static constexpr int kEndDelayMs = 20;
    // Source pixels of the fill picture across the full bar.
    static constexpr int kBarSourceWidth = 429;

    // Run modally with exec(), once per window; the run ends by itself with kIdOk (1).
    explicit CProgressBarDlg(const QString& text, QWidget* owner = nullptr);
    ~CProgressBarDlg() override;

    // The step period and end delay that windows created from now on take (tests shorten them so
    // that a window that runs inside another window's handler ends at once). Negative values
    // bring back the defaults, 10 ms and 20 ms.
    static void SetDefaultTiming(int stepPeriodMs, int endDelayMs);

    bool OnInitDialog() override;
    void InitUI(const UiRect& client) override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;
    void OnTimer(int id) override;

    // Source pixels of the strip shown so far (0 before the first step, at most 420).
    int StripWidth() const { return stripWidth_; }
    // True from the start of the fill until its last step has been shown; Enter, Escape and close
    // requests are ignored meanwhile.
    bool Filling() const { return filling_; }
    // Steps shown so far.
    int StepsShown() const { return stepsShown_; }

    // Per window; set before the window is shown.
    int StepPeriodMs;
    int EndDelayMs;

    // 0..100: the percentage the next step shows.
    std::uint32_t ProgressPercent = 0;

public slots:
    void done(int result) override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Step();
    UiRect StripRect(int sourceWidth) const;

    QString text_;
    QImage frame_;
    QImage fill_;
    int stripWidth_ = 0;
    int stepsShown_ = 0;
    bool filling_ = false;
};

} // namespace vexmo
