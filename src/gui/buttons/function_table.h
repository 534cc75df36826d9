// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the button combos' function lists offer: the rows of the main list and of its five
// sub-lists, their texts, the assignment code each row gives, which rows open a sub-list or a
// dialog, and the messages each list reports with.

#include "data/profile_record.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vexmo {

enum class FunctionListKind { Main, DpiFunctions, DpiLock, Multimedia, Office, WindowsManage };

enum class RowAction {
    Code,    // choosing the row assigns its code
    SubList, // entering the row opens a sub-list; a click does nothing
    Dialog,  // choosing the row asks the main window for a dialog
};

struct FunctionRow {
    int RowId;                     // 1-based
    int TextIndex;                 // language text; 0 when a fixed name names the row
    int FixedNameIndex;            // the DPI lock's numbers: an entry of FixedNames
    RowAction Action;
    ByteTriple Code;               // the KeyValue a Code row gives
    std::uint32_t Message;         // SubList: the message that opens it; Dialog: the request
};

struct FunctionListInfo {
    FunctionListKind Kind;
    std::span<const FunctionRow> Rows;
    int PopupKind;               // selects the deactivation message
    std::uint32_t ChoiceMessage; // a Code row reports with it
    std::uint32_t OpenMessage;   // sub-lists: what the main list's row sends (0 for the main list)
    std::uint32_t CloseMessage;  // the deactivation message
    int Slot;                    // the main window's pop-up slot
    int OffsetBelow;             // sub-lists: top = combo bottom + this (design pixels)
    int OffsetMovedUp;           // sub-lists: top = the moved-up list's top + this
};

// What a list reports for a chosen row (lParam of its choice message points at it).
struct FunctionChoice {
    std::u16string Name;
    std::uint8_t Type = 0;
    std::uint8_t P1 = 0;
    std::uint8_t P2 = 0;

    ByteTriple Code() const { return {Type, P1, P2}; }
};

const FunctionListInfo& FunctionListOf(FunctionListKind kind);
// The sub-list (never the main list) that a message opens, reports a choice with or reports its
// deactivation with; nullptr when none does.
const FunctionListInfo* SubListOpenedBy(std::uint32_t msg);
const FunctionListInfo* SubListChoosingWith(std::uint32_t msg);
const FunctionListInfo* SubListClosedBy(std::uint32_t msg);
// All five sub-lists.
std::span<const FunctionListInfo> SubLists();

// The row's text as the list shows it.
std::u16string RowText(const FunctionRow& row);
// The choice a Code row of list `kind` gives: the row's text as the button's name (the DPI lock
// names it language text 36, "-" and the number), and its code.
FunctionChoice ChoiceOf(FunctionListKind kind, const FunctionRow& row);

// The name the fire-key dialog gives a button: language text 26 without a trailing "+".
std::u16string FireKeyName();

} // namespace vexmo
