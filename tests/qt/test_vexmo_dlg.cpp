// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's start-up, visibility rules and shutdown, with the simulated mouse in process.

#include "core/language_choice.h"
#include "core/language_texts.h"
#include "core/process_values.h"
#include "core/stdio_file_ex.h"
#include "data/profile_record.h"
#include "data/settings_store.h"
#include "device/device_link.h"
#include "gui/main/vexmo_dlg.h"
#include "main_window_rig.h"
#include "sim_backend.h"
#include "sim_mouse.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace vexmo;

namespace {

using vexmo::test::ReadBytes;

int CountQueries(const SimMouse& mouse)
{
    int n = 0;
    for (const auto& entry : mouse.Log())
        n += entry.report[2] == 0x20 ? 1 : 0;
    return n;
}

} // namespace

class TestVexmoDlg : public QObject {
    Q_OBJECT

private:
    // A desktop with a tray unless a test takes it away.
    vexmo::test::MainWindowRig rig_{nullptr};

    QString Data() const { return rig_.Data(); }

    void WriteSettings(const QString& needPassword) { QVERIFY(rig_.WriteSettings(qPrintable(needPassword))); }

    std::unique_ptr<CVexmoDlg> Start(HidBackend* backend, int w = 1920, int h = 1080)
    {
        return rig_.Start(backend, w, h);
    }

private slots:
    void init() { rig_.Reset(nullptr); }

    void placement_data()
    {
        QTest::addColumn<int>("sw");
        QTest::addColumn<int>("sh");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("1920x1080") << 1920 << 1080 << QRect(396, 170, 1127, 740);
        QTest::newRow("2560x1440") << 2560 << 1440 << QRect(435, 165, 1690, 1110);
        QTest::newRow("3840x2160") << 3840 << 2160 << QRect(793, 340, 2254, 1480);
        QTest::newRow("smaller than the window") << 1000 << 600 << QRect(0, 0, 1127, 740);
        QTest::newRow("narrower only") << 1100 << 1000 << QRect(0, 130, 1127, 740);
    }

    void placement()
    {
        QFETCH(int, sw);
        QFETCH(int, sh);
        QFETCH(QRect, expected);
        WriteSettings("0");
        auto dlg = Start(nullptr, sw, sh);
        // The window's own rectangle; a frame the window manager adds lies outside it.
        QCOMPARE(QRect(dlg->pos(), dlg->size()), expected);
    }

    void firstRunCreatesFoldersAndSettings()
    {
        auto dlg = Start(nullptr);
        QCOMPARE(QString::fromStdU16String(DataFolder), Data());
        QVERIFY(QFileInfo(Data() + "config").isDir());
        QVERIFY(QFileInfo(Data() + "config/config.ini").isFile());
        // The installed language files are put in place and read.
        for (const char* name : {"Lan_EN.txt", "Lan.txt", "LanSetting.ini"})
            QVERIFY2(QFileInfo(Data() + "config/" + name).isFile(), name);
        QVERIFY(!LanguageTexts[2].empty());
        // The default "NeedPassword" is 1: minimised, then hidden until the mouse asks.
        QCOMPARE(dlg->NeedPasswordValue, 1);
        QCOMPARE(dlg->WindowEnabled, 0);
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->isVisible(), 2000);
    }

    void installedTextsReachAnEarlierUser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("before"); // the data folder's copy; empty: the shipped one
        QTest::addColumn<bool>("replaced");     // ends as the shipped file
        auto utf16File = [](const std::u16string& text) {
            return QByteArray("\xFF\xFE", 2) +
                   QByteArray(reinterpret_cast<const char*>(text.data()), qsizetype(text.size() * 2));
        };
        // An earlier version's files: the same format, fewer texts.
        const QByteArray earlier = utf16File(u"[Setting]\n0=English\n1=old\n");
        QTest::newRow("English texts of an earlier version") << "Lan_EN.txt" << earlier << true;
        QTest::newRow("Chinese texts of an earlier version") << "Lan.txt" << earlier << true;
        QTest::newRow("a copy cut short") << "Lan_EN.txt" << QByteArray("\xFF\xFE", 2) << true;
        QTest::newRow("a copy as shipped") << "Lan_EN.txt" << QByteArray() << false;
        // The user's choice of language, which differs from the shipped one, stays.
        QTest::newRow("the language choice") << "LanSetting.ini" << utf16File(LanguageChoiceText(u"ZH")) << false;
    }

    void installedTextsReachAnEarlierUser()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, before);
        QFETCH(bool, replaced);
        const QString shippedPath = QStringLiteral(VEXMO_MODULE_FOLDER "config/") + name;
        const QByteArray shipped = ReadBytes(shippedPath);
        QVERIFY(!shipped.isEmpty());
        const QString copy = Data() + "config/" + name;
        WriteSettings("0");
        {
            QFile file(copy);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before.isEmpty() ? shipped : before);
        }
        struct stat was {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &was), 0);

        auto dlg = Start(nullptr);
        QCOMPARE(ReadBytes(copy), replaced ? shipped : (before.isEmpty() ? shipped : before));
        struct stat now {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &now), 0);
        QCOMPARE(now.st_ino == was.st_ino, !replaced); // a copy as it should be is not written again
        const QStringList left = QDir(Data() + "config").entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.filter(QStringLiteral(".part")).isEmpty(), qPrintable(left.join(' ')));
        if (name == QLatin1String("Lan_EN.txt"))
            QVERIFY(!LanguageTexts[301].empty()); // the newest text reaches the window
    }

    void languageFollowsTheDesktopOnFirstRun()
    {
        qputenv("LC_ALL", "zh_CN.UTF-8");
        auto dlg = Start(nullptr);
        QCOMPARE(LanguageTexts[0], std::u16string(u"中文"));
        QCOMPARE(UiFontName, std::u16string(u"宋体"));
        // The choice is kept: a later start in another locale stays Chinese.
        dlg.reset();
        qputenv("LC_ALL", "en_US.UTF-8");
        LanguageTexts = LanguageTable();
        dlg = Start(nullptr);
        QCOMPARE(LanguageTexts[0], std::u16string(u"中文"));
    }

    void titleSaysWhenTheMouseIsSimulated_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<bool>("simulated");
        QTest::addColumn<QString>("title");
        QTest::newRow("English, simulated") << QByteArray("en_US.UTF-8") << true << "vexmo (simulated mouse)";
        QTest::newRow("Chinese, simulated") << QByteArray("zh_CN.UTF-8") << true << "vexmo (模拟鼠标)";
        QTest::newRow("English, the real mouse") << QByteArray("en_US.UTF-8") << false << "vexmo";
        QTest::newRow("Chinese, the real mouse") << QByteArray("zh_CN.UTF-8") << false << "vexmo";
    }

    void titleSaysWhenTheMouseIsSimulated()
    {
        QFETCH(QByteArray, locale);
        QFETCH(bool, simulated);
        QFETCH(QString, title);
        qputenv("LC_ALL", locale);
        rig_.simulatedMouse = simulated;
        auto dlg = Start(nullptr);
        // What the task bar shows: the top-level window's title.
        QCOMPARE(dlg->window()->windowTitle(), title);
    }

    void dataFolderWithoutConfigGetsIt()
    {
        QDir().mkpath(Data());
        auto dlg = Start(nullptr);
        QVERIFY(QFileInfo(Data() + "config").isDir());
    }

    void needPasswordRules_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<bool>("staysVisible");
        QTest::newRow("0 shown") << "0" << false << true;
        QTest::newRow("00 parses as 0") << "00" << false << true;
        QTest::newRow("1 minimised then hidden") << "1" << true << false;
        QTest::newRow("2 hidden without minimising") << "2" << false << false;
    }

    void needPasswordRules()
    {
        QFETCH(QString, value);
        QFETCH(bool, minimised);
        QFETCH(bool, staysVisible);
        WriteSettings(value);
        auto dlg = Start(nullptr);
        QCOMPARE(dlg->isMinimized(), minimised);
        QCOMPARE(dlg->DeviceShowFlag, dlg->WindowEnabled);
        // Timer 40 runs every 100 ms.
        if (staysVisible) {
            QTest::qWait(250);
            QVERIFY(dlg->isVisible());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!dlg->isVisible(), 3000);
        }
    }

    void mouseRevealsAndRehidesTheWindow()
    {
        WriteSettings("1");
        SimOptions options;
        options.showBit = 0;
        SimMouse mouse(options);
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        QCOMPARE(CountQueries(mouse), 1); // the first identity query after connecting
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->isVisible(), 2000);

        // A second copy of the program asks for the window: the mouse has not allowed it, so
        // the window stays hidden and the mouse is asked instead.
        QCOMPARE(dlg->OnBringForward(), 0L);
        QVERIFY(vexmo::test::MainWindowRig::Sent(*dlg));
        QCOMPARE(CountQueries(mouse), 2);
        QVERIFY(!dlg->isVisible());

        // Now the mouse allows it: the next answer reveals the window.
        mouse.SetShowBit(1);
        dlg->OnBringForward();
        QVERIFY(vexmo::test::MainWindowRig::Sent(*dlg));
        QCOMPARE(dlg->WindowEnabled, 1);
        QCOMPARE(dlg->ShownByDevice, 1);
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->isMinimized());

        // Bring-forward now just shows it, without asking the mouse.
        dlg->OnBringForward();
        QCOMPARE(CountQueries(mouse), 3);

        // The mouse withdraws its permission: minimised but still enabled, so not hidden.
        mouse.SetShowBit(0);
        dlg->Link()->QueryDeviceInfo();
        QCOMPARE(dlg->ShownByDevice, 0);
        QCOMPARE(dlg->WindowEnabled, 1);
        QVERIFY(dlg->isMinimized());
        QTest::qWait(250);
        QVERIFY(dlg->isVisible());
    }

    void withoutATrayTheWindowIsMinimisedNotHidden_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("mouse");
        QTest::newRow("1, no mouse") << "1" << false;
        QTest::newRow("1, show bit 0") << "1" << true;
        QTest::newRow("2, show bit 0") << "2" << true;
    }

    void withoutATrayTheWindowIsMinimisedNotHidden()
    {
        QFETCH(QString, value);
        QFETCH(bool, mouse);
        WriteSettings(value);
        rig_.tray.host = false;
        SimOptions options;
        options.showBit = 0;
        SimMouse sim(options);
        SimHidBackend backend(sim);
        auto dlg = Start(mouse ? &backend : nullptr);
        QCOMPARE(dlg->WindowEnabled, 0);
        // Timer 40's rule, every tick: the window stays on the task bar, minimised.
        for (int tick = 0; tick < 3; ++tick) {
            dlg->OnTimer(kTimerKeepHidden);
            QVERIFY(dlg->isVisible());
            QVERIFY(dlg->isMinimized());
        }

        // A second start brings it to the screen, and the timer leaves it there. The mouse is
        // still asked, as it is where a tray is.
        const int queries = CountQueries(sim);
        dlg->OnBringForward();
        QVERIFY(vexmo::test::MainWindowRig::Sent(*dlg));
        QCOMPARE(CountQueries(sim), mouse ? queries + 1 : queries);
        QCOMPARE(dlg->WindowEnabled, 1);
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->isMinimized());
        dlg->OnTimer(kTimerKeepHidden);
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->isMinimized());

        // A tray that comes up later (a panel started after the program) takes over the rule.
        dlg->WindowEnabled = 0;
        rig_.tray.host = true;
        dlg->OnTimer(kTimerKeepHidden);
        QVERIFY(!dlg->isVisible());
    }

    void withoutPasswordAWindowHiddenToTheTrayComesBack_data()
    {
        QTest::addColumn<int>("showBit");
        QTest::newRow("show bit 0") << 0;
        QTest::newRow("show bit 1") << 1;
    }

    void withoutPasswordAWindowHiddenToTheTrayComesBack()
    {
        QFETCH(int, showBit);
        WriteSettings("0");
        SimOptions options;
        options.showBit = static_cast<uint8_t>(showBit);
        SimMouse mouse(options);
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        QCOMPARE(dlg->DeviceShowFlag, showBit);
        QVERIFY(dlg->isVisible());
        dlg->OnMinimiseButton();
        QVERIFY(!dlg->isVisible());
        // The tray icon's double click runs the bring-back rule.
        rig_.tray.Activate(TrayIcon::Activation::DoubleClick);
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->isMinimized());
    }

    void answerWithoutMarkChangesNoVisibility()
    {
        WriteSettings("1");
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        // The simulated mouse allows the window from the start; its first answer reveals it.
        QCOMPARE(dlg->WindowEnabled, 1);
        QCOMPARE(dlg->ShownByDevice, 1);
    }

    void lastLinkRemovedEndsTheProgram()
    {
        WriteSettings("0");
        SimOptions options;
        options.receiver = true;
        SimMouse mouse(options);
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        QVERIFY(dlg->Link()->Connected);

        // Losing the cable leaves the receiver: the program goes on.
        mouse.Unplug(SimLink::Cable);
        dlg->OnDeviceRemoval();
        QVERIFY(dlg->Link()->Connected);
        QVERIFY(dlg->isVisible());

        // Losing the last link ends the run (exit code 0), not the fallback timer (code 7).
        mouse.Unplug(SimLink::Receiver);
        QTimer::singleShot(0, dlg.get(), [&] { dlg->OnDeviceRemoval(); });
        QTimer::singleShot(3000, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 0);
        // A program that leaves the tray by itself says why.
        QCOMPARE(rig_.notifier.shown.size(), std::size_t(1));
        QCOMPARE(rig_.notifier.shown.front().body, QString::fromStdU16String(LanguageTexts[kTextEndedWithTheMouse]));
        QCOMPARE(dlg->WindowEnabled, 0);
        QCOMPARE(dlg->Link()->FirstConnection, 1);
        QVERIFY(!dlg->isVisible());
    }

    void shutdownFlushesAPendingSaveAndClosesHandles()
    {
        WriteSettings("0");
        SimMouse mouse;
        SimHidBackend backend(mouse);
        auto dlg = Start(&backend);
        const QString profile1 = Data() + "config/default1.psf";
        const QByteArray before = ReadBytes(profile1);

        // A change made less than 10 s before closing is still saved.
        CurrentProfileIndex = 1;
        SetProfileName(ProfileTable[1], u"Changed just before closing");
        dlg->SetTimer(kTimerDeferredSave, 10000);
        QVERIFY(dlg->Link()->CableLink.FeatureHandle);
        dlg->OnDestroy();
        QVERIFY(ReadBytes(profile1) != before);
        const std::u16string name = u"Changed just before closing";
        QVERIFY(ReadBytes(profile1).contains(
            QByteArray(reinterpret_cast<const char*>(name.data()), qsizetype(name.size() * 2))));
        SettingsStore saved(Data().toStdU16String());
        QVERIFY(saved.Read());
        QCOMPARE(saved.GetCurrentProfile(), 1);
        QVERIFY(!dlg->Link()->CableLink.FeatureHandle);

        // Without a pending save nothing is written.
        const QByteArray saved1 = ReadBytes(profile1);
        auto second = Start(&backend);
        // The start's own apply arms a save as every apply does; here it has run and gone.
        QVERIFY(vexmo::test::MainWindowRig::Settle(*second));
        second->KillTimer(kTimerDeferredSave);
        second->SavePending = 0;
        SetProfileName(ProfileTable[1], u"Not saved");
        second->OnDestroy();
        QCOMPARE(ReadBytes(profile1), saved1);
        CurrentProfileIndex = 0;
    }
};

QTEST_MAIN(TestVexmoDlg)
#include "test_vexmo_dlg.moc"
