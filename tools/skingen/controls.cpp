// SPDX-License-Identifier: GPL-2.0-or-later
#include "art.h"

#include "canvas.h"
#include "palette.h"

#include <QPainterPath>

#include <string>

namespace skingen {

using namespace colour;

namespace {

// A 7 × 7 cross. Drawn at (4, 4) in a 15 × 15 button, it covers pixels 4 to 10, leaving 4 pixels
// on each side.
const char* const CloseGlyph[] = {
    "##...##",
    "###.###",
    ".#####.",
    "..###..",
    ".#####.",
    "###.###",
    "##...##",
};

// Three-pixel strokes: the macro manager shrinks this image to 11 × 11, which drops every fourth
// row and column, and the mark must stay whole.
const char* const CheckGlyph[] = {
    "........##",
    ".......###",
    "......###.",
    "##...###..",
    "###.###...",
    ".#####....",
    "..###.....",
    "...#......",
};

// This glyph is 7 × 6. Drawn at (2, 3) in the 11 × 11 box, it covers columns 2 to 8 and rows 3 to
// 8.
const char* const SmallCheckGlyph[] = {
    "......#",
    ".....##",
    "#...##.",
    "##.##..",
    ".###...",
    "..#....",
};

// Normal is grey, and both Hover and Down use the accent colours. The highlight sits on row 1,
// just inside the 1-pixel rim. Its 2-pixel inset matches the inner fill's top row: radius 3 − 1 =
// 2 cuts that row by 1, plus the rim.
void RaisedButton(Canvas& c, const QRect& r, State state)
{
    if (state == State::Normal) {
        c.RoundPanel(r, 3, 1, Edge, Rgb(0x4A4A4A), Rgb(0x363636));
        c.Fill(QRect(r.left() + 2, r.top() + 1, r.width() - 4, 1), Rgb(0x5C5C5C));
    } else {
        c.RoundPanel(r, 3, 1, Rgb(0x0E3A55), Accent, AccentDark);
        c.Fill(QRect(r.left() + 2, r.top() + 1, r.width() - 4, 1), Rgb(0x8AD2F7));
    }
}

} // namespace

QImage WindowButton(bool close, State state)
{
    Canvas c(15, 15);
    // Hover and Down give the same picture. The close button turns red and the minimise button
    // takes the accent colours.
    const bool lit = state != State::Normal;
    if (!lit)
        c.RoundPanel(c.Rect(), 3, 1, Line, Rgb(0x3A3A3A), Rgb(0x2C2C2C));
    else if (close)
        c.RoundPanel(c.Rect(), 3, 1, Rgb(0xF07070), Red, RedDark);
    else
        c.RoundPanel(c.Rect(), 3, 1, AccentLight, Accent, AccentDark);
    const QColor ink = lit ? White : Text;
    if (close)
        c.Pattern(4, 4, CloseGlyph, 7, ink);
    else
        c.Fill(QRect(4, 9, 7, 2), ink);
    return c.Finish();
}

QImage CheckBox(State state)
{
    Canvas c(15, 15);
    switch (state) {
    case State::Normal:
        // The rim is 2 pixels thick here, against 1 pixel in the 11 × 11 DPI box.
        c.RoundPanel(c.Rect(), 3, 2, LineLight, Sunken, Rgb(0x2A2A2A));
        break;
    case State::Hover:
        c.RoundPanel(c.Rect(), 3, 2, Accent, AccentInk, Sunken);
        break;
    case State::Down:
        c.RoundPanel(c.Rect(), 3, 2, AccentLight, Accent, AccentDark);
        // Only the Down state shows the mark; the 10 × 8 glyph covers x 3 to 12 and y 3 to 10.
        c.Pattern(3, 3, CheckGlyph, 8, White);
        break;
    }
    return c.Finish();
}

QImage DpiCheckBox(State state)
{
    Canvas c(11, 11);
    switch (state) {
    case State::Normal:
        c.RoundPanel(c.Rect(), 2, 1, LineLight, Sunken, Rgb(0x2A2A2A));
        break;
    case State::Hover:
        c.RoundPanel(c.Rect(), 2, 1, AccentLight, AccentDeep, AccentInk);
        break;
    case State::Down:
        c.RoundPanel(c.Rect(), 2, 1, AccentLight, Accent, AccentDark);
        c.Pattern(2, 3, SmallCheckGlyph, 6, White);
        break;
    }
    return c.Finish();
}

QImage RadioButton(State state)
{
    Canvas c(15, 15);
    // The circles are layered from the outside in with smoothing on. The 11-pixel disc leaves a
    // 2-pixel ring, and all circles share the centre (7.5, 7.5). The white dot's box, 5.5 + 4 / 2,
    // lands on that same centre.
    QPainter& p = c.Smooth();
    p.setPen(Qt::NoPen);
    p.setBrush(state == State::Normal ? LineLight : Accent);
    p.drawEllipse(QRectF(0, 0, 15, 15));
    p.setBrush(state == State::Hover ? AccentInk : Sunken);
    p.drawEllipse(QRectF(2, 2, 11, 11));
    if (state == State::Down) {
        p.setBrush(AccentLight);
        p.drawEllipse(QRectF(4, 4, 7, 7));
        p.setBrush(White);
        p.drawEllipse(QRectF(5.5, 5.5, 4, 4));
    }
    return c.Finish();
}

QImage ComboBox(int width, int height, State state)
{
    Canvas c(width, height);
    const bool lit = state != State::Normal;
    // The arrow box is one pixel wider than the control is tall. For 162 × 21, it starts at x =
    // 140 and its separator runs from y = 2 to y = 18.
    const int arrowBox = height + 1;
    const int radius = height >= 20 ? 3 : 2;
    if (lit)
        c.RoundPanel(c.Rect(), radius, 1, Accent, Rgb(0x1E3446), Rgb(0x172633));
    else
        c.RoundPanel(c.Rect(), radius, 1, Line, Rgb(0x1C1C1C), Rgb(0x242424));
    // The arrow sits in its own box at the right end.
    c.Fill(QRect(width - arrowBox, 2, 1, height - 4), lit ? AccentDark : Rgb(0x3C3C3C));
    const int size = height >= 20 ? 9 : 7;
    // For 162 × 21, the 9-wide triangle sits at x = 140 + 6 + 1 = 147 and y = (21 − 5) / 2 = 8.
    // For 117 × 14, the 7-wide triangle sits at x = 102 + 4 + 1 = 107 and y = (14 − 4) / 2 = 5.
    c.TriangleDown(width - arrowBox + (arrowBox - size) / 2 + 1, (height - (size + 1) / 2) / 2, size,
                   lit ? AccentLight : Text);
    return c.Finish();
}

QImage SectionHeader(State state)
{
    Canvas c(262, 25);
    // The open look has a 2-pixel accent bottom line and a down arrow spanning x 241 to 251. The
    // closed look has a 1-pixel edge line and a right arrow on rows 7 to 17, centred on row 12. In
    // both looks the side edges stop just above the bottom line.
    if (state == State::Down) {
        c.VGradient(c.Rect(), Rgb(0x1F5070), AccentDeep);
        c.Fill(QRect(0, 0, 262, 1), Rgb(0x2C77A6));
        c.Fill(QRect(0, 23, 262, 2), Accent);
        c.Fill(QRect(0, 0, 1, 23), Edge);
        c.Fill(QRect(261, 0, 1, 23), Edge);
        c.TriangleDown(241, 10, 11, AccentLight);
    } else {
        c.VGradient(c.Rect(), Rgb(0x3E3E3E), Rgb(0x303030));
        c.Fill(QRect(0, 0, 262, 1), Rgb(0x4E4E4E));
        c.Fill(QRect(0, 24, 262, 1), Edge);
        c.Fill(QRect(0, 0, 1, 24), Edge);
        c.Fill(QRect(261, 0, 1, 24), Edge);
        c.TriangleRight(244, 7, 11, Text);
    }
    return c.Finish();
}

QImage SectionTitle(State state)
{
    Canvas c(230, 25);
    if (state == State::Down) {
        c.VGradient(c.Rect(), Rgb(0x1F5070), AccentDeep);
        c.Fill(QRect(0, 0, 230, 1), Rgb(0x2C77A6));
        c.Fill(QRect(0, 23, 230, 2), AccentLight);
    } else {
        c.VGradient(c.Rect(), Rgb(0x3A3A3A), Rgb(0x2E2E2E));
        c.Fill(QRect(0, 0, 230, 1), Rgb(0x4A4A4A));
        c.Fill(QRect(0, 23, 230, 2), Accent);
    }
    // The side edges are drawn after either branch and stop above the 2-pixel bottom line that
    // both states share.
    c.Fill(QRect(0, 0, 1, 23), Edge);
    c.Fill(QRect(229, 0, 1, 23), Edge);
    return c.Finish();
}

QImage PushButton(int width, int height, State state)
{
    Canvas c(width, height);
    RaisedButton(c, c.Rect(), state);
    return c.Finish();
}

QImage SettingsButton()
{
    Canvas c(215, 45);
    RaisedButton(c, c.Rect(), State::Normal);
    // This extra dark line on row 43 sits just inside the bottom rim.
    c.Fill(QRect(2, 43, 211, 1), Rgb(0x2A2A2A));
    // No glyph: the caption is centred over the whole button, and in a long language text it
    // reaches nearly to the edges.
    return c.Finish();
}

QImage ProfileTab(bool selected, State state)
{
    Canvas c(162, 21);
    // Hover and Down look the same.
    const bool hover = state != State::Normal;
    if (!selected) {
        if (hover)
            c.RoundPanel(c.Rect(), 2, 1, LineLight, Rgb(0x404040), Rgb(0x343434));
        else
            c.RoundPanel(c.Rect(), 2, 1, Rgb(0x404040), Rgb(0x303030), Rgb(0x282828));
    } else {
        if (hover)
            c.RoundPanel(c.Rect(), 2, 1, AccentLight, Rgb(0x24618A), AccentDeep);
        else
            c.RoundPanel(c.Rect(), 2, 1, Accent, AccentDeep, Rgb(0x133349));
        // Only a selected tab gets the 3-pixel bar, at x 1 to 3 and rows 2 to 18, inside the rim.
        c.Fill(QRect(1, 2, 3, 17), hover ? White : AccentLight);
    }
    return c.Finish();
}

QImage MenuRow(bool subList, State state)
{
    Canvas c(160, 22);
    const bool lit = state != State::Normal;
    if (lit) {
        c.VGradient(c.Rect(), Accent, AccentDark);
        c.Fill(QRect(0, 0, 160, 1), Rgb(0x6CC0EE));
    } else {
        c.Fill(c.Rect(), Rgb(0x2A2A2A));
        // The unlit separator is inset 6 pixels from each side on the last row.
        c.Fill(QRect(6, 21, 148, 1), Rgb(0x333333));
    }
    if (subList)
        c.TriangleRight(149, 7, 9, lit ? White : Text);
    return c.Finish();
}

QImage PopupBackground()
{
    // The canvas starts filled with an opaque colour, so every pixel ends up opaque even though
    // Finish keeps alpha.
    Canvas c(162, 162, Rgb(0x2A2A2A));
    c.Border(c.Rect(), 1, Line);
    return c.Finish();
}

QImage ScrollArrows(bool up)
{
    Canvas c(54, 18);
    // The image is a strip of three 18 × 18 frames, for k = 0, 1 and 2, each lighter than the one
    // before. The 10-wide arrow spans x = frame + 4 to frame + 13. It covers rows 6 to 10 when
    // pointing up and rows 7 to 11 when pointing down.
    for (int k = 0; k < 3; ++k) {
        const QRect frame(18 * k, 0, 18, 18);
        QColor ink = Text;
        if (k == 0)
            c.RoundPanel(frame, 2, 1, Rgb(0x323232), Rgb(0x282828), Rgb(0x1E1E1E));
        else if (k == 1) {
            c.RoundPanel(frame, 2, 1, AccentDark, Rgb(0x1E3446), Rgb(0x172633));
            ink = AccentLight;
        } else {
            c.RoundPanel(frame, 2, 1, AccentLight, Accent, AccentDark);
            ink = White;
        }
        if (up)
            c.TriangleUp(frame.left() + 4, 6, 10, ink);
        else
            c.TriangleDown(frame.left() + 4, 7, 10, ink);
    }
    return c.Finish();
}

QImage SliderTrack()
{
    Canvas c(145, 3);
    // The light middle line spans the full width, and the dark lines above and below it are 1
    // pixel shorter at each end, which rounds the track's ends.
    c.Fill(QRect(1, 0, 143, 1), Rgb(0x141414));
    c.Fill(QRect(0, 1, 145, 1), Rgb(0x6A6A6A));
    c.Fill(QRect(1, 2, 143, 1), Rgb(0x141414));
    return c.Finish();
}

QImage SliderThumb()
{
    Canvas c(13, 13);
    QPainter& p = c.Smooth();
    p.setPen(Qt::NoPen);
    p.setBrush(AccentInk);
    p.drawEllipse(QRectF(0, 0, 13, 13));
    p.setBrush(Accent);
    p.drawEllipse(QRectF(1, 1, 11, 11));
    p.setBrush(White);
    p.drawEllipse(QRectF(4, 4, 5, 5));
    return c.Finish();
}

QImage DpiGauge(bool fill)
{
    Canvas c(7, 132);
    c.RoundFill(c.Rect(), 2, Rgb(0x121212));
    const QRect inner = c.Rect().adjusted(1, 1, -1, -1);
    if (fill) {
        c.RoundFill(inner, 1, AccentLight, AccentDark);
        // A translucent white streak, 128 pixels tall from row 2, runs down the filled gauge's
        // left side.
        c.Fill(QRect(2, 2, 1, 128), Rgb(0xFFFFFF, 60));
    } else {
        c.RoundFill(inner, 1, Rgb(0x2C2C2C), Rgb(0x242424));
        // Marks at the quarters help reading the level of a half-filled gauge.
        for (int y : {33, 66, 99})
            c.Fill(QRect(1, y, 5, 1), Rgb(0x3A3A3A));
    }
    return c.Finish();
}

QImage DpiValue()
{
    Canvas c(26, 11);
    // The DPI number is drawn over it and may be wider than 26: keep it a faint plate.
    c.RoundFill(c.Rect(), 3, Rgb(0x000000, 90), Rgb(0x000000, 60));
    return c.Finish();
}

QImage RateButton(int hertz, State state)
{
    // The four buttons form a 2 × 2 block whose centre shows the chosen rate's caption; each
    // button is the quarter of that block it occupies, with a round bite around the centre.
    int hubX = 0;
    int hubY = 0;
    // hubX and hubY give the block's centre in this image's coordinates. The 125 button is the
    // top-left quarter, so its hub is at its own bottom-right corner (72, 72). Any value other
    // than 125, 1000 or 250 falls through to the 500 layout.
    switch (hertz) {
    case 125: hubX = 72; hubY = 72; break;   // top left
    case 1000: hubX = 0; hubY = 72; break;   // top right
    case 250: hubX = 72; hubY = 0; break;    // bottom left
    default: hubX = 0; hubY = 0; break;      // 500: bottom right
    }
    const bool lit = state != State::Normal;
    Canvas c(72, 72);
    QPainterPath outer;
    outer.addRoundedRect(QRectF(3, 3, 66, 66), 8, 8);
    QPainterPath bite;
    bite.addEllipse(QPointF(hubX, hubY), 31, 31);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(5, 5, 62, 62), 6, 6);
    QPainterPath innerBite;
    // The inner shape has a wider bite, 33 against 31, than the outer shape. This leaves a 2-pixel
    // rim along the bite, matching the 2-pixel inset of the rounded rectangle.
    innerBite.addEllipse(QPointF(hubX, hubY), 33, 33);

    QPainter& p = c.Smooth();
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? Accent : Rgb(0x4E4E4E));
    p.drawPath(outer.subtracted(bite));
    QLinearGradient g(0, 5, 0, 67);
    g.setColorAt(0, lit ? Rgb(0x236089) : Rgb(0x3C3C3C));
    g.setColorAt(1, lit ? AccentDeep : Rgb(0x2C2C2C));
    p.setBrush(g);
    p.drawPath(inner.subtracted(innerBite));

    const std::string label = std::to_string(hertz);
    const int labelX = hubX == 0 ? 42 : 30;
    const int labelY = hubY == 0 ? 44 : 28;
    // The width assumes 12 pixels per digit at scale 2, less the trailing gap. For the 1000
    // button, hubX = 0 and hubY = 72. So w = 46, the digits start at (19, 16), and "Hz" starts at
    // (37, 34).
    const int w = static_cast<int>(label.size()) * 12 - 2;
    c.Text(labelX - w / 2, labelY - 12, label, lit ? White : Text, 2);
    c.Text(labelX - 5, labelY + 6, "Hz", lit ? AccentLight : Rgb(0x8A8A8A));
    return c.Finish();
}

QImage RecordButton(State state)
{
    Canvas c(90, 18);
    const char* const dot[] = {".####.", "######", "######", "######", "######", ".####."};
    if (state == State::Normal) {
        RaisedButton(c, c.Rect(), State::Normal);
        // The 6 × 6 dot at (7, 6) covers rows 6 to 11, centring it in the 18-pixel height.
        c.Pattern(7, 6, dot, 6, Rgb(0xB03A3A));
    } else {
        c.RoundPanel(c.Rect(), 3, 1, Rgb(0x4A0E0E), Rgb(0xB83434), Rgb(0x7A1C1C));
        c.Fill(QRect(2, 1, 86, 1), Rgb(0xE07070));
        c.Pattern(7, 6, dot, 6, Rgb(0xFFD0D0));
        // This 2 × 2 white square on the pressed dot is a highlight.
        c.Fill(QRect(9, 8, 2, 2), White);
    }
    return c.Finish();
}

QImage Folder(bool open)
{
    Canvas c(16, 14);
    // The tab at the top left covers rows 1 to 3, and the body starts at row 3, so the two overlap
    // by one row.
    c.Fill(QRect(1, 1, 6, 1), GoldDark);
    c.Fill(QRect(0, 2, 8, 2), GoldDark);
    if (!open) {
        c.RoundPanel(QRect(0, 3, 16, 11), 1, 1, GoldDark, GoldLight, Gold);
        c.Fill(QRect(1, 4, 14, 1), Rgb(0xFBE3A8));
    } else {
        c.RoundPanel(QRect(0, 3, 15, 11), 1, 1, GoldDark, Rgb(0xA8781F), Rgb(0x8C6420));
        QPainter& p = c.Paint();
        // Antialiasing is switched off here because Paint() does not reset it.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(GoldDark);
        p.setBrush(GoldLight);
        // The open flap is a slanted quadrilateral over a body that is 1 pixel narrower. The pen
        // outlines it in the dark gold.
        const QPoint flap[] = {QPoint(3, 7), QPoint(15, 7), QPoint(12, 13), QPoint(0, 13)};
        p.drawPolygon(flap, 4);
    }
    return c.Finish();
}

QImage MacroIcon(ActionIcon icon)
{
    Canvas c(13, 13);
    switch (icon) {
    case ActionIcon::Delay: {
        QPainter& p = c.Smooth();
        p.setPen(Qt::NoPen);
        p.setBrush(Rgb(0xE0E0E0));
        p.drawEllipse(QRectF(0, 0, 13, 13));
        p.setBrush(Rgb(0x2E2E2E));
        p.drawEllipse(QRectF(1.5, 1.5, 10, 10));
        // The clock hands meet at pixel (6, 6), the centre of the 13 × 13 icon.
        c.Fill(QRect(6, 3, 1, 4), White);
        c.Fill(QRect(6, 6, 3, 1), White);
        break;
    }
    case ActionIcon::Press:
        // A 3-wide shaft on rows 0 to 5 leads into a 9-wide arrowhead on rows 6 to 10, above a bar
        // on rows 11 and 12.
        c.Fill(QRect(5, 0, 3, 6), AccentLight);
        c.TriangleDown(2, 6, 9, AccentLight);
        c.Fill(QRect(1, 11, 11, 2), Text);
        break;
    case ActionIcon::Release:
        c.Fill(QRect(1, 0, 11, 2), Text);
        // This is the Press icon mirrored: a bar on rows 0 and 1, then the arrowhead on rows 2 to
        // 6 and the shaft on rows 7 to 12.
        c.TriangleUp(2, 2, 9, Orange);
        c.Fill(QRect(5, 7, 3, 6), Orange);
        break;
    }
    return c.Finish();
}

} // namespace skingen
