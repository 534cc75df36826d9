// SPDX-License-Identifier: GPL-2.0-or-later
// The function list of a button combo: how long from the click on a combo to the list's first
// paint at UiScale 1 and 2, and from the click on a row to the first report reaching the
// simulated mouse (the deferred apply's 20 ms plus what the program adds). The window is the
// program's own, the mouse is simulated in process, the clock is the real one. Runs on the X
// server named by DISPLAY (xcb), or offscreen without one. Prints medians, fastest and slowest.
//   bench_function_list [RUNS]

#include "gui/buttons/function_list_popup.h"
#include "gui/main/vexmo_dlg.h"
#include "platform/base/system_clock.h"
#include "platform/screen.h"
#include "resources/init_resources.h"
#include "sim_backend.h"
#include "sim_mouse.h"
#include "ui/combo_button.h"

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
#include <memory>
#include <vector>

using namespace vexmo;

namespace {

using SteadyClock = std::chrono::steady_clock;

long long NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}


// Notes the time of the first paint of any function list.
class FirstPaint : public QObject {
public:
    long long paintedNs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && paintedNs == 0 && qobject_cast<CFunctionListPopup*>(watched))
            paintedNs = NowNs();
        return false;
    }
};

void Spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void Click(CVexmoDlg& dlg, const QPoint& at)
{
    dlg.OnMouseMove(0, at);
    dlg.OnLButtonDown(kMkLButton, at);
    dlg.OnLButtonUp(0, at);
}

void Print(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("  %s (%zu runs): median %.2f ms, min %.2f, max %.2f\n", what, values.size(),
                values[values.size() / 2], values.front(), values.back());
}

struct Window {
    SystemClock clock;
    SimMouse mouse;
    SimHidBackend backend{mouse};
    std::unique_ptr<CVexmoDlg> dlg;
};

std::unique_ptr<Window> StartWindow(int screenWidth, int screenHeight)
{
    auto w = std::make_unique<Window>();
    MainWindowServices services;
    services.ModuleFolder = bench::LocateBuildFolder().toStdU16String();
    services.Backend = &w->backend;
    services.DeviceClock = &w->clock;
    services.ScreenWidth = screenWidth;
    services.ScreenHeight = screenHeight;
    // The progress window after each apply is answered at once: it comes after the report.
    services.RunModal = [](QDialog&) { return 1; };
    w->dlg = std::make_unique<CVexmoDlg>(services);
    w->dlg->OnInitDialog();
    w->dlg->WindowEnabled = w->dlg->DeviceShowFlag = 1;
    w->dlg->showNormal();
    Spin(400);
    return w;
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

    FirstPaint paint;
    app.installEventFilter(&paint);
    for (const auto& [width, height, scale] : {std::tuple{1920, 1080, 1}, std::tuple{3840, 2160, 2}}) {
        auto w = StartWindow(width, height);
        CVexmoDlg& dlg = *w->dlg;
        const QPoint combo = dlg.GetControl(kIdFirstCombo + 1)->Rect.ToQRect().center();
        std::vector<double> open;
        for (int run = 0; run < runs; ++run) {
            paint.paintedNs = 0;
            const long long clickNs = NowNs();
            Click(dlg, combo);
            QElapsedTimer wait;
            wait.start();
            while (paint.paintedNs == 0 && wait.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (paint.paintedNs == 0) {
                std::fprintf(stderr, "bench_function_list: the list was never painted\n");
                return 1;
            }
            open.push_back(static_cast<double>(paint.paintedNs - clickNs) / 1e6);
            SendMessage(&dlg, kMsgFunctionListClosed, kIdFirstCombo + 1, 0);
            Spin(60);
        }
        char what[96];
        std::snprintf(what, sizeof what, "click on a combo to the list's first paint, UiScale %d", scale);
        Print(what, open);
    }

    // A row of the list to the report. The key write sends a changed button in its place among
    // the six and waits 60 ms after every one before it, changed or not: button 1 (the first)
    // shows what the program adds, buttons 2 and 4 add the waits of the buttons written before them. Button 2 takes the left click
    // first, so that button 1 may take right and middle click in turn.
    auto w = StartWindow(1920, 1080);
    CVexmoDlg& dlg = *w->dlg;
    std::atomic<long long> arrivedNs{0};
    w->mouse.SetLogSink([&](const SimLogEntry&) {
        long long expected = 0;
        arrivedNs.compare_exchange_strong(expected, NowNs());
    });
    auto choose = [&](std::uint32_t comboId, int rowIndex) -> double {
        Click(dlg, dlg.GetControl(comboId)->Rect.ToQRect().center());
        auto* list = dlg.OpenList(FunctionListKind::Main);
        if (!list)
            return -1;
        const QPoint row = list->Rows()[static_cast<std::size_t>(rowIndex)].Rect.ToQRect().center();
        list->HandleMouseMove(row);
        arrivedNs = 0;
        const long long clickNs = NowNs();
        list->HandleLButtonDown(row);
        list->HandleLButtonUp(row);
        QElapsedTimer wait;
        wait.start();
        while (arrivedNs == 0 && wait.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        const double ms = arrivedNs == 0 ? -1 : static_cast<double>(arrivedNs - clickNs) / 1e6;
        // The key write pauses after each of the six buttons; let it finish before the next click.
        Spin(450);
        return ms;
    };
    struct Measure {
        std::uint32_t combo;
        std::uint32_t keepsLeftClick; // the other button, given the left click first
        const char* what;
    };
    for (const Measure& m :
         {Measure{kIdFirstCombo, kIdFirstCombo + 1, "click on a row to the first report, button 1 (the deferred apply waits 20 ms)"},
          Measure{kIdFirstCombo + 1, kIdFirstCombo, "click on a row to the first report, button 2 (the same 20 ms: the unchanged slot before it costs no pause)"},
          Measure{kIdFirstCombo + 3, kIdFirstCombo, "click on a row to the first report, button 4 (device slot 4: nothing waits for the slots before it)"}}) {
        choose(m.keepsLeftClick, 0);
        std::vector<double> latencies;
        for (int run = 0; run < runs; ++run) {
            const double ms = choose(m.combo, run % 2 ? 1 : 2);
            if (ms < 0) {
                std::fprintf(stderr, "bench_function_list: no report reached the mouse\n");
                return 1;
            }
            latencies.push_back(ms);
        }
        Print(m.what, latencies);
    }
    return 0;
}
