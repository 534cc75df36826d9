// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/vexmo_app.h"
#include "core/version.h"
#include "platform/screen.h"
#include "resources/init_resources.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Answered before any window or connection to the display is made.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vexmo %s\n", vexmo::kVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: vexmo [--help] [--version]\n"
                        "Sets up the gaming mouse: buttons, DPI levels, report rate, profiles and macros.\n"
                        "With VEXMO_MOUSE_SIM naming a socket it talks to the simulated mouse there.\n");
            return 0;
        }
    }
    vexmo::DisableToolkitScaling();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("vexmo"));
    // Wayland compositors and task bars match the window to its desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vexmo.vexmo"));
    vexmo::InitResources();
    // The window hides itself to the tray; only the exit paths end the program.
    app.setQuitOnLastWindowClosed(false);
    vexmo::CVexmoApp theApp;
    theApp.InitInstance();
    return theApp.ExitCode();
}
