// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/power_manage_button.h"

#include "core/process_values.h"

namespace vexmo {

namespace {

// A point in design pixels, before UiScale and the rect's origin are applied.
struct Corner {
    int x;
    int y;
};

// Outer corners of wedges 2..9 in design pixels from the dial's top-left corner; the apex of every
// wedge is (70, 71).
constexpr Corner kApex{70, 71};
// Row k-2 holds wedge k's two outer corners, running from the left end round the top to the right
// end; neighbouring rows share a corner, so the eight triangles fan out edge to edge.
constexpr Corner kOuterCorners[8][2] = {
    {{3, 71}, {7, 51}},     {{7, 51}, {17, 32}},   {{17, 32}, {40, 13}},   {{40, 13}, {70, 5}},
    {{70, 5}, {100, 14}},   {{100, 14}, {121, 31}}, {{121, 31}, {131, 51}}, {{131, 51}, {134, 71}},
};

// Wedges below this index get a dummy triangle and are never hit-tested.
constexpr int kFirstClickableWedge = 2;

} // namespace

CPowerManageButton::CPowerManageButton(CDlgBase* parent, const UiRect& rect, const QString& title, int alignment,
                                       bool visible, bool shown, bool disabled)
    : CControlBase(parent, kPowerManageButtonId, rect, title, visible, shown, disabled, true), Alignment(alignment)
{
    // Corners are scaled, offset by the rect's origin and truncated. For example, at scale 1.5 and
    // origin (10, 20) the apex (70, 71) lands at (115, 126).
    const float s = UiScale;
    const int x0 = rect.left;
    const int y0 = rect.top;
    auto at = [&](const Corner& c) {
        return QPoint(static_cast<int>(static_cast<float>(x0) + static_cast<float>(c.x) * s),
                      static_cast<int>(static_cast<float>(y0) + static_cast<float>(c.y) * s));
    };
    const QPoint apex = at(kApex);
    // Wedges 0 and 1 are slivers that nothing tests.
    for (int k = 0; k < kFirstClickableWedge; ++k)
        wedges_[static_cast<std::size_t>(k)] = QPolygon({QPoint(x0, y0), QPoint(x0 + 1, y0 + 1), apex});
    for (int k = kFirstClickableWedge; k < kPowerLevelCount; ++k) {
        const auto& corners = kOuterCorners[k - kFirstClickableWedge];
        wedges_[static_cast<std::size_t>(k)] = QPolygon({at(corners[0]), at(corners[1]), apex});
    }
    // The regions are built once here and reused by every WedgeAt call.
    for (std::size_t k = 0; k < wedges_.size(); ++k)
        regions_[k] = QRegion(wedges_[k], Qt::OddEvenFill);
}

bool CPowerManageButton::LoadStripImage(const QString& path)
{
    return LoadImageSlot(strip_, path);
}

bool CPowerManageButton::LoadLevelImage(int level, const QString& path)
{
    // Levels are 1-based and level n lives in levels_[n-1]; an out-of-range level loads nothing
    // and returns false.
    if (level < 1 || level > kPowerLevelCount)
        return false;
    return LoadImageSlot(levels_[static_cast<std::size_t>(level - 1)], path);
}

int CPowerManageButton::WedgeAt(const QPoint& point) const
{
    // Wedges are tested in ascending order, so a point inside two regions goes to the
    // lower-numbered wedge.
    for (int k = kFirstClickableWedge; k < kPowerLevelCount; ++k) {
        if (regions_[static_cast<std::size_t>(k)].contains(point))
            return k;
    }
    return -1;
}

bool CPowerManageButton::OnMouseMove(std::uint32_t, const QPoint& point)
{
    return StandardMouseMove(point);
}

bool CPowerManageButton::OnLButtonDown(std::uint32_t, const QPoint& point)
{
    return StandardLButtonDown(point);
}

bool CPowerManageButton::OnLButtonUp(std::uint32_t, const QPoint& point)
{
    if (Disabled)
        return false;
    const int before = ButtonState;
    // A release outside the dial only drops the hover look; the level is kept.
    if (!Rect.Contains(point)) {
        ButtonState = kStateNormal;
        return ButtonState != before;
    }
    // A release between the wedges changes nothing.
    const int wedge = WedgeAt(point);
    if (wedge < 0)
        return false;
    ButtonState = kStateHover;
    // Wedge k chooses level k+1, so wedges 2..9 give levels 3..10; the level is set before Notify
    // so the dialog's handler reads the new one.
    PowerLevel = wedge + 1;
    Notify(NotifyClick);
    // This reports only whether ButtonState changed, not whether the level did.
    return ButtonState != before;
}

void CPowerManageButton::Draw(QPainter& dc, const UiRect&)
{
    // Only the level pictures are drawn; strip_ is loaded and released but not used here.
    if (PowerLevel < 1 || PowerLevel > kPowerLevelCount)
        return;
    DrawImageOver(dc, levels_[static_cast<std::size_t>(PowerLevel - 1)], Rect);
}

void CPowerManageButton::ReleaseImages()
{
    strip_ = QImage();
    for (QImage& image : levels_)
        image = QImage();
}

} // namespace vexmo
