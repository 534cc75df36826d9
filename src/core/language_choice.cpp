// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/language_choice.h"

#include "core/stdio_file_ex.h"

#include <algorithm>

namespace vexmo {

namespace {

// The header line is both read and written, and it must match exactly.
constexpr char16_t kHeader[] = u"[ChangeLanguage]";

char AsciiLower(char c)
{
    // ASCII-only lowering keeps the match independent of the C library's locale.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::u16string LanguageChoicePath(const std::u16string& dataFolder)
{
    return dataFolder + u"config/LanSetting.ini";
}

std::u16string ReadLanguageCode(const std::u16string& dataFolder)
{
    CStdioFileEx file;
    if (!file.Open(LanguageChoicePath(dataFolder), CStdioFileEx::Mode::Read))
        return {};
    return ReadLanguageCode(file);
}

std::u16string ReadLanguageCode(CStdioFileEx& file)
{
    std::u16string line;
    if (!file.ReadString(line))
        return {};
    // A file whose first line is not the header holds the code itself on that line.
    if (line != kHeader)
        return line;
    if (!file.ReadString(line))
        return kHeader;
    const auto equals = line.find(u'=');
    // For "Language=DE", equals is 8 and "DE" is returned. "=DE" and "Language=" come back whole.
    if (equals == std::u16string::npos || equals == 0 || equals + 1 == line.size())
        return line;
    return line.substr(equals + 1);
}

std::string_view MessagesLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang)
{
    if (!lcAll.empty())
        return lcAll;
    if (!lcMessages.empty())
        return lcMessages;
    return lang;
}

bool IsKnownLanguageCode(std::u16string_view code)
{
    for (const KnownLanguage& known : kKnownLanguages) {
        if (known.code == code)
            return true;
    }
    return false;
}

std::u16string LanguageCodeForLocale(std::string_view locale)
{
    // For "de_AT.UTF-8@euro" the first separator is at 2, giving "de". "C" has no separator, stays
    // "C", matches nothing and gets "EN"; so does "".
    const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    for (const KnownLanguage& known : kKnownLanguages) {
        const std::string_view want = known.localeLanguage;
        // Only the locale side is lowered, so "DE_at" matches the table's "de".
        if (language.size() == want.size() &&
            std::equal(language.begin(), language.end(), want.begin(),
                       [](char a, char b) { return AsciiLower(a) == b; }))
            return std::u16string(known.code);
    }
    return u"EN";
}

std::u16string LanguageChoiceText(std::u16string_view code)
{
    std::u16string text = kHeader;
    text += u"\nLanguage=";
    text += code;
    text += u'\n';
    return text;
}

ChoiceFileResult WriteLanguageChoiceIfMissing(const std::u16string& dataFolder, std::string_view locale)
{
    const std::u16string path = LanguageChoicePath(dataFolder);
    // Anything at the path, even a dangling link or an unreadable file, counts as present and is
    // never overwritten.
    if (!PathIsMissing(path))
        return ChoiceFileResult::Present;
    CStdioFileEx file;
    if (!file.Open(path, CStdioFileEx::Mode::Write))
        return ChoiceFileResult::Failed;
    if (!file.WriteString(LanguageChoiceText(LanguageCodeForLocale(locale)))) {
        // Abort deletes the temporary file, so a failed write leaves nothing behind.
        file.Abort();
        return ChoiceFileResult::Failed;
    }
    // Close commits by renaming the temporary file over the path; a failure there also gives
    // Failed.
    return file.Close() ? ChoiceFileResult::Written : ChoiceFileResult::Failed;
}

} // namespace vexmo
