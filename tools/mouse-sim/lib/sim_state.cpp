// SPDX-License-Identifier: GPL-2.0-or-later
#include "sim_state.h"

#include <cstdio>
#include <map>

namespace vexmo {

namespace {

// Byte 6 of a report holds the data length and the data begins at byte 7, so a 33-byte report
// leaves room for exactly 26 data bytes (7 + 26 = 33). A full macro chunk uses one of them for the
// download index and the other 25 for events.
constexpr size_t kDataStart = 7;
constexpr uint8_t kMaxDataLength = 26;
constexpr size_t kChunkEventBytes = 25;

enum : uint8_t {
    kKeyAssignment = 0x04,
    kDpiLevels = 0x05,
    kDpiColours = 0x06,
    kPollingRate = 0x07,
    kLighting = 0x08,
    kLiftOff = 0x09,
    kDebounce = 0x0A,
    kPowerSaving = 0x0B,
    kMotionWakeup = 0x0C,
    kMacroChunk = 0x0E,
    kFactoryReset = 0x0F,
    kIdentityQuery = 0x20,
};

// Packet field and data length each command must carry; -1 where they vary.
struct Shape {
    // Compared with report byte 5. Macro chunks put the chunk index and count there, so they carry
    // -1 and are checked in CheckData instead.
    int packetField;
    // Compared with byte 6. A lighting report's length depends on its mode, so it carries -1 and
    // is checked in CheckData.
    int length;
};

// Built once, on the first call, as a function-local static. A command code missing from this
// table is rejected by Check as unknown, so a new command needs an entry here as well as a case in
// Apply.
const std::map<uint8_t, Shape>& Shapes()
{
    static const std::map<uint8_t, Shape> table = {
        {kKeyAssignment, {0x01, 4}}, {kDpiLevels, {0x01, 18}},   {kDpiColours, {0x01, 24}},
        {kPollingRate, {0x01, 1}},   {kLighting, {0x01, -1}},    {kLiftOff, {0x01, 2}},
        {kDebounce, {0x01, 1}},      {kPowerSaving, {0x01, 2}},  {kMotionWakeup, {0x01, 1}},
        {kMacroChunk, {-1, -1}},     {kFactoryReset, {0x01, 1}}, {kIdentityQuery, {0x00, 0}},
    };
    return table;
}

// Formats up to three int arguments into a 120-byte buffer, and snprintf cuts longer text rather
// than overrunning it. Unused trailing arguments are passed as 0 and ignored by the format. Byte
// values are promoted to int, so %02X of 0x0A gives "0A".
std::string Format(const char* format, int a, int b = 0, int c = 0)
{
    char text[120];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The length the lighting data must have for its mode; -1 when none fits.
int LightingLength(uint8_t mode, uint8_t colourCount)
{
    // Example: mode 2 with 4 colours needs 3 + 3 * 4 = 15 bytes, and with 8 colours no length
    // fits. A mode not listed gives 0, so it decodes only with data length 0.
    switch (mode) {
    case 0: case 4: case 5: case 8: case 9:
        return 2;
    case 1:
        return 3;
    case 2:
        return colourCount <= 7 ? 3 + 3 * colourCount : -1;
    case 3:
        return 5;
    case 6:
        return 23;
    case 7:
        return 8;
    default:
        return 0;
    }
}

// Empty when the command's data decode; otherwise why not.
std::string CheckData(std::span<const uint8_t, kSimCommandLength> r)
{
    // Runs only after Check has matched the shape, so the length here is at most 26 and d points
    // inside the report. d[0] is read even when the length is 0.
    const uint8_t length = r[6];
    const uint8_t* d = r.data() + kDataStart;
    switch (r[2]) {
    case kKeyAssignment:
        if (d[0] >= kSimDeviceSlots)
            return Format("device slot %d out of range", d[0]);
        break;
    case kPollingRate:
        if (d[0] != 8 && d[0] != 4 && d[0] != 2 && d[0] != 1)
            return Format("report interval %d is not 8, 4, 2 or 1", d[0]);
        break;
    case kLighting: {
        // d[2] is the colour count only for mode 2. LightingLength ignores it for every other
        // mode.
        const int expected = LightingLength(d[0], d[2]);
        if (expected < 0)
            return Format("lighting mode 2 with %d colours", d[2]);
        if (length != expected)
            return Format("lighting mode %d needs length %d, not %d", d[0], expected, length);
        break;
    }
    case kLiftOff:
        if (d[1] != 0)
            return Format("lift-off second byte %02X, not 00", d[1]);
        break;
    case kFactoryReset:
        if (d[0] != 0xFF)
            return Format("factory reset byte %02X, not FF", d[0]);
        break;
    case kMacroChunk: {
        // The packet field packs the chunk index in its high nibble and the chunk count in its low
        // one, so 0x13 is chunk 1 of 3. Both values are therefore at most 15.
        const int index = r[5] >> 4;
        const int count = r[5] & 0x0F;
        if (count == 0)
            return "macro chunk count 0";
        if (index >= count)
            return Format("macro chunk %d of %d", index, count);
        // A length of at least 1 is required for the download index. TakeMacroChunk relies on this
        // when it subtracts 1 to get the event byte count.
        if (length == 0)
            return "macro chunk without download index";
        if (d[0] < 1 || d[0] > kSimMacroIndexes)
            return Format("macro download index %d out of range", d[0]);
        break;
    }
    default:
        break;
    }
    return {};
}

// Empty when the report decodes; otherwise why not.
std::string Check(std::span<const uint8_t, kSimCommandLength> r)
{
    // The checks run from the fixed header bytes to the command's own shape, and only the first
    // failure is returned as the reason.
    auto shape = Shapes().find(r[2]);
    if (shape == Shapes().end())
        return "unknown command";
    if (r[1] != 0x01)
        return Format("byte 1 is %02X, not 01", r[1]);
    if (r[3] != 0x00)
        return Format("byte 3 is %02X, not 00", r[3]);
    if (r[6] > kMaxDataLength)
        return Format("data length %d beyond %d", r[6], kMaxDataLength);
    const Shape& s = shape->second;
    if (s.packetField >= 0 && r[5] != s.packetField)
        return Format("packet field %02X, not %02X", r[5], s.packetField);
    if (s.length >= 0 && r[6] != s.length)
        return Format("data length %d, not %d", r[6], s.length);
    return CheckData(r);
}

// Only reached for reports Check accepted, so the download index is 1..6 and eventBytes is 0..25.
// Example: a download of 3 chunks with 25, 25 and 6 event bytes ends Complete with 56 event bytes.
void TakeMacroChunk(SimState& state, std::span<const uint8_t, kSimCommandLength> r)
{
    using Status = SimMacroState::Status;
    const uint8_t chunk = r[5] >> 4;
    const uint8_t count = r[5] & 0x0F;
    const size_t eventBytes = size_t(r[6]) - 1;
    const uint8_t* events = r.data() + kDataStart + 1;
    auto& slot = state.macros[size_t(r[kDataStart] - 1)];

    // An empty or finished slot also starts afresh when a later chunk arrives, but then as
    // OutOfOrder, because chunk 0 was missed.
    if (chunk == 0 || !slot || slot->status == Status::Complete) {
        // A new download. One that had not finished is recorded as cut short.
        unsigned abandoned = 0;
        // Example: chunks 0 and 1 of 3 arrive, then chunk 0 again. The old download is not
        // Complete, so abandoned goes from 0 to 1 and a new Partial download begins. A slot that
        // is OutOfOrder or ShortChunk also counts as abandoned when chunk 0 comes.
        if (slot)
            abandoned = slot->abandoned + (chunk == 0 && slot->status != Status::Complete);
        // Resetting the whole slot drops the previous order, events and received bytes; only the
        // abandoned count is carried over.
        slot = SimMacroState{};
        slot->abandoned = abandoned;
        slot->chunkCount = count;
        slot->status = chunk == 0 ? Status::Partial : Status::OutOfOrder;
    } else if (slot->status == Status::Partial &&
               (count != slot->chunkCount || chunk != slot->order.size())) {
        // order.size() is the number of chunks taken so far, which is the index the next in-order
        // chunk must have. A slot that is OutOfOrder or ShortChunk stays so for every later chunk
        // until a chunk 0 starts a new download.
        slot->status = Status::OutOfOrder;
    }
    // order records arriving indexes even for a broken download, but it stops growing at 64
    // entries, so repeated chunks cannot enlarge it without limit.
    if (slot->order.size() < kSimMaxChunkOrder)
        slot->order.push_back(chunk);
    // Bytes gathered before the download broke are discarded, so events never mix bytes from two
    // downloads.
    if (slot->status != Status::Partial) {
        slot->received.clear();
        return;
    }
    const bool last = chunk + 1 == count;
    // Only the last chunk may have fewer than 25 event bytes. A short chunk before the last ends
    // the download as ShortChunk.
    if (!last && eventBytes != kChunkEventBytes) {
        slot->status = Status::ShortChunk;
        slot->received.clear();
        return;
    }
    slot->received.insert(slot->received.end(), events, events + eventBytes);
    if (last) {
        slot->status = Status::Complete;
        // The moved-from vector is cleared so that received starts empty for the next download.
        slot->events = std::move(slot->received);
        slot->received.clear();
    }
}

// Runs only on reports Check accepted, so every index used below is in range: device slot below 6,
// macro index 1..6, and lengths as the shape table requires. An identity query, or any code
// without a case here, changes nothing.
void Apply(SimState& state, std::span<const uint8_t, kSimCommandLength> r)
{
    const uint8_t* d = r.data() + kDataStart;
    switch (r[2]) {
    case kKeyAssignment:
        state.deviceSlots[d[0]] = SimKeyValue{d[1], d[2], d[3]};
        break;
    case kDpiLevels: {
        SimDpiState dpi;
        // Byte 0 packs the level count in its low nibble and the active level in its high nibble:
        // 0x25 means 5 levels with level 2 active.
        dpi.levels = d[0] & 0x0F;
        dpi.active = d[0] >> 4;
        dpi.mask = d[1];
        // Each code is two little-endian bytes: 0x20 followed by 0x03 gives 0x0320 = 800. The six
        // codes occupy data bytes 2 to 13.
        for (int i = 0; i < kSimDpiCodes; ++i)
            dpi.codes[size_t(i)] = uint16_t(d[2 + 2 * i] | (d[3 + 2 * i] << 8));
        state.dpi = dpi;
        break;
    }
    case kDpiColours: {
        std::array<SimColour, kSimColours> colours;
        // Eight colours of three bytes each fill the 24 data bytes the shape requires.
        for (int i = 0; i < kSimColours; ++i)
            colours[size_t(i)] = {d[3 * i], d[3 * i + 1], d[3 * i + 2]};
        state.colours = colours;
        break;
    }
    case kPollingRate:
        state.interval = d[0];
        break;
    case kLighting: {
        SimLightingState lighting;
        lighting.mode = d[0];
        lighting.brightSpeed = d[1];
        // data keeps all length bytes from byte 7 on, so its first two bytes repeat mode and
        // bright-speed. With length 0, data is empty, while mode and bright-speed are still read
        // from bytes 7 and 8.
        lighting.data.assign(d, d + r[6]);
        state.lighting = std::move(lighting);
        break;
    }
    case kLiftOff:
        state.liftOff = d[0];
        break;
    case kDebounce:
        state.debounce = d[0];
        break;
    case kPowerSaving:
        state.power = SimPowerState{d[0], d[1]};
        break;
    case kMotionWakeup:
        state.wakeup = d[0];
        break;
    case kMacroChunk:
        TakeMacroChunk(state, r);
        break;
    case kFactoryReset:
        // The settings are cleared first. The reset counter survives SimForgetSettings and is then
        // raised.
        SimForgetSettings(state);
        ++state.factoryResets;
        break;
    default:
        break;
    }
}

// Appends the parts in turn (GCC 12 misreads "literal" + std::string&& as overlapping copies).
template <typename... Parts>
std::string Cat(const Parts&... parts)
{
    std::string out;
    ((out += parts), ...);
    return out;
}

// High nibble first: 0x3A gives "3A".
std::string Hex(uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 0x0F]};
}

// Bytes are separated by spaces: {0x01, 0xFF} gives "01 FF", and zero bytes give an empty string.
std::string HexBytes(const uint8_t* bytes, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += Hex(bytes[i]);
    }
    return out;
}

// Three bytes to a group: "300004 B00004".
std::string EventGroups(const std::vector<uint8_t>& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i && i % 3 == 0)
            out += ' ';
        out += Hex(bytes[i]);
    }
    return out;
}

// std::to_string prints uint8_t values as numbers, not characters, because they are promoted to
// int. An empty container gives an empty string.
template <typename Container>
std::string Decimals(const Container& values, const char* separator)
{
    std::string out;
    for (const auto& v : values) {
        if (!out.empty())
            out += separator;
        out += std::to_string(v);
    }
    return out;
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Example: codes {400, 800} give "[400, 800]", and an empty container gives "[]".
template <typename Container>
std::string JsonNumbers(const Container& values)
{
    return Cat("[", Decimals(values, ", "), "]");
}

} // namespace

// Check runs before Apply, so a malformed report never touches any setting. The kept list drops
// its oldest entry once it holds 32, while malformedCount keeps counting. Each entry's serial is
// the count after its own increment, so the first malformed report gets serial 1.
bool SimApplyCommand(SimState& state, std::span<const uint8_t, kSimCommandLength> report,
                     uint64_t ms)
{
    std::string reason = Check(report);
    if (!reason.empty()) {
        ++state.malformedCount;
        if (state.malformed.size() >= kSimMaxMalformedKept)
            state.malformed.pop_front();
        state.malformed.push_back({state.malformedCount, ms, report[2], std::move(reason)});
        return false;
    }
    Apply(state, report);
    return true;
}

void SimForgetSettings(SimState& state)
{
    // A default SimState has every optional and every macro slot empty. Copying just the counters
    // and the malformed list over it therefore forgets everything else in one step.
    SimState cleared;
    cleared.factoryResets = state.factoryResets;
    cleared.malformedCount = state.malformedCount;
    cleared.malformed = std::move(state.malformed);
    state = std::move(cleared);
}

const char* SimMacroStatusName(SimMacroState::Status status)
{
    switch (status) {
    case SimMacroState::Status::Partial:
        return "partial";
    case SimMacroState::Status::Complete:
        return "complete";
    case SimMacroState::Status::OutOfOrder:
        return "out-of-order";
    case SimMacroState::Status::ShortChunk:
        return "short-chunk";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

std::string SimStateText(const SimState& s)
{
    std::string out;
    // Every value is written as key=value plus a newline, in a fixed order, so the line order is
    // the same in every dump.
    auto line = [&](const std::string& key, const std::string& value) {
        out += key + "=" + value + "\n";
    };
    // Applies show to the field's value when it is set; an unset optional prints "unknown".
    auto known = [](const auto& field, auto show) -> std::string {
        return field ? show(*field) : std::string("unknown");
    };
    line("factory-resets", std::to_string(s.factoryResets));
    line("malformed", std::to_string(s.malformedCount));
    // Produces slot0 to slot5, each shown as three hex bytes: type, p1, p2.
    for (size_t i = 0; i < s.deviceSlots.size(); ++i)
        line("slot" + std::to_string(i), known(s.deviceSlots[i], [](const SimKeyValue& k) {
                 const uint8_t bytes[] = {k.type, k.p1, k.p2};
                 return HexBytes(bytes, 3);
             }));
    line("dpi.levels", known(s.dpi, [](const SimDpiState& d) { return std::to_string(d.levels); }));
    line("dpi.active", known(s.dpi, [](const SimDpiState& d) { return std::to_string(d.active); }));
    line("dpi.mask", known(s.dpi, [](const SimDpiState& d) { return Hex(d.mask); }));
    line("dpi.codes", known(s.dpi, [](const SimDpiState& d) { return Decimals(d.codes, " "); }));
    for (int i = 0; i < kSimColours; ++i)
        line("colour" + std::to_string(i + 1), known(s.colours, [i](const auto& c) {
                 return HexBytes(c[size_t(i)].data(), 3);
             }));
    auto number = [](uint8_t v) { return std::to_string(v); };
    line("interval", known(s.interval, number));
    line("liftoff", known(s.liftOff, number));
    line("debounce", known(s.debounce, number));
    line("power.down",
         known(s.power, [](const SimPowerState& p) { return std::to_string(p.powerDownTime); }));
    line("power.lighting", known(s.power, [](const SimPowerState& p) {
             return std::to_string(p.moveLightingOnOffMode);
         }));
    line("wakeup", known(s.wakeup, number));
    line("lighting.mode",
         known(s.lighting, [](const SimLightingState& l) { return std::to_string(l.mode); }));
    line("lighting.bright-speed",
         known(s.lighting, [](const SimLightingState& l) { return Hex(l.brightSpeed); }));
    line("lighting.length", known(s.lighting, [](const SimLightingState& l) {
             return std::to_string(l.data.size());
         }));
    line("lighting.data", known(s.lighting, [](const SimLightingState& l) {
             return HexBytes(l.data.data(), l.data.size());
         }));
    for (int k = 1; k <= kSimMacroIndexes; ++k) {
        const auto& m = s.Macro(k);
        const std::string key = "macro" + std::to_string(k) + ".";
        line(key + "status", known(m, [](const SimMacroState& x) {
                 return std::string(SimMacroStatusName(x.status));
             }));
        line(key + "chunks",
             known(m, [](const SimMacroState& x) { return std::to_string(x.chunkCount); }));
        line(key + "order", known(m, [](const SimMacroState& x) { return Decimals(x.order, " "); }));
        // Events are printed only for a Complete macro. Any other status shows "unknown", even if
        // some bytes were received.
        const bool complete = m && m->status == SimMacroState::Status::Complete;
        line(key + "events", complete ? EventGroups(m->events) : "unknown");
        line(key + "abandoned",
             known(m, [](const SimMacroState& x) { return std::to_string(x.abandoned); }));
    }
    // Keyed by serial, so after older entries are dropped the numbering starts later: once 36
    // malformed reports have been seen, the lines run from malformed.5 to malformed.36.
    for (const auto& bad : s.malformed)
        line("malformed." + std::to_string(bad.serial),
             std::to_string(bad.ms) + " " + Hex(bad.command) + ": " + bad.reason);
    return out;
}

std::string SimStateJson(const SimState& s)
{
    std::string out = "{\n";
    // Only the member that passes last = true ends without a comma, so "malformed" must stay the
    // final member.
    auto member = [&](const std::string& key, const std::string& value, bool last = false) {
        out += Cat("  ", JsonString(key), ": ", value, last ? "\n" : ",\n");
    };
    // Unset optionals become JSON null.
    auto orNull = [](const auto& field, auto show) -> std::string {
        return field ? show(*field) : std::string("null");
    };
    auto number = [](uint8_t v) { return std::to_string(v); };

    member("factoryResets", std::to_string(s.factoryResets));
    std::string slotList = "[";
    for (size_t i = 0; i < s.deviceSlots.size(); ++i)
        slotList += Cat(i ? ", " : "", orNull(s.deviceSlots[i], [](const SimKeyValue& k) {
                         return Cat("{\"type\": ", std::to_string(k.type), ", \"p1\": ",
                                    std::to_string(k.p1), ", \"p2\": ", std::to_string(k.p2), "}");
                     }));
    member("slots", slotList + "]");
    member("dpi", orNull(s.dpi, [](const SimDpiState& d) {
               return Cat("{\"levels\": ", std::to_string(d.levels), ", \"active\": ",
                          std::to_string(d.active), ", \"mask\": ", std::to_string(d.mask),
                          ", \"codes\": ", JsonNumbers(d.codes), "}");
           }));
    // Each colour becomes an array of its three bytes as decimal numbers.
    member("colours", orNull(s.colours, [](const auto& colours) {
               std::string list = "[";
               for (size_t i = 0; i < colours.size(); ++i)
                   list += Cat(i ? ", " : "", JsonNumbers(colours[i]));
               return list + "]";
           }));
    member("interval", orNull(s.interval, number));
    member("liftOff", orNull(s.liftOff, number));
    member("debounce", orNull(s.debounce, number));
    member("power", orNull(s.power, [](const SimPowerState& p) {
               return Cat("{\"powerDownTime\": ", std::to_string(p.powerDownTime),
                          ", \"moveLightingOnOffMode\": ", std::to_string(p.moveLightingOnOffMode),
                          "}");
           }));
    member("wakeup", orNull(s.wakeup, number));
    member("lighting", orNull(s.lighting, [](const SimLightingState& l) {
               return Cat("{\"mode\": ", std::to_string(l.mode), ", \"brightSpeed\": ",
                          std::to_string(l.brightSpeed), ", \"data\": ", JsonNumbers(l.data), "}");
           }));
    std::string macros = "{\n";
    // Macros form a nested object keyed "1" to "6"; only the entry for 6 omits the trailing comma.
    for (int k = 1; k <= kSimMacroIndexes; ++k) {
        macros += Cat("    \"", std::to_string(k), "\": ",
                      orNull(s.Macro(k), [](const SimMacroState& m) {
                          const bool complete = m.status == SimMacroState::Status::Complete;
                          return Cat("{\"status\": ", JsonString(SimMacroStatusName(m.status)),
                                     ", \"chunks\": ", std::to_string(m.chunkCount),
                                     ", \"order\": ", JsonNumbers(m.order), ", \"events\": ",
                                     complete ? JsonNumbers(m.events) : std::string("null"),
                                     ", \"abandoned\": ", std::to_string(m.abandoned), "}");
                      }),
                      k < kSimMacroIndexes ? ",\n" : "\n");
    }
    member("macros", macros + "  }");
    member("malformedCount", std::to_string(s.malformedCount));
    std::string malformed = "[";
    // The first entry finds malformed still equal to "[" (size 1) and is preceded only by a
    // newline; each later entry gets a comma first. An empty list closes as "[]". command is
    // written in decimal here but in hex in the text dump.
    for (const auto& bad : s.malformed)
        malformed += Cat(malformed.size() > 1 ? ",\n" : "\n", "    {\"serial\": ",
                         std::to_string(bad.serial), ", \"ms\": ", std::to_string(bad.ms),
                         ", \"command\": ", std::to_string(bad.command),
                         ", \"reason\": ", JsonString(bad.reason), "}");
    member("malformed", malformed + (s.malformed.empty() ? "]" : "\n  ]"), true);
    return out + "}\n";
}

} // namespace vexmo
