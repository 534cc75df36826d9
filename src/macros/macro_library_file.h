// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The macro library as a text file (CStdioFileEx: UTF-16LE, mark FF FE, LF line ends). The same
// format carries the library file and the macro export files; an export holds the exported
// item alone, and the stored selection of its header names that item.
//
//   [MacroLibrary]
//   MacroKeyIndex=<NextMacroKeyIndex, %d>
//   Select Locaton:stage=%d;stage0Index=%d;stage1Index=%d;stage2Index=%d;
//   then one record per named slot, level 0 first, then level 1, then level 2, each in slot order:
//   ++++++++MacroItemName=<name>
//   MacroItemLocation:stage=%d;stage0Index=%d;stage1Index=%d;stage2Index=%d;
//   MacroItemIsFolder=%d
//   MacroItemFolderIsOpen=%d
//   and for macros also MacroKeyIndex, MacroKeyLoopType, MacroKeyLoopNum, MacroActionNum,
//   MacroCommandActionNum (all %u) and "AllAction=" with the 336 actions as 8 hex digits each.
// Every line of a level-1 record starts with one tab, of a level-2 record with two.
//
// Reading goes by line position: the words before the first "=" and any leading tabs are not
// looked at, only the values after it.
//
// Two kinds of bad records, handled differently:
// - A record that breaks the line structure (a missing line, a line without a value, a location
//   line with fewer than four "=", an "AllAction" value that is not exactly 2688 characters long)
//   ends the reading: what was placed before stays, the record and the rest of the file are not
//   read, since nothing tells where the next record would start.
// - A well-formed record whose content is unusable or lies outside the library (an "AllAction"
//   character that is not a hexadecimal digit, stage not 0..2, an index outside 0..59, a folder
//   at level 2, "MacroActionNum" outside 0..336, "MacroCommandActionNum" outside 0..168, both as
//   written, before any narrowing) is skipped as a whole and the reading goes on with the next
//   record, so that one bad record does not cost the records after it (the next save writes
//   back only what was read).
// Either way the read reports failure, and nothing is ever written outside the library's slots.
//
// After the records are placed, every list is closed up (MacroLibrary::CloseGaps): a record for
// slot 2 of a list whose slot 1 no record filled ends in slot 1, with its children. The
// stored selection follows its item.

#include "core/stdio_file_ex.h"
#include "data/macro_types.h"
#include "macros/macro_library.h"

#include <cstdint>
#include <string>

namespace vexmo {

// dataFolder (ending in '/') + "config/MacroLibraryFile.mlf".
std::u16string MacroLibraryFilePath(const std::u16string& dataFolder);

// Writes the header with `storedSelection` and one record for every named slot of every level,
// replacing the file as a whole. False when the file cannot be created or a write fails; the
// file at `path` is then as it was.
bool WriteMacroLibraryFile(const std::u16string& path, const MacroLibrary& library,
                           const MacroLocation& storedSelection);
// What WriteMacroLibraryFile puts in the file, without the byte-order mark.
std::u16string FormatMacroLibraryFile(const MacroLibrary& library, const MacroLocation& storedSelection);

// Rebuilds `target` from the file. A file that cannot be opened changes nothing. Otherwise the
// target is cleared first (its NextMacroKeyIndex stays until the counter line is read) and, when
// `storedSelection` is given, it is set to no location and then to the header's stored
// selection once that line has been read. Items are placed where their records say, later
// records overwriting earlier ones for the same slot, and the lists then closed up (above).
// A library handed in holds a few macros to share; a file larger than this (thousands of the
// longest macros) is not read. The program's own library has no such limit.
inline constexpr std::uint64_t kMaxImportedLibraryBytes = 64u << 20;

// True only when the whole file was read
// and every record placed; see above for what happens to bad records. With `open`
// CStdioFileEx::Mode::ReadInput the file is one handed in (an import, a tool's input) and is
// read even when it is read-only, unless it is larger than kMaxImportedLibraryBytes.
bool ReadMacroLibraryFile(const std::u16string& path, MacroLibrary& target,
                          MacroLocation* storedSelection = nullptr,
                          CStdioFileEx::Mode open = CStdioFileEx::Mode::Read);
// The same from a file already open for reading, or bytes in memory (CStdioFileEx::OpenMemory).
bool ReadMacroLibrary(CStdioFileEx& file, MacroLibrary& target, MacroLocation* storedSelection = nullptr);

// MainMacroLibrary to the library file under DataFolder, with no stored selection.
bool SaveMainMacroLibrary();
// The library file under DataFolder into MainMacroLibrary; the stored selection is dropped.
// A file that exists but is not read whole is kept aside first (KeepUnreadableCopy), because the
// next save keeps only the part that was read.
bool LoadMainMacroLibrary();

} // namespace vexmo
