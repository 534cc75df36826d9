// SPDX-License-Identifier: GPL-2.0-or-later
// The language loader on an arbitrary choice file or text file: no crash, nothing stored
// outside the table, a file name within the data folder's config folder (and, with no language
// file of the code's own there, one of the two), and a font only ever one of the known faces.

#include "core/language_choice.h"
#include "core/language_texts.h"
#include "core/stdio_file_ex.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexmo;
    // The first byte picks which file the rest is: the choice file or the text file.
    if (size == 0)
        return 0;
    CStdioFileEx file;
    file.OpenMemory(data + 1, size - 1);
    if ((data[0] & 1) != 0) {
        const std::u16string name = LanguageFileName(u"/nonexistent-vexmo-data/", ReadLanguageCode(file));
        if (name != u"config/Lan_EN.txt" && name != u"config/Lan.txt")
            std::abort();
        return 0;
    }
    // The next two bits pick the language the texts are of.
    static constexpr std::u16string_view kCodes[] = {u"", u"EN", u"JA", u"KO"};
    const std::u16string_view code = kCodes[(data[0] >> 1) & 3];
    LanguageTable texts;
    UiFontChoice font{u"none", 0, 0};
    const int read = ReadLanguageTexts(file, 1.5f, texts, font, code);
    if (read == 1 && font.name != u"宋体" && font.name != u"Tahoma" && font.name != u"WenQuanYi Zen Hei")
        std::abort();
    if (read == 0 && font.name != u"none")
        std::abort();
    if (!texts[-1].empty() || !texts[500].empty())
        std::abort();
    return 0;
}
