// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/image_button.h"

namespace vexmo {

CImageButton::CImageButton(CDlgBase* parent, std::uint32_t id, const UiRect& rect, const QString& title, int alignment,
                           bool visible, bool shown, bool disabled)
    : CControlBase(parent, id, rect, title, visible, shown, disabled, true), Alignment(alignment)
{
}

bool CImageButton::LoadNormalImage(const QString& path)
{
    return LoadImageSlot(normal_, path);
}

bool CImageButton::LoadHoverImage(const QString& path)
{
    return LoadImageSlot(hover_, path);
}

bool CImageButton::OnMouseMove(std::uint32_t, const QPoint& point)
{
    const bool changed = StandardMouseMove(point);
    // Only the button with this id reports, and only while it is enabled, not pressed and under
    // the point. It reports on every move, even when StandardMouseMove saw no change. The return
    // value still comes from StandardMouseMove.
    if (Id == kHoverReportingButtonId && !Disabled && ButtonState != kStatePressed && Rect.Contains(point))
        Notify(NotifyHover);
    return changed;
}

bool CImageButton::OnLButtonDown(std::uint32_t, const QPoint& point)
{
    return StandardLButtonDown(point);
}

bool CImageButton::OnLButtonUp(std::uint32_t, const QPoint& point)
{
    // The third argument is Id, so the click carries the button's id as well.
    return StandardLButtonUp(point, {}, Id);
}

void CImageButton::Draw(QPainter& dc, const UiRect&)
{
    ColourRef colour = kTextGrey;
    // Normal draws the normal image with grey text. Hover draws the hover image with white text.
    // Any other state, such as pressed, draws the hover image with yellow text.
    if (ButtonState == kStateNormal) {
        DrawImageOver(dc, normal_, Rect);
    } else {
        DrawImageOver(dc, hover_, Rect);
        colour = ButtonState == kStateHover ? kTextWhite : kTextYellow;
    }
    // The text box is Rect inset by the two margins, and Alignment is combined with one line,
    // vertical centring and ellipsis.
    DrawSkinText(dc, ControlFont, Title, TextRect(LeftTextMargin, RightTextMargin), colour,
                 static_cast<unsigned>(Alignment) | kTextSingleLine | kTextVCenter | kTextWordEllipsis);
}

void CImageButton::ReleaseImages()
{
    normal_ = QImage();
    hover_ = QImage();
}

} // namespace vexmo
