// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard hook: every key event of the program reaches the capturing window once, as a
// Windows virtual-key code with the release bit and the time, held keys repeat as presses, keys
// without a code are left out, and stopping, restarting or losing the window ends the reports.

#include "platform/keyboard_hook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

using namespace vexmo;

namespace {

struct Report {
    std::uintptr_t vk;
    std::intptr_t lParam;
};

// X11 / Wayland key codes and keysyms of the keys used here.
constexpr quint32 kCodeA = 38, kCodeQ = 24, kCodeLeftShift = 50, kCodeRightShift = 62, kCodeKp7 = 79;
constexpr quint32 kCodeF5 = 71, kCodePower = 124;

void Send(QWidget* to, QEvent::Type type, int key, quint32 scanCode, quint32 keysym, bool autoRepeat = false,
          quint64 timestamp = 0, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent event(type, key, modifiers, scanCode, keysym, 0, QString(), autoRepeat);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(to, &event);
}

} // namespace

class TestKeyboardHook : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> window_;
    QWidget* inner_ = nullptr;
    std::vector<Report> reports_;

    CKeyboardHook::Delivery Recorder()
    {
        return [this](std::uintptr_t vk, std::intptr_t l) { reports_.push_back({vk, l}); };
    }

private slots:
    void init()
    {
        window_ = std::make_unique<QWidget>();
        inner_ = new QWidget(window_.get());
        reports_.clear();
    }

    void cleanup() { window_.reset(); }

    void pressesAndReleasesByPlace()
    {
        CKeyboardHook hook;
        QCOMPARE(hook.StartHook(window_.get(), Recorder()), 1);
        QVERIFY(hook.IsStarted());
        // A French layout types 'a' at the place of Q: the code is Q's; the inner widget ignores
        // the key, Qt hands the same event to the window too, and it is reported once.
        Send(inner_, QEvent::KeyPress, Qt::Key_A, kCodeQ, 'a', false, 1000);
        Send(inner_, QEvent::KeyRelease, Qt::Key_A, kCodeQ, 'a', false, 1085);
        QCOMPARE(reports_.size(), std::size_t(2));
        QCOMPARE(reports_[0].vk, std::uintptr_t('Q'));
        QVERIFY(!HookIsRelease(reports_[0].lParam));
        QCOMPARE(HookTimeMs(reports_[0].lParam), 1000u);
        QCOMPARE(reports_[1].vk, std::uintptr_t('Q'));
        QVERIFY(HookIsRelease(reports_[1].lParam));
        QCOMPARE(HookElapsedMs(HookTimeMs(reports_[0].lParam), HookTimeMs(reports_[1].lParam)), 85u);
    }

    void leftRightKeypadAndFallbacks_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("vk");
        QTest::newRow("left Shift") << int(Qt::Key_Shift) << kCodeLeftShift << 0xFFE1u << 0 << 0xA0;
        QTest::newRow("right Shift") << int(Qt::Key_Shift) << kCodeRightShift << 0xFFE2u << 0 << 0xA1;
        QTest::newRow("keypad 7, NumLock on") << int(Qt::Key_7) << kCodeKp7 << 0xFFB7u << int(Qt::KeypadModifier)
                                               << 0x67;
        QTest::newRow("keypad 7, NumLock off") << int(Qt::Key_Home) << kCodeKp7 << 0xFF95u
                                                << int(Qt::KeypadModifier) << 0x24;
        QTest::newRow("F5") << int(Qt::Key_F5) << kCodeF5 << 0xFFC2u << 0 << 0x74;
        // Platforms without native keys (offscreen): Qt's key decides.
        QTest::newRow("no native: C") << int(Qt::Key_C) << 0u << 0u << 0 << int('C');
        QTest::newRow("no native: Shift") << int(Qt::Key_Shift) << 0u << 0u << 0 << 0xA0;
        QTest::newRow("no native: keypad 7") << int(Qt::Key_7) << 0u << 0u << int(Qt::KeypadModifier) << 0x67;
        QTest::newRow("no native: 7") << int(Qt::Key_7) << 0u << 0u << 0 << int('7');
        QTest::newRow("no native: F24") << int(Qt::Key_F24) << 0u << 0u << 0 << 0x87;
        QTest::newRow("no native: exclamation mark") << int(Qt::Key_Exclam) << 0u << 0u << 0 << int('1');
        QTest::newRow("no native: volume up") << int(Qt::Key_VolumeUp) << 0u << 0u << 0 << 0xAF;
    }

    void leftRightKeypadAndFallbacks()
    {
        QFETCH(int, key);
        QFETCH(quint32, scanCode);
        QFETCH(quint32, keysym);
        QFETCH(int, modifiers);
        QFETCH(int, vk);
        CKeyboardHook hook;
        hook.StartHook(window_.get(), Recorder());
        Send(window_.get(), QEvent::KeyPress, key, scanCode, keysym, false, 5, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(reports_.size(), std::size_t(1));
        QCOMPARE(int(reports_[0].vk), vk);
    }

    void heldKeyRepeatsAsPresses()
    {
        CKeyboardHook hook;
        hook.StartHook(window_.get(), Recorder());
        Send(window_.get(), QEvent::KeyPress, Qt::Key_A, kCodeA, 'a', false, 10);
        // X11 repeats a held key as release + press pairs marked as repeats.
        for (quint64 t = 500; t <= 560; t += 30) {
            Send(window_.get(), QEvent::KeyRelease, Qt::Key_A, kCodeA, 'a', true, t);
            Send(window_.get(), QEvent::KeyPress, Qt::Key_A, kCodeA, 'a', true, t);
        }
        Send(window_.get(), QEvent::KeyRelease, Qt::Key_A, kCodeA, 'a', false, 600);
        std::vector<bool> releases;
        for (const Report& r : reports_) {
            QCOMPARE(r.vk, std::uintptr_t('A'));
            releases.push_back(HookIsRelease(r.lParam));
        }
        QCOMPARE(releases, (std::vector<bool>{false, false, false, false, true}));
    }

    void keysWithoutCodeAreLeftOut()
    {
        CKeyboardHook hook;
        hook.StartHook(window_.get(), Recorder());
        Send(window_.get(), QEvent::KeyPress, Qt::Key_PowerOff, kCodePower, 0x1008FF2Au);
        Send(window_.get(), QEvent::KeyPress, Qt::Key_unknown, 0, 0);
        Send(window_.get(), QEvent::KeyPress, 0x0416 /* a Cyrillic letter, no place known */, 0, 0x6C6);
        QVERIFY(reports_.empty());
    }

    void everyWindowOfTheProgramCounts()
    {
        // Keys typed into another window (a field of another dialog) are reported as well.
        QWidget other;
        auto* field = new QLineEdit(&other);
        CKeyboardHook hook;
        hook.StartHook(window_.get(), Recorder());
        QTest::keyClick(field, Qt::Key_C);
        QCOMPARE(reports_.size(), std::size_t(2));
        QCOMPARE(reports_[0].vk, std::uintptr_t('C'));
        QVERIFY(HookIsRelease(reports_[1].lParam));
        // The field still got its key.
        QCOMPARE(field->text(), QString("c"));
    }

    void stopRestartAndTheWindowGoing()
    {
        CKeyboardHook hook;
        QCOMPARE(hook.StopHook(), 0);
        QCOMPARE(hook.StartHook(nullptr, Recorder()), 0);
        QCOMPARE(hook.StartHook(window_.get(), nullptr), 0);
        QVERIFY(!hook.IsStarted());

        QCOMPARE(hook.StartHook(window_.get(), Recorder()), 1);
        QCOMPARE(hook.StopHook(), 1);
        Send(window_.get(), QEvent::KeyPress, Qt::Key_A, kCodeA, 'a');
        QVERIFY(reports_.empty());

        // Started twice: one report per key, to the latest delivery.
        std::vector<Report> other;
        hook.StartHook(window_.get(), Recorder());
        hook.StartHook(window_.get(), [&](std::uintptr_t vk, std::intptr_t l) { other.push_back({vk, l}); });
        Send(window_.get(), QEvent::KeyPress, Qt::Key_A, kCodeA, 'a', false, 1);
        QVERIFY(reports_.empty());
        QCOMPARE(other.size(), std::size_t(1));

        // The capturing window goes: nothing more is delivered on its behalf.
        auto* capturing = new QWidget;
        hook.StartHook(capturing, Recorder());
        delete capturing;
        Send(window_.get(), QEvent::KeyPress, Qt::Key_A, kCodeA, 'a', false, 2);
        QVERIFY(reports_.empty());
    }

    void keysHeldWhenTheFocusLeavesAreReleased_data()
    {
        QTest::addColumn<int>("cause"); // 0 the capturing window, 1 the program, 2 another window
        QTest::addColumn<bool>("released");
        QTest::newRow("the capturing window is deactivated") << 0 << true;
        QTest::newRow("the program loses the focus") << 1 << true;
        QTest::newRow("another window of the program is deactivated") << 2 << false;
    }

    void keysHeldWhenTheFocusLeavesAreReleased()
    {
        QFETCH(int, cause);
        QFETCH(bool, released);
        QWidget other;
        CKeyboardHook hook;
        hook.StartHook(window_.get(), Recorder());
        // Shift and A down, Q tapped: Alt+Tab-like, the focus goes while two keys are held.
        Send(window_.get(), QEvent::KeyPress, Qt::Key_Shift, kCodeLeftShift, 0xFFE1, false, 1000);
        Send(window_.get(), QEvent::KeyPress, Qt::Key_A, kCodeA, 'a', false, 1010);
        Send(window_.get(), QEvent::KeyPress, Qt::Key_Q, kCodeQ, 'q', false, 1020);
        Send(window_.get(), QEvent::KeyRelease, Qt::Key_Q, kCodeQ, 'q', false, 1030);
        reports_.clear();
        auto loseFocus = [&] {
            if (cause == 1) {
                QEvent event(QEvent::ApplicationDeactivate);
                QApplication::sendEvent(qApp, &event);
            } else {
                QEvent event(QEvent::WindowDeactivate);
                QApplication::sendEvent(cause == 0 ? window_.get() : &other, &event);
            }
        };
        loseFocus();
        if (!released) {
            QVERIFY(reports_.empty());
            return;
        }
        // Latest first, each once, no earlier than the last real event.
        QCOMPARE(reports_.size(), std::size_t(2));
        QCOMPARE(reports_[0].vk, std::uintptr_t('A'));
        QCOMPARE(reports_[1].vk, std::uintptr_t(0xA0));
        for (const Report& r : reports_) {
            QVERIFY(HookIsRelease(r.lParam));
            QVERIFY(HookTimeMs(r.lParam) >= 1030u);
        }
        // Nothing is held any more: a second loss reports nothing.
        reports_.clear();
        loseFocus();
        QVERIFY(reports_.empty());
    }

    void deliveryMayStopTheHook()
    {
        CKeyboardHook hook;
        int delivered = 0;
        hook.StartHook(window_.get(), [&](std::uintptr_t, std::intptr_t) {
            ++delivered;
            hook.StopHook();
        });
        Send(inner_, QEvent::KeyPress, Qt::Key_A, kCodeA, 'a', false, 1);
        Send(inner_, QEvent::KeyPress, Qt::Key_B, kCodeA + 18, 'b', false, 2);
        QCOMPARE(delivered, 1);
        QVERIFY(!hook.IsStarted());
    }
};

QTEST_MAIN(TestKeyboardHook)
#include "test_keyboard_hook.moc"
