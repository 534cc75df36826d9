// Button assignment through the function lists, and the dialogs the settings pages open.

#include "mainwindow/vexmo_dlg.h"

#include "macros/dialogs/macro_manager_dlg.h"
#include "macros/macro_library_file.h"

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
    MacroManagerServices services;
    services.RunModal = [this](QDialog& dialog) { return RunModal(dialog); };
    {
        CMacroManagerDlg manager(std::move(services), this);
        RunModal(manager);
    }
    // The manager saved the library; the buttons' copies of its macros are refreshed from the
    // file and sent again at the next apply.
    LoadMainMacroLibrary();
    Caches.MacroRefreshPending = 1;
    ArmApply(ApplyGroup::Keys);
}

} // namespace vexmo
