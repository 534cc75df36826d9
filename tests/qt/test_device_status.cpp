// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse's status in the real main window against the simulated mouse: the identity reply
// decoded (mark, sensor, battery, charging, show bit) and shown, the status poll, the mouse's own
// DPI and rate changes with the on-screen display, battery notifications, the tray icon and the
// end of the run.

#include "core/language_texts.h"
#include "core/process_values.h"
#include "data/dpi_tables.h"
#include "data/profile_file.h"
#include "data/profile_record.h"
#include "data/sensor_id.h"
#include "data/settings_store.h"
#include "device/command_encoding.h"
#include "device/device_link.h"
#include "gui/status/osd_dialog.h"
#include "main_window_rig.h"
#include "resources/init_resources.h"
#include "sim_backend.h"
#include "sim_mouse.h"
#include "ui/battery.h"
#include "ui/check_button.h"
#include "ui/dpi_value_show_control.h"
#include "ui/open_dialog_table.h"
#include "ui/radio_button.h"
#include "ui/static_controls.h"

#include <QApplication>
#include <QScreen>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// Drives the real main window against a simulated mouse and checks how the window takes in and
// shows the mouse's status. The helpers build raw reports: an identity reply carrying a mark, a
// sensor code, battery, charging and show bytes, and a change report with report ID, kind,
// interval code and level. Tests either feed these straight into the link's decode hooks or let
// the simulated mouse send them. SensorId, the DPI tables and ProfileTable are process-wide, so
// init puts them back before every slot. Timers and the tray are driven by calling OnTimer and the
// rig's tray, notifier and clock directly, so tick counts are exact rather than timed.
Report IdentityReply(bool mark, int sensor, int battery, int charging, int show)
{
    // Value-initialised, so every byte not set below is 0.
    Report r{};
    r[0] = 0x0C;
    r[1] = 0x01;
    r[2] = 0x20;
    r[6] = 0x10;
    // Without these four bytes the reply is the "mark missing" case, in which
    // identityRepliesAreShown expects none of the other fields to be taken.
    if (mark) {
        r[8] = 'Q';
        r[9] = '7';
        r[10] = 'J';
        r[11] = '2';
    }
    // Each field is narrowed to one byte, so a battery of 200 reaches the decoder as 200; that is
    // the above-100 row tested below.
    r[15] = static_cast<uint8_t>(sensor);
    r[18] = static_cast<uint8_t>(battery);
    r[19] = static_cast<uint8_t>(charging);
    r[21] = static_cast<uint8_t>(show);
    return r;
}

// Builds a mouse change report with the report ID in byte 0, the kind in byte 1, the interval code
// in byte 3 and the 1-based level in byte 4; byte 2 and the rest stay 0.
// malformedChangeReportsChangeNothing feeds it to the MouseChangeReport hook.
Report ChangeReport(int id, int kind, int interval, int level)
{
    Report r{};
    r[0] = static_cast<uint8_t>(id);
    r[1] = static_cast<uint8_t>(kind);
    r[3] = static_cast<uint8_t>(interval);
    r[4] = static_cast<uint8_t>(level);
    return r;
}

// Counts identity queries the simulated mouse received by looking at the command byte, index 2, of
// every logged report. Settings writes carry other command bytes and are not counted, so tests can
// tell status polls apart from other traffic.
int CountQueries(const SimMouse& mouse)
{
    int n = 0;
    for (const auto& entry : mouse.Log())
        n += entry.report[2] == IdentityQueryCommand ? 1 : 0;
    return n;
}

// Looks a UI string up by index in LanguageTexts, so notification and tray checks follow the
// language table rather than literal text.
QString Text(int n)
{
    return QString::fromStdU16String(LanguageTexts[n]);
}

} // namespace

// QTest runs the private slots in declaration order, with init before each test, so every test
// starts with a fresh window on default sensor tables.
class TestDeviceStatus : public QObject {
    Q_OBJECT

private:
    // Shared rig holding the data directory, the clock, the tray, the notifier and the
    // modal-answer hook. Reset in init clears it between tests.
    MainWindowRig f_;

    // Wrap the rig's waits in QVERIFY, so a wait that times out is recorded as a failure of the
    // running test.
    static void Settle(CVexmoDlg& dlg) { QVERIFY(MainWindowRig::Settle(dlg)); }
    static void Sent(CVexmoDlg& dlg) { QVERIFY(MainWindowRig::Sent(dlg)); }

    // Runs the event loop with `step` as its first event until the run ends (0) or 3 s have
    // gone by (7). The guard goes with the loop, so it never ends a later test's loop.
    static int RunToTheEnd(QObject* context, std::function<void()> step)
    {
        QTimer guard;
        guard.setSingleShot(true);
        // Exit code 7 marks the timeout, so a caller comparing the result with 0 fails instead of
        // hanging when the window never ends the run.
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(3000);
        // The zero-delay timer fires only once exec has started the loop, so a step that ends the
        // run does so inside that loop.
        QTimer::singleShot(0, context, std::move(step));
        return QCoreApplication::exec();
    }

    // Cast to the concrete control types, so tests can read the percentage text and its visibility
    // and the gauge's mode and levels.
    static CStaticText* Percent(CVexmoDlg& dlg) { return dynamic_cast<CStaticText*>(dlg.GetControl(kIdBatteryPercent)); }
    static CBattery* Gauge(CVexmoDlg& dlg) { return dynamic_cast<CBattery*>(dlg.GetControl(kIdBattery)); }

private slots:
    // Resources are registered once for the whole run. init, by contrast, runs before each test.
    void initTestCase() { InitResources(); }

    void init()
    {
        // A previous test may have switched SensorId to another sensor. It is put back to the
        // default and the DPI tables are rebuilt from it, because the tables follow the sensor.
        f_.Reset();
        SensorId = kDefaultSensorId;
        RebuildDpiTables(SensorId);
    }

    // Each row gives the reply fields, then what the window shows after the next status tick.
    // Charging 1 hides the percentage. Charging 2 shows 100 with gauge mode 2 whatever the battery
    // byte says. Charging 7 is shown like 0. A battery byte of 200 shows 0%. The unknown code 0x13
    // still ends at sensor 0x3212, the value the 0x12 rows reach.
    void identityRepliesAreShown_data()
    {
        QTest::addColumn<bool>("mark");
        QTest::addColumn<int>("sensor");
        QTest::addColumn<int>("battery");
        QTest::addColumn<int>("charging");
        QTest::addColumn<int>("show");
        QTest::addColumn<int>("sensorId");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("percentShown");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("showFlag");
        QTest::newRow("on battery") << true << 0x12 << 57 << 0 << 1 << 0x3212 << "57%" << true << 0 << 57 << 1;
        // Without the mark nothing of the answer counts: the columns after "mark" are unused.
        QTest::newRow("mark missing: nothing taken") << false << 0x60 << 40 << 1 << 0 << 0 << "" << true << 0 << 0 << 0;
        QTest::newRow("show bit clear") << true << 0x12 << 80 << 0 << 0 << 0x3212 << "80%" << true << 0 << 80 << 0;
        QTest::newRow("charging hides the percentage") << true << 0x12 << 30 << 1 << 1 << 0x3212 << "30%" << false << 1 << 30 << 1;
        QTest::newRow("full reads 100") << true << 0x12 << 40 << 2 << 1 << 0x3212 << "100%" << true << 2 << 100 << 1;
        QTest::newRow("other charging value") << true << 0x12 << 30 << 7 << 1 << 0x3212 << "30%" << true << 0 << 30 << 1;
        QTest::newRow("battery above 100 shows 0") << true << 0x12 << 200 << 0 << 1 << 0x3212 << "0%" << true << 0 << 0 << 1;
        QTest::newRow("unknown sensor code") << true << 0x13 << 90 << 0 << 1 << 0x3212 << "90%" << true << 0 << 90 << 1;
    }

    void identityRepliesAreShown()
    {
        QFETCH(bool, mark);
        QFETCH(int, sensor);
        QFETCH(int, battery);
        QFETCH(int, charging);
        QFETCH(int, show);
        QFETCH(int, sensorId);
        QFETCH(QString, percent);
        QFETCH(bool, percentShown);
        QFETCH(int, mode);
        QFETCH(int, level);
        QFETCH(int, showFlag);
        // Start sends the first identity query, and its answer sets the values that the
        // mark-missing row later expects to survive.
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        Settle(*dlg);
        // Snapshot used below to show that the decode rewrote no profile while the sensor stayed
        // at the default.
        const auto profiles = ProfileTable;
        if (!mark) {
            // What the last answer with the mark said stays as it is.
            dlg->OnTimer(kTimerStatus);
            sensorId = SensorId;
            percent = Percent(*dlg)->Text();
            percentShown = Percent(*dlg)->Visible;
            mode = Gauge(*dlg)->BatteryMode;
            level = Gauge(*dlg)->BatteryLevel;
            showFlag = dlg->DeviceShowFlag;
        }
        // The reply goes straight to the decode hook, bypassing the simulated mouse. The tick
        // after it lets the window refresh its controls from the decoded values before they are
        // compared.
        dlg->Link()->Hooks.DecodeIdentityReply(IdentityReply(mark, sensor, battery, charging, show));
        dlg->OnTimer(kTimerStatus);
        QCOMPARE(int(SensorId), sensorId);
        QCOMPARE(Percent(*dlg)->Text(), percent);
        QCOMPARE(Percent(*dlg)->Visible, percentShown);
        QCOMPARE(Gauge(*dlg)->BatteryMode, mode);
        QCOMPARE(int(Gauge(*dlg)->BatteryLevel), level);
        QCOMPARE(dlg->DeviceShowFlag, showFlag);
        // WindowEnabled is 1 in every row, including show bit 0: the show byte only lands in
        // DeviceShowFlag here.
        QCOMPARE(dlg->WindowEnabled, 1);
        // The table is required unchanged only for the default sensor, because a sensor change
        // applies that sensor's defaults to every slot, as the next test shows.
        if (sensorId == kDefaultSensorId)
            QCOMPARE(ProfileTable, profiles);
    }

    // With ChargeState 1, each status tick moves the charging picture up by 25, wrapping from 100
    // back to 25. The first tick reads 50, so the picture started at 25.
    void gaugeStepsItsChargingPicture()
    {
        // With no backend there is no mouse to answer, so only the timer moves the picture.
        auto dlg = f_.Start(nullptr);
        dlg->ChargeState = 1;
        QList<int> steps;
        for (int k = 0; k < 5; ++k) {
            dlg->OnTimer(kTimerStatus);
            steps << Gauge(*dlg)->ChargingLevel;
        }
        QCOMPARE(steps, (QList<int>{50, 75, 100, 25, 50}));
    }

    // Pairs each sensor code the mouse can report with the sensor id the window must adopt. addRow
    // names each row by its code in hex.
    void everySensorCodeRebuildsTheTables_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("sensorId");
        const std::pair<int, int> codes[] = {{0x04, 0x3104}, {0x12, 0x3212}, {0x25, 0x3325}, {0x27, 0x3327},
                                             {0x35, 0x3335}, {0x60, 0x3360}, {0x70, 0x3370}, {0x89, 0x3389},
                                             {0x95, 0x3395}, {0x99, 0x3399}};
        for (const auto& [code, id] : codes)
            QTest::addRow("0x%02X", code) << code << id;
    }

    void everySensorCodeRebuildsTheTables()
    {
        QFETCH(int, code);
        QFETCH(int, sensorId);
        // The code is set on the simulated mouse itself, so it reaches the window through the
        // reply to the start-up query rather than through the decode hook.
        SimOptions options;
        options.sensorCode = static_cast<uint8_t>(code);
        SimMouse mouse(options);
        SimHidBackend backend(mouse);
        // Raw settings bytes taken before Start, to show later that a start on the default sensor
        // rewrites nothing.
        const QByteArray settingsBefore = [&] {
            return ReadBytes(f_.Data() + "config/config.ini");
        }();
        // The start's first query brings the sensor in.
        auto dlg = f_.Start(&backend);
        QCOMPARE(int(SensorId), sensorId);
        QCOMPARE(int(CurrentDpiTables().TableSensor()), sensorId);
        // A fresh SettingsStore reading the data directory shows that the new sensor was saved to
        // disk at once, not just held in memory.
        SettingsStore saved(f_.Data().toStdU16String());
        QVERIFY(saved.Read());
        QCOMPARE(int(saved.GetSensor()), sensorId);
        // The stored PreST is the 16-bit complement of the sensor id. For example, 0x3212 is
        // stored as 0xCDED.
        QCOMPARE(int(saved.GetPreST()), int(static_cast<uint16_t>(~sensorId)));
        // Applying the sensor defaults again must change no slot. That holds only if every profile
        // already carries the new sensor's defaults.
        for (int slot = 0; slot < kProfileSlotCount; ++slot) {
            ProfileRecord expected = ProfileTable[slot];
            ApplySensorDefaults(expected, static_cast<uint16_t>(sensorId));
            QCOMPARE(ProfileTable[slot], expected);
        }
        // The lift-off header is shown exactly when the rebuilt tables are high-resolution ones.
        QCOMPARE(dlg->GetControl(kHeaderLiftOff)->Shown, CurrentDpiTables().HighResolutionTable());
        auto* gauge = dynamic_cast<CDPIValueShowControl*>(dlg->GetControl(kIdFirstDpiValue));
        // The DPI gauge's step count comes from the new tables. So does the second level button's
        // DPI number, which maps the profile's step value for level index 1 through DpiValueTable.
        QCOMPARE(gauge->StepCount(), CurrentDpiTables().DpiStepCount());
        auto* level = dynamic_cast<CDPIRadioButton*>(dlg->GetControl(kIdFirstDpiLevel + 1));
        QCOMPARE(level->DpiNumber, int(CurrentDpiTables().DpiValueTable(CurrentProfile()->XYSettingValue[1])));
        if (sensorId == kDefaultSensorId)
            QCOMPARE(ReadBytes(f_.Data() + "config/config.ini"), settingsBefore);
        // The mouse is sent the new sensor's DPI block, quietly.
        Settle(*dlg);
        // held.dpi is empty while the mouse has received no DPI block. One must have arrived for
        // every sensor except the default, where nothing changed.
        const SimState held = mouse.State();
        QVERIFY(held.dpi.has_value() || sensorId == kDefaultSensorId);
    }

    // Two high-resolution codes, one restarted with the mouse present and one with no mouse, and a
    // standard code whose lift-off row stays hidden.
    void liftOffSectionStaysAfterARestart_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("mouseAtRestart");
        QTest::addColumn<bool>("shown");
        QTest::newRow("0x35 high resolution, mouse there") << 0x35 << true << true;
        QTest::newRow("0x99 high resolution, no mouse") << 0x99 << false << true;
        QTest::newRow("0x12 standard") << 0x12 << true << false;
    }

    void liftOffSectionStaysAfterARestart()
    {
        QFETCH(int, code);
        QFETCH(bool, mouseAtRestart);
        QFETCH(bool, shown);
        SimOptions options;
        options.sensorCode = static_cast<uint8_t>(code);
        SimMouse mouse(options);
        SimHidBackend backend(mouse);
        {
            // The first window lives only in this block, so it goes out of scope before the second
            // Start.
            auto first = f_.Start(&backend);
            Settle(*first);
            QCOMPARE(first->GetControl(kHeaderLiftOff)->Shown, shown);
        }
        // A new run: the sensor stored by the first is the mouse's, so no sensor change runs.
        SensorId = kDefaultSensorId;
        RebuildDpiTables(SensorId);
        // With no mouse there is no identity reply, so for 0x99 the row must come from the stored
        // sensor alone.
        auto dlg = f_.Start(mouseAtRestart ? &backend : nullptr);
        CControlBase* header = dlg->GetControl(kHeaderLiftOff);
        QCOMPARE(header->Shown, shown);
        QCOMPARE(header->IsDisplayed(), shown);
        // The debounce header below sits under the lift-off row only while that row is there.
        dlg->repaint();
        const int debounceTop = dlg->GetControl(kHeaderDebounce)->Rect.top;
        if (shown) {
            // When shown, the lift-off header is 25 high, and the debounce header starts 30 below
            // its top, which leaves a 5-pixel gap.
            QCOMPARE(header->Rect.bottom, header->Rect.top + 25);
            QCOMPARE(debounceTop, header->Rect.top + 30);
        }
        const auto checked = [&](std::uint32_t id) { return dynamic_cast<CCheckButton*>(dlg->GetControl(id))->Checked; };
        QVERIFY(!checked(kHeaderLiftOff));
        // The gap from the rate header to the debounce header is 30, plus 180 if the rate section
        // is checked open, plus 30 for a shown lift-off row. For example, rate closed and lift-off
        // shown gives 60. The lift-off header itself is unchecked, so it adds only its own row.
        QCOMPARE(debounceTop - dlg->GetControl(kHeaderRate)->Rect.top, 30 + (checked(kHeaderRate) ? 180 : 0) + (shown ? 30 : 0));
    }

    // Each row spoils a valid, marked reply: byte 2 set to another command, byte 3 set, or every
    // byte replaced by a pattern. None of them may be taken as an identity reply.
    void repliesToOtherCommandsChangeNothing_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("value");
        QTest::newRow("echo of another command") << 2 << 0x05;
        QTest::newRow("byte 3 set") << 3 << 0x01;
        QTest::newRow("garbage") << -1 << 0;
    }

    void repliesToOtherCommandsChangeNothing()
    {
        QFETCH(int, byte);
        QFETCH(int, value);
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        // Without the spoiling, this reply would change everything checked below: sensor 0x60,
        // battery 5, charging 1, show 0.
        Report reply = IdentityReply(true, 0x60, 5, 1, 0);
        if (byte >= 0) {
            reply[static_cast<std::size_t>(byte)] = static_cast<uint8_t>(value);
        } else {
            // k*37+11, narrowed to a byte, gives every position a different value.
            for (std::size_t k = 0; k < reply.size(); ++k)
                reply[k] = static_cast<uint8_t>(k * 37 + 11);
        }
        const auto profiles = ProfileTable;
        // The percentage is read first because the start-up query may already have set it. The
        // charge state, show flag and sensor are expected at their start values 0, 1 and the
        // default.
        const int percent = dlg->BatteryPercent;
        dlg->Link()->Hooks.DecodeIdentityReply(reply);
        QCOMPARE(int(SensorId), int(kDefaultSensorId));
        QCOMPARE(int(dlg->BatteryPercent), percent);
        QCOMPARE(dlg->ChargeState, 0);
        QCOMPARE(dlg->DeviceShowFlag, 1);
        QCOMPARE(ProfileTable, profiles);
    }

    void statusPollQueriesEvery21TicksAndRestartsADeadReader()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        Settle(*dlg);
        QVERIFY(dlg->IsTimerRunning(kTimerStatus));
        // Zeroing StatusTick makes the count exact: ticks 1 to 20 send nothing, the 21st sends one
        // query, and every 21 ticks after that sends another.
        dlg->StatusTick = 0;
        mouse.ClearLog();
        for (int k = 0; k < 20; ++k)
            dlg->OnTimer(kTimerStatus);
        // Sent waits until the writer has delivered, so any query would already be in the log.
        Sent(*dlg);
        QCOMPARE(CountQueries(mouse), 0);
        dlg->OnTimer(kTimerStatus);
        Sent(*dlg);
        QCOMPARE(CountQueries(mouse), 1);
        for (int k = 0; k < 21; ++k) {
            dlg->OnTimer(kTimerStatus);
            Sent(*dlg);
        }
        QCOMPARE(CountQueries(mouse), 2);
        // Not while the mouse has not allowed the window.
        dlg->WindowEnabled = 0;
        // 42 ticks are two full periods, which would give two queries if the window were allowed.
        for (int k = 0; k < 42; ++k)
            dlg->OnTimer(kTimerStatus);
        QCOMPARE(CountQueries(mouse), 2);
        dlg->WindowEnabled = 1;

        // The reader dies while its link stays (the cable's handles fail once it is replugged):
        // the next check rescans and a new reader runs.
        QTRY_VERIFY(dlg->Link()->ReaderRunning(dlg->Link()->CableLink));
        mouse.Unplug(SimLink::Cable);
        mouse.Plug(SimLink::Cable);
        QTRY_VERIFY(!dlg->Link()->ReaderRunning(dlg->Link()->CableLink));
        // Starting at 20 makes the next tick a check tick without waiting through 21 ticks.
        dlg->StatusTick = 20;
        dlg->OnTimer(kTimerStatus);
        // After a check that found a dead reader and rescanned, StatusTick reads 19.
        QCOMPARE(dlg->StatusTick, 19);
        QVERIFY(dlg->Link()->ReaderRunning(dlg->Link()->CableLink));
        // The new reader gets what the mouse's buttons send.
        QVERIFY(mouse.PressDpiButton(2, 1));
        // QTRY waits because the change report arrives asynchronously through the reader. The OSD
        // appearing shows the report reached the window.
        QTRY_VERIFY(dlg->OsdWindow);
    }

    // level is the button's 1-based position among the enabled levels, ordinal the same position
    // from 0, and absolute the level's bit index in the mask. For 0x2D (bits 0, 2, 3, 5), the
    // third enabled is bit 3, so ordinal 2 and absolute 3. Intervals 8, 4, 2 and 1 ms give rate
    // indices 0 to 3.
    void mouseOwnChangeIsShownAndNotWrittenBack_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("level");    // 1-based among the enabled levels
        QTest::addColumn<int>("interval"); // ms
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<int>("absolute");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("rateText");
        QTest::newRow("third level, 250 Hz") << 0x3F << 3 << 4 << 2 << 2 << 1 << "250Hz";
        QTest::newRow("third enabled of 0x2D, 125 Hz") << 0x2D << 3 << 8 << 2 << 3 << 0 << "125Hz";
        QTest::newRow("first level, 500 Hz") << 0x3F << 1 << 2 << 0 << 0 << 2 << "500Hz";
        QTest::newRow("last of 0x21, 1000 Hz") << 0x21 << 2 << 1 << 1 << 5 << 3 << "1000Hz";
    }

    void mouseOwnChangeIsShownAndNotWrittenBack()
    {
        QFETCH(int, mask);
        QFETCH(int, level);
        QFETCH(int, interval);
        QFETCH(int, ordinal);
        QFETCH(int, absolute);
        QFETCH(int, rate);
        QFETCH(QString, rateText);
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        Settle(*dlg);
        // The mask is put into the profile, shown, and sent with a settings apply, so the mouse
        // holds the same enabled set that the report's level counts within.
        CurrentProfile()->DPIOffOnFlagValue = static_cast<uint8_t>(mask);
        CurrentProfile()->CurrentDPILevelValue = 0;
        dlg->ApplyProfileToWindow();
        dlg->ArmApply(ApplyGroup::Settings);
        dlg->ApplyNow();
        Sent(*dlg);
        // The deferred save armed by that apply is cancelled and its flag cleared, so a pending
        // save seen after the press can only come from the mouse's change.
        dlg->KillTimer(kTimerDeferredSave);
        dlg->SavePending = 0;
        mouse.ClearLog();

        // The simulated mouse sends a change report with this 1-based level and interval code.
        QVERIFY(mouse.PressDpiButton(static_cast<uint8_t>(level), static_cast<uint8_t>(interval)));
        QTRY_VERIFY_WITH_TIMEOUT(dlg->OsdWindow, 2000);
        const ProfileRecord& profile = *CurrentProfile();
        QCOMPARE(int(profile.CurrentDPILevelValue), ordinal);
        QCOMPARE(dlg->ActiveDpiLevel, ordinal);
        QCOMPARE(int(profile.PollingRateValue[0]), rate);
        QCOMPARE(QString::fromStdU16String(profile.PollingRateName), rateText);
        // The OSD names the level by its absolute index plus 1, not by its place among the enabled
        // levels. For example, the third enabled level of 0x2D shows DPI-4.
        QCOMPARE(dlg->OsdWindow->Line(0), QStringLiteral("DPI-%1").arg(absolute + 1));
        QCOMPARE(dlg->OsdWindow->Line(1), QString::number(CurrentDpiTables().StepToDpi(profile.XYSettingValue[absolute])));
        QCOMPARE(dlg->OsdWindow->Line(2), rateText);
        // The OSD countdown starts at 5 on every change; displayClosesAfterItsLastUpdate shows how
        // it runs down.
        QCOMPARE(dlg->OsdCountdown, 5);
        QVERIFY(dlg->IsTimerRunning(kTimerOsd));
        // The window follows: the active level's button in red, the rate's caption shown.
        auto* button = dynamic_cast<CDPIRadioButton*>(dlg->GetControl(kIdFirstDpiLevel + static_cast<uint32_t>(absolute)));
        QCOMPARE(button->TextColour, ColourRef(0x0000FF));
        QVERIFY(dlg->GetControl(kIdFirstRateCaption + static_cast<uint32_t>(rate))->Shown);
        // Kept with the next deferred save; nothing goes back to the mouse.
        QVERIFY(dlg->SavePending);
        QVERIFY(dlg->IsTimerRunning(kTimerDeferredSave));
        // A further settings apply sends nothing, so the window treats the mouse's level and rate
        // as already on the mouse.
        dlg->ArmApply(ApplyGroup::Settings);
        dlg->ApplyNow();
        Sent(*dlg);
        QVERIFY(mouse.Log().empty());
    }

    void theMouseOwnChangeCallsBackTheDpiWriteStillQueued()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        Settle(*dlg);
        ProfileRecord& profile = *CurrentProfile();
        profile.DPIOffOnFlagValue = 0x0F;
        profile.CurrentDPILevelValue = 0;
        dlg->ApplyProfileToWindow();
        // The mouse learns the DPI block, so that its own button keeps a level.
        dlg->Caches.Sent.MarkUnknown({SentBlockKind::Dpi, 0});
        dlg->ArmApply(ApplyGroup::Settings);
        dlg->ApplyNow();
        Sent(*dlg);
        mouse.ClearLog();
        // Moving the clock past the command pause lets the next write start without waiting on the
        // previous one.
        f_.clock.Advance(CommandPauseMs);

        // A power change goes first and the writer holds in its pause after it; a DPI value
        // changed in the window waits behind it.
        std::atomic<bool> hold{true};
        // onSleep runs whenever the writer sleeps on the rig's clock. Spinning here freezes the
        // writer in the pause after its first command until hold is cleared.
        f_.clock.onSleep = [&] {
            while (hold)
                std::this_thread::yield();
        };
        SetTextSettingValue(profile, kTextPowerDownTime, 10);
        dlg->ArmApply(ApplyGroup::Power);
        dlg->ApplyNow();
        // One logged report means the power command has gone and the writer is now held in its
        // pause.
        QTRY_COMPARE_WITH_TIMEOUT(mouse.Log().size(), std::size_t(1), 2000);
        // The window's own DPI change: level index 1 is raised by two steps and queued behind the
        // held writer.
        profile.XYSettingValue[1] = static_cast<uint16_t>(profile.XYSettingValue[1] + 2);
        dlg->ArmApply(ApplyGroup::Settings);
        dlg->ApplyNow();
        QVERIFY(!dlg->DeviceWritesSettled());

        // Meanwhile the mouse's own button picks its third level.
        const int applies = dlg->ApplyCount;
        QVERIFY(mouse.PressDpiButton(3, 1));
        // The change report is handled while the writer is still held. Level 2 is the third level
        // counted from 0.
        QTRY_COMPARE_WITH_TIMEOUT(int(profile.CurrentDPILevelValue), 2, 2000);
        hold = false;
        QVERIFY(MainWindowRig::Applied(*dlg, applies));
        f_.clock.onSleep = nullptr;

        // The queued write, which still named the first level, never went: the DPI block went
        // once, as the profile stands now, with the window's new value and the mouse's level.
        const auto log = mouse.Log();
        QCOMPARE(log.size(), std::size_t(2));
        QCOMPARE(log[0].report[2], PowerSavingCommand);
        QCOMPARE(log[1].report[2], DpiLevelsCommand);
        const DpiBlock expected = EncodeDpiBlock(profile, CurrentDpiTables());
        // Only the first DpiBlockCompared bytes are compared, against the logged report's payload
        // starting at byte 7.
        QVERIFY(std::equal(expected.begin(), expected.begin() + DpiBlockCompared, log[1].report.begin() + 7));
        // The mouse's state counts the active level from 1, so the profile's 2 appears here as 3.
        QCOMPARE(int(mouse.State().dpi->active), 3);
    }

    void displayClosesAfterItsLastUpdate()
    {
        auto dlg = f_.Start(nullptr);
        // A kMsgOsd with wParam 2 opens no display; wParam 1 does.
        SendMessage(dlg.get(), kMsgOsd, 2, 0);
        QVERIFY(!dlg->OsdWindow);
        SendMessage(dlg.get(), kMsgOsd, 1, 0);
        QPointer<COSDDialog> first = dlg->OsdWindow.get();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        // The display's geometry comes from OsdGeometry, using the primary screen's available area
        // and the UI scale.
        QCOMPARE(first->geometry(), OsdGeometry(QGuiApplication::primaryScreen()->availableGeometry(), UiScale));
        // A second change 0.9 s later: the same display, counting down afresh.
        for (int k = 0; k < 3; ++k)
            dlg->OnTimer(kTimerOsd);
        // Each OSD tick takes one from the countdown, so three ticks from 5 leave 2.
        QCOMPARE(dlg->OsdCountdown, 2);
        SendMessage(dlg.get(), kMsgOsd, 1, 0);
        QCOMPARE(dlg->OsdWindow.get(), first.data());
        QCOMPARE(dlg->OsdCountdown, 5);
        // It closes on the sixth tick (1.8 s) after the second change.
        for (int k = 0; k < 5; ++k)
            dlg->OnTimer(kTimerOsd);
        // After five ticks the countdown is spent but the dialog still exists.
        QVERIFY(first);
        dlg->OnTimer(kTimerOsd);
        QVERIFY(!dlg->OsdWindow);
        // The QPointer turning null shows the dialog object was deleted, not just hidden.
        QVERIFY(first.isNull());
        QVERIFY(!dlg->IsTimerRunning(kTimerOsd));
    }

    // Rows with another report ID or kind are ignored whole. A level of 0, 7 (beyond the enabled
    // ones) or 255 leaves the level at its start value 1, but its interval still sets the rate.
    // The odd interval code 0x99 still lets level 4 through, as ordinal 3, with rate index 3.
    void malformedChangeReportsChangeNothing_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("ordinal"); // the profile's level afterwards; -1: untouched report
        QTest::addColumn<int>("rate");
        QTest::newRow("another report ID") << 4 << 6 << 4 << 2 << -1 << 0;
        QTest::newRow("another kind") << 5 << 7 << 4 << 2 << -1 << 0;
        QTest::newRow("level 0") << 5 << 6 << 4 << 0 << 1 << 1;
        QTest::newRow("level beyond the enabled ones") << 5 << 6 << 2 << 7 << 1 << 2;
        QTest::newRow("level 255") << 5 << 6 << 8 << 255 << 1 << 0;
        QTest::newRow("odd interval code") << 5 << 6 << 0x99 << 4 << 3 << 3;
    }

    void malformedChangeReportsChangeNothing()
    {
        QFETCH(int, id);
        QFETCH(int, kind);
        QFETCH(int, interval);
        QFETCH(int, level);
        QFETCH(int, ordinal);
        QFETCH(int, rate);
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        Settle(*dlg);
        const ProfileRecord before = *CurrentProfile();
        // The start-up profile has level index 1 active. That is why the rows with a bad level
        // expect ordinal 1.
        QCOMPARE(int(before.CurrentDPILevelValue), 1);
        dlg->Link()->Hooks.MouseChangeReport(ChangeReport(id, kind, interval, level));
        // Queued events run before the checks, so an OSD the hook queued has appeared by then.
        QCoreApplication::processEvents();
        if (ordinal < 0) {
            QCOMPARE(*CurrentProfile(), before);
            QVERIFY(!dlg->OsdWindow);
            return;
        }
        QCOMPARE(int(CurrentProfile()->CurrentDPILevelValue), ordinal);
        QCOMPARE(int(CurrentProfile()->PollingRateValue[0]), rate);
        QVERIFY(dlg->OsdWindow);
    }

    void batteryNotifications_data()
    {
        QTest::addColumn<bool>("service");
        QTest::newRow("with a notification service") << true;
        QTest::newRow("without one") << false;
    }

    void batteryNotifications()
    {
        QFETCH(bool, service);
        // Whether a notification service exists is decided before Start.
        f_.notifier.available = service;
        SimOptions options;
        options.battery = 60;
        SimMouse mouse(options);
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        // Each pair is the battery and charging value the mouse answers the next query with. Only
        // two notifications are expected: one on the drop to 19 (none at 25, and none again at
        // 15), and one for the first full report, not its repeat.
        const std::pair<int, int> reports[] = {{25, 0}, {19, 0}, {15, 0}, {30, 1}, {100, 2}, {100, 2}};
        for (const auto& [battery, charging] : reports) {
            mouse.SetBattery(static_cast<uint8_t>(battery));
            mouse.SetCharging(static_cast<uint8_t>(charging));
            // The query is sent directly, so each value is decoded once, in order, without waiting
            // on the status timer.
            dlg->Link()->QueryDeviceInfo();
        }
        if (!service) {
            // Without a service nothing at all is shown, not even the low-battery message.
            QVERIFY(f_.notifier.shown.empty());
            return;
        }
        QCOMPARE(f_.notifier.shown.size(), std::size_t(2));
        QCOMPARE(f_.notifier.shown[0].summary, QStringLiteral("Gaming Mouse"));
        QCOMPARE(f_.notifier.shown[0].body, Text(284) + QStringLiteral("19%"));
        QCOMPARE(f_.notifier.shown[1].body, Text(285));
    }

    void trayIconAndMinimise()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        QVERIFY(f_.tray.added);
        QCOMPARE(f_.tray.tip, QStringLiteral("Gaming Mouse"));
        QVERIFY(!f_.tray.icon.isNull());
        // Three menu entries: show, an entry with id 0 between them, and exit.
        QCOMPARE(f_.tray.menu.size(), std::size_t(3));
        QCOMPARE(f_.tray.menu[0].id, int(kCmdTrayShow));
        QCOMPARE(f_.tray.menu[0].text, Text(1));
        QCOMPARE(f_.tray.menu[1].id, 0);
        QCOMPARE(f_.tray.menu[2].id, int(kCmdTrayExit));
        QCOMPARE(f_.tray.menu[2].text, Text(2));
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));

        // With a tray the minimise button hides the window; a double click brings it back.
        SendMessage(dlg.get(), kIdMinimise, 0, NotifyClick);
        QVERIFY(dlg->isHidden());
        f_.tray.Activate(TrayIcon::Activation::DoubleClick);
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->isMinimized());
        // So does the menu's first item, and a single click where the tray reports only those.
        SendMessage(dlg.get(), kIdMinimise, 0, NotifyClick);
        f_.tray.Choose(int(kCmdTrayShow));
        QVERIFY(dlg->isVisible());
        SendMessage(dlg.get(), kIdMinimise, 0, NotifyClick);
        // The log is cleared just before the click, so CountQueries below counts only queries
        // caused by the clicks that follow.
        mouse.ClearLog();
        f_.tray.Activate(TrayIcon::Activation::Click);
        QVERIFY(dlg->isVisible());
        // The double click that follows that click does not ask again; a click on a window on
        // screen does nothing.
        f_.tray.Activate(TrayIcon::Activation::DoubleClick);
        f_.tray.Activate(TrayIcon::Activation::Click);
        QCOMPARE(CountQueries(mouse), 0);
        // Another icon's messages are not this one's.
        SendMessage(dlg.get(), kIdMinimise, 0, NotifyClick);
        // A tray message for icon id 129 is not this window's, so the window stays hidden.
        SendMessage(dlg.get(), kMsgTrayIcon, 129, 0x0203);
        QVERIFY(dlg->isHidden());
        // Restores the window, so the no-tray case below starts from a visible window.
        f_.tray.Choose(int(kCmdTrayShow));

        // Without a tray nobody could bring a hidden window back: it is minimised instead.
        f_.tray.host = false;
        SendMessage(dlg.get(), kIdMinimise, 0, NotifyClick);
        QVERIFY(dlg->isVisible());
        QVERIFY(dlg->isMinimized());

        // Destroying the window removes the tray icon.
        dlg->OnDestroy();
        QVERIFY(!f_.tray.added);
    }

    void doubleClickWhileTheMouseHasNotAllowedTheWindow()
    {
        f_.Reset("1");
        SimOptions options;
        // With the show bit 0, the mouse does not allow the window, so after start it hides.
        options.showBit = 0;
        SimMouse mouse(options);
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->isVisible(), 2000);
        mouse.ClearLog();
        // The double click does not show the window, but it asks the mouse once.
        f_.tray.Activate(TrayIcon::Activation::DoubleClick);
        QVERIFY(!dlg->isVisible());
        Sent(*dlg);
        QCOMPARE(CountQueries(mouse), 1);
    }

    void trayExitClosesDialogsThenEnds()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        // Opened through OnInitDialog so it enters the open-dialog table. With WA_DeleteOnClose,
        // closing it also deletes it, which the QPointer can see.
        QPointer<CAttentionDlg> open = new CAttentionDlg(QString(), QStringLiteral("open"));
        open->setAttribute(Qt::WA_DeleteOnClose);
        open->OnInitDialog();
        bool ending = false;
        connect(dlg.get(), &CVexmoDlg::RunEnding, this, [&] { ending = true; });
        // Exit from the tray must end the loop with code 0 within the 3 s guard, emitting
        // RunEnding on the way.
        QCOMPARE(RunToTheEnd(this, [&] { f_.tray.Choose(int(kCmdTrayExit)); }), 0);
        QVERIFY(ending);
        // QTRY, because a dialog closed with WA_DeleteOnClose is deleted later, through the event
        // loop.
        QTRY_VERIFY(open.isNull());
    }

    void statusCheckThatFindsNoLinkEndsTheRun_data()
    {
        QTest::addColumn<bool>("receiver");     // the receiver is plugged in as well
        QTest::addColumn<bool>("receiverGoes"); // and is unplugged with the cable
        QTest::addColumn<bool>("ends");
        QTest::newRow("the cable, the only link, goes") << false << false << true;
        QTest::newRow("both links go") << true << true << true;
        QTest::newRow("the cable goes, the receiver stays") << true << false << false;
    }

    void statusCheckThatFindsNoLinkEndsTheRun()
    {
        QFETCH(bool, receiver);
        QFETCH(bool, receiverGoes);
        QFETCH(bool, ends);
        SimOptions options;
        // The receiver adds a second link, which can keep the run going when the cable goes.
        options.receiver = receiver;
        SimMouse mouse(options);
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        Settle(*dlg);
        DeviceLink& link = *dlg->Link();
        QTRY_VERIFY(link.ReaderRunning(link.CableLink));
        // The readers end with the links; the system's removal event has not come yet, so the
        // status check's rescan is the first to see that the links are gone.
        mouse.Unplug(SimLink::Cable);
        if (receiverGoes)
            mouse.Unplug(SimLink::Receiver);
        QTRY_VERIFY(!link.ReaderRunning(link.CableLink));
        if (receiverGoes)
            QTRY_VERIFY(!link.ReaderRunning(link.ReceiverLink));
        // 20 makes the next tick a check tick, which rescans and finds the links gone.
        dlg->StatusTick = 20;
        if (!ends) {
            dlg->OnTimer(kTimerStatus);
            QVERIFY(!dlg->Ending);
            QVERIFY(link.Connected);
            QVERIFY(link.ReaderRunning(link.ReceiverLink));
            return;
        }
        QCOMPARE(RunToTheEnd(dlg.get(), [&] { dlg->OnTimer(kTimerStatus); }), 0);
        QVERIFY(dlg->Ending);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(link.FirstConnection, 1);
        // The removal event that comes after changes nothing more.
        dlg->OnDeviceRemoval();
        QVERIFY(dlg->Ending);
    }

    void anEndingRunStartsNothing()
    {
        SimOptions options;
        options.receiver = true;
        SimMouse mouse(options);
        SimHidBackend backend(mouse);
        auto dlg = f_.Start(&backend);
        Settle(*dlg);
        // The user's change is still waiting for its apply when the last link goes.
        mouse.Unplug(SimLink::Cable);
        mouse.Unplug(SimLink::Receiver);
        // A rate change armed for apply but never sent, since both links are already gone.
        ProfileTable[0].PollingRateValue = {0, 0, 0};
        dlg->ArmApply(ApplyGroup::Settings);
        QCOMPARE(RunToTheEnd(dlg.get(), [&] { dlg->OnDeviceRemoval(); }), 0);
        QVERIFY(dlg->Ending);
        QVERIFY(!dlg->isVisible());

        // The mouse comes back within the same second: nothing comes back half-way.
        mouse.Plug(SimLink::Cable);
        // Once Ending is set, the arrival connects nothing, bringing the window forward returns 0,
        // and modal dialogs are not run.
        dlg->OnDeviceArrival();
        QVERIFY(!dlg->Link()->Connected);
        QCOMPARE(dlg->OnBringForward(), 0L);
        QVERIFY(!dlg->isVisible());
        int ran = 0;
        // The hook would count any modal run. ran staying 0 shows that RunModal returned 2 without
        // running the dialog.
        f_.answer = [&](QDialog&) { return ++ran; };
        CAttentionDlg notice(QString(), QStringLiteral("late"));
        QCOMPARE(dlg->RunModal(notice), 2);
        QCOMPARE(ran, 0);
        SendMessage(dlg.get(), kMsgOsd, 1, 0);
        QVERIFY(!dlg->OsdWindow);

        // The shutdown saves the change that never reached the mouse.
        dlg->OnDestroy();
        // The field is preset to 9, so a read that left it untouched could not pass as 0.
        ProfileRecord saved = ProfileTable[0];
        saved.PollingRateValue = {9, 9, 9};
        QVERIFY(ReadProfileRecord(saved, f_.ProfilePath(0).toStdU16String()));
        QCOMPARE(int(saved.PollingRateValue[0]), 0);
    }
};

// Creates the QApplication the window needs and runs the slots.
QTEST_MAIN(TestDeviceStatus)
#include "test_device_status.moc"
