// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/buttons/function_list_popup.h"

#include "gui/window_messages.h"

namespace vexmo {

// info_ binds to a table entry from FunctionListOf, and that entry lives for the whole program.
// Rows are added in table order, so a popup row index is also an index into info_.Rows. Sub-list
// rows are flagged through AddRow's third argument.
CFunctionListBase::CFunctionListBase(FunctionListKind kind, std::uint32_t comboId, const MenuImages& images)
    : CMenuListPopup(FunctionListOf(kind).PopupKind, images), info_(FunctionListOf(kind)), comboId_(comboId)
{
    for (const FunctionRow& row : info_.Rows)
        AddRow(row.RowId, QString::fromStdU16String(RowText(row)), row.Action == RowAction::SubList);
}

void CFunctionListBase::OnRowChosen(int index)
{
    if (index < 0 || index >= static_cast<int>(info_.Rows.size()))
        return;
    const FunctionRow& row = info_.Rows[static_cast<std::size_t>(index)];
    // A code row reports its FunctionChoice as a pointer to this local, so the parent must read it
    // during the send. A dialog row sends its request with lParam 0; for example, main row 7 sends
    // kMsgFireKeyRow.
    switch (row.Action) {
    case RowAction::Code: {
        const FunctionChoice choice = ChoiceOf(info_.Kind, row);
        SendToParent(info_.ChoiceMessage, comboId_, reinterpret_cast<LParam>(&choice));
        break;
    }
    case RowAction::Dialog:
        SendToParent(row.Message, comboId_, 0);
        break;
    // Choosing a sub-list row sends nothing, since entering the row already asked for its
    // sub-list.
    case RowAction::SubList:
        // Opened by entering the row; a click adds nothing.
        break;
    }
}

CFunctionListPopup::CFunctionListPopup(std::uint32_t comboId, const MenuImages& images)
    : CFunctionListBase(FunctionListKind::Main, comboId, images)
{
}

void CFunctionListPopup::OnRowEntered(int index)
{
    if (index < 0 || index >= static_cast<int>(info_.Rows.size()))
        return;
    const FunctionRow& row = info_.Rows[static_cast<std::size_t>(index)];
    // Entering main row 6 sends kMsgOpenDpiFunctions; entering a code or dialog row sends
    // kMsgSubListHover instead.
    SendToParent(row.Action == RowAction::SubList ? row.Message : kMsgSubListHover, comboId_, 0);
}

CDPIPopup::CDPIPopup(std::uint32_t comboId, const MenuImages& images)
    : CFunctionListBase(FunctionListKind::DpiFunctions, comboId, images)
{
}

CDPILockPopup::CDPILockPopup(std::uint32_t comboId, const MenuImages& images)
    : CFunctionListBase(FunctionListKind::DpiLock, comboId, images)
{
}

CMultimediaPopup::CMultimediaPopup(std::uint32_t comboId, const MenuImages& images)
    : CFunctionListBase(FunctionListKind::Multimedia, comboId, images)
{
}

COfficePopup::COfficePopup(std::uint32_t comboId, const MenuImages& images)
    : CFunctionListBase(FunctionListKind::Office, comboId, images)
{
}

CWindowsManagePopup::CWindowsManagePopup(std::uint32_t comboId, const MenuImages& images)
    : CFunctionListBase(FunctionListKind::WindowsManage, comboId, images)
{
}

// Each call allocates a new popup and hands the raw pointer to the caller. A kind outside the
// listed values gives nullptr.
CFunctionListBase* MakeFunctionList(FunctionListKind kind, std::uint32_t comboId, const MenuImages& images)
{
    switch (kind) {
    case FunctionListKind::Main:
        return new CFunctionListPopup(comboId, images);
    case FunctionListKind::DpiFunctions:
        return new CDPIPopup(comboId, images);
    case FunctionListKind::DpiLock:
        return new CDPILockPopup(comboId, images);
    case FunctionListKind::Multimedia:
        return new CMultimediaPopup(comboId, images);
    case FunctionListKind::Office:
        return new COfficePopup(comboId, images);
    case FunctionListKind::WindowsManage:
        return new CWindowsManagePopup(comboId, images);
    }
    return nullptr;
}

} // namespace vexmo
