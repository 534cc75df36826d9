// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Numbers the main window is addressed by: its control ids (a control reports under its id),
// the messages its own helpers send it, its timers and its control lists.

#include "gui/window_messages.h"

#include <cstdint>

namespace vexmo {

// Control lists: list 0 is always part of the window; the section bodies are lists 1 and 3..6.
inline constexpr int kListAlways = 0;
inline constexpr int kListDpi = 1;
inline constexpr int kListSystem = 3;
inline constexpr int kListRate = 4;
inline constexpr int kListLiftOff = 5;
inline constexpr int kListDebounce = 6;

// Window buttons and the left column.
inline constexpr std::uint32_t kIdExit = 2001;
inline constexpr std::uint32_t kIdMinimise = 2002;
inline constexpr std::uint32_t kIdFirstCombo = 2013;  // button assignment of mouse button 1
inline constexpr std::uint32_t kIdLastCombo = 2021;   // ... of mouse button 9
inline constexpr std::uint32_t kIdFactoryReset = 2045;
inline constexpr std::uint32_t kIdFirstProfileTab = 2049;
inline constexpr std::uint32_t kIdLastProfileTab = 2053;
inline constexpr std::uint32_t kIdMacroManager = 2062;
inline constexpr std::uint32_t kIdTitleButtons = 3008;
inline constexpr std::uint32_t kIdTitleBattery = 3007;
inline constexpr std::uint32_t kIdTitlePower = 3010;
inline constexpr std::uint32_t kIdVersion = 3021;
inline constexpr std::uint32_t kIdMousePicture = 3400; // shared by the button numbers
inline constexpr std::uint32_t kIdBatteryDot = 3401;
inline constexpr std::uint32_t kIdLegendText = 3402; // shared with the wake-up caption
inline constexpr std::uint32_t kIdBatteryPercent = 3405;
inline constexpr std::uint32_t kIdBattery = 3406;
inline constexpr std::uint32_t kIdPowerText = 3407;
inline constexpr std::uint32_t kIdPowerDial = 3500;
inline constexpr std::uint32_t kIdProfileList = 3502;
inline constexpr std::uint32_t kIdMotionWakeup = 3504;

// Section headers of the right column.
inline constexpr std::uint32_t kHeaderDpi = 3001;
inline constexpr std::uint32_t kHeaderSystem = 3003;
inline constexpr std::uint32_t kHeaderRate = 3004;
inline constexpr std::uint32_t kHeaderLiftOff = 3011;
inline constexpr std::uint32_t kHeaderDebounce = 3012;

// Section bodies.
inline constexpr std::uint32_t kIdFirstRate = 3030; // 125, 250, 500, 1000 Hz
inline constexpr std::uint32_t kIdLastRate = 3033;
inline constexpr std::uint32_t kIdFirstRateCaption = 3142;
inline constexpr std::uint32_t kIdFirstDpiOnOff = 3260;
inline constexpr std::uint32_t kIdLastDpiOnOff = 3267;
inline constexpr std::uint32_t kIdFirstDpiLevel = 3290;
inline constexpr std::uint32_t kIdLastDpiLevel = 3297;
inline constexpr std::uint32_t kIdFirstDpiValue = 3300;
inline constexpr std::uint32_t kIdLastDpiValue = 3307;
inline constexpr std::uint32_t kIdSystemMouseSettings = 3330;
inline constexpr std::uint32_t kIdLiftOffLow = 3510;
inline constexpr std::uint32_t kIdLiftOffHigh = 3511;
inline constexpr std::uint32_t kIdFirstLiftOffCaption = 3520;
inline constexpr std::uint32_t kIdDebounceSlider = 3530;
inline constexpr std::uint32_t kIdDebounceTrack = 3531;
inline constexpr std::uint32_t kIdDebounceLabel = 3532;

// Messages of the main window's own helpers; those of the feature windows are in
// gui/window_messages.h.
inline constexpr std::uint32_t kMsgComboNotify = 1028; // the button combos' NotifyMessage
// A function-list row asks for a dialog (window_messages.h); the window posts these to itself to
// run it once the list has closed.
inline constexpr std::uint32_t kMsgShortcutRun = 1034;
inline constexpr std::uint32_t kMsgFireKeyRun = 1061;
inline constexpr std::uint32_t kMsgMacroChoiceRun = 1064;
inline constexpr std::uint32_t kMsgOsd = 1067;
inline constexpr std::uint32_t kMsgTrayIcon = 1056;
inline constexpr std::uint32_t kCmdTrayShow = 2075;
inline constexpr std::uint32_t kCmdTrayExit = 2076;
// kMsgBringForward (2999) comes with the single-instance guard.

// Timers of the main window.
inline constexpr int kTimerLeftClickNotice = 20; // 100 ms, once
inline constexpr int kTimerApply = 30;           // 20 ms, once: the deferred apply
inline constexpr int kTimerKeepHidden = 40;      // 100 ms: hides the window while not enabled
inline constexpr int kTimerOsd = 50;             // 300 ms
inline constexpr int kTimerProfileAction = 60;   // 100 ms, once
inline constexpr int kTimerDeferredSave = 70;    // 10 s, once
inline constexpr int kTimerConnectNotice = 80;   // 2000 ms, once
inline constexpr int kTimerStatus = 110;         // 1 s

inline constexpr int kApplyDelayMs = 20;
inline constexpr int kSaveDelayMs = 10000;

// Language texts the main window shows itself.
inline constexpr int kTextProgress = 146;
inline constexpr int kTextLeftClickKept = 151;
inline constexpr int kTextNoMouse = 155;
inline constexpr int kTextMouseNotAnswering = 156;
inline constexpr int kTextPowerPrefix = 266;
inline constexpr int kTextPowerSuffix = 267;

// The left click that one button always keeps, and the names of the other fixed assignments.
inline constexpr int kTextLeftClick = 20;
inline constexpr int kTextDisabled = 34;
inline constexpr int kTextMacroPrefix = 190;
// A macro longer than the mouse takes is not put on a button.
inline constexpr int kTextMacroTooLong = 472;
// Notices of the system mouse settings button.
inline constexpr int kTextNoMouseSettings = 287;
inline constexpr int kTextMouseSettingsFailed = 288;
// The macro library could not be saved when the manager closed.
inline constexpr int kTextLibraryNotSaved = 300;
// Added to the window's title while the mouse is the simulated one.
inline constexpr int kTextSimulatedMouse = 474;
// The mouse's nodes are there but may not be opened: without the udev rule, and with it.
inline constexpr int kTextMayNotOpen = 485;
inline constexpr int kTextMayNotOpenWithRule = 486;
// A notification: the program ended because the mouse's last link went away.
inline constexpr int kTextEndedWithTheMouse = 487;
// A damaged file of the user's was kept aside and replaced by defaults at start.
inline constexpr int kTextFilesKeptAside = 475;

} // namespace vexmo
