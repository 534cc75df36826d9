// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dialog_keys.h"

namespace vexmo {

int DialogKeyResult(const QKeyEvent& event)
{
    // Alt+Enter and Alt+Escape give 0, so they do not end the dialog.
    if (event.modifiers() & Qt::AltModifier)
        return 0;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kIdOk;
    case Qt::Key_Escape:
        return kIdCancel;
    default:
        return 0;
    }
}

} // namespace vexmo
