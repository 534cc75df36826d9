// SPDX-License-Identifier: GPL-2.0-or-later
#include "data/macro_types.h"

#include <algorithm>

namespace vexmo {

MacroActionKind MacroAction::Kind() const
{
    const uint8_t code = Code();
    // Codes 0..7 are tested first and all count as delays. The 0xE0..0xE7 tests below do not
    // overlap one another, and any other code, e.g. 0x41, falls through to Key.
    if (code < 8)
        return MacroActionKind::Delay;
    if (code >= 0xE0 && code <= 0xE4)
        return MacroActionKind::MouseButton;
    if (code == 0xE5)
        return MacroActionKind::MoveX;
    if (code == 0xE6)
        return MacroActionKind::MoveY;
    if (code == 0xE7)
        return MacroActionKind::Wheel;
    return MacroActionKind::Key;
}

MacroAction MacroKey::GetAction(unsigned index) const
{
    // A slot past the capacity gives a zero word, whose code 0 makes Kind report it as a delay of
    // 0 ms.
    return index < kMaxActions ? Actions[index] : MacroAction{};
}

bool MacroKey::SetAction(unsigned index, MacroAction action)
{
    if (index >= kMaxActions)
        return false;
    Actions[index] = action;
    return true;
}

bool MacroKey::InsertAction(unsigned position, MacroAction action)
{
    const unsigned used = UsedActions();
    if (used >= kMaxActions)
        return false;
    // Clamping makes an out-of-range position append: with 3 used actions, position 10 inserts at
    // slot 3.
    position = std::min(position, used);
    // Shifts slots position..used-1 up by one. Since used < 336 was checked, the last slot
    // written, used, is still inside the array.
    std::move_backward(Actions.begin() + position, Actions.begin() + used,
                       Actions.begin() + used + 1);
    Actions[position] = action;
    ActionCount = used + 1;
    return true;
}

bool MacroKey::DeleteAction(unsigned index)
{
    const unsigned used = UsedActions();
    if (index >= used)
        return false;
    // Every later slot moves down by one, used or not, so the final slot holds a stale copy until
    // the next line clears it.
    std::move(Actions.begin() + index + 1, Actions.end(), Actions.begin() + index);
    Actions[kMaxActions - 1] = MacroAction{};
    ActionCount = used - 1;
    return true;
}

std::u16string MacroName::Clean(std::u16string_view text)
{
    auto breaksTheLine = [](char16_t c) {
        return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
    };
    std::u16string clean;
    clean.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // "a\r\nb" becomes "a b": the CR is dropped and the LF turns into the single space. A CR
        // not followed by LF becomes a space on its own.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the LF that follows stands for the pair
        clean += breaksTheLine(c) ? u' ' : c;
    }
    return clean;
}

void CopyMacroContent(const MacroKey& from, MacroKey& to)
{
    // Copying onto itself returns at once. The field-by-field copy leaves the target's
    // MacroKeyIndex untouched.
    if (&from == &to)
        return;
    to.name = from.name;
    to.MacroKeyLoopType = from.MacroKeyLoopType;
    to.MacroKeyLoopNum = from.MacroKeyLoopNum;
    to.MacroCommandActionNum = from.MacroCommandActionNum;
    to.ActionCount = from.ActionCount;
    to.Actions = from.Actions;
}

} // namespace vexmo
