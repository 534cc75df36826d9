// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/status/osd_dialog.h"

#include "core/process_values.h"
#include "ui/ui_font.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace vexmo {

namespace {

// Design positions (multiplied by the scale).
constexpr int kLine1X = 58;
constexpr int kLine1Y = 20;
constexpr int kLine2Y = 44;
constexpr int kLine3Y = 92;

// Fonts: the small one for the level and the rate, the large one for the DPI.
constexpr int kSmallHeight = 24;
constexpr int kSmallWidth = 12;
constexpr int kSmallWeight = 700;
constexpr int kLargeHeight = 48;
constexpr int kLargeWidth = 24;
constexpr int kLargeWeight = 400;

const QString kSongTi = QStringLiteral("宋体");

int Line2X(qsizetype length, const QString& face)
{
    // Five- and four-digit numbers move left so that they stay inside the box; the CJK face's
    // digits are narrower.
    if (face == kSongTi)
        return length == 5 ? 34 : length == 4 ? 44 : 50;
    return length == 5 ? 16 : length == 4 ? 34 : 50;
}

void DrawLine(QPainter& painter, const QFont& font, const QPoint& topLeft, const QString& text)
{
    if (text.isEmpty())
        return;
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

} // namespace

OsdTextPositions OsdTextLayout(const QString& line2, const QString& line3, const QString& face, float scale)
{
    auto scaled = [scale](int x, int y) { return QPoint(ScaledLength(x, scale), ScaledLength(y, scale)); };
    return {scaled(kLine1X, kLine1Y), scaled(Line2X(line2.size(), face), kLine2Y),
            scaled(line3.size() == 6 ? 50 : 57, kLine3Y)};
}

QRect OsdGeometry(const QRect& workArea, float scale)
{
    const int w = ScaledLength(kOsdWidth, scale);
    const int h = ScaledLength(kOsdHeight, scale);
    return QRect(workArea.x() + workArea.width() - w, workArea.y() + workArea.height() - h, w, h);
}

OsdTransparency OsdTransparencyFor(const QString& platform)
{
    // X11 keeps a window's opacity as a property that the compositing manager applies; the other
    // platforms have no window opacity.
    return platform == QLatin1String("xcb") ? OsdTransparency::WindowOpacity : OsdTransparency::TranslucentPixels;
}

Qt::WindowFlags OsdWindowFlags(const QString& platform)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput;
    // On X11 the window manager is left out: the box goes exactly where it is placed and above
    // the managed windows. Elsewhere the hint would keep the window from showing at all.
    if (platform == QLatin1String("xcb"))
        flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

QFont OsdFont(const QString& face, int cellHeight, int charWidth, int weight)
{
    QFont font = MakeSkinFont(face, cellHeight, weight);
    const qreal height = QFontMetricsF(font).height();
    if (height > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(cellHeight * cellHeight / height))));
    // The width is measured on a lower-case x; the CJK face's Latin letters and digits are all
    // half as wide as its ideographs, so there a digit is the measure.
    const QChar measure = face == kSongTi ? QLatin1Char('0') : QLatin1Char('x');
    const qreal width = QFontMetricsF(font).horizontalAdvance(measure);
    if (width > 0)
        font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * charWidth / width)), 1, 4000));
    return font;
}

COSDDialog::COSDDialog()
    : QWidget(nullptr, OsdWindowFlags(QGuiApplication::platformName())),
      transparency_(OsdTransparencyFor(QGuiApplication::platformName()))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (transparency_ == OsdTransparency::WindowOpacity) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setWindowOpacity(kOsdAlpha / 255.0);
    } else {
        setAttribute(Qt::WA_TranslucentBackground);
    }
    resize(ScaledLength(kOsdWidth, UiScale), ScaledLength(kOsdHeight, UiScale));
}

COSDDialog::~COSDDialog() = default;

void COSDDialog::SetDisplayTexts(const QString& line1, const QString& line2, const QString& line3)
{
    lines_[0] = line1;
    lines_[1] = line2;
    lines_[2] = line3;
    update();
}

void COSDDialog::ShowAtBottomRight()
{
    QRect workArea;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        workArea = screen->availableGeometry();
    setGeometry(OsdGeometry(workArea, UiScale));
    show();
}

QImage COSDDialog::Render() const
{
    QImage picture(size(), QImage::Format_RGB32);
    picture.fill(ToQColor(kOsdFillColour));
    QPainter painter(&picture);
    painter.setPen(ToQColor(kOsdTextColour));

    const float s = UiScale;
    const QString face = UiFontFace();
    const QFont small = OsdFont(face, ScaledLength(kSmallHeight, s), ScaledLength(kSmallWidth, s), kSmallWeight);
    const QFont large = OsdFont(face, ScaledLength(kLargeHeight, s), ScaledLength(kLargeWidth, s), kLargeWeight);
    const OsdTextPositions at = OsdTextLayout(lines_[1], lines_[2], face, s);
    DrawLine(painter, small, at.line1, lines_[0]);
    DrawLine(painter, large, at.line2, lines_[1]);
    DrawLine(painter, small, at.line3, lines_[2]);
    return picture;
}

void COSDDialog::paintEvent(QPaintEvent*)
{
    const QImage picture = Render();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture);
    if (transparency_ == OsdTransparency::TranslucentPixels) {
        // Every pixel, text included, takes the box's constant alpha.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(rect(), QColor(0, 0, 0, kOsdAlpha));
    }
}

} // namespace vexmo
