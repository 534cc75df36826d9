// SPDX-License-Identifier: GPL-2.0-or-later
// Full repaint of the program's main window, brought up as the program does (without a mouse),
// at UiScale 1, 1.5 and 2:
//   BM_Repaint         the whole picture into a kept image: DrawWindow (background, frames,
//                      section placement, controls)
//   BM_RepaintAndBlit  the same through the window's paint event, with the copy to the window
// Counters: controls held and drawn, and the process's peak resident memory (VmHWM, MiB).
// Runs on Qt's off-screen platform unless QT_QPA_PLATFORM says otherwise.

#include "sample_main_window.h"

#include "platform/screen.h"
#include "resources/init_resources.h"
#include "ui/ui_font.h"

#include <benchmark/benchmark.h>

#include "build_folder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace vexmo;

QString g_moduleFolder;

// Peak resident memory of the process in MiB; 0 when /proc cannot be read.
double PeakMemoryMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

float ScaleOf(const benchmark::State& state)
{
    return static_cast<float>(state.range(0)) / 10.0f;
}

void SetCounters(benchmark::State& state, const CVexmoDlg& dlg)
{
    int drawn = 0, held = 0;
    for (const auto& list : dlg.ControlLists) {
        for (const auto& control : list) {
            ++held;
            drawn += control->IsDisplayed() ? 1 : 0;
        }
    }
    state.counters["controls"] = held;
    state.counters["drawn"] = drawn;
    state.counters["VmHWM_MiB"] = PeakMemoryMiB();
}

void BM_Repaint(benchmark::State& state)
{
    const auto dlg = gallery::OpenSampleMainWindow(g_moduleFolder, ScaleOf(state));
    // A picture of the window's size kept between paints, as Qt keeps its back buffer.
    QImage picture(dlg->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&picture);
        dlg->PaintClient(painter);
        benchmark::DoNotOptimize(picture.constBits());
    }
    SetCounters(state, *dlg);
}

void BM_RepaintAndBlit(benchmark::State& state)
{
    const auto dlg = gallery::OpenSampleMainWindow(g_moduleFolder, ScaleOf(state));
    QCoreApplication::processEvents();
    for (auto _ : state)
        dlg->repaint();
    SetCounters(state, *dlg);
    dlg->hide();
}

// Scales as tenths: 10, 15 and 20.
BENCHMARK(BM_Repaint)
    ->Arg(10)
    ->Arg(15)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RepaintAndBlit)
    ->Arg(10)
    ->Arg(15)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);


} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    DisableToolkitScaling();
    QApplication app(argc, argv);
    InitResources();
    RegisterFontSubstitutes();
    g_moduleFolder = bench::LocateBuildFolder();
    if (!QFileInfo(g_moduleFolder + "skins").isDir()) {
        std::fprintf(stderr, "bench_repaint: no skins/ in %s\n", qPrintable(g_moduleFolder));
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
