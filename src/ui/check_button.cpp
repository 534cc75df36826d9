// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/check_button.h"

namespace vexmo {

CCheckButton::CCheckButton(CDlgBase* parent, std::uint32_t id, const UiRect& rect, const QString& title, int alignment,
                           bool visible, bool shown, bool disabled)
    : CControlBase(parent, id, rect, title, visible, shown, disabled, true), Alignment(alignment)
{
}

bool CCheckButton::LoadStripImage(const QString& path)
{
    return LoadImageSlot(strip_, path);
}

bool CCheckButton::LoadNormalImage(const QString& path)
{
    return LoadImageSlot(normal_, path);
}

bool CCheckButton::LoadHoverImage(const QString& path)
{
    return LoadImageSlot(hover_, path);
}

bool CCheckButton::LoadPressedImage(const QString& path)
{
    return LoadImageSlot(pressed_, path);
}

void CCheckButton::SetTexts(const QString& normalText, const QString& checkedText)
{
    NormalText = normalText;
    CheckedText = checkedText;
}

// A pressed button always shows frame 2. A checked button shows frame 2 in every state, so it
// never shows the hover look.
int CCheckButton::FrameIndex() const
{
    if (ButtonState == kStatePressed)
        return 2;
    if (ButtonState == kStateHover)
        return Checked ? 2 : 1;
    return Checked ? 2 : 0;
}

bool CCheckButton::OnMouseMove(std::uint32_t, const QPoint& point)
{
    return StandardMouseMove(point);
}

bool CCheckButton::OnLButtonDown(std::uint32_t, const QPoint& point)
{
    return StandardLButtonDown(point);
}

bool CCheckButton::OnLButtonUp(std::uint32_t, const QPoint& point)
{
    // StandardLButtonUp runs the toggle before it sends NotifyClick, so the parent's handler
    // already reads the new Checked. A release outside the button neither toggles nor notifies.
    return StandardLButtonUp(point, [this] { Checked = !Checked; });
}

void CCheckButton::Draw(QPainter& dc, const UiRect&)
{
    const int frame = FrameIndex();
    // A three-frame strip wins over the single pictures. In strip mode no text is drawn and Title
    // is left alone.
    if (!strip_.isNull()) {
        DrawImageStretched(dc, strip_, StripFrame(strip_, 3, frame), Rect.ToQRect());
        return;
    }
    // With no picture loaded at all, nothing is drawn, not even the text.
    if (normal_.isNull() && hover_.isNull() && pressed_.isNull())
        return;

    ColourRef colour = NormalTextColour;
    if (frame == 0) {
        DrawImageOver(dc, normal_, Rect);
        // Drawing writes Title itself, so whatever text was last drawn stays in Title after the
        // look changes. An empty text leaves the previous Title, which may be the other state's
        // text.
        if (!NormalText.isEmpty())
            Title = NormalText;
    } else if (frame == 1) {
        DrawImageOver(dc, hover_, Rect);
        colour = HoverTextColour;
        if (!NormalText.isEmpty())
            Title = NormalText;
    } else {
        DrawImageOver(dc, pressed_, Rect);
        colour = PressedTextColour;
        if (!CheckedText.isEmpty())
            Title = CheckedText;
    }
    // The caller's Alignment bits are combined with single-line, vertically centred and ellipsis
    // drawing inside the margin-narrowed rectangle.
    DrawSkinText(dc, ControlFont, Title, TextRect(LeftTextMargin, RightTextMargin), colour,
                 static_cast<unsigned>(Alignment) | kTextSingleLine | kTextVCenter | kTextWordEllipsis);
}

void CCheckButton::ReleaseImages()
{
    strip_ = QImage();
    normal_ = QImage();
    hover_ = QImage();
    pressed_ = QImage();
}

} // namespace vexmo
