// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dpi_value_show_control.h"

#include "core/process_values.h"

#include <algorithm>

namespace vexmo {

// TopMargin and BottomMargin are only stored here; Draw and FillTop do not read them.
CDPIValueShowControl::CDPIValueShowControl(CDlgBase* parent, std::uint32_t id, const UiRect& rect, int stepCount,
                                           int topMargin, int bottomMargin, const QString& title, bool visible,
                                           bool shown, bool disabled)
    : CControlBase(parent, id, rect, title, visible, shown, disabled, true),
      TopMargin(topMargin),
      BottomMargin(bottomMargin),
      stepCount_(stepCount)
{
}

bool CDPIValueShowControl::LoadFillImage(const QString& path)
{
    return LoadImageSlot(fill_, path);
}

bool CDPIValueShowControl::LoadBackgroundImage(const QString& path)
{
    return LoadImageSlot(background_, path);
}

bool CDPIValueShowControl::OnMouseMove(std::uint32_t, const QPoint& point)
{
    return StandardMouseMove(point);
}

bool CDPIValueShowControl::OnLButtonDown(std::uint32_t, const QPoint& point)
{
    return StandardLButtonDown(point);
}

bool CDPIValueShowControl::OnLButtonUp(std::uint32_t, const QPoint& point)
{
    return StandardLButtonUp(point);
}

// Steps fill from the bottom, each Height / stepCount high. With bottom 200, height 100 and 4
// steps, GaugeValue 1 gives 200 - 100 * 2 / 4 = 150. GaugeValue 9 is clamped to 3 and gives 100,
// the full bar. With no steps the value is 0 and the divisor 1, so the fill reaches the top.
// AlignFillTop then adjusts the row for UiScale.
int CDPIValueShowControl::FillTop() const
{
    // A value outside the steps is shown as the nearest step.
    const int value = std::clamp(GaugeValue, 0, std::max(stepCount_ - 1, 0));
    const int top = Rect.bottom - (Rect.Height() * (value + 1)) / std::max(stepCount_, 1);
    return AlignFillTop(top, Rect.bottom, UiScale);
}

void CDPIValueShowControl::Draw(QPainter& dc, const UiRect&)
{
    const float s = UiScale;
    // The background and the fill are sized from ImageWidth and ImageHeight scaled by UiScale, not
    // from the width and height of Rect.
    const int width = ScaledLength(ImageWidth, s);
    DrawImageStretched(dc, background_, background_.rect(),
                       QRect(Rect.left, Rect.top, width, ScaledLength(ImageHeight, s)));
    // With zero or negative steps only the background is drawn.
    if (stepCount_ < 1)
        return;
    const int top = FillTop();
    const FillRows rows = FillRowsFor(top, Rect.bottom, ImageHeight, s);
    // Only the lower part of the fill image, from rows.sourceRow down to its bottom, is stretched
    // onto the bar between the fill top and rows.targetHeight below it.
    DrawImageStretched(dc, fill_, QRect(0, rows.sourceRow, ImageWidth, ImageHeight - rows.sourceRow),
                       QRect(Rect.left, top, width, rows.targetHeight));
}

// Both images stay empty until they are loaded again.
void CDPIValueShowControl::ReleaseImages()
{
    fill_ = QImage();
    background_ = QImage();
}

} // namespace vexmo
