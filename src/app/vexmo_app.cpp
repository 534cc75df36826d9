// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/vexmo_app.h"

#include "app/window_signs.h"
#include "core/test_signs.h"
#include "gui/main/vexmo_dlg.h"
#include "platform/base/system_clock.h"
#include "platform/device_services.h"
#include "platform/quit_signals.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

namespace vexmo {

namespace {

// How long a copy that is ending may take to save and let go of the instance lock.
constexpr int kEndingCopyWaitMs = 5000;

bool WaitForInstanceLock(SingleInstance& instance)
{
    TestSign("waiting for the copy that ends");
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kEndingCopyWaitMs) {
        QThread::msleep(50);
        if (instance.Acquire())
            return true;
    }
    return false;
}

} // namespace

bool CVexmoApp::InitInstance()
{
    InstallWindowSigns();
    SingleInstance instance;
    if (!instance.Acquire()) {
        // Another copy runs: ask its window to come forward and end. A copy that listens no more
        // is ending (its mouse went away, its exit was chosen): once it has saved and gone, this
        // one takes over.
        if (SingleInstance::SendBringForward()) {
            std::fprintf(stderr, "vexmo: already running; its window was asked to come forward\n");
            return false;
        }
        if (!WaitForInstanceLock(instance)) {
            std::fprintf(stderr, "vexmo: another copy holds the lock but neither answers nor ends; "
                                 "this one ends\n");
            return false;
        }
    }

    SystemClock clock;
    DeviceServices devices = CreateDeviceServices();
    if (devices.Simulated)
        std::fprintf(stderr, "vexmo: using the simulated mouse instead of hidraw (VEXMO_MOUSE_SIM)\n");
    MainWindowServices services;
    services.DeviceClock = &clock;
    services.Backend = devices.Backend.get();
    services.SimulatedMouse = devices.Simulated;

    CVexmoDlg dlg(services);
    // Listening before the window comes up: a second start during this one's start-up is
    // answered once the run begins, instead of finding nobody and ending unheard.
    bool ready = false;
    instance.Listen([&dlg, &ready](int) { return ready ? dlg.OnBringForward() : 0; });
    dlg.OnInitDialog();
    ready = true;
    QObject::connect(devices.Hotplug.get(), &HotplugSource::deviceArrived, &dlg, &CVexmoDlg::OnDeviceArrival);
    QObject::connect(devices.Hotplug.get(), &HotplugSource::deviceRemoved, &dlg, &CVexmoDlg::OnDeviceRemoval);
    QObject::connect(&dlg, &CVexmoDlg::RunEnding, &instance, &SingleInstance::StopListening);
    InstallQuitSignals([] { QCoreApplication::exit(0); });

    exitCode_ = QApplication::exec();
    // Whatever ended the run (a signal too), a copy started from here on waits for this one.
    instance.StopListening();
    dlg.OnDestroy();
    return false;
}

} // namespace vexmo
