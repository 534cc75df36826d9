// SPDX-License-Identifier: GPL-2.0-or-later
// The real main window against the simulated mouse in process: layout at every scale, the
// section stack, the deferred apply and what it sends, the factory reset, and bad conditions
// (missing skins, the mouse going away during an apply, the window closed during one).

#include "core/language_texts.h"
#include "core/process_values.h"
#include "data/dpi_tables.h"
#include "data/profile_record.h"
#include "data/settings_store.h"
#include "device/device_link.h"
#include "device/report_capture.h"
#include "device/setting_commands.h"
#include "gui/main/vexmo_dlg.h"
#include "gui/settings/firmware_reset_dlg.h"
#include "gui/status/progress_bar_dlg.h"
#include "main_window_rig.h"
#include "platform/base/mouse_access.h"
#include "resources/init_resources.h"
#include "sim_backend.h"
#include "sim_mouse.h"
#include "ui/attention_dlg.h"
#include "ui/check_button.h"
#include "ui/combo_button.h"
#include "ui/open_dialog_table.h"
#include "ui/power_manage_button.h"
#include "ui/radio_button.h"
#include "ui/slider_control.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace vexmo;

namespace {

using vexmo::test::MainWindowRig;
using vexmo::test::ReadBytes;
using vexmo::test::WriteBytes;

QPoint Centre(const CControlBase* control)
{
    return control->Rect.ToQRect().center();
}

void Click(CVexmoDlg& dlg, const QPoint& point)
{
    QTest::mouseMove(&dlg, point);
    QTest::mousePress(&dlg, Qt::LeftButton, {}, point);
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, point);
}

// The same clicks straight into the window's mouse handlers, without running the event loop
// between them (which would paint), so that several land within a few milliseconds.
void ClickAtOnce(CVexmoDlg& dlg, const QPoint& point)
{
    dlg.OnMouseMove(0, point);
    dlg.OnLButtonDown(kMkLButton, point);
    dlg.OnLButtonUp(0, point);
}

void ClickControl(CVexmoDlg& dlg, std::uint32_t id)
{
    CControlBase* control = dlg.GetControl(id);
    QVERIFY2(control, qPrintable(QString::number(id)));
    Click(dlg, Centre(control));
}

// A point inside wedge k of the power dial.
QPoint InsideWedge(const CPowerManageButton& dial, int k)
{
    const QPolygon& wedge = dial.Wedge(k);
    QPoint sum;
    for (const QPoint& p : wedge)
        sum += p;
    return sum / static_cast<int>(wedge.size());
}

std::vector<SimReport> LoggedReports(const SimMouse& mouse)
{
    std::vector<SimReport> out;
    for (const SimLogEntry& entry : mouse.Log())
        out.push_back(entry.report);
    return out;
}

std::vector<SimReport> Reports(const std::vector<CapturedReport>& captured)
{
    std::vector<SimReport> out;
    for (const CapturedReport& c : captured) {
        SimReport r{};
        std::copy(c.report.begin(), c.report.end(), r.begin());
        out.push_back(r);
    }
    return out;
}

UiRect Trunc(int x, int y, int w, int h, float s)
{
    return UiRect::Scaled(x, y, w, h, s);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    MainWindowRig rig_;
    // The factory-reset dialog's answer and how often it ran; every other dialog is answered 1.
    int resetAnswer_ = 2;
    int resetDialogs_ = 0;

    QString Data() const { return rig_.Data(); }

    std::unique_ptr<CVexmoDlg> Start(HidBackend* backend, int w = 1920, int h = 1080,
                                     const QString& moduleFolder = QStringLiteral(VEXMO_MODULE_FOLDER))
    {
        return rig_.Start(backend, w, h, moduleFolder);
    }

    // Runs the quiet apply that every start arms, so a test starts from a settled window.
    static void Settle(CVexmoDlg& dlg) { QVERIFY(MainWindowRig::Settle(dlg)); }
    static void Sent(CVexmoDlg& dlg) { QVERIFY(MainWindowRig::Sent(dlg)); }

private slots:
    void initTestCase()
    {
        InitResources();
    }

    void init()
    {
        rig_.Reset();
        resetAnswer_ = 2;
        resetDialogs_ = 0;
        rig_.answer = [this](QDialog& dialog) {
            if (!qobject_cast<CFirmwareResetDlg*>(&dialog))
                return 1;
            ++resetDialogs_;
            return resetAnswer_;
        };
    }

    void controlRectanglesAtEachScale_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<float>("scale");
        QTest::newRow("scale 1") << 1920 << 1080 << 1.0f;
        QTest::newRow("scale 1.5") << 2560 << 1440 << 1.5f;
        QTest::newRow("scale 2") << 3840 << 2160 << 2.0f;
    }

    void controlRectanglesAtEachScale()
    {
        QFETCH(int, screenWidth);
        QFETCH(int, screenHeight);
        QFETCH(float, scale);
        auto dlg = Start(nullptr, screenWidth, screenHeight);
        QCOMPARE(UiScale, scale);
        QCOMPARE(dlg->size(), QSize(static_cast<int>(1127 * scale), static_cast<int>(740 * scale)));

        // Fixed places (design x, y, w, h); a shared id names its first control.
        struct Place {
            std::uint32_t id;
            int x, y, w, h;
        };
        const Place fixed[] = {
            {3400, 457, 171, 215, 398}, {3406, 80, 433, 30, 61},   {3405, 115, 480, 40, 18},
            {3401, 165, 441, 8, 8},     {3402, 180, 439, 140, 18}, {3500, 81, 550, 140, 84},
            {2001, 1092, 12, 15, 15},   {2002, 1072, 12, 15, 15},  {2013, 82, 81, 162, 21},
            {2021, 82, 314, 162, 21},   {2062, 36, 320, 230, 25},  {3008, 36, 37, 230, 25},
            {3001, 846, 37, 262, 25},   {2045, 1040, 700, 69, 20}, {3021, 150, 702, 210, 18},
            {3263, 989, 226, 11, 11},   {3300, 883, 75, 7, 132},   {3297, 1126, 212, 26, 11},
        };
        for (const Place& p : fixed) {
            const CControlBase* control = dlg->GetControl(p.id);
            QVERIFY2(control, qPrintable(QString::number(p.id)));
            QCOMPARE(control->Rect, Trunc(p.x, p.y, p.w, p.h, scale));
        }
        // Placed by the paint, with the start-up sections (DPI and report rate open).
        const Place moved[] = {
            {3004, 846, 263, 262, 25}, {3033, 977, 308, 72, 72}, {3031, 905, 380, 72, 72},
            {3012, 846, 473, 262, 25}, {3003, 846, 503, 262, 25}, {3330, 866, 558, 215, 45},
        };
        for (const Place& p : moved)
            QCOMPARE(dlg->GetControl(p.id)->Rect, Trunc(p.x, p.y, p.w, p.h, scale));
        // Profile buttons stand where the profile list puts them: three shown at start.
        QCOMPARE(dlg->GetControl(2049)->Rect, Trunc(300, 480, 162, 21, scale));
        QCOMPARE(dlg->GetControl(2051)->Rect, Trunc(300, 530, 162, 21, scale));
        QVERIFY(dlg->GetControl(2051)->Shown);
        QVERIFY(!dlg->GetControl(2052)->Shown);
    }

    void windowShowsTheCurrentProfile()
    {
        ProfileRecord& profile = ProfileTable[0];
        auto dlg = Start(nullptr);
        // What the start-up loaded is on show: the buttons' functions, the rate, the DPI levels.
        for (int slot = 0; slot < kKeySlotCount; ++slot) {
            auto* combo = static_cast<CComboButton*>(dlg->GetControl(kIdFirstCombo + static_cast<std::uint32_t>(slot)));
            QCOMPARE(combo->ValueText, QString::fromStdU16String(profile.KeySlots[static_cast<std::size_t>(slot)].KeyName));
            QVERIFY(!combo->ValueText.isEmpty());
        }
        profile.PollingRateValue = {1, 0, 0};
        profile.DPIOffOnFlagValue = 0x05;
        profile.CurrentDPILevelValue = 1;
        dlg->ApplyProfileToWindow();
        QVERIFY(dlg->GetControl(3143)->Shown);
        QVERIFY(!dlg->GetControl(3145)->Shown);
        auto* level2 = static_cast<CDPIRadioButton*>(dlg->GetControl(3292));
        QCOMPARE(level2->TextColour, ColourRef(0x0000FF)); // ordinal 1 of mask 0x05 is level 2
        QVERIFY(static_cast<CDPIRadioButton*>(dlg->GetControl(3291))->Disabled);
        QVERIFY(!static_cast<CCheckButton*>(dlg->GetControl(3261))->Checked);
        QCOMPARE(level2->DpiNumber, static_cast<int>(CurrentDpiTables().DpiValueTable(profile.XYSettingValue[2])));
    }

    void oddScalesTruncateEveryEdge()
    {
        auto dlg = Start(nullptr);
        UiScale = 1.25f;
        auto scaled = std::make_unique<CVexmoDlg>(MainWindowServices{});
        scaled->InitUIOnce(scaled->ClientRect());
        // 457 × 1.25 = 571.25, 672 × 1.25 = 840; 171 × 1.25 = 213.75, 569 × 1.25 = 711.25.
        QCOMPARE(scaled->GetControl(3400)->Rect, UiRect(571, 213, 840, 711));
        UiScale = 1.0f;
    }

    void sectionHeaderPushesTheSectionsBelow()
    {
        auto dlg = Start(nullptr);
        CControlBase* system = dlg->GetControl(kHeaderSystem);
        auto checked = [&](std::uint32_t id) { return static_cast<CCheckButton*>(dlg->GetControl(id))->Checked; };
        QCOMPARE(system->Rect.top, 503);

        // Closing the report rate lifts everything below it by its body's 180.
        ClickControl(*dlg, kHeaderRate);
        dlg->repaint();
        QVERIFY(!dlg->GetControl(kIdFirstRate)->IsDisplayed());
        QCOMPARE(dlg->GetControl(kHeaderDebounce)->Rect.top, 293);
        QCOMPARE(system->Rect.top, 323);

        // Opening the debounce section shows its body and pushes the system header down by 85.
        QVERIFY(!dlg->GetControl(kIdDebounceSlider)->IsDisplayed());
        ClickControl(*dlg, kHeaderDebounce);
        dlg->repaint();
        QCOMPARE(system->Rect.top, 408);
        QVERIFY(dlg->GetControl(kIdDebounceSlider)->IsDisplayed());
        QCOMPARE(dlg->GetControl(kIdDebounceSlider)->Rect, Trunc(888, 355, 145, 13, 1.0f));

        // The next click lands on the moved header: the system section opens and, with the DPI
        // section open, closes the debounce section, which lifts the system header again.
        ClickControl(*dlg, kHeaderSystem);
        dlg->repaint();
        QVERIFY(checked(kHeaderSystem));
        QVERIFY(!checked(kHeaderDebounce));
        QVERIFY(dlg->GetControl(kIdSystemMouseSettings)->IsDisplayed());
        QVERIFY(!dlg->GetControl(kIdDebounceSlider)->IsDisplayed());
        QCOMPARE(system->Rect.top, 323);

        // Opening the report rate again, with the DPI section open, closes the system section.
        ClickControl(*dlg, kHeaderRate);
        dlg->repaint();
        QVERIFY(checked(kHeaderRate));
        QVERIFY(!checked(kHeaderSystem));
        QCOMPARE(system->Rect.top, 503);

        // Closing the DPI section moves every header below it up by 196.
        ClickControl(*dlg, kHeaderDpi);
        dlg->repaint();
        QVERIFY(!dlg->GetControl(3300)->IsDisplayed());
        QCOMPARE(dlg->GetControl(kHeaderRate)->Rect.top, 67);
        QCOMPARE(system->Rect.top, 307);
    }

    void anExitSendsWhatIsQueuedAndTheNextStartMakesUpWhatDidNotGo_data()
    {
        QTest::addColumn<bool>("unplugged");
        QTest::newRow("the mouse stays") << false;
        QTest::newRow("the cable goes after the first report") << true;
    }

    void anExitSendsWhatIsQueuedAndTheNextStartMakesUpWhatDidNotGo()
    {
        QFETCH(bool, unplugged);
        const QString mark = Data() + QStringLiteral("config/unsent-at-exit");
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        Settle(*dlg);
        mouse.ClearLog();
        rig_.clock.Advance(CommandPauseMs); // the start's reports are long gone
        // The writer sends the first report and then holds in its pause before the next one,
        // as it would in the middle of a long write.
        std::atomic<bool> hold{true};
        std::atomic<bool> cut{false};
        rig_.clock.onSleep = [&] {
            if (unplugged && !cut.exchange(true))
                mouse.Unplug(SimLink::Cable);
            while (hold)
                std::this_thread::yield();
        };
        auto* dial = static_cast<CPowerManageButton*>(dlg->GetControl(kIdPowerDial));
        ClickAtOnce(*dlg, Centre(dlg->GetControl(kIdMotionWakeup)));
        ClickAtOnce(*dlg, Centre(dlg->GetControl(3033)));
        ClickAtOnce(*dlg, InsideWedge(*dial, 9));
        QTRY_COMPARE_WITH_TIMEOUT(mouse.Log().size(), std::size_t(1), 2000);
        // The window is free while the writer still has reports to send.
        QVERIFY(!dlg->DeviceWritesSettled());
        QCOMPARE(rig_.progressWindows, 1);

        hold = false;
        dlg->OnDestroy();
        rig_.clock.onSleep = nullptr;
        // Rate, power, wake-up: all three when the mouse stayed; nothing after the cable went.
        QCOMPARE(mouse.Log().size(), std::size_t(unplugged ? 1 : 3));
        QCOMPARE(QFileInfo::exists(mark), unplugged);
        dlg.reset();
        if (!unplugged)
            return;

        // The next start takes nothing as held: every group and macro goes once, and then the
        // mark is gone.
        mouse.Plug(SimLink::Cable);
        mouse.ClearLog();
        auto next = Start(&backend);
        Settle(*next);
        std::vector<std::uint8_t> codes;
        for (const SimLogEntry& entry : mouse.Log()) {
            if (entry.report[2] != IdentityQueryCommand)
                codes.push_back(entry.report[2]);
        }
        CapturingLink expected;
        DeviceCaches caches;
        caches.Sent.MarkAllUnknown();
        ProfileRecord profile = *CurrentProfile();
        DirtyGroups all = DirtyGroups::All();
        QVERIFY(ApplyDirtyGroups(expected.Link(), caches, profile, all));
        std::vector<std::uint8_t> expectedCodes;
        for (const CapturedReport& c : expected.Reports())
            expectedCodes.push_back(c.report[2]);
        QCOMPARE(codes, expectedCodes);
        QVERIFY(!QFileInfo::exists(mark));
    }

    // A folder an older version made under a usual umask, with a profile cut short and a library
    // broken halfway: the start keeps both aside, tells the user once and makes the folder theirs
    // alone.
    void aStartKeepsDamagedFilesAsideAndTheFolderPrivate()
    {
        Start(nullptr)->OnDestroy();
        const QString profile = rig_.ProfilePath(1);
        const QString library = Data() + QStringLiteral("config/MacroLibraryFile.mlf");
        QByteArray damaged = ReadBytes(profile);
        damaged.chop(200);
        QVERIFY(WriteBytes(profile, damaged));
        QVERIFY(WriteBytes(library, QByteArray("\xff\xfe", 2) + QByteArray("x\0\n\0", 4)));
        for (const QString& path : {Data(), Data() + "config", profile, library})
            QVERIFY(::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() ? 0755 : 0644) == 0);

        auto dlg = Start(nullptr);
        QTRY_COMPARE(rig_.notices.size(), qsizetype(1));
        QCOMPARE(rig_.notices.front(), QString::fromStdU16String(LanguageTexts[kTextFilesKeptAside]));
        QCOMPARE(ReadBytes(profile + ".unreadable"), damaged);
        QVERIFY(QFileInfo::exists(library + ".unreadable"));
        for (const QString& path : {Data(), Data() + "config", profile, library, profile + ".unreadable"}) {
            const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                QFile::WriteOther | QFile::ExeOther;
            QVERIFY2(!(QFile::permissions(path) & others), qPrintable(path));
        }
        dlg->OnDestroy();
        dlg.reset();
        // The library stays as it was until the next save: the next start does not tell again.
        rig_.notices.clear();
        Start(nullptr)->OnDestroy();
        QCoreApplication::processEvents();
        QVERIFY(rig_.notices.isEmpty());
    }

    void burstOfChangesGivesOneApplyOfTheChangedGroups()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        Settle(*dlg);
        QCOMPARE(rig_.progressWindows, 0); // the start's apply is quiet (and finds nothing to send)
        const ProfileRecord before = *CurrentProfile();
        const std::uint8_t sequence = dlg->Link()->SequenceNumber;
        const int applies = dlg->ApplyCount;
        mouse.ClearLog();

        // Three changes of three groups within a few milliseconds.
        auto* dial = static_cast<CPowerManageButton*>(dlg->GetControl(kIdPowerDial));
        QElapsedTimer burst;
        burst.start();
        ClickAtOnce(*dlg, Centre(dlg->GetControl(kIdMotionWakeup)));
        ClickAtOnce(*dlg, Centre(dlg->GetControl(3033)));
        ClickAtOnce(*dlg, InsideWedge(*dial, 9));
        QVERIFY(burst.elapsed() < kApplyDelayMs);
        QVERIFY(dlg->IsTimerRunning(kTimerApply));
        QCOMPARE(dlg->ApplyCount, applies);

        QTRY_COMPARE_WITH_TIMEOUT(dlg->ApplyCount, applies + 1, 1000);
        QTest::qWait(60);
        QCOMPARE(dlg->ApplyCount, applies + 1);
        Sent(*dlg);
        const ProfileRecord& after = *CurrentProfile();
        QCOMPARE(GetTextSettingValue(after, kTextMotionWakeup), std::u16string(u"0"));
        QCOMPARE(after.PollingRateValue[0], 3);
        QCOMPARE(after.PollingRateName, std::u16string(u"1000HZ"));
        QCOMPARE(GetTextSettingValue(after, kTextPowerDownTime), std::u16string(u"10"));

        // Exactly what the device commands compute for those groups from the old profile.
        CapturingLink expected(sequence);
        DeviceCaches caches;
        ProfileRecord held = before;
        SyncDeviceCaches(expected.Link(), caches, held);
        expected.ClearReports();
        ProfileRecord changed = after;
        DirtyGroups groups{0, 1, 1, 1};
        QVERIFY(ApplyDirtyGroups(expected.Link(), caches, changed, groups));
        QCOMPARE(LoggedReports(mouse), Reports(expected.Reports()));
        QCOMPARE(LoggedReports(mouse).size(), std::size_t(3)); // rate, power, wake-up
        QCOMPARE(rig_.progressWindows, 1);
        QVERIFY(dlg->SavePending);
        QVERIFY(dlg->IsTimerRunning(kTimerDeferredSave));
    }

    void startSendsOnlyWhatTheMouseDoesNotHold()
    {
        // The mouse is taken to hold the stored profile: the rescan's quiet apply sends nothing,
        // not every block and macro again.
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        Settle(*dlg);
        for (const SimLogEntry& entry : mouse.Log())
            QCOMPARE(entry.report[2], std::uint8_t(IdentityQueryCommand));
    }

    void everyExitClosesTheOpenDialogs_data()
    {
        QTest::addColumn<int>("exitPath");
        QTest::newRow("close button") << 0;
        QTest::newRow("tray menu exit") << 1;
        QTest::newRow("last link unplugged") << 2;
    }

    void everyExitClosesTheOpenDialogs()
    {
        QFETCH(int, exitPath);
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        Settle(*dlg);
        QPointer<CFirmwareResetDlg> open = new CFirmwareResetDlg;
        open->setAttribute(Qt::WA_DeleteOnClose);
        open->OnInitDialog();
        QVERIFY(std::find(OpenDialogTable.begin(), OpenDialogTable.end(), open.data()) != OpenDialogTable.end());
        switch (exitPath) {
        case 0:
            ClickControl(*dlg, kIdExit);
            break;
        case 1:
            SendMessage(dlg.get(), kCmdTrayExit);
            break;
        default:
            mouse.Unplug(SimLink::Cable);
            dlg->OnDeviceRemoval();
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(open.isNull(), 2000);
    }

    void connectNoticeSaysWhatIsMissing_data()
    {
        QTest::addColumn<bool>("cable");
        QTest::addColumn<bool>("receiver");
        QTest::addColumn<int>("showBit");
        QTest::addColumn<int>("text"); // 0: no notice
        QTest::newRow("no mouse") << false << false << 1 << 155;
        QTest::newRow("cable answers") << true << false << 1 << 0;
        QTest::newRow("receiver, mouse shown") << false << true << 1 << 0;
        QTest::newRow("receiver, mouse silent") << false << true << 0 << 156;
        QTest::newRow("cable the user may not open") << true << false << 1 << -1;
    }

    void connectNoticeSaysWhatIsMissing()
    {
        QFETCH(bool, cable);
        QFETCH(bool, receiver);
        QFETCH(int, showBit);
        QFETCH(int, text);
        SimOptions options;
        options.cable = cable;
        options.receiver = receiver;
        options.showBit = static_cast<uint8_t>(showBit);
        SimMouse mouse(options);
        if (text == -1)
            mouse.SetDenied(SimLink::Cable, true);
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        dlg->DeviceShowFlag = showBit;
        dlg->OnTimer(kTimerConnectNotice);
        QVERIFY(!dlg->IsTimerRunning(kTimerConnectNotice));
        const auto shownNotice = [] {
            CAttentionDlg* notice = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* a = qobject_cast<CAttentionDlg*>(w); a && a->isVisible())
                    notice = a;
            }
            return notice;
        };
        CAttentionDlg* notice = shownNotice();
        if (text == 0) {
            QVERIFY(!notice);
            return;
        }
        QVERIFY(notice);
        const int expected = text == -1 ? (MouseRuleInstalled() ? kTextMayNotOpenWithRule : kTextMayNotOpen) : text;
        QCOMPARE(notice->Message(), QString::fromStdU16String(LanguageTexts[expected]));
        QVERIFY(notice->windowFlags() & Qt::WindowStaysOnTopHint);

        // The notice goes by itself once the mouse answers: plugged in, allowed, switched on.
        if (text == 155) {
            mouse.Plug(SimLink::Cable);
            dlg->OnDeviceArrival();
        } else if (text == -1) {
            mouse.SetDenied(SimLink::Cable, false);
            dlg->OnDeviceArrival();
        } else {
            // The status poll's next question is answered.
            const SimReport answer = mouse.IdentityReply();
            Report reply{};
            std::copy(answer.begin(), answer.begin() + reply.size(), reply.begin());
            dlg->Link()->Hooks.DecodeIdentityReply(reply);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!shownNotice(), 2000);
    }

    void applyWithNothingChangedSendsNothingButArmsTheSave()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        Settle(*dlg);
        mouse.ClearLog();
        dlg->KillTimer(kTimerDeferredSave);
        dlg->ArmApply(ApplyGroup::Settings);
        dlg->ApplyNow();
        Sent(*dlg);
        QVERIFY(mouse.Log().empty());
        QCOMPARE(rig_.progressWindows, 0);
        QVERIFY(dlg->IsTimerRunning(kTimerDeferredSave));
    }

    void changesWaitWhileTheWindowIsNotEnabled()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        Settle(*dlg);
        mouse.ClearLog();
        dlg->WindowEnabled = 0;
        ClickControl(*dlg, 3030);
        dlg->ApplyNow();
        Sent(*dlg);
        QVERIFY(mouse.Log().empty());
        QCOMPARE(dlg->Dirty.SettingsDirty, 1);
        dlg->WindowEnabled = 1;
        dlg->ApplyNow();
        Sent(*dlg);
        QCOMPARE(mouse.Log().size(), std::size_t(1));
        QCOMPARE(dlg->Dirty.SettingsDirty, 0);
    }

    void factoryResetOnlyWhenConfirmed()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        Settle(*dlg);
        SetProfileName(*CurrentProfile(), u"Mine");
        CurrentProfile()->PollingRateValue = {1, 0, 0};
        mouse.ClearLog();

        CapturingLink reset;
        SendFactoryReset(reset.Link());
        auto isReset = [&](const SimReport& r) { return r[2] == reset.Reports().front().report[2]; };

        resetAnswer_ = 2;
        ClickControl(*dlg, kIdFactoryReset);
        Sent(*dlg);
        QCOMPARE(resetDialogs_, 1);
        QVERIFY(std::none_of(mouse.Log().begin(), mouse.Log().end(), [&](const auto& e) { return isReset(e.report); }));
        QCOMPARE(CurrentProfile()->PollingRateValue[0], 1);

        resetAnswer_ = 1;
        ClickControl(*dlg, kIdFactoryReset);
        Sent(*dlg);
        QCOMPARE(resetDialogs_, 2);
        const auto log = LoggedReports(mouse);
        QCOMPARE(log.size(), std::size_t(1));
        QVERIFY(isReset(log.front()));
        // The profile is back to its defaults under its own name, and its file says so.
        ProfileRecord defaults;
        FillDefaults(defaults, CurrentProfileIndex);
        QCOMPARE(CurrentProfile()->PollingRateValue, defaults.PollingRateValue);
        QCOMPARE(GetProfileName(*CurrentProfile()), std::u16string(u"Mine"));
        QFile file(Data() + QStringLiteral("config/default%1.psf").arg(CurrentProfileIndex));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray name = QByteArray::fromRawData(reinterpret_cast<const char*>(u"Mine"), 8);
        QVERIFY(file.readAll().contains(name));
        QCOMPARE(rig_.progressWindows, 1);
        // Nothing is written back afterwards: the mouse holds its defaults already.
        mouse.ClearLog();
        dlg->ArmApply(ApplyGroup::Settings);
        dlg->ApplyNow();
        Sent(*dlg);
        QVERIFY(mouse.Log().empty());
    }

    void debounceDragSendsOnlyOnRelease()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        Settle(*dlg);
        ClickControl(*dlg, kHeaderDebounce);
        dlg->repaint();
        mouse.ClearLog();
        auto* slider = static_cast<CSliderControl*>(dlg->GetControl(kIdDebounceSlider));
        const QPoint thumb = slider->ThumbRect().ToQRect().center();
        QTest::mouseMove(dlg.get(), thumb);
        QTest::mousePress(dlg.get(), Qt::LeftButton, {}, thumb);
        // Dragged far to the right, beyond the slider: the window keeps the drag going.
        for (int x = thumb.x(); x < slider->Rect.right + 60; x += 10)
            QTest::mouseMove(dlg.get(), QPoint(x, thumb.y() + 40));
        QCOMPARE(slider->StepIndex, slider->StepCount() - 1);
        QCOMPARE(dlg->DragMoved, 1);
        QTest::qWait(60);
        Sent(*dlg);
        QVERIFY(mouse.Log().empty());
        QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, QPoint(slider->Rect.right + 60, thumb.y() + 40));
        QTest::mouseMove(dlg.get(), QPoint(slider->Rect.right + 61, thumb.y() + 41));
        QTRY_COMPARE_WITH_TIMEOUT(mouse.Log().size(), std::size_t(1), 1000);
        QCOMPARE(GetTextSettingValue(*CurrentProfile(), kTextKeyDebounce), std::u16string(u"30"));
    }

    void enterAndEscapeDoNotCloseTheWindow()
    {
        auto dlg = Start(nullptr);
        QTest::keyClick(dlg.get(), Qt::Key_Escape);
        QTest::keyClick(dlg.get(), Qt::Key_Return);
        QVERIFY(dlg->isVisible());
    }

    void missingSkinsLeaveAWorkingWindow()
    {
        // An installation whose skins are gone: only the language files are there.
        QTemporaryDir module;
        QDir().mkpath(module.path() + "/config");
        for (const char* name : {"Lan_EN.txt", "Lan.txt", "LanSetting.ini"})
            QFile::copy(QStringLiteral(VEXMO_MODULE_FOLDER "config/") + name, module.path() + "/config/" + name);
        auto dlg = Start(nullptr, 1920, 1080, module.path() + "/");
        const QImage picture = dlg->RenderClient();
        QCOMPARE(picture.size(), dlg->size());
        // The background still comes from the program itself, so the window is not blank.
        QSet<QRgb> colours;
        for (int x = 0; x < picture.width(); x += 7)
            colours.insert(picture.pixel(x, picture.height() / 3));
        QVERIFY(colours.size() > 10);
        ClickControl(*dlg, kHeaderDebounce);
        QVERIFY(static_cast<CCheckButton*>(dlg->GetControl(kHeaderDebounce))->Checked);
    }

    void mouseGoneDuringAnApply()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        Settle(*dlg);
        // The cable goes after the first report of a profile switch.
        std::atomic<int> sleeps{0};
        rig_.clock.onSleep = [&] {
            if (++sleeps == 1)
                mouse.Unplug(SimLink::Cable);
        };
        dlg->SelectProfile(1);
        dlg->ApplyNow();
        Sent(*dlg);
        rig_.clock.onSleep = nullptr;
        QVERIFY(dlg->SavePending);
        QCOMPARE(CurrentProfileIndex, 1);
        dlg->OnDestroy();
        SettingsStore saved(Data().toStdU16String());
        QVERIFY(saved.Read());
        QCOMPARE(saved.GetCurrentProfile(), 1);
        dlg->SelectProfile(0);
    }

    void closedDuringAnApplyKeepsThePendingSave()
    {
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        Settle(*dlg);
        SetProfileName(*CurrentProfile(), u"Kept");
        rig_.duringProgress = [&] { dlg->EndRun(); };
        ClickControl(*dlg, 3030);
        dlg->ApplyNow();
        QCOMPARE(rig_.progressWindows, 1);
        dlg->OnDestroy();
        QFile file(Data() + QStringLiteral("config/default%1.psf").arg(CurrentProfileIndex));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(QByteArray::fromRawData(reinterpret_cast<const char*>(u"Kept"), 8)));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
