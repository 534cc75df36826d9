// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/notice.h"

#include "core/language_texts.h"
#include "ui/attention_dlg.h"

namespace vexmo {

// Lets a runner supplied by tests answer the dialog without a modal loop; an empty std::function
// falls back to exec().
int RunModalWith(const ModalRunner& runner, QDialog& dialog)
{
    return runner ? runner(dialog) : dialog.exec();
}

int ShowNotice(const ModalRunner& runner, int text, QWidget* owner)
{
    // The message is language text number `text`, converted from UTF-16; the title stays empty.
    CAttentionDlg notice(QString(), QString::fromStdU16String(LanguageTexts[text]), owner);
    return RunModalWith(runner, notice);
}

} // namespace vexmo
