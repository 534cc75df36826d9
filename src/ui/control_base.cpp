// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/control_base.h"

#include "ui/dlg_base.h"
#include "ui/image_loading.h"
#include "ui/ui_font.h"

namespace vexmo {

CControlBase::CControlBase(CDlgBase* parent, std::uint32_t id, const UiRect& rect, const QString& title, bool visible,
                           bool shown, bool disabled, bool mouseResponse)
    : Id(id),
      Rect(rect),
      Visible(visible),
      Shown(shown),
      Disabled(disabled),
      MouseResponse(mouseResponse),
      Title(title),
      Parent(parent),
      ControlFont(MakeSkinFont(UiFontFace(), UiFontHeight()))
{
}

CControlBase::~CControlBase() = default;

void CControlBase::SetTitle(const QString& title)
{
    // Setting the same text returns without a repaint.
    if (title == Title)
        return;
    Title = title;
    Invalidate();
}

bool CControlBase::OnMouseMove(std::uint32_t, const QPoint&)
{
    // The base handlers do nothing and report no change, so a control that does not override them
    // ignores the mouse.
    return false;
}

bool CControlBase::OnLButtonDown(std::uint32_t, const QPoint&)
{
    return false;
}

bool CControlBase::OnLButtonUp(std::uint32_t, const QPoint&)
{
    return false;
}

bool CControlBase::OnRButtonUp(std::uint32_t, const QPoint&)
{
    return false;
}

bool CControlBase::OnLButtonDblClk(std::uint32_t, const QPoint&)
{
    return false;
}

void CControlBase::SetFont(int height, const QString& face)
{
    ControlFont = MakeSkinFont(face, height);
}

LResult CControlBase::Notify(LParam code, WParam wParam)
{
    return SendToParent(Id, wParam, code);
}

LResult CControlBase::SendToParent(std::uint32_t msg, WParam wParam, LParam lParam)
{
    // Without a parent dialog every notification is dropped and 0 returned.
    return Parent ? SendMessage(Parent, msg, wParam, lParam) : 0;
}

void CControlBase::Invalidate()
{
    // Only marks the rectangle for the dialog's next paint; without a parent nothing repaints.
    if (Parent)
        Parent->InvalidateRect(Rect);
}

bool CControlBase::LoadImageSlot(QImage& slot, const QString& path)
{
    // The slot is overwritten even when decoding fails, so a failed load loses the previous
    // picture. ImageWidth and ImageHeight then keep their earlier values.
    slot = DecodeImageFile(path);
    if (slot.isNull())
        return false;
    ImageWidth = slot.width();
    ImageHeight = slot.height();
    return true;
}

bool CControlBase::StandardMouseMove(const QPoint& point)
{
    // A pressed control ignores moves, so it keeps the pressed look when the mouse is dragged off
    // it, until the release.
    if (Disabled || ButtonState == kStatePressed)
        return false;
    const int before = ButtonState;
    ButtonState = Rect.Contains(point) ? kStateHover : kStateNormal;
    return ButtonState != before;
}

bool CControlBase::StandardLButtonDown(const QPoint& point)
{
    if (Disabled || !Rect.Contains(point))
        return false;
    const int before = ButtonState;
    ButtonState = kStatePressed;
    // NotifyPress is sent on every press inside, but the return only reports a change when the
    // control was not already pressed.
    Notify(NotifyPress);
    return before != kStatePressed;
}

bool CControlBase::StandardLButtonUp(const QPoint& point, const std::function<void()>& clickAction, WParam clickWParam)
{
    if (Disabled)
        return false;
    const int before = ButtonState;
    if (Rect.Contains(point)) {
        ButtonState = kStateHover;
        // The click action runs before the notification, so the handler sees its result; a release
        // outside sends nothing, which cancels the click.
        if (clickAction)
            clickAction();
        Notify(NotifyClick, clickWParam);
        return before != kStateHover;
    }
    ButtonState = kStateNormal;
    return before != kStateNormal;
}

} // namespace vexmo
