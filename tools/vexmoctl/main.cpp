// SPDX-License-Identifier: GPL-2.0-or-later
// vexmoctl: the mouse from the command line, on the same core as vexmo.
//
//   vexmoctl reports PROFILE.psf [--library FILE.mlf] [--sensor SENSOR] [--seq N] [--since OTHER.psf]
//   vexmoctl info
//   vexmoctl apply PROFILE.psf [--library FILE.mlf] [--sensor SENSOR]
//   vexmoctl reset [--yes]
//
// The mouse is reached through hidraw, or through the simulated mouse when VEXMO_MOUSE_SIM
// names its socket. Exit status: 0 done, 1 failed (a file, the mouse, a report it did not take),
// 2 bad arguments.

#include "arguments.h"
#include "device_session.h"
#include "full_write.h"
#include "input_file.h"
#include "send_check.h"

#include "core/stdio_file_ex.h"
#include "core/text_format.h"
#include "core/version.h"
#include "data/macro_capacity.h"
#include "data/profile_file.h"
#include "data/profile_record.h"
#include "data/sensor_id.h"
#include "device/command_encoding.h"
#include "device/identity_reply.h"
#include "device/macro_download.h"
#include "device/report_capture.h"
#include "device/setting_commands.h"
#include "macros/macro_library.h"
#include "macros/macro_library_file.h"
#include "platform/base/data_folder.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace vexmo;
using ctl::CachesHolding;
using ctl::CachesHoldingNothingOf;
using ctl::ParseNumber;
using ctl::ReportHex;
using ctl::SensorText;

constexpr int kExitUsage = 2;
constexpr int kExitFailed = 1;

const char* const kUsage =
    "usage: vexmoctl reports PROFILE.psf [--library FILE.mlf] [--sensor SENSOR] [--seq N] [--since OTHER.psf]\n"
    "       vexmoctl info\n"
    "       vexmoctl apply PROFILE.psf [--library FILE.mlf] [--sensor SENSOR]\n"
    "       vexmoctl reset [--yes]\n"
    "       vexmoctl --version\n"
    "       vexmoctl --help\n"
    "SENSOR is the sensor or its code as info prints them (sensor=0x3212 or sensor_code=0x12).\n"
    "Without --library, reports takes an empty macro library and apply the one vexmo keeps.\n"
    "reset asks before it sends; --yes answers for it, and is needed when no terminal can ask.\n"
    "The mouse is reached through hidraw, or the simulated mouse when VEXMO_MOUSE_SIM is set.\n";

int Usage(const std::string& message)
{
    if (!message.empty())
        std::fprintf(stderr, "vexmoctl: %s\n", message.c_str());
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "vexmoctl: %s\n", message.c_str());
    return kExitFailed;
}

// The command's operand and its --options; false with a message for anything unexpected.
struct Arguments {
    std::vector<std::string> operands;
    std::map<std::string, std::string> options;
};

bool ParseArguments(int argc, char** argv, const std::vector<std::string>& known, Arguments& out,
                    std::string& error)
{
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            out.operands.push_back(arg);
            continue;
        }
        bool isKnown = false;
        for (const auto& k : known)
            isKnown = isKnown || k == arg;
        if (!isKnown) {
            error = "unknown option " + arg;
            return false;
        }
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        if (out.options.count(arg)) {
            error = arg + " given twice";
            return false;
        }
        out.options[arg] = argv[++i];
    }
    return true;
}

// --sensor: the DPI tables of that sensor; false with a message when there are none.
bool SensorTables(const std::string& text, DpiTables& tables, std::string& error)
{
    const std::optional<uint16_t> sensor = ctl::SensorFromOption(text, error);
    return sensor && tables.Rebuild(*sensor);
}

// Inputs are read whatever their write permissions: they are the user's files, handed in.
// The readers only tell whether they could read a file; when one could not, what the file system
// says about the file comes first, and what is left is its contents.
bool ReadProfile(const std::string& path, ProfileRecord& record, std::string& error)
{
    FillDefaults(record, 0);
    if (ReadProfileRecord(record, Utf8ToUtf16(path), CStdioFileEx::Mode::ReadInput))
        return true;
    const std::string problem = ctl::InputFileProblem(path, kMaxProfileFileBytes);
    error = "cannot read profile " + path + ": " +
            (problem.empty() ? "it is not a profile file, or a damaged one (a wrong header, a missing or malformed line)"
                             : problem);
    return false;
}

bool ReadLibraryFile(const std::string& path, MacroLibrary& library, std::string& error)
{
    if (ReadMacroLibraryFile(Utf8ToUtf16(path), library, nullptr, CStdioFileEx::Mode::ReadInput))
        return true;
    const std::string problem = ctl::InputFileProblem(path, kMaxImportedLibraryBytes);
    error = "cannot read macro library " + path + ": " +
            (problem.empty() ? "it is not a macro library file, or a damaged one" : problem);
    return false;
}

// The macro library `reports` uses: the one given, else an empty one.
bool ReadGivenLibrary(const Arguments& args, MacroLibrary& library, std::string& error)
{
    const auto it = args.options.find("--library");
    return it == args.options.end() || ReadLibraryFile(it->second, library, error);
}

// The macro library `apply` uses: the one given, else the user's own, the one the program
// applies its profiles with. `name` says which, for messages.
bool ReadApplyLibrary(const Arguments& args, MacroLibrary& library, std::string& name,
                      std::string& error)
{
    if (const auto it = args.options.find("--library"); it != args.options.end()) {
        name = it->second;
        return ReadLibraryFile(it->second, library, error);
    }
    const std::string path = Utf16ToUtf8(MacroLibraryFilePath(DataFolderPath()));
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        // A user who never made a macro has no library file yet: the library is empty.
        name = path + " (not there, so empty)";
        return true;
    }
    name = path;
    return ReadLibraryFile(path, library, error);
}

// Every macro button's macro must be in the library: otherwise the apply would disable the
// button on the mouse while the profile says it plays a macro.
bool CheckMacroButtons(const ProfileRecord& profile, const MacroLibrary& library,
                       const std::string& libraryName, std::string& error)
{
    for (int slot = 0; slot < kKeySlotCount; ++slot) {
        const KeySlot& key = profile.KeySlots[static_cast<size_t>(slot)];
        if (key.KeyValue[0] != KeyTypeMacro)
            continue;
        const MacroItem* item = library.ItemAt(FindLibraryMacro(library, key.MacroKeyIndex));
        if (item && item->IsMacro())
            continue;
        error = "button " + std::to_string(slot + 1) + " plays the macro \"" +
                Utf16ToUtf8(key.KeyName) + "\" (identity " + std::to_string(key.MacroKeyIndex) +
                "), which is not in the macro library " + libraryName +
                "; name the library that holds it with --library";
        return false;
    }
    return true;
}

// A macro longer than the mouse takes would reach it only cut (the program disables such a
// button instead): the tool names it and sends nothing, rather than leave the user wondering.
bool CheckMacroLengths(const ProfileRecord& profile, const MacroLibrary& library, std::string& error)
{
    for (int slot = 0; slot < kKeySlotCount; ++slot) {
        const KeySlot& key = profile.KeySlots[static_cast<size_t>(slot)];
        if (key.KeyValue[0] != KeyTypeMacro)
            continue;
        const MacroItem* item = library.ItemAt(FindLibraryMacro(library, key.MacroKeyIndex));
        if (!item || !item->IsMacro() || MacroFitsMouse(*item->key))
            continue;
        error = "button " + std::to_string(slot + 1) + " plays the macro \"" + Utf16ToUtf8(key.KeyName) +
                "\" (identity " + std::to_string(key.MacroKeyIndex) + "), which has " +
                std::to_string(CountMacroEvents(*item->key)) + " key actions; the mouse takes at most " +
                std::to_string(MaxMouseMacroEvents) + " in one macro, so nothing is sent: shorten it in vexmo's macro manager";
        return false;
    }
    return true;
}

// Without a library no macro is found, so every macro button goes out disabled; the reports
// show that only as three zero bytes, easily taken for the profile's own choice.
void WarnMacroButtonsGoOutDisabled(const ProfileRecord& profile)
{
    std::string buttons;
    for (int slot = 0; slot < kKeySlotCount; ++slot) {
        const KeySlot& key = profile.KeySlots[static_cast<size_t>(slot)];
        if (key.KeyValue[0] == KeyTypeMacro)
            buttons += (buttons.empty() ? "button " : ", button ") + std::to_string(slot + 1) + " (\"" +
                       Utf16ToUtf8(key.KeyName) + "\")";
    }
    if (!buttons.empty())
        std::fprintf(stderr,
                     "vexmoctl: warning: no --library given, so the macro library is empty and these macro "
                     "buttons go out disabled: %s\n",
                     buttons.c_str());
}

// The mouse's answer to the identity query; none when there is none, with `error` saying what
// came instead.
std::optional<IdentityStatus> QueryIdentity(ctl::DeviceSession& session, std::string& error)
{
    std::optional<IdentityStatus> status;
    session.Link().Hooks.DecodeIdentityReply = [&](const Report& reply) { status = ParseIdentityReply(reply); };
    std::promise<IdentityQueryOutcome> answered;
    session.Link().QueryDeviceInfo(session.Writer(), [&](IdentityQueryOutcome outcome) { answered.set_value(outcome); });
    switch (answered.get_future().get()) {
    case IdentityQueryOutcome::NoHandle:
    case IdentityQueryOutcome::Failed:
        error = "the mouse did not answer the identity query";
        break;
    case IdentityQueryOutcome::NoData:
        error = "the mouse answered the identity query twice without data";
        break;
    case IdentityQueryOutcome::Answered:
        if (!status)
            error = "the mouse's answer to the identity query was not an answer to it";
        break;
    }
    return status;
}

// The DPI tables of the sensor the mouse reports; false with a message when it reports none
// the tool knows.
bool MouseSensorTables(ctl::DeviceSession& session, DpiTables& tables, std::string& error)
{
    const std::optional<IdentityStatus> status = QueryIdentity(session, error);
    if (!status)
        return false;
    if (!status->MarkFound) {
        // An answer without the mark may not be this mouse's: its sensor code is not trusted.
        error = "the mouse's answer to the identity query lacks the identity mark";
        return false;
    }
    if (!status->SensorId) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%02X", status->SensorCode);
        error = std::string("the mouse reports the unknown sensor code ") + text;
        return false;
    }
    if (!tables.Rebuild(*status->SensorId)) {
        error = "no DPI tables for the mouse's sensor " + SensorText(*status->SensorId);
        return false;
    }
    return true;
}

int Reports(int argc, char** argv)
{
    Arguments args;
    std::string error;
    if (!ParseArguments(argc, argv, {"--library", "--sensor", "--seq", "--since"}, args, error))
        return Usage(error);
    if (args.operands.size() != 1)
        return Usage("reports needs exactly one profile file");

    DpiTables tables;
    const auto sensor = args.options.find("--sensor");
    if (!SensorTables(sensor != args.options.end() ? sensor->second : SensorText(kDefaultSensorId),
                      tables, error))
        return Usage(error);
    uint8_t seq = 0;
    if (auto it = args.options.find("--seq"); it != args.options.end()) {
        const auto value = ParseNumber(it->second, 255);
        if (!value)
            return Usage("--seq needs a number from 0 to 255");
        seq = static_cast<uint8_t>(*value);
    }

    auto library = std::make_unique<MacroLibrary>();
    if (!ReadGivenLibrary(args, *library, error))
        return Fail(error);
    ProfileRecord profile;
    if (!ReadProfile(args.operands[0], profile, error))
        return Fail(error);
    if (!CheckMacroLengths(profile, *library, error))
        return Fail(error);
    if (!args.options.count("--library"))
        WarnMacroButtonsGoOutDisabled(profile);

    CommandSources sources;
    sources.Dpi = &tables;
    sources.Library = library.get();
    sources.Texts = &LanguageTexts;

    DeviceCaches caches;
    if (auto it = args.options.find("--since"); it != args.options.end()) {
        ProfileRecord before;
        if (!ReadProfile(it->second, before, error))
            return Fail(error);
        caches = CachesHolding(before, sources);
    } else {
        caches = CachesHoldingNothingOf(profile, sources);
    }

    CapturingLink capture(seq);
    caches.MacroRefreshPending = 1;
    DirtyGroups dirty = DirtyGroups::All();
    ApplyDirtyGroups(capture.Link(), caches, profile, dirty, sources);
    for (const CapturedReport& r : capture.Reports())
        std::printf("%s\n", ReportHex(r.report).c_str());
    return 0;
}

int Info(int argc)
{
    if (argc > 2)
        return Usage("info takes no arguments");
    ctl::DeviceSession session;
    std::string error;
    if (!session.Open(error))
        return Fail(error);
    const std::optional<IdentityStatus> status = QueryIdentity(session, error);
    if (!status)
        return Fail(error);
    std::printf("link=%s\n", session.Route().c_str());
    std::printf("identity=%s\n", status->MarkFound ? "found" : "missing");
    if (status->SensorId)
        std::printf("sensor=0x%04X\n", *status->SensorId);
    else
        std::printf("sensor=unknown\n");
    std::printf("sensor_code=0x%02X\n", status->SensorCode);
    std::printf("battery=%u\n", status->BatteryPercent);
    std::printf("charging=%d\n", status->ChargeState);
    std::printf("show=%d\n", status->ShowBit ? 1 : 0);
    return 0;
}

int Apply(int argc, char** argv)
{
    Arguments args;
    std::string error;
    if (!ParseArguments(argc, argv, {"--library", "--sensor"}, args, error))
        return Usage(error);
    if (args.operands.size() != 1)
        return Usage("apply needs exactly one profile file");
    DpiTables tables;
    const auto sensor = args.options.find("--sensor");
    if (sensor != args.options.end() && !SensorTables(sensor->second, tables, error))
        return Usage(error);
    auto library = std::make_unique<MacroLibrary>();
    std::string libraryName;
    if (!ReadApplyLibrary(args, *library, libraryName, error))
        return Fail(error);
    ProfileRecord profile;
    if (!ReadProfile(args.operands[0], profile, error))
        return Fail(error);
    if (!CheckMacroButtons(profile, *library, libraryName, error) || !CheckMacroLengths(profile, *library, error))
        return Fail(error);

    ctl::DeviceSession session;
    if (!session.Open(error))
        return Fail(error);
    // The DPI codes are the mouse's own sensor's; the tables of another sensor would set other
    // DPI values than the profile's. Only --sensor may stand in for the mouse's word.
    if (sensor == args.options.end() && !MouseSensorTables(session, tables, error))
        return Fail(error + "; to apply anyway, name the sensor with --sensor, e.g. --sensor " +
                    SensorText(kDefaultSensorId));

    CommandSources sources;
    sources.Dpi = &tables;
    sources.Library = library.get();
    sources.Texts = &LanguageTexts;
    DeviceCaches caches = CachesHoldingNothingOf(profile, sources);
    caches.MacroRefreshPending = 1;
    DirtyGroups dirty = DirtyGroups::All();
    ctl::SendCheck check(session.Writer());
    ApplyDirtyGroups(session.Link(), caches, profile, dirty, sources);
    session.Flush();
    if (!check.Failure().empty())
        return Fail(check.Failure());
    return 0;
}

// A yes typed at the terminal; anything else, the end of input included, is a no.
bool ConfirmedAtTerminal()
{
    std::fputs("Set the mouse back to its factory settings? Its buttons, DPI levels, settings and "
               "macros are lost. [y/N] ",
               stderr);
    std::fflush(stderr);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) {
        std::fputc('\n', stderr);
        return false;
    }
    std::string answer(line);
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r' || answer.back() == ' '))
        answer.pop_back();
    for (char& c : answer)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return answer == "y" || answer == "yes";
}

int Reset(int argc, char** argv)
{
    bool yes = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--yes") != 0 || yes)
            return Usage(std::string("reset takes --yes once and nothing else, not ") + argv[i]);
        yes = true;
    }
    // A reset loses everything on the mouse: from a script it is only sent when asked for in
    // so many words, never on whatever a pipe or file happens to hold.
    if (!yes && !isatty(STDIN_FILENO))
        return Usage("reset erases the mouse's settings and asks first, but standard input is not a "
                     "terminal: add --yes to reset without asking");
    ctl::DeviceSession session;
    std::string error;
    if (!session.Open(error))
        return Fail(error);
    if (!yes && !ConfirmedAtTerminal())
        return Fail("reset not confirmed; nothing was sent");
    ctl::SendCheck check(session.Writer());
    SendFactoryReset(session.Link());
    session.Flush();
    if (!check.Failure().empty())
        return Fail(check.Failure());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage("");
    const std::string command = argv[1];
    if (command == "reports")
        return Reports(argc, argv);
    if (command == "info")
        return Info(argc);
    if (command == "apply")
        return Apply(argc, argv);
    if (command == "reset")
        return Reset(argc, argv);
    if (command == "--version") {
        std::printf("vexmoctl %s\n", kVersion);
        return 0;
    }
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    return Usage("unknown command " + command);
}
