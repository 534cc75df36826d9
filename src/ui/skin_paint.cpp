// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/skin_paint.h"

#include "ui/ui_font.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace vexmo {

void FillSolid(QPainter& painter, const UiRect& rect, ColourRef colour)
{
    // An empty rectangle draws nothing.
    if (rect.IsEmpty())
        return;
    painter.fillRect(rect.ToQRect(), ToQColor(colour));
}

void DrawImageStretched(QPainter& painter, const QImage& image, const QRect& source, const QRect& target)
{
    // A null image, or an empty source or target, draws nothing.
    if (image.isNull() || source.width() <= 0 || source.height() <= 0 || target.width() <= 0 || target.height() <= 0)
        return;
    painter.save();
    // Smooth scaling is turned off so stretched skin pixels stay hard-edged; save and restore keep
    // the change local to this call.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image, source);
    painter.restore();
}

void DrawImageOver(QPainter& painter, const QImage& image, const UiRect& target)
{
    DrawImageStretched(painter, image, image.rect(), target.ToQRect());
}

QRect StripFrame(const QImage& strip, int frameCount, int k)
{
    if (frameCount < 1)
        return {};
    // Frames are equal slices of the strip, and integer division drops any remainder. A 100-pixel
    // strip of 3 frames gives frames 33 pixels wide at x 0, 33 and 66.
    const int frameWidth = strip.width() / frameCount;
    return QRect(k * frameWidth, 0, frameWidth, strip.height());
}

namespace {

TextFitObserver& FitObserver()
{
    // Function-local static, so it is built on first use regardless of the order in which globals
    // are initialised.
    static TextFitObserver observer;
    return observer;
}

// Measures only when somebody listens: captions are drawn at every paint.
template <typename Missing> void TellNotFitting(const QString& text, const UiRect& rect, Missing missing)
{
    if (!FitObserver())
        return;
    // `missing` returns how many pixels are lacking; the observer hears only positive amounts.
    if (const int lacking = missing(); lacking > 0)
        FitObserver()(text, rect, lacking);
}

} // namespace

void SetTextFitObserver(TextFitObserver observer)
{
    FitObserver() = std::move(observer);
}

void DrawSkinText(QPainter& painter, const QFont& font, const QString& text, const UiRect& rect, ColourRef colour,
                  unsigned flags)
{
    if (rect.IsEmpty() || text.isEmpty())
        return;
    QString single = text;
    // Line breaks become spaces, so the text is measured and drawn as one line.
    if (flags & kTextSingleLine)
        single.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A caption of given lines (no wrapping) is fitted by its widest line, all lines in one size;
    // each line is measured once, and only a line too wide looks for a smaller size.
    const bool givenLines = !(flags & (kTextSingleLine | kTextWordBreak));
    QStringList lines;
    QFont drawn = font;
    if (flags & kTextSingleLine) {
        // The single line is fitted to the rect width as a whole.
        drawn = FontToFit(font, single, rect.Width());
    } else if (givenLines) {
        lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
        const QFontMetrics base(font);
        qsizetype widest = 0;
        int widestWidth = 0;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (const int width = base.horizontalAdvance(lines[i]); width > widestWidth) {
                widest = i;
                widestWidth = width;
            }
        }
        // A smaller size is sought only when the widest line overflows, and that size then serves
        // every line.
        if (widestWidth > rect.Width())
            drawn = FontToFit(font, lines[widest], rect.Width());
    }
    const QFontMetrics metrics(drawn);
    // Still too wide at the smallest size: a rectangle with room for two lines takes it wrapped.
    if ((flags & kTextSingleLine) && rect.Height() >= 2 * metrics.height() &&
        metrics.horizontalAdvance(single) > rect.Width()) {
        // The recursive call drops kTextSingleLine and adds kTextWordBreak, so it takes the
        // wrapped branch and cannot recurse again.
        DrawSkinText(painter, drawn, single, rect, colour, (flags & ~kTextSingleLine) | kTextWordBreak);
        return;
    }
    painter.save();
    // IntersectClip keeps any clip the caller set; restore() undoes the clip, font and pen.
    painter.setClipRect(rect.ToQRect(), Qt::IntersectClip);
    painter.setFont(drawn);
    painter.setPen(ToQColor(colour));

    // Centre wins when both centre and right are set; neither gives left.
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (flags & kTextCenter)
        horizontal = Qt::AlignHCenter;
    else if (flags & kTextRight)
        horizontal = Qt::AlignRight;

    // `fit` reports any overflow, then elides only under kTextWordEllipsis; otherwise the clip
    // cuts the line.
    auto fit = [&](const QString& line) {
        TellNotFitting(text, rect, [&] { return metrics.horizontalAdvance(line) - rect.Width(); });
        return (flags & kTextWordEllipsis) ? metrics.elidedText(line, Qt::ElideRight, rect.Width()) : line;
    };

    if ((flags & kTextWordBreak) && !(flags & kTextSingleLine)) {
        // No size fitting happens when word breaking is asked, so `font` and `drawn` measure the
        // same here.
        const QStringList lines = WrapSkinText(font, text, rect.Width());
        const int lineHeight = metrics.height();
        const int blockHeight = lineHeight * static_cast<int>(lines.size());
        int y = rect.top;
        // The block is centred vertically only when it all fits; otherwise it starts at the top.
        if ((flags & kTextVCenter) && blockHeight <= rect.Height())
            y += (rect.Height() - blockHeight) / 2;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const bool more = i + 1 < lines.size();
            // This checks whether one more full line fits below this one. With a 0..50 rect and
            // 16-pixel lines, the line at 16 checks 48 <= 50, and the line at 32 checks 64 and is
            // the last one drawn.
            const bool nextFits = more && y + 2 * lineHeight <= rect.bottom;
            QString line = lines[i];
            if (more && !nextFits) {
                // The amount reported is how far the remaining lines would reach past the bottom.
                TellNotFitting(text, rect, [&] { return y + lineHeight * static_cast<int>(lines.size() - i) - rect.bottom; });
                // An ellipsis is appended before eliding, so the last visible line shows as cut
                // even when it is short.
                if (flags & kTextWordEllipsis)
                    line = metrics.elidedText(line + QStringLiteral("\u2026"), Qt::ElideRight, rect.Width());
            }
            TellNotFitting(text, rect, [&] { return metrics.horizontalAdvance(line) - rect.Width(); });
            const QRect lineRect(rect.left, y, rect.Width(), lineHeight);
            painter.drawText(lineRect, static_cast<int>(horizontal | Qt::AlignTop | Qt::TextSingleLine), line);
            // Drawing stops after the last line that fits, even if more lines follow.
            if (!nextFits)
                break;
            y += lineHeight;
        }
    } else if (flags & kTextSingleLine) {
        const Qt::Alignment vertical = (flags & kTextVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
        painter.drawText(rect.ToQRect(), static_cast<int>(horizontal | vertical | Qt::TextSingleLine), fit(single));
    } else {
        int y = rect.top;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            // Given lines stop only once a line would start at or below the bottom, so a partly
            // visible last line is drawn and clipped.
            if (y >= rect.bottom) {
                TellNotFitting(text, rect, [&] { return metrics.height() * static_cast<int>(lines.size() - i); });
                break;
            }
            const QRect lineRect(rect.left, y, rect.Width(), metrics.height());
            painter.drawText(lineRect, static_cast<int>(horizontal | Qt::AlignTop | Qt::TextSingleLine), fit(line));
            y += metrics.height();
        }
    }
    painter.restore();
}

QStringList WrapSkinText(const QFont& font, const QString& text, int width)
{
    QString all = text;
    all.remove(QLatin1Char('\r'));
    QStringList out;
    QTextOption option;
    // Breaks fall at word boundaries, or anywhere inside a word wider than `width`.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : all.split(QLatin1Char('\n'))) {
        // An empty paragraph keeps its blank line, and a non-positive width leaves each paragraph
        // unwrapped.
        if (paragraph.isEmpty() || width <= 0) {
            out.push_back(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Each line is trimmed, so the space at a break is dropped.
            out.push_back(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    return out;
}

FillRows FillRowsFor(int fillTop, int bottom, int imageHeight, float scale)
{
    // `shown` is the fill height in image pixels, with a non-positive scale treated as 1. For
    // example, fillTop 40, bottom 100, scale 2 and image height 50 give shown 30, source row 20
    // and height ScaledLength(30, 2).
    const float shown = static_cast<float>(bottom - fillTop) / (scale > 0.0f ? scale : 1.0f);
    const float row = static_cast<float>(imageHeight) - shown;
    // A fill taller than the image starts at row 0; truncation rounds a fractional row down, and
    // the row never passes imageHeight.
    int sourceRow = row <= 0.0f ? 0 : static_cast<int>(row);
    sourceRow = std::min(sourceRow, imageHeight);
    return {sourceRow, ScaledLength(imageHeight - sourceRow, scale)};
}

int AlignFillTop(int fillTop, int bottom, float scale)
{
    // Above scale 1 an odd fill height is made even by starting one pixel higher. For example,
    // fillTop 41 with bottom 100 (59 pixels) becomes 40.
    if (scale > 1.0f && (bottom - fillTop) % 2 != 0)
        return fillTop - 1;
    return fillTop;
}

} // namespace vexmo
