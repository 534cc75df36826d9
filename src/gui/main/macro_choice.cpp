// SPDX-License-Identifier: GPL-2.0-or-later
// The macro row of the function list.

#include "gui/macros/macro_select_dlg.h"
#include "gui/main/vexmo_dlg.h"

namespace vexmo {

void CVexmoDlg::RunMacroSelectDialog()
{
    // The dialog picks a macro into CurrentMacroSelection and confirms with message 1066, which
    // OnMacroChosen turns into the button's assignment; cancelled, it sends nothing.
    CMacroSelectDlg select(this);
    RunModal(select);
}

} // namespace vexmo
