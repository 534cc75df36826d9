// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The readers take their input from memory (CStdioFileEx::OpenMemory): no file is written per
// input, and what a reader accepted is formatted and read back the same way.

#include <string>
#include <string_view>

namespace vexmo::fuzz {

// The bytes of a file holding `text`: the mark FF FE, then the code units little-endian.
inline std::string FileBytes(std::u16string_view text)
{
    std::string bytes("\xFF\xFE", 2);
    bytes.reserve(2 + 2 * text.size());
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

} // namespace vexmo::fuzz
