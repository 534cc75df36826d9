// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/keyboard_hook.h"

#include "platform/base/virtual_key_map.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <utility>

namespace vexmo {

namespace {

struct QtKeyPair {
    int key;
    std::uint8_t vk;
};

// Qt keys that are not letters, digits or printable ASCII, for platforms that give no native key.
constexpr QtKeyPair kQtKeys[] = {
    {Qt::Key_Escape, 0x1B},      {Qt::Key_Tab, 0x09},          {Qt::Key_Backtab, 0x09},
    {Qt::Key_Backspace, 0x08},   {Qt::Key_Return, 0x0D},       {Qt::Key_Enter, 0x0D},
    {Qt::Key_Insert, 0x2D},      {Qt::Key_Delete, 0x2E},       {Qt::Key_Pause, 0x13},
    {Qt::Key_Print, 0x2C},       {Qt::Key_SysReq, 0x2C},       {Qt::Key_Clear, 0x0C},
    {Qt::Key_Home, 0x24},        {Qt::Key_End, 0x23},          {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},          {Qt::Key_Right, 0x27},        {Qt::Key_Down, 0x28},
    {Qt::Key_PageUp, 0x21},      {Qt::Key_PageDown, 0x22},     {Qt::Key_Shift, 0xA0},
    {Qt::Key_Control, 0xA2},     {Qt::Key_Alt, 0xA4},          {Qt::Key_AltGr, 0xA5},
    {Qt::Key_Meta, 0x5B},        {Qt::Key_Super_L, 0x5B},      {Qt::Key_Super_R, 0x5C},
    {Qt::Key_CapsLock, 0x14},    {Qt::Key_NumLock, 0x90},      {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Menu, 0x5D},        {Qt::Key_Help, 0x2F},         {Qt::Key_Sleep, 0x5F},
    {Qt::Key_Space, 0x20},       {Qt::Key_VolumeDown, 0xAE},   {Qt::Key_VolumeMute, 0xAD},
    {Qt::Key_VolumeUp, 0xAF},    {Qt::Key_MediaTogglePlayPause, 0xB3}, {Qt::Key_MediaPlay, 0xB3},
    {Qt::Key_MediaPause, 0xB3},  {Qt::Key_MediaStop, 0xB2},    {Qt::Key_MediaPrevious, 0xB1},
    {Qt::Key_MediaNext, 0xB0},   {Qt::Key_Back, 0xA6},         {Qt::Key_Forward, 0xA7},
    {Qt::Key_Stop, 0xA9},        {Qt::Key_Refresh, 0xA8},      {Qt::Key_Search, 0xAA},
    {Qt::Key_Favorites, 0xAB},   {Qt::Key_HomePage, 0xAC},     {Qt::Key_LaunchMail, 0xB4},
    {Qt::Key_LaunchMedia, 0xB5}, {Qt::Key_Launch0, 0xB6},      {Qt::Key_Calculator, 0xB7},
};

// Keypad keys by Qt key when Qt marks the event as coming from the keypad.
constexpr QtKeyPair kQtKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D}, {Qt::Key_Period, 0x6E},
    {Qt::Key_Comma, 0x6E},    {Qt::Key_Slash, 0x6F},
};

// Keypad keys are checked first because Qt reports them with the same key as the main keyboard.
// Without that check, keypad '+' would reach VirtualKeyFromKeysym and give 0xBB instead of 0x6B.
// Keypad 5 gives 0x65.
std::uint8_t VirtualKeyFromQtKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<std::uint8_t>(0x60 + (key - Qt::Key_0));
    if (keypad) {
        for (const QtKeyPair& pair : kQtKeypadKeys) {
            if (pair.key == key)
                return pair.vk;
        }
    }
    // Qt's F-keys are consecutive: Key_F3 gives 0x72.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<std::uint8_t>(0x70 + (key - Qt::Key_F1));
    for (const QtKeyPair& pair : kQtKeys) {
        if (pair.key == key)
            return pair.vk;
    }
    // Letters, digits and punctuation: Qt's key is the unshifted character (upper-case letters)
    // or, with Shift, often the shifted one; both name the same US key.
    if (key > 0x20 && key < 0x7F)
        return VirtualKeyFromKeysym(static_cast<std::uint32_t>(key));
    // A 0 here makes eventFilter pass the event on without delivering it.
    return 0;
}

} // namespace

// On X11 and Wayland, Qt's native scan code is the XKB key code and its native virtual key is the
// keysym, which is what VirtualKeyFromNative expects.
std::uint8_t VirtualKeyOf(const QKeyEvent& event)
{
    if (const std::uint8_t vk = VirtualKeyFromNative(event.nativeScanCode(), event.nativeVirtualKey()))
        return vk;
    return VirtualKeyFromQtKey(event.key(), event.modifiers());
}

// elapsed() counts from construction, the fallback time base for EventTime and ReleaseHeldKeys.
CKeyboardHook::CKeyboardHook()
{
    clock_.start();
}

CKeyboardHook::~CKeyboardHook()
{
    StopHook();
}

// Returns 0 when there is no application, window or delivery. A repeated start replaces the window
// and delivery but installs the filter only once. held_ is cleared so that keys pressed under an
// earlier delivery are not released to the new one.
int CKeyboardHook::StartHook(QObject* window, Delivery deliver)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !window || !deliver)
        return 0;
    window_ = window;
    deliver_ = std::move(deliver);
    if (!started_) {
        app->installEventFilter(this);
        started_ = true;
    }
    // Cleared so that the first event afterwards is never taken for a duplicate.
    lastEvent_ = nullptr;
    held_.clear();
    return 1;
}

// Returns 0 when not started. Held keys are dropped without any release being delivered.
int CKeyboardHook::StopHook()
{
    if (!started_)
        return 0;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    started_ = false;
    window_ = nullptr;
    deliver_ = nullptr;
    held_.clear();
    return 1;
}

// Deactivation of a window counts only for the hooked window. Deactivation of the application
// always counts, and a state change counts for any state but active.
bool CKeyboardHook::LosesFocus(QObject* watched, const QEvent& event, const QObject* window)
{
    switch (event.type()) {
    case QEvent::WindowDeactivate:
        return watched == window;
    case QEvent::ApplicationDeactivate:
        return true;
    case QEvent::ApplicationStateChange:
        return static_cast<const QApplicationStateChangeEvent&>(event).applicationState() != Qt::ApplicationActive;
    default:
        return false;
    }
}

// Each release is stamped with the last event's time plus the clock time since then. For example,
// lastTime_ 5000, lastClock_ 200 and now 260 give 5060. Keys are released latest-pressed first.
// The loop re-checks started_ and deliver_ because a delivery may stop the hook, and the final
// clear drops whatever is left.
void CKeyboardHook::ReleaseHeldKeys()
{
    const std::uint32_t time =
        lastTime_ + static_cast<std::uint32_t>(clock_.elapsed() - lastClock_);
    while (started_ && deliver_ && !held_.empty()) {
        const std::uint8_t vk = held_.back();
        held_.pop_back();
        // The delivery may stop or restart the hook; it runs on a copy.
        const Delivery deliver = deliver_;
        deliver(vk, HookLParam(true, time));
    }
    held_.clear();
}

// An application-wide filter can see one key event once for each object it is sent to. The address
// alone could be reused by a later event, so the type, time, scan code and key are compared too.
// The event is recorded whatever the result.
bool CKeyboardHook::SeenBefore(const QKeyEvent& key)
{
    const bool same = lastEvent_ == &key && lastType_ == key.type() && lastTimestamp_ == key.timestamp() &&
                      lastScanCode_ == key.nativeScanCode() && lastKey_ == key.key();
    lastEvent_ = &key;
    lastType_ = key.type();
    lastTimestamp_ = key.timestamp();
    lastScanCode_ = key.nativeScanCode();
    lastKey_ = key.key();
    return same;
}

// The 64-bit timestamp is truncated to 32 bits and so wraps.
std::uint32_t CKeyboardHook::EventTime(const QKeyEvent& key) const
{
    // The platform's own time of the key where it gives one (X11 and Wayland do, in ms).
    if (key.timestamp() != 0)
        return static_cast<std::uint32_t>(key.timestamp());
    return static_cast<std::uint32_t>(clock_.elapsed());
}

bool CKeyboardHook::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Checked for every event type, before non-key events are passed on.
    if (started_ && window_ && !held_.empty() && LosesFocus(watched, *event, window_))
        ReleaseHeldKeys();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    if (!started_ || !window_ || !deliver_)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (SeenBefore(key))
        return false;
    const bool release = type == QEvent::KeyRelease;
    // A held key repeats as presses only.
    if (release && key.isAutoRepeat())
        return false;
    const std::uint8_t vk = VirtualKeyOf(key);
    if (vk == 0)
        return false;
    // held_ never holds one code twice. A release of a key not in held_ is still delivered.
    const auto at = std::find(held_.begin(), held_.end(), vk);
    if (release && at != held_.end())
        held_.erase(at);
    else if (!release && at == held_.end())
        held_.push_back(vk);
    // lastTime_ and lastClock_ together anchor the times that ReleaseHeldKeys computes.
    lastTime_ = EventTime(key);
    lastClock_ = clock_.elapsed();
    // The delivery may stop or restart the hook; it runs on a copy.
    const Delivery deliver = deliver_;
    deliver(vk, HookLParam(release, lastTime_));
    // The key event still reaches the window.
    return false;
}

} // namespace vexmo
