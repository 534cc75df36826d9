// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/vscroll_bar.h"

#include "core/process_values.h"
#include "ui/image_loading.h"

#include <algorithm>

namespace vexmo {

namespace {

// The thumb has an outer and an inner fill. Hovering swaps both colours, and the hover inner
// colour equals the normal outer one.
constexpr ColourRef kTrackColour = 0x101010;
constexpr ColourRef kThumbOuter = 0x1F1F1F;
constexpr ColourRef kThumbInner = 0x323232;
constexpr ColourRef kThumbHoverOuter = 0xDEA035;
constexpr ColourRef kThumbHoverInner = 0x1F1F1F;

// Rounds half up by adding 0.5 and truncating: 2.5 gives 3 and 2.49 gives 2. It is only meant for
// the non-negative ratios of SetScrollInfo, since a negative value such as -1.2 would truncate
// toward zero, giving 0.
int Nearest(double value)
{
    return static_cast<int>(value + 0.5);
}

} // namespace

// Thumb and track start as the whole control rectangle. SetArrows later narrows them to the space
// between the arrows.
CVScrollBar::CVScrollBar(CDlgBase* parent, std::uint32_t id, const UiRect& rect, const QString& title, bool visible,
                         bool shown, bool disabled)
    : CControlBase(parent, id, rect, title, visible, shown, disabled, true), thumbRect_(rect), trackRect_(rect)
{
}

// The down strip is tried only when the up strip loaded. SetArrows runs either way, so a failed
// load leaves null images, frame sizes of 0 and a track over the whole rectangle.
bool CVScrollBar::LoadArrows()
{
    QImage up, down;
    const bool loaded = LoadImageFromResource(QStringLiteral("PNG"), 188, up) &&
                        LoadImageFromResource(QStringLiteral("PNG"), 187, down);
    SetArrows(up, down);
    return loaded;
}

void CVScrollBar::SetArrows(const QImage& upStrip, const QImage& downStrip)
{
    up_ = upStrip;
    down_ = downStrip;
    // The strip holds three frames side by side, so a 48-pixel-wide strip gives frames 16 wide.
    // Draw shows frame 0 normally and frame 1 on hover.
    frameWidth_ = up_.width() / 3;
    frameHeight_ = up_.height();
    // The arrow hit areas use the unscaled frame height. Their bottom edge is one row short of top
    // + height.
    upRect_ = {Rect.left, Rect.top, Rect.right, Rect.top + frameHeight_ - 1};
    downRect_ = {Rect.left, Rect.bottom - frameHeight_ + 1, Rect.right, Rect.bottom};
    const int arrowHeight = ScaledLength(frameHeight_, UiScale);
    // The track, and with it a fresh thumb, runs between the two arrows, measured with the arrow
    // height scaled by UiScale.
    thumbRect_ = {Rect.left, Rect.top + arrowHeight, Rect.right, Rect.bottom - arrowHeight};
    trackRect_ = thumbRect_;
}

void CVScrollBar::SetScrollInfo(int position, int page, int range)
{
    // A range of 0 would divide by zero below. The thumb just fills the track, and the stored
    // values and painting stay as they were.
    if (range == 0) {
        thumbRect_ = trackRect_;
        return;
    }
    ScrollPos = position;
    Page = page;
    Range = range;
    // Heights here count both edge rows. Example: a track from 20 to 119 is 100 high. With page
    // 10, range 50 and position 25 the thumb is 20 high, its top is 20 + 50 = 70 and its bottom is
    // min(119, 89) = 89.
    const int trackHeight = trackRect_.bottom - trackRect_.top + 1;
    const int thumbHeight =
        std::min(trackHeight, Nearest(static_cast<double>(page) / range * trackHeight));
    const int top = trackRect_.top + Nearest(static_cast<double>(position) / range * trackHeight);
    thumbRect_ = {trackRect_.left, top, trackRect_.right, std::min(trackRect_.bottom, top + thumbHeight - 1)};
    Invalidate();
}

bool CVScrollBar::OnMouseMove(std::uint32_t, const QPoint& point)
{
    const int stateBefore = ButtonState;
    const bool upBefore = upHover_, downBefore = downHover_, thumbBefore = thumbHover_;
    // While the button is held, the state and hover flags are frozen, so a drag keeps going with
    // the pointer outside the bar.
    if (!Disabled && ButtonState != kStatePressed) {
        if (Rect.Contains(point)) {
            ButtonState = kStateHover;
            upHover_ = upRect_.Contains(point);
            downHover_ = downRect_.Contains(point);
            thumbHover_ = thumbRect_.Contains(point);
        } else {
            ButtonState = kStateNormal;
            upHover_ = downHover_ = thumbHover_ = false;
        }
    }
    // Only an unpressed pointer outside the bar reaches the normal state, and that cancels any
    // leftover drag.
    if (ButtonState == kStateNormal)
        dragging_ = false;

    if (dragging_) {
        // The anchor is the track row under the point where the thumb was grabbed. The copy moves
        // by the pointer's distance from it, clamped so it never leaves the track.
        const int anchor = dragRect_.top + grabOffset_;
        bool shifted = false;
        if (point.y() > anchor && dragRect_.bottom < trackRect_.bottom) {
            const int shift = std::min(point.y() - anchor, trackRect_.bottom - dragRect_.bottom);
            dragRect_.top += shift;
            dragRect_.bottom += shift;
            shifted = true;
        } else if (point.y() < anchor && dragRect_.top > trackRect_.top) {
            const int shift = std::min(anchor - point.y(), dragRect_.top - trackRect_.top);
            dragRect_.top -= shift;
            dragRect_.bottom -= shift;
            shifted = true;
        }
        if (shifted) {
            Invalidate();
            const int trackHeight = trackRect_.bottom - trackRect_.top + 1;
            // The position is the copy's offset into the track, scaled to the range; the 64-bit
            // product avoids overflow. Example: offset 50 on a 100-row track with range 50 gives
            // 25. Listeners hear only real changes.
            const int position =
                static_cast<int>(static_cast<long long>(dragRect_.top - trackRect_.top) * Range / trackHeight);
            if (position != ScrollPos) {
                ScrollPos = position;
                Notify(NotifyValue, 0);
            }
        }
    }
    // True when anything drawn has changed and the caller should repaint.
    return ButtonState != stateBefore || upHover_ != upBefore || downHover_ != downBefore ||
           thumbHover_ != thumbBefore;
}

// Presses outside the bar or on a disabled bar are ignored and report no change.
bool CVScrollBar::OnLButtonDown(std::uint32_t, const QPoint& point)
{
    if (Disabled || !Rect.Contains(point))
        return false;
    const int before = ButtonState;
    ButtonState = kStatePressed;
    if (thumbRect_.Contains(point)) {
        dragging_ = true;
        // The grab offset keeps the pointer on the same row of the thumb for the whole drag.
        grabOffset_ = point.y() - thumbRect_.top;
        dragRect_ = thumbRect_;
    }
    // The arrows are tested first, then the thumb, then whether the press lies above the thumb.
    // Anything else, including a press below the thumb, counts as below.
    WParam part = kScrollPartBelowThumb;
    if (upRect_.Contains(point))
        part = kScrollPartUpArrow;
    else if (downRect_.Contains(point))
        part = kScrollPartDownArrow;
    else if (thumbRect_.Contains(point))
        part = kScrollPartThumb;
    else if (point.y() < thumbRect_.top)
        part = kScrollPartAboveThumb;
    // Every accepted press notifies, with the part as wParam.
    Notify(NotifyPress, part);
    return ButtonState != before;
}

bool CVScrollBar::OnLButtonUp(std::uint32_t, const QPoint& point)
{
    if (Disabled)
        return false;
    const int stateBefore = ButtonState;
    const bool thumbBefore = thumbHover_;
    // A release inside the bar always clicks. Outside, it clicks only to end a drag, so a press
    // that wanders off without dragging clicks nothing.
    if (Rect.Contains(point)) {
        ButtonState = kStateHover;
        dragging_ = false;
        Notify(NotifyClick);
    } else {
        ButtonState = kStateNormal;
        if (dragging_) {
            thumbHover_ = false;
            dragging_ = false;
            Notify(NotifyClick);
        }
    }
    // The thumb rests where the stored position puts it, wherever the drag left it.
    SetScrollInfo(ScrollPos, Page, Range);
    // The result is judged only by state and thumb hover, not by the arrow hover flags.
    return ButtonState != stateBefore || thumbHover_ != thumbBefore;
}

void CVScrollBar::Draw(QPainter& dc, const UiRect&)
{
    // The update rectangle is ignored and the whole bar is painted each time.
    const float s = UiScale;
    const int scaledOne = ScaledLength(1, s);
    FillSolid(dc, Rect, kTrackColour);
    const int w = ScaledLength(frameWidth_, s);
    const int h = ScaledLength(frameHeight_, s);
    if (!up_.isNull())
        DrawImageStretched(dc, up_, StripFrame(up_, 3, upHover_ ? 1 : 0), QRect(Rect.left, Rect.top, w, h));
    if (!down_.isNull())
        DrawImageStretched(dc, down_, StripFrame(down_, 3, downHover_ ? 1 : 0),
                           QRect(Rect.left, Rect.bottom - h + scaledOne, w, h));
    // During a drag the moving copy is drawn, not the thumb at its stored position.
    const UiRect& thumb = dragging_ ? dragRect_ : thumbRect_;
    const ColourRef outer = thumbHover_ ? kThumbHoverOuter : kThumbOuter;
    const ColourRef inner = thumbHover_ ? kThumbHoverInner : kThumbInner;
    // The outer fill reaches one scaled pixel past the inclusive bottom row. The inner fill is
    // inset by one scaled pixel on the left, top and right, which leaves a border there.
    FillSolid(dc, {thumb.left, thumb.top, thumb.right, thumb.bottom + scaledOne}, outer);
    FillSolid(dc, {thumb.left + scaledOne, thumb.top + scaledOne, thumb.right - scaledOne, thumb.bottom}, inner);
}

// Only the images are dropped. Frame sizes and rectangles keep the values from the last SetArrows.
void CVScrollBar::ReleaseImages()
{
    up_ = QImage();
    down_ = QImage();
}

} // namespace vexmo
