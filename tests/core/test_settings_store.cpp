// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/settings_store.h"

#include "core/file_test_util.h"
#include "data/sensor_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// A data folder with its "config" subfolder, and a store that uses it.
struct DataFolderFixture {
    TempFolder dir;
    // The trailing '/' matters: DefaultFileText appends "config/..." straight onto this folder,
    // and HookLog strips it as a prefix, so without the slash the expected paths would not join
    // up.
    std::u16string folder = U16(dir.Path() + "/");
    std::string configIni = dir / "config/config.ini";
    // Members initialize in declaration order, so the store is built after folder holds its value;
    // moving this member above folder would give the constructor an empty string.
    SettingsStore store{folder};

    // Only the folder is made. config.ini and the slot files stay absent, so each test decides
    // what exists before the load.
    DataFolderFixture() { ::mkdir((dir / "config").c_str(), 0755); }
    // Utf16Bytes with one argument includes the mark. The reader needs it: without the mark the
    // first unit, the '[' of the header, is dropped.
    void WriteConfig(std::u16string_view text) { WriteBytes(configIni, Utf16Bytes(text)); }
};

// The exact text the store writes from its defaults: the header and 17 entries. Entry i sits on
// line i+1, so NeedPassword is entry 0, Sensor 1, PreST 2, CurrentProfile 5, ProfileShowCount 6,
// the show list 7 to 11 and the slot paths 12 to 16.
std::u16string DefaultFileText(const std::u16string& folder)
{
    return u"[Setting]\n"
           u"NeedPassword=1\n"
           u"Sensor=0x3212\n"
           u"PreST=0xCDED\n"
           u"Mac_ID=0xFFFFFFFF\n"
           u"DataChange=0x1234\n"
           u"CurrentProfile=0\n"
           u"ProfileShowCount=3\n"
           u"ProfileShowList0=0\n"
           u"ProfileShowList1=1\n"
           u"ProfileShowList2=2\n"
           u"ProfileShowList3=3\n"
           u"ProfileShowList4=4\n"
           u"ProfileSlot0URL=" + folder + u"config/default0.psf\n"
           u"ProfileSlot1URL=" + folder + u"config/default1.psf\n"
           u"ProfileSlot2URL=" + folder + u"config/default2.psf\n"
           u"ProfileSlot3URL=" + folder + u"config/default3.psf\n"
           u"ProfileSlot4URL=" + folder + u"config/default4.psf\n";
}

// The file text of DefaultFileText with one line (0 = header, 1.. = entries) replaced.
std::u16string WithLine(const std::u16string& folder, std::size_t lineIndex, std::u16string_view line)
{
    // Each loop pass moves start past one LF. For lineIndex 2 it skips "[Setting]\n" and
    // "NeedPassword=1\n" and lands on the Sensor line. lineIndex must name one of the 18 existing
    // lines.
    std::u16string text = DefaultFileText(folder);
    std::size_t start = 0;
    for (std::size_t i = 0; i < lineIndex; ++i)
        start = text.find(u'\n', start) + 1;
    const std::size_t end = text.find(u'\n', start);
    // end points at the line's own LF, so the LF is kept and only the text changes. An empty
    // `line` therefore leaves an empty line in the file.
    return text.substr(0, start) + std::u16string(line) + text.substr(end);
}

// `text` with its first `from` replaced by `to`.
std::u16string Replaced(const std::u16string& text, std::u16string_view from, std::u16string_view to)
{
    // Only the first match is replaced, so `from` should be unique in the text, as
    // "CurrentProfile=0" is in the defaults.
    const std::size_t at = text.find(from);
    if (at == std::u16string::npos) {
        // A missing match fails the test instead of quietly passing on unchanged text. This
        // catches expectations that no longer match DefaultFileText.
        ADD_FAILURE() << "not in the text";
        return text;
    }
    return text.substr(0, at) + std::u16string(to) + text.substr(at + from.size());
}

// Records the calls the load makes into the profile code.
struct HookLog {
    // Each hook call is kept as one string in call order, e.g. "write 0 config/default0.psf", so
    // whole sequences compare with one EXPECT_EQ.
    std::vector<std::string> calls;
    // Holds the global SensorId as seen at each readProfile, to show the sensor is set before any
    // profile is read.
    std::vector<std::uint16_t> sensorAtRead;

    // The lambdas capture this, so the HookLog must outlive every call made through the returned
    // hooks.
    ProfileStoreHooks Hooks(const std::u16string& folder)
    {
        // rfind(folder, 0) == 0 tests for the folder prefix. Cutting the prefix makes logged paths
        // independent of the temporary folder. The copy into std::string narrows each unit, which
        // keeps ASCII paths intact.
        auto where = [folder](const std::u16string& path) {
            return path.rfind(folder, 0) == 0 ? std::string(path.begin() + folder.size(), path.end())
                                              : std::string(path.begin(), path.end());
        };
        ProfileStoreHooks hooks;
        hooks.fillDefaults = [this](int i) { calls.push_back("fill " + std::to_string(i)); };
        // Returning true reports every write and read as successful, so the load never takes a
        // hook failure path in these tests.
        hooks.writeProfile = [this, where](int i, const std::u16string& path) {
            calls.push_back("write " + std::to_string(i) + " " + where(path));
            return true;
        };
        hooks.readProfile = [this, where](int i, const std::u16string& path) {
            calls.push_back("read " + std::to_string(i) + " " + where(path));
            sensorAtRead.push_back(SensorId);
            return true;
        };
        hooks.applySensorDefaults = [this](int i) { calls.push_back("sensor " + std::to_string(i)); };
        return hooks;
    }
};

// Builds the expected calls for slots 0 to 4 in order. For example, Calls("read") gives "read 0
// config/default0.psf" through "read 4 config/default4.psf". withPath false suits the sensor hook,
// which gets no path.
std::vector<std::string> Calls(const char* verb, bool withPath = true)
{
    std::vector<std::string> calls;
    for (int i = 0; i < 5; ++i) {
        std::string call = std::string(verb) + " " + std::to_string(i);
        if (withPath)
            call += " config/default" + std::to_string(i) + ".psf";
        calls.push_back(call);
    }
    return calls;
}

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(SettingsStore, FirstRunWritesDefaultSettingsAndProfiles)
{
    DataFolderFixture f;
    HookLog log;
    // Cleared so that 0x3212 afterwards can only have come from the load.
    SensorId = 0;
    // False reports that no valid settings file was read; here the defaults were written in its
    // place.
    EXPECT_FALSE(f.store.LoadAndReconcile(log.Hooks(f.folder)));

    EXPECT_EQ(ReadBytes(f.configIni), Utf16Bytes(DefaultFileText(f.folder)));
    EXPECT_EQ(SensorId, 0x3212);
    // Every missing slot is filled and written before any slot is read, so the reads see the files
    // just made.
    EXPECT_EQ(log.calls, Concat({{"fill 0", "write 0 config/default0.psf", "fill 1", "write 1 config/default1.psf",
                                  "fill 2", "write 2 config/default2.psf", "fill 3", "write 3 config/default3.psf",
                                  "fill 4", "write 4 config/default4.psf"},
                                 Calls("read")}));
    EXPECT_EQ(log.sensorAtRead, std::vector<std::uint16_t>(5, 0x3212));

    // The written file is read back unchanged at the next start and nothing else is written.
    SettingsStore again(f.folder);
    HookLog log2;
    EXPECT_TRUE(again.LoadAndReconcile(log2.Hooks(f.folder)));
    EXPECT_EQ(log2.calls, Calls("read"));
    for (int i = 0; i < kSettingsEntryCount; ++i) {
        EXPECT_EQ(again.GetKey(i), f.store.GetKey(i));
        EXPECT_EQ(again.GetValue(i), f.store.GetValue(i));
    }
    EXPECT_EQ(ReadBytes(f.configIni), Utf16Bytes(DefaultFileText(f.folder)));
}

TEST(SettingsStore, MissingSettingsFileWritesDefaultsOnlyIntoEmptySlots)
{
    // Deleting the settings file resets the settings; the profile files beside it stay the
    // user's. Each case: which slot files exist before the start.
    const std::vector<std::vector<int>> cases = {{0, 1, 2, 3, 4}, {1, 3}, {4}};
    for (const auto& present : cases) {
        DataFolderFixture f;
        for (int i : present)
            WriteBytes(f.dir / ("config/default" + std::to_string(i) + ".psf"), Utf16Bytes(u"[Setting]\nmine\n"));
        HookLog log;
        EXPECT_FALSE(f.store.LoadAndReconcile(log.Hooks(f.folder)));

        std::vector<std::string> expected;
        for (int i = 0; i < kProfileSlotCount; ++i) {
            // Present slots are skipped, so an existing profile file is not overwritten by
            // defaults.
            if (std::find(present.begin(), present.end(), i) != present.end())
                continue;
            expected.push_back("fill " + std::to_string(i));
            expected.push_back("write " + std::to_string(i) + " config/default" + std::to_string(i) + ".psf");
        }
        EXPECT_EQ(log.calls, Concat({expected, Calls("read")})) << present.size() << " slot files present";
        EXPECT_EQ(ReadBytes(f.configIni), Utf16Bytes(DefaultFileText(f.folder)));
    }
}

TEST(SettingsStore, ReadAcceptsOrRejectsByTheLineRules)
{
    DataFolderFixture f;
    const std::u16string def = DefaultFileText(f.folder);
    const std::u16string header = u"[Setting]\n";
    // seventeen holds the header and 17 entries keyed "Ka" to "Kq". eighteen adds one more, which
    // is just past the 17 entries the store holds.
    std::u16string seventeen = header, eighteen;
    for (int i = 0; i < 17; ++i) {
        seventeen += u'K';
        seventeen += static_cast<char16_t>(u'a' + i);
        seventeen += u"=v\n";
    }
    eighteen = seventeen + u"Extra=1\n";

    // Each case gives the bytes of config.ini and whether Read accepts them. A header alone
    // passes, but a file of only the mark fails. An empty line, a CR, an empty key or an empty
    // value fails. "missing mark" fails because the reader drops the first unit, leaving
    // "Setting]".
    struct Case {
        const char* name;
        Bytes bytes;
        bool ok;
    } cases[] = {
        {"defaults", Utf16Bytes(def), true},
        {"no final LF", Utf16Bytes(def.substr(0, def.size() - 1)), true},
        {"17 entries", Utf16Bytes(seventeen), true},
        {"header only", Utf16Bytes(header), true},
        {"header without LF", Utf16Bytes(u"[Setting]"), true},
        {"value holding '='", Utf16Bytes(WithLine(f.folder, 5, u"DataChange=a=b")), true},
        {"18 entries", Utf16Bytes(eighteen), false},
        {"missing mark", Utf16Bytes(def, false), false},
        {"header case", Utf16Bytes(WithLine(f.folder, 0, u"[setting]")), false},
        {"CR LF lines", Utf16Bytes(u"[Setting]\r\nNeedPassword=0\r\n"), false},
        {"empty value", Utf16Bytes(WithLine(f.folder, 1, u"NeedPassword=")), false},
        {"empty key", Utf16Bytes(WithLine(f.folder, 1, u"=1")), false},
        {"no '='", Utf16Bytes(WithLine(f.folder, 3, u"PreST 0xCDED")), false},
        {"empty line inside", Utf16Bytes(WithLine(f.folder, 4, u"")), false},
        {"empty line at end", Utf16Bytes(def + u"\n"), false},
        {"empty file", Bytes{}, false},
        {"mark only", Utf16Bytes(u""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(f.configIni, c.bytes);
        SettingsStore store(f.folder);
        // Set before reading, so a rejected file can be seen to leave every entry as it was: Read
        // takes all or nothing.
        store.SetValue(kSettingNeedPassword, u"before");
        EXPECT_EQ(store.Read(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(store.GetValue(kSettingNeedPassword), u"before") << "a failed read changes nothing";
        }
    }
}

TEST(SettingsStore, EntriesAreTakenByPosition)
{
    DataFolderFixture f;
    // Keys changed by hand are accepted and written back as they are.
    f.WriteConfig(WithLine(f.folder, 2, u"Sensr=0x3212"));
    // Entries are matched by line order, not by key, so the renamed key still fills entry
    // kSettingSensor, and Write puts "Sensr" back unchanged.
    ASSERT_TRUE(f.store.Read());
    EXPECT_EQ(f.store.GetKey(kSettingSensor), u"Sensr");
    EXPECT_EQ(f.store.GetSensor(), 0x3212);
    ASSERT_TRUE(f.store.Write());
    EXPECT_EQ(ReadBytes(f.configIni), Utf16Bytes(WithLine(f.folder, 2, u"Sensr=0x3212")));

    // A short file fills the first entries; the others keep what they held.
    SettingsStore store(f.folder);
    // The "/old/" folder marks values set before the read. Entry 16 still ending in "/old/..."
    // afterwards proves Read leaves entries past the file's end untouched.
    store.ResetToDefaults(u"/old/");
    // The two lines fill entries 0 and 1 whatever their keys. "0x3360" is taken as the sensor only
    // because it lands at position 1.
    f.WriteConfig(u"[Setting]\nA=0\nB=0x3360\n");
    ASSERT_TRUE(store.Read());
    EXPECT_EQ(store.GetKey(0), u"A");
    EXPECT_EQ(store.GetNeedPassword(), 0);
    EXPECT_EQ(store.GetKey(1), u"B");
    EXPECT_EQ(store.GetSensor(), 0x3360);
    EXPECT_EQ(store.GetKey(2), u"PreST");
    EXPECT_EQ(store.GetValue(2), u"0xCDED");
    EXPECT_EQ(store.GetValue(16), u"/old/config/default4.psf");

    // At start the entries after a short file take their defaults, so the profile paths are
    // usable and saves do not fail for the whole run.
    SettingsStore fresh(f.folder);
    // A store that was never reset already holds the defaults for its own folder from
    // construction, so its tail keeps usable slot paths.
    ASSERT_TRUE(fresh.Read());
    EXPECT_EQ(fresh.GetKey(2), u"PreST");
    EXPECT_EQ(fresh.GetValue(2), u"0xCDED");
    EXPECT_EQ(fresh.GetProfileSlotPath(3), f.folder + u"config/default3.psf");
}

TEST(SettingsStore, TypedAndRawAccess)
{
    SettingsStore store(u"/data/");
    store.ResetToDefaults(u"/data/");
    EXPECT_EQ(store.GetKey(12), u"ProfileSlot0URL");
    EXPECT_EQ(store.GetProfileSlotPath(4), u"/data/config/default4.psf");
    EXPECT_EQ(store.GetProfileShowCount(), 3);
    EXPECT_EQ(store.GetProfileShowList(4), 4);
    // Indexes outside 0..16, or outside the five slots, give empty text or 0 rather than failing.
    EXPECT_EQ(store.GetKey(17), u"");
    EXPECT_EQ(store.GetValue(17), u"");
    EXPECT_EQ(store.GetValue(-1), u"");
    EXPECT_EQ(store.GetProfileSlotPath(5), u"");
    EXPECT_EQ(store.GetProfileShowList(5), 0);

    // The number comes from the leading digits: "00" gives 0, and "2x" gives 2 with the 'x'
    // ignored.
    store.SetValue(kSettingNeedPassword, u"00");
    EXPECT_EQ(store.GetNeedPassword(), 0);
    store.SetValue(kSettingNeedPassword, u"2x");
    EXPECT_EQ(store.GetNeedPassword(), 2);

    store.SetCurrentProfile(4);
    store.SetProfileShowCount(5);
    store.SetProfileShowList(0, 3);
    store.SetProfileShowList(5, 9); // ignored
    store.SetSensor(0x12);
    store.SetPreST(0xCC9F);
    store.SetMacId(0xA1B2C3D4);
    EXPECT_EQ(store.GetValue(kSettingCurrentProfile), u"4");
    EXPECT_EQ(store.GetValue(kSettingProfileShowCount), u"5");
    EXPECT_EQ(store.GetValue(kSettingProfileShowList0), u"3");
    // Hex values are padded with spaces to at least four digits: 0x12 becomes "0x  12" and 0x5
    // becomes "0x   5", while 0xA1B2C3D4 uses all eight. GetSensor reads the padded form back.
    EXPECT_EQ(store.GetValue(kSettingSensor), u"0x  12");
    EXPECT_EQ(store.GetSensor(), 0x12);
    EXPECT_EQ(store.GetValue(kSettingPreST), u"0xCC9F");
    EXPECT_EQ(store.GetValue(kSettingMacId), u"0xA1B2C3D4");
    store.SetMacId(0x5);
    EXPECT_EQ(store.GetValue(kSettingMacId), u"0x   5");
    // Entries 8 to 11 are ProfileShowList1 to 4, whose defaults equal their list index: i = 8
    // gives '1'.
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(store.GetValue(i), std::u16string(1, static_cast<char16_t>(u'0' + i - 7))) << i;
}

TEST(SettingsStore, StoringTheCurrentProfileWritesTheFile)
{
    DataFolderFixture f;
    f.store.ResetToDefaults(f.folder);
    // The setters change only memory. StoreCurrentProfile writes all of them to the file together
    // with CurrentProfile=3.
    f.store.SetSensor(0x12);
    f.store.SetMacId(0x5);
    ASSERT_TRUE(f.store.StoreCurrentProfile(3));
    std::u16string expected = WithLine(f.folder, 2, u"Sensor=0x  12");
    expected = Replaced(expected, u"Mac_ID=0xFFFFFFFF", u"Mac_ID=0x   5");
    expected = Replaced(expected, u"CurrentProfile=0", u"CurrentProfile=3");
    EXPECT_EQ(ReadBytes(f.configIni), Utf16Bytes(expected));

    // Without a folder to write into the store reports the failure.
    SettingsStore nowhere(U16(f.dir / "missing/"));
    nowhere.ResetToDefaults(nowhere.Folder());
    EXPECT_FALSE(nowhere.StoreCurrentProfile(1));
}

TEST(SettingsStore, MalformedFileIsResetButProfilesAreReadNotOverwritten)
{
    // An empty value, a header without its '[', and a file holding only the mark; Read rejects
    // each.
    const char16_t* badFiles[] = {
        u"[Setting]\nNeedPassword=\n",
        u"Setting]\n",
        u"",
    };
    for (const char16_t* bad : badFiles) {
        DataFolderFixture f;
        f.WriteConfig(bad);
        HookLog log;
        EXPECT_FALSE(f.store.LoadAndReconcile(log.Hooks(f.folder)));
        EXPECT_EQ(ReadBytes(f.configIni), Utf16Bytes(DefaultFileText(f.folder)));
        // Unlike a missing settings file, a rejected one leaves the slots alone: no slot is filled
        // or written even though none exists.
        EXPECT_EQ(log.calls, Calls("read")) << "the user's profile files are not replaced";
    }
}

TEST(SettingsStore, ReadOnlySettingsFileStaysUnwritten)
{
    DataFolderFixture f;
    const std::u16string text = WithLine(f.folder, 1, u"NeedPassword=0");
    f.WriteConfig(text);
    // The read-only file is not taken in. The store runs on defaults, and the file keeps its
    // bytes.
    ASSERT_EQ(::chmod(f.configIni.c_str(), 0444), 0);
    HookLog log;
    EXPECT_FALSE(f.store.LoadAndReconcile(log.Hooks(f.folder)));
    EXPECT_EQ(ReadBytes(f.configIni), Utf16Bytes(text));
    EXPECT_EQ(f.store.GetNeedPassword(), 1) << "the program runs on defaults";
    EXPECT_EQ(log.calls, Calls("read"));
    // Only config.ini remains, so no temporary file is left behind by the attempt.
    EXPECT_EQ(f.dir.Entries("config"), std::vector<std::string>{"config.ini"});
}

TEST(SettingsStore, SensorChangeResetsProfileSensorFields)
{
    DataFolderFixture f;
    // 0x3360 replaces the default sensor while PreST stays 0xCDED, the 16-bit complement of
    // 0x3212. That mismatch makes the load treat the sensor as changed.
    const std::u16string text =
        Replaced(WithLine(f.folder, 2, u"Sensor=0x3360"), u"CurrentProfile=0", u"CurrentProfile=2");
    f.WriteConfig(text);
    HookLog log;
    SensorId = 0;
    EXPECT_TRUE(f.store.LoadAndReconcile(log.Hooks(f.folder)));

    EXPECT_EQ(SensorId, 0x3360);
    EXPECT_EQ(log.sensorAtRead, std::vector<std::uint16_t>(5, 0x3360)) << "sensor known before profiles";
    // After all slots are read, each gets its sensor defaults and is then written back, as three
    // separate passes over the slots.
    EXPECT_EQ(log.calls, Concat({Calls("read"), Calls("sensor", false), Calls("write")}));
    const std::u16string expected =
        Replaced(WithLine(f.folder, 2, u"Sensor=0x3360"), u"PreST=0xCDED", u"PreST=0xCC9F");
    EXPECT_EQ(ReadBytes(f.configIni), Utf16Bytes(expected)) << "CurrentProfile stored as the index in use, 0";

    // The index in use comes from the profile code when it is given.
    f.WriteConfig(WithLine(f.folder, 3, u"PreST=0x0000"));
    HookLog log2;
    auto hooks = log2.Hooks(f.folder);
    // With this hook, the stored CurrentProfile becomes 2 instead of 0.
    hooks.currentProfileIndex = [] { return 2; };
    SettingsStore store(f.folder);
    EXPECT_TRUE(store.LoadAndReconcile(hooks));
    EXPECT_EQ(store.GetValue(kSettingPreST), u"0xCDED");
    EXPECT_EQ(store.GetCurrentProfile(), 2);
}

TEST(SettingsStore, SmallPreSTReadsBackWithoutAnotherReset)
{
    // Sensor 0xF123 has the complement 0x0EDC, written space-padded as "0x EDC".
    DataFolderFixture f;
    // 0xF123 xor 0xFFFF is 0x0EDC, whose four-digit form begins with a space instead of '0'.
    f.WriteConfig(WithLine(f.folder, 2, u"Sensor=0xF123"));
    HookLog first;
    ASSERT_TRUE(f.store.LoadAndReconcile(first.Hooks(f.folder)));
    EXPECT_EQ(f.store.GetValue(kSettingPreST), u"0x EDC");
    // Fifteen calls: five reads, five sensor resets and five writes.
    EXPECT_EQ(first.calls.size(), 15u);

    SettingsStore next(f.folder);
    HookLog second;
    ASSERT_TRUE(next.LoadAndReconcile(second.Hooks(f.folder)));
    // Only reads: " EDC" parses back to 0x0EDC, which matches the sensor.
    EXPECT_EQ(second.calls, Calls("read"));
}

TEST(SettingsStore, LoadWithoutHooksDoesTheSettingsPart)
{
    DataFolderFixture f;
    f.WriteConfig(WithLine(f.folder, 2, u"Sensor=0x3360"));
    SettingsStore store(f.folder);
    // Without hooks, the sensor check still updates PreST and rewrites config.ini, but no profile
    // file is made.
    EXPECT_TRUE(store.LoadAndReconcile());
    EXPECT_EQ(store.GetValue(kSettingPreST), u"0xCC9F");
    EXPECT_EQ(f.dir.Entries("config"), std::vector<std::string>{"config.ini"});
}

TEST(SettingsStore, ProfileOrderIsRepairedAtLoadWithoutTouchingProfiles)
{
    // The list values become control offsets and slot numbers: out of range they would show or
    // hide other controls (-48 the exit button, 13 the macro manager button), and a repeated
    // slot or a hidden current profile would let an add reset the profile in use.
    struct Case {
        const char* what;
        std::vector<std::u16string> list; // "ProfileShowList0".."4" as written
        std::u16string count, current;
        // The expected ProfileShowList0 to 4, shown count and CurrentProfile after the load.
        std::vector<int> order;
        int shownCount, currentAfter;
    };
    // Example: "far below the slots" drops -48, keeps 0, 2, 3, 4 in order and appends the missing
    // slot 1. Of the first three entries only 0 and 2 were valid, so the count falls from 3 to 2.
    // A repeat keeps its first place, the count is held to 1..5, and a current profile that is not
    // shown becomes the first shown slot (4 becomes 3 in "current profile hidden").
    const Case cases[] = {
        {"far below the slots", {u"0", u"-48", u"2", u"3", u"4"}, u"3", u"0", {0, 2, 3, 4, 1}, 2, 0},
        {"past the slots", {u"0", u"1", u"13", u"3", u"4"}, u"3", u"1", {0, 1, 3, 4, 2}, 2, 1},
        {"a slot twice", {u"2", u"2", u"0", u"3", u"4"}, u"3", u"2", {2, 0, 3, 4, 1}, 2, 2},
        {"a shown slot repeated among the hidden", {u"4", u"1", u"4", u"0", u"2"}, u"2", u"4", {4, 1, 0, 2, 3}, 2, 4},
        {"current profile hidden", {u"3", u"0", u"1", u"2", u"4"}, u"2", u"4", {3, 0, 1, 2, 4}, 2, 3},
        {"current profile no slot", {u"1", u"0", u"2", u"3", u"4"}, u"3", u"7", {1, 0, 2, 3, 4}, 3, 1},
        {"nothing shown", {u"2", u"0", u"1", u"3", u"4"}, u"0", u"0", {2, 0, 1, 3, 4}, 1, 2},
        {"count below", {u"0", u"1", u"2", u"3", u"4"}, u"-2", u"0", {0, 1, 2, 3, 4}, 1, 0},
        {"count above", {u"4", u"3", u"2", u"1", u"0"}, u"9", u"1", {4, 3, 2, 1, 0}, 5, 1},
        {"no slot at all", {u"9", u"x", u"-1", u"99", u"5"}, u"3", u"2", {0, 1, 2, 3, 4}, 1, 0},
        {"the user's own order stays", {u"3", u"0", u"4", u"1", u"2"}, u"2", u"0", {3, 0, 4, 1, 2}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataFolderFixture f;
        std::u16string text = WithLine(f.folder, 6, u"CurrentProfile=" + c.current);
        text = Replaced(text, u"ProfileShowCount=3", u"ProfileShowCount=" + c.count);
        for (std::size_t k = 0; k < 5; ++k) {
            // Builds "ProfileShowList0=" to "ProfileShowList4=" and swaps each default value k for
            // the case's text.
            const std::u16string key = u"ProfileShowList" + std::u16string(1, char16_t(u'0' + k)) + u"=";
            text = Replaced(text, key + std::u16string(1, char16_t(u'0' + k)), key + c.list[k]);
        }
        f.WriteConfig(text);
        HookLog log;
        EXPECT_TRUE(f.store.LoadAndReconcile(log.Hooks(f.folder)));
        // The repair changes only the settings; profiles are read as they are.
        EXPECT_EQ(log.calls, Calls("read")) << "no profile is reset or written";

        // Reading the file again shows the repair was saved, not only held in memory.
        SettingsStore onDisk(f.folder);
        ASSERT_TRUE(onDisk.Read());
        for (const SettingsStore* store : {&f.store, &onDisk}) {
            std::vector<int> order;
            for (int k = 0; k < kProfileSlotCount; ++k)
                order.push_back(store->GetProfileShowList(k));
            EXPECT_EQ(order, c.order);
            EXPECT_EQ(store->GetProfileShowCount(), c.shownCount);
            EXPECT_EQ(store->GetCurrentProfile(), c.currentAfter);
        }
        // Only the already valid case leaves the bytes as written; every repaired case rewrites
        // the file.
        const bool sound = std::string(c.what) == "the user's own order stays";
        EXPECT_EQ(ReadBytes(f.configIni) == Utf16Bytes(text), sound) << "rewritten only when repaired";
    }
}
