// The profile buttons, the profile list and the profile action menu.

#include "mainwindow/vexmo_dlg.h"

namespace vexmo {

void CVexmoDlg::OnProfileNotification(std::uint32_t msg, WParam, LParam lParam)
{
    if (msg >= kIdFirstProfileTab && msg <= kIdLastProfileTab && lParam == NotifyClick) {
        SelectProfile(static_cast<int>(msg - kIdFirstProfileTab));
        return;
    }
    // The profile list (3502, 1125) and the action menu (right click, 1164, 1165) with import,
    // export, rename, hide and add are not built yet: these notifications change nothing.
}

void CVexmoDlg::RunProfileAction()
{
    // Runs the pending profile action once the action menu exists; nothing is pending before.
}

} // namespace vexmo
