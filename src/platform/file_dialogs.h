// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The desktop's dialogs for choosing a file to open or a name to save under.

#include <QString>

class QWidget;

namespace vexmo {

struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    // Filter as "description(*.ext)".
    QString filter;
    // Extension added to a typed name that has none, without the dot.
    QString defaultSuffix;
    QString folder;
    // Proposed file name (save).
    QString fileName;
    QWidget* owner = nullptr;
};

// Runs the dialog modally; the chosen path, or an empty string when it was cancelled. An open
// dialog only accepts an existing file.
QString RunFileDialog(const FileDialogRequest& request);

} // namespace vexmo
