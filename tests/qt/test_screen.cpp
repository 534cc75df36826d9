// SPDX-License-Identifier: GPL-2.0-or-later
// The screen area the window is scaled for and centred in is the work area, the screen less the
// desktop's panels. Checked on a real X server (Xvfb) whose root window announces a work area
// the way window managers do (_NET_WORKAREA); the offscreen platform has no panels.

#include "core/process_values.h"
#include "platform/screen.h"
#include "xvfb_server.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace vexmo;

namespace {

constexpr const char* kPrintArgument = "--print-work-area";
constexpr int kWaitMs = 15000;

// Run in a child on the X server: prints "x y w h W H" of WorkArea() and FullScreenSize().
int PrintWorkArea(int argc, char** argv)
{
    DisableToolkitScaling();
    QGuiApplication app(argc, argv);
    const QRect area = WorkArea();
    const QSize size = FullScreenSize();
    std::printf("%d %d %d %d %d %d\n", area.x(), area.y(), area.width(), area.height(),
                size.width(), size.height());
    return 0;
}

} // namespace

class TestScreen : public QObject {
    Q_OBJECT

private:
    vexmo::test::XvfbServer xvfb_;
    QString display_;

    QString Run(const QString& program, const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(kWaitMs) || p.exitCode() != 0)
            return "failed: " + QString::fromLocal8Bit(p.readAllStandardError());
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }

private slots:
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty() || QStandardPaths::findExecutable("xprop").isEmpty())
            QSKIP("needs Xvfb and xprop (scripts/install-deps installs them)");
        // A screen that earns scale 2 as a whole, but only 1.5 without its 40-pixel panel.
        // The server never resets, so the work area set by one client stays for the next.
        display_ = xvfb_.Start("2560x1640x24");
        QVERIFY(!display_.isEmpty());
    }

    void cleanupTestCase()
    {
        xvfb_.Stop();
    }

    void scaleAndCentringTakeTheWorkArea()
    {
        QCOMPARE(Run("xprop", {"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                               "0, 40, 2560, 1600"}),
                 QString());
        QCOMPARE(Run(QCoreApplication::applicationFilePath(), {kPrintArgument}),
                 QString("0 40 2560 1600 2560 1600"));
        QCOMPARE(ChooseUiScale(2560, 1600), 1.5f);

        // Without a window manager's word the work area is the whole screen.
        QCOMPARE(Run("xprop", {"-root", "-remove", "_NET_WORKAREA"}), QString());
        QCOMPARE(Run(QCoreApplication::applicationFilePath(), {kPrintArgument}),
                 QString("0 0 2560 1640 2560 1640"));
        QCOMPARE(ChooseUiScale(2560, 1640), 2.0f);
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], kPrintArgument) == 0)
        return PrintWorkArea(argc, argv);
    QCoreApplication app(argc, argv);
    TestScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_screen.moc"
