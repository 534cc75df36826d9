// What the main window shows of the mouse's own state: the status poll, the mouse's own DPI and
// report-rate changes and the on-screen display, the tray icon.

#include "device/device_link.h"
#include "mainwindow/vexmo_dlg.h"

namespace vexmo {

void CVexmoDlg::OnStatusTimer()
{
    // The periodic identity query, battery display and reader restart are not built yet.
}

void CVexmoDlg::OnMouseChangeReport(const Report&)
{
    // The mouse's own DPI-level and report-rate changes are not followed yet.
}

void CVexmoDlg::OnOsdMessage(WParam)
{
    // The on-screen display of the mouse's own changes is not shown yet.
}

void CVexmoDlg::OnOsdCountdown()
{
    KillTimer(kTimerOsd);
}

void CVexmoDlg::OnTrayIcon(WParam, LParam)
{
    // There is no tray icon yet.
}

} // namespace vexmo
