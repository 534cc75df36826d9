// SPDX-License-Identifier: GPL-2.0-or-later
// Button assignment in the real main window against the simulated mouse: every row of the
// function list and its sub-lists gives its name and code and reaches the mouse as the device
// commands compute it; the lists' places, hover and closing rules; the left-click rule; the
// fire-key and key-combination dialogs; macros; the button-number highlight; and bad conditions
// (a list opened over another, a stale report of a closed list, a choice for a missing combo, a
// combo chosen during an apply).

#include "main_window_rig.h"

#include "core/process_values.h"
#include "gui/buttons/fire_key_dlg.h"
#include "gui/buttons/function_list_popup.h"
#include "gui/buttons/function_table.h"
#include "gui/buttons/shortcut_dlg.h"
#include "gui/window_messages.h"
#include "data/macro_capacity.h"
#include "macros/macro_model.h"
#include "resources/init_resources.h"
#include "sim_backend.h"
#include "ui/check_button.h"
#include "ui/combo_button.h"
#include "ui/skin_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <optional>

using namespace vexmo;
using namespace vexmo::test;

namespace {

constexpr std::uint32_t kCombo1 = 2013;
constexpr std::uint32_t kCombo2 = 2014;
constexpr std::uint32_t kCombo3 = 2015;
constexpr std::uint32_t kCombo4 = 2016;

CComboButton* Combo(CVexmoDlg& dlg, std::uint32_t id)
{
    return dynamic_cast<CComboButton*>(dlg.GetControl(id));
}

QPoint Centre(const UiRect& rect)
{
    return rect.ToQRect().center();
}

void Click(QWidget* window, const QPoint& point)
{
    // Qt drops a move to where the pointer already is: come from the next pixel.
    QTest::mouseMove(window, point + QPoint(1, 0));
    QTest::mouseMove(window, point);
    QTest::mousePress(window, Qt::LeftButton, {}, point);
    QTest::mouseRelease(window, Qt::LeftButton, {}, point);
}

// A click straight into a dialog's mouse handlers: on the offscreen platform a move without a
// button goes to whichever window the platform finds at that place, which may be the one below.
void ClickInside(CDlgBase& dialog, const QPoint& point)
{
    dialog.OnMouseMove(0, point);
    dialog.OnLButtonDown(kMkLButton, point);
    dialog.OnLButtonUp(0, point);
}

// Opens the function list of a combo the way the user does.
CFunctionListBase* OpenFor(CVexmoDlg& dlg, std::uint32_t comboId)
{
    Click(&dlg, Centre(Combo(dlg, comboId)->Rect));
    return dlg.OpenList(FunctionListKind::Main);
}

void HoverRow(CMenuListPopup* list, int rowId)
{
    list->HandleMouseMove(Centre(list->Rows()[static_cast<std::size_t>(rowId - 1)].Rect));
}

void ChooseRow(CMenuListPopup* list, int rowId)
{
    const QPoint at = Centre(list->Rows()[static_cast<std::size_t>(rowId - 1)].Rect);
    list->HandleMouseMove(at);
    list->HandleLButtonDown(at);
    list->HandleLButtonUp(at);
}

QString Text(int n)
{
    return QString::fromStdU16String(LanguageTexts[n]);
}

const KeySlot& Slot(int slot)
{
    return CurrentProfile()->KeySlots[static_cast<std::size_t>(slot)];
}

// A key event as X11 or Wayland delivers it: key code (evdev + 8) and keysym.
void SendKey(QWidget* to, QEvent::Type type, quint32 keycode, quint32 keysym)
{
    QKeyEvent event(type, 0, {}, keycode, keysym, 0);
    QApplication::sendEvent(to, &event);
}

void TapKey(QWidget* to, quint32 keycode, quint32 keysym)
{
    SendKey(to, QEvent::KeyPress, keycode, keysym);
    SendKey(to, QEvent::KeyRelease, keycode, keysym);
}

} // namespace

class TestButtonAssignment : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindowRig> harness_;
    std::unique_ptr<SimMouse> mouse_;
    std::unique_ptr<SimHidBackend> backend_;

    std::unique_ptr<CVexmoDlg> StartWithMouse(int w = 1920, int h = 1080)
    {
        auto dlg = harness_->Start(backend_.get(), w, h);
        if (!MainWindowRig::Settle(*dlg))
            qWarning("the start's apply did not run");
        mouse_->ClearLog();
        return dlg;
    }

    // Waits for the apply a change armed.
private slots:
    void initTestCase() { InitResources(); }

    void init()
    {
        harness_ = std::make_unique<MainWindowRig>();
        mouse_ = std::make_unique<SimMouse>();
        backend_ = std::make_unique<SimHidBackend>(*mouse_);
    }

    void cleanup()
    {
        // The lists are top-level windows: none may outlive its test.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<CMenuListPopup*>(w))
                w->close();
        }
        QTest::qWait(1);
        harness_.reset();
    }

    void everyRowGivesItsNameAndCode_data()
    {
        QTest::addColumn<int>("mainRow");
        QTest::addColumn<int>("subRow"); // 0: the main list's own row
        // The name: language text `text`, then `suffix`.
        QTest::addColumn<int>("text");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("code");
        auto row = [](const char* tag, int mainRow, int subRow, int text, QByteArray code, QString suffix = {}) {
            QTest::newRow(tag) << mainRow << subRow << text << suffix << code;
        };
        row("left click", 1, 0, 20, QByteArray("\x10\x01\x00", 3));
        row("right click", 2, 0, 21, QByteArray("\x10\x02\x00", 3));
        row("middle click", 3, 0, 22, QByteArray("\x10\x04\x00", 3));
        row("forward (fifth button)", 4, 0, 23, QByteArray("\x10\x10\x00", 3));
        row("back (fourth button)", 5, 0, 24, QByteArray("\x10\x08\x00", 3));
        row("fire key 50, 3", 8, 0, 27, QByteArray("\x30\x32\x03", 3));
        row("disabled", 15, 0, 34, QByteArray("\x00\x00\x00", 3));
        row("DPI up", 6, 1, 40, QByteArray("\x40\x02\x00", 3));
        row("DPI down", 6, 2, 41, QByteArray("\x40\x03\x00", 3));
        row("DPI cycle", 6, 3, 42, QByteArray("\x40\x01\x00", 3));
        const char* media[] = {"\x83\x01", "\xB6\x00", "\xB5\x00", "\xB7\x00", "\xCD\x00",
                               "\xE2\x00", "\xE9\x00", "\xEA\x00", "\x8A\x01", "\x92\x01"};
        for (int k = 0; k < 10; ++k)
            row(qPrintable(QString("multimedia row %1").arg(k + 1)), 11, k + 1, 45 + k,
                QByteArray("\x80", 1) + QByteArray(media[k], 2));
        const char office[][3] = {"\x01\x06", "\x01\x19", "\x01\x1B", "\x01\x04", "\x01\x11",
                                  "\x01\x16", "\x01\x13", "\x08\x08", "\x01\x1D"};
        for (int k = 0; k < 9; ++k)
            row(qPrintable(QString("office row %1").arg(k + 1)), 12, k + 1, 60 + k,
                QByteArray("\x70", 1) + QByteArray(office[k], 2));
        const char window[][4] = {"\x80\x94\x01", "\x70\x04\x3D", "\x70\x08\x07",
                                  "\x70\x08\x15", "\x70\x08\x51", "\x70\x08\x52"};
        for (int k = 0; k < 6; ++k)
            row(qPrintable(QString("window management row %1").arg(k + 1)), 13, k + 1, 75 + k,
                QByteArray(window[k], 3));
        // DPI lock: "200" .. "1200", named text 36, "-" and the number.
        for (int n = 1; n <= 11; ++n)
            row(qPrintable(QString("DPI lock row %1").arg(n)), 14, n, 36,
                QByteArray("\x50", 1) + char(n) + QByteArray(1, '\0'), "-" + QString::number(100 + 100 * n));
    }

    void everyRowGivesItsNameAndCode()
    {
        QFETCH(int, mainRow);
        QFETCH(int, subRow);
        QFETCH(int, text);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, code);
        auto dlg = StartWithMouse();
        const QString name = Text(text) + suffix;
        const ProfileRecord before = *CurrentProfile();
        const std::uint8_t sequence = dlg->Link()->SequenceNumber;
        const int applies = dlg->ApplyCount;

        CFunctionListBase* list = OpenFor(*dlg, kCombo2);
        QVERIFY(list);
        QVERIFY(Combo(*dlg, kCombo2)->HeldOpen);
        if (subRow == 0) {
            ChooseRow(list, mainRow);
        } else {
            HoverRow(list, mainRow);
            CFunctionListBase* sub = nullptr;
            for (const FunctionListInfo& info : SubLists()) {
                if (auto* open = dlg->OpenList(info.Kind))
                    sub = open;
            }
            QVERIFY(sub);
            ChooseRow(sub, subRow);
        }
        // The button carries the choice, every list has gone, the combo shows it.
        QCOMPARE(QString::fromStdU16String(Slot(1).KeyName), name);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(Slot(1).KeyValue.data()), 3), code);
        QCOMPARE(Combo(*dlg, kCombo2)->ValueText, name);
        QVERIFY(!Combo(*dlg, kCombo2)->HeldOpen);
        QVERIFY(!dlg->OpenList(FunctionListKind::Main));
        for (const FunctionListInfo& info : SubLists())
            QVERIFY(!dlg->OpenList(info.Kind));
        // 20 ms later the mouse has what the device commands compute for the key group.
        QVERIFY(MainWindowRig::Applied(*dlg, applies));
        QCOMPARE(LoggedReports(*mouse_), ExpectedReports(sequence, before, *CurrentProfile(), DirtyGroups{1, 0, 0, 0}));
        QCOMPARE(LoggedReports(*mouse_).empty(), Slot(1).KeyValue == before.KeySlots[1].KeyValue);
    }

    void listsStandBesideTheirCombo_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<QPoint>("windowAt"); // (-1, -1): where the window starts
        QTest::addColumn<QList<QRect>>("workAreas"); // empty: the whole screen
        QTest::addColumn<bool>("movedUp");
        const QPoint start(-1, -1);
        QTest::newRow("scale 1") << 1920 << 1080 << start << QList<QRect>() << false;
        QTest::newRow("scale 2") << 3840 << 2160 << start << QList<QRect>() << false;
        QTest::newRow("scale 1, near the bottom") << 1920 << 1080 << QPoint(396, 700) << QList<QRect>() << true;
        QTest::newRow("scale 2, near the bottom") << 3840 << 2160 << QPoint(793, 1500) << QList<QRect>() << true;
        // A bottom panel: the list ends above it, although the screen goes on.
        QTest::newRow("above a bottom panel") << 1920 << 1080 << QPoint(396, 560)
                                              << QList<QRect>{QRect(0, 0, 1920, 1040)} << true;
        // The window on a second, lower screen right of the first: that screen's bottom counts,
        // not the first screen's height compared with the window's absolute top.
        QTest::newRow("on a second screen") << 1920 << 1080 << QPoint(2000, 400)
                                            << QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 800)}
                                            << true;
        QTest::newRow("on a second screen below") << 1920 << 1080 << QPoint(200, 1500)
                                                  << QList<QRect>{QRect(0, 0, 1920, 1080), QRect(0, 1080, 1920, 1080)}
                                                  << false;
    }

    void listsStandBesideTheirCombo()
    {
        QFETCH(int, screenWidth);
        QFETCH(int, screenHeight);
        QFETCH(QPoint, windowAt);
        QFETCH(QList<QRect>, workAreas);
        QFETCH(bool, movedUp);
        harness_->workAreas.assign(workAreas.begin(), workAreas.end());
        auto dlg = harness_->Start(nullptr, screenWidth, screenHeight);
        if (windowAt.x() >= 0)
            dlg->move(windowAt);
        QRect area(0, 0, screenWidth, screenHeight);
        for (const QRect& r : workAreas) {
            if (r.contains(dlg->frameGeometry().center()))
                area = r;
        }
        const float s = UiScale;
        const CComboButton* combo = Combo(*dlg, 2017);
        CFunctionListBase* list = OpenFor(*dlg, 2017);
        QVERIFY(list);

        // The list: 161 right of the combo's left edge, 20 above its bottom, or moved up just
        // enough for all of it to stay in the work area.
        const QSize listSize(int(162 * s), int((15 * 22 + 1) * s));
        QCOMPARE(list->size(), listSize);
        const QPoint designed = dlg->mapToGlobal(QPoint(combo->Rect.left + int(161 * s), combo->Rect.bottom - int(20 * s)));
        const QRect placed = list->geometry();
        QCOMPARE(placed.left(), designed.x());
        QCOMPARE(placed.top() != designed.y(), movedUp);
        QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("list %1,%2 %3x%4")
                                                       .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
        if (movedUp)
            QCOMPARE(placed.bottom(), area.bottom());
        // Rows of 22 from the top, 1 to 161 across.
        QCOMPARE(list->Rows()[2].Rect, UiRect(int(1 * s), int(44 * s), int(161 * s), int(66 * s)));

        // Each sub-list: 161 right of the combo's right edge, at its own height, moved up only
        // as far as it must to stay in the work area.
        struct Sub {
            int row;
            FunctionListKind kind;
            int below, movedUp, rows;
        };
        const Sub subs[] = {
            {6, FunctionListKind::DpiFunctions, 102, 118, 3}, {11, FunctionListKind::Multimedia, 213, 89, 10},
            {12, FunctionListKind::Office, 235, 110, 9},      {13, FunctionListKind::WindowsManage, 257, 176, 6},
            {14, FunctionListKind::DpiLock, 296, 118, 11},
        };
        const int listTop = dlg->mapFromGlobal(placed.topLeft()).y();
        for (const Sub& sub : subs) {
            HoverRow(list, sub.row);
            CFunctionListBase* open = dlg->OpenList(sub.kind);
            QVERIFY(open);
            const int subTop = movedUp ? listTop + int(sub.movedUp * s) : combo->Rect.bottom + int(sub.below * s);
            const QPoint at = dlg->mapToGlobal(QPoint(combo->Rect.right + int(161 * s), subTop));
            const QSize size(int(162 * s), int((22 * sub.rows + 1) * s));
            QCOMPARE(open->size(), size);
            QCOMPARE(open->x(), at.x());
            QCOMPARE(open->y(), std::min(at.y(), area.bottom() + 1 - size.height()));
            QVERIFY(area.contains(open->geometry()));
            QCOMPARE(open->PopupParam, int(2017));
        }
    }

    void hoverOpensOneSubListAtATime()
    {
        auto dlg = harness_->Start(nullptr);
        CFunctionListBase* list = OpenFor(*dlg, kCombo1);
        QVERIFY(list);
        HoverRow(list, 6);
        QPointer<CFunctionListBase> dpi = dlg->OpenList(FunctionListKind::DpiFunctions);
        QVERIFY(dpi);
        // The same sub-list asked again stays the same window.
        list->HandleMouseMove(QPoint(-5, -5));
        HoverRow(list, 6);
        QCOMPARE(dlg->OpenList(FunctionListKind::DpiFunctions), dpi.data());
        // Another one replaces it.
        HoverRow(list, 12);
        QVERIFY(dlg->OpenList(FunctionListKind::Office));
        QVERIFY(!dlg->OpenList(FunctionListKind::DpiFunctions));
        QTRY_VERIFY(dpi.isNull());
        // A row without a sub-list closes every sub-list; the function list stays.
        HoverRow(list, 3);
        QVERIFY(!dlg->OpenList(FunctionListKind::Office));
        QCOMPARE(dlg->OpenList(FunctionListKind::Main), list);
        // A click on a sub-list row chooses nothing and closes nothing.
        ChooseRow(list, 13);
        QVERIFY(dlg->OpenList(FunctionListKind::WindowsManage));
        QCOMPARE(Slot(0).KeyValue, (ByteTriple{0x10, 0x01, 0x00}));
        // A sub-list asked for by a list that is not the open one is refused.
        SendMessage(dlg.get(), kMsgOpenMultimedia, kCombo3, 0);
        QVERIFY(!dlg->OpenList(FunctionListKind::Multimedia));
    }

    void listsCloseWhenTheUserLooksElsewhere()
    {
        auto dlg = harness_->Start(nullptr);
        CComboButton* combo = Combo(*dlg, kCombo1);

        // Losing activation to one of its sub-lists does not close the function list.
        QPointer<CFunctionListBase> list = OpenFor(*dlg, kCombo1);
        QVERIFY(list);
        HoverRow(list, 11);
        QPointer<CFunctionListBase> media = dlg->OpenList(FunctionListKind::Multimedia);
        SendMessage(dlg.get(), kMsgFunctionListClosed, kCombo1, 0);
        QVERIFY(dlg->OpenList(FunctionListKind::Main));
        QVERIFY(combo->HeldOpen);
        // The sub-list losing activation while the mouse is back in the function list: the
        // function list decides.
        list->Tracking = true;
        SendMessage(dlg.get(), kMsgMultimediaClosed, kCombo1, 3);
        QVERIFY(dlg->OpenList(FunctionListKind::Multimedia));
        // Elsewhere: both go and the combo lets go of its look.
        list->Tracking = false;
        SendMessage(dlg.get(), kMsgMultimediaClosed, kCombo1, 3);
        QVERIFY(!dlg->OpenList(FunctionListKind::Multimedia));
        QVERIFY(!dlg->OpenList(FunctionListKind::Main));
        QVERIFY(!combo->HeldOpen);
        QTRY_VERIFY(list.isNull() && media.isNull());

        // A press anywhere else in the program closes the lists even when no activation change
        // is reported (desktops that keep the focus on the main window).
        list = OpenFor(*dlg, kCombo1);
        HoverRow(list, 14);
        QVERIFY(dlg->OpenList(FunctionListKind::DpiLock));
        list->HandleMouseLeave();
        QTest::mousePress(dlg.get(), Qt::LeftButton, {}, QPoint(600, 25));
        QTest::mouseRelease(dlg.get(), Qt::LeftButton, {}, QPoint(600, 25));
        QVERIFY(!dlg->OpenList(FunctionListKind::DpiLock));
        QVERIFY(!dlg->OpenList(FunctionListKind::Main));
        QVERIFY(!combo->HeldOpen);
        QTRY_VERIFY(list.isNull());

        // The list itself losing activation (no sub-list open), and the program losing the focus.
        list = OpenFor(*dlg, kCombo1);
        QVERIFY(list);
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(list.data(), &deactivate);
        QVERIFY(!dlg->OpenList(FunctionListKind::Main));
        QVERIFY(!combo->HeldOpen);
        list = OpenFor(*dlg, kCombo1);
        HoverRow(list, 12);
        list->HandleMouseLeave();
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(!dlg->OpenList(FunctionListKind::Main));
        QVERIFY(!dlg->OpenList(FunctionListKind::Office));
        QTRY_VERIFY(list.isNull());

        // A press inside a list is not "elsewhere".
        list = OpenFor(*dlg, kCombo1);
        QTest::mousePress(list.data(), Qt::LeftButton, {}, QPoint(5, 2));
        QVERIFY(dlg->OpenList(FunctionListKind::Main));
        QTest::mouseRelease(list.data(), Qt::LeftButton, {}, QPoint(5, 2));
    }

    void escapeClosesTheInnermostList()
    {
        auto dlg = harness_->Start(nullptr);
        CComboButton* combo = Combo(*dlg, kCombo1);
        auto escape = [](QWidget* to) {
            QTest::keyClick(to, Qt::Key_Escape);
        };

        // In a sub-list: that sub-list goes, the function list stays; in the function list: it
        // goes and the combo lets go.
        QPointer<CFunctionListBase> list = OpenFor(*dlg, kCombo1);
        QVERIFY(list);
        HoverRow(list, 11);
        QPointer<CFunctionListBase> media = dlg->OpenList(FunctionListKind::Multimedia);
        QVERIFY(media);
        escape(media.data());
        QVERIFY(!dlg->OpenList(FunctionListKind::Multimedia));
        QCOMPARE(dlg->OpenList(FunctionListKind::Main), list.data());
        QVERIFY(combo->HeldOpen);
        escape(list.data());
        QVERIFY(!dlg->OpenList(FunctionListKind::Main));
        QVERIFY(!combo->HeldOpen);
        QTRY_VERIFY(list.isNull() && media.isNull());

        // Where the keyboard stayed with the main window: the same, innermost first.
        list = OpenFor(*dlg, kCombo1);
        HoverRow(list, 14);
        QVERIFY(dlg->OpenList(FunctionListKind::DpiLock));
        list->HandleMouseLeave();
        escape(dlg.get());
        QVERIFY(!dlg->OpenList(FunctionListKind::DpiLock));
        QVERIFY(dlg->OpenList(FunctionListKind::Main));
        escape(dlg.get());
        QVERIFY(!dlg->OpenList(FunctionListKind::Main));
        QVERIFY(!combo->HeldOpen);

        // With no list open, Escape still does nothing to the main window.
        escape(dlg.get());
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->result(), 0);
    }

    void aListOpenedOverAnotherReplacesIt()
    {
        auto dlg = harness_->Start(nullptr);
        QPointer<CFunctionListBase> first = OpenFor(*dlg, kCombo1);
        QVERIFY(first);
        HoverRow(first, 6);
        QPointer<CFunctionListBase> firstSub = dlg->OpenList(FunctionListKind::DpiFunctions);
        // The click on another combo: the old lists go, the new one is that combo's.
        QPointer<CFunctionListBase> second = OpenFor(*dlg, kCombo3);
        QVERIFY(second && second != first);
        QCOMPARE(second->ComboId(), kCombo3);
        QVERIFY(!Combo(*dlg, kCombo1)->HeldOpen);
        QVERIFY(Combo(*dlg, kCombo3)->HeldOpen);
        QTRY_VERIFY(first.isNull() && firstSub.isNull());
        QVERIFY(second);

        // A late deactivation of a list already dismissed never closes its successor.
        QPointer<CFunctionListBase> third = OpenFor(*dlg, kCombo4);
        QVERIFY(second && second->Dismissed());
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(second.data(), &deactivate);
        QVERIFY(dlg->OpenList(FunctionListKind::Main) == third.data());
        QVERIFY(Combo(*dlg, kCombo4)->HeldOpen);
    }

    void choicesForCombosThatCannotTakeThem()
    {
        auto dlg = StartWithMouse();
        const ProfileRecord before = *CurrentProfile();
        FunctionChoice choice{u"Middle click", 0x10, 0x04, 0x00};
        // No such control: nothing changes, nothing is armed.
        SendMessage(dlg.get(), kMsgFunctionChosen, 2099, reinterpret_cast<LParam>(&choice));
        QVERIFY(*CurrentProfile() == before);
        QVERIFY(!dlg->IsTimerRunning(kTimerApply));
        // No record.
        SendMessage(dlg.get(), kMsgDpiLockChosen, kCombo2, 0);
        QVERIFY(*CurrentProfile() == before);
        // A hidden button's combo has no key slot: its choice is shown but not stored.
        SendMessage(dlg.get(), kMsgFunctionChosen, 2019, reinterpret_cast<LParam>(&choice));
        QVERIFY(*CurrentProfile() == before);
        QTest::qWait(60);
        QVERIFY(MainWindowRig::Sent(*dlg));
        QVERIFY(mouse_->Log().empty());
    }

    void oneButtonAlwaysKeepsTheLeftClick_data()
    {
        QTest::addColumn<bool>("secondLeftClick"); // button 2 clicks left as well
        QTest::addColumn<int>("row");              // chosen for button 1
        QTest::addColumn<bool>("undone");
        QTest::newRow("only left click, right click chosen") << false << 2 << true;
        QTest::newRow("only left click, disabled chosen") << false << 15 << true;
        QTest::newRow("only left click, left click chosen again") << false << 1 << false;
        QTest::newRow("two left clicks, right click chosen") << true << 2 << false;
    }

    void oneButtonAlwaysKeepsTheLeftClick()
    {
        QFETCH(bool, secondLeftClick);
        QFETCH(int, row);
        QFETCH(bool, undone);
        auto dlg = StartWithMouse();
        if (secondLeftClick) {
            const int applies = dlg->ApplyCount;
            ChooseRow(OpenFor(*dlg, kCombo2), 1);
            QVERIFY(MainWindowRig::Applied(*dlg, applies));
            mouse_->ClearLog();
        }
        const ProfileRecord before = *CurrentProfile();
        const std::uint8_t sequence = dlg->Link()->SequenceNumber;
        const int applies = dlg->ApplyCount;
        ChooseRow(OpenFor(*dlg, kCombo1), row);

        if (undone) {
            // Left click is back on the button, under its name; nothing is armed for the mouse;
            // the notice comes 100 ms later.
            QCOMPARE(Slot(0).KeyValue, (ByteTriple{0x10, 0x01, 0x00}));
            QCOMPARE(QString::fromStdU16String(Slot(0).KeyName), Text(20));
            QCOMPARE(Combo(*dlg, kCombo1)->ValueText, Text(20));
            QVERIFY(!dlg->IsTimerRunning(kTimerApply));
            QVERIFY(dlg->IsTimerRunning(kTimerLeftClickNotice));
            QVERIFY(harness_->notices.empty());
            QTRY_COMPARE(harness_->notices.size(), qsizetype(1));
            QCOMPARE(harness_->notices.front(), Text(151));
            QVERIFY(!dlg->IsTimerRunning(kTimerLeftClickNotice));
            QTest::qWait(60);
            QVERIFY(MainWindowRig::Sent(*dlg));
            QVERIFY(mouse_->Log().empty());
            QCOMPARE(dlg->ApplyCount, applies);
        } else {
            QVERIFY(MainWindowRig::Applied(*dlg, applies));
            QVERIFY(harness_->notices.empty());
            QCOMPARE(LoggedReports(*mouse_),
                     ExpectedReports(sequence, before, *CurrentProfile(), DirtyGroups{1, 0, 0, 0}));
        }
    }

    void fireKeyDialog_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("assigned");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QList<int>>("notices");
        QTest::addColumn<QString>("intervalShown"); // after OK
        QTest::addColumn<QString>("countShown");
        auto row = [](const char* tag, QString i, QString c, bool ok, QByteArray code, QList<int> n, QString is,
                      QString cs) { QTest::newRow(tag) << i << c << ok << code << n << is << cs; };
        row("50 and 0", "50", "0", true, QByteArray("\x30\x32\x00", 3), {}, "50", "0");
        row("smallest interval, largest count", "5", "255", true, QByteArray("\x30\x05\xFF", 3), {}, "5", "255");
        row("interval 4 refused", "4", "0", false, {}, {174}, "4", "0");
        row("empty interval refused", "", "", false, {}, {174}, "", "");
        row("interval 300 brought back to 255", "300", "1", false, {}, {174}, "255", "1");
        row("count 256 brought back to 255", "20", "256", false, {}, {176}, "20", "255");
        row("huge interval", "99999999999999", "0", false, {}, {174}, "255", "0");
        row("letters are taken out", "5x0", "-3", true, QByteArray("\x30\x32\x03", 3), {175, 175}, "50", "3");
    }

    void fireKeyDialog()
    {
        QFETCH(QString, interval);
        QFETCH(QString, count);
        QFETCH(bool, assigned);
        QFETCH(QByteArray, code);
        QFETCH(QList<int>, notices);
        QFETCH(QString, intervalShown);
        QFETCH(QString, countShown);
        // The button's name is text 26 without a trailing "+".
        const std::u16string fireKey = LanguageTexts[26];
        LanguageTexts.Set(26, fireKey + u"+");
        auto dlg = StartWithMouse();
        const ProfileRecord before = *CurrentProfile();
        const int applies = dlg->ApplyCount;
        bool ran = false;
        bool stayedOpen = false;
        harness_->answer = [&](QDialog& dialog) {
            auto* fire = dynamic_cast<CFireKeyDlg*>(&dialog);
            if (!fire)
                return 1;
            ran = true;
            fire->OnInitDialog();
            // OK's own look at the numbers is what is tested here; the 100 ms watch has its own test.
            fire->KillTimer(CFireKeyDlg::kLimitTimer);
            // Typed as the user types, field by field.
            for (auto [edit, text] : {std::pair{fire->IntervalEdit(), interval}, std::pair{fire->CountEdit(), count}}) {
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Backspace);
                QTest::keyClicks(edit, text);
            }
            QTest::qWait(5); // the digits-only notice follows the edit
            // Enter and Escape close nothing.
            QTest::keyClick(fire->IntervalEdit(), Qt::Key_Return);
            QTest::keyClick(fire, Qt::Key_Escape);
            if (!fire->isVisible())
                return 0;
            fire->Confirm();
            stayedOpen = fire->isVisible();
            [&] {
                QCOMPARE(fire->IntervalEdit()->text(), intervalShown);
                QCOMPARE(fire->CountEdit()->text(), countShown);
            }();
            return fire->result();
        };
        ChooseRow(OpenFor(*dlg, kCombo2), 7);
        QVERIFY(!dlg->OpenList(FunctionListKind::Main));
        QTRY_VERIFY(ran);
        LanguageTexts.Set(26, fireKey);

        QList<int> shown;
        for (const QString& n : harness_->notices) {
            for (int t : {174, 175, 176})
                if (n == Text(t))
                    shown << t;
        }
        QCOMPARE(shown, notices);
        QCOMPARE(stayedOpen, !assigned);
        if (assigned) {
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(Slot(1).KeyValue.data()), 3), code);
            QCOMPARE(Slot(1).KeyName, fireKey);
            QVERIFY(MainWindowRig::Applied(*dlg, applies));
            QCOMPARE(mouse_->Log().size(), std::size_t(1));
        } else {
            QVERIFY(*CurrentProfile() == before);
            QTest::qWait(40);
            QVERIFY(MainWindowRig::Sent(*dlg));
            QVERIFY(mouse_->Log().empty());
        }
    }

    void fireKeyNumbersAreWatchedWhileTyping()
    {
        CFireKeyDlg dialog(nullptr);
        int notices = 0;
        dialog.RunNotice = [&](QDialog&) {
            ++notices;
            return 1;
        };
        dialog.OnInitDialog();
        dialog.IntervalEdit()->setText("700");
        // The 100 ms watch brings it back without OK.
        QTRY_COMPARE(dialog.IntervalEdit()->text(), QString("255"));
        QCOMPARE(notices, 1);
        dialog.reject();
    }

    void keyCombinationDialog_data()
    {
        QTest::addColumn<QList<int>>("boxes");    // ticked, in this order
        QTest::addColumn<QList<quint32>>("keys"); // key codes, with the keysyms below
        QTest::addColumn<QList<quint32>>("keysyms");
        QTest::addColumn<QString>("text"); // empty: nothing reported
        QTest::addColumn<QByteArray>("code");
        using Codes = QList<quint32>;
        auto row = [](const char* tag, QList<int> boxes, Codes keys, Codes syms, QString text, QByteArray code) {
            QTest::newRow(tag) << boxes << keys << syms << text << code;
        };
        const int ctrl = 2006, alt = 2007, shift = 2008, win = 2009, none = 2005;
        row("Ctrl+Shift+C", {shift, ctrl}, {54}, {'c'}, "Ctrl+Shift+C", QByteArray("\x70\x03\x06", 3));
        row("Alt alone", {alt}, {}, {}, "Alt", QByteArray("\x70\x04\x00", 3));
        row("left Shift does not replace C", {}, {54, 50}, {'c', 0xFFE1}, "C", QByteArray("\x70\x00\x06", 3));
        row("F5", {}, {71}, {0xFFC2}, "F5", QByteArray("\x70\x00\x3E", 3));
        row("nothing", {}, {}, {}, "", {});
        row("right Alt is not captured", {}, {108}, {0xFFEA}, "", {});
        row("Super+E", {win}, {26}, {'e'}, "Super+E", QByteArray("\x70\x08\x08", 3));
        row("every box and keypad 7", {win, alt, shift, ctrl}, {79}, {0xFFB7}, "Ctrl+Shift+Alt+Super+Num7",
            QByteArray("\x70\x0F\x5F", 3));
        row("the no-modifier box drops the boxes", {ctrl, none}, {54}, {'c'}, "C", QByteArray("\x70\x00\x06", 3));
        row("Escape is a key", {}, {9}, {0xFF1B}, "Esc", QByteArray("\x70\x00\x29", 3));
        row("Enter is a key", {ctrl}, {36}, {0xFF0D}, "Ctrl+Enter", QByteArray("\x70\x01\x28", 3));
        row("a key the mouse cannot send is not captured", {}, {54, 121}, {'c', 0x1008FF12}, "C",
            QByteArray("\x70\x00\x06", 3));
        row("French layout: a at the place of Q", {ctrl}, {24}, {'a'}, "Ctrl+Q", QByteArray("\x70\x01\x14", 3));
    }

    void keyCombinationDialog()
    {
        QFETCH(QList<int>, boxes);
        QFETCH(QList<quint32>, keys);
        QFETCH(QList<quint32>, keysyms);
        QFETCH(QString, text);
        QFETCH(QByteArray, code);
        auto dlg = StartWithMouse();
        const ProfileRecord before = *CurrentProfile();
        const int applies = dlg->ApplyCount;
        bool ran = false;
        bool hookStopped = false;
        harness_->answer = [&](QDialog& dialog) {
            auto* shortcut = dynamic_cast<CShortcutDlg*>(&dialog);
            if (!shortcut)
                return 1;
            ran = true;
            shortcut->OnInitDialog();
            for (int id : boxes)
                ClickInside(*shortcut, Centre(shortcut->GetControl(static_cast<std::uint32_t>(id))->Rect.Intersected(
                                    shortcut->ClientRect())));
            for (int k = 0; k < keys.size(); ++k)
                TapKey(shortcut, keys[k], keysyms[k]);
            // No key closes the dialog.
            if (!shortcut->isVisible())
                return 0;
            ClickInside(*shortcut, Centre(shortcut->GetControl(CShortcutDlg::kOkId)->Rect));
            hookStopped = !shortcut->Hook().IsStarted() && !shortcut->isVisible();
            return 1;
        };
        ChooseRow(OpenFor(*dlg, kCombo4), 10);
        QTRY_VERIFY(ran);
        QVERIFY(hookStopped);
        if (text.isEmpty()) {
            QVERIFY(*CurrentProfile() == before);
            QTest::qWait(40);
            QVERIFY(MainWindowRig::Sent(*dlg));
            QVERIFY(mouse_->Log().empty());
            return;
        }
        QCOMPARE(QString::fromStdU16String(Slot(3).KeyName), text);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(Slot(3).KeyValue.data()), 3), code);
        QCOMPARE(Combo(*dlg, kCombo4)->ValueText, text);
        QVERIFY(MainWindowRig::Applied(*dlg, applies));
        QCOMPARE(mouse_->Log().size(), std::size_t(1));
    }

    void heldModifiersTickTheBoxes_data()
    {
        QTest::addColumn<QList<int>>("boxes");     // ticked by hand first, in this order
        QTest::addColumn<QList<int>>("keys");      // then typed, each with the modifiers below held
        QTest::addColumn<QList<int>>("modifiers");
        QTest::addColumn<QString>("text");         // reported at OK; empty: nothing
        QTest::addColumn<int>("bits");
        const int alt = 2007, win = 2009, none = 2005;
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        auto row = [](const char* tag, QList<int> boxes, QList<int> keys, QList<int> modifiers, QString text,
                      int bits) { QTest::newRow(tag) << boxes << keys << modifiers << text << bits; };
        row("Ctrl+Shift+S", {}, {Qt::Key_S}, {ctrlShift}, "Ctrl+Shift+S", 0x03);
        row("Super+E", {}, {Qt::Key_E}, {int(Qt::MetaModifier)}, "Super+E", 0x08);
        row("Alt+F4", {}, {Qt::Key_F4}, {int(Qt::AltModifier)}, "Alt+F4", 0x04);
        row("a modifier alone captures nothing", {}, {Qt::Key_Control, Qt::Key_Shift}, {0, 0}, "", 0);
        row("a modifier after the key changes nothing", {}, {Qt::Key_S, Qt::Key_Control}, {0, 0}, "S", 0);
        row("a box ticked by hand stays with a plain key", {alt}, {Qt::Key_F5}, {0}, "Alt+F5", 0x04);
        row("held modifiers replace those ticked by hand", {alt, win}, {Qt::Key_S}, {int(Qt::ControlModifier)},
            "Ctrl+S", 0x01);
        row("a plain key after a combination keeps its boxes", {}, {Qt::Key_S, Qt::Key_A},
            {ctrlShift, 0}, "Ctrl+Shift+A", 0x03);
        row("a later combination replaces the earlier", {}, {Qt::Key_S, Qt::Key_A},
            {ctrlShift, int(Qt::AltModifier)}, "Alt+A", 0x04);
        row("held modifiers untick the no-modifier box", {none}, {Qt::Key_S}, {int(Qt::ShiftModifier)}, "Shift+S",
            0x02);
    }

    void heldModifiersTickTheBoxes()
    {
        QFETCH(QList<int>, boxes);
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, modifiers);
        QFETCH(QString, text);
        QFETCH(int, bits);
        // The shipped English texts name the Super key.
        const auto main = harness_->Start(nullptr);
        struct Owner : QWidget, MessageTarget {
            std::optional<FunctionChoice> reported;
            Owner()
            {
                OnMessageNumber(kMsgShortcutResult, [this](WParam, LParam choice) {
                    reported = *reinterpret_cast<const FunctionChoice*>(choice);
                    return LResult(0);
                });
            }
        } owner;
        CShortcutDlg dialog(&owner);
        dialog.OnInitDialog();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (int id : boxes) {
            const UiRect box = dialog.GetControl(static_cast<std::uint32_t>(id))->Rect.Intersected(dialog.ClientRect());
            ClickInside(dialog, QPoint(box.left + 3, box.top));
        }
        for (int k = 0; k < keys.size(); ++k)
            QTest::keyClick(&dialog, Qt::Key(keys[k]), Qt::KeyboardModifiers(modifiers[k]));
        QVERIFY(dialog.isVisible());
        const std::pair<std::uint32_t, int> boxBits[] = {{2006u, 0x01}, {2008u, 0x02}, {2007u, 0x04}, {2009u, 0x08}};
        for (const auto& [id, bit] : boxBits) {
            const auto* box = static_cast<CCheckButton*>(dialog.GetControl(id));
            QCOMPARE(box->Checked, (bits & bit) != 0);
            QVERIFY(!box->Disabled);
        }
        dialog.Confirm();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(owner.reported.has_value(), !text.isEmpty());
        if (owner.reported) {
            QCOMPARE(QString::fromStdU16String(owner.reported->Name), text);
            QCOMPARE(int(owner.reported->P1), bits);
            QVERIFY(owner.reported->P2 != 0);
        }
    }

    void noModifierBoxDisablesTheOthers()
    {
        CShortcutDlg dialog;
        dialog.OnInitDialog();
        auto box = [&](std::uint32_t id) { return static_cast<CCheckButton*>(dialog.GetControl(id)); };
        // Its top row of pixels is inside the window.
        const UiRect none = box(CShortcutDlg::kNoModifiersId)->Rect;
        Click(&dialog, QPoint(none.left + 3, none.top));
        QVERIFY(box(CShortcutDlg::kNoModifiersId)->Checked);
        for (std::uint32_t id : {2006u, 2007u, 2008u, 2009u})
            QVERIFY(box(id)->Disabled);
        Click(&dialog, QPoint(none.left + 3, none.top));
        for (std::uint32_t id : {2006u, 2007u, 2008u, 2009u})
            QVERIFY(!box(id)->Disabled);
        // Closing stops the capture.
        QVERIFY(dialog.Hook().IsStarted());
        Click(&dialog, Centre(dialog.GetControl(CShortcutDlg::kCancelId)->Rect));
        QVERIFY(!dialog.Hook().IsStarted());
        QVERIFY(!dialog.isVisible());
    }

    void macroRowAndTheMacroChoice()
    {
        MacroLocation where;
        QCOMPARE(MainMacroLibrary.AddMacroKey(u"Burst", where), AddResult::Added);
        MacroKey* key = MainMacroLibrary.ItemAt(where)->key.get();
        key->InsertAction(0, MacroAction::Key('A', false));
        key->InsertAction(1, MacroAction::Delay(30));
        key->InsertAction(2, MacroAction::Key('A', true));
        auto dlg = StartWithMouse();
        const ProfileRecord before = *CurrentProfile();
        const std::uint8_t sequence = dlg->Link()->SequenceNumber;
        const int applies = dlg->ApplyCount;

        // The macro row asks for the macro choice and closes the list.
        ChooseRow(OpenFor(*dlg, kCombo2), 9);
        QVERIFY(!dlg->OpenList(FunctionListKind::Main));
        QTest::qWait(1);
        // The choice confirmed for buttons 2 and 3.
        for (std::uint32_t combo : {kCombo2, kCombo3}) {
            SendMessage(dlg.get(), kMsgMacroChoiceRow, combo, 0);
            CurrentMacroSelection = where;
            SendMessage(dlg.get(), kMsgMacroChoiceResult, 0, 0);
        }
        QVERIFY(MainWindowRig::Applied(*dlg, applies));
        const QString name = Text(190) + "Burst";
        for (int slot : {1, 2}) {
            QCOMPARE(QString::fromStdU16String(Slot(slot).KeyName), name);
            QCOMPARE(Slot(slot).KeyValue[0], std::uint8_t(0x90));
            QCOMPARE(Slot(slot).Macro.UsedActions(), 3u);
        }
        // One macro, one download index for both buttons.
        QCOMPARE(Slot(1).KeyValue, Slot(2).KeyValue);
        QCOMPARE(LoggedReports(*mouse_), ExpectedReports(sequence, before, *CurrentProfile(), DirtyGroups{1, 0, 0, 0}));

        // Confirmed with no macro selected: the button is disabled.
        SendMessage(dlg.get(), kMsgMacroChoiceRow, kCombo3, 0);
        CurrentMacroSelection = MacroLocation::None();
        SendMessage(dlg.get(), kMsgMacroChoiceResult, 0, 0);
        QCOMPARE(Slot(2).KeyValue, (ByteTriple{0, 0, 0}));
        QCOMPARE(QString::fromStdU16String(Slot(2).KeyName), Text(34));

        // A macro longer than the mouse takes, as an earlier version's library holds it, is
        // refused with a notice; the button keeps its macro.
        MacroLocation tooLong;
        QCOMPARE(MainMacroLibrary.AddMacroKey(u"Long", tooLong), AddResult::Added);
        MacroKey* longKey = MainMacroLibrary.ItemAt(tooLong)->key.get();
        for (std::size_t n = 0; n <= MaxMouseMacroEvents; ++n)
            longKey->InsertAction(longKey->ActionCount, MacroAction::Key('B', n % 2 == 1));
        harness_->notices.clear();
        SendMessage(dlg.get(), kMsgMacroChoiceRow, kCombo2, 0);
        CurrentMacroSelection = tooLong;
        SendMessage(dlg.get(), kMsgMacroChoiceResult, 0, 0);
        QCOMPARE(harness_->notices, QStringList{Text(472)});
        QCOMPARE(QString::fromStdU16String(Slot(1).KeyName), name);
        QCOMPARE(Slot(1).Macro.UsedActions(), 3u);
        MainMacroLibrary.ClearLibrary();
        CurrentMacroSelection = MacroLocation::None();
    }

    void buttonNumberOnTheMousePicture()
    {
        auto dlg = harness_->Start(nullptr);
        const QImage plain = dlg->RenderClient();
        struct Case {
            std::uint32_t combo;
            int number;
            bool drawn;
        };
        for (const Case& c : {Case{2013, 1, true}, Case{2017, 5, true}, Case{2018, 6, false}}) {
            SendMessage(dlg.get(), kMsgComboNotify, c.combo, NotifyHoverEnter);
            QCOMPARE(dlg->HoverButtonNumber, c.number);
            QCOMPARE(dlg->RenderClient() != plain, c.drawn);
            SendMessage(dlg.get(), kMsgComboNotify, c.combo, NotifyHoverLeave);
            QCOMPARE(dlg->HoverButtonNumber, 0);
            QCOMPARE(dlg->RenderClient(), plain);
        }
    }

    void dialogRowsRunTheirDialogsOnceTheListIsGone()
    {
        auto dlg = harness_->Start(nullptr);
        QStringList ran;
        harness_->answer = [&](QDialog& dialog) {
            ran << dialog.metaObject()->className();
            // Whatever a dialog does, no list is open beneath it.
            if (dlg->OpenList(FunctionListKind::Main))
                ran << "a list was open";
            return 2;
        };
        ChooseRow(OpenFor(*dlg, kCombo2), 7);
        ChooseRow(OpenFor(*dlg, kCombo2), 10);
        ChooseRow(OpenFor(*dlg, kCombo2), 9); // the macro choice comes with the macro manager
        QTRY_COMPARE(ran, (QStringList{"vexmo::CFireKeyDlg", "vexmo::CShortcutDlg"}));
        QCOMPARE(Slot(1).KeyValue, (ByteTriple{0x10, 0x02, 0x00}));
    }

    void comboChosenDuringAnApply()
    {
        auto dlg = StartWithMouse();
        const ProfileRecord before = *CurrentProfile();
        const std::uint8_t sequence = dlg->Link()->SequenceNumber;
        // While the first apply shows its progress window, button 3 gets a new function.
        bool once = false;
        harness_->duringProgress = [&] {
            if (once)
                return;
            once = true;
            ChooseRow(OpenFor(*dlg, kCombo3), 15);
        };
        Click(dlg.get(), Centre(dlg->GetControl(kIdFirstRate)->Rect));
        QTRY_VERIFY(once);
        QTRY_VERIFY_WITH_TIMEOUT(!dlg->IsTimerRunning(kTimerApply) && mouse_->Log().size() == 2, 2000);
        // The rate first, then the button, in two applies.
        ProfileRecord rateOnly = before;
        rateOnly.PollingRateValue = CurrentProfile()->PollingRateValue;
        rateOnly.PollingRateName = CurrentProfile()->PollingRateName;
        std::vector<SimReport> expected = ExpectedReports(sequence, before, rateOnly, DirtyGroups{0, 1, 0, 0});
        const std::vector<SimReport> keys = ExpectedReports(static_cast<std::uint8_t>(sequence + expected.size()),
                                                            rateOnly, *CurrentProfile(), DirtyGroups{1, 0, 0, 0});
        expected.insert(expected.end(), keys.begin(), keys.end());
        QCOMPARE(LoggedReports(*mouse_), expected);
        QCOMPARE(Slot(2).KeyValue, (ByteTriple{0, 0, 0}));
    }
};

QTEST_MAIN(TestButtonAssignment)
#include "test_button_assignment.moc"
