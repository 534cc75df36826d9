// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_import_export.h"

#include "core/file_test_util.h"
#include "macros/macro_library_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace vexmo;
using namespace vexmo::test;

namespace {

using Loc = MacroLocation;
using A = MacroAction;

std::string Narrow(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

Loc Macro(MacroLibrary& lib, const std::u16string& name, Loc where = Loc::None(), uint8_t firstCode = 0x41)
{
    EXPECT_EQ(lib.AddMacroKey(name, where), AddResult::Added) << Narrow(name);
    MacroKey& key = *lib.ItemAt(where)->key;
    key.InsertAction(0, A::Key(firstCode, false));
    key.InsertAction(1, A::Delay(20));
    key.InsertAction(2, A::Key(firstCode, true));
    key.MacroCommandActionNum = 2;
    key.MacroKeyLoopType = 2;
    key.MacroKeyLoopNum = uint8_t(name.size());
    return where;
}

Loc Folder(MacroLibrary& lib, const std::u16string& name, Loc where = Loc::None())
{
    EXPECT_EQ(lib.AddFolder(name, where), AddResult::Added) << Narrow(name);
    return where;
}

// Every named slot as "path:kind", e.g. "F1/Sub/m3:M"; macros with their first action code and
// repeat count, to see that the content came along.
std::vector<std::string> Tree(const MacroLibrary& lib)
{
    std::vector<std::string> out;
    std::function<void(Loc, const std::string&)> walk = [&](Loc parent, const std::string& prefix) {
        for (int n = 0; n < 60; ++n) {
            Loc l = parent.IsNone() ? Loc::Level0(n)
                    : parent.stage == 0 ? Loc::Level1(parent.stage0Index, n)
                                        : Loc::Level2(parent.stage0Index, parent.stage1Index, n);
            const MacroItem* item = lib.ItemAt(l);
            if (!item || item->IsFree())
                break;
            const std::string path = prefix + Narrow(item->MacroItemName);
            if (item->IsFolder()) {
                out.push_back(path + ":F");
                if (l.stage < 2)
                    walk(l, path + "/");
            } else {
                out.push_back(path + ":M" + std::to_string(item->key->GetAction(0).Code()) + "x" +
                              std::to_string(item->key->MacroKeyLoopNum) + "a" +
                              std::to_string(item->key->ActionCount));
            }
        }
    };
    walk(Loc::None(), "");
    return out;
}

// The file side: a library with
//   F1/ { m1, Sub/ { s1, s2 }, m2 }   F2/ { x1 }   top1   top2
//   and a folder G/ { g1, g2, g3, g4 } last.
struct SourceLibrary {
    MacroLibrary lib;
    Loc f1, sub, f2, top1, top2, g, g3;
    SourceLibrary()
    {
        f1 = Folder(lib, u"F1");
        Macro(lib, u"m1", f1, 0x31);
        sub = Folder(lib, u"Sub", f1);
        Macro(lib, u"s1", sub, 0x32);
        Macro(lib, u"s2", sub, 0x33);
        Macro(lib, u"m2", f1, 0x34);
        f2 = Folder(lib, u"F2");
        Macro(lib, u"x1", f2, 0x35);
        top1 = Macro(lib, u"top1", Loc::None(), 0x36);
        top2 = Macro(lib, u"top2", Loc::None(), 0x37);
        g = Folder(lib, u"G");
        for (const char16_t* name : {u"g1", u"g2", u"g3", u"g4"}) {
            Loc l = Macro(lib, name, g, 0x38);
            if (std::u16string(name) == u"g3")
                g3 = l;
        }
        lib.NextMacroKeyIndex = 500;
    }
};

class MacroImportExportTest : public ::testing::Test {
protected:
    TempFolder dir;
    SourceLibrary source;
    MacroLibrary main;
    MacroLibrary staging;
    Loc loaded;

    std::u16string Export(MacroFileKind kind, const Loc& selection, const std::string& name = "x")
    {
        const std::u16string path = U16(dir / name);
        EXPECT_EQ(ExportToFile(kind, path, source.lib, selection), ExportResult::Written);
        return path;
    }
    // A file as exports of earlier versions wrote them, and as anyone may write one: the whole
    // library, with the stored selection naming the item the file is about.
    std::u16string WholeLibraryFile(const Loc& designated, const std::string& name = "whole")
    {
        const std::u16string path = U16(dir / name);
        EXPECT_TRUE(WriteMacroLibraryFile(path, source.lib, designated));
        return path;
    }
    ImportResult Import(MacroFileKind kind, const std::u16string& path, Loc& selection)
    {
        const ImportResult r = ImportFromFile(kind, path, main, staging, loaded, selection);
        EXPECT_EQ(staging.ListsInUse(), 0u);
        EXPECT_TRUE(staging.ItemAt(Loc::Level0(0))->IsFree());
        return r;
    }
};

} // namespace

TEST_F(MacroImportExportTest, ExportNamesAndStoredSelection)
{
    EXPECT_EQ(DefaultExportFileName(MacroFileKind::Macro, source.lib, source.top1), u"top1.mkf");
    EXPECT_EQ(DefaultExportFileName(MacroFileKind::Items, source.lib, source.f1), u"F1.mbf");
    EXPECT_EQ(DefaultExportFileName(MacroFileKind::Items, source.lib, Loc::None()), u"AllMacroKey.mbf");
    EXPECT_EQ(DefaultExportFileName(MacroFileKind::Items, source.lib, Loc::Level0(40)), u"AllMacroKey.mbf");
    EXPECT_EQ(MacroFileFilter(MacroFileKind::Macro), u"mkf file(*.mkf)|*.mkf||");
    EXPECT_EQ(MacroFileFilter(MacroFileKind::Items), u"mbf file(*.mbf)|*.mbf||");
    Loc slash;
    main.AddMacroKey(u"a/b", slash);
    EXPECT_EQ(DefaultExportFileName(MacroFileKind::Macro, main, slash), u"a_b.mkf");

    // A macro export needs a macro; what is written is that macro alone, selected.
    const std::u16string path = U16(dir / "m.mkf");
    EXPECT_EQ(ExportToFile(MacroFileKind::Macro, path, source.lib, source.f1), ExportResult::NothingToExport);
    EXPECT_EQ(ExportToFile(MacroFileKind::Macro, path, source.lib, Loc::None()), ExportResult::NothingToExport);
    EXPECT_FALSE(std::filesystem::exists(dir / "m.mkf"));
    const Loc s2 = Loc::Level2(0, 1, 1);
    ASSERT_EQ(ExportToFile(MacroFileKind::Macro, path, source.lib, s2), ExportResult::Written);
    MacroLibrary back;
    Loc stored;
    ASSERT_TRUE(ReadMacroLibraryFile(path, back, &stored));
    EXPECT_EQ(stored, Loc::Level0(0));
    EXPECT_EQ(Tree(back), std::vector<std::string>{"s2:M51x2a3"});
    EXPECT_EQ(ExportToFile(MacroFileKind::Items, U16(dir / "no/such/folder.mbf"), source.lib, Loc::None()),
              ExportResult::WriteFailed);
}

TEST_F(MacroImportExportTest, ExportCarriesTheChosenItemAlone)
{
    // Beside the source, the main library already holds a macro and a folder with a macro.
    auto existing = [](MacroLibrary& m) {
        Macro(m, u"keep");
        Macro(m, u"inner", Folder(m, u"Dest"), 0x42);
    };
    const std::vector<std::string> existingTree = {"keep:M65x4a3", "Dest:F", "Dest/inner:M66x5a3"};
    struct Case {
        const char* what;
        MacroFileKind kind;
        Loc selection;
        std::vector<std::string> file; // what the file holds
    };
    const Case cases[] = {
        {"a top-level macro", MacroFileKind::Macro, Loc::Level0(2), {"top1:M54x4a3"}},
        {"a macro two folders down", MacroFileKind::Macro, Loc::Level2(0, 1, 1), {"s2:M51x2a3"}},
        {"a macro as an item: not the ones after it", MacroFileKind::Items, Loc::Level1(4, 2), {"g3:M56x2a3"}},
        {"a top-level folder with its sub-folder", MacroFileKind::Items, Loc::Level0(0),
         {"F1:F", "F1/m1:M49x2a3", "F1/Sub:F", "F1/Sub/s1:M50x2a3", "F1/Sub/s2:M51x2a3", "F1/m2:M52x2a3"}},
        {"a second-level folder", MacroFileKind::Items, Loc::Level1(0, 1), {"Sub:F", "Sub/s1:M50x2a3", "Sub/s2:M51x2a3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string path = Export(c.kind, c.selection);

        MacroLibrary back;
        Loc stored;
        ASSERT_TRUE(ReadMacroLibraryFile(path, back, &stored));
        EXPECT_EQ(stored, Loc::Level0(0));
        EXPECT_EQ(Tree(back), c.file);
        // Each macro comes whole, identity included; the counter says nothing of the library's
        // other macros (the source's stands at 500).
        uint32_t highest = 0;
        back.ForEachNamedItem([&](const Loc&, const MacroItem& item) {
            if (!item.key)
                return;
            highest = std::max(highest, item.key->MacroKeyIndex);
            bool found = false;
            source.lib.ForEachNamedItem([&](const Loc&, const MacroItem& original) {
                if (original.key && original.MacroItemName == item.MacroItemName) {
                    EXPECT_EQ(*original.key, *item.key) << Narrow(item.MacroItemName);
                    found = true;
                }
            });
            EXPECT_TRUE(found) << Narrow(item.MacroItemName);
        });
        EXPECT_EQ(back.NextMacroKeyIndex, highest + 1);
        // Nothing else is in the file, not even a record the reader would pass over: it is
        // exactly what the library writer makes of what was read.
        EXPECT_EQ(ReadBytes(dir / "x"), Utf16Bytes(FormatMacroLibraryFile(back, Loc::Level0(0))));

        // Imported at the top level of a library that has items of its own.
        main.ClearLibrary();
        existing(main);
        Loc selection;
        ASSERT_EQ(Import(c.kind, path, selection), ImportResult::Imported);
        std::vector<std::string> expected = existingTree;
        expected.insert(expected.end(), c.file.begin(), c.file.end());
        EXPECT_EQ(Tree(main), expected);
        EXPECT_EQ(selection, Loc::Level0(2));
    }

    // A macro file into a folder of a library that has items.
    main.ClearLibrary();
    existing(main);
    Loc dest = Loc::Level0(1);
    ASSERT_EQ(Import(MacroFileKind::Macro, Export(MacroFileKind::Macro, Loc::Level2(0, 1, 1)), dest),
              ImportResult::Imported);
    EXPECT_EQ(Tree(main), (std::vector<std::string>{"keep:M65x4a3", "Dest:F", "Dest/inner:M66x5a3", "Dest/s2:M51x2a3"}));

    // With nothing selected an items export is the whole library, as the library file has it.
    const std::u16string all = Export(MacroFileKind::Items, Loc::None(), "all.mbf");
    WholeLibraryFile(Loc::None(), "library.mlf");
    EXPECT_EQ(ReadBytes(dir / "all.mbf"), ReadBytes(dir / "library.mlf"));
    main.ClearLibrary();
    Loc selection;
    ASSERT_EQ(Import(MacroFileKind::Items, all, selection), ImportResult::Imported);
    EXPECT_EQ(Tree(main), Tree(source.lib));
}

TEST_F(MacroImportExportTest, ImportItemsPlacement)
{
    struct Case {
        const char* what;
        Loc designated;                    // the file's stored selection
        std::function<Loc(MacroLibrary&)> destination; // builds the main library, returns S
        std::vector<std::string> expected;
        std::string selectedPath; // what the selection addresses afterwards ("" for none)
    };
    const Case cases[] = {
        {"whole library, nothing selected", Loc::None(), [](MacroLibrary&) { return Loc::None(); },
         {"F1:F", "F1/m1:M49x2a3", "F1/Sub:F", "F1/Sub/s1:M50x2a3", "F1/Sub/s2:M51x2a3", "F1/m2:M52x2a3",
          "F2:F", "F2/x1:M53x2a3", "top1:M54x4a3", "top2:M55x4a3", "G:F", "G/g1:M56x2a3", "G/g2:M56x2a3",
          "G/g3:M56x2a3", "G/g4:M56x2a3"},
         "G"},
        // A top-level folder into a top-level folder: the folder with its own macros (not its
        // sub-folder), then the top-level items after it.
        {"top-level folder into a folder", Loc::Level0(0),
         [](MacroLibrary& m) { Macro(m, u"keep"); return Folder(m, u"Dest"); },
         {"keep:M65x4a3", "Dest:F", "Dest/F1:F", "Dest/F1/m1:M49x2a3", "Dest/F1/m2:M52x2a3", "Dest/F2:F",
          "Dest/F2/x1:M53x2a3", "Dest/top1:M54x4a3", "Dest/top2:M55x4a3", "Dest/G:F", "Dest/G/g1:M56x2a3",
          "Dest/G/g2:M56x2a3", "Dest/G/g3:M56x2a3", "Dest/G/g4:M56x2a3"},
         "Dest/G"},
        // The same file with a macro selected: just that folder, at the top, whole.
        {"top-level folder, macro selected", Loc::Level0(0),
         [](MacroLibrary& m) { Loc f = Folder(m, u"Dest"); return Macro(m, u"inner", f); },
         {"Dest:F", "Dest/inner:M65x5a3", "F1:F", "F1/m1:M49x2a3", "F1/Sub:F", "F1/Sub/s1:M50x2a3",
          "F1/Sub/s2:M51x2a3", "F1/m2:M52x2a3"},
         "F1"},
        // Into a second-level folder: staged folders are skipped, macros come.
        {"top-level folder into a second-level folder", Loc::Level0(0),
         [](MacroLibrary& m) { Loc f = Folder(m, u"Dest"); return Folder(m, u"Deep", f); },
         {"Dest:F", "Dest/Deep:F", "Dest/Deep/top1:M54x4a3", "Dest/Deep/top2:M55x4a3"}, "Dest/Deep/top2"},
        // The third macro of a folder: it and the ones after it.
        {"third macro of a folder", Loc::Level1(4, 2), [](MacroLibrary&) { return Loc::None(); },
         {"g3:M56x2a3", "g4:M56x2a3"}, "g4"},
        {"third macro of a folder, into a folder", Loc::Level1(4, 2),
         [](MacroLibrary& m) { return Folder(m, u"Dest"); },
         {"Dest:F", "Dest/g3:M56x2a3", "Dest/g4:M56x2a3"}, "Dest/g4"},
        // A second-level folder into a top-level folder: it comes with its macros.
        {"second-level folder into a folder", Loc::Level1(0, 1),
         [](MacroLibrary& m) { return Folder(m, u"Dest"); },
         {"Dest:F", "Dest/Sub:F", "Dest/Sub/s1:M50x2a3", "Dest/Sub/s2:M51x2a3", "Dest/m2:M52x2a3"},
         "Dest/m2"},
        {"a level-2 macro, nothing selected", Loc::Level2(0, 1, 1), [](MacroLibrary&) { return Loc::None(); },
         {"s2:M51x2a3"}, "s2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.ClearLibrary();
        main.NextMacroKeyIndex = 1;
        const std::u16string path = WholeLibraryFile(c.designated);
        Loc selection = c.destination(main);
        const uint32_t counter = main.NextMacroKeyIndex;
        ASSERT_EQ(Import(MacroFileKind::Items, path, selection), ImportResult::Imported);
        EXPECT_EQ(loaded, c.designated);
        // "keep" and "inner" carry code 0x41 = 65 with their own repeat counts.
        EXPECT_EQ(Tree(main), c.expected);
        const MacroItem* selected = main.ItemAt(selection);
        std::string path8;
        if (selected && !selected->IsFree()) {
            // Rebuild the selected item's path from its location.
            Loc l0 = Loc::Level0(selection.stage0Index);
            path8 = Narrow(main.ItemAt(l0)->MacroItemName);
            if (selection.stage >= 1)
                path8 += "/" + Narrow(main.ItemAt(Loc::Level1(selection.stage0Index, selection.stage1Index))->MacroItemName);
            if (selection.stage == 2)
                path8 += "/" + Narrow(selected->MacroItemName);
        }
        EXPECT_EQ(path8, c.selectedPath);
        // New identities from the counter, none from the file (which starts at 500).
        main.ForEachNamedItem([&](const Loc&, const MacroItem& item) {
            if (item.key) {
                EXPECT_LT(item.key->MacroKeyIndex, main.NextMacroKeyIndex);
                EXPECT_LT(item.key->MacroKeyIndex, 500u);
            }
        });
        EXPECT_GE(main.NextMacroKeyIndex, counter);
    }
}

TEST_F(MacroImportExportTest, ImportMacro)
{
    const std::u16string file = Export(MacroFileKind::Macro, Loc::Level2(0, 1, 0), "s1.mkf");
    struct Case {
        const char* what;
        std::function<Loc(MacroLibrary&)> destination;
        ImportResult result;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing selected", [](MacroLibrary&) { return Loc::None(); }, ImportResult::Imported,
         {"s1:M50x2a3"}},
        {"a macro inside a folder selected: top level", [](MacroLibrary& m) { return Macro(m, u"in", Folder(m, u"D")); },
         ImportResult::Imported, {"D:F", "D/in:M65x2a3", "s1:M50x2a3"}},
        {"a folder selected: into it", [](MacroLibrary& m) { return Folder(m, u"D"); }, ImportResult::Imported,
         {"D:F", "D/s1:M50x2a3"}},
        {"the name is taken", [](MacroLibrary& m) { Macro(m, u"s1", Loc::None(), 0x70); return Loc::None(); },
         ImportResult::NameExists, {"s1:M112x2a3"}},
        // A name that differs only in letter case is another name.
        {"S1 is not s1", [](MacroLibrary& m) { Macro(m, u"S1", Loc::None(), 0x70); return Loc::None(); },
         ImportResult::Imported, {"S1:M112x2a3", "s1:M50x2a3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.ClearLibrary();
        Loc selection = c.destination(main);
        const Loc before = selection;
        const bool folder = main.ItemAt(selection) && main.ItemAt(selection)->IsFolder();
        EXPECT_EQ(Import(MacroFileKind::Macro, file, selection), c.result);
        EXPECT_EQ(Tree(main), c.expected);
        if (c.result == ImportResult::Imported) {
            ASSERT_TRUE(main.ItemAt(selection) && main.ItemAt(selection)->IsMacro());
            EXPECT_EQ(main.ItemAt(selection)->MacroItemName, u"s1");
            EXPECT_EQ(main.ItemAt(selection)->key->MacroKeyIndex, main.NextMacroKeyIndex - 1);
            if (folder) {
                EXPECT_EQ(main.ItemAt(before)->MacroItemFolderIsOpen, 1);
            }
        } else {
            EXPECT_EQ(selection, before);
        }
    }

    // Two imports of the same file: the second finds the name taken until the first is renamed.
    main.ClearLibrary();
    Loc selection;
    EXPECT_EQ(Import(MacroFileKind::Macro, file, selection), ImportResult::Imported);
    const uint32_t first = main.ItemAt(selection)->key->MacroKeyIndex;
    selection = Loc::None();
    EXPECT_EQ(Import(MacroFileKind::Macro, file, selection), ImportResult::NameExists);
    main.ItemAt(Loc::Level0(0))->MacroItemName = u"renamed";
    EXPECT_EQ(Import(MacroFileKind::Macro, file, selection), ImportResult::Imported);
    EXPECT_NE(main.ItemAt(selection)->key->MacroKeyIndex, first);
}

TEST_F(MacroImportExportTest, NameConflictsImportNothing)
{
    struct Case {
        const char* what;
        Loc designated;
        std::function<Loc(MacroLibrary&)> destination;
        ImportResult result;
    };
    const Case cases[] = {
        {"whole library, one top-level name taken", Loc::None(),
         [](MacroLibrary& m) { Macro(m, u"top2"); return Loc::None(); }, ImportResult::NameExists},
        {"a run of macros, the last name taken", Loc::Level1(4, 1),
         [](MacroLibrary& m) { Macro(m, u"g4"); return Loc::None(); }, ImportResult::NameExists},
        {"a folder whose name is taken in the destination folder", Loc::Level0(1),
         [](MacroLibrary& m) { Loc d = Folder(m, u"Dest"); Folder(m, u"F2", d); return d; },
         ImportResult::NameExists},
        {"a folder: only its own name is checked", Loc::Level0(0),
         [](MacroLibrary& m) { Loc d = Folder(m, u"Dest"); Macro(m, u"top1", d); return d; },
         ImportResult::Imported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main.ClearLibrary();
        const std::u16string path = WholeLibraryFile(c.designated);
        Loc selection = c.destination(main);
        const Loc before = selection;
        const std::vector<std::string> tree = Tree(main);
        EXPECT_EQ(Import(MacroFileKind::Items, path, selection), c.result);
        if (c.result == ImportResult::NameExists) {
            EXPECT_EQ(Tree(main), tree);
            EXPECT_EQ(selection, before);
            if (main.ItemAt(before)) {
                EXPECT_EQ(main.ItemAt(before)->MacroItemFolderIsOpen, 0);
            }
        }
    }
    // The last case: the checked folder went in; the later "top1" met its namesake and was left out, silently.
    const MacroItem* dest = main.ItemAt(Loc::Level0(0));
    ASSERT_TRUE(dest && dest->IsFolder());
    std::vector<std::string> tree = Tree(main);
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "Dest/top1:M65x4a3"), 1);
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "Dest/top1:M54x4a3"), 0);
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "Dest/top2:M55x4a3"), 1);
}

TEST_F(MacroImportExportTest, FilesThatCannotBeImportedImportNothing)
{
    // A good macro file to start from, and variants of it.
    const std::u16string good = Export(MacroFileKind::Macro, source.top1, "good.mkf");
    const Bytes bytes = ReadBytes(dir / "good.mkf");
    WriteBytes(dir / "half.mkf", Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2));
    WriteBytes(dir / "crlf.mkf", Utf16Bytes(u"[MacroLibrary]\r\nMacroKeyIndex=1\r\n"));
    WriteBytes(dir / "text.mkf", Bytes{'h', 'e', 'l', 'l', 'o'});
    WriteBytes(dir / "empty.mkf", Bytes{});
    Export(MacroFileKind::Items, Loc::None(), "nothing.mbf");
    Export(MacroFileKind::Items, source.f1, "folder.mbf");
    Export(MacroFileKind::Items, Loc::Level0(30), "free.mbf");
    Export(MacroFileKind::Items, Loc{7, 0, 0, 0}, "badstage.mbf");
    {
        MacroLibrary empty;
        ASSERT_TRUE(WriteMacroLibraryFile(U16(dir / "emptylib.mbf"), empty, Loc::None()));
    }

    struct Case {
        MacroFileKind kind;
        std::string file;
        ImportResult result;
    };
    const Case cases[] = {
        {MacroFileKind::Macro, "missing.mkf", ImportResult::NotALibraryFile},
        {MacroFileKind::Macro, "half.mkf", ImportResult::NotALibraryFile},
        {MacroFileKind::Macro, "crlf.mkf", ImportResult::NotALibraryFile},
        {MacroFileKind::Macro, "text.mkf", ImportResult::NotALibraryFile},
        {MacroFileKind::Macro, "empty.mkf", ImportResult::NotALibraryFile},
        {MacroFileKind::Items, "half.mkf", ImportResult::NotALibraryFile},
        // A macro import needs the stored selection to be a macro of the file.
        {MacroFileKind::Macro, "nothing.mbf", ImportResult::NothingDesignated},
        {MacroFileKind::Macro, "folder.mbf", ImportResult::NothingDesignated},
        {MacroFileKind::Macro, "free.mbf", ImportResult::NothingDesignated},
        {MacroFileKind::Items, "free.mbf", ImportResult::NothingDesignated},
        {MacroFileKind::Items, "badstage.mbf", ImportResult::NothingDesignated},
        {MacroFileKind::Items, "emptylib.mbf", ImportResult::NothingDesignated},
    };
    Macro(main, u"existing");
    const std::vector<std::string> tree = Tree(main);
    const uint32_t counter = main.NextMacroKeyIndex;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Loc selection = Loc::Level0(0);
        EXPECT_EQ(Import(c.kind, U16(dir / c.file), selection), c.result);
        EXPECT_EQ(Tree(main), tree);
        EXPECT_EQ(selection, Loc::Level0(0));
        EXPECT_EQ(main.NextMacroKeyIndex, counter);
    }
    Loc selection;
    EXPECT_EQ(Import(MacroFileKind::Macro, good, selection), ImportResult::Imported);
}

TEST_F(MacroImportExportTest, FullDestinationCreatesWhatFits)
{
    // 59 top-level items: of the whole library's five, only F1 (with everything in it) fits.
    for (int n = 0; n < 59; ++n)
    {
        std::u16string name = u"f__";
        name[1] = char16_t(u'A' + n % 26);
        name[2] = char16_t(u'a' + n / 26);
        Folder(main, name);
    }
    Loc selection;
    const std::u16string path = Export(MacroFileKind::Items, Loc::None());
    EXPECT_EQ(Import(MacroFileKind::Items, path, selection), ImportResult::Imported);
    EXPECT_EQ(main.ItemAt(Loc::Level0(59))->MacroItemName, u"F1");
    // The last add at the top level (G) created nothing, so the selection stays where it was.
    EXPECT_EQ(selection, Loc::None());
    // F2 could not be made: its macro x1 lands in the destination list, which is full as well.
    std::vector<std::string> tree = Tree(main);
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "F1/Sub/s2:M51x2a3"), 1);
    EXPECT_EQ(std::count(tree.begin(), tree.end(), "x1:M53x2a3"), 0);
}
