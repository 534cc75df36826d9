// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/slider_control.h"

#include "core/process_values.h"

#include <algorithm>

namespace vexmo {

// Lays out a stepped slider's step positions once at construction and moves a thumb among them
// from mouse input. A press on the thumb starts a drag; later moves and DragTo pass through
// Follow, which keeps a free x for drawing and reports the nearest step. The release snaps to the
// nearest step and reports a click. thumbRect_ is the hit area for presses, and Draw places the
// thumb either at the free drag x or at the current step.
CSliderControl::CSliderControl(CDlgBase* parent, std::uint32_t id, const UiRect& rect, int stepCount,
                               int leftMargin, int rightMargin, const QString& title, bool visible, bool shown,
                               bool disabled)
    : CControlBase(parent, id, rect, title, visible, shown, disabled, true),
      leftMargin_(leftMargin),
      rightMargin_(rightMargin),
      stepCount_(std::max(stepCount, 0)),
      span_(rect.Width() - leftMargin - rightMargin)
{
    StepPositions.assign(static_cast<std::size_t>(stepCount_), 0);
    if (stepCount_ > 0) {
        // With one step, front and back are the same element, so that step ends up at rect.right -
        // rightMargin.
        StepPositions.front() = rect.left + leftMargin;
        StepPositions.back() = rect.right - rightMargin;
        // Inner steps divide span_ by integer division: 5 steps over a span of 80 sit at 20, 40
        // and 60 past rect.left + leftMargin.
        for (int i = 1; i < stepCount_ - 1; ++i)
            StepPositions[static_cast<std::size_t>(i)] = i * span_ / (stepCount_ - 1) + rect.left + leftMargin;
    }
    thumbRect_ = ThumbRectFor(0);
}

bool CSliderControl::LoadThumbImage(const QString& path)
{
    return LoadImageSlot(thumb_, path);
}

int CSliderControl::PositionOf(int k) const
{
    if (StepPositions.empty())
        return Rect.left + leftMargin_;
    k = std::clamp(k, 0, static_cast<int>(StepPositions.size()) - 1);
    return StepPositions[static_cast<std::size_t>(k)];
}

UiRect CSliderControl::ThumbRectFor(int k) const
{
    const int position = PositionOf(k);
    return {position - leftMargin_, Rect.top, position + rightMargin_, Rect.bottom};
}

int CSliderControl::NearestStep(int x) const
{
    int i = 0;
    while (i + 1 < stepCount_) {
        const int p = StepPositions[static_cast<std::size_t>(i)];
        const int q = StepPositions[static_cast<std::size_t>(i + 1)];
        // Midpoints are halved as integers, and a tie goes right: between positions 10 and 30, x
        // 19 gives the left step and x 20 the right one.
        if (x < (p + q) / 2)
            return i;
        ++i;
    }
    // Past the last midpoint, or with fewer than two steps, the last index (at least 0) is
    // returned.
    return i;
}

void CSliderControl::SetStepIndex(int k)
{
    StepIndex = std::clamp(k, 0, std::max(stepCount_ - 1, 0));
    thumbRect_ = ThumbRectFor(StepIndex);
}

void CSliderControl::Follow(int x)
{
    x = std::clamp(x, Rect.left, Rect.right);
    // dragX_ is the thumb's left edge, the same offset that ThumbRectFor subtracts.
    dragX_ = x - leftMargin_;
    StepIndex = NearestStep(x);
    Invalidate();
    notifiedIndex_ = StepIndex;
    // The step is reported on every move, whether or not it changed.
    Notify(NotifyValue, static_cast<WParam>(notifiedIndex_));
}

bool CSliderControl::OnMouseMove(std::uint32_t, const QPoint& point)
{
    const bool changed = StandardMouseMove(point);
    // A normal state ends the drag, so a later move does not resume it.
    if (ButtonState == kStateNormal)
        dragging_ = false;
    if (dragging_ && (ButtonState == kStateHover || ButtonState == kStatePressed))
        Follow(point.x());
    return changed;
}

bool CSliderControl::DragTo(int x)
{
    if (!dragging_)
        return false;
    if (ButtonState == kStateHover || ButtonState == kStatePressed) {
        Follow(x);
        thumbRect_ = ThumbRectFor(StepIndex);
    }
    // True for any drag in progress, even when the state lets no movement follow, so the caller
    // knows the drag is still going on.
    return true;
}

bool CSliderControl::OnLButtonDown(std::uint32_t, const QPoint& point)
{
    if (Disabled || !Rect.Contains(point))
        return false;
    const int before = ButtonState;
    ButtonState = kStatePressed;
    // Only a press on the thumb starts a drag; a press elsewhere moves the thumb only when the
    // button is released.
    if (thumbRect_.Contains(point))
        dragging_ = true;
    dragX_ = point.x() - leftMargin_;
    Notify(NotifyPress);
    return ButtonState != before;
}

bool CSliderControl::OnLButtonUp(std::uint32_t, const QPoint& point)
{
    if (Disabled)
        return false;
    const int before = ButtonState;
    dragging_ = false;
    if (Rect.Contains(point)) {
        ButtonState = kStateHover;
        dragX_ = point.x() - leftMargin_;
        StepIndex = NearestStep(point.x());
        thumbRect_ = ThumbRectFor(StepIndex);
        notifiedIndex_ = StepIndex;
        Notify(NotifyClick);
    } else {
        ButtonState = kStateNormal;
    }
    return ButtonState != before;
}

void CSliderControl::Draw(QPainter& dc, const UiRect&)
{
    const int width = ScaledLength(ImageWidth, UiScale);
    const int height = ScaledLength(ImageHeight, UiScale);
    int x = 0;
    if (dragging_)
        x = std::max(Rect.left, std::min(dragX_, Rect.right - width));
    else
        x = PositionOf(StepIndex) - leftMargin_;
    DrawImageStretched(dc, thumb_, thumb_.rect(), QRect(x, Rect.top, width, height));
}

void CSliderControl::ReleaseImages()
{
    // Nothing is drawn until a thumb is loaded again.
    thumb_ = QImage();
}

} // namespace vexmo
