// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_model.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace vexmo;

namespace {

using Loc = MacroLocation;

// Formats a location as "{stage,i0,i1,i2}" for trace messages and Snapshot lines.
std::string Show(const Loc& l)
{
    std::string out = "{";
    for (int32_t v : {l.stage, l.stage0Index, l.stage1Index, l.stage2Index})
        out += std::to_string(v) + ",";
    // Each value is followed by a comma, so the last comma becomes the closing brace.
    out.back() = '}';
    return out;
}

// Widens each char to one code unit, so it is only right for ASCII text such as the digit names
// built below.
std::u16string U(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Converts each code unit to char, so only ASCII survives intact. It is used for diagnostics only.
std::string Narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

// The library writes the placed location into where, and that location is returned. The default
// None adds at the top level.
MacroLocation AddMacro(MacroLibrary& lib, const std::u16string& name, Loc where = Loc::None())
{
    EXPECT_EQ(lib.AddMacroKey(name, where), AddResult::Added) << Narrow(name);
    return where;
}

// Sets the open flag after the add, because new folders always start closed.
MacroLocation AddFolder(MacroLibrary& lib, const std::u16string& name, Loc where = Loc::None(),
                        bool open = false)
{
    EXPECT_EQ(lib.AddFolder(name, where), AddResult::Added) << Narrow(name);
    if (MacroItem* item = lib.ItemAt(where))
        item->MacroItemFolderIsOpen = open ? 1 : 0;
    return where;
}

// Every named slot of the library, as "location name" lines, for before/after comparisons.
std::vector<std::string> Snapshot(const MacroLibrary& lib)
{
    // Lines are added in the order the loops visit slots: top level first, then every level-1
    // list, then every level-2 list. Expected vectors below follow that order.
    std::vector<std::string> out;
    auto take = [&](const Loc& l) {
        const MacroItem* item = lib.ItemAt(l);
        if (!item->IsFree())
            out.push_back(Show(l) + " " + Narrow(item->MacroItemName) + " f" +
                          std::to_string(item->MacroItemIsFolder) + " k" +
                          (item->key ? std::to_string(item->key->MacroKeyIndex) : "-"));
    };
    // 60 + 60×60 + 60×60×60 = 219660 slots, the same as MacroLibrary::kSlotCount.
    for (int i = 0; i < 60; ++i)
        take(Loc::Level0(i));
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j)
            take(Loc::Level1(i, j));
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j)
            for (int k = 0; k < 60; ++k)
                take(Loc::Level2(i, j, k));
    return out;
}

// Only the used prefix of the 336-slot array, so slots past ActionCount are not compared.
std::vector<MacroAction> Used(const MacroKey& key)
{
    return {key.Actions.begin(), key.Actions.begin() + key.UsedActions()};
}

// Three distinct key presses and one delay, used to tell positions apart in the action lists.
const MacroAction A = MacroAction::Key(0x41, false);
const MacroAction B = MacroAction::Key(0x42, false);
const MacroAction C = MacroAction::Key(0x43, false);
const MacroAction X = MacroAction::Delay(50);

} // namespace

// ---- actions ----------------------------------------------------------------------------------

TEST(MacroAction, DecodesTheFourBytes)
{
    // b holds the four raw bytes. In these cases, codes 0x00–0x07 are delays, 0xE0–0xE4 are mouse
    // buttons, 0xE5, 0xE6 and 0xE7 are X, Y and wheel movement, and every other code is a key.
    struct Case {
        uint8_t b[4];
        MacroActionKind kind;
        uint32_t delay;
        bool release;
        int amount;
    } cases[] = {
        {{0x03, 0x00, 0x00, 0x32}, MacroActionKind::Delay, 50, false, 0x32},
        {{0x03, 0x00, 0x00, 0x64}, MacroActionKind::Delay, 100, false, 0x64},
        {{0x00, 0x01, 0x02, 0x03}, MacroActionKind::Delay, 0x010203, false, 3},
        {{0x07, 0xFF, 0xFF, 0xFF}, MacroActionKind::Delay, 0xFFFFFF, true, -1},
        {{0xE0, 0x00, 0x00, 0x00}, MacroActionKind::MouseButton, 0, false, 0},
        {{0xE0, 0x80, 0x00, 0x00}, MacroActionKind::MouseButton, 0x800000, true, 0},
        {{0xE4, 0x81, 0x00, 0x00}, MacroActionKind::MouseButton, 0x810000, true, 0},
        {{0x41, 0x00, 0x00, 0x00}, MacroActionKind::Key, 0, false, 0},
        {{0x41, 0x80, 0x00, 0x00}, MacroActionKind::Key, 0x800000, true, 0},
        {{0x08, 0x00, 0x00, 0x00}, MacroActionKind::Key, 0, false, 0},
        {{0xDF, 0x7F, 0x00, 0x00}, MacroActionKind::Key, 0x7F0000, false, 0},
        {{0xE8, 0x00, 0x00, 0x00}, MacroActionKind::Key, 0, false, 0},
        {{0xFF, 0x00, 0x00, 0x00}, MacroActionKind::Key, 0, false, 0},
        {{0xE5, 0x00, 0x00, 0xFF}, MacroActionKind::MoveX, 0xFF, false, -1},
        {{0xE6, 0x00, 0x00, 0x01}, MacroActionKind::MoveY, 1, false, 1},
        {{0xE7, 0x00, 0x00, 0x80}, MacroActionKind::Wheel, 0x80, false, -128},
    };
    // DelayMs is byte 1<<16 | byte 2<<8 | byte 3 for every kind, e.g. 00 01 02 03 gives 0x010203.
    // Amount is byte 3 as a signed value, so 0xFF gives -1 and 0x80 gives -128.
    for (const auto& c : cases) {
        const MacroAction a = MacroAction::FromBytes(c.b[0], c.b[1], c.b[2], c.b[3]);
        SCOPED_TRACE(testing::Message() << std::hex << a.word);
        // The word packs the bytes little-endian, with byte 0 in the lowest eight bits.
        EXPECT_EQ(a.word, uint32_t(c.b[0]) | uint32_t(c.b[1]) << 8 | uint32_t(c.b[2]) << 16 |
                              uint32_t(c.b[3]) << 24);
        for (unsigned n = 0; n < 4; ++n)
            EXPECT_EQ(a.Byte(n), c.b[n]);
        // Asking for a byte past the fourth gives 0 instead of reading outside the word.
        EXPECT_EQ(a.Byte(4), 0);
        EXPECT_EQ(a.Code(), c.b[0]);
        EXPECT_EQ(a.Kind(), c.kind);
        EXPECT_EQ(a.IsDelay(), c.kind == MacroActionKind::Delay);
        EXPECT_EQ(a.DelayMs(), c.delay);
        // In every case here, release follows the top bit of byte 1. That is why 07 FF FF FF is a
        // release delay and DF 7F is not.
        EXPECT_EQ(a.IsRelease(), c.release);
        EXPECT_EQ(a.Amount(), c.amount);
    }
}

// Builders write the value big-endian into bytes 1 to 3 after the code byte.
TEST(MacroAction, BuildersGiveTheDocumentedBytes)
{
    EXPECT_EQ(MacroAction::Delay(50), MacroAction::FromBytes(0x03, 0x00, 0x00, 0x32));
    // 15300000 = 0xE975A0, so the bytes are E9 75 A0.
    EXPECT_EQ(MacroAction::Delay(15300000), MacroAction::FromBytes(0x03, 0xE9, 0x75, 0xA0));
    // 0x1000000 does not fit in 24 bits and is capped at 0xFFFFFF.
    EXPECT_EQ(MacroAction::Delay(0x1000000), MacroAction::FromBytes(0x03, 0xFF, 0xFF, 0xFF));
    EXPECT_EQ(MacroAction::Key(0xE0, false), MacroAction::FromBytes(0xE0, 0x00, 0x00, 0x00));
    EXPECT_EQ(MacroAction::Key(0x41, true), MacroAction::FromBytes(0x41, 0x80, 0x00, 0x00));
    // A movement puts its signed amount in byte 3, so -1 becomes 0xFF.
    EXPECT_EQ(MacroAction::Movement(0xE5, -1), MacroAction::FromBytes(0xE5, 0x00, 0x00, 0xFF));
    EXPECT_EQ(MacroAction::Movement(0xE6, 1), MacroAction::FromBytes(0xE6, 0x00, 0x00, 0x01));
}

// ---- one macro ----------------------------------------------------------------------------------

TEST(MacroKey, NewMacroDefaults)
{
    // A new macro has no identity (0) until a library assigns one. It loops by count (type 2) once
    // and starts with every action slot zero.
    const MacroKey key(u"Jump");
    EXPECT_EQ(key.name, u"Jump");
    EXPECT_EQ(key.MacroKeyIndex, 0u);
    EXPECT_EQ(key.ActionCount, 0u);
    EXPECT_EQ(key.MacroKeyLoopType, 2);
    EXPECT_EQ(key.MacroKeyLoopNum, 1);
    EXPECT_EQ(key.MacroCommandActionNum, 0);
    for (const MacroAction& a : key.Actions)
        ASSERT_EQ(a.word, 0u);
}

TEST(MacroKey, InsertClampsThePositionToTheEnd)
{
    // Any position at or past ActionCount appends, up to UINT_MAX. The insert still succeeds
    // because the list is not full.
    struct Case {
        unsigned position;
        std::vector<MacroAction> expected;
    } cases[] = {
        {0, {X, A, B, C}},        {1, {A, X, B, C}},        {2, {A, B, X, C}},
        {3, {A, B, C, X}},        {4, {A, B, C, X}},        {335, {A, B, C, X}},
        {336, {A, B, C, X}},      {UINT_MAX, {A, B, C, X}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        MacroKey key;
        for (MacroAction a : {A, B, C})
            ASSERT_TRUE(key.InsertAction(key.ActionCount, a));
        // Inserting before position p shifts the actions from p onward up by one.
        ASSERT_TRUE(key.InsertAction(c.position, X));
        EXPECT_EQ(key.ActionCount, 4u);
        EXPECT_EQ(Used(key), c.expected);
        // The slot right after the used actions stays zero.
        EXPECT_EQ(key.GetAction(4).word, 0u);
    }
}

TEST(MacroKey, FullListRefusesInsertAndDeleteOfLastEmptiesSlot335)
{
    // Fills all kMaxActions slots with Delay(1)…Delay(336), so each slot's value shows its
    // original position.
    MacroKey key;
    for (unsigned n = 0; n < MacroKey::kMaxActions; ++n)
        ASSERT_TRUE(key.InsertAction(n, MacroAction::Delay(n + 1)));
    ASSERT_EQ(key.ActionCount, 336u);

    // A full list refuses an insert at any position and leaves every slot as it was.
    EXPECT_FALSE(key.InsertAction(0, X));
    EXPECT_FALSE(key.InsertAction(336, X));
    EXPECT_EQ(key.ActionCount, 336u);
    EXPECT_EQ(key.GetAction(0), MacroAction::Delay(1));
    EXPECT_EQ(key.GetAction(335), MacroAction::Delay(336));

    // Deleting the last action zeroes its slot instead of leaving a stale copy behind.
    EXPECT_TRUE(key.DeleteAction(335));
    EXPECT_EQ(key.ActionCount, 335u);
    EXPECT_EQ(key.GetAction(335).word, 0u);
    EXPECT_EQ(key.GetAction(334), MacroAction::Delay(335));

    // Deleting the first action shifts the rest down and zeroes the slot they vacated (334).
    EXPECT_TRUE(key.DeleteAction(0));
    EXPECT_EQ(key.ActionCount, 334u);
    EXPECT_EQ(key.GetAction(0), MacroAction::Delay(2));
    EXPECT_EQ(key.GetAction(333), MacroAction::Delay(335));
    EXPECT_EQ(key.GetAction(334).word, 0u);
}

TEST(MacroKey, DeleteShiftsLaterActionsDown)
{
    struct Case {
        unsigned index;
        bool done;
        std::vector<MacroAction> expected;
    } cases[] = {
        {0, true, {B, C}},      {1, true, {A, C}},          {2, true, {A, B}},
        {3, false, {A, B, C}},  {335, false, {A, B, C}},    {336, false, {A, B, C}},
        {UINT_MAX, false, {A, B, C}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        MacroKey key;
        for (MacroAction a : {A, B, C})
            key.InsertAction(key.ActionCount, a);
        // Only indexes below ActionCount can be deleted. Others return false and change nothing.
        EXPECT_EQ(key.DeleteAction(c.index), c.done);
        EXPECT_EQ(Used(key), c.expected);
    }
}

TEST(MacroKey, SlotAccessOutsideTheArrayFailsCleanly)
{
    MacroKey key;
    key.InsertAction(0, A);
    // SetAction accepts any index inside the array, even past the used actions, and leaves
    // ActionCount alone.
    EXPECT_TRUE(key.SetAction(335, B)); // beyond the used actions but inside the array
    EXPECT_EQ(key.GetAction(335), B);
    EXPECT_EQ(key.ActionCount, 1u);

    // Indexes at or above 336 are refused by SetAction and read as a zero word by GetAction, with
    // no access outside the array.
    for (unsigned index : {336u, 337u, 100000u, UINT_MAX}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(key.SetAction(index, C));
        EXPECT_EQ(key.GetAction(index).word, 0u);
    }
    EXPECT_EQ(key.GetAction(0), A);
    EXPECT_EQ(key.GetAction(335), B);
}

TEST(MacroKey, CountAboveCapacityNeverReachesPastTheArray)
{
    // A damaged file can bring any count; the operations must stay inside the 336 slots.
    MacroKey key;
    // Every slot holds A, and the count is far above the capacity.
    key.Actions.fill(A);
    key.ActionCount = 5000;
    // UsedActions caps the count at 336, and the other operations work from that capped count.
    EXPECT_EQ(key.UsedActions(), 336u);
    EXPECT_FALSE(key.InsertAction(400, X));
    EXPECT_FALSE(key.DeleteAction(400));
    // Deleting the last real slot sets ActionCount to 335, not 4999, so the count is repaired by
    // the delete.
    EXPECT_TRUE(key.DeleteAction(335));
    EXPECT_EQ(key.ActionCount, 335u);
    EXPECT_EQ(key.GetAction(335).word, 0u);
}

TEST(MacroKey, CopyMacroContentKeepsTheTargetsIdentity)
{
    MacroKey from(u"Source");
    from.MacroKeyIndex = 7;
    from.MacroKeyLoopType = 4;
    from.MacroKeyLoopNum = 9;
    from.MacroCommandActionNum = 2;
    from.InsertAction(0, A);
    from.InsertAction(1, X);
    from.InsertAction(2, B);
    // Slot 300 lies past the three used actions. It shows that the whole array is copied, not just
    // the used prefix.
    from.SetAction(300, C); // stale slot past the used actions travels too

    MacroKey to(u"Target");
    to.MacroKeyIndex = 42;
    to.InsertAction(0, C);
    // Copies name, loop fields, command count, ActionCount and every action slot, but keeps the
    // target's MacroKeyIndex.
    CopyMacroContent(from, to);

    EXPECT_EQ(to.MacroKeyIndex, 42u);
    EXPECT_EQ(to.name, u"Source");
    EXPECT_EQ(to.MacroKeyLoopType, 4);
    EXPECT_EQ(to.MacroKeyLoopNum, 9);
    EXPECT_EQ(to.MacroCommandActionNum, 2);
    EXPECT_EQ(to.ActionCount, 3u);
    EXPECT_EQ(to.Actions, from.Actions);
}

// ---- the library ------------------------------------------------------------------------------

TEST(MacroModel, ProcessWideStateStartsEmpty)
{
    // These are process-wide objects, so this only holds while no earlier test in the same process
    // has changed them.
    for (const MacroLibrary* lib : {&MainMacroLibrary, &StagingLibrary}) {
        EXPECT_EQ(lib->NextMacroKeyIndex, 1u);
        EXPECT_EQ(lib->CountVisibleRows(), 0);
        EXPECT_TRUE(lib->ItemAt(Loc::Level0(0))->IsFree());
    }
    EXPECT_TRUE(CurrentMacroSelection.IsNone());
    EXPECT_EQ(LoadedSelection, Loc::None());
    // 60 + 3600 + 216000: three levels of 60-slot lists.
    EXPECT_EQ(MacroLibrary::kSlotCount, 219660u);
}

// Top level: [0] folder F { [0] folder G { [0] g1 }, [1] m1 }, [1] macro M.
struct Tree {
    // Filled by BuildTree with the places where each item landed.
    Loc F, G, g1, m1, M;
};

// Fills an empty library in order, so F lands at Level0(0), G at Level1(0,0), g1 at Level2(0,0,0),
// m1 at Level1(0,1) and M at Level0(1).
Tree BuildTree(MacroLibrary& lib)
{
    Tree t;
    t.F = AddFolder(lib, u"F");
    t.G = AddFolder(lib, u"G", t.F);
    t.g1 = AddMacro(lib, u"g1", t.G);
    t.m1 = AddMacro(lib, u"m1", t.F);
    t.M = AddMacro(lib, u"M");
    return t;
}

// Gives each TEST_F a library already holding the tree, plus its locations.
class MacroTree : public testing::Test {
protected:
    void SetUp() override { t = BuildTree(lib); }
    MacroLibrary lib;
    Tree t;
};

TEST(MacroLibrary, NewItemGoesWhereTheSelectionLeads)
{
    // F and M take top-level slots 0 and 1, so a new top-level item goes to slot 2.
    const Loc top = Loc::Level0(2);
    struct Case {
        Loc selection;
        bool folder;
        AddResult result;
        Loc placed; // the selection afterwards
    } cases[] = {
        {Loc::None(), false, AddResult::Added, top},
        {Loc::None(), true, AddResult::Added, top},
        {Loc::Level0(0), false, AddResult::Added, Loc::Level1(0, 2)},
        {Loc::Level0(0), true, AddResult::Added, Loc::Level1(0, 2)},
        {Loc::Level1(0, 0), false, AddResult::Added, Loc::Level2(0, 0, 1)},
        {Loc::Level1(0, 0), true, AddResult::NotAdded, Loc::Level1(0, 0)},
        // A selected macro, wherever it is, sends the new item to the top level.
        {Loc::Level1(0, 1), false, AddResult::Added, top},
        {Loc::Level1(0, 1), true, AddResult::Added, top},
        {Loc::Level2(0, 0, 0), false, AddResult::Added, top},
        {Loc::Level0(1), true, AddResult::Added, top},
        // Free slots and locations that address nothing count as no selection.
        {Loc::Level0(7), false, AddResult::Added, top},
        {Loc::Level2(0, 0, 5), false, AddResult::Added, top},
        {Loc{-7, 3, 3, 3}, false, AddResult::Added, top},
        {Loc{3, 0, 0, 0}, false, AddResult::Added, top},
        {Loc{0, 60, 0, 0}, true, AddResult::Added, top},
        {Loc{1, 0, -1, 0}, false, AddResult::Added, top},
    };
    // Each case starts from a fresh tree, so no add affects the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(Show(c.selection) + (c.folder ? " folder" : " macro"));
        MacroLibrary lib;
        const Tree t = BuildTree(lib);
        ASSERT_EQ(t.F, Loc::Level0(0));
        ASSERT_EQ(t.G, Loc::Level1(0, 0));
        ASSERT_EQ(t.g1, Loc::Level2(0, 0, 0));
        ASSERT_EQ(t.m1, Loc::Level1(0, 1));
        ASSERT_EQ(t.M, Loc::Level0(1));
        // A refused add is checked by comparing every named slot against this snapshot.
        const auto before = Snapshot(lib);
        const uint32_t counter = lib.NextMacroKeyIndex;

        Loc sel = c.selection;
        const AddResult r = c.folder ? lib.AddFolder(u"new", sel) : lib.AddMacroKey(u"new", sel);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(sel, c.placed) << Show(sel);
        // A refused add must change nothing, and the selection keeps its input value.
        if (r != AddResult::Added) {
            EXPECT_EQ(Snapshot(lib), before);
            continue;
        }
        const MacroItem* item = lib.ItemAt(sel);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->MacroItemName, u"new");
        // New items always start closed, whatever was selected.
        EXPECT_EQ(item->MacroItemFolderIsOpen, 0);
        if (c.folder) {
            EXPECT_TRUE(item->IsFolder());
            EXPECT_EQ(item->key, nullptr);
            // A folder takes no identity from the counter.
            EXPECT_EQ(lib.NextMacroKeyIndex, counter);
        } else {
            ASSERT_TRUE(item->IsMacro());
            EXPECT_EQ(item->key->name, u"new");
            // A new macro takes the counter's value as its identity, and the counter then moves up
            // by one.
            EXPECT_EQ(item->key->MacroKeyIndex, counter);
            EXPECT_EQ(lib.NextMacroKeyIndex, counter + 1);
        }
        EXPECT_EQ(Snapshot(lib).size(), before.size() + 1);
    }
}

TEST(MacroLibrary, NamesNeverHoldLineBreaksOrControlCharacters)
{
    // Every way a name gets into the library or a macro, each given the raw text.
    using Store = std::function<std::u16string(const std::u16string&)>;
    // Each way returns the name as stored. Every way must give the same sanitised text for the
    // same raw input.
    const std::vector<std::pair<const char*, Store>> ways = {
        {"AddMacroKey", [](const std::u16string& raw) {
             MacroLibrary lib;
             Loc at;
             EXPECT_EQ(lib.AddMacroKey(raw, at), AddResult::Added);
             EXPECT_EQ(lib.ItemAt(at)->key->name, lib.ItemAt(at)->MacroItemName);
             return lib.ItemAt(at)->MacroItemName;
         }},
        {"AddFolder", [](const std::u16string& raw) {
             MacroLibrary lib;
             Loc at;
             EXPECT_EQ(lib.AddFolder(raw, at), AddResult::Added);
             return lib.ItemAt(at)->MacroItemName;
         }},
        {"SetMacroItemAt", [](const std::u16string& raw) {
             MacroLibrary lib;
             EXPECT_TRUE(lib.SetMacroItemAt(Loc::Level2(1, 2, 3), raw, std::make_unique<MacroKey>(raw)));
             return lib.ItemAt(Loc::Level2(1, 2, 3))->MacroItemName;
         }},
        {"SetFolderItemAt", [](const std::u16string& raw) {
             MacroLibrary lib;
             EXPECT_TRUE(lib.SetFolderItemAt(Loc::Level1(1, 2), raw, 0));
             return lib.ItemAt(Loc::Level1(1, 2))->MacroItemName;
         }},
        {"renaming an item", [](const std::u16string& raw) {
             MacroLibrary lib;
             Loc at;
             lib.AddMacroKey(u"old", at);
             // The raw name is assigned straight to the field, so the field type itself must clean
             // the text on assignment.
             lib.ItemAt(at)->MacroItemName = raw;
             return lib.ItemAt(at)->MacroItemName;
         }},
        {"a macro's own name", [](const std::u16string& raw) {
             MacroKey key(raw);
             MacroKey other;
             other.name = raw;
             EXPECT_EQ(other.name, key.name);
             return key.name;
         }},
    };
    // A CR LF pair becomes one space, while every other line break or control character becomes
    // one space each: "a\n\nb" keeps two spaces. Printable non-ASCII text, including a surrogate
    // pair, is kept as it is.
    const struct {
        std::u16string raw, stored;
    } cases[] = {
        {u"two\nlines", u"two lines"},
        {u"two\r\nlines", u"two lines"},
        {u"a\rb", u"a b"},
        {u"a\n\nb", u"a  b"},
        {u"\tx\x01", u" x "},
        {u"x\x7f\x85y", u"x  y"},
        {u"p\u2028q\u2029", u"p q "},
        {u"\r\n", u" "},
        {u"Left = 1 ¤ 𝄞", u"Left = 1 ¤ 𝄞"},
    };
    // Each case goes through each way, so every way is tested against every input.
    for (const auto& [what, store] : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(what) + ": " + Narrow(c.stored));
            EXPECT_EQ(store(c.raw), c.stored);
        }
    }
}

TEST(MacroLibrary, NamesAreComparedAsTheyWouldBeStored)
{
    MacroLibrary lib;
    Loc at;
    ASSERT_EQ(lib.AddMacroKey(u"a\nb", at), AddResult::Added);
    // The lookup cleans its argument the same way before comparing, so "a b", "a\r\nb" and "a\tb"
    // all match the stored "a b".
    EXPECT_TRUE(lib.NameExistsAmongSiblings(u"a b", at));
    EXPECT_TRUE(lib.NameExistsAmongSiblings(u"a\r\nb", at));
    EXPECT_TRUE(lib.NameExistsAtTarget(u"a\tb", Loc::None()));
    Loc again;
    EXPECT_EQ(lib.AddFolder(u"a\rb", again), AddResult::NameExists);
    EXPECT_EQ(lib.AddMacroKey(u"a b", again), AddResult::NameExists);
    // Both later adds were refused, so only the first item exists.
    EXPECT_EQ(lib.CountVisibleRows(), 1);
}

TEST(MacroLibrary, DuplicateNamesAreCheckedInTheTargetListOnly)
{
    // The fixed tree locations, used as selections in the cases below.
    const Loc F = Loc::Level0(0), G = Loc::Level1(0, 0), m1 = Loc::Level1(0, 1);
    struct Case {
        std::u16string name;
        Loc selection;
        bool folder;
        AddResult result;
    } cases[] = {
        {u"M", Loc::None(), false, AddResult::NameExists},
        {u"M", Loc::None(), true, AddResult::NameExists}, // folders and macros share names
        {u"F", m1, false, AddResult::NameExists},         // a selected macro: top level
        {u"m", Loc::None(), false, AddResult::Added},     // letter case matters
        {u"f", Loc::None(), true, AddResult::Added},
        {u"m1", Loc::None(), false, AddResult::Added},    // exists, but inside F
        {u"m1", F, false, AddResult::NameExists},
        {u"M", F, false, AddResult::Added},
        {u"F", F, true, AddResult::Added},                // a folder's own name is not a child
        {u"g1", G, false, AddResult::NameExists},
        {u"m1", G, false, AddResult::Added},
        // No folder can go under G: nothing is created and no duplicate is reported.
        {u"g1", G, true, AddResult::NotAdded},
        {u"x", G, true, AddResult::NotAdded},
        // An empty name never becomes an item: it would mark the slot free.
        {u"", Loc::None(), false, AddResult::NotAdded},
        {u"", F, true, AddResult::NotAdded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name) + " at " + Show(c.selection) + (c.folder ? " folder" : ""));
        MacroLibrary lib;
        BuildTree(lib);
        // Only macros are checked against NameExistsAtTarget. Under G a folder is refused as
        // NotAdded even when the name is taken, so for folders the result does not follow the name
        // check.
        if (!c.folder) {
            EXPECT_EQ(lib.NameExistsAtTarget(c.name, c.selection),
                      c.result == AddResult::NameExists);
        }
        const auto before = Snapshot(lib);
        Loc sel = c.selection;
        EXPECT_EQ(c.folder ? lib.AddFolder(c.name, sel) : lib.AddMacroKey(c.name, sel), c.result);
        // On any refusal the selection and every slot stay unchanged.
        if (c.result != AddResult::Added) {
            EXPECT_EQ(sel, c.selection);
            EXPECT_EQ(Snapshot(lib), before);
        }
    }
}

TEST_F(MacroTree, NameExistsAmongSiblingsLooksAtTheListHoldingTheLocation)
{
    // The list searched is the one that holds the location: a free slot of that list, an item in
    // it, or, for None or a negative stage, the top-level list. A location beyond the arrays or
    // with stage 3 searches nothing. Level2(0,1,0) is in m1's child list, which stays empty
    // because m1 is a macro.
    struct Case {
        std::u16string name;
        Loc location;
        bool exists;
    } cases[] = {
        {u"m1", t.m1, true},         // the item itself counts
        {u"G", t.m1, true},
        {u"m1", t.F, false},
        {u"M", t.F, true},
        {u"M", Loc::None(), true}, // no location: the top-level list
        {u"F", Loc{-3, 9, 9, 9}, true},
        {u"g1", t.g1, true},
        {u"g1", Loc::Level2(0, 0, 30), true}, // a free slot of that block
        {u"g1", Loc::Level2(0, 1, 0), false},
        {u"G1", t.g1, false},
        {u"", Loc::Level0(40), false},
        {u"m1", Loc{1, 0, 60, 0}, false},
        {u"M", Loc{3, 0, 0, 0}, false},
    };
    // The name and location go into the failure message to identify the failing case.
    for (const auto& c : cases)
        EXPECT_EQ(lib.NameExistsAmongSiblings(c.name, c.location), c.exists)
            << Narrow(c.name) << " at " << Show(c.location);
}

TEST_F(MacroTree, ContainsMacroKeyIndexLooksThroughFolders)
{
    // The identities come from the library, not from constants, so the cases do not depend on the
    // order in which identities were handed out.
    const uint32_t ig1 = lib.ItemAt(t.g1)->key->MacroKeyIndex;
    const uint32_t im1 = lib.ItemAt(t.m1)->key->MacroKeyIndex;
    const uint32_t iM = lib.ItemAt(t.M)->key->MacroKeyIndex;
    struct Case {
        Loc location;
        uint32_t index;
        bool contains;
    } cases[] = {
        {t.F, ig1, true},  {t.F, im1, true},   {t.F, iM, false},  {t.G, ig1, true},
        {t.G, im1, false}, {t.m1, im1, true},  {t.m1, ig1, false}, {t.M, iM, true},
        {t.g1, ig1, true}, {Loc::None(), iM, false}, {Loc::Level0(5), 0, false},
        {Loc{0, 60, 0, 0}, iM, false},     {Loc{2, 0, 0, -1}, ig1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lib.ContainsMacroKeyIndex(c.location, c.index), c.contains)
            << Show(c.location) << " index " << c.index;
}

TEST_F(MacroTree, FolderFlagAtTheThirdLevelLeadsNowhere)
{
    // Only a stray flag can make one; it must neither take children nor hide a top-level name.
    const uint32_t ig1 = lib.ItemAt(t.g1)->key->MacroKeyIndex;
    // With a macro selected, the target is the top-level list, where M exists.
    EXPECT_TRUE(lib.NameExistsAtTarget(u"M", t.g1));
    lib.ItemAt(t.g1)->MacroItemIsFolder = 1;
    // Once g1 carries the folder flag, it no longer redirects to the top level. A third-level
    // folder has no list of its own, so no name is found.
    EXPECT_FALSE(lib.NameExistsAtTarget(u"M", t.g1));
    EXPECT_FALSE(lib.ContainsMacroKeyIndex(t.g1, ig1));
    lib.ItemAt(t.G)->MacroItemFolderIsOpen = 1;
    lib.ItemAt(t.F)->MacroItemFolderIsOpen = 1;
    // With F and G open, the third-level folder still shows as one row of its own, with nothing
    // below it.
    EXPECT_EQ(lib.CountVisibleRows(), 5); // F, G, g1, m1, M
}

TEST(MacroLibrary, SixtyFirstItemIsRefused)
{
    // One full list at each level; the add must change nothing, not even the counter.
    struct Case {
        const char* list;
        // depth decides how many folders are made first, so that the 60 macros fill a list at that
        // level.
        int depth; // 0: top level, 1: inside a top-level folder, 2: inside a second-level folder
    } cases[] = {{"top level", 0}, {"level 1", 1}, {"level 2", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        MacroLibrary lib;
        Loc parent = Loc::None();
        if (c.depth >= 1)
            parent = AddFolder(lib, u"outer");
        if (c.depth == 2)
            parent = AddFolder(lib, u"inner", parent);
        // Names "mA" onward, one code unit past 'A' per macro, so all 60 differ. "mZ" is the 26th.
        for (int n = 0; n < 60; ++n)
            AddMacro(lib, std::u16string{u'm', char16_t(u'A' + n)}, parent);

        // Both the slot contents and the counter are recorded, to show that a refused add takes no
        // identity.
        const auto before = Snapshot(lib);
        const uint32_t counter = lib.NextMacroKeyIndex;
        Loc sel = parent;
        EXPECT_EQ(lib.AddMacroKey(u"extra", sel), AddResult::NotAdded);
        EXPECT_EQ(sel, parent);
        sel = parent;
        EXPECT_EQ(lib.AddFolder(u"extra", sel), AddResult::NotAdded);
        EXPECT_EQ(sel, parent);
        EXPECT_EQ(lib.NextMacroKeyIndex, counter);
        EXPECT_EQ(Snapshot(lib), before);
        // An existing name is still reported as such in a full list.
        sel = parent;
        // A taken name is reported before the full list, so the result is NameExists rather than
        // NotAdded.
        EXPECT_EQ(lib.AddMacroKey(u"mZ", sel), AddResult::NameExists);
    }
}

TEST(MacroLibrary, DeletingTopLevelFolderMovesLaterFoldersWithTheirContents)
{
    MacroLibrary lib;
    const Loc a = AddFolder(lib, u"A");
    AddMacro(lib, u"a1", a);
    const Loc a2 = AddFolder(lib, u"A2", a);
    AddMacro(lib, u"a21", a2);
    const Loc b = AddFolder(lib, u"B");
    AddMacro(lib, u"b1", b);
    const Loc b2 = AddFolder(lib, u"B2", b);
    const Loc b21 = AddMacro(lib, u"b21", b2);
    AddMacro(lib, u"b22", b2);
    const Loc c = AddFolder(lib, u"C", Loc::None(), true);
    const Loc c1 = AddMacro(lib, u"c1", c);
    // Identities run in add order: a1 1, a21 2, b1 3, b21 4, b22 5, c1 6.
    const uint32_t b21Index = lib.ItemAt(b21)->key->MacroKeyIndex;
    const uint32_t c1Index = lib.ItemAt(c1)->key->MacroKeyIndex;
    const uint32_t counter = lib.NextMacroKeyIndex;

    // Deleting A moves B from top slot 1 to 0 and C from 2 to 1. Their level-1 and level-2 lists
    // move with them, as the expected snapshot shows.
    ASSERT_TRUE(lib.DeleteItem(a));

    const std::vector<std::string> expected = {
        "{0,0,0,0} B f1 k-",    "{0,1,0,0} C f1 k-",
        "{1,0,0,0} b1 f0 k3",   "{1,0,1,0} B2 f1 k-", "{1,1,0,0} c1 f0 k6",
        "{2,0,1,0} b21 f0 k4",  "{2,0,1,1} b22 f0 k5",
    };
    // B's child list moves from Level1(1,*) to Level1(0,*), and B2's list from Level2(1,1,*) to
    // Level2(0,1,*). A's children are gone.
    EXPECT_EQ(Snapshot(lib), expected);
    EXPECT_EQ(lib.ItemAt(Loc::Level2(0, 1, 0))->key->MacroKeyIndex, b21Index);
    EXPECT_EQ(lib.ItemAt(Loc::Level1(1, 0))->key->MacroKeyIndex, c1Index);
    EXPECT_EQ(lib.ItemAt(Loc::Level0(1))->MacroItemFolderIsOpen, 1); // flags move too
    EXPECT_EQ(lib.NextMacroKeyIndex, counter);

    // The emptied last slots take new items again.
    Loc sel = Loc::None();
    // Top slot 2 was freed by the shift, so the next top-level item lands there.
    EXPECT_EQ(lib.AddFolder(u"D", sel), AddResult::Added);
    EXPECT_EQ(sel, Loc::Level0(2));
    // B is closed (1 row) and C is open with c1 (2 rows), plus D: 4 rows.
    EXPECT_EQ(lib.CountVisibleRows(), 4); // B, C (open), c1, D
}

TEST(MacroLibrary, DeletingInsideFoldersMovesOnlyThatList)
{
    MacroLibrary lib;
    const Loc f = AddFolder(lib, u"F");
    const Loc x = AddFolder(lib, u"X", f);
    AddMacro(lib, u"x1", x);
    AddMacro(lib, u"x2", x);
    AddMacro(lib, u"y", f);
    const Loc z = AddFolder(lib, u"Z", f);
    AddMacro(lib, u"z1", z);
    AddMacro(lib, u"z2", z);
    AddMacro(lib, u"z3", z);
    AddMacro(lib, u"top");

    // Deleting X at Level1(0,0) moves y to Level1(0,0) and Z to Level1(0,1), and Z's list moves
    // from Level2(0,2,*) to Level2(0,1,*).
    ASSERT_TRUE(lib.DeleteItem(x)); // a second-level folder with its macros
    // After the shift above, Level2(0,1,1) is z2.
    ASSERT_TRUE(lib.DeleteItem(Loc::Level2(0, 1, 1))); // z2, the middle of Z's list
    const std::vector<std::string> expected = {
        "{0,0,0,0} F f1 k-",   "{0,1,0,0} top f0 k7", "{1,0,0,0} y f0 k3",
        "{1,0,1,0} Z f1 k-",   "{2,0,1,0} z1 f0 k4",  "{2,0,1,1} z3 f0 k6",
    };
    // Identities are not renumbered: x1 2… are gone, y keeps 3, z1 keeps 4, z3 keeps 6 and top
    // keeps 7.
    EXPECT_EQ(Snapshot(lib), expected);

    // Deleting the last slot of a full list empties it without touching the others.
    MacroLibrary full;
    // Macros named "0" to "59" take identities 1 to 60.
    for (int n = 0; n < 60; ++n)
        AddMacro(full, U(std::to_string(n)));
    ASSERT_TRUE(full.DeleteItem(Loc::Level0(59)));
    EXPECT_TRUE(full.ItemAt(Loc::Level0(59))->IsFree());
    // The item before the deleted one keeps its slot and its identity 59 ("58").
    EXPECT_EQ(full.ItemAt(Loc::Level0(58))->key->MacroKeyIndex, 59u);
    EXPECT_EQ(full.CountVisibleRows(), 59);
}

TEST(MacroLibrary, MacroKeyIndexIsNeverReused)
{
    MacroLibrary lib;
    Loc sel = Loc::None();
    lib.AddMacroKey(u"A", sel);
    const Loc a = sel;
    lib.AddMacroKey(u"B", sel);
    ASSERT_TRUE(lib.DeleteItem(a));
    sel = Loc::None();
    ASSERT_EQ(lib.AddMacroKey(u"C", sel), AddResult::Added);
    // A was 1 and B was 2. Deleting A does not free its identity, so C gets 3.
    EXPECT_EQ(lib.ItemAt(sel)->key->MacroKeyIndex, 3u);

    sel = Loc::None();
    lib.AddFolder(u"folders take no index", sel);
    // ClearLibrary empties every slot but keeps the counter at 4, so identities from before the
    // clear are never handed out again.
    lib.ClearLibrary();
    EXPECT_EQ(lib.NextMacroKeyIndex, 4u);
    sel = Loc::None();
    ASSERT_EQ(lib.AddMacroKey(u"A", sel), AddResult::Added);
    EXPECT_EQ(sel, Loc::Level0(0));
    // The top-level list is empty again, so A lands at slot 0 with the next identity, 4.
    EXPECT_EQ(lib.ItemAt(sel)->key->MacroKeyIndex, 4u);
}

TEST(MacroLibrary, CounterRisesAboveTheIdentitiesTheProfilesPlay)
{
    // The library file is gone (counter 1) while profiles still hold macro buttons: a new macro
    // must come after every identity a button holds, in its slot or in its macro copy.
    struct Case {
        const char* what;
        uint32_t counter;     // the library's before
        int profile, slot;    // where the identity sits
        uint32_t slotIndex;   // KeySlot::MacroKeyIndex
        uint32_t copyIndex;   // KeySlot::Macro.MacroKeyIndex
        uint32_t expected;    // the counter after
    };
    // The counter becomes the larger of its own value and the highest identity found plus one,
    // counting both the slot's identity and its macro copy. Example: counter 1, slot 12, copy 3
    // gives 13. At UINT32_MAX there is no higher value, so the counter stays at 1.
    const Case cases[] = {
        {"lost library, slot identity", 1, 2, 4, 6, 6, 7},
        {"only the macro copy holds it", 1, 4, 0, 0, 9, 10},
        {"the slot's is the higher", 1, 0, 5, 12, 3, 13},
        {"counter already above", 20, 1, 1, 6, 6, 20},
        {"counter equal to the identity", 6, 1, 1, 6, 6, 7},
        {"no room above the largest", 1, 3, 2, UINT32_MAX, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Five value-initialised profiles. Only one slot in one profile gets an identity per case.
        std::array<ProfileRecord, 5> profiles{};
        KeySlot& slot = profiles[std::size_t(c.profile)].KeySlots[std::size_t(c.slot)];
        slot.MacroKeyIndex = c.slotIndex;
        slot.Macro.MacroKeyIndex = c.copyIndex;
        MacroLibrary lib;
        lib.NextMacroKeyIndex = c.counter;
        // Scans every slot of every profile passed in.
        RaiseCounterAboveProfiles(lib, profiles);
        EXPECT_EQ(lib.NextMacroKeyIndex, c.expected);
    }
}

TEST(MacroLibrary, ClosedFolderShowsOneRowOpenedShowsItsChildren)
{
    MacroLibrary lib;
    const Loc f = AddFolder(lib, u"F");
    for (char16_t n = u'1'; n <= u'5'; ++n)
        AddMacro(lib, std::u16string(u"m") + n, f);
    // A closed folder is one row. Its children have no row (-1), and row 1 lies past the end
    // (None).
    EXPECT_EQ(lib.CountVisibleRows(), 1);
    EXPECT_EQ(lib.LocationToRow(Loc::Level1(0, 2)), -1);
    EXPECT_EQ(lib.RowToLocation(1), Loc::None());

    lib.ItemAt(f)->MacroItemFolderIsOpen = 1;
    EXPECT_EQ(lib.CountVisibleRows(), 6);
    // Open F gives rows F 0, m1 1, m2 2, m3 3, so Level1(0,2), which is m3, is row 3.
    EXPECT_EQ(lib.LocationToRow(Loc::Level1(0, 2)), 3);
    EXPECT_EQ(lib.RowToLocation(3), Loc::Level1(0, 2));

    // Only a flag of exactly 1 opens a folder.
    lib.ItemAt(f)->MacroItemFolderIsOpen = 2;
    // Open flag 2 counts as closed.
    EXPECT_EQ(lib.CountVisibleRows(), 1);
    lib.ItemAt(f)->MacroItemFolderIsOpen = 1;
    // Folder flag 2 is not a folder, so its open flag shows no children either.
    lib.ItemAt(f)->MacroItemIsFolder = 2;
    EXPECT_EQ(lib.CountVisibleRows(), 1);
}

TEST(MacroLibrary, RowViewWalksOpenFoldersInPreOrder)
{
    // Layout mixes open and closed folders at both levels, so the row walk must check each parent
    // on the way down.
    MacroLibrary lib;
    const Loc f1 = AddFolder(lib, u"F1", Loc::None(), true);
    const Loc a = AddMacro(lib, u"a", f1);
    const Loc g = AddFolder(lib, u"G", f1, true);
    const Loc g1 = AddMacro(lib, u"g1", g);
    const Loc g2 = AddMacro(lib, u"g2", g);
    const Loc b = AddMacro(lib, u"b", f1);
    const Loc m = AddMacro(lib, u"M");
    const Loc f2 = AddFolder(lib, u"F2");
    const Loc c = AddMacro(lib, u"c", f2);
    const Loc f3 = AddFolder(lib, u"F3", Loc::None(), true);
    const Loc h = AddFolder(lib, u"H", f3); // closed, inside an open folder
    const Loc h1 = AddMacro(lib, u"h1", h);
    const Loc d = AddMacro(lib, u"d", f3);
    const Loc k = AddFolder(lib, u"K"); // open, inside a closed folder
    const Loc kk = AddFolder(lib, u"KK", k, true);
    const Loc kk1 = AddMacro(lib, u"kk1", kk);
    // The open flag on a macro is ignored when rows are counted.
    lib.ItemAt(m)->MacroItemFolderIsOpen = 1; // a macro's open flag shows nothing

    // Pre-order: a folder's row comes before its children, and children appear only when every
    // folder above them is open. K is closed, so KK stays hidden even though KK itself is open.
    const std::vector<Loc> rows = {f1, a, g, g1, g2, b, m, f2, f3, h, d, k};
    ASSERT_EQ(lib.CountVisibleRows(), int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        EXPECT_EQ(lib.RowToLocation(r), rows[r]) << r;
        EXPECT_EQ(lib.LocationToRow(rows[r]), r) << Show(rows[r]);
    }
    // Any row outside 0..count-1, including the extreme int values, maps to None.
    for (int r : {-1, int(rows.size()), 1000, INT_MIN, INT_MAX})
        EXPECT_EQ(lib.RowToLocation(r), Loc::None()) << r;
    // Hidden items, free slots and None have no row.
    for (const Loc& hidden : {c, h1, kk, kk1, Loc::Level0(10), Loc::Level1(0, 3),
                              Loc::Level2(0, 1, 2), Loc::None()})
        EXPECT_EQ(lib.LocationToRow(hidden), -1) << Show(hidden);

    // Closes every folder, including KK, which was open but hidden.
    lib.CollapseAllFolders();
    // With everything closed, only the five top-level items F1, M, F2, F3 and K remain.
    EXPECT_EQ(lib.CountVisibleRows(), 5);
    for (const Loc& folder : {f1, g, f3, kk})
        EXPECT_EQ(lib.ItemAt(folder)->MacroItemFolderIsOpen, 0) << Show(folder);
}

TEST(MacroLibrary, LocationsOutsideTheArraysAddressNothing)
{
    MacroLibrary lib;
    const Loc f = AddFolder(lib, u"F", Loc::None(), true);
    const Loc g = AddFolder(lib, u"G", f, true);
    const uint32_t index = lib.ItemAt(AddMacro(lib, u"g1", g))->key->MacroKeyIndex;
    const auto before = Snapshot(lib);

    // Each location has a stage above 2, or an index from 0 up to its stage outside 0..59.
    const Loc bad[] = {
        {3, 0, 0, 0},       {INT_MAX, 0, 0, 0},  {0, -1, 0, 0},     {0, 60, 0, 0},
        {0, INT_MIN, 0, 0}, {1, 0, -1, 0},       {1, 0, 60, 0},     {1, 60, 0, 0},
        {2, 0, 0, -1},      {2, 0, 0, 60},       {2, 0, 60, 0},     {2, -1, 0, 0},
        {2, INT_MAX, INT_MAX, INT_MAX},
    };
    // Every accessor must reject these without touching memory or changing the library.
    for (const Loc& l : bad) {
        SCOPED_TRACE(Show(l));
        EXPECT_FALSE(l.AddressesSlot());
        EXPECT_EQ(lib.ItemAt(l), nullptr);
        EXPECT_FALSE(lib.DeleteItem(l));
        EXPECT_FALSE(lib.SetMacroItemAt(l, u"x", std::make_unique<MacroKey>(u"x")));
        EXPECT_FALSE(lib.SetFolderItemAt(l, u"x", 0));
        EXPECT_FALSE(lib.ContainsMacroKeyIndex(l, index));
        EXPECT_FALSE(lib.NameExistsAmongSiblings(u"F", l));
        EXPECT_EQ(lib.LocationToRow(l), -1);
    }
    // No location and free slots are not items either.
    for (const Loc& l : {Loc::None(), Loc{-2, 0, 0, 0}, Loc::Level0(1), Loc::Level2(0, 0, 59)})
        EXPECT_FALSE(lib.DeleteItem(l)) << Show(l);
    // None of the calls above changed a single slot.
    EXPECT_EQ(Snapshot(lib), before);

    // Indexes below the stage carry no meaning.
    EXPECT_EQ(lib.ItemAt(Loc{0, 0, 99, -5}), lib.ItemAt(f));
    // Only the indexes up to the stage are read. The stage-1 location with a garbage level-2 index
    // still reaches G.
    EXPECT_EQ(lib.ItemAt(Loc{1, 0, 0, 77}), lib.ItemAt(g));
}

TEST(MacroLibrary, ReaderPlacementRules)
{
    MacroLibrary lib;
    // Builds a macro with a chosen identity, the way a file reader would give one.
    auto key = [](const char16_t* name, uint32_t index) {
        auto k = std::make_unique<MacroKey>(name);
        k->MacroKeyIndex = index;
        return k;
    };
    EXPECT_TRUE(lib.SetFolderItemAt(Loc::Level0(2), u"F", 1));
    EXPECT_TRUE(lib.SetMacroItemAt(Loc::Level1(2, 0), u"m", key(u"m", 9)));
    EXPECT_TRUE(lib.SetFolderItemAt(Loc::Level1(2, 1), u"G", 5));
    EXPECT_TRUE(lib.SetMacroItemAt(Loc::Level2(2, 1, 0), u"g", key(u"g", 10)));
    // A folder cannot be placed at the third level.
    EXPECT_FALSE(lib.SetFolderItemAt(Loc::Level2(2, 1, 1), u"deep", 0));
    // A placed item needs a non-empty name, and a macro also needs a key.
    EXPECT_FALSE(lib.SetMacroItemAt(Loc::Level0(0), u"", key(u"", 11)));
    EXPECT_FALSE(lib.SetMacroItemAt(Loc::Level0(0), u"nokey", nullptr));
    EXPECT_FALSE(lib.SetFolderItemAt(Loc::Level0(0), u"", 0));

    const MacroItem* g = lib.ItemAt(Loc::Level1(2, 1));
    EXPECT_TRUE(g->IsFolder());
    // The open flag is stored as given (5), but only a value of 1 opens a folder when rows are
    // counted.
    EXPECT_EQ(g->MacroItemFolderIsOpen, 5); // stored as given, shows as closed
    EXPECT_TRUE(lib.ContainsMacroKeyIndex(Loc::Level0(2), 10));
    // Lists placed with a gap in front still show their named items.
    EXPECT_EQ(lib.RowToLocation(0), Loc::Level0(2));
    // Top slots 0 and 1 are empty and are skipped. F is open and shows m and G. G's flag 5 keeps g
    // hidden.
    EXPECT_EQ(lib.CountVisibleRows(), 3); // F, m, G

    // A folder record over a macro slot drops the macro; a macro record over a folder clears
    // both flags.
    ASSERT_TRUE(lib.SetFolderItemAt(Loc::Level1(2, 0), u"now a folder", 0));
    // Placing a folder over a macro drops the macro's key.
    EXPECT_TRUE(lib.ItemAt(Loc::Level1(2, 0))->IsFolder());
    EXPECT_EQ(lib.ItemAt(Loc::Level1(2, 0))->key, nullptr);
    // Placing a macro over a folder turns it into a macro and resets the open flag to 0.
    ASSERT_TRUE(lib.SetMacroItemAt(Loc::Level0(2), u"now a macro", key(u"now a macro", 12)));
    EXPECT_TRUE(lib.ItemAt(Loc::Level0(2))->IsMacro());
    EXPECT_EQ(lib.ItemAt(Loc::Level0(2))->MacroItemFolderIsOpen, 0);
}

TEST(MacroLibrary, ClearLibraryEmptiesEverySlotEvenWithGaps)
{
    MacroLibrary lib;
    // A counter away from 1 shows that ClearLibrary leaves the counter alone.
    lib.NextMacroKeyIndex = 77;
    lib.SetMacroItemAt(Loc::Level0(5), u"gap before me", std::make_unique<MacroKey>(u"x"));
    lib.SetFolderItemAt(Loc::Level1(7, 3), u"orphan", 1);
    lib.SetMacroItemAt(Loc::Level2(59, 59, 59), u"last", std::make_unique<MacroKey>(u"y"));
    ASSERT_EQ(Snapshot(lib).size(), 3u);

    // Items sit in scattered slots, one in the very last slot, so the clear cannot stop at the
    // first empty slot.
    lib.ClearLibrary();
    EXPECT_TRUE(Snapshot(lib).empty());
    EXPECT_EQ(lib.ItemAt(Loc::Level2(59, 59, 59))->key, nullptr);
    EXPECT_EQ(lib.ItemAt(Loc::Level1(7, 3))->MacroItemIsFolder, 0);
    // Only the items are cleared. The counter keeps its value.
    EXPECT_EQ(lib.NextMacroKeyIndex, 77u);
}

namespace {

// Returns resident memory in KiB, from the second field of /proc/self/statm times the page size.
// If the file cannot be opened or read, it returns 0.
long ResidentKiB()
{
    long size = 0, pages = 0;
    // /proc/self/statm exists only on Linux. Elsewhere both readings are 0 and the growth check
    // below passes trivially.
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &pages) != 2)
            pages = 0;
        std::fclose(statm);
    }
    // Page size is divided into KiB first, so 4096-byte pages count as 4 KiB each.
    return pages * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

TEST(MacroLibrary, ListsTakeMemoryOnlyOnceWritten)
{
    // The program holds two libraries for its whole run, nearly always with few items.
    const long before = ResidentKiB();
    // Two empty libraries must stay well below 1 MiB resident, so the 219660 slots cannot all
    // exist before anything is written.
    auto main = std::make_unique<MacroLibrary>();
    auto staging = std::make_unique<MacroLibrary>();
    const long grown = ResidentKiB() - before;
    EXPECT_LT(grown, 1024) << "KiB resident for two empty libraries";

    MacroLibrary& lib = *main;
    EXPECT_EQ(lib.ListsInUse(), 0u);
    // Reading any slot, searching and counting rows take none.
    const MacroLibrary& view = lib;
    EXPECT_TRUE(view.ItemAt(Loc::Level2(59, 59, 59))->IsFree());
    EXPECT_FALSE(view.NameExistsAmongSiblings(u"x", Loc::Level2(3, 4, 5)));
    EXPECT_FALSE(view.ContainsMacroKeyIndex(Loc::Level0(0), 1));
    EXPECT_EQ(view.CountVisibleRows(), 0);
    // Collapsing folders in an empty library creates no list either.
    lib.CollapseAllFolders();
    EXPECT_EQ(lib.ListsInUse(), 0u);

    // A macro two folders down: the folder's list and the subfolder's list.
    const Loc f = AddFolder(lib, u"F", Loc::None(), true);
    // The top-level list needs no allocation of its own: G needs F's list and m needs G's list, so
    // 2 lists.
    const Loc g = AddFolder(lib, u"G", f, true);
    const Loc m = AddMacro(lib, u"m", g);
    EXPECT_EQ(m, Loc::Level2(0, 0, 0));
    // Two lists are in use: F's list holding G and G's list holding m.
    EXPECT_EQ(lib.ListsInUse(), 2u);
    // A refused add takes nothing.
    MacroLocation at = g;
    // A refused add, duplicate or too deep, must not allocate a list in passing.
    EXPECT_EQ(lib.AddMacroKey(u"m", at), AddResult::NameExists);
    EXPECT_EQ(lib.AddFolder(u"deep", at), AddResult::NotAdded);
    EXPECT_EQ(lib.ListsInUse(), 2u);

    // Deleting the top-level folder gives back its lists; later folders keep theirs, moved.
    const Loc f2 = AddFolder(lib, u"F2");
    // F2's list and G2's list bring the total to 4.
    AddMacro(lib, u"m2", AddFolder(lib, u"G2", f2));
    EXPECT_EQ(lib.ListsInUse(), 4u);
    ASSERT_TRUE(lib.DeleteItem(f));
    // Deleting F gives back F's list and G's list, while F2 moves into top slot 0 with its lists.
    EXPECT_EQ(lib.ListsInUse(), 2u);
    EXPECT_EQ(lib.ItemAt(Loc::Level2(0, 0, 0))->MacroItemName, u"m2");
    // Level1(0,0) is now G2. Deleting it frees G2's list, while F2 keeps its own, now empty, list.
    ASSERT_TRUE(lib.DeleteItem(Loc::Level1(0, 0)));
    EXPECT_EQ(lib.ListsInUse(), 1u);

    // Writing the very last slot takes the lists along its path.
    lib.SetMacroItemAt(Loc::Level2(59, 59, 59), u"last", std::make_unique<MacroKey>(u"last"));
    lib.ClearLibrary();
    // ClearLibrary gives back every list. The other library never had any.
    EXPECT_EQ(lib.ListsInUse(), 0u);
    EXPECT_EQ(staging->ListsInUse(), 0u);
}
