// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The messages the main window receives from the windows of the feature folders (the function
// lists and their sub-lists, the button dialogs, the profile lists and menus, the macro select
// dialog), and the pop-up slots those lists open in. Defined here, below gui/main, so that a
// feature folder never includes the main window's own headers.

#include <cstdint>

namespace vexmo {

// The function list: a function chosen, the list closed, the pointer over a row with a sub-list.
inline constexpr std::uint32_t kMsgFunctionChosen = 1027;
inline constexpr std::uint32_t kMsgFunctionListClosed = 1029;
inline constexpr std::uint32_t kMsgSubListHover = 1033;
// A function-list row asks for a dialog with the first number (wParam = the combo); the
// dialog's result comes as the second.
inline constexpr std::uint32_t kMsgShortcutRow = 1035;
inline constexpr std::uint32_t kMsgShortcutResult = 1036;
inline constexpr std::uint32_t kMsgFireKeyRow = 1062;
inline constexpr std::uint32_t kMsgFireKeyResult = 1063;
inline constexpr std::uint32_t kMsgMacroChoiceRow = 1065;
inline constexpr std::uint32_t kMsgMacroChoiceResult = 1066; // from the macro select dialog

// Sub-lists of the function list: its row asks for one with the first number (wParam = the
// combo), the sub-list reports a choice with the second and losing activation with the third.
inline constexpr std::uint32_t kMsgOpenDpiFunctions = 1040;
inline constexpr std::uint32_t kMsgDpiFunctionChosen = 1041;
inline constexpr std::uint32_t kMsgDpiFunctionsClosed = 1042;
inline constexpr std::uint32_t kMsgOpenMultimedia = 1043;
inline constexpr std::uint32_t kMsgMultimediaChosen = 1044;
inline constexpr std::uint32_t kMsgMultimediaClosed = 1045;
inline constexpr std::uint32_t kMsgOpenDpiLock = 1154;
inline constexpr std::uint32_t kMsgDpiLockChosen = 1155;
inline constexpr std::uint32_t kMsgDpiLockClosed = 1156;
inline constexpr std::uint32_t kMsgOpenWindowsManage = 1157;
inline constexpr std::uint32_t kMsgWindowsManageChosen = 1158;
inline constexpr std::uint32_t kMsgWindowsManageClosed = 1159;
inline constexpr std::uint32_t kMsgOpenOffice = 1160;
inline constexpr std::uint32_t kMsgOfficeChosen = 1161;
inline constexpr std::uint32_t kMsgOfficeClosed = 1162;

// Pop-up slots of the main window: the main list (the function list or the profile list, one at
// a time), the profile action menu, one per sub-list.
inline constexpr int kPopupSlotMainList = 0;
inline constexpr int kPopupSlotProfileMenu = 1;
inline constexpr int kPopupSlotDpiFunctions = 2;
inline constexpr int kPopupSlotMultimedia = 3;
inline constexpr int kPopupSlotOffice = 4;
inline constexpr int kPopupSlotWindowsManage = 5;
inline constexpr int kPopupSlotDpiLock = 6;

// The profile list and the profile action menu: a row chosen, the pop-up closed.
inline constexpr std::uint32_t kMsgProfileList = 1125;
inline constexpr std::uint32_t kMsgProfileListClosed = 1126;
inline constexpr std::uint32_t kMsgProfileMenu = 1164;
inline constexpr std::uint32_t kMsgProfileMenuClosed = 1165;

} // namespace vexmo
