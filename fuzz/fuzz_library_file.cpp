// SPDX-License-Identifier: GPL-2.0-or-later
// The macro library reader on arbitrary bytes: no crash, nothing written outside the library,
// and whatever it placed (also from a file it gave up on halfway) formats and reads again,
// completely, to the same library and stored selection.
//
// The library is compared through its text: the writer puts every named slot with all its
// fields into the file, so two libraries are equal exactly when they format the same.

#include "fuzz_input.h"

#include "core/stdio_file_ex.h"
#include "macros/macro_library.h"
#include "macros/macro_library_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexmo;
    static MacroLibrary library;

    CStdioFileEx input;
    input.OpenMemory(data, size);
    library.NextMacroKeyIndex = 1;
    MacroLocation selection = MacroLocation::Level0(1);
    ReadMacroLibrary(input, library, &selection);
    const std::u16string first = FormatMacroLibraryFile(library, selection);

    const std::string bytes = fuzz::FileBytes(first);
    CStdioFileEx again;
    again.OpenMemory(bytes.data(), bytes.size());
    library.NextMacroKeyIndex = 1;
    MacroLocation selectionAgain = MacroLocation::Level0(2);
    if (!ReadMacroLibrary(again, library, &selectionAgain))
        std::abort();
    if (selectionAgain != selection)
        std::abort();
    if (FormatMacroLibraryFile(library, selectionAgain) != first)
        std::abort();
    // Nothing kept from one input to the next: libFuzzer runs an input a second time to look
    // for leaks whenever it ends with more allocations than it started with.
    library.ClearLibrary();
    return 0;
}
