// SPDX-License-Identifier: GPL-2.0-or-later
#include "macros/macro_action_edit.h"

#include "core/text_format.h"
#include "data/key_names.h"
#include "data/macro_capacity.h"

#include <algorithm>

namespace vexmo {

namespace {

// Codes kLeftButton through kWheel form one range: the three click buttons are kLeftButton plus
// the insert code 0, 1 or 2, and ModifySelectedAction leaves every code in the range alone.
constexpr uint8_t kLeftButton = 0xE0;
constexpr uint8_t kMoveX = 0xE5;
constexpr uint8_t kMoveY = 0xE6;
constexpr uint8_t kWheel = 0xE7;
constexpr uint32_t kClickDelayMs = 50;
constexpr uint32_t kNewDelayMs = 100;
constexpr uint8_t kDefaultKey = 0x41; // A

bool HasRoom(const MacroKey& macro, unsigned actions)
{
    // Delays count here too, since UsedActions covers every action, unlike the command count.
    return macro.UsedActions() + actions <= MacroKey::kMaxActions;
}

// Whether `commands` more non-delay actions among `actions` more actions in all fit, and if
// not, which limit stops them: the key-action limit is the one the user meets first and is told
// of first. Key actions are counted in the steps themselves, as the download counts them; the
// stored count must stay within what the library file reads back as well.
EditNotice LimitFor(const MacroKey& macro, unsigned commands, unsigned actions)
{
    if (CountMacroEvents(macro) + commands > MaxMouseMacroEvents ||
        macro.MacroCommandActionNum + commands > MacroKey::kMaxCommandActions)
        return EditNotice::CommandLimit;
    if (!HasRoom(macro, actions))
        return EditNotice::ActionLimit;
    return EditNotice::None;
}

void RemoveActions(MacroKey& macro, unsigned position, unsigned count)
{
    // Each delete shifts the later actions down one slot, so deleting at the same position `count`
    // times removes a run of `count` actions.
    for (unsigned n = 0; n < count; ++n)
        macro.DeleteAction(position);
}

} // namespace

bool ModifySelectedAction(MacroKey* macro, int selected, ActionDialogs& dialogs)
{
    // A selection that is negative or past the last action is not an error for the caller, just
    // nothing to edit.
    if (!macro || selected < 0 || unsigned(selected) >= macro->UsedActions())
        return false;
    const unsigned index = unsigned(selected);
    // The dialog edits a copy, so a Cancel leaves the stored action untouched.
    MacroAction action = macro->GetAction(index);
    if (action.IsDelay()) {
        if (!dialogs.EditDelay(action))
            return false;
        // Whatever the dialog wrote, a delay stays a delay.
        if (!action.IsDelay())
            return false;
    } else if (action.Code() >= kLeftButton && action.Code() <= kWheel) {
        return false;
    } else {
        if (!dialogs.EditKey(action) || action.IsDelay())
            return false;
    }
    return macro->SetAction(index, action);
}

bool DeleteSelectedAction(MacroKey* macro, int& selected)
{
    if (!macro || selected < 0 || unsigned(selected) >= macro->UsedActions())
        return false;
    const unsigned index = unsigned(selected);
    // Deleting index 2 of three actions moves the selection to 1. Deleting index 0 of three keeps
    // it at 0, the action that slid into its place. Deleting the only action gives -1.
    const bool lastOfSeveral = index + 1 == macro->UsedActions() && index > 0;
    const bool command = !macro->GetAction(index).IsDelay();
    macro->DeleteAction(index);
    // The check keeps the command count from going below zero when it is already out of step with
    // the list.
    if (command && macro->MacroCommandActionNum > 0)
        --macro->MacroCommandActionNum;
    if (macro->UsedActions() == 0)
        selected = -1;
    else if (lastOfSeveral)
        selected = int(index) - 1;
    return true;
}

InsertOutcome InsertReadyAction(MacroKey* macro, int selected, InsertCode code,
                                ActionDialogs& dialogs)
{
    InsertOutcome out;
    out.selected = selected;
    if (!macro) {
        out.notice = EditNotice::NoMacro;
        return out;
    }
    const unsigned used = macro->UsedActions();
    // With 5 actions, selection 1 gives p = 2. No selection gives p = 5. Selection 9 is cut back
    // to 5, the end.
    const unsigned p = selected < 0 ? used : std::min(unsigned(selected) + 1, used);

    switch (code) {
    case InsertCode::LeftClick:
    case InsertCode::RightClick:
    case InsertCode::MiddleClick: {
        // A click adds two non-delay actions and one delay, three in all.
        out.notice = LimitFor(*macro, 2, 3);
        if (out.notice != EditNotice::None)
            return out;
        const uint8_t button = uint8_t(kLeftButton + int(code));
        // All three go in at the same p, so the last one inserted comes first. The order is
        // Key(button, false), then the delay, then Key(button, true), and the selection lands on p
        // + 2, the last of them.
        macro->InsertAction(p, MacroAction::Key(button, true));
        macro->InsertAction(p, MacroAction::Delay(kClickDelayMs));
        macro->InsertAction(p, MacroAction::Key(button, false));
        macro->MacroCommandActionNum += 2;
        out.stored = out.refresh = true;
        out.selected = int(p + 2);
        return out;
    }
    case InsertCode::Delay: {
        out.refresh = true;
        // A delay directly before the insert point is edited in place instead of adding a second
        // delay beside it. The list is refreshed whatever the dialog answers.
        if (p > 0 && macro->GetAction(p - 1).IsDelay()) {
            MacroAction action = macro->GetAction(p - 1);
            if (dialogs.EditDelay(action) && action.IsDelay()) {
                macro->SetAction(p - 1, action);
                out.stored = true;
            }
            return out;
        }
        if (!HasRoom(*macro, 1)) {
            out.refresh = false;
            out.notice = EditNotice::ActionLimit;
            return out;
        }
        // The delay is stored before the dialog opens, so the dialog starts from 100 ms. On
        // Cancel, or an answer that is no delay, it is taken out again. Delays never touch the
        // command count.
        macro->InsertAction(p, MacroAction::Delay(kNewDelayMs));
        MacroAction action = macro->GetAction(p);
        if (dialogs.EditDelay(action) && action.IsDelay()) {
            macro->SetAction(p, action);
            out.stored = true;
            out.selected = int(p);
        } else {
            macro->DeleteAction(p);
        }
        return out;
    }
    case InsertCode::Key: {
        out.notice = LimitFor(*macro, 2, 3);
        if (out.notice != EditNotice::None)
            return out;
        macro->InsertAction(p, MacroAction::Key(kDefaultKey, true));
        macro->InsertAction(p, MacroAction::Delay(kClickDelayMs));
        macro->InsertAction(p, MacroAction::Key(kDefaultKey, false));
        // The dialog's answer lands only in the copy of the first action. Its code is then written
        // to both ends of the three, keeping the false/true pair the click insert uses.
        MacroAction press = macro->GetAction(p);
        if (!dialogs.EditKey(press) || press.IsDelay()) {
            RemoveActions(*macro, p, 3);
            return out;
        }
        macro->SetAction(p, MacroAction::Key(press.Code(), false));
        macro->SetAction(p + 2, MacroAction::Key(press.Code(), true));
        macro->MacroCommandActionNum += 2;
        out.stored = out.refresh = true;
        out.selected = int(p + 2);
        return out;
    }
    case InsertCode::MoveLeft:
    case InsertCode::MoveRight:
    case InsertCode::MoveUp:
    case InsertCode::MoveDown: {
        out.notice = LimitFor(*macro, 1, 1);
        if (out.notice != EditNotice::None)
            return out;
        const bool vertical = code == InsertCode::MoveUp || code == InsertCode::MoveDown;
        const bool negative = code == InsertCode::MoveLeft || code == InsertCode::MoveUp;
        // The placeholder movement of 1 or -1 is stored first so that the dialog edits a real
        // action; it is deleted again on Cancel.
        macro->InsertAction(p, MacroAction::Movement(vertical ? kMoveY : kMoveX, negative ? -1 : 1));
        MacroAction action = macro->GetAction(p);
        if (!dialogs.EditMovement(action, code) || action.IsDelay()) {
            macro->DeleteAction(p);
            return out;
        }
        macro->SetAction(p, action);
        macro->MacroCommandActionNum += 1;
        out.stored = out.refresh = true;
        out.selected = int(p);
        return out;
    }
    }
    return out;
}

// ---- dialog values ------------------------------------------------------------------------------

int64_t ReadLeadingDecimal(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' ||
                               text[i] == u'\v' || text[i] == u'\f' || text[i] == u'\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The cap is 2^40, so magnitude * 10 plus a digit always fits in int64_t before it is cut
    // back. For example, "  -12ab" reads as -12, and "abc" reads as 0.
    constexpr int64_t kCap = int64_t(1) << 40;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        magnitude = std::min(kCap, magnitude * 10 + (text[i] - u'0'));
    return negative ? -magnitude : magnitude;
}

MacroAction DelayFromText(std::u16string_view text)
{
    // "-5" gives 0 ms and "99999999" gives 15300000 ms.
    const int64_t value = std::clamp<int64_t>(ReadLeadingDecimal(text), 0, kMaxDialogDelayMs);
    return MacroAction::Delay(uint32_t(value));
}

std::u16string DelayDialogText(MacroAction action)
{
    return FormatDecimal(action.DelayMs());
}

namespace {

bool NegativeDirection(InsertCode direction)
{
    return direction == InsertCode::MoveLeft || direction == InsertCode::MoveUp;
}

} // namespace

MacroAction MovementFromText(std::u16string_view text, InsertCode direction, MacroAction original)
{
    // With MoveLeft, "300" becomes n = 127 and the amount -127, stored as the byte 0x81. "0" and
    // text with no digits become 1.
    const int n = int(std::clamp<int64_t>(ReadLeadingDecimal(text), 1, 127));
    const bool vertical = direction == InsertCode::MoveUp || direction == InsertCode::MoveDown;
    const int amount = NegativeDirection(direction) ? -n : n;
    return MacroAction::FromBytes(vertical ? kMoveY : kMoveX, original.Byte(1), 0, uint8_t(amount));
}

std::u16string MovementDialogText(MacroAction action, InsertCode direction)
{
    const int amount = action.Amount();
    // The sign is flipped back for left and up, so the dialog shows a distance rather than a
    // signed amount.
    return FormatDecimal(NegativeDirection(direction) ? -amount : amount);
}

RepeatCount RepeatCountFromText(std::u16string_view text)
{
    const int64_t value = ReadLeadingDecimal(text);
    RepeatCount out;
    // "300" gives 255 with the box reset to "255". "0", "-4" or "abc" give 1 with "1". "42" gives
    // 42 and leaves the typed text as it is.
    if (value >= 256) {
        out.value = 255;
        out.replacement = u"255";
    } else if (value <= 0) {
        out.value = 1;
        out.replacement = u"1";
    } else {
        out.value = uint8_t(value);
    }
    return out;
}

std::u16string ActionRowText(MacroAction action)
{
    if (action.IsDelay()) {
        // A delay of 100 shows as "100ms".
        std::u16string text = FormatUnsigned(action.DelayMs());
        return text + u"ms";
    }
    const char16_t* positive = nullptr;
    const char16_t* negative = nullptr;
    switch (action.Code()) {
    case kMoveX:
        positive = u"Move Right ";
        negative = u"Move Left ";
        break;
    case kMoveY:
        positive = u"Move Down ";
        negative = u"Move Up ";
        break;
    case kWheel:
        positive = u"Wheel Down ";
        negative = u"Wheel Up ";
        break;
    default:
        return std::u16string(KeyName(action.Code()));
    }
    const int amount = action.Amount();
    // The sign picks the wording and only the magnitude is printed. An X movement of -3 reads
    // "Move Left 3".
    return amount >= 0 ? positive + FormatDecimal(amount) : negative + FormatDecimal(-amount);
}

ActionIcon ActionRowIcon(MacroAction action)
{
    if (action.IsDelay())
        return ActionIcon::Delay;
    // Anything that is not a delay is a press unless IsRelease says otherwise, movements and the
    // wheel included.
    return action.IsRelease() ? ActionIcon::Release : ActionIcon::Press;
}

} // namespace vexmo
