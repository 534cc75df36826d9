// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/profile_file.h"

#include "core/stdio_file_ex.h"
#include "core/text_format.h"
#include "core/unreadable_copy.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vexmo {

namespace {

// The first line must equal this text exactly, and FormatProfileFile writes it first.
constexpr char16_t kHeader[] = u"[Setting]";
// Each action is its four bytes as eight hex digits, so 336 actions make 2688 characters.
// ReadKeySlot rejects an AllAction value of any other length.
constexpr std::size_t kActionChars = 8;
constexpr std::size_t kAllActionChars = MacroKey::kMaxActions * kActionChars; // 2688

// ---- Writing ------------------------------------------------------------------------------------

void AppendName(std::u16string& out, const std::u16string& name)
{
    // The start is remembered so that only the appended name has its LFs replaced, not the LFs
    // already ending earlier lines.
    const std::size_t start = out.size();
    out += name;
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), u'\n', u' ');
}

void AppendHex2(std::u16string& out, std::uint32_t value)
{
    // Only the low byte is written, so a value such as 0x1A3 is stored as its low byte 0xA3 in two
    // digits.
    AppendHex(out, value & 0xFF, 2);
}

void AppendTriple(std::u16string& out, const ByteTriple& bytes)
{
    // The three bytes give six hex digits, read back by TripleAt at offsets 0, 2 and 4.
    for (const std::uint8_t byte : bytes)
        AppendHex2(out, byte);
}

void AppendColour(std::u16string& out, Colour colour)
{
    // Red, green, blue as six digits, the same offsets ColourAt reads them from.
    AppendHex2(out, ColourRed(colour));
    AppendHex2(out, ColourGreen(colour));
    AppendHex2(out, ColourBlue(colour));
}

void AppendByteList(std::u16string& out, const std::array<std::uint8_t, kLightingEffectCount>& list)
{
    // A '|' goes only between entries, so each entry starts 3 characters after the previous one,
    // the stride ReadByteList uses.
    for (int i = 0; i < kLightingEffectCount; ++i) {
        AppendHex2(out, list[i]);
        if (i + 1 < kLightingEffectCount)
            out += u'|';
    }
}

// ---- Reading ------------------------------------------------------------------------------------

// Signed decimal into 32 bits the way a signed value lands in an unsigned field: "-1" gives
// 0xFFFFFFFF. Everything "%u" can write reads back unchanged; larger values saturate.
std::uint32_t ParseIdentity(std::u16string_view text)
{
    // Parsing stops at the first non-digit, so empty text or text without digits gives 0, and
    // "12ab" gives 12.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    constexpr long long kLimit = 0x100000000LL;
    long long magnitude = 0;
    // Each step is capped at 2^32, so no number of digits can overflow the long long.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        magnitude = std::min(magnitude * 10 + (text[i] - u'0'), kLimit);
    }
    // A negative magnitude is capped at 2^31 before the cast: "-1" gives 0xFFFFFFFF, and
    // "-9999999999" gives 0x80000000.
    if (negative)
        return static_cast<std::uint32_t>(-std::min(magnitude, 0x80000000LL));
    // Positive values saturate at 0xFFFFFFFF: "4294967296" and anything longer read as 0xFFFFFFFF.
    return static_cast<std::uint32_t>(std::min(magnitude, kLimit - 1));
}

// The lines of one file, each checked for its "=" as it is taken.
class LineSource {
public:
    // Only a reference is kept, so the file must stay open for as long as lines are taken.
    explicit LineSource(CStdioFileEx& file) : file_(file) {}

    // The next line, or none at the end of the file.
    bool Next() { return file_.ReadString(line_); }
    // The returned line is overwritten by the next call to Next, Value or ValueAnywhere.
    const std::u16string& Line() const { return line_; }

    // The value after the first "=" of the next line, which must have one that is not its
    // first character.
    std::optional<std::u16string_view> Value()
    {
        if (!Next())
            return std::nullopt;
        const std::size_t equals = line_.find(u'=');
        // A line starting with "=" has an empty key and is refused here, unlike in ValueAnywhere.
        if (equals == std::u16string::npos || equals == 0)
            return std::nullopt;
        // The view points into line_, so callers must use or copy it before the next line is
        // taken. Every reader in this file does so.
        return std::u16string_view(line_).substr(equals + 1);
    }
    // As Value, but "=" may be the first character.
    std::optional<std::u16string_view> ValueAnywhere()
    {
        if (!Next())
            return std::nullopt;
        const std::size_t equals = line_.find(u'=');
        if (equals == std::u16string::npos)
            return std::nullopt;
        return std::u16string_view(line_).substr(equals + 1);
    }

private:
    CStdioFileEx& file_;
    std::u16string line_;
};

// The fixed-width hexadecimal field at `offset` of a value; a short field parses as far as it
// goes, a missing one gives 0.
std::uint8_t Hex2At(std::u16string_view value, std::size_t offset)
{
    // Each field is two hex digits. A value shorter than offset+2 yields a partial or zero byte
    // rather than a failure.
    return static_cast<std::uint8_t>(ParseHex(FieldAt(value, offset, 2)));
}

ByteTriple TripleAt(std::u16string_view value, std::size_t offset)
{
    return {Hex2At(value, offset), Hex2At(value, offset + 2), Hex2At(value, offset + 4)};
}

Colour ColourAt(std::u16string_view value, std::size_t offset)
{
    const ByteTriple rgb = TripleAt(value, offset);
    return MakeColour(rgb[0], rgb[1], rgb[2]);
}

bool ReadByte(LineSource& lines, std::uint8_t& out)
{
    const auto value = lines.Value();
    if (!value)
        return false;
    // Only the first two digits of the value are read; anything after them is ignored.
    out = Hex2At(*value, 0);
    return true;
}

bool ReadTriple(LineSource& lines, ByteTriple& out)
{
    const auto value = lines.Value();
    if (!value)
        return false;
    out = TripleAt(*value, 0);
    return true;
}

bool ReadColour(LineSource& lines, Colour& out)
{
    const auto value = lines.Value();
    if (!value)
        return false;
    out = ColourAt(*value, 0);
    return true;
}

bool ReadName(LineSource& lines, std::u16string& out)
{
    const auto value = lines.Value();
    if (!value)
        return false;
    // The value is copied out here because the view dies at the next line read.
    out = *value;
    return true;
}

bool ReadByteList(LineSource& lines, std::array<std::uint8_t, kLightingEffectCount>& out)
{
    const auto value = lines.Value();
    if (!value)
        return false;
    // Entries are read 3 characters apart, matching two digits plus the '|' AppendByteList writes.
    for (std::size_t j = 0; j < out.size(); ++j)
        out[j] = Hex2At(*value, 3 * j);
    return true;
}

// A decimal line of a button macro: "=" anywhere, at least one character after it.
std::optional<std::u16string_view> MacroNumber(LineSource& lines)
{
    const auto value = lines.ValueAnywhere();
    // An empty value is refused, so a line like "MacroKeyIndex=" fails the whole read.
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

bool ReadKeySlot(LineSource& lines, KeySlot& slot)
{
    if (!ReadName(lines, slot.KeyName) || !ReadTriple(lines, slot.KeyValue))
        return false;

    const auto index = MacroNumber(lines);
    if (!index)
        return false;
    // ParseIdentity lets any value AppendUnsigned wrote come back unchanged, and a signed "-1" map
    // to 0xFFFFFFFF.
    slot.MacroKeyIndex = ParseIdentity(*index);

    const auto macroName = lines.ValueAnywhere();
    if (!macroName)
        return false;
    // The assignment goes through the MacroName constructor, so control characters in the name
    // become spaces. An empty name is accepted here.
    slot.Macro.name = *macroName;

    const auto count = MacroNumber(lines);
    if (!count)
        return false;
    // The count says how many actions the macro uses, of at most 336.
    slot.Macro.ActionCount = static_cast<std::uint32_t>(
        std::clamp(ParseDecimal(*count), 0, static_cast<int>(MacroKey::kMaxActions)));

    const auto actions = lines.ValueAnywhere();
    // A value of exactly 2688 characters is required; one character more or less makes the whole
    // read fail.
    if (!actions || actions->size() != kAllActionChars)
        return false;
    // All 336 slots are read, not just the used ones, so unused slots round-trip unchanged.
    for (unsigned i = 0; i < MacroKey::kMaxActions; ++i) {
        const std::size_t at = i * kActionChars;
        // The file holds byte 0, the action code, first, and FromBytes puts it in the low byte of
        // the word.
        slot.Macro.Actions[i] = MacroAction::FromBytes(Hex2At(*actions, at), Hex2At(*actions, at + 2),
                                                       Hex2At(*actions, at + 4),
                                                       Hex2At(*actions, at + 6));
    }
    // The file does not carry this count, so it is worked out from the actions just read.
    slot.Macro.MacroCommandActionNum = CountCommandActions(slot.Macro);
    return true;
}

bool ReadLighting(LineSource& lines, LightingZones& zones)
{
    if (!ReadName(lines, zones.Lighting1Name) || !ReadTriple(lines, zones.Lighting1ModeValue) ||
        !ReadByte(lines, zones.Lighting1OffOn) || !ReadByteList(lines, zones.Lighting1Speed) ||
        !ReadByteList(lines, zones.Lighting1Brightness))
        return false;

    const auto selected = lines.Value();
    if (!selected)
        return false;
    // The flat index n maps to effect n / kLightingColourPositions and to position n %
    // kLightingColourPositions. Each entry is 3 characters apart: two digits and a '|' or ';'.
    for (std::size_t n = 0; n < kLightingEffectCount * kLightingColourPositions; ++n)
        zones.Lighting1ColorSelected[n / kLightingColourPositions][n % kLightingColourPositions] =
            Hex2At(*selected, 3 * n);

    const auto colours = lines.Value();
    if (!colours)
        return false;
    // Colour entries are 7 characters apart: six digits and a separator.
    for (std::size_t n = 0; n < kLightingEffectCount * kLightingColourPositions; ++n)
        zones.Lighting1FixedColor[n / kLightingColourPositions][n % kLightingColourPositions] =
            ColourAt(*colours, 7 * n);

    // Zone 2 has single bytes for speed and brightness where zone 1 has per-effect lists. The &&
    // chain stops at the first line that fails.
    return ReadByteList(lines, zones.Lighting1Direction) && ReadName(lines, zones.Lighting2Name) &&
           ReadTriple(lines, zones.Lighting2ModeValue) && ReadByte(lines, zones.Lighting2OffOn) &&
           ReadByte(lines, zones.Lighting2Speed) && ReadByte(lines, zones.Lighting2Brightness) &&
           ReadColour(lines, zones.Lighting2FixedColor);
}

bool ParseProfile(LineSource& lines, ProfileRecord& record)
{
    // The header line is compared whole, so leading or trailing text on it fails the read.
    if (!lines.Next() || lines.Line() != kHeader)
        return false;

    // Unlike the other fields, these lines keep the text before "=" as the setting's name. The
    // value may be empty.
    for (TextSetting& pair : record.TextSettings) {
        if (!lines.Next())
            return false;
        const std::u16string& line = lines.Line();
        const std::size_t equals = line.find(u'=');
        if (equals == std::u16string::npos || equals == 0)
            return false;
        pair.name = line.substr(0, equals);
        pair.value = line.substr(equals + 1);
    }

    if (!ReadByte(lines, record.DPIOffOnFlagValue))
        return false;
    for (std::uint16_t& step : record.XYSettingValue) {
        const auto value = lines.Value();
        if (!value)
            return false;
        // A DPI step is four hex digits, giving up to 16 bits.
        step = static_cast<std::uint16_t>(ParseHex(FieldAt(*value, 0, 4)));
    }
    if (!ReadByte(lines, record.CurrentDPILevelValue))
        return false;
    for (Colour& colour : record.DPILevelIndicationValuer) {
        if (!ReadColour(lines, colour))
            return false;
    }
    if (!ReadByte(lines, record.AngleSnapValue) || !ReadByte(lines, record.LiftDetectionValue) ||
        !ReadName(lines, record.PollingRateName) || !ReadTriple(lines, record.PollingRateValue) ||
        !ReadLighting(lines, record.LightingSettings))
        return false;

    // Each slot takes six lines: key name, key value, macro index, macro name, action count and
    // actions.
    for (KeySlot& slot : record.KeySlots) {
        if (!ReadKeySlot(lines, slot))
            return false;
    }
    return true; // anything after the last slot is ignored
}

} // namespace

// The order of the lines written here must match the order ParseProfile reads them, since keys are
// never checked on reading.
std::u16string FormatProfileFile(const ProfileRecord& record)
{
    std::u16string out;
    // The reserve covers the file's usual size, so the string need not grow while the lines are
    // appended.
    out.reserve(24 * 1024);
    out += kHeader;
    out += u'\n';
    for (const TextSetting& pair : record.TextSettings) {
        AppendName(out, pair.name);
        out += u'=';
        AppendName(out, pair.value);
        out += u'\n';
    }

    out += u"DPIOffOnFlagValue=";
    AppendHex2(out, record.DPIOffOnFlagValue);
    out += u'\n';
    for (int level = 0; level < kDpiLevelCount; ++level) {
        out += u"\tXYSetting";
        // XYSetting lines are numbered from 1 and DPILevelIndication lines from 0. The reader
        // ignores these keys, so the numbering affects only how the file looks.
        AppendDecimal(out, level + 1);
        out += u"Value=";
        AppendHex(out, record.XYSettingValue[level], 4);
        out += u'\n';
    }
    out += u"\tCurrentDPILevelValue=";
    AppendHex2(out, record.CurrentDPILevelValue);
    out += u'\n';
    for (int level = 0; level < kDpiLevelCount; ++level) {
        out += u"\tDPILevelIndication";
        AppendDecimal(out, level);
        out += u"Valuer=";
        AppendColour(out, record.DPILevelIndicationValuer[level]);
        out += u'\n';
    }
    out += u"\tAngleSnapValue=";
    AppendHex2(out, record.AngleSnapValue);
    out += u"\n\tLiftDetectionValue=";
    AppendHex2(out, record.LiftDetectionValue);
    out += u"\nPollingRateName=";
    AppendName(out, record.PollingRateName);
    out += u"\n\tPollingRateValue=";
    AppendTriple(out, record.PollingRateValue);
    out += u'\n';

    const LightingZones& zones = record.LightingSettings;
    out += u"Lighting1Name=";
    AppendName(out, zones.Lighting1Name);
    out += u"\n\tLighting1ModeValue=";
    AppendTriple(out, zones.Lighting1ModeValue);
    out += u"\n\tLighting1OffOn=";
    AppendHex2(out, zones.Lighting1OffOn);
    out += u"\n\tLighting1Speed=";
    AppendByteList(out, zones.Lighting1Speed);
    out += u"\n\tLighting1Brightness=";
    AppendByteList(out, zones.Lighting1Brightness);
    out += u"\n\tLighting1ColorSelected=";
    for (const auto& effect : zones.Lighting1ColorSelected) {
        for (int position = 0; position < kLightingColourPositions; ++position) {
            AppendHex2(out, effect[position]);
            // Every entry is followed by '|', or by ';' after an effect's last entry, which gives
            // each entry the fixed 3-character width ReadLighting indexes by.
            out += position + 1 < kLightingColourPositions ? u'|' : u';';
        }
    }
    out += u"\n\tLighting1FixedColor=";
    for (const auto& effect : zones.Lighting1FixedColor) {
        for (int position = 0; position < kLightingColourPositions; ++position) {
            AppendColour(out, effect[position]);
            // Each colour entry plus its separator takes 7 characters.
            out += position + 1 < kLightingColourPositions ? u'|' : u';';
        }
    }
    out += u"\n\tLighting1Direction=";
    AppendByteList(out, zones.Lighting1Direction);
    out += u"\nLighting2Name=";
    AppendName(out, zones.Lighting2Name);
    out += u"\n\tLighting2ModeValue=";
    AppendTriple(out, zones.Lighting2ModeValue);
    out += u"\n\tLighting2OffOn=";
    AppendHex2(out, zones.Lighting2OffOn);
    out += u"\n\tLighting2Speed=";
    AppendHex2(out, zones.Lighting2Speed);
    out += u"\n\tLighting2Brightness=";
    AppendHex2(out, zones.Lighting2Brightness);
    out += u"\n\tLighting2FixedColor=";
    AppendColour(out, zones.Lighting2FixedColor);
    out += u'\n';

    for (int k = 0; k < kKeySlotCount; ++k) {
        const KeySlot& slot = record.KeySlots[k];
        out += u"Key";
        AppendUnsigned(out, static_cast<unsigned>(k));
        out += u"Name=";
        AppendName(out, slot.KeyName);
        out += u"\n\tKey";
        AppendUnsigned(out, static_cast<unsigned>(k));
        out += u"Value=";
        AppendTriple(out, slot.KeyValue);
        // Unlike its neighbours, this key carries no slot number.
        out += u"\n\tMacroKeyIndex=";
        AppendUnsigned(out, slot.MacroKeyIndex);
        out += u"\n\tMacroKey";
        AppendUnsigned(out, static_cast<unsigned>(k));
        out += u"Name=";
        AppendName(out, slot.Macro.name);
        out += u"\n\t\tMacroActionNum=";
        // ActionCount is written as stored, even above 336. The reader clamps it when the file is
        // loaded.
        AppendUnsigned(out, slot.Macro.ActionCount);
        out += u"\n\t\tAllAction=";
        // All 336 slots are written, giving the 2688 characters the reader requires.
        for (const MacroAction action : slot.Macro.Actions) {
            for (unsigned b = 0; b < 4; ++b)
                AppendHex2(out, action.Byte(b));
        }
        out += u'\n';
    }
    return out;
}

bool WriteProfileRecord(const ProfileRecord& record, const std::u16string& path)
{
    CStdioFileEx file;
    if (!file.Open(path, CStdioFileEx::Mode::Write))
        return false;
    file.WriteString(FormatProfileFile(record));
    // The result of Close is returned, so a failure while closing also reports false.
    return file.Close();
}

bool ReadProfileRecord(ProfileRecord& record, const std::u16string& path, CStdioFileEx::Mode open)
{
    CStdioFileEx file;
    // Any mode other than ReadInput is read with Mode::Read, and the open is given the size limit
    // either way.
    if (!file.Open(path, open == CStdioFileEx::Mode::ReadInput ? open : CStdioFileEx::Mode::Read,
                   kMaxProfileFileBytes))
        return false;
    return ReadProfileRecord(record, file);
}

bool ReadProfileRecord(ProfileRecord& record, CStdioFileEx& file)
{
    // Parsed into a copy, so that a file found bad halfway leaves the record untouched. The
    // copy starts from the record because the file does not carry everything (macro identity
    // and loop settings stay).
    ProfileRecord parsed = record;
    LineSource lines(file);
    if (!ParseProfile(lines, parsed))
        return false;
    record = std::move(parsed);
    return true;
}

bool WriteProfileFile(int index, const std::u16string& path)
{
    // ProfileAt gives null for an index it does not hold, and this then returns false without
    // writing.
    const ProfileRecord* record = ProfileAt(index);
    return record != nullptr && WriteProfileRecord(*record, path);
}

bool ReadProfileFile(int index, const std::u16string& path, const SettingsStore& settings)
{
    ProfileRecord* record = ProfileAt(index);
    if (record == nullptr)
        return false;
    if (ReadProfileRecord(*record, path))
        return true;
    // From here the record holds defaults, whatever part of the file had been parsed.
    FillDefaults(*record, index);
    // The defaults replace the slot's file: one that exists but could not be read holds the
    // user's name, DPI levels and buttons, perhaps only a few bytes short of whole.
    const std::u16string slotPath = settings.GetProfileSlotPath(index);
    // A copy is kept only when the check on the slot path passes; the write below runs either way.
    if (IsReplaceableFile(slotPath))
        KeepUnreadableCopy(slotPath);
    // The write's result is not looked at: the function reports false because `path` could not be
    // read.
    WriteProfileRecord(*record, slotPath);
    return false;
}

bool ReadProfileFile(int index, const std::u16string& path)
{
    // The same as the three-argument form, with the slot path taken from AppSettings.
    return ReadProfileFile(index, path, AppSettings);
}

} // namespace vexmo
