// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/macro_encoding.h"

#include "data/vk_to_hid_usage.h"

#include <algorithm>

namespace vexmo {

namespace {

// The two leading bytes of every buffer built by BuildMacroBuffer; MacroChunks skips them with the
// rest of the header and sends only the index from the header.
constexpr std::uint8_t MacroBufferTag0 = 9;
constexpr std::uint8_t MacroBufferTag1 = 0x90;

} // namespace

MacroEventClass ClassOfUsage(std::uint8_t usage)
{
    // The ranges are tested in order, so each bound only has to close the range below it. For
    // example, 0x91 fails this test and passes the next one, so it is a Modifier.
    if (usage <= 0x90)
        return MacroEventClass::Key;
    if (usage <= 0xE7)
        return MacroEventClass::Modifier;
    if (usage >= 0xF0 && usage <= 0xF4)
        return MacroEventClass::MouseButton;
    switch (usage) {
    case 0xF5:
        return MacroEventClass::MoveX;
    case 0xF6:
        return MacroEventClass::MoveY;
    case 0xF7:
        return MacroEventClass::Wheel;
    default:
        return MacroEventClass::Other;
    }
}

MacroEvent EncodeMacroEvent(MacroAction action, std::uint32_t delayMs)
{
    // Capped so the delay fits the 12 bits it gets in the event. For example, 5000 becomes 4095
    // (0x0FFF).
    const std::uint32_t delay = std::min(delayMs, MaxMacroEventDelayMs);
    const std::uint8_t usage = VkToHidUsage[action.Code()];
    const MacroEventClass eventClass = ClassOfUsage(usage);

    std::uint8_t code = usage;
    switch (eventClass) {
    case MacroEventClass::Modifier:
    case MacroEventClass::MouseButton:
        // Modifiers and mouse buttons are sent as one bit chosen by the usage's low three bits.
        // For example, 0xF2 & 7 = 2 gives 1 << 2 = 4, and 0xE1 gives 2.
        code = static_cast<std::uint8_t>(1u << (usage & 7));
        break;
    case MacroEventClass::MoveX:
    case MacroEventClass::MoveY:
    case MacroEventClass::Wheel:
        // Movement and wheel events carry the action's byte 3 in place of the usage.
        code = action.Byte(3);
        break;
    case MacroEventClass::Key:
    case MacroEventClass::Other:
        break;
    }

    // Bits 3..0 hold the delay's top nibble, the release flag comes from action byte 1, and bits
    // 6..4 hold the class. For example, a Key with 1000 ms (0x3E8) gives first 0x33 (plus the
    // flag), second 0xE8.
    const auto first = static_cast<std::uint8_t>(((delay >> 8) & 0x0F) |
                                                 (action.Byte(1) & MacroAction::kReleaseFlag) |
                                                 (static_cast<unsigned>(eventClass) << 4));
    return {first, static_cast<std::uint8_t>(delay & 0xFF), code};
}

std::vector<MacroEvent> MacroEvents(const MacroKey& macro)
{
    std::vector<MacroEvent> events;
    const unsigned used = macro.UsedActions();
    for (unsigned i = 0; i < used; ++i) {
        const MacroAction action = macro.Actions[i];
        // Delay steps give no event of their own; they only set the delay of the step before them.
        if (IsDownloadDelay(action))
            continue;
        std::uint32_t delay = 0;
        // Only the step right after counts. For example, steps [A, delay 50, delay 30, B] give A
        // with 50 and B with 0.
        if (i + 1 < used && IsDownloadDelay(macro.Actions[i + 1]))
            delay = macro.Actions[i + 1].DelayMs();
        events.push_back(EncodeMacroEvent(action, delay));
    }
    return events;
}

std::optional<MacroBuffer> BuildMacroBuffer(const MacroKey& macro, std::uint8_t index)
{
    const std::vector<MacroEvent> events = MacroEvents(macro);
    // The count is checked before anything is written, so a macro that is too long gives no
    // partial buffer.
    if (events.size() > MaxMouseMacroEvents)
        return std::nullopt;
    // Zero-filled, so the bytes after the last event are zeros; the last chunk of MacroChunks
    // copies them as padding.
    MacroBuffer buffer{};
    buffer[0] = MacroBufferTag0;
    buffer[1] = MacroBufferTag1;
    buffer[2] = index;
    buffer[3] = static_cast<std::uint8_t>(events.size());
    std::size_t at = MacroHeaderLength;
    for (const MacroEvent& event : events) {
        std::copy(event.begin(), event.end(), buffer.begin() + at);
        at += MacroEventLength;
    }
    return buffer;
}

std::optional<std::vector<MacroChunk>> MacroChunks(const MacroBuffer& buffer)
{
    // The event byte count follows from the header's event count, not from the buffer's content.
    const std::size_t total = MacroEventLength * buffer[3];
    // Rounded-up division with a floor of one, so a buffer with no events still yields one chunk
    // that carries only the index.
    const std::size_t count = std::max<std::size_t>(1, (total + MacroChunkPayload - 1) / MacroChunkPayload);
    if (count > MaxMacroChunks)
        return std::nullopt;
    std::vector<MacroChunk> chunks(count);
    std::size_t remaining = total;
    for (std::size_t c = 0; c < count; ++c) {
        MacroChunk& chunk = chunks[c];
        // The chunk number goes in the high nibble and the chunk count in the low one. For
        // example, the second of three chunks is 0x13. The MaxMacroChunks check keeps the count
        // within the nibble.
        chunk.packet = static_cast<std::uint8_t>((c << 4) | count);
        // Full chunks carry the whole payload. The last carries what remains, so with zero events
        // its length is 1 (the index alone).
        if (remaining > MacroChunkPayload) {
            chunk.length = static_cast<std::uint8_t>(1 + MacroChunkPayload);
            remaining -= MacroChunkPayload;
        } else {
            chunk.length = static_cast<std::uint8_t>(1 + remaining);
        }
        chunk.data[0] = buffer[2];
        const std::size_t from = MacroHeaderLength + MacroChunkPayload * c;
        // Stops at the buffer's end, so any part of a chunk past it keeps its zero initialisation.
        for (std::size_t b = 0; b < MacroChunkPayload && from + b < buffer.size(); ++b)
            chunk.data[1 + b] = buffer[from + b];
    }
    return chunks;
}

} // namespace vexmo
