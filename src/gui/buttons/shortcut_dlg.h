// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The key-combination dialog: the user presses a key (captured with the keyboard hook, so any key
// counts, Enter and Escape included) and ticks any of Ctrl, Shift, Alt and Super. OK reports the
// combination to the owner as message 1036 (wParam 2010, lParam a FunctionChoice valid during the
// call): display text such as "Ctrl+Shift+C", type 0x70, the modifier bits and the key's HID
// usage. Modifier keys themselves are never the captured key: held while a key is pressed, they
// tick their boxes (and untick the others), as a combination is usually typed; a key pressed with
// no modifier held leaves the boxes as they were ticked by hand.

#include "platform/keyboard_hook.h"
#include "ui/dlg_base.h"

#include <QPointer>

#include <cstdint>

namespace vexmo {

class CCheckButton;
class CStaticText;

class CShortcutDlg : public CDlgBase {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTitleId = 2013;
    static constexpr std::uint32_t kCloseId = 2004;
    static constexpr std::uint32_t kOkId = 2010;
    static constexpr std::uint32_t kCancelId = 2011;
    static constexpr std::uint32_t kKeyTextId = 2012;
    static constexpr std::uint32_t kNoModifiersId = 2005;
    static constexpr std::uint32_t kCtrlId = 2006;
    static constexpr std::uint32_t kAltId = 2007;
    static constexpr std::uint32_t kShiftId = 2008;
    static constexpr std::uint32_t kWinId = 2009;

    // Modifier bits of the type-0x70 code.
    static constexpr std::uint8_t kCtrlBit = 0x01;
    static constexpr std::uint8_t kShiftBit = 0x02;
    static constexpr std::uint8_t kAltBit = 0x04;
    static constexpr std::uint8_t kWinBit = 0x08;

    // The result goes to `owner`; run modally (the result code is not used).
    explicit CShortcutDlg(QWidget* owner = nullptr);
    ~CShortcutDlg() override;

    // Also starts the keyboard hook.
    bool OnInitDialog() override;
    void InitUI(const UiRect& client) override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;

    // A key from the hook: virtual-key code and lParam as the hook gives them.
    void OnHookKey(std::uintptr_t vk, std::intptr_t lParam);
    // OK: reports the combination unless it is empty, then closes.
    void Confirm();

    // The captured key's name and HID usage (empty and 0 until a key is captured).
    const QString& KeyText() const { return keyText_; }
    std::uint8_t Usage() const { return usage_; }
    const CKeyboardHook& Hook() const { return hook_; }

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Close(int result);
    void SetModifierBoxesEnabled(bool enabled);
    void TickHeldModifiers();
    CCheckButton* Check(std::uint32_t id) const;

    CKeyboardHook hook_;
    // The modifier keys down, one bit per key (left and right apart), as the hook reported them.
    std::uint8_t heldModifierKeys_ = 0;
    QString keyText_;
    std::uint8_t usage_ = 0;
};

} // namespace vexmo
