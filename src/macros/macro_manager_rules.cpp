// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_manager_rules.h"

#include "core/text_format.h"

#include <algorithm>
#include <memory>

namespace vexmo {

// The library's add calls move `selection` to the new item on success, so `remembered` keeps the
// slot that was selected before, and that is the one checked for a folder to open. Any result
// other than NameExists reaches that check, including one where the add found no room.
ManagerNotice AddNamedItem(MacroLibrary& library, const std::u16string& name, MacroLocation& selection,
                           bool folder)
{
    if (MacroName(name).empty())
        return ManagerNotice::EmptyName;
    const MacroLocation remembered = selection;
    const AddResult result = folder ? library.AddFolder(name, selection) : library.AddMacroKey(name, selection);
    if (result == AddResult::NameExists)
        return ManagerNotice::NameExists;
    if (MacroItem* item = library.ItemAt(remembered); item && item->IsFolder())
        item->MacroItemFolderIsOpen = 1;
    return ManagerNotice::None;
}

namespace {

// Every named slot of `from` into `to`, which is emptied first; open flags as they stand.
void CopyItems(const MacroLibrary& from, MacroLibrary& to)
{
    // Clearing first means slots of `to` that `from` leaves empty end up empty rather than keeping
    // old items.
    to.ClearLibrary();
    from.ForEachNamedItem([&to](const MacroLocation& at, const MacroItem& item) {
        // Each folder is copied with its open flag, and each macro with its own copied key. A
        // non-folder item without a key is not copied.
        if (item.IsFolder())
            to.SetFolderItemAt(at, item.MacroItemName.str(), item.MacroItemFolderIsOpen);
        else if (item.key)
            to.SetMacroItemAt(at, item.MacroItemName.str(), std::make_unique<MacroKey>(*item.key));
    });
}

bool SameMacro(const MacroKey& a, const MacroKey& b)
{
    // What lies past the used actions is never sent nor saved as part of the macro.
    const auto used = a.UsedActions();
    // The loop settings, counts, name and identity must all match. Actions are compared only up to
    // `a`'s used count, so old contents past it never count as a change.
    return a.name == b.name && a.MacroKeyIndex == b.MacroKeyIndex && a.ActionCount == b.ActionCount &&
           a.MacroKeyLoopType == b.MacroKeyLoopType && a.MacroKeyLoopNum == b.MacroKeyLoopNum &&
           a.MacroCommandActionNum == b.MacroCommandActionNum &&
           std::equal(a.Actions.begin(), a.Actions.begin() + used, b.Actions.begin());
}

bool SameItem(const MacroItem& a, const MacroItem& b)
{
    // A key on one side only makes the items differ before any macro is compared.
    if (!(a.MacroItemName == b.MacroItemName) || a.IsFolder() != b.IsFolder() || bool(a.key) != bool(b.key))
        return false;
    return !a.key || SameMacro(*a.key, *b.key);
}

std::size_t NamedItemCount(const MacroLibrary& library)
{
    std::size_t count = 0;
    library.ForEachNamedItem([&count](const MacroLocation&, const MacroItem&) { ++count; });
    return count;
}

} // namespace

LibraryCheckpoint::LibraryCheckpoint(const MacroLibrary& library)
{
    CopyItems(library, kept_);
    kept_.NextMacroKeyIndex = library.NextMacroKeyIndex;
}

bool LibraryCheckpoint::Differs(const MacroLibrary& library) const
{
    bool same = true;
    // Each kept item must still sit at the same location with the same content, and open flags are
    // not compared. The count check catches additions: 3 kept items all found unchanged, but 4 in
    // the library, still gives true.
    kept_.ForEachNamedItem([&](const MacroLocation& at, const MacroItem& kept) {
        const MacroItem* now = library.ItemAt(at);
        same = same && now && SameItem(kept, *now);
    });
    return !same || NamedItemCount(kept_) != NamedItemCount(library);
}

void LibraryCheckpoint::Restore(MacroLibrary& library) const
{
    CopyItems(kept_, library);
    // Taking the larger counter means an identity handed out since the checkpoint is not reused
    // after the restore.
    library.NextMacroKeyIndex = std::max(library.NextMacroKeyIndex, kept_.NextMacroKeyIndex);
}

ManagerNotice RenameItem(MacroLibrary& library, const MacroLocation& selection, const std::u16string& name)
{
    if (MacroName(name).empty())
        return ManagerNotice::EmptyName;
    if (library.NameExistsAmongSiblings(name, selection))
        return ManagerNotice::NameExists;
    MacroItem* item = library.ItemAt(selection);
    if (!item || item->IsFree())
        return ManagerNotice::NothingSelected;
    // The item and its key are renamed together, so a macro's name always matches its tree entry.
    item->MacroItemName = name;
    if (item->key)
        item->key->name = name;
    return ManagerNotice::None;
}

bool ItemUsedByProfile(const MacroLibrary& library, const MacroLocation& selection, const ProfileRecord& profile)
{
    // Only buttons whose first key value marks a macro are asked about, and the library decides
    // whether their macro identity lies at or below `selection`.
    for (const KeySlot& slot : profile.KeySlots)
        if (slot.KeyValue[0] == KeyTypeMacro && library.ContainsMacroKeyIndex(selection, slot.MacroKeyIndex))
            return true;
    return false;
}

ManagerNotice CanDeleteItem(const MacroLibrary& library, const MacroLocation& selection)
{
    const MacroItem* item = library.ItemAt(selection);
    return item && !item->IsFree() ? ManagerNotice::None : ManagerNotice::NothingSelected;
}

ManagerNotice DeleteConfirmedItem(MacroLibrary& library, MacroLocation& selection, const ProfileRecord* profile)
{
    // The selection check is repeated here, so that a free slot is refused even without the
    // earlier check. The profile is checked before anything is deleted.
    if (CanDeleteItem(library, selection) != ManagerNotice::None)
        return ManagerNotice::NothingSelected;
    if (profile && ItemUsedByProfile(library, selection, *profile))
        return ManagerNotice::InUse;
    library.DeleteItem(selection);
    selection = MacroLocation::None();
    return ManagerNotice::None;
}

std::vector<int> TreeMenuItemIds(const MacroLibrary& library, const MacroLocation& selection)
{
    const MacroItem* item = library.ItemAt(selection);
    const bool any = item && !item->IsFree();
    const bool macro = any && item->IsMacro();
    // For example, a free selection gives {1,2,4,7,8}, a folder gives {1,2,4,5,6,7,8}, and a macro
    // gives 1 through 8.
    std::vector<int> ids{1, 2};
    if (macro)
        ids.push_back(3);
    ids.push_back(4);
    if (any) {
        ids.push_back(5);
        ids.push_back(6);
    }
    ids.push_back(7);
    ids.push_back(8);
    return ids;
}

std::uint32_t RadioBitsForLoop(const MacroKey* macro)
{
    if (!macro)
        return 0;
    switch (macro->MacroKeyLoopType) {
    case 1:
        return kRadioLoopOnce;
    case 4:
        return kRadioLoopHeld;
    case 2:
        return kRadioLoopCount;
    default:
        return 0;
    }
}

std::optional<std::uint8_t> LoopTypeFromRadio(std::uint32_t radioState)
{
    // When several bits are set, the first match wins: Once before Held before Count. For example,
    // 0x6000 gives mode 1.
    if (radioState & kRadioLoopOnce)
        return 1;
    if (radioState & kRadioLoopHeld)
        return 4;
    if (radioState & kRadioLoopCount)
        return 2;
    return std::nullopt;
}

CountBox CountBoxFor(const MacroKey* macro)
{
    CountBox box;
    // Modes 1 and 4, and no macro, hide the box. Mode 2 shows the repeat count, so a loop number
    // of 5 shows "5". Any other mode leaves the box as it was.
    if (!macro || macro->MacroKeyLoopType == 1 || macro->MacroKeyLoopType == 4)
        return box;
    if (macro->MacroKeyLoopType != 2) {
        box.show = CountBox::Show::Unchanged;
        return box;
    }
    box.show = CountBox::Show::Text;
    box.text = FormatUnsigned(macro->MacroKeyLoopNum);
    return box;
}

} // namespace vexmo
