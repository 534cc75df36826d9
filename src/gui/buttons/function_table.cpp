// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/buttons/function_table.h"

#include "core/language_texts.h"
#include "data/fixed_names.h"
#include "gui/window_messages.h"

#include <array>

namespace vexmo {

namespace {

// The three builders fill one row shape. Code rows carry their three bytes and message 0, sub-list
// rows the message that opens the sub-list, and dialog rows the message that requests the dialog.
// All use FixedNameIndex 0, so their labels come from language texts.
constexpr FunctionRow CodeRow(int id, int text, ByteTriple code)
{
    return {id, text, 0, RowAction::Code, code, 0};
}
constexpr FunctionRow SubListRow(int id, int text, std::uint32_t opens)
{
    return {id, text, 0, RowAction::SubList, {}, opens};
}
constexpr FunctionRow DialogRow(int id, int text, std::uint32_t request)
{
    return {id, text, 0, RowAction::Dialog, {}, request};
}

// Main rows 1..15. The position in this array is the popup row index, and rows 6 and 11..14 open
// sub-lists.
constexpr FunctionRow kMainRows[] = {
    CodeRow(1, 20, {0x10, 0x01, 0x00}),
    CodeRow(2, 21, {0x10, 0x02, 0x00}),
    CodeRow(3, 22, {0x10, 0x04, 0x00}),
    CodeRow(4, 23, {0x10, 0x10, 0x00}),
    CodeRow(5, 24, {0x10, 0x08, 0x00}),
    SubListRow(6, 25, kMsgOpenDpiFunctions),
    DialogRow(7, 26, kMsgFireKeyRow),
    CodeRow(8, 27, {0x30, 0x32, 0x03}),
    DialogRow(9, 28, kMsgMacroChoiceRow),
    DialogRow(10, 29, kMsgShortcutRow),
    SubListRow(11, 30, kMsgOpenMultimedia),
    SubListRow(12, 31, kMsgOpenOffice),
    SubListRow(13, 32, kMsgOpenWindowsManage),
    SubListRow(14, 36, kMsgOpenDpiLock),
    CodeRow(15, 34, {0x00, 0x00, 0x00}),
};

constexpr FunctionRow kDpiFunctionRows[] = {
    CodeRow(1, 40, {0x40, 0x02, 0x00}),
    CodeRow(2, 41, {0x40, 0x03, 0x00}),
    CodeRow(3, 42, {0x40, 0x01, 0x00}),
};

// Row n shows FixedNames[n + 3] ("200" .. "1200") and locks DPI step n.
constexpr std::array<FunctionRow, 11> BuildDpiLockRows()
{
    // Value-initialised array filled at compile time: n = 1 gives row id 1, FixedNameIndex 4 and
    // code {0x50, 1, 0}. TextIndex 0 makes RowText use the fixed name.
    std::array<FunctionRow, 11> rows{};
    for (int n = 1; n <= 11; ++n)
        rows[static_cast<std::size_t>(n - 1)] = {n, 0, n + 3, RowAction::Code,
                                                 {0x50, static_cast<std::uint8_t>(n), 0x00}, 0};
    return rows;
}
constexpr std::array<FunctionRow, 11> kDpiLockRows = BuildDpiLockRows();

// HID consumer usages, low byte first: media player, previous, next, stop, play/pause, mute,
// volume up, volume down, mail, calculator.
constexpr FunctionRow kMultimediaRows[] = {
    CodeRow(1, 45, {0x80, 0x83, 0x01}), CodeRow(2, 46, {0x80, 0xB6, 0x00}), CodeRow(3, 47, {0x80, 0xB5, 0x00}),
    CodeRow(4, 48, {0x80, 0xB7, 0x00}), CodeRow(5, 49, {0x80, 0xCD, 0x00}), CodeRow(6, 50, {0x80, 0xE2, 0x00}),
    CodeRow(7, 51, {0x80, 0xE9, 0x00}), CodeRow(8, 52, {0x80, 0xEA, 0x00}), CodeRow(9, 53, {0x80, 0x8A, 0x01}),
    CodeRow(10, 54, {0x80, 0x92, 0x01}),
};

// Key combinations: modifier bits (1 Ctrl, 8 GUI), then the key's HID usage.
constexpr FunctionRow kOfficeRows[] = {
    CodeRow(1, 60, {0x70, 0x01, 0x06}), CodeRow(2, 61, {0x70, 0x01, 0x19}), CodeRow(3, 62, {0x70, 0x01, 0x1B}),
    CodeRow(4, 63, {0x70, 0x01, 0x04}), CodeRow(5, 64, {0x70, 0x01, 0x11}), CodeRow(6, 65, {0x70, 0x01, 0x16}),
    CodeRow(7, 66, {0x70, 0x01, 0x13}), CodeRow(8, 67, {0x70, 0x08, 0x08}), CodeRow(9, 68, {0x70, 0x01, 0x1D}),
};

constexpr FunctionRow kWindowsManageRows[] = {
    CodeRow(1, 75, {0x80, 0x94, 0x01}), CodeRow(2, 76, {0x70, 0x04, 0x3D}), CodeRow(3, 77, {0x70, 0x08, 0x07}),
    CodeRow(4, 78, {0x70, 0x08, 0x15}), CodeRow(5, 79, {0x70, 0x08, 0x51}), CodeRow(6, 80, {0x70, 0x08, 0x52}),
};

// Kept out of kSubLists, so the lookups by message below never return the main list, and
// FunctionListOf reaches it only as a fallback.
constexpr FunctionListInfo kMainList{
    FunctionListKind::Main, kMainRows, 0, kMsgFunctionChosen, 0, kMsgFunctionListClosed, kPopupSlotMainList, 0, 0};

// Lookups scan this array in order and take the first match, so open, choice and close messages
// must differ between entries for a lookup to be unambiguous.
const std::array<FunctionListInfo, 5> kSubLists = {{
    {FunctionListKind::DpiFunctions, kDpiFunctionRows, 2, kMsgDpiFunctionChosen, kMsgOpenDpiFunctions,
     kMsgDpiFunctionsClosed, kPopupSlotDpiFunctions, 102, 118},
    {FunctionListKind::Multimedia, kMultimediaRows, 3, kMsgMultimediaChosen, kMsgOpenMultimedia,
     kMsgMultimediaClosed, kPopupSlotMultimedia, 213, 89},
    {FunctionListKind::Office, kOfficeRows, 12, kMsgOfficeChosen, kMsgOpenOffice, kMsgOfficeClosed,
     kPopupSlotOffice, 235, 110},
    {FunctionListKind::WindowsManage, kWindowsManageRows, 11, kMsgWindowsManageChosen, kMsgOpenWindowsManage,
     kMsgWindowsManageClosed, kPopupSlotWindowsManage, 257, 176},
    {FunctionListKind::DpiLock, kDpiLockRows, 10, kMsgDpiLockChosen, kMsgOpenDpiLock, kMsgDpiLockClosed,
     kPopupSlotDpiLock, 296, 118},
}};

// Linear search of the five sub-lists; returns nullptr when none matches.
template <class Pred> const FunctionListInfo* FindSubList(Pred pred)
{
    for (const FunctionListInfo& list : kSubLists) {
        if (pred(list))
            return &list;
    }
    return nullptr;
}

} // namespace

const FunctionListInfo& FunctionListOf(FunctionListKind kind)
{
    // Any kind not found among the sub-lists, Main included, maps to the main list.
    if (const FunctionListInfo* list = FindSubList([kind](const FunctionListInfo& l) { return l.Kind == kind; }))
        return *list;
    return kMainList;
}

const FunctionListInfo* SubListOpenedBy(std::uint32_t msg)
{
    // Returns null when msg is not a sub-list's open message. The choice and close lookups below
    // behave the same, and the main list's messages give null too.
    return FindSubList([msg](const FunctionListInfo& l) { return l.OpenMessage == msg; });
}

const FunctionListInfo* SubListChoosingWith(std::uint32_t msg)
{
    return FindSubList([msg](const FunctionListInfo& l) { return l.ChoiceMessage == msg; });
}

const FunctionListInfo* SubListClosedBy(std::uint32_t msg)
{
    return FindSubList([msg](const FunctionListInfo& l) { return l.CloseMessage == msg; });
}

std::span<const FunctionListInfo> SubLists()
{
    return kSubLists;
}

std::u16string RowText(const FunctionRow& row)
{
    // TextIndex 0 marks a row labelled by a fixed name, as every DPI lock row is.
    if (row.TextIndex == 0)
        return std::u16string(FixedName(row.FixedNameIndex));
    return LanguageTexts[row.TextIndex];
}

FunctionChoice ChoiceOf(FunctionListKind kind, const FunctionRow& row)
{
    FunctionChoice choice;
    // DPI lock choices are prefixed with language text 36 (main row 14's label) and a hyphen: row
    // 1 is named text 36 + "-" + FixedName(4).
    choice.Name = kind == FunctionListKind::DpiLock ? LanguageTexts[36] + u"-" + RowText(row) : RowText(row);
    // The three code bytes become Type, P1 and P2 unchanged.
    choice.Type = row.Code[0];
    choice.P1 = row.Code[1];
    choice.P2 = row.Code[2];
    return choice;
}

std::u16string FireKeyName()
{
    // Text 26 is main row 7's label. One trailing '+' is dropped, and an empty text stays empty.
    std::u16string name = LanguageTexts[26];
    if (!name.empty() && name.back() == u'+')
        name.pop_back();
    return name;
}

} // namespace vexmo
