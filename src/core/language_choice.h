// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The language choice file DataFolder + "config/LanSetting.ini": "[ChangeLanguage]" and a line
// "Language=EN". The code picks the language file (LanguageFileName). It is read once at start;
// on a first run the start-up writes one that follows the desktop's locale.

#include <string>
#include <string_view>

namespace vexmo {

class CStdioFileEx;

// dataFolder + "config/LanSetting.ini".
std::u16string LanguageChoicePath(const std::u16string& dataFolder);

// The language code that the choice file under `dataFolder` holds; empty when it cannot be
// opened or is empty. A first line other than "[ChangeLanguage]" is itself the code. After that
// header the code is the text after the first "=" of line 2, or the whole of line 2 when its "="
// is missing, first or last; a file that stops after the header gives "[ChangeLanguage]".
std::u16string ReadLanguageCode(const std::u16string& dataFolder);
// The same from a choice file already open for reading, or bytes in memory.
std::u16string ReadLanguageCode(CStdioFileEx& file);

// The locale that decides the language of messages: the first non-empty of LC_ALL, LC_MESSAGES
// and LANG, as the C library picks it. Empty when all are empty.
std::string_view MessagesLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);

// A language the program has, or is to have, texts for: the language part of a locale name and
// the code the choice file gives it.
struct KnownLanguage {
    std::string_view localeLanguage;
    std::u16string_view code;
};
inline constexpr KnownLanguage kKnownLanguages[] = {
    {"en", u"EN"}, {"zh", u"ZH"}, {"de", u"DE"}, {"fr", u"FR"}, {"es", u"ES"},
    {"pt", u"PT_BR"}, {"ru", u"RU"}, {"pl", u"PL"}, {"ja", u"JA"}, {"ko", u"KO"},
};

// True for a code of kKnownLanguages (case-sensitive, as the choice file's codes are).
bool IsKnownLanguageCode(std::u16string_view code);

// Code for a locale name such as "de_AT.UTF-8@euro", "pt_BR", "zh_TW", "C" or "": the code of
// the known language whose locale language (the part before '_', '.' or '@', in any case) it
// names, "EN" for everything else. Chinese of any region gets the default-language texts, which
// are the only Chinese ones there are; Portuguese of any region the Brazilian ones.
std::u16string LanguageCodeForLocale(std::string_view locale);

// The whole choice file for `code`: "[ChangeLanguage]\nLanguage=" + code + "\n".
std::u16string LanguageChoiceText(std::u16string_view code);

enum class ChoiceFileResult {
    Present, // something is already there (even an unusable file); it is left alone
    Written, // a new file was written
    Failed,  // missing, and writing it failed (for example no config folder); nothing is left
};

// On a first run: writes the choice file under `dataFolder` for `locale` when nothing exists at
// its path, replacing atomically so that a failed write leaves no partial file. Meant to run at
// start-up before the installed language files are copied into the data folder, so that the
// copy does not put the installed (English) choice there first.
ChoiceFileResult WriteLanguageChoiceIfMissing(const std::u16string& dataFolder, std::string_view locale);

} // namespace vexmo
