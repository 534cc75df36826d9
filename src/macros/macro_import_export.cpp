// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_import_export.h"

#include "macros/macro_library_file.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vexmo {

namespace {

constexpr int kListSize = MacroLocation::kListSize;

// The location of slot n of the list that `parent` heads (the top-level list for no location).
MacroLocation ChildLocation(const MacroLocation& parent, int n)
{
    if (parent.IsNone())
        return MacroLocation::Level0(n);
    if (parent.stage == 0)
        return MacroLocation::Level1(parent.stage0Index, n);
    return MacroLocation::Level2(parent.stage0Index, parent.stage1Index, n);
}

// The list that holds `location`, as its parent's location, and the slot in it.
MacroLocation ParentOf(const MacroLocation& location)
{
    if (location.stage == 1)
        return MacroLocation::Level0(location.stage0Index);
    if (location.stage == 2)
        return MacroLocation::Level1(location.stage0Index, location.stage1Index);
    return MacroLocation::None();
}

int SlotOf(const MacroLocation& location)
{
    return location.stage == 0 ? location.stage0Index
           : location.stage == 1 ? location.stage1Index
                                 : location.stage2Index;
}

// The named items of a staged list from slot `from` up to its first free slot.
std::vector<MacroLocation> RunFrom(const MacroLibrary& staging, const MacroLocation& parent, int from)
{
    std::vector<MacroLocation> out;
    for (int n = from; n < kListSize; ++n) {
        const MacroLocation location = ChildLocation(parent, n);
        const MacroItem* item = staging.ItemAt(location);
        if (!item || item->IsFree())
            break;
        out.push_back(location);
    }
    return out;
}

std::vector<MacroLocation> ChildrenOf(const MacroLibrary& staging, const MacroLocation& folder)
{
    if (folder.stage >= 2)
        return {};
    return RunFrom(staging, folder, 0);
}

bool IsFolderAt(const MacroLibrary& library, const MacroLocation& location)
{
    const MacroItem* item = library.ItemAt(location);
    return item && item->IsFolder();
}

// Adds a macro named like the staged one where `where` leads and copies its content into it.
AddResult ImportMacro(MacroLibrary& library, const MacroItem& staged, MacroLocation& where)
{
    const AddResult result = library.AddMacroKey(staged.MacroItemName, where);
    if (result == AddResult::Added && staged.key)
        if (MacroItem* created = library.ItemAt(where); created && created->key)
            CopyMacroContent(*staged.key, *created->key);
    return result;
}

class ItemImporter {
public:
    ItemImporter(MacroLibrary& library, const MacroLibrary& staging)
        : library_(library), staging_(staging)
    {
    }

    // The macros directly inside a staged folder, into `where` (the new folder, or the
    // destination when the folder could not be made).
    void MacrosOf(const MacroLocation& stagedFolder, const MacroLocation& where)
    {
        for (const MacroLocation& child : ChildrenOf(staging_, stagedFolder)) {
            const MacroItem& item = *staging_.ItemAt(child);
            if (!item.IsMacro())
                continue;
            MacroLocation target = where;
            ImportMacro(library_, item, target);
        }
    }

    // A staged folder with all its contents (a sub-folder with its macros) at `where`.
    AddResult WholeFolder(const MacroLocation& stagedFolder, MacroLocation& where)
    {
        const AddResult result = library_.AddFolder(staging_.ItemAt(stagedFolder)->MacroItemName, where);
        for (const MacroLocation& child : ChildrenOf(staging_, stagedFolder)) {
            const MacroItem& item = *staging_.ItemAt(child);
            MacroLocation target = where;
            if (item.IsMacro()) {
                ImportMacro(library_, item, target);
            } else if (item.IsFolder()) {
                library_.AddFolder(item.MacroItemName, target);
                MacrosOf(child, target);
            }
        }
        return result;
    }

private:
    MacroLibrary& library_;
    const MacroLibrary& staging_;
};

ImportResult ImportMacroFile(MacroLibrary& library, const MacroLibrary& staging,
                             const MacroLocation& designated, MacroLocation& selection)
{
    const MacroItem* staged = staging.ItemAt(designated);
    if (!staged || !staged->IsMacro())
        return ImportResult::NothingDesignated;
    const MacroLocation destination = selection;
    if (library.NameExistsAtTarget(staged->MacroItemName, destination))
        return ImportResult::NameExists;
    if (MacroItem* folder = library.ItemAt(destination); folder && folder->IsFolder())
        folder->MacroItemFolderIsOpen = 1;
    ImportMacro(library, *staged, selection);
    return ImportResult::Imported;
}

ImportResult ImportItemsFile(MacroLibrary& library, const MacroLibrary& staging,
                             const MacroLocation& designated, MacroLocation& selection)
{
    // The run of staged items the file is about, and which of them must not clash by name.
    std::vector<MacroLocation> run;
    std::vector<MacroLocation> candidates;
    if (designated.IsNone()) {
        run = RunFrom(staging, MacroLocation::None(), 0);
        candidates = run;
    } else {
        const MacroItem* item = staging.ItemAt(designated);
        if (!item || item->IsFree())
            return ImportResult::NothingDesignated;
        run = RunFrom(staging, ParentOf(designated), SlotOf(designated));
        candidates = item->IsFolder() ? std::vector<MacroLocation>{designated} : run;
    }
    if (run.empty())
        return ImportResult::NothingDesignated;

    const MacroLocation destination = selection;
    for (const MacroLocation& candidate : candidates)
        if (library.NameExistsAtTarget(staging.ItemAt(candidate)->MacroItemName, destination))
            return ImportResult::NameExists;

    ItemImporter importer(library, staging);
    MacroLocation lastAdded = destination;
    auto note = [&](AddResult result, const MacroLocation& where) {
        lastAdded = result == AddResult::Added ? where : destination;
    };

    if (IsFolderAt(library, destination)) {
        library.ItemAt(destination)->MacroItemFolderIsOpen = 1;
        for (const MacroLocation& location : run) {
            const MacroItem& item = *staging.ItemAt(location);
            MacroLocation where = destination;
            if (item.IsMacro()) {
                note(ImportMacro(library, item, where), where);
            } else if (item.IsFolder() && destination.stage == 0) {
                // Into a top-level folder a staged folder comes with the macros directly in it;
                // deeper folders have no level left to go to.
                const AddResult result = library.AddFolder(item.MacroItemName, where);
                importer.MacrosOf(location, where);
                note(result, where);
            }
        }
    } else {
        for (const MacroLocation& location : candidates) {
            const MacroItem& item = *staging.ItemAt(location);
            MacroLocation where = destination;
            if (item.IsMacro()) {
                note(ImportMacro(library, item, where), where);
            } else if (item.IsFolder()) {
                const AddResult result = importer.WholeFolder(location, where);
                note(result, where);
            }
        }
    }
    selection = lastAdded;
    return ImportResult::Imported;
}

// Copies the item at `from` in `source`, with everything below it, to `to` in `target`. The
// children keep their slot numbers: a gap stays a gap, which the reader closes up as it does
// for any file.
void CopyItemTree(const MacroLibrary& source, const MacroLocation& from, MacroLibrary& target,
                  const MacroLocation& to)
{
    const MacroItem& item = *source.ItemAt(from);
    if (item.IsFolder()) {
        target.SetFolderItemAt(to, item.MacroItemName, item.MacroItemFolderIsOpen);
        for (int n = 0; n < kListSize; ++n) {
            const MacroLocation child = ChildLocation(from, n);
            if (const MacroItem* below = source.ItemAt(child); below && !below->IsFree())
                CopyItemTree(source, child, target, ChildLocation(to, n));
        }
        return;
    }
    // A named slot that is no folder is a macro; one that lost its key goes as the empty macro
    // the library file would write for it.
    target.SetMacroItemAt(to, item.MacroItemName,
                          item.key ? std::make_unique<MacroKey>(*item.key)
                                   : std::make_unique<MacroKey>(item.MacroItemName));
}

// A library of the one item at `selection`, moved to the first top-level slot, where the stored
// selection of its file then points. A folder keeps its depth below it, so a second-level
// folder's macros come up one level with it and nothing ever goes deeper than it was. Its
// counter is the one just above the identities it holds, so the file tells nothing of how many
// macros the rest of the library has.
std::unique_ptr<MacroLibrary> LibraryOfItem(const MacroLibrary& library, const MacroLocation& selection)
{
    auto alone = std::make_unique<MacroLibrary>();
    CopyItemTree(library, selection, *alone, MacroLocation::Level0(0));
    alone->ForEachNamedItem([&alone](const MacroLocation&, const MacroItem& item) {
        if (item.key && item.key->MacroKeyIndex >= alone->NextMacroKeyIndex &&
            item.key->MacroKeyIndex != UINT32_MAX)
            alone->NextMacroKeyIndex = item.key->MacroKeyIndex + 1;
    });
    return alone;
}

std::u16string ForFileName(const std::u16string& name)
{
    std::u16string out = name;
    for (char16_t& c : out)
        if (c == u'/' || c == u'\0')
            c = u'_';
    return out;
}

} // namespace

std::u16string MacroFileFilter(MacroFileKind kind)
{
    return kind == MacroFileKind::Macro ? u"mkf file(*.mkf)|*.mkf||" : u"mbf file(*.mbf)|*.mbf||";
}

std::u16string MacroFileExtension(MacroFileKind kind)
{
    return kind == MacroFileKind::Macro ? u"mkf" : u"mbf";
}

std::u16string DefaultExportFileName(MacroFileKind kind, const MacroLibrary& library,
                                     const MacroLocation& selection)
{
    const MacroItem* item = library.ItemAt(selection);
    const bool usable = item && (kind == MacroFileKind::Macro ? item->IsMacro() : !item->IsFree());
    if (!usable)
        return kind == MacroFileKind::Macro ? u".mkf" : u"AllMacroKey.mbf";
    return ForFileName(item->MacroItemName) + u"." + MacroFileExtension(kind);
}

ExportResult ExportToFile(MacroFileKind kind, const std::u16string& path,
                          const MacroLibrary& library, const MacroLocation& selection)
{
    const MacroItem* item = library.ItemAt(selection);
    if (kind == MacroFileKind::Macro && (!item || !item->IsMacro()))
        return ExportResult::NothingToExport;
    // A file made to share one item must not carry the user's other macros (their recorded
    // keystrokes included) along with it.
    bool written = false;
    if (item && !item->IsFree())
        written = WriteMacroLibraryFile(path, *LibraryOfItem(library, selection), MacroLocation::Level0(0));
    else
        written = WriteMacroLibraryFile(path, library, selection);
    return written ? ExportResult::Written : ExportResult::WriteFailed;
}

ImportResult ImportFromFile(MacroFileKind kind, const std::u16string& path, MacroLibrary& library,
                            MacroLibrary& staging, MacroLocation& loadedSelection,
                            MacroLocation& selection)
{
    staging.ClearLibrary();
    ImportResult result = ImportResult::NotALibraryFile;
    // Only a file read whole is imported: a file cut short would bring in part of an item run.
    if (ReadMacroLibraryFile(path, staging, &loadedSelection, CStdioFileEx::Mode::ReadInput))
        result = kind == MacroFileKind::Macro
                     ? ImportMacroFile(library, staging, loadedSelection, selection)
                     : ImportItemsFile(library, staging, loadedSelection, selection);
    staging.ClearLibrary();
    return result;
}

} // namespace vexmo
