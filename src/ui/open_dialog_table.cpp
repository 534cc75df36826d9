// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/open_dialog_table.h"

#include <QPointer>

#include <vector>

namespace vexmo {

// With only these functions writing it, the listed dialogs stay packed at the front, because
// entries fill the first gap and removal shifts later entries up.
std::array<QWidget*, kOpenDialogCount> OpenDialogTable{};

bool EnterOpenDialog(QWidget* dialog)
{
    if (!dialog)
        return false;
    // A dialog that is already listed is entered again in a new place.
    for (auto& entry : OpenDialogTable) {
        if (!entry) {
            entry = dialog;
            return true;
        }
    }
    return false;
}

void RemoveOpenDialog(QWidget* dialog)
{
    if (!dialog)
        return;
    for (std::size_t i = 0; i < OpenDialogTable.size(); ++i) {
        if (OpenDialogTable[i] != dialog)
            continue;
        // Only the first match is removed: removing place 3 copies places 4..9 into 3..8 and
        // empties place 9.
        for (std::size_t j = i; j + 1 < OpenDialogTable.size(); ++j)
            OpenDialogTable[j] = OpenDialogTable[j + 1];
        OpenDialogTable.back() = nullptr;
        return;
    }
}

void CloseOpenDialogs()
{
    // Closing a dialog may end its modal run and destroy it, which changes the table.
    std::vector<QPointer<QWidget>> open;
    for (QWidget* entry : OpenDialogTable) {
        if (entry)
            open.emplace_back(entry);
    }
    for (const auto& dialog : open) {
        // A QPointer turns null when an earlier close destroyed its dialog, so that dialog is
        // skipped.
        if (dialog)
            dialog->close();
    }
}

void ClearOpenDialogTable()
{
    OpenDialogTable.fill(nullptr);
}

} // namespace vexmo
