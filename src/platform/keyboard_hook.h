// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Key presses and releases of the whole program, as Windows virtual-key codes, for the windows
// that record or capture keys (the key-combination dialog, the macro recorder).
//
// While started, every key event that reaches any window of the program is reported once to the
// delivery function, before the window itself handles it (the event goes on to the window): a
// press and a release per key, and a further press for every automatic repeat while a key is
// held (no release in between), as a keyboard hook reports them. Keys are named by their place
// on the keyboard (see virtual_key_map.h), so a layout, Shift or AltGr never changes the code;
// left and right modifiers, the keypad with and without NumLock, F1..F24, the Super keys and the
// media keys the desktop lets through all have their own codes. A key without a code is not
// reported.
//
// Keys only reach the program while one of its windows has the keyboard focus; keys the desktop
// keeps for itself (its shortcuts, often the media keys or Print Screen) never arrive. So when
// the capturing window or the whole program loses the focus (Alt+Tab, the Super key, a click
// elsewhere), the keys reported down are reported released there and then, latest first: their
// real releases will go to another program.

#include "platform/base/key_hook_message.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class QKeyEvent;

namespace vexmo {

class CKeyboardHook : public QObject {
    Q_OBJECT
public:
    // wParam: the virtual-key code; lParam: HookLParam(release, time).
    using Delivery = std::function<void(std::uintptr_t wParam, std::intptr_t lParam)>;

    CKeyboardHook();
    ~CKeyboardHook() override;

    CKeyboardHook(const CKeyboardHook&) = delete;
    CKeyboardHook& operator=(const CKeyboardHook&) = delete;

    // Starts reporting to `deliver` on behalf of `window` (the reports stop by themselves when
    // the window is destroyed). Starting again replaces the window and the delivery. 1 when
    // started; 0 without an application, a window or a delivery.
    int StartHook(QObject* window, Delivery deliver);
    // Stops the reports; 1 when it was started, else 0.
    int StopHook();
    bool IsStarted() const { return started_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key event Qt hands to several receivers (a widget that ignores it passes it to its
    // parent) is reported for the first of them only.
    bool SeenBefore(const QKeyEvent& key);
    std::uint32_t EventTime(const QKeyEvent& key) const;
    // Reports the release of every key reported down, latest first.
    void ReleaseHeldKeys();
    static bool LosesFocus(QObject* watched, const QEvent& event, const QObject* window);

    bool started_ = false;
    QPointer<QObject> window_;
    Delivery deliver_;
    QElapsedTimer clock_;
    const QEvent* lastEvent_ = nullptr;
    int lastType_ = 0;
    quint64 lastTimestamp_ = 0;
    quint32 lastScanCode_ = 0;
    int lastKey_ = 0;
    // Keys reported down and not yet released, in the order pressed.
    std::vector<std::uint8_t> held_;
    // The time of the last report, and the clock's reading then: a release made up for the
    // focus loss is timed in the same clock as the real events.
    std::uint32_t lastTime_ = 0;
    qint64 lastClock_ = 0;
};

// The virtual-key code of a key event: from its native key code and keysym when the platform
// gives them (X11, Wayland), otherwise from Qt's key (the offscreen platform, where left and
// right modifiers cannot be told apart: both count as the left one). 0 for a key without one.
std::uint8_t VirtualKeyOf(const QKeyEvent& event);

} // namespace vexmo
