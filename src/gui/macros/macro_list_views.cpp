// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/macros/macro_list_views.h"

#include "core/process_values.h"
#include "macros/macro_action_edit.h"
#include "macros/macro_model.h"
#include "ui/skin_paint.h"

#include <algorithm>

namespace vexmo {

namespace {

// Copies exactly text.size() UTF-16 units by length, not up to a terminator.
QString ToQString(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// ---- the library tree ---------------------------------------------------------------------------

CEditShowList::CEditShowList(CDlgBase* parent, std::uint32_t, const UiRect& rect, const QString& title,
                             bool visible, bool shown, bool disabled)
    : CRowListBase(parent, kMacroTreeId, rect, title, visible, shown, disabled),
      library_(MainMacroLibrary),
      selection_(CurrentMacroSelection)
{
}

// Library and selection are bound once here and kept for the list's life. The id is always
// kMacroTreeId, and the list starts visible, shown and enabled. The other constructor ignores its
// id argument and binds MainMacroLibrary and CurrentMacroSelection.
CEditShowList::CEditShowList(CDlgBase* parent, const UiRect& rect, MacroLibrary& library, MacroLocation& selection)
    : CRowListBase(parent, kMacroTreeId, rect, {}, true, true, false), library_(library), selection_(selection)
{
}

// Both images are loaded, whatever the first load returns. The size is read from ImageWidth and
// ImageHeight after both loads, and both folder icons are drawn at that one size.
bool CEditShowList::LoadFolderImages(const QString& openPath, const QString& closedPath)
{
    const bool closed = LoadImageSlot(closed_, closedPath);
    const bool open = LoadImageSlot(open_, openPath);
    iconWidth_ = ImageWidth;
    iconHeight_ = ImageHeight;
    return open && closed;
}

// The library decides which rows count as visible; the list only pages through that count.
int CEditShowList::RowCount() const
{
    return library_.CountVisibleRows();
}

// The level indent is scaled as one float product and then truncated. For example, with iconWidth_
// 16, scale 1.5 and level 2: (16 + 3) * 1.5 * 2 = 57. A folder's text then moves on by a further
// ScaledLength(19, 1.5), past its icon.
int CEditShowList::TextIndent(int level, bool folder) const
{
    const float s = UiScale;
    const int indent = static_cast<int>(static_cast<float>(iconWidth_ + 3) * s * static_cast<float>(level));
    return folder ? indent + ScaledLength(iconWidth_ + 3, s) : indent;
}

// Draws at most VisibleRowCount rows from FirstRow and stops at the last data row. A location with
// no item leaves its slot blank but still uses it. Each row is inset 2 scaled pixels on both
// sides.
void CEditShowList::Draw(QPainter& dc, const UiRect&)
{
    FillBackground(dc);
    const float s = UiScale;
    const int rowHeight = RowHeight();
    const int rows = RowCount();
    for (int n = 0; n < VisibleRowCount && FirstRow + n < rows; ++n) {
        const MacroLocation location = library_.RowToLocation(FirstRow + n);
        const MacroItem* item = library_.ItemAt(location);
        if (!item)
            continue;
        const UiRect row{Rect.left + ScaledLength(2, s), Rect.top + n * rowHeight, Rect.right - ScaledLength(2, s),
                         Rect.top + (n + 1) * rowHeight};
        FillRow(dc, row, FirstRow + n == SelectedRow);
        // The location's stage is the nesting level: the icon sits at that level's indent, and the
        // text sits after the icon for a folder, or at the indent for a macro.
        const int level = location.stage;
        const int indent = TextIndent(level, false);
        if (item->IsFolder()) {
            const QImage& icon = item->IsOpenFolder() ? open_ : closed_;
            DrawImageStretched(dc, icon, icon.rect(),
                               QRect(row.left + indent, row.top + ScaledLength(1, s), ScaledLength(iconWidth_, s),
                                     ScaledLength(iconHeight_, s)));
        }
        const UiRect text{row.left + TextIndent(level, item->IsFolder()), row.top, row.right, row.bottom};
        DrawRowText(dc, ToQString(item->MacroItemName), text);
    }
}

// Writes both the view's SelectedRow and the shared selection, so the owner sees the new location
// without asking the list.
MacroLocation CEditShowList::SelectAt(int y)
{
    const int n = ViewRowAt(y);
    // A row past the data (the view may be scrolled) selects nothing.
    if (n >= 0 && FirstRow + n < RowCount()) {
        SelectedRow = FirstRow + n;
        selection_ = library_.RowToLocation(SelectedRow);
    } else {
        SelectedRow = -1;
        selection_ = MacroLocation::None();
    }
    return selection_;
}

// Any press inside the list selects first, so a click on a folder's icon both selects the folder
// and opens or closes it.
bool CEditShowList::OnLButtonDown(std::uint32_t, const QPoint& point)
{
    if (Disabled || !Rect.Contains(point))
        return false;
    ButtonState = kStatePressed;
    const MacroLocation location = SelectAt(point.y());
    MacroItem* item = library_.ItemAt(location);
    if (item && item->IsFolder()) {
        // A press on the indent or the icon opens or closes the folder.
        const float reach = static_cast<float>(iconWidth_) * UiScale * static_cast<float>(location.stage + 1);
        if (static_cast<float>(point.x() - Rect.left) < reach)
            item->MacroItemFolderIsOpen = item->MacroItemFolderIsOpen == 1 ? 0 : 1;
    }
    Invalidate();
    return true;
}

// Sets only SelectedRow; the shared selection stays as the preceding press left it. Any item that
// is not free has its open flag toggled, and only then does the owner get NotifyDblClick.
bool CEditShowList::OnLButtonDblClk(std::uint32_t, const QPoint& point)
{
    if (Disabled)
        return false;
    if (!Rect.Contains(point)) {
        ButtonState = kStateNormal;
        return false;
    }
    ButtonState = kStateHover;
    const int n = ViewRowAt(point.y());
    if (n >= 0 && FirstRow + n < RowCount()) {
        SelectedRow = FirstRow + n;
        if (MacroItem* item = library_.ItemAt(library_.RowToLocation(SelectedRow)); item && !item->IsFree()) {
            item->MacroItemFolderIsOpen = item->MacroItemFolderIsOpen == 1 ? 0 : 1;
            Invalidate();
            Notify(NotifyDblClick);
        }
    }
    return true;
}

// Selects under the pointer, then passes the point to the owner. `at` lives on the stack, so the
// owner must read it during the Notify call.
bool CEditShowList::OnRButtonUp(std::uint32_t, const QPoint& point)
{
    if (Disabled)
        return false;
    if (!Rect.Contains(point)) {
        ButtonState = kStateNormal;
        return false;
    }
    ButtonState = kStateHover;
    SelectAt(point.y());
    Invalidate();
    ClickPoint at{point.x(), point.y()};
    Notify(NotifyRightClick, reinterpret_cast<WParam>(&at));
    return true;
}

// Worked cases. With 20 rows, 10 visible, FirstRow 0 and selected 14, FirstRow becomes 5. With 8
// rows, 10 visible, FirstRow 3 and selected 2, the third branch gives -2, which the clamp raises
// to 0. With no selection and all rows fitting, FirstRow becomes 0.
void CEditShowList::AdjustFirstRow()
{
    const int rows = RowCount();
    if (SelectedRow == -1 && VisibleRowCount >= rows)
        FirstRow = 0;
    else if (SelectedRow >= FirstRow + VisibleRowCount)
        FirstRow = SelectedRow - VisibleRowCount + 1;
    else if (rows < FirstRow + VisibleRowCount)
        FirstRow = rows - VisibleRowCount;
    FirstRow = std::max(FirstRow, 0);
}

// Assigning empty images frees the pixel data. Drawing afterwards stretches null images.
void CEditShowList::ReleaseImages()
{
    open_ = QImage();
    closed_ = QImage();
}

// ---- the action list ----------------------------------------------------------------------------

CImageShowList::CImageShowList(CDlgBase* parent, std::uint32_t, const UiRect& rect, const QString& title,
                               bool visible, bool shown, bool disabled)
    : CRowListBase(parent, kActionListId, rect, title, visible, shown, disabled)
{
}

// All three images are loaded even if an earlier load fails. One icon size, read after the last
// load, serves all three.
bool CImageShowList::LoadIcons(const QString& releasePath, const QString& pressPath, const QString& delayPath)
{
    const bool release = LoadImageSlot(release_, releasePath);
    const bool press = LoadImageSlot(press_, pressPath);
    const bool delay = LoadImageSlot(delay_, delayPath);
    iconWidth_ = ImageWidth;
    iconHeight_ = ImageHeight;
    return release && press && delay;
}

// With no macro shown there are zero rows, so Draw and the handlers below do nothing row-related.
int CImageShowList::RowCount() const
{
    return ShownMacro ? static_cast<int>(ShownMacro->UsedActions()) : 0;
}

void CImageShowList::Draw(QPainter& dc, const UiRect&)
{
    FillBackground(dc);
    const int rows = RowCount();
    // FirstRow can be past the data after actions are removed; nothing is drawn then, not even a
    // selection.
    if (rows == 0 || FirstRow >= rows)
        return;
    const float s = UiScale;
    const int rowHeight = RowHeight();
    for (int n = 0; n < VisibleRowCount && FirstRow + n < rows; ++n) {
        const int i = FirstRow + n;
        // The 17-pixel left inset leaves room for the icon, which is drawn 15 scaled pixels left
        // of the row and 3 down.
        const UiRect row{Rect.left + ScaledLength(17, s), Rect.top + n * rowHeight, Rect.right - ScaledLength(2, s),
                         Rect.top + (n + 1) * rowHeight};
        FillRow(dc, row, i == SelectedRow);
        const MacroAction action = ShownMacro->GetAction(static_cast<unsigned>(i));
        DrawRowText(dc, ToQString(ActionRowText(action)), row);
        const ActionIcon kind = ActionRowIcon(action);
        // Any kind other than Delay or Release gets the press icon.
        const QImage& icon = kind == ActionIcon::Delay ? delay_ : kind == ActionIcon::Release ? release_ : press_;
        DrawImageStretched(dc, icon, icon.rect(),
                           QRect(row.left - ScaledLength(15, s), row.top + ScaledLength(3, s),
                                 ScaledLength(iconWidth_, s), ScaledLength(iconHeight_, s)));
    }
}

// Unlike the tree, a press past the last action keeps the current selection instead of clearing
// it.
bool CImageShowList::OnLButtonDown(std::uint32_t, const QPoint& point)
{
    if (Disabled || !Rect.Contains(point))
        return false;
    ButtonState = kStatePressed;
    const int n = ViewRowAt(point.y());
    // A row past the actions is ignored; the selection stays.
    if (n >= 0 && FirstRow + n < RowCount()) {
        SelectedRow = FirstRow + n;
        Invalidate();
    }
    return true;
}

// Notifies on any double click inside the list, without checking the row. The owner acts on
// SelectedRow as the preceding press left it.
bool CImageShowList::OnLButtonDblClk(std::uint32_t, const QPoint& point)
{
    if (Disabled)
        return false;
    if (!Rect.Contains(point)) {
        ButtonState = kStateNormal;
        return false;
    }
    ButtonState = kStateHover;
    Notify(NotifyDblClick);
    return true;
}

void CImageShowList::ReleaseImages()
{
    release_ = QImage();
    press_ = QImage();
    delay_ = QImage();
}

} // namespace vexmo
