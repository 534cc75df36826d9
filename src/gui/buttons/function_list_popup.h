// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The function list of a button combo and its five sub-lists (DPI functions, DPI lock,
// multimedia, office, window management). Each reports to the main window with the combo's id
// in wParam: a chosen code as its choice message with a FunctionChoice in lParam (valid during
// the call), a row that needs a dialog as that dialog's request; the function list also asks for
// a sub-list when the mouse enters its row, and says 1033 when it enters any other row.

#include "gui/buttons/function_table.h"
#include "ui/menu_list_popup.h"

#include <cstdint>

namespace vexmo {

// Base of the six lists: the rows of one table of function_table.h.
class CFunctionListBase : public CMenuListPopup {
    Q_OBJECT
public:
    CFunctionListBase(FunctionListKind kind, std::uint32_t comboId, const MenuImages& images);

    FunctionListKind Kind() const { return info_.Kind; }
    const FunctionListInfo& Info() const { return info_; }
    std::uint32_t ComboId() const { return comboId_; }

protected:
    void OnRowChosen(int index) override;

    const FunctionListInfo& info_;
    std::uint32_t comboId_;
};

// The function list: rows 1..15.
class CFunctionListPopup : public CFunctionListBase {
    Q_OBJECT
public:
    CFunctionListPopup(std::uint32_t comboId, const MenuImages& images);

protected:
    void OnRowEntered(int index) override;
};

class CDPIPopup : public CFunctionListBase {
    Q_OBJECT
public:
    CDPIPopup(std::uint32_t comboId, const MenuImages& images);
};

class CDPILockPopup : public CFunctionListBase {
    Q_OBJECT
public:
    CDPILockPopup(std::uint32_t comboId, const MenuImages& images);
};

class CMultimediaPopup : public CFunctionListBase {
    Q_OBJECT
public:
    CMultimediaPopup(std::uint32_t comboId, const MenuImages& images);
};

class COfficePopup : public CFunctionListBase {
    Q_OBJECT
public:
    COfficePopup(std::uint32_t comboId, const MenuImages& images);
};

class CWindowsManagePopup : public CFunctionListBase {
    Q_OBJECT
public:
    CWindowsManagePopup(std::uint32_t comboId, const MenuImages& images);
};

// A new list of `kind` for the combo (its class as above); the caller creates its window.
CFunctionListBase* MakeFunctionList(FunctionListKind kind, std::uint32_t comboId, const MenuImages& images);

} // namespace vexmo
