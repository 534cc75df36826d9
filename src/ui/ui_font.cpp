// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/ui_font.h"

#include <QFontMetrics>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <mutex>

namespace vexmo {

namespace {

QString g_face = QStringLiteral("宋体");
int g_height = 12;

struct SizeKey {
    QString face;
    int lineHeight;
    int weight;
    friend bool operator==(const SizeKey&, const SizeKey&) = default;
};

size_t qHash(const SizeKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.face, key.lineHeight, key.weight);
}

QFont BaseFont(const QString& face, int weight)
{
    RegisterFontSubstitutes();
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

int LineHeightAt(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

} // namespace

void RegisterFontSubstitutes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Liberation Sans first: its widths are close to Tahoma's, which the skins' text boxes were
    // sized for. DejaVu Sans is a sixth wider and cuts short the DPI numbers from 1000 on.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Noto Sans CJK"), QStringLiteral("DejaVu Sans")});
}

void SetUiFont(const QString& face, int height)
{
    if (!face.isEmpty())
        g_face = face;
    if (height > 0)
        g_height = height;
}

QString UiFontFace()
{
    return g_face;
}

int UiFontHeight()
{
    return g_height;
}

int PixelSizeForLineHeight(const QString& face, int lineHeight, int weight)
{
    if (lineHeight <= 1)
        return 1;
    // The progress window paints from its own thread.
    static std::mutex lock;
    static QHash<SizeKey, int> chosen;
    const std::lock_guard<std::mutex> held(lock);
    const SizeKey key{face, lineHeight, weight};
    if (const auto found = chosen.constFind(key); found != chosen.constEnd())
        return *found;

    // The line grows with the pixel size. It is usually a little higher than the em, so the
    // answer lies just below the line height; search from there in whichever direction fits.
    const QFont font = BaseFont(face, weight);
    int size = lineHeight;
    if (LineHeightAt(font, size) <= lineHeight) {
        while (size < 2 * lineHeight && LineHeightAt(font, size + 1) <= lineHeight)
            ++size;
    } else {
        while (size > 1 && LineHeightAt(font, size) > lineHeight)
            --size;
    }
    chosen.insert(key, size);
    return size;
}

QFont FontToFit(const QFont& font, const QString& text, int width)
{
    const int design = font.pixelSize();
    if (design <= 0 || text.isEmpty() || QFontMetrics(font).horizontalAdvance(text) <= width)
        return font;
    const int smallest = std::max(1, (design * 3 + 3) / 4);
    QFont smaller = font;
    for (int size = design - 1; size >= smallest; --size) {
        smaller.setPixelSize(size);
        if (QFontMetrics(smaller).horizontalAdvance(text) <= width)
            return smaller;
    }
    return smaller;
}

QFont MakeSkinFont(const QString& face, int height, int weight)
{
    if (height == 0)
        height = g_height;
    QFont font = BaseFont(face, weight);
    font.setPixelSize(height > 0 ? PixelSizeForLineHeight(face, height, weight) : -height);
    return font;
}

} // namespace vexmo
