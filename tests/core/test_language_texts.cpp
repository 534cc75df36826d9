// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/language_choice.h"
#include "core/language_texts.h"
#include "core/process_values.h"
#include "core/text_format.h"

#include "core/file_test_util.h"
#include "data/macro_capacity.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// A data folder with its "config" subfolder.
struct LanguageFolder {
    // Declared before folder, so it is constructed first; folder's initializer reads dir.Path(),
    // which would otherwise read a member that is not built yet.
    TempFolder dir;
    // The data folder in the UTF-16 form the loaders take, with a trailing slash; the files they
    // are expected to read sit in its config subfolder.
    std::u16string folder = U16(dir.Path() + "/");

    // Every file these tests write goes under config, so the subfolder is made as soon as the
    // folder is.
    LanguageFolder() { ::mkdir((dir / "config").c_str(), 0755); }
    void Write(const std::string& name, std::u16string_view text) const
    {
        // Names are relative to config, so Write("Lan.txt", ...) lands at config/Lan.txt; the text
        // goes out as the bytes Utf16Bytes makes of it.
        WriteBytes(dir / ("config/" + name), Utf16Bytes(text));
    }
    // The default scale of 1.0 gives the unscaled base sizes, 12 for 宋体 and 16 for Tahoma in the
    // cases below.
    int Load(LanguageTable& texts, UiFontChoice& font, float scale = 1.0f) const
    {
        // Across these tests the result is 1 when a text file was found, began with the header and
        // was read to its end, and 0 otherwise.
        return LoadLanguage(folder, scale, texts, font);
    }
};

// Checking the three fields separately makes a failure name the one that differs.
void ExpectFont(const UiFontChoice& font, std::u16string_view name, int size, int charset)
{
    EXPECT_EQ(font.name, name);
    EXPECT_EQ(font.size, size);
    EXPECT_EQ(font.charset, charset);
}

// A font no language file would produce, to see whether loading touched it.
const UiFontChoice kUntouchedFont{u"untouched", 7, 9};

} // namespace

TEST(LanguageTexts, ChoiceFileSelectsTextFile)
{
    struct Case {
        std::optional<std::u16string> choiceFile; // nullopt: no file
        std::u16string code;
    };
    // ReadLanguageCode returns the first line unless it is exactly [ChangeLanguage] with a line
    // after it; then the second line is taken, cut after its first '=' only when text stands on
    // both sides, so "=EN" and "Language=" come back whole while "key=a=EN" gives "a=EN". Spaces
    // are kept and the header match is case-sensitive.
    const Case cases[] = {
        {std::nullopt, u""},
        {u"", u""},
        {u"EN", u"EN"},
        {u"EN\n", u"EN"},
        {u"[ChangeLanguage]\nLanguage=EN\n", u"EN"},
        {u"[ChangeLanguage]\nLang=en\n", u"en"},
        {u"[ChangeLanguage]\nEN\n", u"EN"},
        {u"[ChangeLanguage]\n=EN\n", u"=EN"},
        {u"[ChangeLanguage]\nLanguage=\n", u"Language="},
        {u"[ChangeLanguage]\nkey=a=EN\n", u"a=EN"},
        {u"[ChangeLanguage]\n", u"[ChangeLanguage]"},
        {u"[ChangeLanguage]\nLanguage=EN \n", u"EN "},
        {u"[changelanguage]\nLanguage=EN\n", u"[changelanguage]"},
        {u"[ChangeLanguage]\nLanguage=ZH\n", u"ZH"},
    };
    for (const Case& c : cases) {
        const std::string label = c.choiceFile ? Utf16ToUtf8(*c.choiceFile) : "(no file)";
        SCOPED_TRACE(label);
        LanguageFolder f;
        // A case with no choice file writes nothing here, and it reads as the empty code, the same
        // as a choice file that exists but is empty.
        if (c.choiceFile)
            f.Write("LanSetting.ini", *c.choiceFile);
        // Both text files exist in every case and their entry 1 differs, so texts[1] shows which
        // one the code led to.
        f.Write("Lan_EN.txt", u"[Setting]\n1=english\n");
        f.Write("Lan.txt", u"[Setting]\n1=default\n");

        EXPECT_EQ(ReadLanguageCode(f.folder), c.code);
        LanguageTable texts;
        UiFontChoice font;
        EXPECT_EQ(f.Load(texts, font), 1);
        // Only the exact code EN selects Lan_EN.txt; ZH, the empty code and all the other values
        // in the table fall back to Lan.txt.
        EXPECT_EQ(texts[1], c.code == u"EN" ? u"english" : u"default");
    }
}

TEST(LanguageTexts, CodeFindsItsOwnFileOrFallsBack)
{
    struct Case {
        std::u16string code;
        std::string ownFile; // written with the text "own" beside Lan_EN.txt and Lan.txt
        std::u16string text;
        std::u16string fontName;
    };
    // A code names its own Lan_<code>.txt; when that file is missing, DE and KO fall back to
    // English and IT to Lan.txt. ZH loads Lan.txt even beside a Lan_ZH.txt, a lowercase code does
    // not find Lan_DE.txt, codes with a slash end on Lan.txt, a 17-character code is refused
    // though its file exists, and a file whose name merely starts with Lan_EN is ignored.
    const Case cases[] = {
        {u"DE", "Lan_DE.txt", u"own", u"Tahoma"},
        {u"DE", "", u"english", u"Tahoma"}, // known, not installed: English rather than Chinese
        {u"PT_BR", "Lan_PT_BR.txt", u"own", u"Tahoma"},
        {u"RU", "Lan_RU.txt", u"own", u"Tahoma"},
        {u"JA", "Lan_JA.txt", u"own", u"WenQuanYi Zen Hei"},
        {u"KO", "", u"english", u"Tahoma"},
        {u"IT", "Lan_IT.txt", u"own", u"Tahoma"}, // a file of the user's own
        {u"IT", "", u"default", u"Tahoma"},       // unknown and missing: the default language
        {u"EN", "Lan_EN_x.txt", u"english", u"Tahoma"},
        {u"ZH", "Lan_ZH.txt", u"default", u"Tahoma"},
        {u"de", "Lan_DE.txt", u"default", u"Tahoma"}, // codes are case-sensitive
        {u"../config/Lan_EN", "", u"default", u"Tahoma"},
        {u"X/../../Lan_IT", "Lan_IT.txt", u"default", u"Tahoma"},
        {u"ABCDEFGHIJKLMNOPQ", "Lan_ABCDEFGHIJKLMNOPQ.txt", u"default", u"Tahoma"}, // 17 characters
        {u"ABCDEFGHIJKLMNOP", "Lan_ABCDEFGHIJKLMNOP.txt", u"own", u"Tahoma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.code) + " with " + (c.ownFile.empty() ? "no own file" : c.ownFile));
        LanguageFolder f;
        f.Write("LanSetting.ini", LanguageChoiceText(c.code));
        f.Write("Lan_EN.txt", u"[Setting]\n0=English\n1=english\n");
        f.Write("Lan.txt", u"[Setting]\n0=x\n1=default\n");
        if (!c.ownFile.empty())
            f.Write(c.ownFile, u"[Setting]\n0=own\n1=own\n");
        LanguageTable texts;
        UiFontChoice font;
        // Only the font name is compared; JA keeps its own font because its file was read, while
        // KO, read through the English file, gets Tahoma, so the font follows the file actually
        // loaded.
        EXPECT_EQ(f.Load(texts, font, 2.0f), 1);
        EXPECT_EQ(texts[1], c.text);
        EXPECT_EQ(font.name, c.fontName);
    }
}

TEST(LanguageTexts, FontFollowsEntryZeroAndScale)
{
    struct Case {
        std::u16string file;
        float scale;
        std::u16string name;
        int size;
        int charset;
    };
    // The font is picked from entry 0: exactly "中文" gives 宋体 on a base size of 12, anything else,
    // a missing entry 0 included, gives Tahoma on 16; the size is the base times the scale, as in
    // 12 × 1.5 = 18 and 16 × 2.0 = 32.
    const Case cases[] = {
        {u"[Setting]\n0=中文\n", 1.5f, u"宋体", 18, 134},
        {u"[Setting]\n0=中文\n", 1.0f, u"宋体", 12, 134},
        {u"[Setting]\n0=English\n", 2.0f, u"Tahoma", 32, 1},
        {u"[Setting]\n0=English\n", 1.5f, u"Tahoma", 24, 1},
        {u"[Setting]\n0=中文 \n", 1.0f, u"Tahoma", 16, 1},   // exact match only
        {u"[Setting]\n5=no entry 0\n", 1.0f, u"Tahoma", 16, 1},
        {u"[Setting]\n0=English\n0=中文\n", 2.0f, u"宋体", 24, 134}, // the later line counts
        {u"[Setting]", 1.0f, u"Tahoma", 16, 1},                     // header only, no LF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.file) + " scale " + std::to_string(c.scale));
        LanguageFolder f;
        // Only Lan.txt is written and no choice file, so the empty code loads it.
        f.Write("Lan.txt", c.file);
        LanguageTable texts;
        // Starting from kUntouchedFont shows that a font is set even when entry 0 is missing or
        // the file holds only the header.
        UiFontChoice font = kUntouchedFont;
        EXPECT_EQ(f.Load(texts, font, c.scale), 1);
        ExpectFont(font, c.name, c.size, c.charset);
    }
}

TEST(LanguageTexts, ScaleOutsideItsRangeGivesBaseSize)
{
    // A zero, negative, NaN, infinite or huge scale gives the unscaled base size instead of a
    // scaled one.
    for (const float scale : {0.0f, -2.0f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(scale);
        ExpectFont(ChooseUiFont(u"中文", scale), u"宋体", 12, 134);
        ExpectFont(ChooseUiFont(u"x", scale), u"Tahoma", 16, 1);
        // With a language code as third argument, KO picks WenQuanYi Zen Hei on a base of 12
        // whatever entry 0 says; JA below gets the same font scaled to 18, and RU stays on Tahoma.
        ExpectFont(ChooseUiFont(u"x", scale, u"KO"), u"WenQuanYi Zen Hei", 12, 129);
    }
    ExpectFont(ChooseUiFont(u"日本語", 1.5f, u"JA"), u"WenQuanYi Zen Hei", 18, 128);
    ExpectFont(ChooseUiFont(u"Русский", 2.0f, u"RU"), u"Tahoma", 32, 1);
}

TEST(LanguageTexts, BadLineEndsReadingAndKeepsFont)
{
    // Each of these stops the reading: a line with an empty text, one with no '=', one with an
    // empty index, an empty line and plain text. An index of no digits is still accepted, as
    // IndexesAndTexts shows, so only an empty one is refused.
    const std::u16string badLines[] = {u"2=", u"2", u"=two", u"", u"just text"};
    for (const std::u16string& bad : badLines) {
        SCOPED_TRACE(Utf16ToUtf8(bad));
        LanguageFolder f;
        f.Write("Lan.txt", u"[Setting]\n0=中文\n1=one\n" + bad + u"\n3=three\n");
        LanguageTable texts;
        UiFontChoice font = kUntouchedFont;
        // Result 0 with entries 0 and 1 kept shows that texts read before the bad line stay in the
        // table; the font stays untouched although entry 0 is 中文, so the font is only chosen after
        // a complete read.
        EXPECT_EQ(f.Load(texts, font, 2.0f), 0);
        EXPECT_EQ(texts[0], u"中文");
        EXPECT_EQ(texts[1], u"one");
        EXPECT_EQ(texts[2], u"");
        EXPECT_EQ(texts[3], u"") << "nothing after the bad line is read";
        ExpectFont(font, kUntouchedFont.name, kUntouchedFont.size, kUntouchedFont.charset);
    }
}

TEST(LanguageTexts, UnreadableTextFileChangesNothing)
{
    struct Case {
        const char* what;
        std::optional<std::u16string> file;
    };
    // None of these passes the header check, which needs [Setting] as the exact first line, so a
    // CR before the LF, another letter case or a missing header fail like a missing or empty file.
    const Case cases[] = {
        {"missing", std::nullopt},
        {"empty", u""},
        {"header in other case", u"[setting]\n1=new\n"},
        {"header with CR", u"[Setting]\r\n1=new\n"},
        {"no header", u"1=new\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageFolder f;
        if (c.file)
            f.Write("Lan.txt", *c.file);
        LanguageTable texts;
        // A text stored before the load must survive it, showing the table is left alone when no
        // header is matched.
        texts.Set(1, u"old");
        UiFontChoice font = kUntouchedFont;
        EXPECT_EQ(f.Load(texts, font), 0);
        EXPECT_EQ(texts[1], u"old");
        ExpectFont(font, kUntouchedFont.name, kUntouchedFont.size, kUntouchedFont.charset);
    }
}

// A chosen EN whose Lan_EN.txt is missing loads nothing although Lan.txt is present: English does
// not fall back further, unlike DE or KO in CodeFindsItsOwnFileOrFallsBack.
TEST(LanguageTexts, MissingEnglishFileDoesNotFallBack)
{
    LanguageFolder f;
    f.Write("LanSetting.ini", u"[ChangeLanguage]\nLanguage=EN\n");
    f.Write("Lan.txt", u"[Setting]\n1=default\n");
    LanguageTable texts;
    UiFontChoice font = kUntouchedFont;
    EXPECT_EQ(f.Load(texts, font), 0);
    EXPECT_EQ(texts[1], u"");
    EXPECT_EQ(font.name, kUntouchedFont.name);
}

TEST(LanguageTexts, IndexesAndTexts)
{
    LanguageFolder f;
    // Leading digits make the index and the rest is ignored (12ab gives 12, 007 gives 7, no digits
    // gives 0); indexes past 499, negative ones and the eleven-digit ones are dropped without
    // ending the read; a repeated index keeps the later text; the text is all after the first '=',
    // spaces included; the last line needs no LF.
    f.Write("Lan.txt", u"[Setting]\n"
                       u"3=first\n"
                       u"nodigits=at zero\n"
                       u"500=past the end\n"
                       u"-1=negative\n"
                       u"99999999999=too long\n"
                       u"-99999999999=too long negative\n"
                       u"12ab=twelve\n"
                       u"007=seven\n"
                       u"3=second\n"
                       u"4=a=b\n"
                       u"5= spaced \n"
                       u"499=last");
    LanguageTable texts;
    UiFontChoice font = kUntouchedFont;
    EXPECT_EQ(f.Load(texts, font), 1) << "lines outside the table do not end the reading";
    EXPECT_EQ(texts[0], u"at zero");
    EXPECT_EQ(texts[3], u"second");
    EXPECT_EQ(texts[4], u"a=b");
    EXPECT_EQ(texts[5], u" spaced ");
    EXPECT_EQ(texts[7], u"seven");
    EXPECT_EQ(texts[12], u"twelve");
    EXPECT_EQ(texts[499], u"last");
    EXPECT_EQ(font.name, u"Tahoma");

    // Indexes outside the table read as empty text, INT_MIN and INT_MAX included.
    for (const int outside : {-1, 500, 501, INT_MAX, INT_MIN})
        EXPECT_EQ(texts[outside], u"") << outside;
    int set = 0;
    for (int i = 0; i < kLanguageTextCount; ++i)
        set += texts[i].empty() ? 0 : 1;
    // Seven entries are set, 0, 3, 4, 5, 7, 12 and 499, so none of the dropped lines landed at
    // some other index.
    EXPECT_EQ(set, 7) << "nothing else was stored";
}

TEST(LanguageTexts, ProcessWideLoadUsesDataFolderAndScale)
{
    // LoadLanguage() with no arguments works on process-wide values, so they are saved first and
    // put back at the end for the tests that run later in the same process.
    const std::u16string savedFolder = DataFolder;
    const float savedScale = UiScale;
    const LanguageTable savedTexts = LanguageTexts;
    const UiFontChoice savedFont{UiFontName, UiFontSize, UiFontCharset};

    LanguageFolder f;
    f.Write("Lan.txt", u"[Setting]\n0=中文\n151=keep left click\n");
    DataFolder = f.folder;
    UiScale = 1.5f;
    const int result = LoadLanguage();

    EXPECT_EQ(result, 1);
    EXPECT_EQ(LanguageTexts[151], u"keep left click");
    EXPECT_EQ(UiFontName, u"宋体");
    // 宋体's base of 12 times UiScale 1.5 gives 18.
    EXPECT_EQ(UiFontSize, 18);
    EXPECT_EQ(UiFontCharset, 134);

    // Only EXPECT checks come before this, and none of them returns early, so the restore always
    // runs.
    DataFolder = savedFolder;
    UiScale = savedScale;
    LanguageTexts = savedTexts;
    UiFontName = savedFont.name;
    UiFontSize = savedFont.size;
    UiFontCharset = savedFont.charset;
}

// ---- language choice for a first run ----------------------------------------------------------

TEST(LanguageChoice, LocaleGivesCode)
{
    struct Case {
        const char* locale;
        const char16_t* code;
    };
    // The code comes from the letters before the first '_', '.' or '@', in either case; zh gives
    // ZH, pt gives PT_BR whatever the country, and a language not in the map, a three-letter one,
    // control characters, an empty locale, C and POSIX all give EN.
    const Case cases[] = {
        {"zh_CN.UTF-8", u"ZH"}, {"zh_TW", u"ZH"},   {"zh", u"ZH"},         {"ZH_cn.utf8", u"ZH"},
        {"zh.GB18030", u"ZH"},  {"zh@x", u"ZH"},    {"en_US.UTF-8", u"EN"}, {"C", u"EN"},
        {"C.UTF-8", u"EN"},     {"POSIX", u"EN"},   {"", u"EN"},           {"zhx_CN", u"EN"},
        {"z", u"EN"},           {"_zh", u"EN"},     {"de_DE.UTF-8", u"DE"}, {"de_AT.UTF-8@euro", u"DE"},
        {"DE_de", u"DE"},       {"fr_CA", u"FR"},   {"es_MX.UTF-8", u"ES"}, {"pt_BR", u"PT_BR"},
        {"pt_PT.UTF-8", u"PT_BR"}, {"ru_RU.KOI8-R", u"RU"}, {"pl_PL", u"PL"}, {"ja_JP.eucJP", u"JA"},
        {"ko_KR.UTF-8", u"KO"}, {"it_IT", u"EN"},   {"deu_DE", u"EN"},     {"d\x01_DE", u"EN"},
        {"de\n", u"EN"},        {"\x7f\xff", u"EN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageCodeForLocale(c.locale), c.code) << c.locale;
    // A locale variable of 10 KiB, and one that starts with a known language but runs on.
    EXPECT_EQ(LanguageCodeForLocale(std::string(10240, 'd')), u"EN");
    // Length does not change the result: 10 KiB of one letter is an unknown language and gives EN,
    // while a known prefix followed by any amount of text after the '_' still gives DE.
    EXPECT_EQ(LanguageCodeForLocale("de_" + std::string(10240, 'x')), u"DE");
}

TEST(LanguageChoice, MessagesLocalePrecedence)
{
    // The first non-empty of the three arguments is returned, and an empty string when all three
    // are empty.
    EXPECT_EQ(MessagesLocale("zh_CN", "en_US", "de_DE"), "zh_CN");
    EXPECT_EQ(MessagesLocale("", "en_US", "zh_CN"), "en_US");
    EXPECT_EQ(MessagesLocale("", "", "zh_CN"), "zh_CN");
    EXPECT_EQ(MessagesLocale("", "", ""), "");
}

TEST(LanguageChoice, FirstRunWritesChoiceOnce)
{
    LanguageFolder f;
    // A first run writes the choice file in the form ReadLanguageCode reads, with the code from
    // LanguageCodeForLocale.
    EXPECT_EQ(WriteLanguageChoiceIfMissing(f.folder, "zh_CN.UTF-8"), ChoiceFileResult::Written);
    EXPECT_EQ(ReadBytes(f.dir / "config/LanSetting.ini"),
              Utf16Bytes(u"[ChangeLanguage]\nLanguage=ZH\n"));
    EXPECT_EQ(f.dir.Entries("config"), std::vector<std::string>{"LanSetting.ini"}) << "no temporary left";
    EXPECT_EQ(ReadLanguageCode(f.folder), u"ZH");

    // An existing choice is the user's; a later start does not replace it.
    EXPECT_EQ(WriteLanguageChoiceIfMissing(f.folder, "en_US.UTF-8"), ChoiceFileResult::Present);
    EXPECT_EQ(ReadLanguageCode(f.folder), u"ZH");

    LanguageFolder english;
    // An empty locale still writes a file, holding EN, as LanguageCodeForLocale("") gives.
    EXPECT_EQ(WriteLanguageChoiceIfMissing(english.folder, ""), ChoiceFileResult::Written);
    EXPECT_EQ(ReadLanguageCode(english.folder), u"EN");
}

TEST(LanguageChoice, UnusableOrUnwritablePathIsLeftAlone)
{
    LanguageFolder dangling;
    // A symlink pointing nowhere counts as an existing choice: the call returns Present and
    // nothing is created at the link's target.
    ASSERT_EQ(::symlink("elsewhere", (dangling.dir / "config/LanSetting.ini").c_str()), 0);
    EXPECT_EQ(WriteLanguageChoiceIfMissing(dangling.folder, "zh_CN"), ChoiceFileResult::Present);
    EXPECT_FALSE(std::filesystem::exists(dangling.dir / "config/elsewhere"));

    TempFolder noConfig;
    // Without a config subfolder the call fails, and it creates neither config nor anything else
    // in the folder.
    EXPECT_EQ(WriteLanguageChoiceIfMissing(U16(noConfig.Path() + "/"), "zh_CN"), ChoiceFileResult::Failed);
    EXPECT_TRUE(noConfig.Entries().empty());
}

// ---- the installed language files --------------------------------------------------------------

namespace {

// Every index that the program shows a text for.
struct IndexRange {
    int first;
    int last;
};
// Both ends of each range are inclusive. LoadShipped checks both ways, every index here must have
// a text and every other index must have none, so a new text needs its index added here as well as
// in both files.
constexpr IndexRange kUsedIndexes[] = {
    {0, 5},     {7, 11},    {13, 15},   {19, 32},   {34, 34},   {36, 36},   {40, 42},   {45, 54},
    {60, 68},   {75, 80},   {85, 93},   {100, 100}, {140, 147}, {150, 152}, {155, 156}, {170, 176},
    {180, 180}, {190, 210}, {220, 225}, {232, 239}, {241, 243}, {245, 267}, {270, 274},
    {280, 288},
    {300, 301}, {470, 472}, {474, 475}, {480, 483}, {485, 487},
};

bool IsUsed(int index)
{
    for (const IndexRange& range : kUsedIndexes)
        if (index >= range.first && index <= range.last)
            return true;
    return false;
}

void CopyShipped(const std::string& name, const LanguageFolder& to)
{
    const std::string from = std::string(VEXMO_SHIPPED_CONFIG) + "/" + name;
    const Bytes bytes = ReadBytes(from);
    // ASSERT_FALSE in a void helper only returns from this helper; the calling test goes on, and
    // its later checks fail on the missing file.
    ASSERT_FALSE(bytes.empty()) << from << " missing; it is built with the vexmo_config target";
    WriteBytes(to.dir / ("config/" + name), bytes);
}

// Loads one shipped language file as the program would and checks it from end to end.
LanguageTable LoadShipped(const char* textFile, bool withShippedChoice, const UiFontChoice& expectedFont)
{
    LanguageFolder f;
    CopyShipped(textFile, f);
    if (withShippedChoice)
        CopyShipped("LanSetting.ini", f);

    const Bytes bytes = ReadBytes(f.dir / (std::string("config/") + textFile));
    EXPECT_GE(bytes.size(), 2u);
    // The file must start with FF FE, have an even length and hold no CR code unit: a CR after
    // [Setting] keeps the header from matching, as UnreadableTextFileChangesNothing shows.
    EXPECT_TRUE(bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) << "UTF-16LE mark";
    EXPECT_EQ(bytes.size() % 2, 0u);
    // Stepping by two from byte 2 looks at whole UTF-16LE units, so a 0x0D that is the high byte
    // of another character is not taken for a CR.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        EXPECT_FALSE(bytes[i] == '\r' && bytes[i + 1] == 0) << "CR at byte " << i;

    LanguageTable texts;
    UiFontChoice font = kUntouchedFont;
    // Scale 2.0 doubles the base sizes, giving 32 for Tahoma and 24 for 宋体 in the callers.
    EXPECT_EQ(LoadLanguage(f.folder, 2.0f, texts, font), 1) << "read to the end";
    ExpectFont(font, expectedFont.name, expectedFont.size, expectedFont.charset);
    for (int i = 0; i < kLanguageTextCount; ++i) {
        if (IsUsed(i))
            EXPECT_FALSE(texts[i].empty()) << textFile << ": no text for index " << i;
        else
            EXPECT_TRUE(texts[i].empty()) << textFile << ": text for unused index " << i;
    }
    return texts;
}

} // namespace

TEST(ShippedLanguageFiles, ShippedChoiceSelectsEnglish)
{
    LanguageFolder f;
    CopyShipped("LanSetting.ini", f);
    EXPECT_EQ(ReadLanguageCode(f.folder), u"EN");
}

TEST(ShippedLanguageFiles, EnglishCoversEveryIndex)
{
    // The shipped choice file selects English, so Lan_EN.txt is loaded through it.
    const LanguageTable texts = LoadShipped("Lan_EN.txt", true, {u"Tahoma", 32, 1});
    // Texts shown joined with a number or a name keep the space that separates them.
    EXPECT_EQ(texts[266].back(), u' ');
    EXPECT_EQ(texts[267].front(), u' ');
    EXPECT_EQ(texts[190].back(), u' ');
    EXPECT_EQ(texts[284].back(), u' ');
    EXPECT_EQ(texts[482].back(), u' ');
    EXPECT_EQ(texts[483].back(), u' ');
}

TEST(ShippedLanguageFiles, ChineseCoversEveryIndex)
{
    // Without a choice file the code is empty, which loads Lan.txt.
    const LanguageTable texts = LoadShipped("Lan.txt", false, {u"宋体", 24, 134});
    EXPECT_EQ(texts[0], u"中文");
}

// The notices of the mouse's macro limit state it as the download encoding works it out.
TEST(ShippedLanguageFiles, MacroLimitNoticesNameTheMouseLimit)
{
    // The limit as decimal digits; each ASCII digit widens unchanged to a char16_t.
    const std::u16string limit = [] {
        const std::string digits = std::to_string(MaxMouseMacroEvents);
        return std::u16string(digits.begin(), digits.end());
    }();
    const struct {
        const char* file;
        bool withChoice;
        UiFontChoice font;
    } files[] = {{"Lan_EN.txt", true, {u"Tahoma", 32, 1}}, {"Lan.txt", false, {u"宋体", 24, 134}}};
    for (const auto& f : files) {
        const LanguageTable texts = LoadShipped(f.file, f.withChoice, f.font);
        // Entries 470 to 472 must each contain the number, so a change to MaxMouseMacroEvents
        // needs both files updated.
        for (int index : {470, 471, 472})
            EXPECT_NE(texts[index].find(limit), std::u16string::npos) << f.file << " " << index;
    }
}
