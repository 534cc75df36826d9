// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Exporting macros and items to files of the library format, and importing them back into the
// main library through the staging library.
//
// An export file holds the selected item alone (a folder with everything in it) as the first
// top-level item, and the stored selection of its header points at it; with nothing selected
// (".mbf" only) it holds the whole library and the selection as it was. An import
// reads the file into the staging library, copies the designated items to where the manager's
// selection leads, and empties the staging library again, whatever happened. Imported macros get
// new identities from the main library's counter; the ones in the file are not used.
//
// The file dialogs are the caller's: these functions take the chosen path.

#include "data/macro_types.h"
#include "macros/macro_library.h"

#include <string>

namespace vexmo {

enum class MacroFileKind {
    Macro, // ".mkf": one macro
    Items, // ".mbf": an item (a folder with its contents), or the whole library; an import
           // also takes the items after a designated macro, as files of earlier versions hold them
};

// What the file dialogs show for a kind: the filter text and the default extension.
std::u16string MacroFileFilter(MacroFileKind kind);
std::u16string MacroFileExtension(MacroFileKind kind);

// The name the save dialog proposes: the selected macro's (item's) name with the extension, or
// "AllMacroKey.mbf" for items with nothing selected. Characters a file name cannot hold ("/" and
// NUL) become "_".
std::u16string DefaultExportFileName(MacroFileKind kind, const MacroLibrary& library,
                                     const MacroLocation& selection);

enum class ExportResult {
    Written,
    NothingToExport, // a macro export without a selected macro
    WriteFailed,
};

// Writes the selected item (with its contents) as the file's only item and stored selection,
// or, when the selection names no item, the whole library with `selection` as the stored
// selection. A macro export needs a selected macro.
ExportResult ExportToFile(MacroFileKind kind, const std::u16string& path,
                          const MacroLibrary& library, const MacroLocation& selection);

enum class ImportResult {
    Imported,          // the designated items were added (those that found room)
    NameExists,        // a designated item's name is taken at the destination: nothing imported
    NotALibraryFile,   // unreadable, of another format, or not read whole: nothing imported
    NothingDesignated, // the file names no item that this kind of import can take
};

// Imports the file into `library` at the place `selection` (the manager's selection) leads to.
// `staging` is emptied before and after; `loadedSelection` receives the file's stored
// selection. Afterwards `selection` addresses the item to select: the last item created at the
// destination level, or the unchanged selection when none was. A selected folder is opened when
// the import goes ahead (past the name check).
ImportResult ImportFromFile(MacroFileKind kind, const std::u16string& path, MacroLibrary& library,
                            MacroLibrary& staging, MacroLocation& loadedSelection,
                            MacroLocation& selection);

} // namespace vexmo
