// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/status/progress_bar_dlg.h"

#include "core/process_values.h"
#include "ui/dialog_keys.h"
#include "ui/image_loading.h"
#include "ui/static_controls.h"
#include "ui/ui_font.h"

#include <QKeyEvent>

#include <algorithm>

namespace vexmo {

namespace {

constexpr int kWidth = 429;
constexpr int kHeight = 140;
constexpr int kStripY = 66;
constexpr int kStripHeight = 12;
constexpr std::uint32_t kPercentPerStep = 2;
constexpr ColourRef kTextColour = 0xBEBEBE;
constexpr int kTextHeight = 18;
// The label spans the title bar, short of a 10-pixel margin on each side: at 18 pixels the texts
// need more than the 154 pixels a label of the other windows gets.
constexpr int kTextWidth = kWidth - 20;

int g_stepPeriodMs = CProgressBarDlg::kStepPeriodMs;
int g_endDelayMs = CProgressBarDlg::kEndDelayMs;

QString Skin(const char* relative)
{
    return QString::fromStdU16String(ModuleFolder) + QLatin1String(relative);
}

} // namespace

void CProgressBarDlg::SetDefaultTiming(int stepPeriodMs, int endDelayMs)
{
    g_stepPeriodMs = stepPeriodMs < 0 ? kStepPeriodMs : stepPeriodMs;
    g_endDelayMs = endDelayMs < 0 ? kEndDelayMs : endDelayMs;
}

CProgressBarDlg::CProgressBarDlg(const QString& text, QWidget* owner)
    : CDlgBase(kTemplateAuxDialog, owner), StepPeriodMs(g_stepPeriodMs), EndDelayMs(g_endDelayMs), text_(text)
{
    // A short-lived window that the exit and device-loss handling need not close.
    ListInOpenDialogs = false;
    WindowSize = QSize(ScaledLength(kWidth, UiScale), ScaledLength(kHeight, UiScale));
}

CProgressBarDlg::~CProgressBarDlg() = default;

bool CProgressBarDlg::OnInitDialog()
{
    if (frame_.isNull())
        frame_ = DecodeImageFile(Skin("skins/Frame_progress_nr.bmp"));
    if (fill_.isNull())
        fill_ = DecodeImageFile(Skin("skins/Frame_progress_ov.bmp"));
    CDlgBase::OnInitDialog();
    ProgressPercent = 0;
    filling_ = true;
    Step();
    SetTimer(kFillTimer, StepPeriodMs);
    return true;
}

void CProgressBarDlg::InitUI(const UiRect&)
{
    const float s = UiScale;
    auto* label = AddControl(0, std::make_unique<CStaticText>(this, kTextId, UiRect::Scaled(10, 3, kTextWidth, 20, s),
                                                              text_, kTextColour, kTextLeft));
    label->SetFont(ScaledLength(kTextHeight, s), UiFontFace());
}

UiRect CProgressBarDlg::StripRect(int sourceWidth) const
{
    const float s = UiScale;
    const int top = ScaledLength(kStripY, s);
    return {0, top, ScaledLength(sourceWidth, s), top + ScaledLength(kStripHeight, s)};
}

void CProgressBarDlg::Step()
{
    if (ProgressPercent < 100) {
        stripWidth_ = static_cast<int>(ProgressPercent * kBarSourceWidth / 100);
        ++stepsShown_;
        InvalidateRect(StripRect(stripWidth_));
        ProgressPercent = std::min<std::uint32_t>(100, ProgressPercent + kPercentPerStep);
        return;
    }
    // One period after the last step, as long as every other step was shown.
    KillTimer(kFillTimer);
    filling_ = false;
    SetTimer(kEndTimer, EndDelayMs);
}

void CProgressBarDlg::OnTimer(int id)
{
    if (id == kFillTimer) {
        Step();
    } else if (id == kEndTimer) {
        KillTimer(kEndTimer);
        frame_ = QImage();
        fill_ = QImage();
        ReleaseControlImages();
        done(kIdOk);
    }
}

void CProgressBarDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    const float s = UiScale;
    // The window keeps no background colour of its own: where the frame picture is missing, the
    // platform's dialog background shows.
    FillSolid(dc, client, FromQColor(palette().color(QPalette::Window)));
    DrawImageStretched(dc, frame_, QRect(0, 0, kWidth, kHeight),
                       QRect(0, 0, ScaledLength(kWidth, s), ScaledLength(kHeight, s)));
    if (stripWidth_ > 0)
        DrawImageStretched(dc, fill_, QRect(0, kStripY, stripWidth_, kStripHeight), StripRect(stripWidth_).ToQRect());
    DrawControls(dc, client);
}

void CProgressBarDlg::keyPressEvent(QKeyEvent* event)
{
    if (const int result = DialogKeyResult(*event)) {
        // While filling, the keys wait for the end of the run instead of cutting it short.
        if (!filling_)
            done(result);
        event->accept();
        return;
    }
    CDlgBase::keyPressEvent(event);
}

void CProgressBarDlg::reject()
{
    if (!filling_)
        done(kIdCancel);
}

void CProgressBarDlg::done(int result)
{
    KillTimer(kFillTimer);
    KillTimer(kEndTimer);
    filling_ = false;
    CDlgBase::done(result);
}

} // namespace vexmo
