// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's device status against the simulated mouse in process:
//   - from the mouse's DPI button (the simulator queuing its input report) to the first paint
//     of the on-screen display: the reader thread, the hand-over to the UI thread, the profile
//     update and the display's creation; median, fastest and slowest of the runs;
//   - resident memory over an hour of status polls: 3600 ticks of timer 110 on an instant
//     clock (171 identity queries with their battery display updates).
//   bench_status [RUNS]

#include "device/clock.h"
#include "gui/main/vexmo_dlg.h"
#include "gui/status/osd_dialog.h"
#include "platform/base/system_clock.h"
#include "platform/screen.h"
#include "resources/init_resources.h"
#include "sim_backend.h"
#include "sim_mouse.h"

#include "build_folder.h"
#include "instant_clock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace vexmo;

namespace {

using SteadyClock = std::chrono::steady_clock;

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}


double ResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Notes the time of the first paint of any on-screen display.
class FirstPaint : public QObject {
public:
    std::atomic<long long> paintedNs{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && paintedNs == 0 && qobject_cast<COSDDialog*>(watched))
            paintedNs = NowNs();
        return false;
    }
};

using vexmo::test::InstantClock;

MainWindowServices Services(HidBackend& backend, Clock& clock)
{
    MainWindowServices services;
    services.ModuleFolder = bench::LocateBuildFolder().toStdU16String();
    services.Backend = &backend;
    services.DeviceClock = &clock;
    services.ScreenWidth = 1920;
    services.ScreenHeight = 1080;
    services.RunModal = [](QDialog&) { return 1; };
    return services;
}

void Pump(int ms)
{
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DisableToolkitScaling();
    QApplication app(argc, argv);
    InitResources();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());

    {
        SystemClock clock;
        SimMouse mouse;
        SimHidBackend backend(mouse);
        CVexmoDlg dlg(Services(backend, clock));
        dlg.OnInitDialog();
        dlg.showNormal();
        Pump(300);
        FirstPaint paints;
        app.installEventFilter(&paints);
        std::vector<double> latencies;
        for (int run = 0; run < runs; ++run) {
            // The display from the run before is gone; each press opens a new one.
            paints.paintedNs = 0;
            const long long pressNs = NowNs();
            mouse.PressDpiButton(static_cast<uint8_t>(1 + run % 6), 1);
            QElapsedTimer wait;
            wait.start();
            while (paints.paintedNs == 0 && wait.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (paints.paintedNs == 0) {
                std::fprintf(stderr, "bench_status: the display was not painted\n");
                return 1;
            }
            latencies.push_back(static_cast<double>(paints.paintedNs - pressNs) / 1e6);
            for (int tick = 0; tick < 6; ++tick)
                dlg.OnTimer(kTimerOsd);
            Pump(20);
        }
        app.removeEventFilter(&paints);
        std::sort(latencies.begin(), latencies.end());
        std::printf("  DPI button to the display's first paint (%d runs, %s): median %.2f ms, min %.2f, max %.2f\n", runs,
                    qPrintable(QGuiApplication::platformName()), latencies[latencies.size() / 2], latencies.front(),
                    latencies.back());
        dlg.OnDestroy();
    }

    {
        InstantClock clock;
        SimMouse mouse;
        SimHidBackend backend(mouse);
        CVexmoDlg dlg(Services(backend, clock));
        dlg.OnInitDialog();
        dlg.showNormal();
        Pump(200);
        auto hour = [&] {
            for (int tick = 0; tick < 3600; ++tick) {
                dlg.OnTimer(kTimerStatus);
                if (tick % 50 == 0) {
                    // The simulator's own log is not the program's memory.
                    mouse.ClearLog();
                    QCoreApplication::processEvents();
                }
            }
            QCoreApplication::processEvents();
        };
        hour(); // the first hour brings every lazy allocation in
        const double before = ResidentMiB();
        hour();
        const double after = ResidentMiB();
        std::printf("  resident memory over an hour of status polls (3600 ticks, 171 queries): %.2f MiB -> %.2f MiB"
                    " (%+.2f MiB)\n",
                    before, after, after - before);
        dlg.OnDestroy();
    }
    return 0;
}
