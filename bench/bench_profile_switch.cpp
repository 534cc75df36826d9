// SPDX-License-Identifier: GPL-2.0-or-later
// A profile switch between two profiles that each have two macro buttons (other macros on the
// same buttons, so that every switch downloads both), through the program's own window on the
// simulated mouse in process, with the real clock:
//  - from the switch to the last report the mouse received, against 60 ms for each report sent;
//  - the smallest gap between two reports the mouse received (never below 60 ms);
//  - a hover over the window 100 ms after the switch, while the reports go out, to the window's
//    next paint.
// Runs on the X server named by DISPLAY (xcb), or offscreen without one. Prints medians, fastest
// and slowest.
//   bench_profile_switch [RUNS]

#include "data/profile_record.h"
#include "gui/main/vexmo_dlg.h"
#include "macros/macro_library.h"
#include "macros/macro_model.h"
#include "platform/base/system_clock.h"
#include "platform/screen.h"
#include "resources/init_resources.h"
#include "sim_backend.h"
#include "sim_mouse.h"

#include "build_folder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace vexmo;

namespace {

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void Print(const char* what, std::vector<double> values, const char* unit = " ms")
{
    std::sort(values.begin(), values.end());
    std::printf("  %s (%zu runs): median %.2f%s, min %.2f, max %.2f\n", what, values.size(),
                values[values.size() / 2], unit, values.front(), values.back());
}

// The first paint of the main window after `afterNs`.
class PaintWatch : public QObject {
public:
    std::atomic<long long> afterNs{0};
    std::atomic<long long> paintedNs{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<CVexmoDlg*>(watched) && afterNs != 0 &&
            paintedNs == 0 && NowNs() >= afterNs)
            paintedNs = NowNs();
        return false;
    }
};

// A macro of `presses` key presses and releases, put at the top of the library.
const MacroKey& PutMacro(int position, std::uint32_t identity, std::uint8_t key, int presses)
{
    auto macro = std::make_unique<MacroKey>(u"bench");
    macro->MacroKeyIndex = identity;
    for (int n = 0; n < presses; ++n) {
        macro->Actions[static_cast<std::size_t>(2 * n)] = MacroAction::Key(key, false);
        macro->Actions[static_cast<std::size_t>(2 * n + 1)] = MacroAction::Key(key, true);
    }
    macro->ActionCount = static_cast<std::uint32_t>(2 * presses);
    macro->MacroKeyLoopType = 1;
    const MacroKey& kept = *macro;
    MainMacroLibrary.SetMacroItemAt(MacroLocation::Level0(position), u"bench", std::move(macro));
    return kept;
}

void AssignMacro(ProfileRecord& profile, int slot, const MacroKey& macro)
{
    KeySlot& s = profile.KeySlots[static_cast<std::size_t>(slot)];
    s.KeyName = u"bench";
    s.KeyValue = {KeyTypeMacro, 0, 0};
    s.MacroKeyIndex = macro.MacroKeyIndex;
    s.Macro = MacroKey();
    CopyMacroContent(macro, s.Macro);
    s.Macro.MacroKeyIndex = macro.MacroKeyIndex;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    DisableToolkitScaling();
    QApplication app(argc, argv);
    InitResources();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    std::printf("  platform: %s\n", qPrintable(QGuiApplication::platformName()));

    SystemClock clock;
    SimMouse mouse;
    SimHidBackend backend(mouse);
    std::mutex arrivalsMutex;
    std::vector<long long> arrivals;
    mouse.SetLogSink([&](const SimLogEntry&) {
        std::lock_guard lock(arrivalsMutex);
        arrivals.push_back(NowNs());
    });

    MainWindowServices services;
    services.ModuleFolder = bench::LocateBuildFolder().toStdU16String();
    services.Backend = &backend;
    services.DeviceClock = &clock;
    services.ScreenWidth = 1920;
    services.ScreenHeight = 1080;
    services.RunModal = [](QDialog&) { return 1; };
    CVexmoDlg dlg(services);
    dlg.OnInitDialog();
    dlg.WindowEnabled = dlg.DeviceShowFlag = 1;
    dlg.showNormal();
    Spin(400);

    // Profile 0 plays A and B on buttons 2 and 4, profile 1 plays C and D there: the same
    // download indexes with other content, so each switch sends both macros.
    const MacroKey& a = PutMacro(0, 9001, 0x41, 12);
    const MacroKey& b = PutMacro(1, 9002, 0x42, 12);
    const MacroKey& c = PutMacro(2, 9003, 0x43, 12);
    const MacroKey& d = PutMacro(3, 9004, 0x44, 12);
    AssignMacro(*ProfileAt(0), 1, a);
    AssignMacro(*ProfileAt(0), 3, b);
    AssignMacro(*ProfileAt(1), 1, c);
    AssignMacro(*ProfileAt(1), 3, d);
    dlg.SelectProfile(0);
    Spin(3000);

    PaintWatch paint;
    app.installEventFilter(&paint);
    const QPoint hoverSpots[] = {dlg.GetControl(kHeaderRate)->Rect.ToQRect().center(),
                                 dlg.GetControl(kHeaderDebounce)->Rect.ToQRect().center()};
    std::vector<double> toLast, perReport, paintAfterHover, smallestGap;
    std::vector<double> counts;
    for (int run = 0; run < runs; ++run) {
        {
            std::lock_guard lock(arrivalsMutex);
            arrivals.clear();
        }
        paint.afterNs = 0;
        paint.paintedNs = 0;
        const QPoint spot = hoverSpots[run % 2];
        const long long switchNs = NowNs();
        // The hover comes from outside the UI thread, as the system's input would, at its time
        // whatever the UI thread is doing.
        std::thread hover([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            paint.afterNs = NowNs();
            QMetaObject::invokeMethod(&dlg, [&dlg, spot] {
                dlg.OnMouseMove(0, spot);
                dlg.update();
            }, Qt::QueuedConnection);
        });
        dlg.SelectProfile(1 - CurrentProfileIndex);
        // The reports have all arrived when none came for 500 ms.
        QElapsedTimer wait;
        wait.start();
        long long lastSeen = 0;
        size_t seen = 0;
        QElapsedTimer quiet;
        quiet.start();
        while (wait.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::lock_guard lock(arrivalsMutex);
            if (arrivals.size() != seen) {
                seen = arrivals.size();
                lastSeen = arrivals.back();
                quiet.restart();
            } else if (seen > 0 && quiet.elapsed() > 500 && paint.paintedNs != 0) {
                break;
            }
        }
        hover.join();
        std::vector<long long> got;
        {
            std::lock_guard lock(arrivalsMutex);
            got = arrivals;
        }
        if (got.empty() || paint.paintedNs == 0) {
            std::fprintf(stderr, "bench_profile_switch: no report or no paint\n");
            return 1;
        }
        toLast.push_back(static_cast<double>(lastSeen - switchNs) / 1e6);
        counts.push_back(static_cast<double>(got.size()));
        perReport.push_back(static_cast<double>(lastSeen - switchNs) / 1e6 / static_cast<double>(got.size()));
        paintAfterHover.push_back(static_cast<double>(paint.paintedNs - paint.afterNs) / 1e6);
        long long gap = 0;
        for (size_t n = 1; n < got.size(); ++n)
            gap = n == 1 ? got[1] - got[0] : std::min(gap, got[n] - got[n - 1]);
        if (got.size() > 1)
            smallestGap.push_back(static_cast<double>(gap) / 1e6);
        Spin(200);
    }
    Print("reports sent per switch", counts, "");
    Print("switch to the last report", toLast);
    Print("switch to the last report, per report sent", perReport);
    Print("smallest gap between two reports the mouse received", smallestGap);
    Print("hover 100 ms after the switch to the window's next paint", paintAfterHover);
    return 0;
}
