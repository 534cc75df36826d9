// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The macro library: a tree of folders and macros in three fixed levels of 60-slot lists.

#include "data/macro_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace vexmo {

// One slot of the tree. An empty name means the slot is free.
struct MacroItem {
    MacroName MacroItemName;
    std::unique_ptr<MacroKey> key; // present exactly for macro items
    int32_t MacroItemIsFolder = 0;
    int32_t MacroItemFolderIsOpen = 0;

    bool IsFree() const { return MacroItemName.empty(); }
    bool IsFolder() const { return !IsFree() && MacroItemIsFolder == 1; }
    bool IsMacro() const { return !IsFree() && MacroItemIsFolder == 0 && key != nullptr; }
    bool IsOpenFolder() const { return IsFolder() && MacroItemFolderIsOpen == 1; }
    // Frees the slot: no name (its memory released), no key, both flags 0.
    void Clear();
};

// Outcome of adding a macro or a folder.
enum class AddResult {
    Added,      // created; the selection now addresses it
    NameExists, // the target list already has this name; nothing created
    NotAdded,   // no room, no list that can take it, or an empty name; nothing changed
};

// The tree keeps the capacity and the addressing of three fixed levels (60 top-level items, 60
// children per top-level item, 60 children per second-level item), but a child list takes memory
// only once something is stored in it: an empty library is a few tens of kilobytes, not the 10 MB
// that all 219 660 slots would take. Every slot can be read at any time; a list that was never
// written reads as 60 free slots.
//
// DeleteItem and ClearLibrary give the memory of emptied lists back, so item pointers are not to
// be kept across them (locations are not either: a delete moves the later siblings).
class MacroLibrary {
public:
    static constexpr int kListSize = MacroLocation::kListSize;
    static constexpr std::size_t kSlotCount =
        std::size_t(kListSize) + kListSize * kListSize + kListSize * kListSize * kListSize;
    // Memory all slots would take if every list were in use.
    static constexpr std::size_t kSlotBytes = kSlotCount * sizeof(MacroItem);

    MacroLibrary();
    ~MacroLibrary();
    MacroLibrary(const MacroLibrary&) = delete;
    MacroLibrary& operator=(const MacroLibrary&) = delete;

    // Given to the next new macro; only ever grows, so identities are never reused.
    uint32_t NextMacroKeyIndex = 1;

    // The slot at a location, or nullptr when the location addresses no slot. The non-const form
    // hands out a slot that may be written, so it makes room for the slot's list.
    MacroItem* ItemAt(const MacroLocation& location);
    const MacroItem* ItemAt(const MacroLocation& location) const;

    // Adds a macro or a folder in the list that the selection leads to: the children of a
    // selected top-level folder, the children of a selected second-level folder (macros only),
    // otherwise the top-level list. On success the selection moves to the new item.
    AddResult AddMacroKey(const std::u16string& name, MacroLocation& selection);
    AddResult AddFolder(const std::u16string& name, MacroLocation& selection);

    // Deletes the item and everything below it, moving its later siblings (with their own
    // subtrees) down one slot. False, with nothing changed, for a free slot or a location that
    // addresses none.
    bool DeleteItem(const MacroLocation& location);
    // Empties every slot and gives back the memory of every child list; NextMacroKeyIndex stays.
    void ClearLibrary();
    void CollapseAllFolders();

    // Names are compared as they would be stored (MacroName): "a\nb" finds an item "a b".
    // Whether the sibling list holding location (the top-level list for no location) has an
    // item named exactly so; the item itself counts.
    bool NameExistsAmongSiblings(const std::u16string& name, const MacroLocation& location) const;
    // Whether AddMacroKey with this selection would find the name already in its target list.
    bool NameExistsAtTarget(const std::u16string& name, const MacroLocation& selection) const;
    // Whether the item is the macro with this identity, or a folder holding it below.
    bool ContainsMacroKeyIndex(const MacroLocation& location, uint32_t index) const;

    // Rows of the tree list: named items in pre-order, the children of a folder only while it
    // is open (its parent folder open as well).
    int CountVisibleRows() const;
    // No location for a row that does not exist.
    MacroLocation RowToLocation(int row) const;
    // -1 for no location, a free slot, or an item hidden in a closed folder.
    int LocationToRow(const MacroLocation& location) const;

    // Moves the named items of every list down over the free slots before them, keeping their
    // order; each slot takes its child lists along, as a delete does, so a folder keeps its
    // contents. A free slot goes to the end of its list with whatever lists it holds, so nothing
    // a damaged file put under it is lost. Afterwards every list is contiguous, as the download
    // numbering and the imports, which stop at the first free slot, expect. `follow`, when given
    // and addressing a slot, is moved along with that slot.
    void CloseGaps(MacroLocation* follow = nullptr);

    // For the library reader: place an item where the file says, without the add rules.
    // Refused (false) for a location that addresses no slot, an empty name, a missing key or a
    // folder at the third level, where folders cannot exist.
    bool SetMacroItemAt(const MacroLocation& location, const std::u16string& name,
                        std::unique_ptr<MacroKey> key);
    bool SetFolderItemAt(const MacroLocation& location, const std::u16string& name,
                         int32_t openFlag);

    // Child lists that currently take memory (at most 60 + 3 600).
    std::size_t ListsInUse() const;
    // Calls f(location, item) for every named slot of every list: level 0, then the level-1
    // lists, then the level-2 lists, each in index order and each list in slot order. Gaps in a
    // list are passed over, not taken as its end; lists that take no memory are skipped whole.
    template <typename F>
    void ForEachNamedItem(F&& f) const
    {
        auto walk = [&f](const MacroItem* list, MacroLocation location, int32_t MacroLocation::*index) {
            for (int n = 0; n < kListSize; ++n) {
                if (list[n].IsFree())
                    continue;
                location.*index = n;
                f(std::as_const(location), list[n]);
            }
        };
        walk(Level0(), MacroLocation::Level0(0), &MacroLocation::stage0Index);
        for (int i = 0; i < kListSize; ++i)
            if (level1_[std::size_t(i)])
                walk(level1_[std::size_t(i)]->items, MacroLocation::Level1(i, 0), &MacroLocation::stage1Index);
        for (int i = 0; i < kListSize; ++i)
            for (int j = 0; j < kListSize; ++j)
                if (const ListSlot& list = level2_[std::size_t(i * kListSize + j)])
                    walk(list->items, MacroLocation::Level2(i, j, 0), &MacroLocation::stage2Index);
    }

private:
    // One sibling list: the children of one top-level or second-level item.
    struct List {
        MacroItem items[kListSize];
    };
    using ListSlot = std::unique_ptr<List>;
    static constexpr int kLevel2Lists = kListSize * kListSize;

    // Read access: a list never written reads as 60 free slots.
    const MacroItem* Level0() const { return level0_.items; }
    MacroItem* Level0() { return level0_.items; }
    const MacroItem* Level1Block(int i) const { return Items(level1_[std::size_t(i)]); }
    const MacroItem* Level2Block(int i, int j) const
    {
        return Items(level2_[std::size_t(i * kListSize + j)]);
    }
    // Write access: the list is made when it does not exist yet.
    MacroItem* Level1BlockToWrite(int i) { return Made(level1_[std::size_t(i)]); }
    MacroItem* Level2BlockToWrite(int i, int j) { return Made(level2_[std::size_t(i * kListSize + j)]); }
    static const MacroItem* Items(const ListSlot& list);
    static MacroItem* Made(ListSlot& list);

    // The list an add would go into, as its parent's location (none for the top-level list);
    // `valid` false when nothing may be added there.
    struct Target {
        bool valid = false;
        MacroLocation parent;
    };
    Target TargetList(const MacroLocation& selection, bool forFolder) const;
    const MacroItem* TargetItems(const Target& target) const;
    MacroItem* TargetItemsToWrite(const Target& target);
    AddResult Add(const std::u16string& name, MacroLocation& selection, bool folder);

    int VisibleRowsBelow(int i) const;
    int VisibleRowsBelow(int i, int j) const;

    List level0_;
    std::array<ListSlot, kListSize> level1_;    // list i = the children of level-0 item i
    std::array<ListSlot, kLevel2Lists> level2_; // list (i, j) = the children of level-1 item (i, j)
};

} // namespace vexmo
