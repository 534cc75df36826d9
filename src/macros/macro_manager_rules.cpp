// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_manager_rules.h"

#include "core/text_format.h"

namespace vexmo {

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

ManagerNotice RenameItem(MacroLibrary& library, const MacroLocation& selection, const std::u16string& name)
{
    if (MacroName(name).empty())
        return ManagerNotice::EmptyName;
    if (library.NameExistsAmongSiblings(name, selection))
        return ManagerNotice::NameExists;
    MacroItem* item = library.ItemAt(selection);
    if (!item || item->IsFree())
        return ManagerNotice::NothingSelected;
    item->MacroItemName = name;
    if (item->key)
        item->key->name = name;
    return ManagerNotice::None;
}

bool ItemUsedByProfile(const MacroLibrary& library, const MacroLocation& selection, const ProfileRecord& profile)
{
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
