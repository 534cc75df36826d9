// SPDX-License-Identifier: GPL-2.0-or-later
#include "canvas.h"

#include "pixel_font.h"

#include <algorithm>
#include <cmath>

namespace skingen {

namespace {

// 96 dots per inch, written into every file so that no file depends on the machine's screen.
constexpr int DotsPerMeter = 3780;

// How many pixels row i (counted from the top or bottom edge) of a rounded rectangle of the
// given radius is cut in from the side.
int CornerInset(int radius, int i)
{
    // Rows at or past the radius lie below the corner and are not cut; a radius of 0 therefore
    // never cuts any row.
    if (i >= radius)
        return 0;
    // dy is the distance from the circle's centre to the middle of row i. For radius 3, row 0
    // gives dy = 2.5 and 3 − √2.75 ≈ 1.34, so it is cut by 1; row 1 gives 0.40, which rounds to 0.
    const double dy = radius - i - 0.5;
    return static_cast<int>(std::lround(radius - std::sqrt(radius * radius - dy * dy)));
}

} // namespace

QColor Mix(const QColor& a, const QColor& b, double t)
{
    // Each channel, alpha included, moves linearly and is rounded to the nearest integer. For
    // example, black to white at t = 0.5 gives 127.5 per channel, which rounds to 128.
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

Canvas::Canvas(int width, int height, QColor background)
    : image_(width, height, QImage::Format_ARGB32_Premultiplied)
{
    // The image is filled before the painter is opened on it; the painter then stays attached to
    // image_ until Finish().
    image_.fill(background);
    painter_ = std::make_unique<QPainter>(&image_);
}

Canvas::~Canvas() = default;

// Antialiasing stays on after this call until Fill or Replace switches it off; Paint() returns the
// painter in whatever state it was left.
QPainter& Canvas::Smooth()
{
    painter_->setRenderHint(QPainter::Antialiasing, true);
    return *painter_;
}

void Canvas::Fill(const QRect& r, const QColor& c)
{
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->fillRect(r, c);
}

// Source mode writes the colour, alpha included, straight into the pixels, so a transparent colour
// clears them. The caller's previous mode is put back afterwards.
void Canvas::Replace(const QRect& r, const QColor& c)
{
    painter_->setRenderHint(QPainter::Antialiasing, false);
    const auto mode = painter_->compositionMode();
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painter_->fillRect(r, c);
    painter_->setCompositionMode(mode);
}

// The top and bottom strips span the full width, while the side strips cover only the rows between
// them, so no corner pixel is painted twice. A translucent colour would show any overlap. For a 15
// × 15 rectangle with t = 1, the sides cover rows 1 to 13.
void Canvas::Border(const QRect& r, int t, const QColor& c)
{
    Fill(QRect(r.left(), r.top(), r.width(), t), c);
    Fill(QRect(r.left(), r.bottom() - t + 1, r.width(), t), c);
    Fill(QRect(r.left(), r.top() + t, t, r.height() - 2 * t), c);
    Fill(QRect(r.right() - t + 1, r.top() + t, t, r.height() - 2 * t), c);
}

void Canvas::VGradient(const QRect& r, const QColor& top, const QColor& bottom)
{
    // Each row gets its own colour at t = i / (n − 1), so the first row is exactly `top` and the
    // last row is exactly `bottom`; a one-row rectangle gets `top`.
    const int n = r.height();
    for (int i = 0; i < n; ++i)
        Fill(QRect(r.left(), r.top() + i, r.width(), 1), Mix(top, bottom, n > 1 ? double(i) / (n - 1) : 0));
}

void Canvas::HGradient(const QRect& r, const QColor& left, const QColor& right)
{
    const int n = r.width();
    for (int i = 0; i < n; ++i)
        Fill(QRect(r.left() + i, r.top(), 1, r.height()), Mix(left, right, n > 1 ? double(i) / (n - 1) : 0));
}

void Canvas::RoundFill(const QRect& r, int radius, const QColor& top, const QColor& bottom)
{
    const int n = r.height();
    // Capping the radius at half the width and half the height keeps the cuts from opposite
    // corners from crossing. Each row takes the larger of its top-corner and bottom-corner inset.
    // For example, a 15-row fill with radius 3 cuts only rows 0 and 14, by 1 pixel each.
    radius = std::min({radius, r.width() / 2, n / 2});
    for (int i = 0; i < n; ++i) {
        const int inset = std::max(CornerInset(radius, i), CornerInset(radius, n - 1 - i));
        const QColor c = Mix(top, bottom, n > 1 ? double(i) / (n - 1) : 0);
        Fill(QRect(r.left() + inset, r.top() + i, r.width() - 2 * inset, 1), c);
    }
}

void Canvas::RoundPanel(const QRect& r, int radius, int t, const QColor& rim, const QColor& top,
                        const QColor& bottom)
{
    // The inner fill covers the outer fill except for a ring t pixels wide. Its radius shrinks by
    // t, but not below 0, so the two outlines stay concentric.
    RoundFill(r, radius, rim);
    RoundFill(r.adjusted(t, t, -t, -t), std::max(radius - t, 0), top, bottom);
}

void Canvas::Pattern(int x, int y, const char* const* rows, int rowCount, const QColor& c, int scale)
{
    // Rows may have different lengths: each row is read up to its terminator, and rowCount alone
    // bounds the number of rows.
    for (int j = 0; j < rowCount; ++j)
        for (int i = 0; rows[j][i] != '\0'; ++i)
            if (rows[j][i] == '#')
                Fill(QRect(x + i * scale, y + j * scale, scale, scale), c);
}

void Canvas::Text(int x, int y, std::string_view text, const QColor& c, int scale)
{
    for (char ch : text) {
        if (const char* const* rows = Glyph(ch))
            Pattern(x, y, rows, GlyphHeight, c, scale);
        // The pen advances even for characters with no glyph, so they leave a blank cell the width
        // of one character.
        x += (GlyphWidth + 1) * scale;
    }
}

void Canvas::TextCentred(const QRect& r, std::string_view text, const QColor& c, int scale)
{
    const int w = TextWidth(text) * scale;
    const int h = GlyphHeight * scale;
    Text(r.left() + (r.width() - w) / 2, r.top() + (r.height() - h) / 2, text, c, scale);
}

// Each row is 2 pixels narrower than the one above and starts 1 pixel further right. Size 11 gives
// six rows, 11, 9, 7, 5, 3 and 1 pixels wide.
void Canvas::TriangleDown(int x, int y, int size, const QColor& c)
{
    for (int k = 0; 2 * k < size; ++k)
        Fill(QRect(x + k, y + k, size - 2 * k, 1), c);
}

void Canvas::TriangleUp(int x, int y, int size, const QColor& c)
{
    // The same rows as TriangleDown, stacked from the bottom up. Size 10 gives h = 5, with rows
    // 10, 8, 6, 4 and 2 pixels wide ending at row y + 4.
    const int h = (size + 1) / 2;
    for (int k = 0; k < h; ++k)
        Fill(QRect(x + k, y + h - 1 - k, size - 2 * k, 1), c);
}

void Canvas::TriangleRight(int x, int y, int size, const QColor& c)
{
    for (int k = 0; 2 * k < size; ++k)
        Fill(QRect(x + k, y + k, 1, size - 2 * k), c);
}

QImage Canvas::Finish(bool opaque)
{
    // Destroying the painter ends painting before the image is converted. After Finish the canvas
    // has no painter, so no drawing call may follow it. The conversion turns the premultiplied
    // pixels into straight ARGB, or drops alpha when `opaque` is set.
    painter_.reset();
    QImage out = image_.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    out.setDotsPerMeterX(DotsPerMeter);
    out.setDotsPerMeterY(DotsPerMeter);
    return out;
}

} // namespace skingen
