// The macro row of the function list.

#include "mainwindow/vexmo_dlg.h"

namespace vexmo {

void CVexmoDlg::RunMacroSelectDialog()
{
    // The macro select dialog comes with the macro manager: it lets the user pick a macro into
    // CurrentMacroSelection and confirms with message 1066, which OnMacroChosen turns into the
    // button's assignment. Until it exists the macro row assigns nothing.
}

} // namespace vexmo
