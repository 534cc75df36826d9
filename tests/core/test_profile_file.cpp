// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/profile_file.h"

#include "core/unreadable_copy.h"

#include "core/file_test_util.h"
#include "core/profile_test_util.h"
#include "core/text_format.h"
#include "data/profile_store.h"
#include "data/settings_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// ---- The default file, line by line as the format describes it --------------------------------

std::u16string Hex(unsigned value, int digits)
{
    // "%.*X" pads with zeros to at least `digits` upper-case digits and never cuts a longer value:
    // Hex(0x3F, 2) is "3F", Hex(6, 4) is "0006".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.*X", digits, value);
    return Utf8ToUtf16(buffer);
}

// A colour 0x00BBGGRR as its file text: red, green, blue.
std::u16string Rgb(std::uint32_t colour)
{
    // The lowest byte is written first, so 0x0000FF becomes "FF0000" and 0x010203 becomes
    // "030201".
    return Hex(colour & 0xFF, 2) + Hex((colour >> 8) & 0xFF, 2) + Hex((colour >> 16) & 0xFF, 2);
}

// Two hex digits per value, joined by "|" with no bar after the last: {0, 1} gives "00|01".
std::u16string List10(const std::vector<unsigned>& values)
{
    std::u16string out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out += Hex(values[i], 2) + (i + 1 < values.size() ? u"|" : u"");
    return out;
}

// The texts of a default profile that change with its slot: the profile name, the six key names
// and the lighting name.
struct DefaultNames {
    std::u16string profile;
    std::u16string keys[6];
    std::u16string lighting;
};

// The 93 lines of a default profile for sensor 0x3212, without line ends.
std::vector<std::u16string> DefaultLines(const DefaultNames& names)
{
    std::vector<std::u16string> lines = {
        u"[Setting]",
        u"ProfileName=" + names.profile,
        u"GameFile0=", u"GameFile1=", u"GameFile2=",
        u"DoubleClickSpeed=6", u"PointerSpeed=5", u"AccelerationEnable=1",
        u"ScrollWheelSpeed=2", u"ScrollWheelPageEnable=0", u"TiltSpeed=2",
        u"Sensitivity_X=4", u"Sensitivity_Y=4", u"XYSynchronous=1", u"X_DPI=1", u"Y_DPI=1",
        u"MoveLightingOnOffMode=0", u"PowerDownTime=6", u"LiftDetectionHeight=2",
        u"KeyDebounce=12", u"MotionWakeup=1",
        u"DPIOffOnFlagValue=3F",
    };
    // Eight DPI steps as four hex digits each, named 1 to 8, while the indication colours below
    // are named 0 to 7.
    const unsigned steps[8] = {6, 10, 14, 22, 25, 41, 12, 12};
    for (int level = 0; level < 8; ++level)
        lines.push_back(u"\tXYSetting" + FormatDecimal(level + 1) + u"Value=" + Hex(steps[level], 4));
    lines.push_back(u"\tCurrentDPILevelValue=01");
    const std::u16string levelColours[8] = {u"FF0000", u"00FF00", u"0000FF", u"FF00FF",
                                            u"FFFF00", u"00FFFF", u"FFFFFF", u"FFFFFF"};
    for (int level = 0; level < 8; ++level)
        lines.push_back(u"\tDPILevelIndication" + FormatDecimal(level) + u"Valuer=" + levelColours[level]);
    lines.push_back(u"\tAngleSnapValue=00");
    lines.push_back(u"\tLiftDetectionValue=02");
    lines.push_back(u"PollingRateName=500HZ");
    lines.push_back(u"\tPollingRateValue=020000");
    lines.push_back(u"Lighting1Name=" + names.lighting);
    lines.push_back(u"\tLighting1ModeValue=010000");
    lines.push_back(u"\tLighting1OffOn=01");
    lines.push_back(u"\tLighting1Speed=01|01|01|01|01|01|01|01|01|01");
    lines.push_back(u"\tLighting1Brightness=01|01|01|03|01|01|01|01|01|01");

    // Colours in use per effect; every other position is unused and black.
    const std::vector<std::uint32_t> used[10] = {
        {},
        {},
        {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF},
        {0xFF00FF},
        {},
        {},
        {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFA00FA, 0xFFFFFF, 0xFF46FA},
        {0x00FF00, 0x6A00FA},
        {},
        {},
    };
    // Ten effects of ten positions each: positions end in "|", each effect ends in ";", so each
    // line holds 100 entries.
    std::u16string selected = u"\tLighting1ColorSelected=";
    std::u16string fixed = u"\tLighting1FixedColor=";
    for (const auto& effect : used) {
        for (std::size_t p = 0; p < 10; ++p) {
            const std::u16string end = p == 9 ? u";" : u"|";
            selected += (p < effect.size() ? u"01" : u"00") + end;
            fixed += Rgb(p < effect.size() ? effect[p] : 0) + end;
        }
    }
    lines.push_back(selected);
    lines.push_back(fixed);
    lines.push_back(u"\tLighting1Direction=" + List10({0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    lines.push_back(u"Lighting2Name=" + names.lighting);
    lines.push_back(u"\tLighting2ModeValue=010000");
    lines.push_back(u"\tLighting2OffOn=00");
    lines.push_back(u"\tLighting2Speed=00");
    lines.push_back(u"\tLighting2Brightness=00");
    lines.push_back(u"\tLighting2FixedColor=000000");

    // Each of the six key slots takes six lines: name, value, macro index, macro name, action
    // count and all actions.
    const std::u16string keyValues[6] = {u"100100", u"100200", u"100400", u"101000", u"100800", u"400100"};
    for (int k = 0; k < 6; ++k) {
        const std::u16string n = FormatDecimal(k);
        lines.push_back(u"Key" + n + u"Name=" + names.keys[k]);
        lines.push_back(u"\tKey" + n + u"Value=" + keyValues[k]);
        lines.push_back(u"\tMacroKeyIndex=0");
        lines.push_back(u"\tMacroKey" + n + u"Name=");
        lines.push_back(u"\t\tMacroActionNum=0");
        // 336 actions of four bytes, two hex digits per byte, give 2688 characters, written even
        // when the macro is empty.
        lines.push_back(u"\t\tAllAction=" + std::u16string(2688, u'0'));
    }
    return lines;
}

// The end is added after every line, the last one included, so the file text finishes with a line
// end.
std::u16string JoinLines(const std::vector<std::u16string>& lines, std::u16string_view end = u"\n")
{
    std::u16string text;
    for (const auto& line : lines)
        text += line + std::u16string(end);
    return text;
}

// The profile name differs per slot; the key and lighting names are the same in all five.
DefaultNames NamesOfProfile(int index)
{
    const char16_t* profiles[] = {u"Profil eins", u"Profil zwei", u"配置三", u"Vier", u"Fünf"};
    return {profiles[index], {u"Left", u"Right", u"Middle", u"Forward", u"Back", u"DPI+"}, u"Breathing"};
}

// Line numbers of the format (1-based).
constexpr int kFirstSlotLine = 58;
// Offsets 0 to 5 are key name, key value, macro index, macro name, action count and all actions;
// SlotLine(2, 4) is 58 + 12 + 4 = 74. Tests index with SlotLine(...) - 1 since their vectors start
// at 0.
int SlotLine(int slot, int offset) { return kFirstSlotLine + 6 * slot + offset; }

// ---- Fixture ------------------------------------------------------------------------------------

class ProfileFileTest : public ::testing::Test {
protected:
    // Declared first, so it is built before and destroyed after the other members.
    ProfileGlobalsScope globals;
    TempFolder dir;
    // The members below it are initialised in order of declaration, so dir exists before folder,
    // and folder before store.
    std::u16string folder = U16(dir.Path() + "/");
    SettingsStore store{folder};

    // Slot files live in config/, and the sensor is 0x3212 so that FillDefaults matches the steps
    // in DefaultLines.
    void SetUp() override
    {
        ::mkdir((dir / "config").c_str(), 0755);
        SetDefaultNameTexts();
        SensorId = 0x3212;
        CurrentProfileIndex = 0;
        store.ResetToDefaults(folder);
        for (int i = 0; i < kProfileSlotCount; ++i)
            FillDefaults(ProfileTable[i], i);
    }

    // Slot n is config/default<n>.psf inside the temporary folder.
    std::string SlotFile(int slot) const { return dir / ("config/default" + std::to_string(slot) + ".psf"); }

    static std::unique_ptr<ProfileRecord> Defaults(int index)
    {
        auto record = std::make_unique<ProfileRecord>();
        FillDefaults(*record, index);
        return record;
    }

    // A record with every field away from its default and every byte position in use: distinct
    // colour bytes, full macros in every slot, names with "=" and characters beyond ASCII.
    static std::unique_ptr<ProfileRecord> Busy()
    {
        // Built on profile 1's defaults so that any field left at a default still differs from
        // profiles 0, 2, 3 and 4 in its name.
        auto r = Defaults(1);
        SetProfileName(*r, u"Work = play ¤ 𝄞");
        r->TextSettings[1].value = u"C:\\Games\\x=y.exe";
        r->TextSettings[7].name = u"Renamed key";
        r->TextSettings[8].value = u"";
        for (int k = 0; k < kKeySlotCount; ++k) {
            KeySlot& slot = r->KeySlots[k];
            slot.KeyName = u"Macro " + FormatDecimal(k) + u" =";
            slot.KeyValue = {0x90, std::uint8_t(0x21 + k), 0xFF};
            // 0xFFFFFFFF in slot 0 tests that the index is written in full as an unsigned decimal.
            slot.MacroKeyIndex = k == 0 ? 0xFFFFFFFFu : 1000u + k;
            slot.Macro.name = k == 1 ? u"" : u"m=" + FormatDecimal(k);
            // Slot 2 holds all 336 actions; the others hold 10 to 15 yet still carry 336 filled
            // slots.
            slot.Macro.ActionCount = k == 2 ? 336 : 10 + k;
            for (unsigned i = 0; i < MacroKey::kMaxActions; ++i) {
                // Alternate delays (codes 0..7) and keys, every byte different from its neighbour.
                const std::uint8_t code = i % 3 == 0 ? std::uint8_t(i % 8) : std::uint8_t(8 + (i * 7 + k) % 248);
                // Bytes are code, i low, i high and 255 - i: action 1 of slot 0 is 0x0F, 0x01,
                // 0x00, 0xFE.
                slot.Macro.Actions[i] = MacroAction::FromBytes(code, std::uint8_t(i), std::uint8_t(i >> 8),
                                                               std::uint8_t(255 - i));
            }
            // The file does not carry this count, so it is set the way the reader derives it, or
            // read-back records would not compare equal.
            slot.Macro.MacroCommandActionNum = CountCommandActions(slot.Macro);
        }
        r->PollingRateName = u"1000HZ";
        r->PollingRateValue = {0x03, 0xAB, 0xCD};
        LightingZones& z = r->LightingSettings;
        z.Lighting1OffOn = 0;
        z.Lighting1Name = u"Wave=1";
        z.Lighting1ModeValue = {0x09, 0x12, 0x34};
        for (int e = 0; e < kLightingEffectCount; ++e) {
            // e * 17 writes 00, 11, 22, 33, 44 and on, which the Speed line check below relies on.
            z.Lighting1Speed[e] = std::uint8_t(e * 17);
            z.Lighting1Brightness[e] = std::uint8_t(255 - e);
            z.Lighting1Direction[e] = std::uint8_t(e & 1);
            for (int p = 0; p < kLightingColourPositions; ++p) {
                z.Lighting1ColorSelected[e][p] = std::uint8_t((e + p) % 3);
                z.Lighting1FixedColor[e][p] = MakeColour(std::uint8_t(e * 25), std::uint8_t(p * 25 + 1), std::uint8_t(e + p + 200));
            }
        }
        z.Lighting2OffOn = 1;
        z.Lighting2Name = u"";
        z.Lighting2ModeValue = {0xFE, 0x01, 0x80};
        z.Lighting2Speed = 0xFF;
        z.Lighting2Brightness = 0x80;
        z.Lighting2FixedColor = 0x00ABCDEF;
        r->DPIOffOnFlagValue = 0xA5;
        r->XYSettingValue = {0, 1, 0xFF, 0x100, 0xABCD, 0xFFFF, 42, 7};
        r->CurrentDPILevelValue = 7;
        r->DPILevelIndicationValuer = {0x010203, 0xFFFEFD, 0, 0x00FF00, 0x123456, 0x654321, 0xABCDEF, 0x0A0B0C};
        r->AngleSnapValue = 1;
        r->LiftDetectionValue = 3;
        return r;
    }

    // The file text of `record`, split into its lines.
    static std::vector<std::u16string> LinesOf(const ProfileRecord& record)
    {
        // Each line is taken up to its '\n'; since FormatProfileFile ends every line with one, no
        // empty last entry appears.
        std::vector<std::u16string> lines;
        const std::u16string text = FormatProfileFile(record);
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find(u'\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
};

// ---- Writing ------------------------------------------------------------------------------------

TEST_F(ProfileFileTest, FirstRunWritesTheFiveDefaultProfilesByteExact)
{
    // A first run with no settings file reports false and writes the defaults to all five slots.
    EXPECT_FALSE(LoadSettingsAndProfiles(store));
    for (int i = 0; i < kProfileSlotCount; ++i) {
        const auto lines = DefaultLines(NamesOfProfile(i));
        ASSERT_EQ(lines.size(), 93u);
        // Compared as UTF-16 bytes, with the byte-order mark Utf16Bytes adds unless told
        // otherwise.
        EXPECT_EQ(ReadBytes(SlotFile(i)), Utf16Bytes(JoinLines(lines))) << "slot " << i;
        EXPECT_TRUE(ProfileTable[i] == *Defaults(i)) << "slot " << i;
    }
}

TEST_F(ProfileFileTest, WrittenProfileReadsBackEqual)
{
    // Both a default record and one where every field differs must survive the round trip.
    for (const auto& source : {Defaults(0), Busy()}) {
        ASSERT_TRUE(WriteProfileRecord(*source, U16(SlotFile(3))));
        EXPECT_EQ(LinesOf(*source).size(), 93u);

        // Read into a record that differs everywhere the file reaches.
        auto target = Defaults(4);
        // A count unlike either source proves the reader overwrites it.
        target->KeySlots[0].Macro.ActionCount = 99;
        ASSERT_TRUE(ReadProfileRecord(*target, U16(SlotFile(3))));
        EXPECT_TRUE(*target == *source);
        // All 336 actions are checked, also those past ActionCount, since the file writes every
        // slot.
        for (int k = 0; k < kKeySlotCount; ++k) {
            for (unsigned i = 0; i < MacroKey::kMaxActions; ++i)
                ASSERT_EQ(target->KeySlots[k].Macro.Actions[i], source->KeySlots[k].Macro.Actions[i]) << k << " " << i;
        }
        // And once more through the table.
        ProfileTable[1] = *source;
        // The same round trip by table index, with the store passed to the read.
        ASSERT_TRUE(WriteProfileFile(1, U16(SlotFile(1))));
        FillDefaults(ProfileTable[1], 1);
        ASSERT_TRUE(ReadProfileFile(1, U16(SlotFile(1)), store));
        EXPECT_TRUE(ProfileTable[1] == *source);
    }
}

TEST_F(ProfileFileTest, BusyRecordLinesFollowTheFormat)
{
    const auto lines = LinesOf(*Busy());
    // An "=" in a value is written as is; only the first "=" on a line splits it.
    EXPECT_EQ(lines[1], u"ProfileName=Work = play ¤ 𝄞");
    // A renamed text setting writes its own name as the key.
    EXPECT_EQ(lines[8], u"Renamed key=2");
    EXPECT_EQ(lines[22], u"\tXYSetting1Value=0000");
    EXPECT_EQ(lines[26], u"\tXYSetting5Value=ABCD");
    EXPECT_EQ(lines[31], u"\tDPILevelIndication0Valuer=030201");
    EXPECT_EQ(lines[42], u"\tPollingRateValue=03ABCD");
    EXPECT_EQ(lines[46].substr(0, 29), u"\tLighting1Speed=00|11|22|33|4");
    EXPECT_EQ(lines[56], u"\tLighting2FixedColor=EFCDAB");
    EXPECT_EQ(lines[SlotLine(0, 2) - 1], u"\tMacroKeyIndex=4294967295");
    EXPECT_EQ(lines[SlotLine(2, 4) - 1], u"\t\tMacroActionNum=336");
    // Every action, whatever the count: byte 0, 1, 2, 3.
    const std::u16string& all = lines[SlotLine(0, 5) - 1];
    // "\t\tAllAction=" is 12 characters, so the actions start at offset 12.
    EXPECT_EQ(all.size(), std::u16string(u"\t\tAllAction=").size() + 2688);
    // Action 0 of slot 0 is code 0, bytes 0, 0, 255; action 1 is code 15, bytes 1, 0, 254.
    EXPECT_EQ(all.substr(12, 16), u"000000FF" u"0F0100FE");
}

TEST_F(ProfileFileTest, LineBreakInANameDoesNotSplitTheLine)
{
    auto record = Defaults(0);
    // Names with a line break must not make the file longer than its 93 lines.
    SetProfileName(*record, u"two\nlines");
    record->KeySlots[2].Macro.name = u"a\nb";
    ASSERT_TRUE(WriteProfileRecord(*record, U16(SlotFile(0))));
    auto back = Defaults(1);
    ASSERT_TRUE(ReadProfileRecord(*back, U16(SlotFile(0))));
    // Each line break comes back as a space.
    EXPECT_EQ(GetProfileName(*back), u"two lines");
    EXPECT_EQ(back->KeySlots[2].Macro.name, u"a b");
}

TEST_F(ProfileFileTest, WriteToAnUncreatablePathFails)
{
    // The write does not create missing folders.
    EXPECT_FALSE(WriteProfileRecord(*Defaults(0), U16(dir / "missing/folder/x.psf")));
    // Only slots 0 to 4 exist, so 5 and -1 write nothing.
    EXPECT_FALSE(WriteProfileFile(5, U16(SlotFile(0))));
    EXPECT_FALSE(WriteProfileFile(-1, U16(SlotFile(0))));
}

// ---- Reading ------------------------------------------------------------------------------------

// Reading a changed file into profile 2 from an imported path: a bad file resets profile 2 to
// its defaults and rewrites the slot's own file, not the imported one.
TEST_F(ProfileFileTest, ReaderRejectsFilesThatLeaveTheFormat)
{
    const auto good = LinesOf(*Busy());
    const std::u16string allAction = u"\t\tAllAction=";
    struct Case {
        const char* what;
        std::function<std::u16string()> text;
    };
    // Takes a 1-based line number. The inner lambda copies line and replacement, as they are gone
    // by the time the case runs.
    auto edited = [&](int line, std::u16string replacement) {
        return [&good, line, replacement] {
            auto lines = good;
            lines[line - 1] = replacement;
            return JoinLines(lines);
        };
    };
    const Case cases[] = {
        {"wrong header", edited(1, u"[setting]")},
        {"CR LF line ends", [&] { return JoinLines(good, u"\r\n"); }},
        {"twenty-first text pair",
         [&] {
             auto lines = good;
             // Inserted at index 21, before DPIOffOnFlagValue, so the number lines all shift down
             // by one.
             lines.insert(lines.begin() + 21, u"AddedKey=1");
             return JoinLines(lines);
         }},
        {"AllAction of 2687", edited(SlotLine(3, 5), allAction + std::u16string(2687, u'0'))},
        {"AllAction of 2689", edited(SlotLine(5, 5), allAction + std::u16string(2689, u'0'))},
        {"AllAction without =", edited(SlotLine(0, 5), u"\t\tAllAction" + std::u16string(2689, u'0'))},
        {"text pair without =", edited(5, u"DoubleClickSpeed6")},
        {"text pair with = first", edited(5, u"=6")},
        {"number line with = first", edited(22, u"=3F")},
        {"step line without =", edited(30, u"\tXYSetting8Value")},
        {"name line with = first", edited(42, u"=500HZ")},
        {"colour list without =", edited(50, u"\tLighting1FixedColor")},
        {"key name with = first", edited(SlotLine(1, 0), u"=Right")},
        {"MacroKeyIndex with nothing after =", edited(SlotLine(0, 2), u"\tMacroKeyIndex=")},
        {"MacroActionNum without =", edited(SlotLine(4, 4), u"\t\tMacroActionNum")},
        {"macro name without =", edited(SlotLine(2, 3), u"\tMacroKey2Name")},
        {"empty line inside", edited(40, u"")},
        {"last line missing",
         [&] {
             auto lines = good;
             lines.pop_back();
             return JoinLines(lines);
         }},
        {"empty file", [] { return std::u16string(); }},
    };
    const std::string imported = dir / "imported.psf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A busy record in the table makes a reset to defaults visible.
        ProfileTable[2] = *Busy();
        WriteBytes(imported, Utf16Bytes(c.text()));
        // Kept to show the failed import leaves the imported file unchanged.
        const auto importedBytes = ReadBytes(imported);
        ::remove(SlotFile(2).c_str());

        // A failed read resets slot 2 to its defaults and writes the default text to slot 2's own
        // file.
        EXPECT_FALSE(ReadProfileFile(2, U16(imported), store));
        EXPECT_TRUE(ProfileTable[2] == *Defaults(2));
        EXPECT_EQ(ReadBytes(SlotFile(2)), Utf16Bytes(JoinLines(DefaultLines(NamesOfProfile(2)))));
        EXPECT_EQ(ReadBytes(imported), importedBytes);
    }
}

TEST_F(ProfileFileTest, ReaderFailsWithoutAUsableFile)
{
    const std::string path = SlotFile(1);
    // Each check starts from a busy record, so a failure must leave the slot's defaults behind.
    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        ProfileTable[1] = *Busy();
        EXPECT_FALSE(ReadProfileFile(1, U16(path), store));
        EXPECT_TRUE(ProfileTable[1] == *Defaults(1));
    };
    ::remove(path.c_str());
    check("missing file");
    // A missing slot file is recreated with the default text.
    EXPECT_EQ(ReadBytes(path), Utf16Bytes(JoinLines(DefaultLines(NamesOfProfile(1)))));

    // Without the mark the header loses its first character.
    WriteBytes(path, Utf16Bytes(FormatProfileFile(*Busy()), false));
    check("no byte-order mark");

    // A read-only file counts as unreadable, and cannot be replaced either.
    WriteBytes(path, Utf16Bytes(FormatProfileFile(*Busy())));
    ::chmod(path.c_str(), 0444);
    // Kept to show the read-only file is not replaced by defaults.
    const auto before = ReadBytes(path);
    check("read-only file");
    EXPECT_EQ(ReadBytes(path), before);
    ::chmod(path.c_str(), 0644);

    // Outside the five slots nothing is read or written.
    EXPECT_FALSE(ReadProfileFile(5, U16(path), store));
    EXPECT_FALSE(ReadProfileFile(-1, U16(path), store));
}

// The defaults that replace a file that could not be read do not take the user's profile with
// them: the file is kept beside, and the window is told once.
TEST_F(ProfileFileTest, AFileReplacedByDefaultsIsKeptAside)
{
    // Empties the list first, so earlier tests cannot add to what is checked below.
    TakeFilesKeptAside();
    const std::string slot = SlotFile(1);
    const std::string aside = slot + ".unreadable";
    const std::u16string whole = FormatProfileFile(*Busy());
    // Cutting 100 UTF-16 characters removes 200 bytes, so the file fails within its last lines.
    const Bytes cut = Utf16Bytes(whole.substr(0, whole.size() - 100)); // 200 bytes short

    WriteBytes(slot, cut);
    EXPECT_FALSE(ReadProfileFile(1, U16(slot), store));
    // The unreadable file is moved beside the slot under the ".unreadable" suffix before the
    // defaults replace it.
    EXPECT_EQ(ReadBytes(aside), cut);
    // The list names the slot's path, and a second call finds it empty.
    EXPECT_EQ(TakeFilesKeptAside(), std::vector<std::u16string>{U16(slot)});
    EXPECT_TRUE(TakeFilesKeptAside().empty()) << "told once";

    // A failed import falls back too, and replaces the slot's own good file.
    WriteBytes(slot, Utf16Bytes(whole));
    WriteBytes(dir / "bad.psf", cut);
    EXPECT_FALSE(ReadProfileFile(1, U16(dir / "bad.psf"), store));
    // Here the slot's own good file, not the bad import, is kept aside, since it is the one
    // replaced.
    EXPECT_EQ(ReadBytes(aside), Utf16Bytes(whole));
    EXPECT_EQ(TakeFilesKeptAside(), std::vector<std::u16string>{U16(slot)});

    // Nothing to keep: no file, an empty one, or one that is not replaced (read-only).
    ::remove(aside.c_str());
    ::remove(slot.c_str());
    // A missing file, an empty one and a read-only one leave nothing to keep aside.
    EXPECT_FALSE(ReadProfileFile(1, U16(slot), store));
    WriteBytes(slot, {});
    EXPECT_FALSE(ReadProfileFile(1, U16(slot), store));
    WriteBytes(slot, cut);
    ::chmod(slot.c_str(), 0444);
    EXPECT_FALSE(ReadProfileFile(1, U16(slot), store));
    ::chmod(slot.c_str(), 0644);
    EXPECT_TRUE(TakeFilesKeptAside().empty());
    // No ".unreadable" file was created by any of the three.
    EXPECT_NE(::access(aside.c_str(), F_OK), 0);
}

// The size is checked on the file that is read, not on a name checked before: a file larger
// than a profile can be is not read, whatever it starts with.
TEST_F(ProfileFileTest, AFileLargerThanAProfileIsNotRead)
{
    const std::u16string whole = FormatProfileFile(*Busy());
    const std::string path = dir / "import.psf";
    for (const bool padded : {false, true}) {
        SCOPED_TRACE(padded ? "padded past the limit" : "as written");
        std::u16string text = whole;
        if (padded)
            text.append(kMaxProfileFileBytes / 2, u'\n');
        WriteBytes(path, Utf16Bytes(text));
        auto record = Defaults(3);
        // ReadInput is the mode used for imported files; the padded file fails and leaves the
        // record as it was.
        EXPECT_EQ(ReadProfileRecord(*record, U16(path), CStdioFileEx::Mode::ReadInput), !padded);
        EXPECT_EQ(*record == *Defaults(3), padded);
    }
}

TEST_F(ProfileFileTest, ReadOnlyInputIsReadButTheProgramsOwnFileIsNot)
{
    const std::string path = SlotFile(2);
    WriteBytes(path, Utf16Bytes(FormatProfileFile(*Busy())));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    ProfileRecord own = *Defaults(0);
    // In the default mode a read-only file counts as unreadable, so the record keeps its values.
    EXPECT_FALSE(ReadProfileRecord(own, U16(path)));
    EXPECT_TRUE(own == *Defaults(0)) << "untouched";

    ProfileRecord input = *Defaults(0);
    // In ReadInput mode the read-only file is read in full.
    EXPECT_TRUE(ReadProfileRecord(input, U16(path), CStdioFileEx::Mode::ReadInput));
    EXPECT_EQ(FormatProfileFile(input), FormatProfileFile(*Busy()));
    ::chmod(path.c_str(), 0644);
}

TEST_F(ProfileFileTest, ReaderAcceptsWhatTheFormatAllows)
{
    // Lines here are 0-based indexes; each edit sits at the edge of what the reader still accepts.
    const auto good = LinesOf(*Defaults(0));
    auto lines = good;
    lines[1] = u"Display=My = profile=";       // key not compared, only the first "=" splits
    lines[2] = u"GameFile0=";                   // empty value
    lines[21] = u"ignored key without tab=3";   // short field: parses as far as it goes
    lines[22] = u"\tXYSetting1Value=1G34";      // stops at the first non-hex character
    lines[23] = u"\tXYSetting2Value=";           // no characters give 0
    lines[30] = u"\tCurrentDPILevelValue=zz";   // starts with an invalid character: 0
    lines[31] = u"\tDPILevelIndication0Valuer=0A0b"; // lower case; blue missing
    lines[41] = u"PollingRateName=";
    lines[SlotLine(0, 2) - 1] = u"=123";         // "=" may be first on the number lines
    lines[SlotLine(1, 2) - 1] = u"\tMacroKeyIndex=-1";
    lines[SlotLine(2, 2) - 1] = u"\tMacroKeyIndex=4294967295";
    lines[SlotLine(3, 2) - 1] = u"\tMacroKeyIndex=99999999999";
    lines[SlotLine(0, 3) - 1] = u"=only name";   // "=" anywhere for the macro name
    lines[SlotLine(1, 3) - 1] = u"\tMacroKey1Name=";
    lines[SlotLine(0, 4) - 1] = u"=4";
    lines[SlotLine(1, 4) - 1] = u"\t\tMacroActionNum=-5";
    lines[SlotLine(2, 4) - 1] = u"\t\tMacroActionNum=400";
    lines[SlotLine(3, 4) - 1] = u"\t\tMacroActionNum=12abc";
    lines[SlotLine(0, 5) - 1] = u"=" + std::u16string(2688, u'F');
    // Lines after the 93rd are ignored, with or without an "=".
    lines.push_back(u"anything after the last line");
    lines.push_back(u"no equals sign");
    WriteBytes(SlotFile(0), Utf16Bytes(JoinLines(lines)));

    // ReadProfileFile fills the table's slot 0, referred to here as r.
    ProfileRecord& r = ProfileTable[0];
    ASSERT_TRUE(ReadProfileFile(0, U16(SlotFile(0)), store));
    EXPECT_EQ(r.TextSettings[0].name, u"Display");
    EXPECT_EQ(r.TextSettings[0].value, u"My = profile=");
    EXPECT_EQ(r.TextSettings[1].value, u"");
    // The short key still gives its value: "3" becomes 0x03, as the key itself is not compared.
    EXPECT_EQ(r.DPIOffOnFlagValue, 0x03);
    EXPECT_EQ(r.XYSettingValue[0], 0x1);
    EXPECT_EQ(r.XYSettingValue[1], 0x0);
    EXPECT_EQ(r.CurrentDPILevelValue, 0);
    // "0A0b" gives red 0x0A and green 0x0B; the missing blue reads as 0.
    EXPECT_EQ(r.DPILevelIndicationValuer[0], 0x000B0Au);
    EXPECT_EQ(r.PollingRateName, u"");
    EXPECT_EQ(r.KeySlots[0].MacroKeyIndex, 123u);
    // Both -1 and a value past 32 bits end up as 0xFFFFFFFF.
    EXPECT_EQ(r.KeySlots[1].MacroKeyIndex, 0xFFFFFFFFu);
    EXPECT_EQ(r.KeySlots[2].MacroKeyIndex, 0xFFFFFFFFu);
    EXPECT_EQ(r.KeySlots[3].MacroKeyIndex, 0xFFFFFFFFu);
    EXPECT_EQ(r.KeySlots[0].Macro.name, u"only name");
    EXPECT_EQ(r.KeySlots[1].Macro.name, u"");
    EXPECT_EQ(r.KeySlots[0].Macro.ActionCount, 4u);
    // The AllAction line may start with "="; its 2688 'F' characters fill every byte with 0xFF.
    EXPECT_EQ(r.KeySlots[0].Macro.Actions[335], MacroAction::FromBytes(0xFF, 0xFF, 0xFF, 0xFF));
    // An action count outside the 336 slots is brought into range.
    EXPECT_EQ(r.KeySlots[1].Macro.ActionCount, 0u);
    EXPECT_EQ(r.KeySlots[2].Macro.ActionCount, 336u);
    EXPECT_EQ(r.KeySlots[3].Macro.ActionCount, 12u);

    // The file was accepted, so it was not rewritten.
    EXPECT_EQ(ReadBytes(SlotFile(0)), Utf16Bytes(JoinLines(lines)));
}

TEST_F(ProfileFileTest, FailedReadLeavesARecordUntouched)
{
    auto busy = Busy();
    auto lines = LinesOf(*Defaults(0));
    // Only the last line breaks, so nothing may be written into the record until the whole file
    // has passed.
    lines[SlotLine(5, 5) - 1].pop_back(); // fails at the very last line
    WriteBytes(SlotFile(0), Utf16Bytes(JoinLines(lines)));
    auto record = Busy();
    EXPECT_FALSE(ReadProfileRecord(*record, U16(SlotFile(0))));
    EXPECT_TRUE(*record == *busy);
}

// The file does not carry the loop settings, the macro's own identity nor its count of non-delay
// actions. The first three keep what the record held; the count is worked out from the actions,
// since the mouse gets it as the macro's length.
TEST_F(ProfileFileTest, NonDelayActionCountIsDerivedFromTheActionsRead)
{
    auto source = Defaults(0);
    KeySlot& slot = source->KeySlots[1];
    slot.KeyValue = {0x90, 0x21, 0x00};
    slot.MacroKeyIndex = 5;
    slot.Macro.name = u"Burst";
    // press A, 50 ms, release A, delay code 0, press E0, release E0; then leftovers past the count.
    const MacroAction actions[] = {MacroAction::Key(0x41, false), MacroAction::Delay(50),
                                   MacroAction::Key(0x41, true),  MacroAction::FromBytes(0, 0, 1, 0),
                                   MacroAction::Key(0xE0, false), MacroAction::Key(0xE0, true),
                                   MacroAction::Key(0x42, false), MacroAction::Key(0x42, true)};
    // Eight actions are set but the count is 6, so the B press and release lie past the end.
    for (unsigned i = 0; i < std::size(actions); ++i)
        slot.Macro.Actions[i] = actions[i];
    slot.Macro.ActionCount = 6;
    ASSERT_TRUE(WriteProfileRecord(*source, U16(SlotFile(0))));

    ProfileRecord& target = ProfileTable[0];
    // Preset values the file does not carry: the count must be derived, the other three must stay.
    target.KeySlots[1].Macro.MacroCommandActionNum = 99;
    target.KeySlots[1].Macro.MacroKeyLoopType = 4;
    target.KeySlots[1].Macro.MacroKeyLoopNum = 7;
    target.KeySlots[1].Macro.MacroKeyIndex = 5;
    ASSERT_TRUE(ReadProfileFile(0, U16(SlotFile(0)), store));
    // Of the six actions only the two A and two E0 key actions count; Delay(50) and the code-0
    // action are delays.
    EXPECT_EQ(target.KeySlots[1].Macro.MacroCommandActionNum, 4);
    EXPECT_EQ(target.KeySlots[1].Macro.MacroKeyLoopType, 4);
    EXPECT_EQ(target.KeySlots[1].Macro.MacroKeyLoopNum, 7);
    EXPECT_EQ(target.KeySlots[1].Macro.MacroKeyIndex, 5u);
    EXPECT_EQ(target.KeySlots[0].Macro.MacroCommandActionNum, 0); // an empty macro has none

    // A count above the capacity counts the 336 slots only.
    auto lines = LinesOf(*source);
    // The count is brought down to 336, and 300 key actions among those slots count 300, which
    // saturates.
    lines[SlotLine(1, 4) - 1] = u"\t\tMacroActionNum=100000";
    std::u16string all = u"\t\tAllAction=";
    for (int i = 0; i < 336; ++i)
        all += i < 300 ? u"41000000" : u"03000032";
    lines[SlotLine(1, 5) - 1] = all;
    WriteBytes(SlotFile(0), Utf16Bytes(JoinLines(lines)));
    ASSERT_TRUE(ReadProfileFile(0, U16(SlotFile(0)), store));
    EXPECT_EQ(target.KeySlots[1].Macro.ActionCount, 336u);
    EXPECT_EQ(target.KeySlots[1].Macro.MacroCommandActionNum, 255); // 300, saturated at 8 bits
}

// ---- Start-up load ------------------------------------------------------------------------------

TEST_F(ProfileFileTest, SensorChangeByHandResetsEveryProfileForTheNewSensor)
{
    // The first run writes the defaults for sensor 0x3212 and the settings file.
    ASSERT_FALSE(LoadSettingsAndProfiles(store));
    // The user's own changes, which the sensor reset must keep.
    for (int i = 0; i < kProfileSlotCount; ++i) {
        auto record = Busy();
        SetProfileName(*record, u"User " + FormatDecimal(i));
        ASSERT_TRUE(WriteProfileRecord(*record, U16(SlotFile(i))));
    }
    const std::string ini = dir / "config/config.ini";
    {
        // A separate store edits the sensor on disk, as a user editing the settings by hand would.
        SettingsStore edit(folder);
        ASSERT_TRUE(edit.Read());
        edit.SetValue(kSettingSensor, u"0x3360");
        ASSERT_TRUE(edit.Write());
    }

    SettingsStore next(folder);
    CurrentProfileIndex = 0;
    // The changed sensor is noticed at load, which then reports true.
    EXPECT_TRUE(LoadSettingsAndProfiles(next));
    EXPECT_EQ(SensorId, 0x3360);
    // The new sensor's PreST value goes both to the store in memory and to the file on disk.
    EXPECT_EQ(next.GetValue(kSettingPreST), u"0xCC9F");
    EXPECT_EQ(next.GetValue(kSettingCurrentProfile), u"0");
    SettingsStore onDisk(folder);
    ASSERT_TRUE(onDisk.Read());
    EXPECT_EQ(onDisk.GetValue(kSettingPreST), u"0xCC9F");

    // 0x3360 steps, as the load applies them to every slot.
    const std::array<std::uint16_t, 8> steps3360 = {3, 7, 15, 31, 49, 59, 59, 59};
    for (int i = 0; i < kProfileSlotCount; ++i) {
        SCOPED_TRACE(i);
        auto expected = Busy();
        SetProfileName(*expected, u"User " + FormatDecimal(i));
        // Only the sensor-dependent fields change; the user's name and other values stay.
        ApplySensorDefaults(*expected, 0x3360);
        EXPECT_EQ(ProfileTable[i].XYSettingValue, steps3360);
        EXPECT_TRUE(ProfileTable[i] == *expected);
        // Rewritten: the file holds the new steps and the user's other values.
        EXPECT_EQ(ReadBytes(SlotFile(i)), Utf16Bytes(FormatProfileFile(*expected)));
        // The first step, 3, is written as "0003".
        EXPECT_EQ(LinesOf(*expected)[22], u"\tXYSetting1Value=0003");
    }

    // The next start finds everything consistent and rewrites nothing.
    struct stat before {};
    ASSERT_EQ(::stat(SlotFile(3).c_str(), &before), 0);
    SettingsStore third(folder);
    EXPECT_TRUE(LoadSettingsAndProfiles(third));
    struct stat after {};
    ASSERT_EQ(::stat(SlotFile(3).c_str(), &after), 0);
    // An unchanged inode shows the file was not written again.
    EXPECT_EQ(after.st_ino, before.st_ino); // a rewrite would have renamed a new file over it
    EXPECT_EQ(ProfileTable[3].XYSettingValue, steps3360);
}

TEST_F(ProfileFileTest, MalformedSettingsFileKeepsTheUsersProfiles)
{
    for (int i = 0; i < kProfileSlotCount; ++i) {
        auto record = Busy();
        SetProfileName(*record, u"Kept " + FormatDecimal(i));
        ASSERT_TRUE(WriteProfileRecord(*record, U16(SlotFile(i))));
    }
    std::vector<Bytes> before;
    for (int i = 0; i < kProfileSlotCount; ++i)
        before.push_back(ReadBytes(SlotFile(i)));
    // A settings file of the wrong shape, which the load replaces with defaults.
    WriteBytes(dir / "config/config.ini", Utf16Bytes(u"[Settings]\nNeedPassword=1\n"));

    // The settings file fails, yet the profile files are read as they stand and not rewritten.
    EXPECT_FALSE(LoadSettingsAndProfiles(store));
    SettingsStore onDisk(folder);
    EXPECT_TRUE(onDisk.Read()); // the settings file itself was replaced by defaults
    EXPECT_EQ(onDisk.GetValue(kSettingSensor), u"0x3212");
    for (int i = 0; i < kProfileSlotCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetProfileName(ProfileTable[i]), u"Kept " + FormatDecimal(i));
        EXPECT_EQ(ReadBytes(SlotFile(i)), before[i]);
    }
}

TEST_F(ProfileFileTest, DeletedSettingsFileKeepsTheUsersProfiles)
{
    ASSERT_FALSE(LoadSettingsAndProfiles(store));
    auto mine = Busy();
    ASSERT_TRUE(WriteProfileRecord(*mine, U16(SlotFile(2))));
    const Bytes minesBytes = ReadBytes(SlotFile(2));
    // One slot file and the settings file are removed.
    ASSERT_EQ(std::remove(SlotFile(3).c_str()), 0);
    ASSERT_EQ(std::remove((dir / "config/config.ini").c_str()), 0);

    SettingsStore next(folder);
    // Without a settings file the load reports false, yet reads the slot files still present.
    EXPECT_FALSE(LoadSettingsAndProfiles(next));
    EXPECT_TRUE(ProfileTable[2] == *mine);
    EXPECT_EQ(ReadBytes(SlotFile(2)), minesBytes);
    // The slot that lost its file gets the default one back.
    EXPECT_TRUE(ProfileTable[3] == *Defaults(3));
    EXPECT_EQ(ReadBytes(SlotFile(3)), Utf16Bytes(JoinLines(DefaultLines(NamesOfProfile(3)))));
}

TEST_F(ProfileFileTest, BrokenSlotFileFallsBackAloneAtStart)
{
    ASSERT_FALSE(LoadSettingsAndProfiles(store));
    auto mine = Busy();
    ASSERT_TRUE(WriteProfileRecord(*mine, U16(SlotFile(0))));
    // A file that ends after its second line fails only slot 4.
    WriteBytes(SlotFile(4), Utf16Bytes(u"[Setting]\nProfileName=cut short\n"));

    SettingsStore next(folder);
    // Slot 0 keeps the user's record and slot 4 gets the default text back, while the load still
    // reports true.
    EXPECT_TRUE(LoadSettingsAndProfiles(next));
    EXPECT_TRUE(ProfileTable[0] == *mine);
    EXPECT_TRUE(ProfileTable[4] == *Defaults(4));
    EXPECT_EQ(ReadBytes(SlotFile(4)), Utf16Bytes(JoinLines(DefaultLines(NamesOfProfile(4)))));

    // All five written back to their slots.
    ProfileTable[2].PollingRateName = u"250HZ";
    // WriteAllProfileFiles writes each table entry to its own slot file, so the changed rate name
    // is found in slot 2's file.
    EXPECT_TRUE(WriteAllProfileFiles(next));
    auto back = Defaults(0);
    ASSERT_TRUE(ReadProfileRecord(*back, U16(SlotFile(2))));
    EXPECT_EQ(back->PollingRateName, u"250HZ");
}

} // namespace
