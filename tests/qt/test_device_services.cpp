// SPDX-License-Identifier: GPL-2.0-or-later
// The program's device services: a mouse that is there but may not be opened is told on
// standard error, once, rather than looking like no mouse at all.

#include "device/device_link.h"
#include "instant_clock.h"
#include "platform/base/mouse_access.h"
#include "platform/device_services.h"
#include "sim_mouse.h"
#include "sim_server.h"
#include "stderr_capture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace vexmo;
using vexmo::test::StderrCapture;

namespace {

} // namespace

class TestDeviceServices : public QObject {
    Q_OBJECT

private slots:
    void mouseThatMayNotBeOpenedIsToldOnceOnStandardError()
    {
        QTemporaryDir dir;
        const std::string socket = (dir.path() + "/sim.sock").toStdString();
        SimMouse mouse;
        SimServer server(mouse, socket);
        std::string error;
        QVERIFY2(server.Start(&error), error.c_str());
        qputenv("VEXMO_MOUSE_SIM", QByteArray::fromStdString(socket));
        DeviceServices services = CreateDeviceServices();
        qunsetenv("VEXMO_MOUSE_SIM");
        QVERIFY(services.Simulated);

        test::InstantClock clock;
        const UiPost none = [](std::function<void()>) {};
        auto link = std::make_unique<DeviceLink>(*services.Backend, clock, none);
        const QByteArray notice = QByteArray("vexmo: ") + MouseAccessDeniedText(MouseRuleInstalled()).c_str();
        StderrCapture err;
        mouse.SetDenied(SimLink::Cable, true);
        link->RescanDevices();
        link->RescanDevices();
        QCOMPARE(link->Connected, 0);
        QVERIFY(link->MouseAccessDenied());
        // Once the mouse could be opened, a later refusal is told again.
        mouse.SetDenied(SimLink::Cable, false);
        link->RescanDevices();
        QCOMPARE(link->Connected, 1);
        link.reset();
        mouse.SetDenied(SimLink::Cable, true);
        link = std::make_unique<DeviceLink>(*services.Backend, clock, none);
        link->RescanDevices();
        link.reset();
        const QByteArray text = err.Text();
        QCOMPARE(text.count(notice), qsizetype(2));
        QVERIFY2(text.count("vexmo: ") == 2, text.constData());
    }
};

QTEST_GUILESS_MAIN(TestDeviceServices)
#include "test_device_services.moc"
