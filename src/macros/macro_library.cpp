// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_library.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vexmo {

namespace {

// Every list, at every level, has this many slots; the helpers below always walk all of them, gaps
// included.
constexpr int N = MacroLibrary::kListSize;

// Scans the whole list instead of stopping at the first free slot, so a name behind a gap left by
// a damaged file is still found. A std::u16string passed by a caller is turned into a MacroName
// here, which is why names compare as stored.
bool ListHasName(const MacroItem* list, const MacroName& name)
{
    // No item carries an empty name: an empty name only marks free slots.
    if (name.empty())
        return false;
    for (int n = 0; n < N; ++n)
        if (list[n].MacroItemName == name)
            return true;
    return false;
}

// Returns the earliest hole, which may lie before named slots, or -1 when all 60 are named.
int FirstFreeSlot(const MacroItem* list)
{
    for (int n = 0; n < N; ++n)
        if (list[n].IsFree())
            return n;
    return -1;
}

// Counts named slots before `end`. LocationToRow passes a slot index: with slots 0 and 2 named and
// slot 1 free, NamedCount(list, 3) is 2, so gaps add no rows.
int NamedCount(const MacroItem* list, int end = N)
{
    int count = 0;
    for (int n = 0; n < end; ++n)
        if (!list[n].IsFree())
            ++count;
    return count;
}

// Removes slot `at` of a 60-slot list: the later slots move down one place, the last becomes
// free.
void CloseGap(MacroItem* list, int at)
{
    // When `at` is the last slot the move below is empty, so this clear is what frees it.
    list[at].Clear();
    std::move(list + at + 1, list + N, list + at);
    // The last slot was moved from; clearing it makes it read as free whatever the move left
    // behind.
    list[N - 1].Clear();
}

// The same for a run of 60 child lists, each owned by one slot of the list above: the list at
// `at` is given back, the later ones move down one place and the last place is left without one.
template <typename ListSlot>
void CloseGap(ListSlot* lists, int at)
{
    // The removed slot's list is given back before the later lists slide over its place; for the
    // last slot this reset is the only step.
    lists[at].reset();
    std::move(lists + at + 1, lists + N, lists + at);
    lists[N - 1].reset();
}

// The order that puts the named slots of a list first and the free ones after them, each group
// in its own order: slot n takes what was in slot order[n].
using SlotOrder = std::array<int, N>;
// Example: named slots 0, 2 and 3 give order 0, 2, 3, 1, 4, 5, …, 59.
SlotOrder NamedFirst(const MacroItem* list)
{
    SlotOrder order{};
    int n = 0;
    // Pass 0 takes the named slots and pass 1 the free ones. Each slot matches exactly one pass,
    // so n ends at exactly N.
    for (int pass = 0; pass < 2; ++pass)
        for (int at = 0; at < N; ++at)
            if (list[at].IsFree() == (pass == 1))
                order[std::size_t(n++)] = at;
    return order;
}

// False for the identity order, which lets CloseGaps leave a contiguous list and its child lists
// untouched.
bool Moves(const SlotOrder& order)
{
    for (int n = 0; n < N; ++n)
        if (order[std::size_t(n)] != n)
            return true;
    return false;
}

// Reorders a run of 60 things (slots, or the lists they own) as `order` says.
template <typename T>
void Reorder(T* run, const SlotOrder& order)
{
    // A buffer is needed: moving in place would overwrite sources that later entries of the
    // permutation still have to read.
    std::array<T, N> moved;
    for (int n = 0; n < N; ++n)
        moved[std::size_t(n)] = std::move(run[order[std::size_t(n)]]);
    std::move(moved.begin(), moved.end(), run);
}

// Where slot `at` went.
int32_t NewSlot(const SlotOrder& order, int32_t at)
{
    // The inverse of `order`. With the example above, old slot 3 goes to 2 and old slot 1 goes to
    // 3.
    for (int n = 0; n < N; ++n)
        if (order[std::size_t(n)] == at)
            return n;
    return at;
}

} // namespace

void MacroItem::Clear()
{
    MacroItemName.clear();
    key.reset();
    MacroItemIsFolder = 0;
    MacroItemFolderIsOpen = 0;
}

MacroLibrary::MacroLibrary() = default;

MacroLibrary::~MacroLibrary() = default;

// A missing list reads as a shared static list of free slots, so reading never allocates. Only
// const pointers to it are handed out.
const MacroItem* MacroLibrary::Items(const ListSlot& list)
{
    // What every list that was never written reads as.
    static const List kFreeList;
    return list ? list->items : kFreeList.items;
}

// Allocation happens here, on the first write into a list.
MacroItem* MacroLibrary::Made(ListSlot& list)
{
    if (!list)
        list = std::make_unique<List>();
    return list->items;
}

// level0_ is stored inline and so is not counted.
std::size_t MacroLibrary::ListsInUse() const
{
    auto inUse = [](const auto& lists) {
        return std::size_t(std::count_if(lists.begin(), lists.end(), [](const ListSlot& l) { return l != nullptr; }));
    };
    return inUse(level1_) + inUse(level2_);
}

// Even reading through this form allocates the slot's list. Callers that only look, such as
// DeleteItem, go through the const form instead.
MacroItem* MacroLibrary::ItemAt(const MacroLocation& location)
{
    if (!location.AddressesSlot())
        return nullptr;
    const int i = location.stage0Index, j = location.stage1Index, k = location.stage2Index;
    // The indexes are used as given once AddressesSlot has accepted the location.
    switch (location.stage) {
    case 0:
        return Level0() + i;
    case 1:
        return Level1BlockToWrite(i) + j;
    default:
        return Level2BlockToWrite(i, j) + k;
    }
}

const MacroItem* MacroLibrary::ItemAt(const MacroLocation& location) const
{
    if (!location.AddressesSlot())
        return nullptr;
    const int i = location.stage0Index, j = location.stage1Index, k = location.stage2Index;
    switch (location.stage) {
    case 0:
        return Level0() + i;
    case 1:
        return Level1Block(i) + j;
    default:
        return Level2Block(i, j) + k;
    }
}

// A top-level folder leads to its children. A second-level folder leads to its children, but only
// for macros. Any other selection leads to the top-level list: none, a free slot, a macro, or a
// third-level item.
MacroLibrary::Target MacroLibrary::TargetList(const MacroLocation& selection,
                                              bool forFolder) const
{
    const MacroItem* selected = ItemAt(selection);
    if (selected && selected->IsFolder()) {
        if (selection.stage == 0)
            return {true, MacroLocation::Level0(selection.stage0Index)};
        if (selection.stage == 1) {
            // A folder inside a second-level folder would need a fourth level.
            if (forFolder)
                return {};
            return {true, MacroLocation::Level1(selection.stage0Index, selection.stage1Index)};
        }
    }
    // A selected macro (at any level) does not make the new item its sibling.
    return {true, MacroLocation::None()};
}

// The parent's stage is one below the list's level. A parent at stage 0 means the children of
// top-level item i.
const MacroItem* MacroLibrary::TargetItems(const Target& target) const
{
    switch (target.parent.stage) {
    case 0:
        return Level1Block(target.parent.stage0Index);
    case 1:
        return Level2Block(target.parent.stage0Index, target.parent.stage1Index);
    default:
        return Level0();
    }
}

MacroItem* MacroLibrary::TargetItemsToWrite(const Target& target)
{
    switch (target.parent.stage) {
    case 0:
        return Level1BlockToWrite(target.parent.stage0Index);
    case 1:
        return Level2BlockToWrite(target.parent.stage0Index, target.parent.stage1Index);
    default:
        return Level0();
    }
}

// Checks happen in a fixed order, all before any write: empty name, target, duplicate name, room.
// A refusal therefore allocates nothing and changes nothing.
AddResult MacroLibrary::Add(const std::u16string& text, MacroLocation& selection, bool folder)
{
    // The name is converted first, so the empty check sees the stored form.
    const MacroName name(text);
    if (name.empty())
        return AddResult::NotAdded;
    const Target target = TargetList(selection, folder);
    if (!target.valid)
        return AddResult::NotAdded;
    const MacroItem* list = TargetItems(target);
    if (ListHasName(list, name))
        return AddResult::NameExists;
    const int slot = FirstFreeSlot(list);
    if (slot < 0)
        return AddResult::NotAdded;

    MacroItem& item = TargetItemsToWrite(target)[slot];
    // A free slot is only known to have an empty name; Clear drops any key or flags still left in
    // it.
    item.Clear();
    item.MacroItemName = name;
    if (folder) {
        item.MacroItemIsFolder = 1;
    } else {
        item.key = std::make_unique<MacroKey>(name);
        // Post-increment: the macro takes the current value and the counter moves past it, so no
        // identity is handed out twice.
        item.key->MacroKeyIndex = NextMacroKeyIndex++;
    }

    // The new item sits one level below its parent, in slot `slot` of the target list.
    switch (target.parent.stage) {
    case 0:
        selection = MacroLocation::Level1(target.parent.stage0Index, slot);
        break;
    case 1:
        selection = MacroLocation::Level2(target.parent.stage0Index, target.parent.stage1Index, slot);
        break;
    default:
        selection = MacroLocation::Level0(slot);
        break;
    }
    return AddResult::Added;
}

AddResult MacroLibrary::AddMacroKey(const std::u16string& name, MacroLocation& selection)
{
    return Add(name, selection, false);
}

AddResult MacroLibrary::AddFolder(const std::u16string& name, MacroLocation& selection)
{
    return Add(name, selection, true);
}

bool MacroLibrary::DeleteItem(const MacroLocation& location)
{
    // The const form, so checking a location in an unwritten list does not allocate it.
    const MacroItem* item = std::as_const(*this).ItemAt(location);
    if (!item || item->IsFree())
        return false;
    const int i = location.stage0Index, j = location.stage1Index, k = location.stage2Index;
    // Whole child lists are dropped and moved, not only the named children of folders, so that
    // nothing left under a slot by a damaged file can surface under another item.
    switch (location.stage) {
    // Top-level item i owns the 60 third-level lists at i*N to i*N+59. For i = 2 those are 120 to
    // 179: they are reset, the lists from 180 on move down to 120, and the last 60 places (3540 to
    // 3599) are emptied.
    case 0:
        for (int n = 0; n < N; ++n)
            level2_[std::size_t(i * N + n)].reset();
        std::move(level2_.begin() + (i + 1) * N, level2_.end(), level2_.begin() + i * N);
        for (auto last = level2_.end() - N; last != level2_.end(); ++last)
            last->reset();
        // The child lists and the top-level slots close the same gap, so level1_[n] stays the list
        // of Level0()[n].
        CloseGap(level1_.data(), i);
        CloseGap(Level0(), i);
        break;
    case 1:
        // Item (i, j)'s third-level lists form a run of 60 inside block i. They shift exactly as
        // the second-level slots do in the next line.
        CloseGap(level2_.data() + i * N, j);
        CloseGap(Level1BlockToWrite(i), j);
        break;
    default:
        CloseGap(Level2BlockToWrite(i, j), k);
        break;
    }
    return true;
}

// NextMacroKeyIndex is left alone, so macros created after a clear never reuse an identity.
void MacroLibrary::ClearLibrary()
{
    // Every slot, not only the lists from slot 0 up to their first gap: a library read from a
    // damaged file need not be contiguous, and a reader starting from here must find it empty.
    for (MacroItem& item : level0_.items)
        item.Clear();
    for (ListSlot& list : level1_)
        list.reset();
    for (ListSlot& list : level2_)
        list.reset();
}

// Only the first two levels are reset, since SetFolderItemAt puts no folder at the third.
// Second-level lists that were never allocated are skipped rather than created.
void MacroLibrary::CollapseAllFolders()
{
    for (int i = 0; i < N; ++i) {
        Level0()[i].MacroItemFolderIsOpen = 0;
        if (level1_[std::size_t(i)])
            for (MacroItem& child : level1_[std::size_t(i)]->items)
                child.MacroItemFolderIsOpen = 0;
    }
}

// No location means the top-level list. A location that addresses no slot has no siblings, so the
// answer is false.
bool MacroLibrary::NameExistsAmongSiblings(const std::u16string& name,
                                           const MacroLocation& location) const
{
    if (location.IsNone())
        return ListHasName(Level0(), name);
    if (!location.AddressesSlot())
        return false;
    switch (location.stage) {
    case 0:
        return ListHasName(Level0(), name);
    case 1:
        return ListHasName(Level1Block(location.stage0Index), name);
    default:
        return ListHasName(Level2Block(location.stage0Index, location.stage1Index), name);
    }
}

bool MacroLibrary::NameExistsAtTarget(const std::u16string& name,
                                      const MacroLocation& selection) const
{
    const MacroItem* selected = ItemAt(selection);
    if (selection.stage == 2 && selected && selected->IsFolder())
        return false;
    // forFolder false: the check matches a macro add.
    const Target target = TargetList(selection, false);
    return target.valid && ListHasName(TargetItems(target), name);
}

// A macro matches by identity. A top-level folder is searched through its children and all 60 of
// its grandchild lists; a second-level folder through its children only. Unallocated lists read as
// free and match nothing.
bool MacroLibrary::ContainsMacroKeyIndex(const MacroLocation& location, uint32_t index) const
{
    const MacroItem* item = ItemAt(location);
    if (!item)
        return false;
    if (item->IsMacro())
        return item->key->MacroKeyIndex == index;
    if (!item->IsFolder() || location.stage == 2)
        return false;

    auto holds = [index](const MacroItem* first, std::size_t count) {
        return std::any_of(first, first + count, [index](const MacroItem& it) {
            return it.IsMacro() && it.key->MacroKeyIndex == index;
        });
    };
    // Everything DeleteItem would remove with the folder.
    if (location.stage == 1)
        return holds(Level2Block(location.stage0Index, location.stage1Index), N);
    if (holds(Level1Block(location.stage0Index), N))
        return true;
    for (int j = 0; j < N; ++j)
        if (holds(Level2Block(location.stage0Index, j), N))
            return true;
    return false;
}

// A third-level item is never a folder, so an open second-level folder adds only its named
// children.
int MacroLibrary::VisibleRowsBelow(int i, int j) const
{
    return Level1Block(i)[j].IsOpenFolder() ? NamedCount(Level2Block(i, j)) : 0;
}

// Each named child is one row, plus its own open contents.
int MacroLibrary::VisibleRowsBelow(int i) const
{
    if (!Level0()[i].IsOpenFolder())
        return 0;
    int rows = 0;
    for (int j = 0; j < N; ++j)
        if (!Level1Block(i)[j].IsFree())
            rows += 1 + VisibleRowsBelow(i, j);
    return rows;
}

int MacroLibrary::CountVisibleRows() const
{
    int rows = 0;
    for (int i = 0; i < N; ++i)
        if (!Level0()[i].IsFree())
            rows += 1 + VisibleRowsBelow(i);
    return rows;
}

// Walks in the same pre-order that CountVisibleRows counts, subtracting skipped subtrees. Example:
// top-level folder 0 open, with a closed folder at (0,0) and a macro at (0,1). Row 2 enters item 0
// with 1 left, passes (0,0) with 0 left, and returns Level1(0, 1).
MacroLocation MacroLibrary::RowToLocation(int row) const
{
    if (row < 0)
        return MacroLocation::None();
    for (int i = 0; i < N; ++i) {
        if (Level0()[i].IsFree())
            continue;
        if (row == 0)
            return MacroLocation::Level0(i);
        --row;
        const int below = VisibleRowsBelow(i);
        if (row >= below) {
            row -= below;
            continue;
        }
        for (int j = 0; j < N; ++j) {
            if (Level1Block(i)[j].IsFree())
                continue;
            if (row == 0)
                return MacroLocation::Level1(i, j);
            --row;
            const int belowChild = VisibleRowsBelow(i, j);
            if (row >= belowChild) {
                row -= belowChild;
                continue;
            }
            const MacroItem* block = Level2Block(i, j);
            for (int k = 0; k < N; ++k) {
                if (block[k].IsFree())
                    continue;
                if (row == 0)
                    return MacroLocation::Level2(i, j, k);
                --row;
            }
        }
    }
    return MacroLocation::None();
}

int MacroLibrary::LocationToRow(const MacroLocation& location) const
{
    const MacroItem* item = ItemAt(location);
    if (!item || item->IsFree())
        return -1;
    const int i = location.stage0Index, j = location.stage1Index, k = location.stage2Index;
    // Every ancestor must be open, or the item has no row.
    if (location.stage >= 1 && !Level0()[i].IsOpenFolder())
        return -1;
    if (location.stage == 2 && !Level1Block(i)[j].IsOpenFolder())
        return -1;

    int row = 0;
    for (int n = 0; n < i; ++n)
        if (!Level0()[n].IsFree())
            row += 1 + VisibleRowsBelow(n);
    if (location.stage == 0)
        return row;
    row += 1;
    for (int n = 0; n < j; ++n)
        if (!Level1Block(i)[n].IsFree())
            row += 1 + VisibleRowsBelow(i, n);
    if (location.stage == 1)
        return row;
    // One row for the parent itself, plus the named siblings before k.
    return row + 1 + NamedCount(Level2Block(i, j), k);
}

void MacroLibrary::CloseGaps(MacroLocation* follow)
{
    // When no slot is to be followed, the index updates land in this local and are dropped.
    MacroLocation ignored;
    MacroLocation& f = follow && follow->AddressesSlot() ? *follow : ignored;

    // The top level: each slot takes its list of children and the lists of its grandchildren.
    if (const SlotOrder order = NamedFirst(Level0()); Moves(order)) {
        Reorder(Level0(), order);
        Reorder(level1_.data(), order);
        // Top-level slot n takes the whole 60-list block of old slot order[n], so grandchildren
        // follow their grandparent.
        std::array<ListSlot, kLevel2Lists> moved;
        for (int n = 0; n < N; ++n)
            for (int j = 0; j < N; ++j)
                moved[std::size_t(n * N + j)] = std::move(level2_[std::size_t(order[std::size_t(n)] * N + j)]);
        std::move(moved.begin(), moved.end(), level2_.begin());
        // Updated at every stage, since the whole subtree moves with its top-level slot.
        if (f.AddressesSlot())
            f.stage0Index = NewSlot(order, f.stage0Index);
    }
    // The second level: each slot takes its list of children.
    for (int i = 0; i < N; ++i) {
        if (!level1_[std::size_t(i)])
            continue;
        MacroItem* list = level1_[std::size_t(i)]->items;
        if (const SlotOrder order = NamedFirst(list); Moves(order)) {
            Reorder(list, order);
            // Block i of the third-level lists is reordered with the second-level slots it belongs
            // to.
            Reorder(level2_.data() + i * N, order);
            if (f.AddressesSlot() && f.stage >= 1 && f.stage0Index == i)
                f.stage1Index = NewSlot(order, f.stage1Index);
        }
    }
    // The third level: macros only.
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j) {
            const ListSlot& slot = level2_[std::size_t(i * N + j)];
            if (!slot)
                continue;
            if (const SlotOrder order = NamedFirst(slot->items); Moves(order)) {
                Reorder(slot->items, order);
                if (f.AddressesSlot() && f.stage == 2 && f.stage0Index == i && f.stage1Index == j)
                    f.stage2Index = NewSlot(order, f.stage2Index);
            }
        }
    }
}

// Checks no stage, so a macro can be placed at any level. The non-const ItemAt allocates the list,
// and assigning the key gives back whatever key the slot held.
bool MacroLibrary::SetMacroItemAt(const MacroLocation& location, const std::u16string& name,
                                  std::unique_ptr<MacroKey> key)
{
    MacroItem* item = ItemAt(location);
    if (!item || name.empty() || !key)
        return false;
    item->MacroItemName = name;
    item->key = std::move(key);
    item->MacroItemIsFolder = 0;
    item->MacroItemFolderIsOpen = 0;
    return true;
}

// The flag is stored as given; IsOpenFolder treats only 1 as open.
bool MacroLibrary::SetFolderItemAt(const MacroLocation& location, const std::u16string& name,
                                   int32_t openFlag)
{
    MacroItem* item = ItemAt(location);
    if (!item || name.empty() || location.stage == 2)
        return false;
    item->MacroItemName = name;
    // A folder owns no macro; a key left by an earlier record for this slot would be a macro
    // nobody can reach.
    item->key.reset();
    item->MacroItemIsFolder = 1;
    item->MacroItemFolderIsOpen = openFlag;
    return true;
}

} // namespace vexmo
