// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_library_file.h"

#include "core/file_test_util.h"
#include "core/process_values.h"
#include "device/macro_download.h"
#include "macros/macro_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

using namespace vexmo;
using namespace vexmo::test;

namespace {

using Loc = MacroLocation;

// Widens each char into one char16_t with no decoding, so it suits ASCII text such as the digits
// from std::to_string and the ASCII paths used here.
std::u16string U(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Keeps the low byte of each code unit. Here it only turns names and traced text into readable
// failure messages.
std::string Narrow(std::u16string_view s)
{
    return std::string(s.begin(), s.end());
}

// Prints the four fields as "{stage,a,b,c}". Each value is followed by a comma, and the last comma
// is overwritten by the brace, so Level1(0, 1) prints "{1,0,1,0}". Comparing these strings makes a
// failed check show every field.
std::string Show(const Loc& l)
{
    std::string out = "{";
    for (const int32_t v : {l.stage, l.stage0Index, l.stage1Index, l.stage2Index})
        out.append(std::to_string(v)).append(",");
    out.back() = '}';
    return out;
}

// "AllAction=" with the given leading digits and zeros for the rest of the 2688.
std::u16string AllAction(std::u16string_view digits, std::size_t length = 2688)
{
    // resize pads with '0' up to length, or cuts longer digits down to it. AllAction(u"E0000000")
    // is 8 given digits plus 2680 zeros, which makes 2688 digits, room for 336 actions of 8 digits
    // each.
    std::u16string value(digits);
    value.resize(length, u'0');
    return u"AllAction=" + value;
}

// Every slot of the library, level by level.
template <typename F>
void ForEachSlot(F&& f)
{
    // Visits 60 + 60*60 + 60*60*60 = 219660 locations, in the same level-by-level order as
    // kSampleText.
    for (int i = 0; i < 60; ++i)
        f(Loc::Level0(i));
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j)
            f(Loc::Level1(i, j));
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j)
            for (int k = 0; k < 60; ++k)
                f(Loc::Level2(i, j, k));
}

int NamedSlots(const MacroLibrary& lib)
{
    int count = 0;
    // Dereferences ItemAt for every in-range location, so it relies on each of them yielding an
    // item, free or named.
    ForEachSlot([&](const Loc& l) { count += lib.ItemAt(l)->IsFree() ? 0 : 1; });
    return count;
}

// Empty when both libraries hold the same items, keys and counter; else the first difference.
std::string FirstDifference(const MacroLibrary& a, const MacroLibrary& b)
{
    // The counter belongs to no slot, so it is compared before the slot walk.
    if (a.NextMacroKeyIndex != b.NextMacroKeyIndex)
        return "NextMacroKeyIndex " + std::to_string(a.NextMacroKeyIndex) + " vs " +
               std::to_string(b.NextMacroKeyIndex);
    std::string diff;
    ForEachSlot([&](const Loc& l) {
        const MacroItem& x = *a.ItemAt(l);
        const MacroItem& y = *b.ItemAt(l);
        // After the first difference is recorded, every later slot returns at once. The message
        // therefore names the earliest slot in ForEachSlot order.
        if (!diff.empty())
            return;
        // !x.key != !y.key compares only whether each slot holds a key. The key contents are
        // compared below, once both are known to have one.
        if (x.MacroItemName != y.MacroItemName || x.MacroItemIsFolder != y.MacroItemIsFolder ||
            x.MacroItemFolderIsOpen != y.MacroItemFolderIsOpen || !x.key != !y.key) {
            diff = "item at " + Show(l) + ": " + Narrow(std::u16string(x.MacroItemName)) + " vs " +
                   Narrow(std::u16string(y.MacroItemName));
            return;
        }
        // Both keys are absent here, because their presence already matched.
        if (!x.key)
            return;
        const MacroKey& p = *x.key;
        const MacroKey& q = *y.key;
        // Actions is compared whole, so an action stored past ActionCount must also survive a
        // round trip.
        if (p.name != q.name || p.MacroKeyIndex != q.MacroKeyIndex ||
            p.ActionCount != q.ActionCount || p.Actions != q.Actions ||
            p.MacroKeyLoopType != q.MacroKeyLoopType || p.MacroKeyLoopNum != q.MacroKeyLoopNum ||
            p.MacroCommandActionNum != q.MacroCommandActionNum)
            diff = "macro at " + Show(l) + " (" + Narrow(std::u16string(x.MacroItemName)) + ")";
    });
    return diff;
}

// A folder at each level that can hold one, macros at each level, a name with "=", an action
// left behind the used ones, and a counter that is not simply the number of macros.
void BuildSample(MacroLibrary& lib)
{
    Loc games;
    ASSERT_EQ(lib.AddFolder(u"Games", games), AddResult::Added);
    // Only Games is marked open, so the written records show both folder flag values.
    lib.ItemAt(games)->MacroItemFolderIsOpen = 1;
    // Passing a folder's location adds the new item inside that folder, at its first free place.
    // FPS lands at Level1(0, 0) and Reload at Level1(0, 1), as kSampleText records.
    Loc fps = games;
    ASSERT_EQ(lib.AddFolder(u"FPS", fps), AddResult::Added);
    Loc reload = games;
    ASSERT_EQ(lib.AddMacroKey(u"Reload", reload), AddResult::Added);
    Loc crouch = fps;
    ASSERT_EQ(lib.AddMacroKey(u"Crouch=Hold", crouch), AddResult::Added);
    // A default location adds at top level. Games already holds slot 0, so Jump gets slot 1.
    Loc jump;
    ASSERT_EQ(lib.AddMacroKey(u"Jump", jump), AddResult::Added);
    ASSERT_EQ(jump, Loc::Level0(1));
    ASSERT_EQ(crouch, Loc::Level2(0, 0, 0));

    // Keys get identities in creation order: Reload 1, Crouch 2, Jump 3. This leaves the counter
    // at 4, the value in the sample header.
    MacroKey& j = *lib.ItemAt(jump)->key;
    // Four inserted actions make MacroActionNum=4 in the text.
    j.InsertAction(0, MacroAction::Delay(50));
    j.InsertAction(1, MacroAction::Key(0x41, false));
    j.InsertAction(2, MacroAction::Key(0x41, true));
    j.InsertAction(3, MacroAction::Movement(0xE5, -1));
    // Sets the last of the 336 action slots without raising the count. Its digits show at offset
    // 335 * 8 = 2680 of Jump's AllAction, while MacroActionNum stays 4.
    j.SetAction(335, MacroAction::FromBytes(0x12, 0x34, 0x56, 0x78));
    // These differ from the 2 and 1 that Reload keeps, so a field that is mixed up or dropped
    // shows as a difference.
    j.MacroKeyLoopType = 4;
    j.MacroKeyLoopNum = 7;
    j.MacroCommandActionNum = 3;

    MacroKey& c = *lib.ItemAt(crouch)->key;
    c.InsertAction(0, MacroAction::Key(0xE0, false));
    c.MacroCommandActionNum = 1;
}

// The expected bytes for BuildSample written with the selection Level1(0, 1). Records go level by
// level and slot by slot: Games and Jump, then FPS and Reload, then Crouch. Each level adds one
// leading tab. Jump's AllAction is its four actions padded to 2680 digits, followed by the 8
// digits of action 335.
const std::u16string kSampleText =
    u"[MacroLibrary]\n"
    u"MacroKeyIndex=4\n"
    u"Select Locaton:stage=1;stage0Index=0;stage1Index=1;stage2Index=0;\n"
    u"++++++++MacroItemName=Games\n"
    u"MacroItemLocation:stage=0;stage0Index=0;stage1Index=0;stage2Index=0;\n"
    u"MacroItemIsFolder=1\n"
    u"MacroItemFolderIsOpen=1\n"
    u"++++++++MacroItemName=Jump\n"
    u"MacroItemLocation:stage=0;stage0Index=1;stage1Index=0;stage2Index=0;\n"
    u"MacroItemIsFolder=0\n"
    u"MacroItemFolderIsOpen=0\n"
    u"MacroKeyIndex=3\n"
    u"MacroKeyLoopType=4\n"
    u"MacroKeyLoopNum=7\n"
    u"MacroActionNum=4\n"
    u"MacroCommandActionNum=3\n" +
    AllAction(u"03000032" u"41000000" u"41800000" u"E50000FF", 2680) + u"12345678\n" +
    u"\t++++++++MacroItemName=FPS\n"
    u"\tMacroItemLocation:stage=1;stage0Index=0;stage1Index=0;stage2Index=0;\n"
    u"\tMacroItemIsFolder=1\n"
    u"\tMacroItemFolderIsOpen=0\n"
    u"\t++++++++MacroItemName=Reload\n"
    u"\tMacroItemLocation:stage=1;stage0Index=0;stage1Index=1;stage2Index=0;\n"
    u"\tMacroItemIsFolder=0\n"
    u"\tMacroItemFolderIsOpen=0\n"
    u"\tMacroKeyIndex=1\n"
    u"\tMacroKeyLoopType=2\n"
    u"\tMacroKeyLoopNum=1\n"
    u"\tMacroActionNum=0\n"
    u"\tMacroCommandActionNum=0\n"
    u"\t" + AllAction(u"") + u"\n" +
    u"\t\t++++++++MacroItemName=Crouch=Hold\n"
    u"\t\tMacroItemLocation:stage=2;stage0Index=0;stage1Index=0;stage2Index=0;\n"
    u"\t\tMacroItemIsFolder=0\n"
    u"\t\tMacroItemFolderIsOpen=0\n"
    u"\t\tMacroKeyIndex=2\n"
    u"\t\tMacroKeyLoopType=2\n"
    u"\t\tMacroKeyLoopNum=1\n"
    u"\t\tMacroActionNum=1\n"
    u"\t\tMacroCommandActionNum=1\n"
    u"\t\t" + AllAction(u"E0000000") + u"\n";

// Hand-made files: a header and records with every value given as text.
std::u16string Header(std::u16string_view counter = u"1",
                      std::u16string_view selection = u"stage=-1;a=0;b=0;c=0;")
{
    // Only the values after "=" are read, so the default selection uses the short words a, b and
    // c. Stage -1 is what a write with Loc::None() stores.
    return u"[MacroLibrary]\nMacroKeyIndex=" + std::u16string(counter) + u"\nSelect Locaton:" +
           std::u16string(selection) + u"\n";
}

std::u16string TopLevel(int slot)
{
    // Builds the location text of a top-level slot with the four usual words.
    return u"stage=0;stage0Index=" + U(std::to_string(slot)) + u";stage1Index=0;stage2Index=0;";
}

// The defaults form one valid top-level macro at slot 0 with identity 5 and no actions. Each case
// changes just the field it is about.
struct MacroText {
    std::u16string name = u"M";
    std::u16string location = TopLevel(0);
    std::u16string keyIndex = u"5";
    std::u16string loopType = u"2";
    std::u16string loopNum = u"1";
    std::u16string actionNum = u"0";
    std::u16string commandNum = u"0";
    // 2688 zeros: no action set.
    std::u16string allAction = AllAction(u"");
};

std::u16string MacroRecord(const MacroText& m)
{
    // Writes the lines in the order the reader takes them, with both folder flags fixed at 0.
    return u"++++++++MacroItemName=" + m.name + u"\nMacroItemLocation:" + m.location +
           u"\nMacroItemIsFolder=0\nMacroItemFolderIsOpen=0\nMacroKeyIndex=" + m.keyIndex +
           u"\nMacroKeyLoopType=" + m.loopType + u"\nMacroKeyLoopNum=" + m.loopNum +
           u"\nMacroActionNum=" + m.actionNum + u"\nMacroCommandActionNum=" + m.commandNum +
           u"\n" + m.allAction + u"\n";
}

std::u16string MacroRecord(std::u16string name, std::u16string location)
{
    MacroText m;
    m.name = std::move(name);
    m.location = std::move(location);
    return MacroRecord(m);
}

std::u16string FolderRecord(std::u16string_view name, std::u16string_view location)
{
    // A folder record ends after its open flag, with none of the key lines a macro carries.
    return u"++++++++MacroItemName=" + std::u16string(name) + u"\nMacroItemLocation:" +
           std::u16string(location) + u"\nMacroItemIsFolder=1\nMacroItemFolderIsOpen=0\n";
}

// Each test gets its own temporary folder and file. lib is the library written, and back is the
// library read into.
class LibraryFileTest : public ::testing::Test {
protected:
    TempFolder dir;
    std::string file = dir / "MacroLibraryFile.mlf";
    std::u16string path = U16(file);
    MacroLibrary lib;
    MacroLibrary back;

    void WriteText(std::u16string_view text) { WriteBytes(file, Utf16Bytes(text)); }
    // Skips the first two bytes of the file. It joins each following pair low byte first and drops
    // a lone trailing byte (the i + 1 < size check).
    std::u16string FileText() const
    {
        const Bytes bytes = ReadBytes(file);
        std::u16string text;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
        return text;
    }
    // Reads from back, the library filled by the last read.
    const MacroItem& At(const Loc& l) const { return *back.ItemAt(l); }
};

TEST_F(LibraryFileTest, PastedLineBreaksInNamesCostNothingAtTheNextLoad)
{
    Loc at;
    ASSERT_EQ(lib.AddFolder(u"Games\r\n", at), AddResult::Added);
    ASSERT_EQ(lib.AddMacroKey(u"first\nsecond", at), AddResult::Added);
    lib.ItemAt(at)->key->InsertAction(0, MacroAction::Key(0x41, false));
    Loc top;
    ASSERT_EQ(lib.AddMacroKey(u"after", top), AddResult::Added);
    // Renames the folder after it was added, so a break in a rename is covered as well as one in a
    // new name.
    lib.ItemAt(Loc::Level0(0))->MacroItemName = u"re\nnamed";
    ASSERT_TRUE(WriteMacroLibraryFile(path, lib, Loc::None()));

    EXPECT_TRUE(ReadMacroLibraryFile(path, back));
    // lib still matches back after the write, so the write replaces the breaks in lib's own names
    // too. A later save and load then finds nothing changed.
    EXPECT_EQ(FirstDifference(lib, back), "");
    // Each line break shows up as one space.
    EXPECT_EQ(At(Loc::Level0(0)).MacroItemName, u"re named");
    EXPECT_EQ(At(Loc::Level1(0, 0)).MacroItemName, u"first second");
    EXPECT_EQ(At(Loc::Level0(1)).MacroItemName, u"after");
    EXPECT_EQ(NamedSlots(back), 3);
}

TEST_F(LibraryFileTest, EmptyLibraryIsTheThreeHeaderLines)
{
    BuildSample(lib);
    // A full library is written first, so the smaller second write must truncate rather than
    // overwrite in place.
    ASSERT_TRUE(WriteMacroLibraryFile(path, lib, Loc::Level0(0)));
    // Writing again truncates what was there.
    ASSERT_TRUE(WriteMacroLibraryFile(path, back, Loc::None()));
    // back is a fresh library. It writes counter 1 and the none selection as stage=-1.
    EXPECT_EQ(ReadBytes(file),
              Utf16Bytes(u"[MacroLibrary]\n"
                         u"MacroKeyIndex=1\n"
                         u"Select Locaton:stage=-1;stage0Index=0;stage1Index=0;stage2Index=0;\n"));
    // The folder must hold only the target file, with no temporary or spare copy left beside it.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"MacroLibraryFile.mlf"});
}

TEST_F(LibraryFileTest, WritesEveryLevelByteExactAndReadsItBack)
{
    BuildSample(lib);
    // Level1(0, 1) is Reload, which gives the header line "stage=1;stage0Index=0;stage1Index=1".
    ASSERT_TRUE(WriteMacroLibraryFile(path, lib, Loc::Level1(0, 1)));
    const bool exact = ReadBytes(file) == Utf16Bytes(kSampleText);
    // On a mismatch, the message prints the text actually written.
    EXPECT_TRUE(exact) << Narrow(FileText());

    Loc selection;
    EXPECT_TRUE(ReadMacroLibraryFile(path, back, &selection));
    EXPECT_EQ(FirstDifference(lib, back), "");
    EXPECT_EQ(selection, Loc::Level1(0, 1));
    EXPECT_EQ(At(Loc::Level2(0, 0, 0)).key->name, u"Crouch=Hold");

    // The same text in memory, both ways.
    EXPECT_EQ(FormatMacroLibraryFile(lib, Loc::Level1(0, 1)), kSampleText);
    const Bytes bytes = Utf16Bytes(kSampleText);
    CStdioFileEx memory;
    // The reader works on an open file object, so a buffer opened in memory is read by the same
    // path as a disk file.
    memory.OpenMemory(bytes.data(), bytes.size());
    MacroLibrary fromMemory;
    Loc memorySelection;
    EXPECT_TRUE(ReadMacroLibrary(memory, fromMemory, &memorySelection));
    EXPECT_EQ(FirstDifference(lib, fromMemory), "");
    EXPECT_EQ(memorySelection, Loc::Level1(0, 1));
}

TEST_F(LibraryFileTest, TabsAndTheWordsBeforeTheValuesAreNotRead)
{
    BuildSample(lib);
    std::u16string noTabs = kSampleText;
    // With every tab removed, the level is taken from the location line alone.
    std::erase(noTabs, u'\t');
    // Two tabs on every line but the first, whose text must be exact.
    std::u16string moreTabs;
    // Adds two tabs after each line break. This leaves the header's first line untouched.
    for (const char16_t c : kSampleText) {
        moreTabs += c;
        if (c == u'\n')
            moreTabs += u"\t\t";
    }
    // Drops the two tabs added after the final line break, so the file still ends with one.
    moreTabs.resize(moreTabs.size() - 2);
    std::u16string otherWords = kSampleText;
    // Replaces everything but the final character of these keys with 'x'. For example,
    // "MacroKeyLoopNum=" becomes fifteen x's and "=". The reader must find each value by its
    // separator and not by the word.
    for (const std::u16string_view word : {u"MacroKeyLoopNum=", u"MacroItemLocation:stage="}) {
        // The next search starts one past the last hit, and the rewritten text no longer matches,
        // so each occurrence is changed once.
        for (auto at = otherWords.find(word); at != std::u16string::npos;
             at = otherWords.find(word, at + 1))
            otherWords.replace(at, word.size() - 1, std::u16string(word.size() - 1, u'x'));
    }

    // Each variant must read back to the same library as the exact text.
    for (const auto& text : {noTabs, moreTabs, otherWords}) {
        WriteText(text);
        EXPECT_TRUE(ReadMacroLibraryFile(path, back));
        EXPECT_EQ(FirstDifference(lib, back), "");
    }
}

TEST_F(LibraryFileTest, NumbersFollowTheFileRules)
{
    // Each case names the MacroText field to overwrite, the text put there, a getter for the
    // parsed value, and the value expected.
    struct Case {
        std::u16string MacroText::*field;
        std::u16string text;
        uint32_t (*get)(const MacroKey&);
        uint32_t expected;
    };
    const auto loopNum = [](const MacroKey& k) -> uint32_t { return k.MacroKeyLoopNum; };
    const auto loopType = [](const MacroKey& k) -> uint32_t { return k.MacroKeyLoopType; };
    const auto index = [](const MacroKey& k) -> uint32_t { return k.MacroKeyIndex; };
    const auto count = [](const MacroKey& k) -> uint32_t { return k.ActionCount; };
    const auto commands = [](const MacroKey& k) -> uint32_t { return k.MacroCommandActionNum; };
    const auto action0 = [](const MacroKey& k) -> uint32_t { return k.GetAction(0).word; };
    // Traced examples: 300 keeps its low 8 bits, 300 - 256 = 44. "-1" as a loop type is 255.
    // Digits stop at the first non-digit, so "4;2" is 4. Leading blanks and "+" are allowed, a
    // bare "-" is 0, and hex digits may be either case. 336 and 168 are the largest counts; the
    // skip test shows 337 and 169 refused.
    const Case cases[] = {
        {&MacroText::loopNum, u"300", loopNum, 44}, // low 8 bits
        {&MacroText::loopNum, u"  +9 times", loopNum, 9},
        {&MacroText::loopNum, u"-", loopNum, 0},
        {&MacroText::loopType, u"-1", loopType, 255},
        {&MacroText::loopType, u"abc", loopType, 0},
        {&MacroText::loopType, u"4;2", loopType, 4},
        {&MacroText::keyIndex, u"4294967295", index, 0xFFFFFFFF}, // as %u writes it
        {&MacroText::keyIndex, u"-1", index, 0xFFFFFFFF},
        {&MacroText::keyIndex, u"99999999999", index, 0xFFFFFFFF},
        {&MacroText::keyIndex, u"\t 12", index, 12},
        {&MacroText::actionNum, u"336", count, 336},
        {&MacroText::commandNum, u"168", commands, 168},
        {&MacroText::allAction, AllAction(u"e0800a0B"), action0,
         MacroAction::FromBytes(0xE0, 0x80, 0x0A, 0x0B).word},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        MacroText m;
        // Only the one field under test leaves its default.
        m.*c.field = c.text;
        WriteText(Header() + MacroRecord(m));
        EXPECT_TRUE(ReadMacroLibraryFile(path, back));
        const MacroItem& item = At(Loc::Level0(0));
        ASSERT_TRUE(item.IsMacro());
        EXPECT_EQ(c.get(*item.key), c.expected);
    }
}

TEST_F(LibraryFileTest, NextMacroKeyIndexIsRestored)
{
    Loc a, b, c;
    lib.AddMacroKey(u"A", a);
    lib.AddMacroKey(u"B", b);
    // Deleting A leaves B, identity 2, which moves to slot 0. The counter stays at 3, so
    // identities are never handed out twice.
    lib.DeleteItem(a);
    ASSERT_TRUE(WriteMacroLibraryFile(path, lib, Loc::None()));
    ASSERT_TRUE(ReadMacroLibraryFile(path, back));
    EXPECT_EQ(back.NextMacroKeyIndex, 3u);
    EXPECT_EQ(At(Loc::Level0(0)).key->MacroKeyIndex, 2u);
    // With the counter restored, the next macro gets 3 and not a freed or reused number.
    ASSERT_EQ(back.AddMacroKey(u"C", c), AddResult::Added);
    EXPECT_EQ(back.ItemAt(c)->key->MacroKeyIndex, 3u);

    // The counter is written with %d; a value past the signed range comes back whole.
    lib.NextMacroKeyIndex = 3000000000u;
    ASSERT_TRUE(WriteMacroLibraryFile(path, lib, Loc::None()));
    // 3000000000 - 4294967296 = -1294967296, the signed form of the same 32 bits.
    EXPECT_NE(FileText().find(u"\nMacroKeyIndex=-1294967296\n"), std::u16string::npos);
    ASSERT_TRUE(ReadMacroLibraryFile(path, back));
    EXPECT_EQ(back.NextMacroKeyIndex, 3000000000u);
}

TEST_F(LibraryFileTest, CounterIsRaisedAboveEveryStoredIdentity)
{
    struct Case {
        std::u16string counter;
        std::vector<std::u16string> keyIndexes; // one top-level macro each
        uint32_t expected;
    };
    // After reading, the counter is one above the largest stored identity when that is higher than
    // the written counter. Otherwise the written counter stays. For 4294967295 the sum would wrap,
    // so 7 stays. "-2" reads as 4294967294, and one above it is 4294967295.
    const Case cases[] = {
        {u"10", {u"3", u"9"}, 10},          // already above: kept
        {u"1", {u"3", u"9"}, 10},           // below both
        {u"5", {u"5"}, 6},                  // equal to one
        {u"0", {}, 0},                      // nothing stored: as written
        {u"7", {u"4294967295"}, 7},         // the last identity leaves no room above it
        {u"2", {u"-2", u"40"}, 4294967295u}, // -2 reads as 4294967294
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.counter));
        std::u16string text = Header(c.counter);
        // Words a, b and c stand in for the usual keys, whose text is not read.
        static const std::u16string kSlots[] = {u"stage=0;a=0;b=0;c=0;", u"stage=0;a=1;b=0;c=0;"};
        std::size_t slot = 0;
        for (const std::u16string& index : c.keyIndexes) {
            MacroText m;
            m.name = slot == 0 ? u"Ma" : u"Mb";
            m.location = kSlots[slot++];
            m.keyIndex = index;
            text += MacroRecord(m);
        }
        WriteText(text);
        EXPECT_TRUE(ReadMacroLibraryFile(path, back));
        EXPECT_EQ(back.NextMacroKeyIndex, c.expected);
    }

    // A file read only in part raises the counter over what it did place.
    MacroText m;
    m.keyIndex = u"50";
    // The second record stops after its name line, so the read fails after placing the first
    // macro.
    WriteText(Header(u"1") + MacroRecord(m) + u"++++++++MacroItemName=X\n");
    EXPECT_FALSE(ReadMacroLibraryFile(path, back));
    // The first macro's identity is 50, so the counter rises from the written 1 to 51 even though
    // the read failed.
    EXPECT_EQ(back.NextMacroKeyIndex, 51u);
    Loc added;
    ASSERT_EQ(back.AddMacroKey(u"New", added), AddResult::Added);
    EXPECT_EQ(back.ItemAt(added)->key->MacroKeyIndex, 51u);
}

TEST_F(LibraryFileTest, LocationLinesAreCutAtEqualsAndSemicolons)
{
    struct Case {
        std::u16string line;
        bool parses;
        Loc expected;
    };
    // Each of the four values is taken from after an "=" up to the matching ";", read as a signed
    // integer. Text after the digits is ignored, and "c=;" gives 0. 4294967295 comes back as -1 in
    // the int32 field. Fewer than four "=" fails the whole read.
    const Case cases[] = {
        {u"Select Locaton:stage=1;stage0Index=2;stage1Index=5;stage2Index=0;", true, {1, 2, 5, 0}},
        {u"\t\tstage= 2 ;a=-3;b=+4x;c=;", true, {2, -3, 4, 0}},
        {u"a=1;b=2;c=3;d=4", true, {1, 2, 3, 0}},    // no fourth ";": 0
        {u"a=1=2=3=4;;;;", true, {1, 2, 3, 4}},      // values run up to the n-th ";"
        {u"a;b;c;d;=1=2=3=4", true, {0, 0, 0, 0}},   // each ";" before its "="
        {u"a=4294967295;b=2;c=3;d=4;", true, {-1, 2, 3, 4}},
        {u"stage=1;stage0Index=2;stage1Index=3;", false, {}},
        {u"stage=1;stage0Index=2;stage1Index=3;stage2Index=", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.line));
        // Starts at Level0(9) to prove the read overwrites the selection, with None when the line
        // fails.
        Loc selection = Loc::Level0(9);
        WriteText(u"[MacroLibrary]\nMacroKeyIndex=1\n" + c.line + u"\n" +
                  MacroRecord(u"M", TopLevel(0)));
        EXPECT_EQ(ReadMacroLibraryFile(path, back, &selection), c.parses);
        EXPECT_EQ(Show(selection), Show(c.parses ? c.expected : Loc::None()));
        // A failed selection line stops the read before any record is placed.
        EXPECT_EQ(NamedSlots(back), c.parses ? 1 : 0);
    }

    // An item goes into the list its location line names, whatever came before it; the list is
    // then closed up.
    WriteText(Header() + FolderRecord(u"A", TopLevel(0)) + FolderRecord(u"B", TopLevel(1)) +
              FolderRecord(u"C", TopLevel(2)) +
              MacroRecord(u"M", u"stage=1;stage0Index=2;stage1Index=5;stage2Index=0;"));
    // M names list stage1Index 5 of folder 2 (C). Closing up moves it to the first place,
    // Level1(2, 0).
    EXPECT_TRUE(ReadMacroLibraryFile(path, back));
    EXPECT_EQ(At(Loc::Level1(2, 0)).MacroItemName, u"M");
    EXPECT_EQ(NamedSlots(back), 4);
}

TEST_F(LibraryFileTest, BrokenRecordEndsTheReadKeepingWhatWasPlaced)
{
    // Top-level slot 0 is taken by a record that reads cleanly before every broken one.
    const std::u16string good = MacroRecord(u"Before", TopLevel(0));
    struct Case {
        const char* what;
        std::u16string bad;
        bool last = false; // the file ends with this record
    };
    // Each broken macro is a default record at top-level slot 1, with one edit applied.
    auto macro = [](auto edit) {
        MacroText m;
        m.location = TopLevel(1);
        edit(m);
        return MacroRecord(m);
    };
    const std::u16string folder = FolderRecord(u"F", TopLevel(1));
    // Each case must stop the read with a failure. The records before it stay and the records
    // after it are never read. Traced lengths: the AllAction value must be exactly 2688 digits.
    // Cutting 1000 characters off a record leaves 2688 - 999 = 1689 digits on that line.
    const Case cases[] = {
        {"empty name", macro([](MacroText& m) { m.name.clear(); })},
        {"name line without =", u"++++++++MacroItemName\n" + folder.substr(folder.find(u'\n') + 1)},
        {"location with three =",
         macro([](MacroText& m) { m.location = u"stage=0;stage0Index=1;stage1Index=0;"; })},
        {"value line ending in =", macro([](MacroText& m) { m.loopNum = u""; })},
        {"AllAction of 2687", macro([](MacroText& m) { m.allAction = AllAction(u"", 2687); })},
        {"AllAction of 2689", macro([](MacroText& m) { m.allAction = AllAction(u"", 2689); })},
        {"AllAction line missing", [&] {
             std::u16string r = macro([](MacroText&) {});
             // Without its AllAction line, the next record's name line arrives where the digits
             // are expected.
             return r.substr(0, r.rfind(u"AllAction="));
         }()},
        {"blank line inside the record", [&] {
             std::u16string r = folder;
             // Puts an empty line before MacroItemIsFolder.
             return r.insert(r.find(u"MacroItemIsFolder"), u"\n");
         }()},
        {"truncated AllAction", [&] {
             std::u16string r = macro([](MacroText&) {});
             // Removes the record's final line break and 999 digits, then ends the shortened line
             // with a new break.
             return r.substr(0, r.size() - 1000) + u"\n";
         }()},
        {"macro record cut after its counts",
         [&] {
             std::u16string r = macro([](MacroText&) {});
             return r.substr(0, r.rfind(u"AllAction="));
         }(),
         true},
        {"folder record cut after its folder line",
         folder.substr(0, folder.find(u"MacroItemFolderIsOpen")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset low so the check below shows the header's 40 was applied: 40 already exceeds 5 + 1
        // from the kept macro.
        back.NextMacroKeyIndex = 1;
        // When the broken record is not last, an After record follows at slot 2. It must not
        // appear.
        WriteText(Header(u"40") + good + c.bad +
                  (c.last ? u"" : MacroRecord(u"After", TopLevel(2))));
        EXPECT_FALSE(ReadMacroLibraryFile(path, back));
        EXPECT_EQ(At(Loc::Level0(0)).MacroItemName, u"Before");
        // Only Before is named; neither the broken record nor After was placed.
        EXPECT_EQ(NamedSlots(back), 1);
        EXPECT_EQ(back.NextMacroKeyIndex, 40u);
    }
}

TEST_F(LibraryFileTest, RecordOutsideTheLibraryIsSkippedAndReadingGoesOn)
{
    auto macro = [](auto edit) {
        MacroText m;
        m.name = u"Bad";
        edit(m);
        return MacroRecord(m);
    };
    // These records are well formed but hold values the library cannot take. They are slots
    // outside 0 to 59, stages outside 0 to 2, and a folder at level 2. Others hold counts above
    // 336 or 168 or below zero, or a non-hex digit. The record is passed over, the read goes on,
    // and the result is false.
    const struct {
        const char* what;
        std::u16string bad;
    } cases[] = {
        {"stage 3", macro([](MacroText& m) { m.location = u"stage=3;a=1;b=0;c=0;"; })},
        {"stage -1", macro([](MacroText& m) { m.location = u"stage=-1;a=1;b=0;c=0;"; })},
        {"index 60", macro([](MacroText& m) { m.location = TopLevel(60); })},
        {"index -1", macro([](MacroText& m) { m.location = TopLevel(-1); })},
        {"level-1 index 60", macro([](MacroText& m) { m.location = u"stage=1;a=0;b=60;c=0;"; })},
        {"level-2 index 60", macro([](MacroText& m) { m.location = u"stage=2;a=0;b=0;c=60;"; })},
        {"folder at level 2", FolderRecord(u"Bad", u"stage=2;a=0;b=0;c=1;")},
        {"folder at stage 7", FolderRecord(u"Bad", u"stage=7;a=0;b=0;c=0;")},
        {"action count 337", macro([](MacroText& m) { m.actionNum = u"337"; })},
        {"action count -1", macro([](MacroText& m) { m.actionNum = u"-1"; })},
        {"command count 169", macro([](MacroText& m) { m.commandNum = u"169"; })},
        // Its low 8 bits would be 44, but the written count is already wrong.
        {"command count 300", macro([](MacroText& m) { m.commandNum = u"300"; })},
        {"AllAction not hex at the start", macro([](MacroText& m) { m.allAction = AllAction(u"0300003G"); })},
        {"AllAction not hex at the end",
         macro([](MacroText& m) { m.allAction = AllAction(u"").substr(0, 2697) + u"x"; })},
        {"AllAction with a blank", macro([](MacroText& m) { m.allAction = AllAction(u"03 00032"); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // After is written for slot 2 but lands in slot 1, because the skipped record left that
        // place free and lists are closed up.
        WriteText(Header() + MacroRecord(u"Before", TopLevel(0)) + c.bad +
                  MacroRecord(u"After", TopLevel(2)));
        EXPECT_FALSE(ReadMacroLibraryFile(path, back));
        EXPECT_EQ(At(Loc::Level0(0)).MacroItemName, u"Before");
        // Into the place the skipped record left.
        EXPECT_EQ(At(Loc::Level0(1)).MacroItemName, u"After");
        EXPECT_EQ(NamedSlots(back), 2);
    }
}

TEST_F(LibraryFileTest, GapsAreClosedSoEveryMacroCanBeFound)
{
    // A free slot inside a list, from a skipped record or a file edited by hand: the tree shows
    // what lies behind it, but the download numbering stops at it and would disable the buttons
    // playing those macros. Every list is closed up, children going with their parents, and the
    // stored selection follows its item.
    auto macro = [](std::u16string name, std::u16string location, int identity) {
        // The identity is given per macro so the download lookup at the end can find each one.
        MacroText m;
        m.name = std::move(name);
        m.location = std::move(location);
        m.keyIndex = U(std::to_string(identity));
        return MacroRecord(m);
    };
    // Builds a location line for any level, using the short words.
    auto at = [](int stage, int i, int j, int k) {
        return u"stage=" + U(std::to_string(stage)) + u";a=" + U(std::to_string(i)) + u";b=" +
               U(std::to_string(j)) + u";c=" + U(std::to_string(k)) + u";";
    };
    const std::u16string badHex = [&] {
        MacroText m;
        m.name = u"Bad";
        m.location = TopLevel(1);
        // A non-hex digit makes this record skipped, leaving slot 1 free.
        m.allAction = AllAction(u"0300003G");
        return MacroRecord(m);
    }();
    struct Case {
        const char* what;
        std::u16string records;
        Loc selection; // stored in the header
        std::vector<std::pair<Loc, std::u16string>> expected;
        Loc selectionAfter;
    };
    // Traced third case: F moves from slot 2 to slot 1, and its list is closed up too. M (index 1)
    // goes to (1, 0), and G (index 4) goes to (1, 1). N, inside G, goes from (2, 4, 3) to (1, 1,
    // 0), and the selection follows it. In the last case, A moves from slot 1 to slot 0. The
    // stored selection of the free slot 0 ends at the free slot 1, not on A.
    const Case cases[] = {
        {"a record skipped for a bad digit",
         macro(u"A", TopLevel(0), 1) + badHex + macro(u"B", TopLevel(2), 2),
         Loc::Level0(2),
         {{Loc::Level0(0), u"A"}, {Loc::Level0(1), u"B"}},
         Loc::Level0(1)},
        {"slots left out by hand",
         macro(u"A", TopLevel(3), 1) + macro(u"B", TopLevel(7), 2) + macro(u"C", TopLevel(59), 3),
         Loc::Level0(59),
         {{Loc::Level0(0), u"A"}, {Loc::Level0(1), u"B"}, {Loc::Level0(2), u"C"}},
         Loc::Level0(2)},
        {"a folder behind a gap keeps its contents",
         macro(u"A", TopLevel(0), 1) + FolderRecord(u"F", TopLevel(2)) + FolderRecord(u"G", at(1, 2, 4, 0)) +
             macro(u"M", at(1, 2, 1, 0), 2) + macro(u"N", at(2, 2, 4, 3), 3),
         Loc::Level2(2, 4, 3),
         {{Loc::Level0(0), u"A"}, {Loc::Level0(1), u"F"}, {Loc::Level1(1, 0), u"M"}, {Loc::Level1(1, 1), u"G"},
          {Loc::Level2(1, 1, 0), u"N"}},
         Loc::Level2(1, 1, 0)},
        {"a selection of a free slot names no item after",
         macro(u"A", TopLevel(1), 1),
         Loc::Level0(0),
         {{Loc::Level0(0), u"A"}},
         Loc::Level0(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loc stored = c.selection;
        WriteText(Header(u"1", at(stored.stage, stored.stage0Index, stored.stage1Index, stored.stage2Index)) +
                  c.records);
        Loc selection;
        // The result is not checked because it differs by case: the skipped record makes the first
        // case fail, while the others succeed.
        ReadMacroLibraryFile(path, back, &selection);
        // The count stays the same, so closing up moves items but never drops one.
        EXPECT_EQ(NamedSlots(back), int(c.expected.size())) << "nothing lost";
        for (const auto& [location, name] : c.expected)
            EXPECT_EQ(At(location).MacroItemName, name) << Show(location);
        EXPECT_EQ(Show(selection), Show(c.selectionAfter));
        // The selection names a free slot only in the case that started from one.
        EXPECT_TRUE(At(selection).IsFree() == (std::string(c.what) == "a selection of a free slot names no item after"));
        // Every macro is where the download numbering looks for it.
        back.ForEachNamedItem([&](const Loc& location, const MacroItem& item) {
            // Looking up a macro's identity must give back its own location.
            if (item.IsMacro()) {
                EXPECT_EQ(Show(FindLibraryMacro(back, item.key->MacroKeyIndex)), Show(location));
            }
        });
    }
}

TEST_F(LibraryFileTest, HeaderDecidesWhetherAnythingIsRead)
{
    Loc any;
    std::u16string crlf;
    // Every line break becomes CR LF, including the one ending the first header line.
    for (const char16_t c : kSampleText)
        crlf += c == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, c);
    const std::u16string record = MacroRecord(u"M", TopLevel(0));
    const std::u16string selectionLine = u"Select Locaton:stage=-1;a=0;b=0;c=0;\n";
    // back starts each case with one macro and counter 77. A refused file empties the library
    // either way, and the counter changes only when its line was read.
    const struct {
        const char* what;
        std::u16string text;
        uint32_t counter; // back's counter afterwards; it starts at 77
    } cases[] = {
        {"CR LF line ends", crlf, 77},
        {"header in other case", u"[macrolibrary]\nMacroKeyIndex=5\n" + selectionLine + record, 77},
        {"counter without value", u"[MacroLibrary]\nMacroKeyIndex=\n" + selectionLine + record, 77},
        {"no selection line", u"[MacroLibrary]\nMacroKeyIndex=5\n" + record, 5},
        {"empty file", u"", 77},
    };
    // Traced counters: a wrong header line or an empty counter value keeps 77. Without the
    // selection line, 5 is taken before the record line fails as a selection.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        back.ClearLibrary();
        back.AddMacroKey(u"Old", any);
        back.NextMacroKeyIndex = 77;
        WriteText(c.text);
        EXPECT_FALSE(ReadMacroLibraryFile(path, back));
        // Old is gone in every case, so an opened file clears the library before its header is
        // checked.
        EXPECT_EQ(NamedSlots(back), 0);
        EXPECT_EQ(back.NextMacroKeyIndex, c.counter);
    }

    // Three header lines and nothing else: an empty library, read successfully.
    WriteText(Header(u"9"));
    // Three header lines alone are a complete, valid file.
    EXPECT_TRUE(ReadMacroLibraryFile(path, back));
    EXPECT_EQ(back.NextMacroKeyIndex, 9u);

    // A file that cannot be opened leaves the library as it is.
    back.AddMacroKey(u"Kept", any);
    Loc selection = Loc::Level0(3);
    // A missing file is never opened, so unlike a bad file it clears nothing and leaves the
    // selection as it was.
    EXPECT_FALSE(ReadMacroLibraryFile(U16(dir / "missing.mlf"), back, &selection));
    EXPECT_EQ(At(Loc::Level0(0)).MacroItemName, u"Kept");
    EXPECT_EQ(selection, Loc::Level0(3));
}

TEST_F(LibraryFileTest, UnwritableTargetIsLeftAlone)
{
    BuildSample(lib);
    // A path whose folder does not exist fails, and nothing is created in dir.
    EXPECT_FALSE(WriteMacroLibraryFile(U16(dir / "no/such/folder.mlf"), lib, Loc::None()));
    EXPECT_TRUE(dir.Entries().empty());

    WriteText(Header(u"3"));
    // Makes the existing file read-only, so the open for writing fails.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(WriteMacroLibraryFile(path, lib, Loc::None()));
    // A failed write leaves the old contents as they were.
    EXPECT_EQ(ReadBytes(file), Utf16Bytes(Header(u"3")));
}

TEST_F(LibraryFileTest, MainLibraryUsesTheFileUnderTheDataFolder)
{
    // The data folder ends with "/", and the file sits in its config subfolder.
    EXPECT_EQ(MacroLibraryFilePath(u"/data/"), u"/data/config/MacroLibraryFile.mlf");

    // DataFolder and MainMacroLibrary are shared globals. They are reset below before the results
    // are checked.
    const std::u16string savedFolder = DataFolder;
    DataFolder = U16(dir.Path() + "/");
    // The save does not create config, so the folder is made first.
    ASSERT_EQ(::mkdir((dir / "config").c_str(), 0755), 0);
    MainMacroLibrary.ClearLibrary();
    MainMacroLibrary.NextMacroKeyIndex = 1;
    BuildSample(MainMacroLibrary);
    BuildSample(lib);

    // The main library is saved with no selection, so the stored line becomes stage=-1.
    EXPECT_TRUE(SaveMainMacroLibrary());
    const Bytes bytes = ReadBytes(dir / "config/MacroLibraryFile.mlf");
    // Cleared and reset to counter 1 so the load must restore everything from the file.
    MainMacroLibrary.ClearLibrary();
    MainMacroLibrary.NextMacroKeyIndex = 1;
    EXPECT_TRUE(LoadMainMacroLibrary());
    const std::string diff = FirstDifference(lib, MainMacroLibrary);

    MainMacroLibrary.ClearLibrary();
    MainMacroLibrary.NextMacroKeyIndex = 1;
    DataFolder = savedFolder;

    EXPECT_EQ(diff, "");
    // Saved with no stored selection.
    std::u16string expected = kSampleText;
    // "stage=1;stage0Index=0;stage1Index=1;" is 8 + 14 + 14 = 36 characters, replaced by the none
    // selection.
    expected.replace(expected.find(u"stage=1;stage0Index=0;stage1Index=1;"), 36,
                     u"stage=-1;stage0Index=0;stage1Index=0;");
    EXPECT_TRUE(bytes == Utf16Bytes(expected));
}

TEST_F(LibraryFileTest, UnreadableMainLibraryIsKeptAside)
{
    const std::u16string savedFolder = DataFolder;
    DataFolder = U16(dir.Path() + "/");
    ASSERT_EQ(::mkdir((dir / "config").c_str(), 0755), 0);
    const auto mainFile = dir / "config/MacroLibraryFile.mlf";
    // A failed load of an existing file leaves a copy under this name.
    const auto aside = dir / "config/MacroLibraryFile.mlf.unreadable";

    // A record broken halfway: the read keeps the first macro and fails.
    const std::u16string text = Header(u"3") + MacroRecord(u"Kept", TopLevel(0)) + u"++++++++MacroItemName=Lost\n";
    // The file is read from DataFolder + "config/MacroLibraryFile.mlf", as MacroLibraryFilePath
    // gives.
    WriteBytes(mainFile, Utf16Bytes(text));
    EXPECT_FALSE(LoadMainMacroLibrary());
    // Checks that the load keeps the first macro in memory even though it reports failure.
    const bool keptFirst = MainMacroLibrary.ItemAt(MacroLocation::Level0(0)) != nullptr &&
                           MainMacroLibrary.ItemAt(MacroLocation::Level0(0))->IsMacro();
    // Read before the later steps can change the folder. It is compared with the full file text
    // below.
    const Bytes asideBytes = ReadBytes(aside);

    // A file read whole leaves nothing aside.
    ::unlink(aside.c_str());
    // Any earlier copy was removed just before, so a copy found now would come from this load.
    WriteBytes(mainFile, Utf16Bytes(Header(u"3")));
    EXPECT_TRUE(LoadMainMacroLibrary());
    const bool asideAfterGoodRead = ::access(aside.c_str(), F_OK) == 0;
    // No file at all is the first run, not a damaged file.
    ::unlink(mainFile.c_str());
    // A missing file fails without making a copy.
    EXPECT_FALSE(LoadMainMacroLibrary());
    const bool asideWithoutFile = ::access(aside.c_str(), F_OK) == 0;

    // Globals are reset before the expectations so later tests start from the defaults.
    MainMacroLibrary.ClearLibrary();
    MainMacroLibrary.NextMacroKeyIndex = 1;
    DataFolder = savedFolder;

    EXPECT_TRUE(keptFirst);
    // The copy holds the bytes exactly as they were, untouched by the failed read.
    EXPECT_TRUE(asideBytes == Utf16Bytes(text));
    EXPECT_FALSE(asideAfterGoodRead);
    EXPECT_FALSE(asideWithoutFile);
}

} // namespace
