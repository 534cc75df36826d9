/*
 * A dialog built from kTemplateAuxDialog that holds a message text, given at construction and
 * replaceable or readable afterwards.
 */
#pragma once
// TEMPORARY stand-in until the aux branch lands.
#include "ui/dlg_base.h"
namespace vexmo {
class CAttentionDlg : public CDlgBase {
public:
    CAttentionDlg(const QString&, const QString& message, QWidget* owner) : CDlgBase(kTemplateAuxDialog, owner), message_(message) {}
    void SetMessageText(const QString& m) { message_ = m; }
    QString MessageText() const { return message_; }
private:
    QString message_;
};
}
