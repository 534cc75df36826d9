// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/static_controls.h"

namespace vexmo {

// CStaticImage paints one loaded picture over its whole rectangle, and CStaticText draws a string
// with DrawSkinText in its own colour and alignment. Both are built disabled. The label passes
// false as the base's last argument where the image passes true.
CStaticImage::CStaticImage(CDlgBase* parent, std::uint32_t id, const UiRect& rect, bool visible, bool shown)
    : CControlBase(parent, id, rect, QString(), visible, shown, true, true)
{
}

bool CStaticImage::LoadImage(const QString& path)
{
    return LoadImageSlot(image_, path);
}

void CStaticImage::Draw(QPainter& dc, const UiRect&)
{
    DrawImageOver(dc, image_, Rect);
}

void CStaticImage::ReleaseImages()
{
    image_ = QImage();
}

CStaticText::CStaticText(CDlgBase* parent, std::uint32_t id, const UiRect& rect, const QString& text,
                         ColourRef colour, int alignment, bool visible, bool shown)
    : CControlBase(parent, id, rect, QString(), visible, shown, true, false), TextColour(colour),
      Alignment(alignment), text_(text)
{
}

void CStaticText::SetText(const QString& text)
{
    // Setting the same text again causes no repaint.
    if (text == text_)
        return;
    text_ = text;
    Invalidate();
}

void CStaticText::Draw(QPainter& dc, const UiRect&)
{
    // Alignment is turned directly into layout flags, so 0, 1 and 2 give left, centred and right.
    DrawSkinText(dc, ControlFont, text_, Rect, TextColour,
                 static_cast<unsigned>(Alignment) | kTextVCenter | kTextWordEllipsis);
}

} // namespace vexmo
