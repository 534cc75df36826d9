// SPDX-License-Identifier: GPL-2.0-or-later
#include "device/setting_commands.h"

#include "device/command_encoding.h"
#include "device/macro_download.h"
#include "macros/macro_model.h"

#include <span>

namespace vexmo {

namespace {

// Sole data byte of the factory-reset report built by SendFactoryReset.
constexpr std::uint8_t FactoryResetConfirmation = 0xFF;

// Builds one single-packet report with an explicit length field and raises WrittenFlag, so
// ApplyDirtyGroups can tell a report went out. The length is a separate argument because the
// lighting write takes it from its block's first byte, not from the data's size.
void SendWritten(DeviceLink& link, std::uint8_t code, std::uint8_t length,
                 std::span<const std::uint8_t> data)
{
    link.BuildCommandReport(code, SinglePacket, length, data);
    link.WrittenFlag = 1;
    link.SendAndWait();
}

void SendWritten(DeviceLink& link, std::uint8_t code, std::span<const std::uint8_t> data)
{
    SendWritten(link, code, static_cast<std::uint8_t>(data.size()), data);
}

// Wraps one encoded byte as a one-element array, so single-byte settings use the same cache
// Update/Assume and the same span-taking send as the blocks.
std::array<std::uint8_t, 1> One(std::uint8_t value) { return {value}; }

} // namespace

// A null pointer falls back to the process-wide object. SyncDeviceCaches and ApplyDirtyGroups both
// read the DPI tables through here, so a block taken as held is encoded the same way when it is
// next compared.
const DpiTables& CommandSources::DpiOrCurrent() const { return Dpi ? *Dpi : CurrentDpiTables(); }
const MacroLibrary& CommandSources::LibraryOrMain() const
{
    return Library ? *Library : MainMacroLibrary;
}
const LanguageTable& CommandSources::TextsOrLanguage() const
{
    return Texts ? *Texts : LanguageTexts;
}

void WriteKeyAssignments(DeviceLink& link, SentCache& cache, const ProfileRecord& profile)
{
    // Returning here touches no cache, so every change stays pending for the next write.
    if (!link.PreferredHandle())
        return;
    const KeyBlock block = EncodeKeyBlock(profile);
    std::array<bool, kKeySlotCount> changed{};
    // Bytes 0 and 1 are not compared. From byte 2 on, each device slot has three bytes: p = 2..4
    // marks slot 0, 5..7 slot 1, and 17..19 slot 5.
    for (std::size_t p = 2; p < KeyBlockLength; ++p) {
        if (block[p] != cache.KeyBlock.Sent[p])
            changed[(p - 2) / 3] = true;
    }
    // A slot flagged in KeySlotUnknown is sent even when its bytes match the copy last sent. The
    // flags are cleared right after, because every such slot is now on its way.
    for (int deviceSlot = 0; deviceSlot < kKeySlotCount; ++deviceSlot)
        changed[deviceSlot] = changed[deviceSlot] || cache.KeySlotUnknown[deviceSlot];
    cache.KeySlotUnknown.fill(false);
    cache.KeyBlock.Update(block);

    for (int deviceSlot = 0; deviceSlot < kKeySlotCount; ++deviceSlot) {
        if (changed[deviceSlot]) {
            // Each report carries the slot number, then its three bytes: slot 2 sends {2,
            // block[8], block[9], block[10]}.
            const std::size_t at = 2 + 3 * deviceSlot;
            const std::array<std::uint8_t, 4> data = {static_cast<std::uint8_t>(deviceSlot),
                                                      block[at], block[at + 1], block[at + 2]};
            link.BuildCommandReport(KeyAssignmentCommand, SinglePacket, data);
            link.WrittenFlag = 1;
            link.SendCommandReport();
        }
        // The mouse needs the pause after every slot, whether it was written or not.
        link.PauseAfterCommand();
    }
}

// All six comparisons are made before the first send. Each send then reads its bytes back from the
// cache's New copy, so what goes out is exactly what the cache now holds.
void WriteSettings(DeviceLink& link, SentCache& cache, const ProfileRecord& profile,
                   const DpiTables& tables)
{
    if (!link.PreferredHandle())
        return;
    const bool polling = cache.PollingByte.Update(One(EncodePollingByte(profile)));
    const bool liftOff = cache.LiftOffByte.Update(One(EncodeLiftOffByte(profile)));
    const bool debounce = cache.DebounceByte.Update(One(EncodeDebounceByte(profile)));
    const bool dpi = cache.DpiBlock.Update(EncodeDpiBlock(profile, tables));
    const bool colours = cache.ColourBlock.Update(EncodeColourBlock(profile));
    const bool lighting = cache.LightingBlock.Update(EncodeLightingBlock(profile.LightingSettings));

    if (dpi)
        SendWritten(link, DpiLevelsCommand, cache.DpiBlock.New);
    if (colours)
        SendWritten(link, DpiColoursCommand, cache.ColourBlock.New);
    if (polling)
        SendWritten(link, PollingRateCommand, cache.PollingByte.New);
    if (liftOff) {
        // Lift-off goes out as two bytes: the encoded one, then a zero.
        const std::array<std::uint8_t, 2> data = {cache.LiftOffByte.New[0], 0};
        SendWritten(link, LiftOffCommand, data);
    }
    if (debounce)
        SendWritten(link, DebounceCommand, cache.DebounceByte.New);
    if (lighting) {
        const LightingBlock& block = cache.LightingBlock.New;
        // The lighting block's first byte becomes the report's length field, and the remaining
        // bytes its data.
        SendWritten(link, LightingCommand, block[0], std::span(block).subspan(1));
    }
}

void WritePowerSettings(DeviceLink& link, SentCache& cache, const ProfileRecord& profile)
{
    if (!link.PreferredHandle())
        return;
    if (cache.PowerPair.Update(EncodePowerPair(profile)))
        SendWritten(link, PowerSavingCommand, cache.PowerPair.New);
}

void WriteMotionWakeup(DeviceLink& link, SentCache& cache, const ProfileRecord& profile)
{
    if (!link.PreferredHandle())
        return;
    if (cache.WakeupByte.Update(One(EncodeWakeupByte(profile))))
        SendWritten(link, MotionWakeupCommand, cache.WakeupByte.New);
}

// Assume stores each encoding as held by the mouse without sending, so a following write sends
// only later changes. The macros are numbered before DownloadMacros, as in ApplyDirtyGroups, but
// with false where that passes true.
void SyncDeviceCaches(DeviceLink& link, DeviceCaches& caches, ProfileRecord& profile,
                      const CommandSources& sources)
{
    SentCache& cache = caches.Sent;
    cache.KeyBlock.Assume(EncodeKeyBlock(profile));
    cache.KeySlotUnknown.fill(false);
    cache.DpiBlock.Assume(EncodeDpiBlock(profile, sources.DpiOrCurrent()));
    cache.ColourBlock.Assume(EncodeColourBlock(profile));
    cache.PollingByte.Assume(One(EncodePollingByte(profile)));
    cache.LiftOffByte.Assume(One(EncodeLiftOffByte(profile)));
    cache.DebounceByte.Assume(One(EncodeDebounceByte(profile)));
    cache.LightingBlock.Assume(EncodeLightingBlock(profile.LightingSettings));
    cache.PowerPair.Assume(EncodePowerPair(profile));
    cache.WakeupByte.Assume(One(EncodeWakeupByte(profile)));

    AssignDownloadIndexes(profile, caches, sources.LibraryOrMain(), sources.TextsOrLanguage());
    DownloadMacros(link, caches, profile, false);
}

bool TakeMouseChange(DeviceLink& link, DeviceCaches& caches, ProfileRecord& profile,
                     ReportWriter& writer, const CommandSources& sources)
{
    SyncDeviceCaches(link, caches, profile, sources);
    bool due = false;
    for (SentBlockKind kind : {SentBlockKind::Dpi, SentBlockKind::Polling}) {
        // When a queued write of the block is dropped, the block is marked unknown. The next apply
        // then sends it, even though its bytes now match.
        if (writer.DropQueued({kind, 0}) > 0) {
            caches.Sent.MarkUnknown({kind, 0});
            due = true;
        }
    }
    return due;
}

void SendFactoryReset(DeviceLink& link)
{
    link.BuildCommandReport(FactoryResetCommand, SinglePacket, One(FactoryResetConfirmation));
    link.SendCommandReport();
}

bool ApplyDirtyGroups(DeviceLink& link, DeviceCaches& caches, ProfileRecord& profile,
                      DirtyGroups& dirty, const CommandSources& sources)
{
    // Cleared first so the result reflects this apply alone; SendWritten and the key writer raise
    // it.
    link.WrittenFlag = 0;
    AssignDownloadIndexes(profile, caches, sources.LibraryOrMain(), sources.TextsOrLanguage());
    if (dirty.KeysDirty)
        WriteKeyAssignments(link, caches.Sent, profile);
    if (dirty.SettingsDirty)
        WriteSettings(link, caches.Sent, profile, sources.DpiOrCurrent());
    if (dirty.PowerDirty)
        WritePowerSettings(link, caches.Sent, profile);
    if (dirty.WakeupDirty)
        WriteMotionWakeup(link, caches.Sent, profile);
    // Flags are cleared even when a writer returned early without a handle. The change is still
    // sent later, because that writer left its sent copies untouched.
    dirty.Clear();
    DownloadMacros(link, caches, profile, true);
    return link.WrittenFlag != 0;
}

} // namespace vexmo
