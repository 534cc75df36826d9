// SPDX-License-Identifier: GPL-2.0-or-later
// The settings reader on arbitrary bytes: no crash, no out-of-bounds access, and whatever it
// accepts formats and reads again to the same table.

#include "fuzz_input.h"

#include "core/stdio_file_ex.h"
#include "data/settings_store.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexmo;
    CStdioFileEx input;
    input.OpenMemory(data, size);
    SettingsStore store(u"/data/");
    if (!store.Read(input))
        return 0;
    const std::string bytes = fuzz::FileBytes(store.FileText());
    CStdioFileEx again;
    again.OpenMemory(bytes.data(), bytes.size());
    SettingsStore reread(u"/data/");
    if (!reread.Read(again))
        std::abort();
    for (int i = 0; i < kSettingsEntryCount; ++i) {
        if (reread.GetKey(i) != store.GetKey(i) || reread.GetValue(i) != store.GetValue(i))
            std::abort();
    }
    return 0;
}
