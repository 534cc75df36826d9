// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/mouse_settings_launcher.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace vexmo {

namespace {

// Searches only the folders in the PATH of the given environment, not this process's own PATH, so
// the panel is looked up where it will run; an empty string means the program was not found there.
QString FindProgram(const QProcessEnvironment& environment, const QString& program)
{
    const QString path = environment.value(QStringLiteral("PATH"));
    // PATH entries are separated by colons. Empty entries, such as the one in "/usr/bin::/bin",
    // are dropped, so they never stand for the current folder.
    const QStringList folders = path.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // An empty PATH finds nothing rather than falling back to the system's default folders.
    if (folders.isEmpty())
        return {};
    return QStandardPaths::findExecutable(program, folders);
}

} // namespace

std::optional<PanelCommand> FindMouseSettingsPanel(const QProcessEnvironment& environment)
{
    const std::string desktop = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).toStdString();
    const std::string session = environment.value(QStringLiteral("DESKTOP_SESSION")).toStdString();
    // ChooseMouseSettingsPanel picks the panel for the desktop; this side only passes the two
    // variables and a test of whether a program name is found on PATH.
    return ChooseMouseSettingsPanel(desktop, session, [&](const std::string& program) {
        return !FindProgram(environment, QString::fromStdString(program)).isEmpty();
    });
}

MouseSettingsLaunch OpenDesktopMouseSettings(const QProcessEnvironment& environment)
{
    const std::optional<PanelCommand> panel = FindMouseSettingsPanel(environment);
    if (!panel)
        return MouseSettingsLaunch::NotFound;
    QStringList arguments;
    for (const std::string& argument : panel->arguments)
        arguments << QString::fromStdString(argument);
    QProcess process;
    // The program is looked up again in the same environment to get its full path for QProcess.
    process.setProgram(FindProgram(environment, QString::fromStdString(panel->program)));
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    // All three standard streams go to the null device, so the detached panel neither reads from
    // nor writes to this program's terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // startDetached does not wait for the panel, so Started only means the process could be
    // created.
    return process.startDetached() ? MouseSettingsLaunch::Started : MouseSettingsLaunch::StartFailed;
}

} // namespace vexmo
