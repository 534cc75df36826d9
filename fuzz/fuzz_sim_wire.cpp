// SPDX-License-Identifier: GPL-2.0-or-later
// The simulated mouse's side of its wire protocol, a line at a time: the hex payloads of
// set-feature and get-feature go to the mouse's command handling, every other line to the control
// commands. No crash, hex that is accepted writes back as the same bytes, and the log and state
// answers always have the lines they announce.

#include "platform/base/sim_wire.h"
#include "sim_control.h"
#include "sim_mouse.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Time stands still: control commands that make the mouse answer late cost nothing here.
class StillClock : public vexmo::Clock {
public:
    void SleepMs(unsigned) override {}
    uint64_t NowMs() override { return 0; }
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexmo;
    static StillClock clock;
    SimOptions options;
    options.receiver = true;
    options.clock = &clock;
    SimMouse mouse(options);
    SimMouse::Handle handle = 0;
    for (const SimInterface& i : mouse.Interfaces())
        if (i.role == SimRole::Command && i.link == SimLink::Cable)
            handle = mouse.Open(i.path);

    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int lines = 0; start <= text.size() && lines < 64; ++lines) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::vector<std::string> words = SimSplitWords(text.substr(start, end - start));
        start = end + 1;
        if (words.empty())
            continue;
        if ((words[0] == "set-feature" || words[0] == "get-feature") && words.size() == 2) {
            auto bytes = SimFromHex(words[1]);
            if (!bytes)
                continue;
            if (SimToHex(bytes->data(), bytes->size()) != Lower(words[1]))
                std::abort();
            if (bytes->empty() || bytes->size() > 4096)
                continue;
            if (words[0] == "set-feature")
                mouse.SetFeature(handle, bytes->data(), bytes->size());
            else
                mouse.GetFeature(handle, bytes->data(), bytes->size());
            continue;
        }
        SimControlCommand command;
        std::string error;
        if (!ParseSimControl(words, command, error))
            continue;
        // Reads of input reports would wait for the mouse; a fuzz input never waits.
        if (command.kind == SimControlCommand::Kind::Quit)
            continue;
        std::vector<std::string> extra;
        const std::string reply = ApplySimControl(mouse, command, extra);
        if (reply.rfind("ok", 0) != 0 && reply.rfind("err", 0) != 0)
            std::abort();
        if (!extra.empty() && reply != "ok " + std::to_string(extra.size()))
            std::abort();
    }
    if (handle)
        mouse.Close(handle);
    return 0;
}
