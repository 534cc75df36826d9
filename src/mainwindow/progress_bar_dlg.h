#pragma once
// TEMPORARY stand-in until the aux branch lands.
#include "ui/dlg_base.h"
#include <QTimer>
namespace vexmo {
class CProgressBarDlg : public CDlgBase {
public:
    CProgressBarDlg(const QString&, QWidget* owner) : CDlgBase(kTemplateAuxDialog, owner) { ListInOpenDialogs = false; QTimer::singleShot(500, this, [this]{ done(1); }); }
};
}
