// SPDX-License-Identifier: GPL-2.0-or-later
// Started by scripts/bench with the launch time (CLOCK_MONOTONIC, ns) as its last argument.
// Prints the milliseconds from that launch to the moment the window is exposed and to the end of
// its first paint, on one line, then exits.
//   bench_startup vexmo LAUNCH_NS   the main window, brought up as the program does, with the
//                                   simulated mouse attached and "NeedPassword" 0
//   bench_startup bare LAUNCH_NS    an empty QWidget of the same size, for comparison

#include "data/settings_store.h"
#include "gui/main/vexmo_dlg.h"
#include "platform/folders.h"
#include "platform/base/system_clock.h"
#include "platform/screen.h"
#include "resources/init_resources.h"
#include "sim_backend.h"
#include "sim_mouse.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double MsSince(long long launchNs)
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    return static_cast<double>(nowNs - launchNs) / 1e6;
}

// Notes when the window's first paint has ended.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(long long launchNs) : launchNs_(launchNs) {}
    double endedMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || endedMs >= 0)
            return false;
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        endedMs = MsSince(launchNs_);
        return true;
    }

private:
    long long launchNs_;
};

// Exposed, then painted: the two times on one line.
bool Report(QWidget& window, FirstPaint& paint, long long launchNs)
{
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    const double exposed = MsSince(launchNs);
    if (!QTest::qWaitFor([&] { return paint.endedMs >= 0; }, 5000))
        return false;
    std::printf("%.2f %.2f\n", exposed, paint.endedMs);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_startup vexmo|bare LAUNCH_NS\n");
        return 2;
    }
    const bool bare = std::strcmp(argv[1], "bare") == 0;
    const long long launchNs = std::atoll(argv[2]);

    vexmo::DisableToolkitScaling();
    QApplication app(argc, argv);
    FirstPaint paint(launchNs);
    if (bare) {
        QWidget window;
        window.resize(1127, 740);
        window.installEventFilter(&paint);
        window.show();
        return Report(window, paint, launchNs) ? 0 : 1;
    }
    // As the program starts: its resources (icon, background) first. The mouse is there and
    // the window does not wait for it.
    vexmo::InitResources();
    {
        vexmo::SettingsStore store(vexmo::PrepareDataFolder());
        if (!store.Read())
            store.ResetToDefaults(store.Folder());
        store.SetValue(vexmo::kSettingNeedPassword, u"0");
        store.Write();
    }
    vexmo::SimMouse mouse;
    vexmo::SimHidBackend backend(mouse);
    vexmo::SystemClock clock;
    vexmo::MainWindowServices services;
    services.Backend = &backend;
    services.DeviceClock = &clock;
    vexmo::CVexmoDlg dlg(services);
    dlg.installEventFilter(&paint);
    dlg.OnInitDialog();
    return Report(dlg, paint, launchNs) ? 0 : 1;
}
