// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_manager_rules.h"

#include "device/command_encoding.h"
#include "device/macro_download.h"
#include "macros/macro_library_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vexmo;

namespace {

using Loc = MacroLocation;

// Top: F/ { Sub/ { deep }, inF }  top
struct Fixture {
    // Fixture builds a small tree: folder F at Level0(0) holding folder Sub at Level1(0,0) and
    // macro inF at Level1(0,1), with macro deep at Level2(0,0,0) inside Sub and macro top at
    // Level0(1). Each member records where its item actually landed.
    MacroLibrary lib;
    Loc f, sub, deep, inF, top;
    Fixture()
    {
        Loc l;
        // AddFolder and AddMacroKey take the location by reference, read it as the selection and
        // overwrite it with the slot the new item took.
        lib.AddFolder(u"F", l);
        f = l;
        // A selected folder sends the new item into that folder's list. l must be reset here
        // because the call above moved it onto F.
        l = f;
        lib.AddFolder(u"Sub", l);
        sub = l;
        l = sub;
        lib.AddMacroKey(u"deep", l);
        deep = l;
        // l now points at deep, so it goes back to F to put inF beside Sub.
        l = f;
        lib.AddMacroKey(u"inF", l);
        inF = l;
        // No selection puts the macro in the top-level list, after F.
        l = Loc::None();
        lib.AddMacroKey(u"top", l);
        top = l;
    }
    // Dereferences key without a check, so it only works for locations that hold a macro.
    uint32_t IndexOf(const Loc& l) const { return lib.ItemAt(l)->key->MacroKeyIndex; }
};

} // namespace

TEST(MacroManagerRules, NewItems)
{
    struct Case {
        const char* what;
        std::u16string name;
        bool folder;
        // Pointer to a Fixture member, so each case picks its selection from the fresh Fixture
        // built for it.
        Loc Fixture::*selected; // nullptr: nothing selected
        ManagerNotice notice;
        Loc expectedSelection; // where the selection ends
        bool opensSelected;
    };
    // Worked example: F already holds Sub and inF, so a macro added with F selected lands at
    // Level1(0,2) and opens F. A folder with Sub selected is refused without a notice, yet Sub
    // still opens. A refused name or an empty name leaves the selection where it was and does not
    // open the folder.
    const Case cases[] = {
        {"macro into a selected folder", u"new", false, &Fixture::f, ManagerNotice::None, Loc::Level1(0, 2), true},
        {"macro with a macro in a folder selected: top", u"new", false, &Fixture::inF, ManagerNotice::None,
         Loc::Level0(2), false},
        {"macro into a second-level folder", u"new", false, &Fixture::sub, ManagerNotice::None, Loc::Level2(0, 0, 1),
         true},
        {"folder into a second-level folder: nothing, no notice", u"new", true, &Fixture::sub, ManagerNotice::None,
         Loc::Level1(0, 0), true},
        {"name taken in the folder", u"inF", false, &Fixture::f, ManagerNotice::NameExists, Loc::Level0(0), false},
        {"name taken at the top", u"F", true, nullptr, ManagerNotice::NameExists, Loc::None(), false},
        {"other case is another name", u"f", true, nullptr, ManagerNotice::None, Loc::Level0(2), false},
        {"empty name", u"", false, &Fixture::f, ManagerNotice::EmptyName, Loc::Level0(0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx;
        // A null member pointer means nothing is selected, which is Loc::None().
        Loc selection = c.selected ? fx.*c.selected : Loc::None();
        const Loc before = selection;
        const uint32_t counter = fx.lib.NextMacroKeyIndex;
        EXPECT_EQ(AddNamedItem(fx.lib, c.name, selection, c.folder), c.notice);
        EXPECT_EQ(selection, c.expectedSelection);
        // The open flag is only checked when the selection was a folder, because only folders open
        // on an add.
        if (c.selected && fx.lib.ItemAt(before)->IsFolder()) {
            EXPECT_EQ(fx.lib.ItemAt(before)->MacroItemFolderIsOpen, c.opensSelected ? 1 : 0);
        }
        // An item counts as created only when the notice is None and the selection moved. The
        // folder-under-Sub case has no notice but keeps the selection, so it counts as not
        // created.
        const bool created = c.notice == ManagerNotice::None && selection != before;
        // Only a new macro advances the library's identity counter. Folders take no identity.
        EXPECT_EQ(fx.lib.NextMacroKeyIndex, counter + (created && !c.folder ? 1 : 0));
        if (created) {
            EXPECT_EQ(fx.lib.ItemAt(selection)->MacroItemName, c.name);
        }
    }
}

TEST(MacroManagerRules, Rename)
{
    struct Case {
        const char* what;
        Loc Fixture::*selected;
        std::u16string name;
        ManagerNotice notice;
    };
    // Renaming to "\n" succeeds because the line break is stored as a space, and the result is not
    // empty. Names only clash within the item's own list, so inF may take the top-level name
    // "top".
    const Case cases[] = {
        {"a macro", &Fixture::top, u"renamed", ManagerNotice::None},
        {"a folder", &Fixture::sub, u"renamed", ManagerNotice::None},
        {"to a sibling's name", &Fixture::inF, u"Sub", ManagerNotice::NameExists},
        {"to a name elsewhere", &Fixture::inF, u"top", ManagerNotice::None},
        {"empty", &Fixture::top, u"", ManagerNotice::EmptyName},
        {"a line break only becomes a space", &Fixture::top, u"\n", ManagerNotice::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx;
        const Loc at = fx.*c.selected;
        const std::u16string before = fx.lib.ItemAt(at)->MacroItemName;
        EXPECT_EQ(RenameItem(fx.lib, at, c.name), c.notice);
        const MacroItem& item = *fx.lib.ItemAt(at);
        // A successful rename must equal the name in its stored form, which is why it is built
        // with MacroName rather than compared with the raw text.
        EXPECT_EQ(item.MacroItemName.str(), c.notice == ManagerNotice::None ? MacroName(c.name).str() : before);
        // For a macro, the key's own name must follow the item's name.
        if (item.key) {
            EXPECT_EQ(item.key->name, item.MacroItemName);
        }
    }
    Fixture fx;
    // Level0(9) is a free slot in this fixture, so it counts as no selection.
    EXPECT_EQ(RenameItem(fx.lib, Loc::Level0(9), u"x"), ManagerNotice::NothingSelected);
}

TEST(MacroManagerRules, DeleteChecksTheCurrentProfile)
{
    struct Case {
        const char* what;
        Loc Fixture::*selected;
        // The identity placed in key slot 3 of the profile. It is a function because identities
        // only exist once the Fixture has been built.
        std::function<uint32_t(const Fixture&)> used; // identity a button uses; 0 for none
        uint8_t keyType;
        ManagerNotice notice;
    };
    // A folder is blocked when any macro below it, even two levels down, is used by a button of
    // the given profile. An identity only counts while the slot's key type is KeyTypeMacro: with
    // type 0x10 the same identity does not block.
    const Case cases[] = {
        {"a folder holding a used macro two levels down", &Fixture::f, [](const Fixture& x) { return x.IndexOf(x.deep); },
         KeyTypeMacro, ManagerNotice::InUse},
        {"the used macro itself", &Fixture::deep, [](const Fixture& x) { return x.IndexOf(x.deep); }, KeyTypeMacro,
         ManagerNotice::InUse},
        {"a folder without it", &Fixture::f, [](const Fixture& x) { return x.IndexOf(x.top); }, KeyTypeMacro,
         ManagerNotice::None},
        {"a stale identity of a button that is no macro button", &Fixture::f,
         [](const Fixture& x) { return x.IndexOf(x.deep); }, 0x10, ManagerNotice::None},
        {"nothing used", &Fixture::sub, [](const Fixture&) { return 0u; }, KeyTypeMacro, ManagerNotice::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx;
        ProfileRecord profile;
        // KeyValue's first byte is the key type that decides whether the slot's MacroKeyIndex
        // counts as a macro reference.
        profile.KeySlots[3].KeyValue = {c.keyType, 0, 0};
        profile.KeySlots[3].MacroKeyIndex = c.used(fx);
        Loc selection = fx.*c.selected;
        const Loc before = selection;
        // CanDeleteItem only checks that something is selected. It passes for every item here,
        // whatever the profile holds.
        EXPECT_EQ(CanDeleteItem(fx.lib, selection), ManagerNotice::None);
        // DeleteConfirmedItem is where the profile is checked. On InUse nothing is deleted and the
        // selection stays.
        EXPECT_EQ(DeleteConfirmedItem(fx.lib, selection, &profile), c.notice);
        if (c.notice == ManagerNotice::InUse) {
            EXPECT_EQ(selection, before);
            EXPECT_FALSE(fx.lib.ItemAt(before)->IsFree());
            // Another profile (none using it) lets it go.
            ProfileRecord other;
            // A profile with no macro buttons releases the same item, so the refusal depends only
            // on the profile passed in.
            EXPECT_EQ(DeleteConfirmedItem(fx.lib, selection, &other), ManagerNotice::None);
        }
        // Every successful delete clears the selection to None.
        EXPECT_EQ(selection, Loc::None());
    }
    Fixture fx;
    // Level0(5) is an empty slot in the fixture. Free slots are reported like no selection at all.
    Loc none = Loc::None(), free = Loc::Level0(5);
    EXPECT_EQ(CanDeleteItem(fx.lib, none), ManagerNotice::NothingSelected);
    EXPECT_EQ(CanDeleteItem(fx.lib, free), ManagerNotice::NothingSelected);
    EXPECT_EQ(DeleteConfirmedItem(fx.lib, free, nullptr), ManagerNotice::NothingSelected);
}

TEST(MacroManagerRules, CheckpointSeesEditsAndPutsTheLibraryBack)
{
    struct Case {
        const char* what;
        std::function<void(Fixture&)> edit;
        bool differs;
    };
    // Differs ignores a folder's open flag and the identity counter. It only sees changes that
    // persist in content: items, names, actions, loop mode and repeat count. An action inserted
    // and then deleted leaves no difference, because deletion clears the freed slot.
    const Case cases[] = {
        {"nothing", [](Fixture&) {}, false},
        {"a folder opened and closed", [](Fixture& x) { x.lib.ItemAt(x.f)->MacroItemFolderIsOpen = 1; }, false},
        {"a macro made and deleted again",
         [](Fixture& x) {
             // Adding then deleting advances NextMacroKeyIndex, yet Differs must still report no
             // change.
             Loc at = Loc::None();
             x.lib.AddMacroKey(u"brief", at);
             x.lib.DeleteItem(at);
         },
         false},
        {"an action added and deleted again",
         [](Fixture& x) {
             // The macro at top starts with no actions, so inserting at 0 and deleting at 0
             // returns it to empty.
             MacroKey& key = *x.lib.ItemAt(x.top)->key;
             key.InsertAction(0, MacroAction::Key(0x41, false));
             key.DeleteAction(0);
         },
         false},
        {"a macro deep in a folder deleted", [](Fixture& x) { x.lib.DeleteItem(x.deep); }, true},
        {"a folder deleted with all below", [](Fixture& x) { x.lib.DeleteItem(x.f); }, true},
        {"a macro added",
         [](Fixture& x) {
             // With Sub selected the new macro goes into Sub's list at Level2(0,0,1).
             Loc at = x.sub;
             x.lib.AddMacroKey(u"new", at);
         },
         true},
        {"a folder renamed", [](Fixture& x) { RenameItem(x.lib, x.sub, u"Other"); }, true},
        {"an action added", [](Fixture& x) { x.lib.ItemAt(x.deep)->key->InsertAction(0, MacroAction::Delay(5)); },
         true},
        {"a delay changed",
         [](Fixture& x) {
             // The delay is inserted, then changed from 5 to 6, so the checkpoint sees a new
             // action either way.
             x.lib.ItemAt(x.inF)->key->InsertAction(0, MacroAction::Delay(5));
             x.lib.ItemAt(x.inF)->key->SetAction(0, MacroAction::Delay(6));
         },
         true},
        {"a loop mode changed", [](Fixture& x) { x.lib.ItemAt(x.top)->key->MacroKeyLoopType = 4; }, true},
        {"a repeat count changed", [](Fixture& x) { x.lib.ItemAt(x.top)->key->MacroKeyLoopNum = 9; }, true},
        {"the library emptied", [](Fixture& x) { x.lib.ClearLibrary(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx;
        // Gives deep an action before the checkpoint, so restoring must bring actions back as well
        // as items.
        fx.lib.ItemAt(fx.deep)->key->InsertAction(0, MacroAction::Key(0x42, false));
        const LibraryCheckpoint checkpoint(fx.lib);
        const uint32_t deepIndex = fx.IndexOf(fx.deep);
        c.edit(fx);
        EXPECT_EQ(checkpoint.Differs(fx.lib), c.differs);
        // Captured after the edit, because Restore must leave the counter where the edits left it.
        const uint32_t counter = fx.lib.NextMacroKeyIndex;

        checkpoint.Restore(fx.lib);
        EXPECT_FALSE(checkpoint.Differs(fx.lib));
        // Item for item as it was, identities included, folders shut as they were; only the
        // counter stays where the edits took it.
        EXPECT_EQ(fx.lib.NextMacroKeyIndex, counter);
        // A freshly built copy with the same action and counter serves as the reference. Comparing
        // the formatted file text compares every item, flag and identity at once.
        Fixture original;
        original.lib.ItemAt(original.deep)->key->InsertAction(0, MacroAction::Key(0x42, false));
        original.lib.NextMacroKeyIndex = counter;
        EXPECT_EQ(FormatMacroLibraryFile(fx.lib, Loc::None()), FormatMacroLibraryFile(original.lib, Loc::None()));
        // The restored macro keeps its identity, so it can still be found by the index it had
        // before the edit.
        EXPECT_EQ(FindLibraryMacro(fx.lib, deepIndex), fx.deep);
    }
}

TEST(MacroManagerRules, TreeMenuItems)
{
    Fixture fx;
    // No selection, or a free slot such as Level0(7), gives the same reduced set of ids.
    EXPECT_EQ(TreeMenuItemIds(fx.lib, Loc::None()), (std::vector<int>{1, 2, 4, 7, 8}));
    EXPECT_EQ(TreeMenuItemIds(fx.lib, Loc::Level0(7)), (std::vector<int>{1, 2, 4, 7, 8}));
    // A macro gives all ids 1 to 8, at any depth: top and deep give the same list.
    EXPECT_EQ(TreeMenuItemIds(fx.lib, fx.top), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(TreeMenuItemIds(fx.lib, fx.deep), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // A folder gives every id except 3.
    EXPECT_EQ(TreeMenuItemIds(fx.lib, fx.sub), (std::vector<int>{1, 2, 4, 5, 6, 7, 8}));
}

TEST(MacroManagerRules, LoopModesAndCountBox)
{
    struct Case {
        uint8_t loopType;
        uint32_t bits;
        CountBox::Show show;
    };
    // Loop type 1 maps to the once radio and 4 to the held radio. Both hide the count box. Type 2
    // maps to the count radio and shows MacroKeyLoopNum as text. Types 3 and 0 map to no radio bit
    // and leave the box unchanged.
    const Case cases[] = {
        {1, kRadioLoopOnce, CountBox::Show::Hide},
        {4, kRadioLoopHeld, CountBox::Show::Hide},
        {2, kRadioLoopCount, CountBox::Show::Text},
        {3, 0, CountBox::Show::Unchanged},
        {0, 0, CountBox::Show::Unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loopType);
        MacroKey macro(u"M");
        macro.MacroKeyLoopType = c.loopType;
        // 37 makes the count text visible and distinct in the Show::Text case.
        macro.MacroKeyLoopNum = 37;
        EXPECT_EQ(RadioBitsForLoop(&macro), c.bits);
        if (c.bits) {
            EXPECT_EQ(LoopTypeFromRadio(c.bits | 0x1), c.loopType);
        }
        const CountBox box = CountBoxFor(&macro);
        EXPECT_EQ(box.show, c.show);
        EXPECT_EQ(box.text, c.show == CountBox::Show::Text ? u"37" : u"");
    }
    // Without a macro, no radio is set and the count box is hidden.
    EXPECT_EQ(RadioBitsForLoop(nullptr), 0u);
    EXPECT_EQ(CountBoxFor(nullptr).show, CountBox::Show::Hide);
    EXPECT_EQ(LoopTypeFromRadio(0x1), std::nullopt);
}
