// SPDX-License-Identifier: GPL-2.0-or-later
#include "sample_main_window.h"

#include <QTemporaryDir>

namespace vexmo::gallery {

namespace {

// A work area that the program's own rule turns into the wanted scale.
QSize WorkAreaFor(float scale)
{
    if (scale >= 2.0f)
        return {3840, 2160};
    if (scale >= 1.5f)
        return {2560, 1440};
    return {1920, 1080};
}

} // namespace

std::unique_ptr<CVexmoDlg> OpenSampleMainWindow(const QString& moduleFolder, float scale)
{
    // One scratch folder for the process: the first window creates the default files there, and
    // a later one reads them, as a second start of the program would.
    static QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", scratch.path().toUtf8());
    MainWindowServices services;
    services.ModuleFolder = moduleFolder.toStdU16String();
    const QSize area = WorkAreaFor(scale);
    services.ScreenWidth = area.width();
    services.ScreenHeight = area.height();
    services.DpiRatio = 1.0f;
    auto dlg = std::make_unique<CVexmoDlg>(services);
    dlg->OnInitDialog();
    // A first run hides the window until the mouse allows it; these pictures are of a shown one.
    dlg->WindowEnabled = dlg->DeviceShowFlag = 1;
    dlg->showNormal();
    return dlg;
}

} // namespace vexmo::gallery
