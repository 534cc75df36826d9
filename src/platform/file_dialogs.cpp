// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/file_dialogs.h"

#include <QDir>
#include <QFileDialog>

namespace vexmo {

QString RunFileDialog(const FileDialogRequest& request)
{
    QFileDialog dialog(request.owner, request.title, request.folder, request.filter);
    const bool open = request.kind == FileDialogRequest::Kind::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The name is joined to the folder, so the dialog opens there with the name filled in.
    if (!request.fileName.isEmpty())
        dialog.selectFile(QDir(request.folder).filePath(request.fileName));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    // An empty selection gives the same empty string as a cancel.
    return files.isEmpty() ? QString() : files.constFirst();
}

} // namespace vexmo
