// SPDX-License-Identifier: GPL-2.0-or-later
// The report-descriptor parser on whatever a device (or a crafted uhid device) declares: no read
// outside the bytes, and the collections it keeps are well formed.

#include "platform/base/hid_report_descriptor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

void CheckIds(const std::vector<uint8_t>& ids, bool usesIds)
{
    if (!std::is_sorted(ids.begin(), ids.end()) || std::adjacent_find(ids.begin(), ids.end()) != ids.end())
        std::abort();
    if (!usesIds && std::any_of(ids.begin(), ids.end(), [](uint8_t id) { return id != 0; }))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexmo;
    const HidReportDescriptor parsed = ParseHidReportDescriptor(data, size);
    for (const HidTopLevelCollection& c : parsed.Collections) {
        CheckIds(c.InputReportIds, parsed.UsesReportIds);
        CheckIds(c.OutputReportIds, parsed.UsesReportIds);
        CheckIds(c.FeatureReportIds, parsed.UsesReportIds);
    }
    // The same bytes give the same reading (no state kept between calls).
    const HidReportDescriptor again = ParseHidReportDescriptor(data, size);
    if (again.Collections != parsed.Collections || again.Complete != parsed.Complete ||
        again.UsesReportIds != parsed.UsesReportIds)
        std::abort();
    return 0;
}
