// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/battery.h"

#include "core/process_values.h"

#include <algorithm>

namespace vexmo {

// The gauge is built with mouse response on, but it inherits the base handlers, which ignore every
// mouse event.
CBattery::CBattery(CDlgBase* parent, const UiRect& rect, bool visible, bool shown)
    : CControlBase(parent, kBatteryId, rect, QString(), visible, shown, true, true)
{
}

bool CBattery::LoadFullImage(const QString& path)
{
    // DrawFill cuts the fill picture by ImageWidth and ImageHeight, which hold the size of
    // whichever of the four pictures loaded last.
    return LoadImageSlot(full_, path);
}

bool CBattery::LoadEmptyImage(const QString& path)
{
    return LoadImageSlot(empty_, path);
}

bool CBattery::LoadChargingImage(const QString& path)
{
    return LoadImageSlot(charging_, path);
}

bool CBattery::LoadLightningImage(const QString& path)
{
    return LoadImageSlot(lightning_, path);
}

int CBattery::FillTop(int levelPercent) const
{
    // Levels beyond 100 fill the cell and no more.
    const int level = std::clamp(levelPercent, 0, 100);
    // Integer division, then a floor of one row: level 37 gives 37 * 50 / 100 = 18 rows, and level
    // 0 gives 0, raised to 1, so a sliver always shows.
    const int filled = std::max(level * kCellHeight / 100, 1);
    // The fill starts that many rows above the cell's bottom row (7 + 50), scaled: level 37 at
    // scale 1 gives Rect.top + 39, and level 100 gives Rect.top + 7.
    const int top = static_cast<int>(static_cast<float>(Rect.top) +
                                     static_cast<float>(kCellTop + kCellHeight - filled) * UiScale);
    return AlignFillTop(top, Rect.bottom, UiScale);
}

void CBattery::DrawFill(QPainter& dc, const QImage& image, int levelPercent)
{
    const float s = UiScale;
    const int top = FillTop(levelPercent);
    // Only the lower part of the picture is drawn, from rows.sourceRow down, stretched from the
    // fill top over rows.targetHeight client rows.
    const FillRows rows = FillRowsFor(top, Rect.bottom, ImageHeight, s);
    DrawImageStretched(dc, image, QRect(0, rows.sourceRow, ImageWidth, ImageHeight - rows.sourceRow),
                       QRect(Rect.left, top, ScaledLength(ImageWidth, s), rows.targetHeight));
}

void CBattery::Draw(QPainter& dc, const UiRect&)
{
    // Order matters: on battery the empty picture goes first and the fill over it; charging puts
    // the bolt over the fill; charged draws no fill at all. Any other mode draws nothing.
    switch (BatteryMode) {
    case kBatteryOnBattery:
        DrawImageOver(dc, empty_, Rect);
        DrawFill(dc, full_, BatteryLevel);
        break;
    case kBatteryCharging:
        DrawFill(dc, charging_, ChargingLevel);
        DrawImageOver(dc, lightning_, Rect);
        break;
    case kBatteryCharged:
        DrawImageOver(dc, full_, Rect);
        DrawImageOver(dc, lightning_, Rect);
        break;
    default:
        break;
    }
}

void CBattery::ReleaseImages()
{
    // Default QImages drop the pixels, while ImageWidth and ImageHeight keep their last values.
    full_ = QImage();
    empty_ = QImage();
    charging_ = QImage();
    lightning_ = QImage();
}

} // namespace vexmo
