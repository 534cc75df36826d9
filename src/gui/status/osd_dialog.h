// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The on-screen display: a half-transparent box in the bottom-right corner of the screen that shows
// the DPI level, the DPI and the report rate after the mouse changed them with its own buttons. It
// paints itself, has no controls, stays above other windows and takes neither the focus nor the
// mouse. Its owner creates, places, updates and deletes it.
//
// What the window systems allow: on X11 the box is an override-redirect window, so it appears
// exactly where it is placed, above the managed windows, without focus, task-bar entry or frame;
// its half transparency is the window's opacity property, which a compositing manager applies
// (without one the box shows opaque). On Wayland a client cannot place its windows nor keep them
// above others: the compositor decides where the box appears; the box is painted with
// half-transparent pixels (Wayland has no window opacity), asks for no activation and passes every
// click through (an empty input region).

#include "ui/skin_paint.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

namespace vexmo {

// Constant alpha of the whole box, out of 255.
inline constexpr int kOsdAlpha = 128;
inline constexpr int kOsdWidth = 180;
inline constexpr int kOsdHeight = 140;
inline constexpr ColourRef kOsdFillColour = Rgb(0xA4, 0x49, 0xA4);
inline constexpr ColourRef kOsdTextColour = 0xFFFFFF;

// Where the three lines start (top-left corner of each line's text) for the given line 2 and 3,
// UI font face and scale.
struct OsdTextPositions {
    QPoint line1;
    QPoint line2;
    QPoint line3;
};
OsdTextPositions OsdTextLayout(const QString& line2, const QString& line3, const QString& face, float scale);

// The box's place: 180 × 140 scaled, in the bottom-right corner of the work area.
QRect OsdGeometry(const QRect& workArea, float scale);

// How the box is made half transparent on a Qt platform ("xcb", "wayland", "offscreen", ...).
enum class OsdTransparency {
    WindowOpacity,     // the window's opacity, applied by the window system
    TranslucentPixels, // the window's own pixels carry the alpha
};
OsdTransparency OsdTransparencyFor(const QString& platform);
Qt::WindowFlags OsdWindowFlags(const QString& platform);

// A font of the face whose lines are `cellHeight` pixels high (ascent and descent) and whose
// lower-case x (a digit in the face "宋体") is `charWidth` pixels wide, stretched sideways as
// needed.
QFont OsdFont(const QString& face, int cellHeight, int charWidth, int weight);

class COSDDialog : public QWidget {
    Q_OBJECT
public:
    COSDDialog();
    ~COSDDialog() override;

    // Replaces the three lines (level "DPI-n", the DPI, the report rate) and repaints the box.
    void SetDisplayTexts(const QString& line1, const QString& line2, const QString& line3);
    const QString& Line(int index) const { return lines_[index]; }

    // Sizes the box to 180 × 140 × UiScale at the bottom-right corner of the primary screen's
    // work area and shows it without activating it.
    void ShowAtBottomRight();

    // The box as a paint draws it at its current size, before the transparency is applied.
    QImage Render() const;

    OsdTransparency Transparency() const { return transparency_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString lines_[3];
    OsdTransparency transparency_;
};

} // namespace vexmo
