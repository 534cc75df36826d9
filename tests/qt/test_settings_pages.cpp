// SPDX-License-Identifier: GPL-2.0-or-later
// The DPI and performance page in the real main window against the simulated mouse: switching
// DPI levels on and off with the active level's ordinal, the DPI value dialog and what may be
// typed into it (with the sensor's range and the step a number becomes), the report rate, and the
// button that opens the desktop's mouse settings.

#include "main_window_rig.h"

#include "core/process_values.h"
#include "data/dpi_tables.h"
#include "gui/settings/dpi_value_dlg.h"
#include "resources/init_resources.h"
#include "sim_backend.h"
#include "ui/check_button.h"
#include "ui/dialog_keys.h"
#include "ui/dpi_value_show_control.h"
#include "ui/radio_button.h"
#include "ui/skin_edit.h"
#include "ui/slider_control.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// Looks up entry n of LanguageTexts and converts its UTF-16 text, so tests compare notices and
// labels against the same strings the window shows rather than against fixed wording.
QString Text(int n)
{
    return QString::fromStdU16String(LanguageTexts[n]);
}

// Clicks at a point given in window coordinates: a move to the point, then a left press and
// release at the same place, so the control under it sees the pointer arrive before the click.
void Click(QWidget* window, const QPoint& point)
{
    // Qt drops a move to where the pointer already is: come from the next pixel.
    QTest::mouseMove(window, point + QPoint(1, 0));
    QTest::mouseMove(window, point);
    QTest::mousePress(window, Qt::LeftButton, {}, point);
    QTest::mouseRelease(window, Qt::LeftButton, {}, point);
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Records the old value and whether the variable was set at all, since an unset variable and
    // one set to an empty string have to be restored differently.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // Puts back the previous value, or removes the variable when it had none, so one test's
        // environment does not leak into the next; name_ is only a pointer, so the caller's string
        // must outlive the object.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

} // namespace

// Each test function gets a fresh window rig, simulated mouse and backend from init, so the only
// state that carries over between tests is the global DPI tables, which cleanup resets.
class TestSettingsPages : public QObject {
    Q_OBJECT

private:
    // In this declaration order the backend, which is built on a reference to mouse_, is destroyed
    // before the mouse when the test object goes away.
    std::unique_ptr<MainWindowRig> harness_;
    std::unique_ptr<SimMouse> mouse_;
    std::unique_ptr<SimHidBackend> backend_;

    // Starts the main window on the simulated backend and waits for its start-up apply; the log is
    // cleared afterwards so each test sees only the reports its own action causes.
    std::unique_ptr<CVexmoDlg> StartWithMouse()
    {
        auto dlg = harness_->Start(backend_.get());
        if (!MainWindowRig::Settle(*dlg))
            qWarning("the start's apply did not run");
        mouse_->ClearLog();
        return dlg;
    }

private slots:
    void initTestCase() { InitResources(); }

    // The mouse has to exist before the backend, which is handed a reference to it.
    void init()
    {
        harness_ = std::make_unique<MainWindowRig>();
        mouse_ = std::make_unique<SimMouse>();
        backend_ = std::make_unique<SimHidBackend>(*mouse_);
    }

    // The DPI tables are global and several tests switch them to another sensor, so they are
    // rebuilt for kInitialDpiSensor after each test, once the window is gone.
    void cleanup()
    {
        harness_.reset();
        RebuildDpiTables(kInitialDpiSensor);
    }

    // Mask bit n is DPI level n, and the ordinal counts only levels that are on. With 0x3F and
    // ordinal 2 the active level is 2; turning level 0 off gives 0x3E, where level 2 is now the
    // second enabled level, ordinal 1. Under 0x3D with ordinal 2 (level 3 active), turning level 1
    // on makes level 3 the fourth enabled level, ordinal 3.
    void dpiLevelOnOff_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<int>("level"); // the level whose box is clicked
        QTest::addColumn<int>("maskAfter");
        QTest::addColumn<int>("ordinalAfter");
        QTest::newRow("level 0 off below the active level 2") << 0x3F << 2 << 0 << 0x3E << 1;
        // Turning the active level off lowers the ordinal by one, as with 2 to 1 here, but not
        // below 0, as the next row shows.
        QTest::newRow("the active level 2 off") << 0x3F << 2 << 2 << 0x3B << 1;
        QTest::newRow("the active level 0 off stays ordinal 0") << 0x3F << 0 << 0 << 0x3E << 0;
        // Clearing the only set bit is refused: mask and ordinal stay, and the click sends
        // nothing.
        QTest::newRow("the last level stays on") << 0x01 << 0 << 0 << 0x01 << 0;
        QTest::newRow("level 7 on above the active level 2") << 0x3F << 2 << 7 << 0xBF << 2;
        QTest::newRow("level 1 on below the active level 3") << 0x3D << 2 << 1 << 0x3F << 3;
        QTest::newRow("level 4 off above the active level 2") << 0x3F << 2 << 4 << 0x2F << 2;
    }

    void dpiLevelOnOff()
    {
        QFETCH(int, mask);
        QFETCH(int, ordinal);
        QFETCH(int, level);
        QFETCH(int, maskAfter);
        QFETCH(int, ordinalAfter);
        auto dlg = StartWithMouse();
        ProfileRecord* profile = CurrentProfile();
        // Writes the row's mask and ordinal straight into the profile, then pushes them into the
        // window and the device caches, so the click starts from the row's state.
        profile->DPIOffOnFlagValue = static_cast<std::uint8_t>(mask);
        profile->CurrentDPILevelValue = static_cast<std::uint8_t>(ordinal);
        dlg->ApplyProfileToWindow();
        SyncDeviceCaches(*dlg->Link(), dlg->Caches, *profile);
        // The profile copy, link sequence number and apply count taken here are the baseline that
        // ExpectedReports and Applied compare against after the click.
        const ProfileRecord before = *profile;
        const std::uint8_t sequence = dlg->Link()->SequenceNumber;
        const int applies = dlg->ApplyCount;

        // Levels 6 and 7 have hidden boxes: their click is the box's toggle and its notification.
        const auto id = static_cast<std::uint32_t>(kIdFirstDpiOnOff + level);
        auto* box = static_cast<CCheckButton*>(dlg->GetControl(id));
        if (box->IsDisplayed()) {
            Click(dlg.get(), box->Rect.ToQRect().center());
        } else {
            box->Checked = !box->Checked;
            SendMessage(dlg.get(), id, 0, NotifyClick);
        }
        QCOMPARE(int(profile->DPIOffOnFlagValue), maskAfter);
        QCOMPARE(int(profile->CurrentDPILevelValue), ordinalAfter);
        QCOMPARE(dlg->ActiveDpiLevel, ordinalAfter);
        // The box must show bit `level` of the new mask: for 0x2F and level 4 that is (0x2F >> 4)
        // & 1 = 0, unchecked.
        QCOMPARE(box->Checked, (maskAfter >> level & 1) != 0);
        // When the mask does not change, which in the data is only the last-level row, the test
        // waits briefly and expects the mouse's log to stay empty.
        if (maskAfter == mask) {
            QTest::qWait(40);
            QVERIFY(MainWindowRig::Sent(*dlg));
            QVERIFY(mouse_->Log().empty());
            return;
        }
        // The active level's button is the red one; the mouse gets the DPI block.
        const int active = AbsoluteLevel(static_cast<std::uint8_t>(maskAfter), ordinalAfter);
        QCOMPARE(static_cast<CDPIRadioButton*>(dlg->GetControl(kIdFirstDpiLevel + active))->TextColour,
                 ColourRef(0x0000FF));
        QVERIFY(MainWindowRig::Applied(*dlg, applies));
        // The reports must be exactly those ExpectedReports derives from the before and after
        // profiles with only the second of the four groups marked dirty.
        QCOMPARE(LoggedReports(*mouse_), ExpectedReports(sequence, before, *profile, DirtyGroups{0, 1, 0, 0}));
    }

    void reportRate1000Hz()
    {
        auto dlg = StartWithMouse();
        const ProfileRecord before = *CurrentProfile();
        const std::uint8_t sequence = dlg->Link()->SequenceNumber;
        const int applies = dlg->ApplyCount;
        // Control 3033 is clicked at its centre; the asserts below show that it sets the polling
        // rate to the 1000HZ entry.
        Click(dlg.get(), dlg->GetControl(3033)->Rect.ToQRect().center());
        QCOMPARE(CurrentProfile()->PollingRateValue, (ByteTriple{3, 0, 0}));
        QCOMPARE(CurrentProfile()->PollingRateName, std::u16string(u"1000HZ"));
        QVERIFY(MainWindowRig::Applied(*dlg, applies));
        QCOMPARE(LoggedReports(*mouse_), ExpectedReports(sequence, before, *CurrentProfile(), DirtyGroups{0, 1, 0, 0}));
        // Exactly one report reached the mouse for the rate change.
        QCOMPARE(mouse_->Log().size(), std::size_t(1));
    }

    // A sign is allowed once, in front; spaces, tabs and no-break spaces anywhere are dropped;
    // only ASCII digits count; and magnitudes past kDpiEntryLimit clamp to plus or minus that
    // limit. Empty or blank text is Empty, not NotANumber.
    void typedDpiValues_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind"); // DpiEntryKind
        QTest::addColumn<qlonglong>("dpi");
        const int number = int(DpiEntryKind::Number), empty = int(DpiEntryKind::Empty),
                  bad = int(DpiEntryKind::NotANumber);
        QTest::newRow("1000") << "1000" << number << 1000LL;
        QTest::newRow("spaces around and inside") << "  1 000 " << number << 1000LL;
        QTest::newRow("a tab and a no-break space") << "\t1\u00A0050" << number << 1050LL;
        QTest::newRow("plus sign") << "+800" << number << 800LL;
        QTest::newRow("negative") << "-400" << number << -400LL;
        QTest::newRow("zero") << "0" << number << 0LL;
        QTest::newRow("huge") << "99999999999999999999999999" << number << kDpiEntryLimit;
        QTest::newRow("huge negative") << "-99999999999999999999999999" << number << -kDpiEntryLimit;
        QTest::newRow("empty") << "" << empty << 0LL;
        QTest::newRow("only spaces") << "   " << empty << 0LL;
        QTest::newRow("letters") << "abc" << bad << 0LL;
        QTest::newRow("digits then letters") << "1000dpi" << bad << 0LL;
        QTest::newRow("decimal point") << "1.5" << bad << 0LL;
        QTest::newRow("thousands comma") << "1,000" << bad << 0LL;
        QTest::newRow("sign alone") << "-" << bad << 0LL;
        QTest::newRow("two signs") << "--5" << bad << 0LL;
        QTest::newRow("Arabic-Indic digits") << "\u0661\u0662" << bad << 0LL;
    }

    void typedDpiValues()
    {
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(qlonglong, dpi);
        const DpiEntry entry = ParseDpiEntry(typed);
        QCOMPARE(int(entry.Kind), kind);
        // Dpi is 0 for every row whose kind is not Number.
        QCOMPARE(entry.Dpi, dpi);
    }

    // On sensor 0x3104's table 100 is step 0, 1000 is step 9, 1100 is step 10, 4000 is step 39 and
    // step 47 is the last. A value between steps takes the next step up, and values past either
    // end take step 0 or 47.
    void dpiValueDialogForSensor3104_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("step"); // -1: the step it started on
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("notice");
        QTest::newRow("1000 is step 9") << "1000" << 9 << true << false;
        QTest::newRow("1050 is step 10 (1100)") << "1050" << 10 << true << false;
        QTest::newRow("above the table is the last step") << "9000" << 47 << true << false;
        QTest::newRow("huge is the last step") << "123456789012345678901234567890" << 47 << true << false;
        QTest::newRow("100 is step 0") << "100" << 0 << true << false;
        QTest::newRow("negative is step 0") << "-250" << 0 << true << false;
        QTest::newRow("spaces") << " 4 000 " << 39 << true << false;
        QTest::newRow("empty keeps the step") << "" << -1 << true << false;
        QTest::newRow("letters keep the step and stay open") << "fast" << -1 << false << true;
    }

    void dpiValueDialogForSensor3104()
    {
        QFETCH(QString, typed);
        QFETCH(int, step);
        QFETCH(bool, closes);
        QFETCH(bool, notice);
        auto dlg = StartWithMouse();
        // Switches the global tables to sensor 0x3104 and puts the profile on step 15, then syncs
        // the caches and the window so the dialog opens on that step.
        RebuildDpiTables(0x3104);
        CurrentProfile()->XYSettingValue[2] = 15;
        SyncDeviceCaches(*dlg->Link(), dlg->Caches, *CurrentProfile());
        dlg->ApplyProfileToWindow();
        const ProfileRecord before = *CurrentProfile();
        const int start = before.XYSettingValue[2];
        const int expectedStep = step < 0 ? start : step;
        const std::uint8_t sequence = dlg->Link()->SequenceNumber;
        const int applies = dlg->ApplyCount;

        bool ran = false;
        QString shownBeforeOk;
        // answer stands in for running a modal dialog: any other dialog is answered with 1, the
        // DPI value dialog is filled in and confirmed here, and the result returned is what the
        // window sees.
        harness_->answer = [&](QDialog& dialog) {
            auto* value = dynamic_cast<CDPIValueSettingDlg*>(&dialog);
            if (!value)
                return 1;
            ran = true;
            value->OnInitDialog();
            // The number shown on opening is read before the box is overwritten, so it can be
            // checked against StepToDpi of the start step.
            shownBeforeOk = value->NumberText();
            value->Edit()->setText(typed);
            value->Confirm();
            if (value->isVisible()) {
                // Still open: the box shows the DPI of the step it would store.
                [&] { QCOMPARE(value->Edit()->text(), QString::number(50 * CurrentDpiTables().DpiValueTable(start))); }();
                value->reject();
            }
            return value->result();
        };
        Click(dlg.get(), dlg->GetControl(3302)->Rect.ToQRect().center());
        QVERIFY(ran);
        QCOMPARE(shownBeforeOk, QString::number(CurrentDpiTables().StepToDpi(start)));
        QCOMPARE(harness_->notices.size(), qsizetype(notice ? 1 : 0));
        if (notice)
            QCOMPARE(harness_->notices.front(), Text(175));
        // If the dialog stayed open or the step is unchanged (empty text keeps step 15), the
        // profile keeps its step and nothing is sent to the mouse.
        if (!closes || expectedStep == start) {
            QCOMPARE(int(CurrentProfile()->XYSettingValue[2]), start);
            QTest::qWait(40);
            QVERIFY(MainWindowRig::Sent(*dlg));
            QVERIFY(mouse_->Log().empty());
            return;
        }
        // On a new step, the profile, the field's gauge and control 3292's DpiNumber all follow
        // it; DpiNumber holds the raw table entry, not 50 times it.
        QCOMPARE(int(CurrentProfile()->XYSettingValue[2]), expectedStep);
        QCOMPARE(static_cast<CDPIValueShowControl*>(dlg->GetControl(3302))->GaugeValue, expectedStep);
        QCOMPARE(static_cast<CDPIRadioButton*>(dlg->GetControl(3292))->DpiNumber,
                 int(CurrentDpiTables().DpiValueTable(expectedStep)));
        QVERIFY(MainWindowRig::Applied(*dlg, applies));
        QCOMPARE(LoggedReports(*mouse_), ExpectedReports(sequence, before, *CurrentProfile(), DirtyGroups{0, 1, 0, 0}));
    }

    // Uses a standalone field and dialog with no main window; the field starts on step 9, which
    // shows as 1000 on this table.
    void dpiValueDialogKeysAndSlider()
    {
        RebuildDpiTables(0x3104);
        CDPIValueShowControl field(nullptr, 3300, UiRect(0, 0, 7, 132), 48, 0, 0);
        field.GaugeValue = 9;
        CDPIValueSettingDlg dialog(&field, CurrentDpiTables().Values());
        int notices = 0;
        // RunNotice replaces the modal notice with a counter that answers 1, so a notice does not
        // block the test.
        dialog.RunNotice = [&](QDialog&) {
            ++notices;
            return 1;
        };
        dialog.OnInitDialog();
        QCOMPARE(dialog.Position(), 9);
        QCOMPARE(dialog.NumberText(), QString("1000"));
        QCOMPARE(dialog.Slider()->StepIndex, 9);
        // Right and Left step through the table, from the box too, and stop at its ends.
        QTest::keyClick(dialog.Edit(), Qt::Key_Right);
        QCOMPARE(dialog.Position(), 10);
        QCOMPARE(dialog.Edit()->text(), QString("1100"));
        QCOMPARE(dialog.Slider()->StepIndex, 10);
        // Twenty Left presses from step 10 go past the start of the table; the position stops at 0
        // and does not go negative.
        for (int k = 0; k < 20; ++k)
            QTest::keyClick(&dialog, Qt::Key_Left);
        QCOMPARE(dialog.Position(), 0);
        QCOMPARE(dialog.NumberText(), QString("100"));
        // SetPosition clamps as well: 1000 becomes 47, the last step, and Right there stays at 47.
        dialog.SetPosition(1000);
        QCOMPARE(dialog.Position(), 47);
        QTest::keyClick(dialog.Edit(), Qt::Key_Right);
        QCOMPARE(dialog.Position(), 47);
        // Enter takes the box without closing; a box that is no number is put back, with a notice.
        dialog.Edit()->setText("2000");
        QTest::keyClick(dialog.Edit(), Qt::Key_Return);
        // 2000 is step 19, taken at once while the dialog stays visible.
        QCOMPARE(dialog.Position(), 19);
        QVERIFY(dialog.isVisible());
        dialog.Edit()->setText("2k");
        QTest::keyClick(dialog.Edit(), Qt::Key_Enter);
        QCOMPARE(dialog.Position(), 19);
        // "2k" is no number: the box goes back to the last accepted 2000, the position stays 19,
        // and the single notice is counted.
        QCOMPARE(dialog.Edit()->text(), QString("2000"));
        QCOMPARE(notices, 1);
        // Escape closes nothing.
        QTest::keyClick(dialog.Edit(), Qt::Key_Escape);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // The slider: dragging and letting go show the step under the thumb.
        dialog.Slider()->SetStepIndex(30);
        SendMessage(&dialog, CDPIValueSettingDlg::kSliderId, 30, NotifyValue);
        QCOMPARE(dialog.Position(), 30);
        QCOMPARE(dialog.Edit()->text(), QString::number(50 * CurrentDpiTables().DpiValueTable(30)));
        // Cancel leaves the field alone; OK stores the step.
        dialog.reject();
        QCOMPARE(field.GaugeValue, 9);
        // A second dialog on the same field: Confirm stores step 12 into the field's gauge and
        // ends with kIdOk.
        CDPIValueSettingDlg again(&field, CurrentDpiTables().Values());
        again.OnInitDialog();
        again.SetPosition(12);
        again.Confirm();
        QCOMPARE(field.GaugeValue, 12);
        QCOMPARE(again.result(), int(kIdOk));
    }

    // Each sensor's table has its own lowest and highest DPI, shown joined by an en dash after the
    // label text at index 482.
    void dpiValueDialogShowsTheSensorsRange_data()
    {
        QTest::addColumn<int>("sensor");
        QTest::addColumn<QString>("range");
        QTest::newRow("3104") << 0x3104 << QString("100 \u2013 8000");
        QTest::newRow("3212") << 0x3212 << QString("200 \u2013 4800");
        QTest::newRow("3395") << 0x3395 << QString("50 \u2013 26000");
    }

    void dpiValueDialogShowsTheSensorsRange()
    {
        QFETCH(int, sensor);
        QFETCH(QString, range);
        auto dlg = StartWithMouse();
        // Rebuilding for the row's sensor is checked through TableSensor before the window is
        // refreshed and the dialog is opened.
        RebuildDpiTables(static_cast<std::uint16_t>(sensor));
        QCOMPARE(int(CurrentDpiTables().TableSensor()), sensor);
        dlg->ApplyProfileToWindow();
        QString shown;
        harness_->answer = [&](QDialog& dialog) {
            auto* value = dynamic_cast<CDPIValueSettingDlg*>(&dialog);
            if (!value)
                return 1;
            value->OnInitDialog();
            shown = value->RangeText();
            value->reject();
            return value->result();
        };
        Click(dlg.get(), dlg->GetControl(3302)->Rect.ToQRect().center());
        QCOMPARE(shown, Text(482) + range);
        // With an empty label the comparison above would test only the range, so the label's text
        // is required to be non-empty.
        QVERIFY(!Text(482).isEmpty());
    }

    // With the field on step 20 of 0x3104: a typed value that is exactly a step, blank, or no
    // number gets no note; others name what they become: 1050 goes up to 1100, 4100 to 4500,
    // anything under 100 to 100 and anything over 8000 to 8000.
    void typedNumberNamesItsStep_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("becomes"); // the DPI it is set to; 0: no line, the box keeps it
        QTest::newRow("a step") << "1000" << 0;
        QTest::newRow("a step with spaces") << " 4 000 " << 0;
        QTest::newRow("between steps goes up") << "1050" << 1100;
        QTest::newRow("into a wider gap") << "4100" << 4500;
        QTest::newRow("above the table") << "9000" << 8000;
        QTest::newRow("huge") << "99999999999999999999" << 8000;
        QTest::newRow("below the first") << "50" << 100;
        QTest::newRow("zero") << "0" << 100;
        QTest::newRow("negative") << "-250" << 100;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letters") << "fast" << 0;
    }

    void typedNumberNamesItsStep()
    {
        QFETCH(QString, typed);
        QFETCH(int, becomes);
        RebuildDpiTables(0x3104);
        CDPIValueShowControl field(nullptr, 3300, UiRect(0, 0, 7, 132), 48, 0, 0);
        field.GaugeValue = 20;
        CDPIValueSettingDlg dialog(&field, CurrentDpiTables().Values());
        int notices = 0;
        dialog.RunNotice = [&](QDialog&) {
            ++notices;
            return 1;
        };
        dialog.OnInitDialog();
        QCOMPARE(dialog.StepNoteText(), QString());
        dialog.Edit()->clear();
        // keyClicks types one character at a time, so the note is built as it would be while a
        // user types.
        QTest::keyClicks(dialog.Edit(), typed);
        // Said while typing, before Enter or OK takes it.
        QCOMPARE(dialog.StepNoteText(), becomes ? Text(483) + QString::number(becomes) : QString());
        // Return takes the box: the note is cleared and, for a value between or beyond steps, the
        // box shows the step's DPI instead of what was typed.
        QTest::keyClick(dialog.Edit(), Qt::Key_Return);
        QCOMPARE(dialog.StepNoteText(), QString());
        if (becomes)
            QCOMPARE(dialog.Edit()->text(), QString::number(becomes));
        // Only what is no number has a notice of its own.
        QCOMPARE(notices, typed == "fast" ? 1 : 0);
        dialog.reject();
    }

    void dpiValueDialogWithAStepPastTheTable()
    {
        // A profile read from a file may hold a step the sensor does not have.
        RebuildDpiTables(0x3104);
        // Step 400 lies past this table's 48 steps; the dialog clamps it to 47 and shows that
        // step's 8000.
        CDPIValueShowControl field(nullptr, 3300, UiRect(0, 0, 7, 132), 48, 0, 0);
        field.GaugeValue = 400;
        CDPIValueSettingDlg dialog(&field, CurrentDpiTables().Values());
        dialog.OnInitDialog();
        QCOMPARE(dialog.Position(), 47);
        QCOMPARE(dialog.NumberText(), QString("8000"));
        dialog.reject();
    }

    // Each row names the desktop, the program placed on PATH and whether it can start; notice is
    // the index of the text expected in the notice, 287 when no panel for the desktop is found and
    // 288 when the found one fails to start.
    void systemMouseSettingsButton_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("installed"); // the panel program put on PATH; empty for none
        QTest::addColumn<bool>("runnable");
        QTest::addColumn<int>("notice"); // 0: none
        QTest::newRow("Xfce with its panel") << "XFCE" << "xfce4-mouse-settings" << true << 0;
        QTest::newRow("KDE with kcmshell6") << "KDE" << "kcmshell6" << true << 0;
        QTest::newRow("GNOME without its panel") << "GNOME" << "" << true << 287;
        QTest::newRow("MATE with only another desktop's panel") << "MATE" << "gnome-control-center" << true << 287;
        QTest::newRow("a panel that cannot start") << "LXQt" << "lxqt-config-input" << false << 288;
    }

    void systemMouseSettingsButton()
    {
        QFETCH(QString, desktop);
        QFETCH(QString, installed);
        QFETCH(bool, runnable);
        QFETCH(int, notice);
        // The temporary directory becomes the whole of PATH, so the only settings program that can
        // be found is the fake one written here.
        QTemporaryDir bin;
        const QString marker = bin.path() + "/started";
        if (!installed.isEmpty()) {
            QFile script(bin.path() + "/" + installed);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // An interpreter that does not exist makes a program that cannot be started. The
            // marker is renamed into place, so whoever sees it also sees what it says.
            const QByteArray m = marker.toUtf8();
            // A runnable fake writes its arguments to a part file and moves it onto the marker, so
            // the test learns both that it ran and with which arguments.
            script.write(runnable ? "#!/bin/sh\necho \"$@\" > '" + m + ".part' && /bin/mv '" + m + ".part' '" + m + "'\n"
                                  : QByteArray("#!/nonexistent/interpreter\n"));
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        ScopedEnv path("PATH", bin.path().toUtf8());
        ScopedEnv current("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        // DESKTOP_SESSION is emptied so a value from the machine running the test does not reach
        // the window.
        ScopedEnv session("DESKTOP_SESSION", "");

        // No backend is given: this button needs no mouse, only the page that shows it.
        auto dlg = harness_->Start(nullptr);
        // Clicking the kHeaderSystem header brings up the page that holds the system mouse
        // settings button.
        Click(dlg.get(), dlg->GetControl(kHeaderSystem)->Rect.ToQRect().center());
        dlg->repaint();
        QVERIFY(dlg->GetControl(kIdSystemMouseSettings)->IsDisplayed());
        Click(dlg.get(), dlg->GetControl(kIdSystemMouseSettings)->Rect.ToQRect().center());
        if (notice == 0) {
            QVERIFY(harness_->notices.empty());
            // The marker is polled for until it appears; KDE's tool is expected to get kcm_mouse
            // as its argument and the other programs none.
            QTRY_VERIFY(QFileInfo::exists(marker));
            QFile started(marker);
            QVERIFY(started.open(QIODevice::ReadOnly));
            QCOMPARE(started.readAll().trimmed(), desktop == "KDE" ? QByteArray("kcm_mouse") : QByteArray());
        } else {
            QCOMPARE(harness_->notices, QStringList{Text(notice)});
            // A short wait gives any program that did start time to leave the marker, so its
            // absence shows that none ran.
            QTest::qWait(50);
            QVERIFY(!QFileInfo::exists(marker));
        }
    }
};

// QTEST_MAIN supplies main: it creates the application object and runs the private slots, with
// init and cleanup around each test function.
QTEST_MAIN(TestSettingsPages)
#include "test_settings_pages.moc"
