// Button assignment through the function lists, and the dialogs the settings pages open.

#include "mainwindow/vexmo_dlg.h"

namespace vexmo {

void CVexmoDlg::OpenFunctionList(std::uint32_t)
{
    // The function lists are not built yet: a click on a button's combo opens nothing.
}

void CVexmoDlg::OnFunctionListMessage(std::uint32_t, WParam, LParam)
{
    // Choices, sub-lists and the key-combination, fire-key and macro dialogs of the function
    // lists arrive here once those lists exist.
}

void CVexmoDlg::OnDpiValueField(std::uint32_t)
{
    // The DPI value dialog is not built yet: a click on a level's value changes nothing.
}

void CVexmoDlg::OpenSystemMouseSettings()
{
    // Opening the desktop's own mouse settings is not built yet.
}

void CVexmoDlg::RunMacroManager()
{
    // The macro manager is not built yet.
}

} // namespace vexmo
