// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The display texts of the program, by number, and the UI font that goes with the language.
//
// Every caption, label, menu item, notice and default name shown in the user's language is entry
// n of LanguageTexts, filled once at start from the language file DataFolder +
// "config/LanSetting.ini" chooses: "config/Lan_EN.txt" (English), "config/Lan.txt" (the default
// language, Simplified Chinese) or "config/Lan_<code>.txt". Text files: "[Setting]", then lines
// "index=text" in any order.

#include <array>
#include <string>

namespace vexmo {

class CStdioFileEx;

inline constexpr int kLanguageTextCount = 500;

class LanguageTable {
public:
    // Entry `index`: empty when no line set it and for any index outside 0..499.
    const std::u16string& operator[](int index) const;
    // Stores `text` as entry `index`; an index outside 0..499 has no slot and is ignored.
    void Set(int index, std::u16string text);

private:
    std::array<std::u16string, kLanguageTextCount> texts_;
};

// Face, pixel height and character set of the skinned controls' text.
struct UiFontChoice {
    std::u16string name = u"宋体";
    int size = 12;
    int charset = 134;
};

// The process-wide table and font, set by LoadLanguage() at start and unchanged afterwards.
extern LanguageTable LanguageTexts;
extern std::u16string UiFontName; // "宋体" until a language file was read to its end
extern int UiFontSize;            // 12 until then
extern int UiFontCharset;         // 134 until then

// The language file for a code, under `dataFolder` (codes are case-sensitive):
//  - "EN": "config/Lan_EN.txt"; "ZH": "config/Lan.txt";
//  - a code of letters, digits and '_' (at most 16) whose "config/Lan_<code>.txt" is there:
//    that file;
//  - another known code (kKnownLanguages), its file missing: English;
//  - any other code: "config/Lan.txt", the default language.
std::u16string LanguageFileName(const std::u16string& dataFolder, std::u16string_view code);

// The font for a text table whose entry 0 is `entry0`, of the language `code`:
//  - entry 0 "中文": "宋体", 12 × scale, 134;
//  - "JA" and "KO": "WenQuanYi Zen Hei" (its kana and hangul), 12 × scale, 128 and 129;
//  - anything else (Latin and Cyrillic): "Tahoma", 16 × scale, 1.
// Sizes are truncated; a scale that is not a positive number up to 16 counts as 1.
UiFontChoice ChooseUiFont(const std::u16string& entry0, float uiScale, std::u16string_view code = {});

// Reads the language file that the choice file under `dataFolder` (ending in '/') selects into
// `texts`, one line at a time; later lines replace earlier ones with the same index, lines with
// an index outside 0..499 are skipped. Reading stops at a line without "=" or with "=" as its
// first or last character; the texts read so far stay. Only a file read to its end sets `font`
// (ChooseUiFont from entry 0) and gives 1; a missing file, a wrong first line or a bad line give
// 0 and leave `font` as it was. Entries that no line set keep their values.
int LoadLanguage(const std::u16string& dataFolder, float uiScale, LanguageTable& texts, UiFontChoice& font);
// The same for a language file already open for reading, or bytes in memory, of language `code`.
int ReadLanguageTexts(CStdioFileEx& file, float uiScale, LanguageTable& texts, UiFontChoice& font,
                      std::u16string_view code = {});

// The same for the process: DataFolder, UiScale, LanguageTexts and the three UiFont values.
int LoadLanguage();

} // namespace vexmo
