// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A desktop of its own for one end-to-end test program: a private X server, home and runtime
// folders, and the simulated mouse serving on a socket among them; with the environment the
// program under test runs in, and the simulator's and xdotool's commands.

#include "program_signs.h"
#include "sim_mouse.h"
#include "xvfb_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace vexmo::test {

class DesktopSession {
public:
    ~DesktopSession() { Stop(); }

    // What is missing for a desktop here (Xvfb, xdotool), or empty.
    static QString Missing()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
            return QStringLiteral("Xvfb or xdotool is missing (scripts/install-deps installs both)");
        return {};
    }

    // The X server on a 1920 × 1080 screen and the simulator with `simOptions`; false when
    // either does not come up.
    bool Start(const QStringList& simOptions = {"--cable"})
    {
        QDir().mkpath(Path() + "/run");
        QFile::setPermissions(Path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        display_ = xvfb_.Start("1920x1080x24");
        if (display_.isEmpty())
            return false;
        return sim_.Start(Socket(), simOptions);
    }

    void Stop()
    {
        sim_.Stop();
        xvfb_.Stop();
    }

    QString Path() const { return dir_.path(); }
    QString Socket() const { return dir_.path() + "/sim.sock"; }
    QString DataFolder() const { return dir_.path() + "/config/QuorvaneData20230718A/config/"; }
    QString ProfilePath(int slot) const { return DataFolder() + QStringLiteral("default%1.psf").arg(slot); }

    // The environment of the program under test: this desktop's folders, display and mouse.
    QProcessEnvironment Env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", dir_.path() + "/run");
        env.insert("VEXMO_MOUSE_SIM", Socket());
        env.insert("VEXMO_TEST_SIGNS", signs_.Path());
        env.insert("DISPLAY", display_);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    const SimulatedMouse& Mouse() const { return sim_; }
    QString Ctl(const QStringList& command) const { return sim_.Ctl(command); }
    QString Xdotool(const QStringList& args) const { return RunProgram("xdotool", args, Env()); }

    // The feature reports the simulated mouse got, identity queries left out, as upper-case hex.
    QStringList CommandLog() const { return sim_.CommandLog(); }
    // The command reports with the time (ms) the simulated mouse took each.
    QList<QPair<qint64, QString>> Commands() const { return sim_.Commands(); }

    // The signs the programs of this desktop give (VEXMO_TEST_SIGNS).
    const ProgramSigns& Signs() const { return signs_; }
    qsizetype SignMark() const { return signs_.Mark(); }
    bool WaitForSign(const QString& sign, qsizetype mark) const { return signs_.WaitFor(sign, mark); }

private:
    QTemporaryDir dir_;
    QString display_;
    XvfbServer xvfb_;
    SimulatedMouse sim_;
    ProgramSigns signs_{dir_.path() + "/signs"};
};

} // namespace vexmo::test
