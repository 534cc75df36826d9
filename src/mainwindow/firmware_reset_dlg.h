#pragma once
// TEMPORARY stand-in until the aux branch lands.
#include "ui/dlg_base.h"
namespace vexmo {
class CFirmwareResetDlg : public CDlgBase {
public:
    CFirmwareResetDlg() : CDlgBase(kTemplateAuxDialog, nullptr) {}
};
}
