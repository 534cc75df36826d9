// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/base/hid_report_descriptor.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vexmo {

namespace {

// The kernel refuses descriptors beyond these report sizes and counts, so no hidraw node carries
// one; they also keep every sum far from overflowing.
constexpr uint32_t kMaxReportSizeBits = 256;
constexpr uint32_t kMaxReportCount = 12288;
// Lengths are 16-bit and include the ID byte.
constexpr uint64_t kMaxReportBits = uint64_t{0xFFFE} * 8;
// Push nesting and collection nesting stop here; a deeper descriptor ends the parse with the
// collections finished so far.
constexpr size_t kMaxGlobalStackDepth = 32;
constexpr size_t kMaxCollectionDepth = 64;

enum ItemType : uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };

enum MainTag : uint8_t {
    kInput = 0x8,
    kOutput = 0x9,
    kCollection = 0xA,
    kFeature = 0xB,
    kEndCollection = 0xC,
};

enum GlobalTag : uint8_t {
    kUsagePage = 0x0,
    kReportSize = 0x7,
    kReportId = 0x8,
    kReportCount = 0x9,
    kPush = 0xA,
    kPop = 0xB,
};

enum LocalTag : uint8_t { kUsage = 0x0, kUsageMinimum = 0x1 };

// A long item is this byte, a data-size byte, a tag byte and then the data.
constexpr uint8_t kLongItemPrefix = 0xFE;

// reportId stays 0 until a Report ID item applies; a valid one is 1..255.
struct GlobalState {
    uint32_t usagePage = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

// A usage as declared: 4-byte usages carry their own page in the high half.
struct DeclaredUsage {
    uint32_t value = 0;
    bool extended = false;
};

// Only the first Usage and the first Usage Minimum before a main item are kept; every main item
// clears them.
struct LocalState {
    std::optional<DeclaredUsage> usage;
    std::optional<DeclaredUsage> usageMinimum;
};

// Bits per report ID for one report type; at most 256 entries.
using ReportSizes = std::vector<std::pair<uint8_t, uint64_t>>;

struct OpenCollection {
    HidTopLevelCollection info;
    std::array<ReportSizes, 3> reports; // Input, Output, Feature
};

size_t ReportTypeIndex(uint8_t mainTag)
{
    switch (mainTag) {
    case kInput: return 0;
    case kOutput: return 1;
    default: return 2;
    }
}

// The longest report of the type, rounded up to bytes, plus one for the ID byte; no reports give
// 0. IDs 1 at 20 bits and 2 at 64 bits give (64 + 7) / 8 + 1 = 9.
uint16_t ByteLength(const ReportSizes& reports)
{
    uint64_t longest = 0;
    for (const auto& [id, bits] : reports)
        longest = std::max(longest, bits);
    if (reports.empty())
        return 0;
    return static_cast<uint16_t>((longest + 7) / 8 + 1);
}

// Sorted ascending; reports declared before any Report ID item appear as ID 0.
std::vector<uint8_t> Ids(const ReportSizes& reports)
{
    std::vector<uint8_t> ids;
    for (const auto& entry : reports)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

HidTopLevelCollection Finish(OpenCollection& open)
{
    HidTopLevelCollection out = open.info;
    out.InputReportByteLength = ByteLength(open.reports[0]);
    out.OutputReportByteLength = ByteLength(open.reports[1]);
    out.FeatureReportByteLength = ByteLength(open.reports[2]);
    out.InputReportIds = Ids(open.reports[0]);
    out.OutputReportIds = Ids(open.reports[1]);
    out.FeatureReportIds = Ids(open.reports[2]);
    return out;
}

} // namespace

// The collections closed before any error are kept; an early return skips setting Complete, which
// only a full run sets.
HidReportDescriptor ParseHidReportDescriptor(const uint8_t* data, size_t size)
{
    HidReportDescriptor result;
    if (data == nullptr)
        size = 0;

    GlobalState global;
    std::vector<GlobalState> globalStack;
    LocalState local;
    size_t depth = 0;
    std::optional<OpenCollection> current; // the open top-level collection, if any

    size_t pos = 0;
    while (pos < size) {
        const uint8_t prefix = data[pos];
        if (prefix == kLongItemPrefix) {
            // No long item tag is defined; skip the item after checking it fits.
            if (size - pos < 3)
                return result;
            // The 3 counts the prefix, size and tag bytes: a long item with 2 data bytes moves pos
            // by 5.
            const size_t dataSize = data[pos + 1];
            if (size - pos - 3 < dataSize)
                return result;
            pos += 3 + dataSize;
            continue;
        }

        static constexpr size_t kDataSizes[4] = {0, 1, 2, 4};
        const size_t dataSize = kDataSizes[prefix & 0x3];
        const uint8_t type = (prefix >> 2) & 0x3;
        const uint8_t tag = prefix >> 4;
        // pos < size here, so the subtraction cannot wrap; a truncated item stops the parse.
        if (size - pos - 1 < dataSize)
            return result;
        uint32_t value = 0;
        // Little-endian: 95 02 has size code 1, type (0x95 >> 2) & 3 = 1 (global) and tag 9, a
        // Report Count of 2.
        for (size_t i = 0; i < dataSize; ++i)
            value |= uint32_t{data[pos + 1 + i]} << (8 * i);
        pos += 1 + dataSize;

        if (type == kGlobal) {
            switch (tag) {
            case kUsagePage:
                global.usagePage = value;
                break;
            case kReportSize:
                if (value > kMaxReportSizeBits)
                    return result;
                global.reportSize = value;
                break;
            case kReportCount:
                if (value > kMaxReportCount)
                    return result;
                global.reportCount = value;
                break;
            case kReportId:
                // A valid Report ID marks the whole descriptor as using IDs; 0 or a value above
                // 255 is refused.
                if (value == 0 || value > 0xFF)
                    return result;
                global.reportId = static_cast<uint8_t>(value);
                result.UsesReportIds = true;
                break;
            case kPush:
                if (globalStack.size() >= kMaxGlobalStackDepth)
                    return result;
                globalStack.push_back(global);
                break;
            case kPop:
                if (globalStack.empty())
                    return result;
                global = globalStack.back();
                globalStack.pop_back();
                break;
            default:
                break; // logical/physical ranges and units do not change the layout
            }
            continue;
        }

        if (type == kLocal) {
            const DeclaredUsage declared{value, dataSize == 4};
            if (tag == kUsage && !local.usage)
                local.usage = declared;
            else if (tag == kUsageMinimum && !local.usageMinimum)
                local.usageMinimum = declared;
            continue;
        }

        if (type != kMain)
            continue; // reserved item type

        switch (tag) {
        case kCollection:
            if (depth >= kMaxCollectionDepth)
                return result;
            // Only the outermost collection records a usage, Usage first and Usage Minimum
            // otherwise: Usage Page FF00 then Usage 01 gives page 0xFF00 and usage 1, while a
            // 4-byte usage 0x000C0001 gives page 0x000C and usage 1 whatever the global page.
            if (depth == 0) {
                current.emplace();
                const std::optional<DeclaredUsage>& usage =
                    local.usage ? local.usage : local.usageMinimum;
                if (usage) {
                    current->info.Usage = static_cast<uint16_t>(usage->value & 0xFFFF);
                    current->info.UsagePage = static_cast<uint16_t>(
                        usage->extended ? usage->value >> 16 : global.usagePage & 0xFFFF);
                }
            }
            ++depth;
            break;
        case kEndCollection:
            if (depth == 0)
                return result;
            // current was set when depth went from 0 to 1, so closing the outermost collection
            // always has one to finish.
            if (--depth == 0) {
                result.Collections.push_back(Finish(*current));
                current.reset();
            }
            break;
        case kInput:
        case kOutput:
        case kFeature:
            if (current) {
                ReportSizes& reports = current->reports[ReportTypeIndex(tag)];
                auto it = std::find_if(reports.begin(), reports.end(),
                                       [&](const auto& e) { return e.first == global.reportId; });
                if (it == reports.end())
                    it = reports.insert(reports.end(), {global.reportId, 0});
                // Each item adds size x count bits to its report ID's total: size 8 and count 64
                // add 512 bits, which ByteLength turns into 65 bytes. One item adds at most 256 x
                // 12288 bits, so the total cannot overflow before this check stops it.
                it->second += uint64_t{global.reportSize} * global.reportCount;
                if (it->second > kMaxReportBits)
                    return result;
            }
            break;
        default:
            break; // reserved main tag
        }
        // Cleared after every main item, collections included, since local items apply to the next
        // main item only.
        local = LocalState{};
    }

    // Collections still open at the end leave Complete false and are not listed.
    result.Complete = depth == 0;
    return result;
}

} // namespace vexmo
