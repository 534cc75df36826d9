// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/radio_button.h"

#include "core/process_values.h"

namespace vexmo {

// Shared by every radio button in the process, so buttons with the same id always show the same
// choice.
std::uint32_t RadioGroupMask = kRadioGroupMaskAtStart;
std::uint32_t DPILevelMask = kDpiLevelMaskAtStart;

namespace {

// Ids firstId..firstId+count-1 map to consecutive bits starting at firstBit; bits masks the whole
// group.
struct RadioGroup {
    std::uint32_t firstId;
    std::uint32_t count;
    std::uint32_t firstBit;
    std::uint32_t bits;
};

// For example, id 3032 is the third button of the second group, so its bit is 0x10000 << 2 =
// 0x40000 within group 0xF0000. The start mask 0x280000 is 0x80000 (3033) plus 0x200000 (3511).
constexpr RadioGroup kRadioGroups[] = {
    {2031, 3, 0x2000, 0x0000E000},
    {3030, 4, 0x10000, 0x000F0000},
    {3510, 2, 0x100000, 0x00300000},
};

// The top strip of a DPI selector that holds its value, in design pixels.
constexpr int kDpiTextHeight = 11;

} // namespace

// This is a linear search of the three groups; on false, `bit` and `group` are left as they were.
bool RadioGroupBits(std::uint32_t id, std::uint32_t& bit, std::uint32_t& group)
{
    for (const RadioGroup& g : kRadioGroups) {
        if (id >= g.firstId && id < g.firstId + g.count) {
            bit = g.firstBit << (id - g.firstId);
            group = g.bits;
            return true;
        }
    }
    return false;
}

CRadioButton::CRadioButton(CDlgBase* parent, std::uint32_t id, const UiRect& rect, const QString& title, bool visible,
                           bool shown, bool disabled)
    : CControlBase(parent, id, rect, title, visible, shown, disabled, true)
{
}

bool CRadioButton::LoadStripImage(const QString& path)
{
    return LoadImageSlot(strip_, path);
}

bool CRadioButton::LoadNormalImage(const QString& path)
{
    return LoadImageSlot(normal_, path);
}

bool CRadioButton::LoadHoverImage(const QString& path)
{
    return LoadImageSlot(hover_, path);
}

bool CRadioButton::LoadPressedImage(const QString& path)
{
    return LoadImageSlot(pressed_, path);
}

int CRadioButton::FrameIndex() const
{
    std::uint32_t bit = 0, group = 0;
    // A chosen button shows the pressed frame whatever the mouse does; the others follow the hover
    // and press state.
    if (RadioGroupBits(Id, bit, group) && (RadioGroupMask & bit))
        return 2;
    return ButtonState;
}

void CRadioButton::Select()
{
    std::uint32_t bit = 0, group = 0;
    if (RadioGroupBits(Id, bit, group))
        RadioGroupMask = (RadioGroupMask & ~group) | bit;
}

bool CRadioButton::OnMouseMove(std::uint32_t, const QPoint& point)
{
    return StandardMouseMove(point);
}

bool CRadioButton::OnLButtonDown(std::uint32_t, const QPoint& point)
{
    return StandardLButtonDown(point);
}

bool CRadioButton::OnLButtonUp(std::uint32_t, const QPoint& point)
{
    return StandardLButtonUp(point, [this] { Select(); });
}

void CRadioButton::DrawFrame(QPainter& dc, int frame)
{
    // A loaded strip wins over the three single images; frame k is the k-th of three equal slices
    // from the left.
    if (!strip_.isNull()) {
        DrawImageStretched(dc, strip_, StripFrame(strip_, 3, frame), Rect.ToQRect());
        return;
    }
    // Any frame other than 1 or 2 draws the normal image.
    const QImage& image = frame == 2 ? pressed_ : frame == 1 ? hover_ : normal_;
    DrawImageOver(dc, image, Rect);
}

void CRadioButton::Draw(QPainter& dc, const UiRect&)
{
    DrawFrame(dc, FrameIndex());
}

void CRadioButton::ReleaseImages()
{
    strip_ = QImage();
    normal_ = QImage();
    hover_ = QImage();
    pressed_ = QImage();
}

CDPIRadioButton::CDPIRadioButton(CDlgBase* parent, std::uint32_t id, const UiRect& rect, const QString& title,
                                 bool visible, bool shown, bool disabled)
    : CRadioButton(parent, id, rect, title, visible, shown, disabled)
{
}

int CDPIRadioButton::FrameIndex() const
{
    // Selector k (id 3290 + k) shows as chosen when bit k of DPILevelMask is set; other ids fall
    // back to ButtonState.
    if (Id >= kFirstDpiSelectorId && Id < kFirstDpiSelectorId + kDpiSelectorCount &&
        (DPILevelMask & (1u << (Id - kFirstDpiSelectorId))))
        return 2;
    return ButtonState;
}

void CDPIRadioButton::Select()
{
    if (Id < kFirstDpiSelectorId || Id >= kFirstDpiSelectorId + kDpiSelectorCount)
        return;
    const std::uint32_t k = Id - kFirstDpiSelectorId;
    // `lit` has bits 0..k set. Choosing 3293 (k = 3) gives (1 << 4) - 1 = 0xF, lighting
    // 3290..3293; bits above the low byte are kept.
    const std::uint32_t lit = (1u << (k + 1)) - 1;
    DPILevelMask = (DPILevelMask & ~0xFFu) | lit;
}

void CDPIRadioButton::Draw(QPainter& dc, const UiRect&)
{
    DrawFrame(dc, FrameIndex());
    // The value strip spans the control's full width and the scaled top kDpiTextHeight pixels.
    const UiRect textRect{Rect.left, Rect.top, Rect.right, Rect.top + ScaledLength(kDpiTextHeight, UiScale)};
    // For example, DpiNumber 16 is written as 800.
    DrawSkinText(dc, ControlFont, QString::number(DpiNumber * 50), textRect, TextColour,
                 kTextCenter | kTextSingleLine | kTextWordEllipsis);
}

} // namespace vexmo
