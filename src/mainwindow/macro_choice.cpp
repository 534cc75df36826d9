// The macro row of the function list.

#include "macros/dialogs/macro_select_dlg.h"
#include "mainwindow/vexmo_dlg.h"

namespace vexmo {

void CVexmoDlg::RunMacroSelectDialog()
{
    // The dialog picks a macro into CurrentMacroSelection and confirms with message 1066, which
    // OnMacroChosen turns into the button's assignment; cancelled, it sends nothing.
    CMacroSelectDlg select(this);
    RunModal(select);
}

} // namespace vexmo
