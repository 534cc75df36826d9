// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/language_texts.h"

#include "core/language_choice.h"
#include "core/process_values.h"
#include "core/stdio_file_ex.h"
#include "core/text_format.h"

#include <algorithm>

namespace vexmo {

LanguageTable LanguageTexts;
std::u16string UiFontName = u"宋体";
int UiFontSize = 12;
int UiFontCharset = 134;

namespace {

constexpr char16_t kHeader[] = u"[Setting]";

bool ValidIndex(int index)
{
    return index >= 0 && index < kLanguageTextCount;
}

} // namespace

const std::u16string& LanguageTable::operator[](int index) const
{
    static const std::u16string empty;
    return ValidIndex(index) ? texts_[static_cast<std::size_t>(index)] : empty;
}

void LanguageTable::Set(int index, std::u16string text)
{
    if (ValidIndex(index))
        texts_[static_cast<std::size_t>(index)] = std::move(text);
}

namespace {

// A code that can be part of a file name: nothing that could name another folder or file.
bool FileNameCode(std::u16string_view code)
{
    return !code.empty() && code.size() <= 16 &&
           std::all_of(code.begin(), code.end(), [](char16_t c) {
               return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
           });
}

} // namespace

std::u16string LanguageFileName(const std::u16string& dataFolder, std::u16string_view code)
{
    if (code == u"EN")
        return u"config/Lan_EN.txt";
    if (code == u"ZH")
        return u"config/Lan.txt";
    if (FileNameCode(code)) {
        std::u16string own = u"config/Lan_";
        own += code;
        own += u".txt";
        if (!PathIsMissing(dataFolder + own))
            return own;
    }
    return IsKnownLanguageCode(code) ? u"config/Lan_EN.txt" : u"config/Lan.txt";
}

UiFontChoice ChooseUiFont(const std::u16string& entry0, float uiScale, std::u16string_view code)
{
    // The scale comes from the screen size and is 1, 1.5 or 2; anything else must not turn into
    // a nonsensical (or, for NaN, undefined) font height.
    if (!(uiScale > 0.0f && uiScale <= 16.0f))
        uiScale = 1.0f;
    if (entry0 == u"中文")
        return {u"宋体", static_cast<int>(uiScale * 12.0f), 134};
    if (code == u"JA" || code == u"KO")
        return {u"WenQuanYi Zen Hei", static_cast<int>(uiScale * 12.0f), code == u"JA" ? 128 : 129};
    return {u"Tahoma", static_cast<int>(uiScale * 16.0f), 1};
}

int LoadLanguage(const std::u16string& dataFolder, float uiScale, LanguageTable& texts, UiFontChoice& font)
{
    const std::u16string code = ReadLanguageCode(dataFolder);

    CStdioFileEx file;
    const std::u16string name = LanguageFileName(dataFolder, code);
    if (!file.Open(dataFolder + name, CStdioFileEx::Mode::Read))
        return 0;
    // The font goes with the texts read: a code that fell back to English gets English's.
    const bool own = name == u"config/Lan_" + code + u".txt";
    return ReadLanguageTexts(file, uiScale, texts, font, own ? std::u16string_view(code) : std::u16string_view());
}

int ReadLanguageTexts(CStdioFileEx& file, float uiScale, LanguageTable& texts, UiFontChoice& font,
                      std::u16string_view code)
{
    std::u16string line;
    if (!file.ReadString(line) || line != kHeader)
        return 0;

    while (file.ReadString(line)) {
        const auto equals = line.find(u'=');
        if (equals == std::u16string::npos || equals == 0 || equals + 1 == line.size())
            return 0;
        // ParseDecimal saturates, so an index too long for int still lands outside the table.
        texts.Set(ParseDecimal(std::u16string_view(line).substr(0, equals)), line.substr(equals + 1));
    }

    font = ChooseUiFont(texts[0], uiScale, code);
    return 1;
}

int LoadLanguage()
{
    UiFontChoice font{UiFontName, UiFontSize, UiFontCharset};
    const int result = LoadLanguage(DataFolder, UiScale, LanguageTexts, font);
    UiFontName = std::move(font.name);
    UiFontSize = font.size;
    UiFontCharset = font.charset;
    return result;
}

} // namespace vexmo
