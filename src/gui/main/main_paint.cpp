// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's paint: the right column's sections are placed again on every paint, so an
// open section pushes the ones below it down by its body's height; then background, frames,
// controls and the button number on the picture of the mouse.

#include "core/process_values.h"
#include "data/dpi_tables.h"
#include "data/settings_store.h"
#include "gui/main/vexmo_dlg.h"
#include "ui/check_button.h"
#include "ui/image_loading.h"
#include "ui/slider_control.h"

#include <QPainter>

#include <array>

namespace vexmo {

namespace {

// A body control placed relative to its section's origin: (dx1, dy1) - (dx2, dy2).
struct BodyPlace {
    std::uint32_t id;
    int left, top, right, bottom;
};

struct MovedSection {
    std::uint32_t header;
    int bodyHeight;
    std::array<BodyPlace, 8> body;
    int bodyCount;
};

// The sections below the DPI levels, in paint order. The DPI section's controls never move.
constexpr int kDpiBodyHeight = 196;
constexpr std::array<MovedSection, 4> kMovedSections = {{
    {kHeaderRate,
     180,
     {{{3142, 88, 83, 173, 101},
       {3143, 88, 83, 173, 101},
       {3144, 88, 83, 173, 101},
       {3145, 88, 83, 173, 101},
       {3030, 59, 20, 131, 92},
       {3031, 59, 92, 131, 164},
       {3032, 131, 92, 203, 164},
       {3033, 131, 20, 203, 92}}},
     8},
    {kHeaderLiftOff,
     85,
     {{{3510, 80, 27, 95, 42}, {3511, 160, 27, 175, 42}, {3520, 64, 47, 111, 65}, {3521, 144, 47, 191, 65}}},
     4},
    // The debounce label is 5 wider than the skins' 31: the Tahoma substitutes need 34 for "12ms".
    {kHeaderDebounce, 85, {{{3531, 42, 42, 187, 45}, {3530, 42, 37, 187, 50}, {3532, 195, 34, 231, 52}}}, 3},
    {kHeaderSystem, 110, {{{3330, 20, 30, 235, 75}}}, 1},
}};
constexpr int kSectionX = 846;
constexpr int kHeaderWidth = 262;
constexpr int kHeaderHeight = 25;

// Frames of the left column (x, y, w, h); the frame image's top-left 230 × 82 is stretched
// over each.
constexpr int kLeftFrames[4][4] = {{36, 62, 230, 205}, {36, 311, 230, 43}, {36, 423, 230, 82}, {36, 550, 230, 146}};
constexpr QRect kFrameSource(0, 0, 230, 82);

// Where the picture of the mouse shows each button's number (design pixels); 6 has none.
constexpr std::array<QPoint, 10> kNumberPlaces = {
    QPoint(),         QPoint(495, 231), QPoint(608, 231), QPoint(553, 251), QPoint(467, 311),
    QPoint(471, 360), QPoint(),         QPoint(616, 346), QPoint(487, 284), QPoint(487, 284)};

} // namespace

bool CVexmoDlg::HeaderChecked(std::uint32_t id) const
{
    const auto* header = dynamic_cast<const CCheckButton*>(GetControl(id));
    return header && header->Checked;
}

void CVexmoDlg::Place(std::uint32_t id, int left, int top, int right, int bottom)
{
    CControlBase* control = GetControl(id);
    if (!control)
        return;
    const float s = UiScale;
    control->SetControlRect({ScaledLength(left, s), ScaledLength(top, s), ScaledLength(right, s), ScaledLength(bottom, s)});
}

bool CVexmoDlg::LoadFrame()
{
    if (frame_.isNull()) {
        // Looked for again on the next paint; a frame that cannot be read is simply not drawn.
        QSize size;
        LoadBitmapFromFile(Skin(QStringLiteral("Frame_Lighting_Setting.bmp")), frame_, size);
    }
    return !frame_.isNull();
}

void CVexmoDlg::DrawFrame(QPainter& dc, int x, int y, int w, int h)
{
    if (!LoadFrame())
        return;
    // A section frame comes in a few sizes only; each is stretched once and then copied, which
    // is several times faster than stretching at every paint.
    const QRect target = UiRect::Scaled(x, y, w, h, UiScale).ToQRect();
    const QString key = QStringLiteral("%1x%2").arg(target.width()).arg(target.height());
    auto cached = scaledFrames_.find(key);
    if (cached == scaledFrames_.end()) {
        QImage scaled(target.size(), QImage::Format_RGB32);
        QPainter painter(&scaled);
        DrawImageStretched(painter, frame_, kFrameSource, QRect(QPoint(0, 0), target.size()));
        cached = scaledFrames_.insert(key, scaled);
    }
    dc.drawImage(target.topLeft(), *cached);
}

const QImage& CVexmoDlg::ScaledBackground()
{
    // The background picture stretched to the window with the left column's frames on it, kept
    // until the scale changes: stretching them on every paint cost more than the rest of the
    // paint at scale 2.
    const QSize size(ScaledLength(1127, UiScale), ScaledLength(740, UiScale));
    const bool withFrames = LoadFrame();
    if (background_.isNull())
        return scaledBackground_;
    if (scaledBackground_.size() != size || backgroundHasFrames_ != withFrames) {
        scaledBackground_ = QImage(size, QImage::Format_RGB32);
        QPainter painter(&scaledBackground_);
        DrawImageStretched(painter, background_, background_.rect(), QRect(QPoint(0, 0), size));
        backgroundHasFrames_ = withFrames;
        for (const auto& f : kLeftFrames)
            DrawFrame(painter, f[0], f[1], f[2], f[3]);
    }
    return scaledBackground_;
}

void CVexmoDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    const QImage& background = ScaledBackground();
    // The background picture covers the whole client area; the colour shows only without it.
    if (background.isNull() || background.width() < client.Width() || background.height() < client.Height())
        FillSolid(dc, client, BackgroundColour);

    // Profile buttons at the profile list's place, in the shown order.
    ProfileShowCount = AppSettings.GetProfileShowCount();
    for (int k = 0; k < kProfileSlotCount; ++k)
        ProfileShowList[static_cast<std::size_t>(k)] = AppSettings.GetProfileShowList(k);
    for (int k = 0; k < ProfileShowCount && k < kProfileSlotCount; ++k) {
        const int slot = ProfileShowList[static_cast<std::size_t>(k)];
        if (slot >= 0 && slot < kProfileSlotCount)
            Place(kIdFirstProfileTab + static_cast<std::uint32_t>(slot), 300, 480 + 25 * k, 462, 501 + 25 * k);
    }

    // The background carries the left column's frames; without it they are drawn one by one.
    if (!background.isNull()) {
        dc.drawImage(0, 0, background);
    } else {
        for (const auto& f : kLeftFrames)
            DrawFrame(dc, f[0], f[1], f[2], f[3]);
    }
    if (HeaderChecked(kHeaderDpi))
        DrawFrame(dc, kSectionX, 62, kHeaderWidth, kDpiBodyHeight);
    PlaceSections(dc);

    DrawControls(dc, client);
    DrawButtonNumber(dc);
}

void CVexmoDlg::PlaceSections(QPainter& dc)
{
    const bool highResolution = CurrentDpiTables().HighResolutionTable();
    const int d = HeaderChecked(kHeaderDpi) ? kDpiBodyHeight : 0;
    const int p = HeaderChecked(kHeaderRate) ? 180 : 0;
    const int f = HeaderChecked(kHeaderLiftOff) ? 85 : 0;
    const int b = HeaderChecked(kHeaderDebounce) ? 85 : 0;
    const int h = highResolution ? 30 : 0; // the lift-off header's row

    for (const MovedSection& section : kMovedSections) {
        CControlBase* header = GetControl(section.header);
        if (!header)
            continue;
        int y0 = 0;
        switch (section.header) {
        case kHeaderRate:
            y0 = 67 + d;
            break;
        case kHeaderLiftOff:
            if (!highResolution) {
                header->SetShown(false);
                continue;
            }
            y0 = 97 + d + p;
            break;
        case kHeaderDebounce:
            y0 = 97 + h + d + p + f;
            break;
        default:
            y0 = 127 + h + d + p + f + b;
            break;
        }
        Place(section.header, kSectionX, y0, kSectionX + kHeaderWidth, y0 + kHeaderHeight);
        const int y = y0 + kHeaderHeight;
        if (HeaderChecked(section.header))
            DrawFrame(dc, kSectionX, y, kHeaderWidth, section.bodyHeight);
        for (int i = 0; i < section.bodyCount; ++i) {
            const BodyPlace& place = section.body[static_cast<std::size_t>(i)];
            Place(place.id, kSectionX + place.left, y + place.top, kSectionX + place.right, y + place.bottom);
        }
        if (section.header == kHeaderDebounce) {
            if (auto* slider = dynamic_cast<CSliderControl*>(GetControl(kIdDebounceSlider)))
                slider->SetStepIndex(slider->StepIndex); // the thumb follows the moved slider
        }
    }
}

void CVexmoDlg::DrawButtonNumber(QPainter& dc)
{
    if (HoverButtonNumber <= 0 || HoverButtonNumber >= static_cast<int>(kNumberPlaces.size()))
        return;
    const QPoint at = kNumberPlaces[static_cast<std::size_t>(HoverButtonNumber)];
    if (at.isNull())
        return;
    QImage& number = numberImages_[static_cast<std::size_t>(HoverButtonNumber)];
    if (number.isNull())
        number = DecodeImageFile(Skin(QStringLiteral("mouse/number%1.png").arg(HoverButtonNumber)));
    if (number.isNull())
        return;
    const float s = UiScale;
    DrawImageStretched(dc, number, number.rect(),
                       QRect(ScaledLength(at.x(), s), ScaledLength(at.y(), s), ScaledLength(number.width(), s),
                             ScaledLength(number.height(), s)));
}

} // namespace vexmo
