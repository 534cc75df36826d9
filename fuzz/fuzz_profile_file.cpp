// SPDX-License-Identifier: GPL-2.0-or-later
// The profile file reader on arbitrary bytes: no crash, no access outside the record, and
// whatever it accepts formats as 93 lines and reads again to the same record.

#include "fuzz_input.h"

#include "core/stdio_file_ex.h"
#include "data/profile_file.h"
#include "data/profile_record.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexmo;
    CStdioFileEx input;
    input.OpenMemory(data, size);
    auto first = std::make_unique<ProfileRecord>();
    if (!ReadProfileRecord(*first, input))
        return 0;
    for (const KeySlot& slot : first->KeySlots) {
        if (slot.Macro.ActionCount > MacroKey::kMaxActions)
            std::abort();
    }

    const std::u16string text = FormatProfileFile(*first);
    if (std::count(text.begin(), text.end(), u'\n') != 93)
        std::abort();
    const std::string bytes = fuzz::FileBytes(text);
    CStdioFileEx again;
    again.OpenMemory(bytes.data(), bytes.size());
    auto second = std::make_unique<ProfileRecord>();
    if (!ReadProfileRecord(*second, again))
        std::abort();
    if (!(*second == *first))
        std::abort();
    return 0;
}
