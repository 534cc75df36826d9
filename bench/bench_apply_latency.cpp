// SPDX-License-Identifier: GPL-2.0-or-later
// From a click on a control of the main window to the first report reaching the simulated
// mouse: the deferred apply's 20 ms plus what the program adds. The window is the program's
// own, the mouse is simulated in process, the clock is the real one. Prints the median, the
// fastest and the slowest of the runs.
//   bench_apply_latency [RUNS]

#include "gui/main/vexmo_dlg.h"
#include "platform/base/system_clock.h"
#include "platform/screen.h"
#include "resources/init_resources.h"
#include "sim_backend.h"
#include "sim_mouse.h"

#include "build_folder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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
    SystemClock clock;
    SimMouse mouse;
    SimHidBackend backend(mouse);
    std::atomic<long long> arrivedNs{0};
    mouse.SetLogSink([&](const SimLogEntry&) {
        long long expected = 0;
        const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
        arrivedNs.compare_exchange_strong(expected, now);
    });

    MainWindowServices services;
    services.ModuleFolder = bench::LocateBuildFolder().toStdU16String();
    services.Backend = &backend;
    services.DeviceClock = &clock;
    services.ScreenWidth = 1920;
    services.ScreenHeight = 1080;
    // The progress window after each apply is answered at once: it comes after the report.
    services.RunModal = [](QDialog&) { return 1; };
    CVexmoDlg dlg(services);
    dlg.OnInitDialog();
    dlg.WindowEnabled = dlg.DeviceShowFlag = 1;
    dlg.showNormal();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents();

    std::vector<double> latencies;
    for (int run = 0; run < runs; ++run) {
        // 250 and 500 Hz in turn, so that every click changes the rate.
        const std::uint32_t id = run % 2 ? 3032 : 3031;
        const QPoint at = dlg.GetControl(id)->Rect.ToQRect().center();
        arrivedNs = 0;
        const long long clickNs = std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
        dlg.OnMouseMove(0, at);
        dlg.OnLButtonDown(kMkLButton, at);
        dlg.OnLButtonUp(0, at);
        QElapsedTimer wait;
        wait.start();
        while (arrivedNs == 0 && wait.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        if (arrivedNs == 0) {
            std::fprintf(stderr, "bench_apply_latency: no report reached the mouse\n");
            return 1;
        }
        latencies.push_back(static_cast<double>(arrivedNs - clickNs) / 1e6);
        // Let the apply's pause and the save timer settle before the next click.
        while (wait.elapsed() < 150)
            QCoreApplication::processEvents();
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("  click to first report on the simulated mouse (%d runs): median %.2f ms, min %.2f, max %.2f"
                " (the deferred apply waits 20 ms)\n",
                runs, latencies[latencies.size() / 2], latencies.front(), latencies.back());
    return 0;
}
