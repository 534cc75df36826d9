// SPDX-License-Identifier: GPL-2.0-or-later
// The skinned controls: state machines, notifications, the global choice masks and what each
// draws, checked on the dialog's off-screen picture with small generated images.

#include "core/process_values.h"
#include "skin_test_util.h"
#include "ui/battery.h"
#include "ui/check_button.h"
#include "ui/combo_button.h"
#include "ui/dpi_value_show_control.h"
#include "ui/image_button.h"
#include "ui/power_manage_button.h"
#include "ui/radio_button.h"
#include "ui/skin_paint.h"
#include "ui/slider_control.h"
#include "ui/static_controls.h"
#include "ui/tab_control.h"
#include "ui/ui_font.h"
#include "ui/vscroll_bar.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// Unit tests for the skinned dialog controls. Each test builds a RecordingDlg, adds controls by
// id, drives them with synthetic mouse calls, and checks three things: the control's state, the
// messages the dialog recorded, and pixels of the off-screen client picture. Solid colour PNGs
// written to a temporary directory serve as the controls' images, so each drawn frame can be
// recognised by its colour. Several controls read or write process-wide values: UiScale,
// RadioGroupMask, DPILevelMask and the bound profile index. init() resets these before every test,
// so no test depends on the order the tests run in.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
// The colour of the client picture wherever no control paints; tests compare against it to prove
// that nothing was drawn.
const QColor kBackground = ToQColor(0xEFE2BA);

// Presses and releases at one point through the dialog, as the mouse would.
void Click(CDlgBase& dlg, const QPoint& point)
{
    dlg.OnMouseMove(0, point);
    dlg.OnLButtonDown(kMkLButton, point);
    dlg.OnLButtonUp(0, point);
}

// Whether any pixel of the rectangle has exactly this colour.
bool HasColour(const QImage& picture, const UiRect& rect, const QColor& colour)
{
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (PixelAt(picture, x, y) == colour)
                return true;
        }
    }
    return false;
}

} // namespace

// Holds the four generated 10 × 10 solid images shared by most tests. Their paths live inside
// dir_, so they last until the test object is destroyed.
class TestControls : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString red_, green_, blue_, yellow_;

    // Writes a w × h image of one colour into the temporary directory and returns its path.
    // Writing the same name again replaces the file.
    QString Solid(const QString& name, int w, int h, QColor colour)
    {
        return WriteSolidImage(dir_, name, w, h, colour);
    }

private slots:
    void initTestCase()
    {
        // Every image path below depends on the temporary directory existing, so the whole run
        // stops here if it could not be created.
        QVERIFY(dir_.isValid());
        red_ = Solid("red.png", 10, 10, kRed);
        green_ = Solid("green.png", 10, 10, kGreen);
        blue_ = Solid("blue.png", 10, 10, kBlue);
        yellow_ = Solid("yellow.png", 10, 10, kYellow);
    }

    // Runs before each test function. It restores the globals that controls share: scale, radio
    // and DPI masks, the bound profile index and the tabs' profile index. Without it, a test that
    // changed them would change the results of the next one.
    void init()
    {
        UiScale = 1.0f;
        RadioGroupMask = kRadioGroupMaskAtStart;
        DPILevelMask = kDpiLevelMaskAtStart;
        BindProfileIndex(nullptr);
        ProfileIndexOfTabs() = 0;
    }

    void checkButtonTogglesAndShowsItsState()
    {
        RecordingDlg dlg;
        // Only the control's rectangle is given; the 10 × 10 image is drawn at its top-left, so
        // pixel 10,10 shows which frame is current.
        auto* check = dlg.AddControl(0, std::make_unique<CCheckButton>(&dlg, 3504, UiRect{10, 10, 60, 30}, "", 0));
        QVERIFY(check->LoadNormalImage(red_));
        QVERIFY(check->LoadHoverImage(green_));
        QVERIFY(check->LoadPressedImage(blue_));
        // A missing strip file must fail without undoing the separate images loaded just before,
        // as the ImageWidth check shows.
        QVERIFY(!check->LoadStripImage(dir_.filePath("missing.png")));
        QCOMPARE(check->ImageWidth, 10);

        bool checkedAtClick = false;
        // The handler records Checked while the click is being delivered. This proves the toggle
        // happens before the notification, not after it.
        dlg.OnMessageNumber(3504, [&](WParam, LParam code) {
            if (code == NotifyClick)
                checkedAtClick = check->Checked;
            return LResult(0);
        });

        auto look = [&] { return PixelAt(dlg.RenderClient(), 10, 10); };
        QCOMPARE(look(), kRed);
        dlg.OnMouseMove(0, {20, 20});
        QCOMPARE(look(), kGreen);
        dlg.OnLButtonDown(kMkLButton, {20, 20});
        QCOMPARE(look(), kBlue);
        dlg.OnLButtonUp(0, {20, 20});
        QVERIFY(check->Checked);
        QVERIFY(checkedAtClick); // toggled before the click is reported
        QCOMPARE(check->FrameIndex(), 2);
        QCOMPARE(look(), kBlue);
        // Moving away leaves the pressed-look frame because FrameIndex gives 2 for any checked
        // state. The frame table below covers this.
        dlg.OnMouseMove(0, {100, 100});
        QCOMPARE(look(), kBlue); // checked, not hovered
        Click(dlg, {20, 20});
        QVERIFY(!check->Checked);
        // The second click unchecks the control, and the pointer still rests on it, so the hover
        // frame shows.
        QCOMPARE(look(), kGreen);
        // Each click produces exactly two messages: a press on button down and a click on button
        // up. Both carry a zero wParam.
        QCOMPARE(dlg.MessagesNumbered(3504),
                 (std::vector<Message>{{3504, 0, NotifyPress},
                                       {3504, 0, NotifyClick},
                                       {3504, 0, NotifyPress},
                                       {3504, 0, NotifyClick}}));
    }

    // Every state/checked pair: checked forces frame 2 whatever the state, and unchecked maps
    // state 0, 1, 2 to frames 0, 1, 2.
    void checkButtonFrameIndex_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("frame");
        QTest::newRow("normal") << 0 << false << 0;
        QTest::newRow("normal checked") << 0 << true << 2;
        QTest::newRow("hover") << 1 << false << 1;
        QTest::newRow("hover checked") << 1 << true << 2;
        QTest::newRow("pressed") << 2 << false << 2;
        QTest::newRow("pressed checked") << 2 << true << 2;
    }

    void checkButtonFrameIndex()
    {
        QFETCH(int, state);
        QFETCH(bool, checked);
        QFETCH(int, frame);
        // A null parent is enough here because FrameIndex reads only ButtonState and Checked.
        CCheckButton check(nullptr, 1, UiRect{0, 0, 10, 10}, "", 0);
        check.ButtonState = state;
        check.Checked = checked;
        QCOMPARE(check.FrameIndex(), frame);
    }

    void checkButtonTextsAndColours()
    {
        RecordingDlg dlg;
        auto* check =
            dlg.AddControl(0, std::make_unique<CCheckButton>(&dlg, 3001, UiRect{10, 10, 190, 50}, "Title", 1));
        // Black 4 × 4 images keep the frames from sharing a colour with the text colours that are
        // looked for.
        check->LoadNormalImage(Solid("black.png", 4, 4, Qt::black));
        check->LoadHoverImage(Solid("black2.png", 4, 4, Qt::black));
        check->LoadPressedImage(Solid("black3.png", 4, 4, Qt::black));
        check->SetFont(30, QStringLiteral("Tahoma"));
        // Without antialiasing the glyphs are drawn in the exact text colour, so HasColour can
        // match them pixel for pixel.
        check->ControlFont.setStyleStrategy(QFont::NoAntialias);

        // Without own texts the title stays in every look.
        dlg.RenderClient();
        check->Checked = true;
        dlg.RenderClient();
        QCOMPARE(check->Title, QStringLiteral("Title"));

        // After SetTexts, the checked state selects which text becomes Title on the next render.
        // Unchecked text is drawn in kTextGrey and checked text in yellow.
        check->SetTexts("Off", "On");
        check->Checked = false;
        QImage picture = dlg.RenderClient();
        QCOMPARE(check->Title, QStringLiteral("Off"));
        QVERIFY(HasColour(picture, check->Rect, ToQColor(kTextGrey)));
        check->Checked = true;
        picture = dlg.RenderClient();
        QCOMPARE(check->Title, QStringLiteral("On"));
        QVERIFY(HasColour(picture, check->Rect, kYellow));

        // PressedTextColour replaces yellow for the checked look, and yellow then appears nowhere
        // in the control.
        check->PressedTextColour = kTextWhite; // section headers draw checked text white
        picture = dlg.RenderClient();
        QVERIFY(HasColour(picture, check->Rect, QColor(Qt::white)));
        QVERIFY(!HasColour(picture, check->Rect, kYellow));
    }

    void checkButtonWithoutImagesDrawsNothing()
    {
        RecordingDlg dlg;
        // No image is loaded, so even the title is not painted: the full client picture must equal
        // the background.
        auto* check = dlg.AddControl(0, std::make_unique<CCheckButton>(&dlg, 1, UiRect{10, 10, 190, 50}, "Title", 0));
        check->SetFont(30, QStringLiteral("Tahoma"));
        const QImage picture = dlg.RenderClient();
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                QCOMPARE(PixelAt(picture, x, y), kBackground);
        }
    }

    void disabledControlIgnoresTheMouse()
    {
        RecordingDlg dlg;
        // The three trailing flags are set on this control. The expectation is that a full click
        // leaves the state normal, the control unchecked and no message recorded.
        auto* check = dlg.AddControl(0, std::make_unique<CCheckButton>(&dlg, 3008, UiRect{10, 10, 60, 30}, "", 0, true,
                                                                       true, true));
        Click(dlg, {20, 20});
        QCOMPARE(check->ButtonState, kStateNormal);
        QVERIFY(!check->Checked);
        QVERIFY(dlg.messages.empty());
    }

    void radioGroupsShareTheMask()
    {
        RecordingDlg dlg;
        std::vector<CRadioButton*> rates;
        // Four rate buttons, ids 3030–3033, sit 40 pixels apart on one row. Clicking at x = 60
        // therefore hits the second one, id 3031.
        for (int k = 0; k < 4; ++k)
            rates.push_back(dlg.AddControl(
                4, std::make_unique<CRadioButton>(&dlg, 3030 + k, UiRect{10 + 40 * k, 10, 40 + 40 * k, 40})));
        auto* lift = dlg.AddControl(5, std::make_unique<CRadioButton>(&dlg, 3510, UiRect{10, 60, 40, 90}));
        auto* loose = dlg.AddControl(5, std::make_unique<CRadioButton>(&dlg, 4000, UiRect{60, 60, 90, 90}));

        // At start the last rate and the second lift-off choice are selected.
        QCOMPARE(rates[3]->FrameIndex(), 2);
        // Frame 0 means not selected and not hovered, read from the shared mask before any click.
        QCOMPARE(rates[1]->FrameIndex(), 0);

        std::uint32_t maskAtClick = 0;
        // Records the mask while the click is reported, to show the mask is updated before the
        // notification.
        dlg.OnMessageNumber(3031, [&](WParam, LParam code) {
            if (code == NotifyClick)
                maskAtClick = RadioGroupMask;
            return LResult(0);
        });
        Click(dlg, {60, 20});
        // Only the rate group's bits (0xF0000) change, to 0x20000. The other group, under
        // 0x300000, keeps its bit 0x200000, giving 0x00220000.
        QCOMPARE(RadioGroupMask, std::uint32_t(0x00220000));
        QCOMPARE(maskAtClick, RadioGroupMask);
        QCOMPARE(rates[1]->FrameIndex(), 2);
        // A button that is no longer selected falls back to its own ButtonState as its frame.
        QCOMPARE(rates[3]->FrameIndex(), rates[3]->ButtonState);

        // Clicking the selected one keeps it and still reports.
        dlg.Forget();
        Click(dlg, {60, 20});
        QCOMPARE(RadioGroupMask, std::uint32_t(0x00220000));
        QCOMPARE(dlg.MessagesNumbered(3031).back(), (Message{3031, 0, NotifyClick}));

        // Id 3510 owns bit 0x100000 of group 0x300000. Selecting it drops 0x200000 and leaves the
        // rate bit: 0x00120000.
        Click(dlg, {20, 70});
        QCOMPARE(RadioGroupMask, std::uint32_t(0x00120000));
        QCOMPARE(lift->FrameIndex(), 2);

        // Id 4000 has no group in the table, so the mask is untouched and the button shows only
        // its hover frame.
        Click(dlg, {70, 70});
        QCOMPARE(RadioGroupMask, std::uint32_t(0x00120000));
        QCOMPARE(loose->FrameIndex(), kStateHover);
    }

    // The id-to-bit table: each listed id gets one bit and the mask of its whole group. The ids
    // just past each range get nothing, and RadioGroupBits then returns false with both outputs
    // left at zero.
    void radioGroupTable_data()
    {
        QTest::addColumn<uint>("id");
        QTest::addColumn<uint>("bit");
        QTest::addColumn<uint>("group");
        QTest::newRow("2031") << 2031u << 0x2000u << 0xE000u;
        QTest::newRow("2033") << 2033u << 0x8000u << 0xE000u;
        QTest::newRow("3030") << 3030u << 0x10000u << 0xF0000u;
        QTest::newRow("3033") << 3033u << 0x80000u << 0xF0000u;
        QTest::newRow("3510") << 3510u << 0x100000u << 0x300000u;
        QTest::newRow("3511") << 3511u << 0x200000u << 0x300000u;
        QTest::newRow("2034 none") << 2034u << 0u << 0u;
        QTest::newRow("3034 none") << 3034u << 0u << 0u;
        QTest::newRow("3512 none") << 3512u << 0u << 0u;
    }

    void radioGroupTable()
    {
        QFETCH(uint, id);
        QFETCH(uint, bit);
        QFETCH(uint, group);
        std::uint32_t gotBit = 0, gotGroup = 0;
        QCOMPARE(RadioGroupBits(id, gotBit, gotGroup), bit != 0);
        QCOMPARE(gotBit, std::uint32_t(bit));
        QCOMPARE(gotGroup, std::uint32_t(group));
    }

    void dpiSelectorLightsItsLevelAndThoseBelow()
    {
        RecordingDlg dlg;
        dlg.resize(400, 100);
        // Eight DPI selectors in one row, 36 pixels apart, each with its own number.
        std::vector<CDPIRadioButton*> selectors;
        for (int k = 0; k < 8; ++k) {
            auto* s = dlg.AddControl(1, std::make_unique<CDPIRadioButton>(
                                            &dlg, 3290 + k, UiRect{10 + 36 * k, 10, 36 + 36 * k, 40}));
            s->LoadNormalImage(red_);
            s->LoadHoverImage(green_);
            s->LoadPressedImage(blue_);
            s->DpiNumber = 8 * (k + 1);
            selectors.push_back(s);
        }
        // Only the low bits encode the selected level; 0xAB00 stands for unrelated upper bits that
        // a click must keep.
        DPILevelMask = 0xAB00 | 0x02;
        // Clicking the fourth selector (index 3) sets bits 0–3 in place of the old low bits:
        // 0xAB00 | 0x0F = 0xAB0F.
        Click(dlg, {selectors[3]->Rect.left + 5, 30});
        QCOMPARE(DPILevelMask, std::uint32_t(0xAB0F));
        dlg.OnMouseMove(0, {5, 90}); // away, so no selector is hovered
        const QImage picture = dlg.RenderClient();
        for (int k = 0; k < 8; ++k) {
            QCOMPARE(selectors[k]->FrameIndex(), k <= 3 ? 2 : 0);
            // Row 38 lies near the selectors' bottom edge. The selected level and those below it
            // show the pressed image; the rest show the normal one.
            QCOMPARE(PixelAt(picture, selectors[k]->Rect.left + 1, 38), k <= 3 ? kBlue : kRed);
        }
        // Choosing the lowest level leaves only bit 0 in the low part: 0xAB01.
        Click(dlg, {selectors[0]->Rect.left + 5, 30});
        QCOMPARE(DPILevelMask, std::uint32_t(0xAB01));
    }

    void dpiSelectorShowsFourDigitsWhole()
    {
        // The selectors are 26 × 11 design pixels with their number in "Tahoma" 11; the face that
        // stands in for Tahoma must leave "9950" whole, not cut to "99…", at every scale.
        if (!QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
            QSKIP("Liberation Sans is not installed");
        for (float scale : {1.0f, 1.5f, 2.0f}) {
            RecordingDlg dlg;
            auto* selector = dlg.AddControl(1, std::make_unique<CDPIRadioButton>(
                                                   &dlg, 3290, UiRect::Scaled(10, 10, 26, 11, scale)));
            selector->SetFont(ScaledLength(11, scale), QStringLiteral("Tahoma"));
            const QFontMetrics metrics(selector->Font());
            // On failure the message names the family actually resolved, to show which face was
            // measured.
            QVERIFY2(metrics.horizontalAdvance(QStringLiteral("9950")) <= selector->Rect.Width(),
                     qPrintable(QFontInfo(selector->Font()).family()));
        }
    }

    void dpiSelectorShowsFiveDigitsWhole()
    {
        // Five digits are wider than the selector in its design size at scales 1 and 2 (28 of 26
        // and 56 of 52 pixels in Liberation Sans): the number takes a smaller size of the same
        // face instead of being cut to "10…".
        if (!QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
            QSKIP("Liberation Sans is not installed");
        for (float scale : {1.0f, 2.0f}) {
            for (int dpiNumber : {200, 320, 520}) {
                // The test forms the shown number as DpiNumber × 50, so 200, 320 and 520 give
                // five-digit strings.
                const QString number = QString::number(dpiNumber * 50);
                RecordingDlg dlg;
                auto* selector = dlg.AddControl(1, std::make_unique<CDPIRadioButton>(
                                                       &dlg, 3290, UiRect::Scaled(10, 10, 26, 11, scale)));
                selector->SetFont(ScaledLength(11, scale), QStringLiteral("Tahoma"));
                selector->DpiNumber = dpiNumber;
                const UiRect box = selector->Rect;
                // A precondition: at the design size the number really is too wide. Without it,
                // the fit below would prove nothing.
                QVERIFY(QFontMetrics(selector->Font()).horizontalAdvance(number) > box.Width());

                const QFont fitted = FontToFit(selector->Font(), number, box.Width());
                const QString what = QStringLiteral("%1 at %2: %3 px").arg(number).arg(scale).arg(fitted.pixelSize());
                QVERIFY2(QFontMetrics(fitted).horizontalAdvance(number) <= box.Width(), qPrintable(what));
                // The fitted size may not fall below three quarters of the design size. For
                // example, a 22-pixel design allows no less than 16.5, so at least 17 pixels.
                QVERIFY2(fitted.pixelSize() * 4 >= selector->Font().pixelSize() * 3, qPrintable(what));

                // What the selector draws is the whole number in that size.
                const QImage drawn = dlg.RenderClient().copy(box.ToQRect());
                // Builds the expected image by hand: the background colour taken from the drawn
                // box's corner, with the number drawn in the fitted font. The two must match
                // exactly.
                QImage whole(drawn.size(), drawn.format());
                whole.fill(drawn.pixel(0, 0));
                {
                    QPainter painter(&whole);
                    // The number's line is the top 11 design pixels of the selector.
                    DrawSkinText(painter, fitted, number, {0, 0, box.Width(), ScaledLength(11, UiScale)}, selector->TextColour,
                                 kTextCenter | kTextSingleLine);
                }
                QVERIFY2(drawn == whole, qPrintable(what));
            }
        }
    }

    void fontToFitTakesTheLargestSizeThatFits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("design");
        QTest::addColumn<double>("widthShare"); // of the text's width in the design size
        // Each row sets the available width to a share of the text's width at the design size. For
        // the shares below 1 the design size no longer fits, and the search has to step down.
        QTest::newRow("fits already") << "12345" << 22 << 1.0;
        QTest::newRow("a little too wide") << "26000" << 22 << 0.9;
        QTest::newRow("a caption, a little too wide") << "Lift-off height" << 16 << 0.85;
        QTest::newRow("far too wide: three quarters, no less") << "26000" << 22 << 0.5;
        QTest::newRow("odd design size rounds the floor up") << "26000" << 11 << 0.3;
    }

    void fontToFitTakesTheLargestSizeThatFits()
    {
        QFETCH(QString, text);
        QFETCH(int, design);
        QFETCH(double, widthShare);
        // A negative size is passed to MakeSkinFont; the returned font's pixelSize is then treated
        // as the design size.
        const QFont font = MakeSkinFont(QStringLiteral("Tahoma"), -design);
        const int width = static_cast<int>(QFontMetrics(font).horizontalAdvance(text) * widthShare);
        const QFont fitted = FontToFit(font, text, width);
        QCOMPARE(fitted.family(), font.family());
        // The floor is three quarters of the design size, rounded up. For 22 it is (66 + 3) / 4 =
        // 17; for 11 it is (33 + 3) / 4 = 9, where 8.25 rounds up.
        const int floor = (design * 3 + 3) / 4;
        const int size = fitted.pixelSize();
        QVERIFY(size <= design && size >= floor);
        const auto fits = [&](int px) {
            QFont f = font;
            f.setPixelSize(px);
            return QFontMetrics(f).horizontalAdvance(text) <= width;
        };
        // Three outcomes are possible. If the design size fits, it is kept. Otherwise the chosen
        // size fits and one pixel more would not. If nothing down to the floor fits, the floor is
        // returned.
        if (fits(design)) {
            QCOMPARE(size, design);
        } else if (fits(size)) {
            QVERIFY2(!fits(size + 1), qPrintable(QString::number(size)));
        } else {
            // Nothing down to the floor fits: the floor, and the caller elides.
            QCOMPARE(size, floor);
        }
    }

    void aCaptionShrinksThenWrapsThenIsCut_data()
    {
        QTest::addColumn<double>("widthShare"); // of the text's width in the design size
        QTest::addColumn<int>("lines");         // of room, in lines of the design size
        QTest::addColumn<bool>("whole");
        // At 0.85 of the width a smaller size fits on one line. At 0.6 even the three-quarter
        // floor is too wide: with one line of room characters are lost, and with three lines the
        // text wraps whole.
        QTest::newRow("a smaller size fits") << 0.85 << 1 << true;
        QTest::newRow("too wide at three quarters, one line of room") << 0.6 << 1 << false;
        QTest::newRow("too wide at three quarters, three lines of room: wrapped") << 0.6 << 3 << true;
    }

    void aCaptionShrinksThenWrapsThenIsCut()
    {
        QFETCH(double, widthShare);
        QFETCH(int, lines);
        QFETCH(bool, whole);
        const QString text = QStringLiteral("Lift-off height");
        const QFont font = MakeSkinFont(QStringLiteral("Tahoma"), -16);
        const QFontMetrics metrics(font);
        const int width = static_cast<int>(metrics.horizontalAdvance(text) * widthShare);
        int told = 0;
        // The observer adds up the characters reported as missing. Zero means the caption was
        // shown whole.
        SetTextFitObserver([&](const QString&, const UiRect&, int missing) { told += missing; });
        QImage image(400, 200, QImage::Format_ARGB32);
        // Black background and white text: any pixel with a nonzero red part counts as drawn text.
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            DrawSkinText(painter, font, text, UiRect{0, 0, width, metrics.height() * lines}, kTextWhite,
                         kTextSingleLine | kTextVCenter);
        }
        // The observer is cleared before the checks so that no later drawing calls into this
        // test's captured variables.
        SetTextFitObserver(nullptr);
        QCOMPARE(told == 0, whole);
        // Something was drawn, inside the rectangle only.
        bool drawn = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qRed(image.pixel(x, y)) == 0)
                    continue;
                drawn = true;
                // Every drawn pixel must lie within the rectangle given to DrawSkinText.
                QVERIFY2(x < width && y < metrics.height() * lines, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        }
        QVERIFY(drawn);
    }

    void imageButtonClickCarriesTheIdAndHoverReports()
    {
        RecordingDlg dlg;
        auto* about = dlg.AddControl(0, std::make_unique<CImageButton>(&dlg, 3502, UiRect{10, 10, 60, 30}, "About"));
        auto* plain = dlg.AddControl(0, std::make_unique<CImageButton>(&dlg, 2045, UiRect{100, 10, 150, 30}, "OK"));
        about->LoadNormalImage(red_);
        about->LoadHoverImage(green_);

        // Three moves inside the button produce three hover reports: this button reports each
        // move, not just the entry.
        dlg.OnMouseMove(0, {20, 20});
        dlg.OnMouseMove(0, {21, 20});
        dlg.OnMouseMove(0, {22, 20});
        QCOMPARE(dlg.MessagesNumbered(3502).size(), std::size_t(3));
        QCOMPARE(dlg.MessagesNumbered(3502).front(), (Message{3502, 0, NotifyHover}));
        QCOMPARE(PixelAt(dlg.RenderClient(), 10, 10), kGreen);

        dlg.Forget();
        // No pressed image was loaded, and the pressed look shows the second, hover image.
        dlg.OnLButtonDown(kMkLButton, {22, 20});
        QCOMPARE(PixelAt(dlg.RenderClient(), 10, 10), kGreen); // pressed: the second image too
        dlg.OnMouseMove(kMkLButton, {23, 20});
        dlg.OnLButtonUp(0, {23, 20});
        // The press carries wParam 0. The click carries the button's own id in wParam, unlike the
        // check button's click.
        QCOMPARE(dlg.MessagesNumbered(3502),
                 (std::vector<Message>{{3502, 0, NotifyPress}, {3502, 3502, NotifyClick}}));

        dlg.Forget();
        // Moving over the other button records nothing, and the first button returns to its normal
        // red frame.
        dlg.OnMouseMove(0, {110, 20});
        dlg.OnMouseMove(0, {111, 20});
        QVERIFY(dlg.messages.empty());
        QCOMPARE(PixelAt(dlg.RenderClient(), 10, 10), kRed);
        Q_UNUSED(plain);
    }

    void profileTabSelectsItsProfile()
    {
        int currentProfile = 0;
        // The tabs write the chosen profile through this pointer. It is unbound again at the end,
        // because init() only resets it before the next test.
        BindProfileIndex(&currentProfile);
        RecordingDlg dlg;
        auto* tab0 = dlg.AddControl(0, std::make_unique<CTabControl>(&dlg, 2049, UiRect{10, 10, 60, 30}, "A"));
        auto* tab2 = dlg.AddControl(0, std::make_unique<CTabControl>(&dlg, 2051, UiRect{10, 40, 60, 60}, "C"));
        // Id 2060 lies outside the profile tabs' range, so clicking it must not change the
        // profile.
        auto* other = dlg.AddControl(0, std::make_unique<CTabControl>(&dlg, 2060, UiRect{10, 70, 60, 90}, "X"));
        for (auto* tab : {tab0, tab2}) {
            tab->LoadNormalImage(red_);
            tab->LoadHoverImage(green_);
            tab->LoadSelectedImage(blue_);
            tab->LoadSelectedHoverImage(yellow_);
        }
        int indexAtClick = -1;
        dlg.OnMessageNumber(2051, [&](WParam, LParam code) {
            if (code == NotifyClick)
                indexAtClick = currentProfile;
            return LResult(0);
        });

        // Profile 0 is current at the start, so the first tab shows its selected image.
        QCOMPARE(PixelAt(dlg.RenderClient(), 10, 10), kBlue);
        Click(dlg, {20, 50});
        QCOMPARE(currentProfile, 2);
        // The profile index is already updated when the click is reported.
        QCOMPARE(indexAtClick, 2);
        // Frame 3 is selected and hovered (yellow); after the mouse leaves, the tab drops to frame
        // 2, selected only.
        QCOMPARE(tab2->FrameIndex(), 3);
        QCOMPARE(PixelAt(dlg.RenderClient(), 10, 40), kYellow);
        QCOMPARE(PixelAt(dlg.RenderClient(), 10, 10), kRed);
        dlg.OnMouseMove(0, {100, 100});
        QCOMPARE(tab2->FrameIndex(), 2);

        Click(dlg, {20, 80});
        QCOMPARE(currentProfile, 2); // not a profile button

        dlg.Forget();
        dlg.OnMouseMove(0, {20, 50});
        // A right-button release over the hovered tab reports NotifyRightClick with the tab's id
        // in wParam.
        dlg.OnRButtonUp(kMkRButton, {20, 50});
        QCOMPARE(dlg.MessagesNumbered(2051), (std::vector<Message>{{2051, 2051, NotifyRightClick}}));
        // A release outside the tab is not handled and reports nothing.
        QVERIFY(!tab2->OnRButtonUp(kMkRButton, {100, 100}));
        QCOMPARE(dlg.MessagesNumbered(2051).size(), std::size_t(1));
        BindProfileIndex(nullptr);
        Q_UNUSED(other);
    }

    void staticControls()
    {
        RecordingDlg dlg;
        auto* picture = dlg.AddControl(0, std::make_unique<CStaticImage>(&dlg, 3400, UiRect{10, 10, 50, 30}));
        QVERIFY(picture->LoadImage(red_));
        // The picture counts as Disabled but still has MouseResponse, so it takes the hover
        // without reporting.
        QVERIFY(picture->Disabled);
        QVERIFY(picture->MouseResponse);
        auto* text = dlg.AddControl(0, std::make_unique<CStaticText>(&dlg, 3405, UiRect{60, 10, 100, 30},
                                                                     QStringLiteral("100% and much more text"),
                                                                     0xFFFFFF, 1));
        text->SetFont(16, QStringLiteral("Tahoma"));
        QVERIFY(text->Disabled);

        const QImage shot = dlg.RenderClient();
        QCOMPARE(PixelAt(shot, 10, 10), kRed);
        QCOMPARE(PixelAt(shot, 49, 29), kRed); // 10 × 10 stretched over 40 × 20
        // The text is drawn and stays inside its rectangle.
        bool inside = false;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                // The red picture's own area is skipped. Everywhere else a pixel differing from
                // the background must lie inside the label's rectangle.
                if (x >= 10 && x < 50 && y >= 10 && y < 30)
                    continue;
                const bool drawn = PixelAt(shot, x, y) != kBackground;
                if (text->Rect.Contains(x, y))
                    inside = inside || drawn;
                else
                    QVERIFY2(!drawn, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
        QVERIFY(inside);

        // The picture takes the hover but reports nothing; the label takes no part.
        Click(dlg, {20, 20});
        QCOMPARE(dlg.HoverControl, picture);
        dlg.OnMouseMove(0, {70, 20});
        QCOMPARE(dlg.HoverControl, nullptr);
        QVERIFY(dlg.messages.empty());

        dlg.Forget();
        text->SetText(QStringLiteral("50%"));
        // Setting the same text twice invalidates the label only once, so an unchanged text causes
        // no repaint.
        text->SetText(QStringLiteral("50%"));
        QCOMPARE(dlg.invalidated, std::vector<UiRect>{text->Rect});
        QCOMPARE(text->Text(), QStringLiteral("50%"));
    }

    void comboHoverReports()
    {
        RecordingDlg dlg;
        // The combo reports under number 1028 with its own id, 2013, in wParam.
        auto* combo = dlg.AddControl(0, std::make_unique<CComboButton>(&dlg, 1028, 2013, UiRect{10, 10, 100, 30}, "",
                                                                       1, true, true, false, "Disable"));
        auto hovers = [&] {
            std::size_t n = 0;
            for (const Message& m : dlg.MessagesNumbered(1028))
                n += m.lParam == NotifyHoverEnter ? 1 : 0;
            return n;
        };
        auto leaves = [&] {
            std::size_t n = 0;
            for (const Message& m : dlg.MessagesNumbered(1028))
                n += m.lParam == NotifyHoverLeave ? 1 : 0;
            return n;
        };
        for (int i = 0; i < 8; ++i)
            dlg.OnMouseMove(0, {20 + i, 20});
        // Eight moves inside give five enter reports: hover reports stop after five until a leave
        // is reported.
        QCOMPARE(hovers(), std::size_t(5));
        QCOMPARE(dlg.MessagesNumbered(1028).front(), (Message{1028, 2013, NotifyHoverEnter}));
        dlg.OnMouseMove(0, {150, 100});
        // The first move outside reports the leave; the second move outside reports nothing more.
        dlg.OnMouseMove(0, {151, 100}); // only the first move out reports
        QCOMPARE(leaves(), std::size_t(1));
        QCOMPARE(dlg.MessagesNumbered(1028).back(), (Message{1028, 2013, NotifyHoverLeave}));

        // Held open: leaving reports nothing and coming back brings no new hover reports.
        dlg.Forget();
        // Two moves use two of the five reports before the combo is held open.
        for (int i = 0; i < 2; ++i)
            dlg.OnMouseMove(0, {20 + i, 20});
        combo->HeldOpen = true;
        dlg.OnMouseMove(0, {150, 100});
        // While held open, leaving is not reported, so the count of five is not reset. Six moves
        // back add only three reports, reaching the cap of five.
        QCOMPARE(leaves(), std::size_t(0));
        for (int i = 0; i < 6; ++i)
            dlg.OnMouseMove(0, {20 + i, 20});
        QCOMPARE(hovers(), std::size_t(5));
        dlg.OnMouseMove(0, {150, 100});
        QCOMPARE(leaves(), std::size_t(0));
        for (int i = 0; i < 3; ++i)
            dlg.OnMouseMove(0, {20 + i, 20});
        QCOMPARE(hovers(), std::size_t(5));
        combo->HeldOpen = false;
        dlg.OnMouseMove(0, {150, 100});
        // Once released, the next move out reports a leave and resets the count. Three moves
        // inside then add three: 5 + 3 = 8.
        QCOMPARE(leaves(), std::size_t(1));
        for (int i = 0; i < 3; ++i)
            dlg.OnMouseMove(0, {20 + i, 20});
        QCOMPARE(hovers(), std::size_t(8));
    }

    void comboClickAndLock()
    {
        RecordingDlg dlg;
        auto* combo = dlg.AddControl(0, std::make_unique<CComboButton>(&dlg, 1028, 2014, UiRect{10, 10, 100, 30}, "",
                                                                       1, true, true, false, "Disable"));
        combo->LoadNormalImage(red_);
        combo->LoadHoverImage(green_);
        dlg.OnMouseMove(0, {20, 20});
        dlg.Forget();
        dlg.OnLButtonDown(kMkLButton, {20, 20});
        dlg.OnLButtonUp(0, {20, 20});
        // The press goes out under the combo's own id 2014 with wParam 0, while the click goes to
        // 1028 carrying 2014.
        QCOMPARE(dlg.messages, (std::vector<Message>{{2014, 0, NotifyPress}, {1028, 2014, NotifyClick}}));

        combo->Locked = true;
        dlg.Forget();
        // When locked, press and release still return true so the pressed look is drawn, but no
        // message is recorded.
        QVERIFY(combo->OnLButtonDown(kMkLButton, {20, 20})); // the look changes
        QCOMPARE(combo->ButtonState, kStatePressed);
        QVERIFY(combo->OnLButtonUp(0, {20, 20}));
        QVERIFY(dlg.messages.empty());

        // Separate images: the hover image while held open, even with the mouse away.
        combo->Locked = false;
        dlg.OnMouseMove(0, {150, 100});
        QCOMPARE(PixelAt(dlg.RenderClient(), 10, 10), kRed);
        combo->HeldOpen = true;
        QCOMPARE(PixelAt(dlg.RenderClient(), 10, 10), kGreen);
    }

    void comboStripFrames_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("heldOpen");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("frame");
        // A five-frame strip: held open shows frame 1 (hover) even when pressed, and locked shifts
        // to frames 3 and 4, where holding open changes nothing.
        QTest::newRow("normal") << false << false << 0 << 0;
        QTest::newRow("hover") << false << false << 1 << 1;
        QTest::newRow("pressed") << false << false << 2 << 2;
        QTest::newRow("held open") << false << true << 0 << 1;
        QTest::newRow("held open pressed") << false << true << 2 << 1;
        QTest::newRow("locked") << true << false << 0 << 3;
        QTest::newRow("locked hover") << true << false << 1 << 4;
        QTest::newRow("locked held open") << true << true << 0 << 3;
    }

    void comboStripFrames()
    {
        QFETCH(bool, locked);
        QFETCH(bool, heldOpen);
        QFETCH(int, state);
        QFETCH(int, frame);
        const std::vector<QColor> colours{kRed, kGreen, kBlue, kYellow, QColor(Qt::magenta)};
        RecordingDlg dlg;
        auto* combo = dlg.AddControl(0, std::make_unique<CComboButton>(&dlg, 1028, 2013, UiRect{10, 10, 60, 30}, "",
                                                                       0, true, true, false, ""));
        // Each strip frame is 4 × 4 in its own colour. The pixel at 30,20 inside the control shows
        // which frame was stretched over it.
        QVERIFY(combo->LoadStripImage(WriteStripImage(dir_, "combo_strip.png", 4, 4, colours)));
        combo->Locked = locked;
        combo->HeldOpen = heldOpen;
        combo->ButtonState = state;
        QCOMPARE(PixelAt(dlg.RenderClient(), 30, 20), colours[static_cast<std::size_t>(frame)]);
    }

    void powerDialWedges_data()
    {
        QTest::addColumn<float>("scale");
        QTest::newRow("1") << 1.0f;
        QTest::newRow("1.5") << 1.5f;
        QTest::newRow("2") << 2.0f;
    }

    void powerDialWedges()
    {
        QFETCH(float, scale);
        // The dial reads the global scale as well as its scaled rectangle, so both are set
        // together.
        UiScale = scale;
        RecordingDlg dlg;
        dlg.resize(400, 300);
        const UiRect rect = UiRect::Scaled(20, 30, 140, 84, scale);
        auto* dial = dlg.AddControl(0, std::make_unique<CPowerManageButton>(&dlg, rect));
        // The dial is built with no id argument and takes a fixed id. Its messages are recorded
        // under 3500.
        QCOMPARE(dial->Id, kPowerManageButtonId);
        QCOMPARE(dial->PowerLevel, 6);

        // Every corner of the rectangle lies outside every wedge: a release there changes nothing.
        for (const QPoint corner : {QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.top),
                                    QPoint(rect.left, rect.bottom - 1), QPoint(rect.right - 1, rect.bottom - 1)}) {
            QCOMPARE(dial->WedgeAt(corner), -1);
            dlg.Forget();
            dlg.OnMouseMove(0, corner);
            dlg.OnLButtonDown(kMkLButton, corner);
            dlg.OnLButtonUp(0, corner);
            QCOMPARE(dial->PowerLevel, 6);
            // Even off every wedge, a press is still reported, but the release brings no click and
            // no change of level.
            QCOMPARE(dlg.MessagesNumbered(3500), (std::vector<Message>{{3500, 0, NotifyPress}}));
        }

        // The middle of each wedge chooses its level.
        for (int k = 2; k < 10; ++k) {
            const QPolygon& wedge = dial->Wedge(k);
            const QPoint middle = (wedge[0] + wedge[1] + wedge[2]) / 3;
            QCOMPARE(dial->WedgeAt(middle), k);
            dlg.Forget();
            Click(dlg, middle);
            QCOMPARE(dial->PowerLevel, k + 1);
            QCOMPARE(dlg.MessagesNumbered(3500).back(), (Message{3500, 0, NotifyClick}));
        }

        // The common apex of the scaled design.
        QCOMPARE(dial->Wedge(5)[2], QPoint(rect.left + static_cast<int>(70 * scale),
                                           rect.top + static_cast<int>(71 * scale)));

        // Pressing on the dial and releasing outside its rectangle must leave it in the normal
        // state.
        dial->OnLButtonDown(kMkLButton, QPoint(rect.left + 70, rect.top + 40));
        dial->OnLButtonUp(0, QPoint(rect.right + 5, rect.top));
        QCOMPARE(dial->ButtonState, kStateNormal);
    }

    void powerDialDrawsItsLevel()
    {
        RecordingDlg dlg;
        auto* dial = dlg.AddControl(0, std::make_unique<CPowerManageButton>(&dlg, UiRect{10, 10, 150, 94}));
        QVERIFY(dial->LoadLevelImage(6, red_));
        QVERIFY(dial->LoadLevelImage(7, green_));
        // Level 11 is outside the range of levels that take an image, so loading for it fails.
        QVERIFY(!dial->LoadLevelImage(11, green_));
        QCOMPARE(PixelAt(dlg.RenderClient(), 140, 90), kRed);
        dial->PowerLevel = 7;
        QCOMPARE(PixelAt(dlg.RenderClient(), 140, 90), kGreen);
        dial->PowerLevel = 8; // no picture for this level
        // Without an image for the current level, the dial draws nothing over the background.
        QCOMPARE(PixelAt(dlg.RenderClient(), 140, 90), kBackground);
    }

    void sliderPositionsAndNearestStep()
    {
        CSliderControl debounce(nullptr, 3530, UiRect{20, 10, 165, 23}, 16, 6, 7);
        // Step positions run from left + 6 = 26 to right − 7 = 158: 132 pixels over 15 gaps, 8.8
        // each, truncated. Step 1 is 34.8 → 34, and step 7 is 26 + 61.6 → 87.
        QCOMPARE(debounce.StepPositions.size(), std::size_t(16));
        QCOMPARE(debounce.StepPositions[0], 26);
        QCOMPARE(debounce.StepPositions[1], 34);
        QCOMPARE(debounce.StepPositions[7], 87);
        QCOMPARE(debounce.StepPositions[15], 158);

        CSliderControl two(nullptr, 1, UiRect{0, 0, 100, 10}, 2, 0, 0);
        // With two steps at 0 and 100, 50 is equally near both and goes to the higher step. Points
        // beyond either end take the nearest end.
        QCOMPARE(two.NearestStep(49), 0);
        QCOMPARE(two.NearestStep(50), 1);
        QCOMPARE(two.NearestStep(-500), 0);
        QCOMPARE(two.NearestStep(500), 1);

        // Counts of 1, 0 and negative all give a slider with a single step 0. Setting, dragging
        // and clicking cannot move it.
        for (int count : {1, 0, -3}) {
            CSliderControl few(nullptr, 1, UiRect{0, 0, 100, 10}, count, 5, 5);
            QCOMPARE(few.NearestStep(90), 0);
            few.SetStepIndex(4);
            QCOMPARE(few.StepIndex, 0);
            RecordingDlg dlg;
            few.Parent = &dlg;
            QVERIFY(!few.DragTo(50));
            few.OnLButtonDown(kMkLButton, {50, 5});
            few.OnLButtonUp(0, {50, 5});
            QCOMPARE(few.StepIndex, 0);
        }
    }

    void sliderClickJumpsToTheNearestStep()
    {
        RecordingDlg dlg;
        auto* slider = dlg.AddControl(6, std::make_unique<CSliderControl>(&dlg, 3530, UiRect{0, 0, 100, 10}, 2, 0, 0));
        QCOMPARE(slider->StepIndex, 0);
        Click(dlg, {50, 5}); // exactly the midpoint
        QCOMPARE(slider->StepIndex, 1);
        // No thumb image is loaded, so the thumb rectangle at step 1 is zero wide at x = 100.
        QCOMPARE(slider->ThumbRect(), (UiRect{100, 0, 100, 10}));
        QCOMPARE(dlg.MessagesNumbered(3530), (std::vector<Message>{{3530, 0, NotifyPress}, {3530, 0, NotifyClick}}));
        slider->SetStepIndex(0);
        // 49 is nearer step 0, and a plain click leaves no drag behind.
        Click(dlg, {49, 5});
        QCOMPARE(slider->StepIndex, 0);
        QVERIFY(!slider->Dragging());
    }

    void sliderDragsBeyondItsEnds()
    {
        RecordingDlg dlg;
        auto* slider =
            dlg.AddControl(6, std::make_unique<CSliderControl>(&dlg, 3530, UiRect{20, 10, 165, 23}, 16, 6, 7));
        // The thumb image is 13 × 13, the slider's height. At step 0 its left edge lies at 26 − 6
        // = 20.
        QVERIFY(slider->LoadThumbImage(Solid("thumb.png", 13, 13, kRed)));
        slider->SetStepIndex(0);
        QCOMPARE(PixelAt(dlg.RenderClient(), 20, 15), kRed);

        // The move carries the button flag before the press so that the slider is hovered when
        // pressed on its thumb at x = 25.
        dlg.OnMouseMove(kMkLButton, {25, 15});
        dlg.OnLButtonDown(kMkLButton, {25, 15}); // on the thumb
        QVERIFY(slider->Dragging());
        dlg.Forget();
        dlg.OnMouseMove(kMkLButton, {88, 15});
        dlg.OnMouseMove(kMkLButton, {89, 15});
        // Each drag move reports NotifyValue with the nearest step in wParam: both 88 and 89 lie
        // nearest to step 7's position of 87.
        QCOMPARE(dlg.MessagesNumbered(3530),
                 (std::vector<Message>{{3530, 7, NotifyValue}, {3530, 7, NotifyValue}})); // every move
        QCOMPARE(slider->ThumbRect().left, 20); // the resting thumb does not move during a drag
        const QImage dragged = dlg.RenderClient(); // drawn at the pointer less the left margin
        // The dragged thumb is drawn at the pointer less the 6-pixel left margin: 89 − 6 = 83.
        QCOMPARE(PixelAt(dragged, 83, 15), kRed);
        QCOMPARE(PixelAt(dragged, 82, 15), kBackground);

        // Outside the slider the owner continues the drag.
        QVERIFY(slider->DragTo(1000));
        QCOMPARE(slider->StepIndex, 15);
        QCOMPARE(slider->ThumbRect(), (UiRect{152, 10, 165, 23}));
        const QImage right = dlg.RenderClient();
        QCOMPARE(PixelAt(right, 164, 15), kRed); // kept inside the slider
        QCOMPARE(PixelAt(right, 151, 15), kBackground);
        QVERIFY(slider->DragTo(-1000));
        QCOMPARE(slider->StepIndex, 0);
        QCOMPARE(dlg.MessagesNumbered(3530).back(), (Message{3530, 0, NotifyValue}));

        dlg.Forget();
        // Releasing far outside ends the drag, resets the state and reports nothing. Afterwards
        // DragTo returns false.
        dlg.OnLButtonUp(0, {400, 15});
        QVERIFY(!slider->Dragging());
        QCOMPARE(slider->ButtonState, kStateNormal);
        QVERIFY(dlg.MessagesNumbered(3530).empty());
        QVERIFY(!slider->DragTo(100));

        // A press beside the thumb does not drag.
        dlg.OnMouseMove(0, {120, 15});
        dlg.OnLButtonDown(kMkLButton, {120, 15});
        QVERIFY(!slider->Dragging());
        dlg.Forget();
        dlg.OnMouseMove(kMkLButton, {121, 15});
        QVERIFY(dlg.MessagesNumbered(3530).empty());
        dlg.OnLButtonUp(0, {121, 15});
        QCOMPARE(slider->StepIndex, slider->NearestStep(121));
    }

    void gaugeFillRows_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("fillTop");
        // The gauge is 64 rows high with 8 steps of 8 rows, filled from the bottom at 74. Value v
        // fills (v + 1) × 8 rows, clamped to 1 to 8 steps: value 3 gives 32 rows, so the top is
        // 42.
        QTest::newRow("0 of 8: one eighth") << 0 << 66;
        QTest::newRow("3 of 8: half") << 3 << 42;
        QTest::newRow("7 of 8: full") << 7 << 10;
        QTest::newRow("beyond: full") << 12 << 10;
        QTest::newRow("below: one eighth") << -4 << 66;
    }

    void gaugeFillRows()
    {
        QFETCH(int, value);
        QFETCH(int, fillTop);
        RecordingDlg dlg;
        auto* gauge = dlg.AddControl(
            1, std::make_unique<CDPIValueShowControl>(&dlg, 3300, UiRect{10, 10, 17, 74}, 8, 12, 12));
        QVERIFY(gauge->LoadBackgroundImage(Solid("bar_bg.png", 7, 64, kRed)));
        QVERIFY(gauge->LoadFillImage(Solid("bar_fill.png", 7, 64, kGreen)));
        gauge->GaugeValue = value;
        QCOMPARE(gauge->FillTop(), fillTop);
        const QImage picture = dlg.RenderClient();
        // Above the fill top the background image shows, and from it down the fill image.
        for (int y = 10; y < 74; ++y)
            QCOMPARE(PixelAt(picture, 13, y), y >= fillTop ? kGreen : kRed);
    }

    void gaugeAtOddScaledHeights()
    {
        UiScale = 1.5f;
        RecordingDlg dlg;
        auto* gauge = dlg.AddControl(
            1, std::make_unique<CDPIValueShowControl>(&dlg, 3300, UiRect{10, 10, 20, 106}, 5, 18, 18));
        gauge->LoadBackgroundImage(Solid("bar_bg.png", 7, 64, kRed));
        gauge->LoadFillImage(Solid("bar_fill.png", 7, 64, kGreen));
        // 96 / 5 = 19 rows would be odd: the fill starts one row higher.
        QCOMPARE(gauge->FillTop(), 86);
        const QImage picture = dlg.RenderClient();
        QCOMPARE(PixelAt(picture, 12, 85), kRed);
        QCOMPARE(PixelAt(picture, 12, 86), kGreen);
        QCOMPARE(PixelAt(picture, 12, 105), kGreen);

        // With the step count at zero, no fill is drawn and the bottom row shows the background.
        gauge->SetStepCount(0); // no steps: the empty bar only
        QCOMPARE(PixelAt(dlg.RenderClient(), 12, 105), kRed);
    }

    void batteryFill_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("fillTop");
        // Counted up from the bottom at 71, level 50 fills 29 rows (top 42) and 100 fills 54 (top
        // 17). Each percent adds half a row above 4 rows, and 0 still shows the same single cell
        // row as 1.
        QTest::newRow("0 still one row") << 0 << 66;
        QTest::newRow("1") << 1 << 66;
        QTest::newRow("50") << 50 << 42;
        QTest::newRow("100") << 100 << 17;
        // Levels above 100 are clamped to a full battery.
        QTest::newRow("above 100") << 255 << 17;
    }

    void batteryFill()
    {
        QFETCH(int, level);
        QFETCH(int, fillTop);
        RecordingDlg dlg;
        auto* battery = dlg.AddControl(0, std::make_unique<CBattery>(&dlg, UiRect{10, 10, 40, 71}));
        QCOMPARE(battery->Id, kBatteryId);
        QVERIFY(battery->Disabled);
        QVERIFY(battery->LoadEmptyImage(Solid("battery_empty.png", 30, 61, kRed)));
        QVERIFY(battery->LoadFullImage(Solid("battery_full.png", 30, 61, kGreen)));
        // BatteryLevel is one byte, so 255 is the largest level the above-100 row can set.
        battery->BatteryLevel = static_cast<std::uint8_t>(level);
        QCOMPARE(battery->FillTop(level), fillTop);
        const QImage picture = dlg.RenderClient();
        for (int y = 10; y < 71; ++y)
            QCOMPARE(PixelAt(picture, 20, y), y >= fillTop ? kGreen : kRed);
    }

    void batteryModes()
    {
        RecordingDlg dlg;
        auto* battery = dlg.AddControl(0, std::make_unique<CBattery>(&dlg, UiRect{10, 10, 40, 71}));
        battery->LoadEmptyImage(Solid("battery_empty.png", 30, 61, kRed));
        battery->LoadFullImage(Solid("battery_full.png", 30, 61, kGreen));
        battery->LoadChargingImage(Solid("battery_charging.png", 30, 61, kBlue));
        // A transparent overlay with one yellow pixel at its corner: it proves the lightning image
        // is drawn on top without hiding the rest.
        QImage bolt(30, 61, QImage::Format_ARGB32);
        bolt.fill(Qt::transparent);
        bolt.setPixelColor(0, 0, kYellow);
        QVERIFY(bolt.save(dir_.filePath("bolt.png")));
        QVERIFY(battery->LoadLightningImage(dir_.filePath("bolt.png")));

        battery->BatteryMode = kBatteryCharging;
        battery->ChargingLevel = 25; // 12 of the 50 cell rows
        QImage picture = dlg.RenderClient();
        // While charging, the overlay appears and the charging fill rises from the bottom to row
        // 55, with background above it.
        QCOMPARE(PixelAt(picture, 10, 10), kYellow);
        QCOMPARE(PixelAt(picture, 20, 54), kBackground);
        QCOMPARE(PixelAt(picture, 20, 55), kBlue);

        // The charged mode draws the full image with the overlay.
        battery->BatteryMode = kBatteryCharged;
        picture = dlg.RenderClient();
        QCOMPARE(PixelAt(picture, 10, 10), kYellow);
        QCOMPARE(PixelAt(picture, 20, 11), kGreen);

        // Mode 3 draws no fill: even near the bottom the background shows.
        battery->BatteryMode = 3;
        picture = dlg.RenderClient();
        QCOMPARE(PixelAt(picture, 20, 60), kBackground);

        // A stand-alone battery built at scale 1.5 reads the global scale; the next test's init()
        // restores it.
        UiScale = 1.5f;
        CBattery scaled(nullptr, UiRect{10, 10, 55, 101});
        scaled.LoadFullImage(dir_.filePath("battery_full.png"));
        QCOMPARE(scaled.FillTop(0), 93); // 94 would leave an odd 7 rows
    }

    void scrollBarThumbPlacement_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        // The track runs from 26 to 194. The rows cover the thumb at start, in the middle, and
        // clipped at the track end, as well as a whole-track thumb when the page exceeds the range
        // or the range is zero.
        QTest::newRow("start") << 0 << 10 << 100 << 26 << 42;
        QTest::newRow("middle, rounded") << 50 << 10 << 100 << 111 << 127;
        QTest::newRow("end, cut at the track") << 95 << 10 << 100 << 187 << 194;
        QTest::newRow("page beyond range") << 0 << 300 << 100 << 26 << 194;
        QTest::newRow("no range: whole track") << 7 << 10 << 0 << 26 << 194;
    }

    void scrollBarThumbPlacement()
    {
        QFETCH(int, position);
        QFETCH(int, page);
        QFETCH(int, range);
        QFETCH(int, top);
        QFETCH(int, bottom);
        CVScrollBar bar(nullptr, 2021, UiRect{100, 10, 118, 210});
        // The arrow images are 54 × 16. Up arrow, track and down arrow split the bar's height
        // around them.
        bar.SetArrows(QImage(54, 16, QImage::Format_ARGB32), QImage(54, 16, QImage::Format_ARGB32));
        QCOMPARE(bar.UpArrowRect(), (UiRect{100, 10, 118, 25}));
        QCOMPARE(bar.DownArrowRect(), (UiRect{100, 195, 118, 210}));
        QCOMPARE(bar.TrackRect(), (UiRect{100, 26, 118, 194}));
        bar.SetScrollInfo(position, page, range);
        QCOMPARE(bar.ThumbRect(), (UiRect{100, top, 118, bottom}));
        // With a zero range the position is forced to 0.
        QCOMPARE(bar.ScrollPos, range == 0 ? 0 : position);
    }

    void scrollBarPressParts_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("part");
        QTest::newRow("up arrow") << 12 << int(kScrollPartUpArrow);
        QTest::newRow("down arrow") << 200 << int(kScrollPartDownArrow);
        QTest::newRow("thumb") << 115 << int(kScrollPartThumb);
        QTest::newRow("above") << 60 << int(kScrollPartAboveThumb);
        QTest::newRow("below") << 150 << int(kScrollPartBelowThumb);
    }

    void scrollBarPressParts()
    {
        QFETCH(int, y);
        QFETCH(int, part);
        // The bar is placed in a dialog built from the aux template, with the thumb at position
        // 50, which occupies rows 111 to 127.
        RecordingDlg dlg(kTemplateAuxDialog);
        dlg.resize(200, 250);
        auto* bar = dlg.AddControl(0, std::make_unique<CVScrollBar>(&dlg, 2021, UiRect{100, 10, 118, 210}));
        bar->SetArrows(QImage(54, 16, QImage::Format_ARGB32), QImage(54, 16, QImage::Format_ARGB32));
        bar->SetScrollInfo(50, 10, 100);
        dlg.OnMouseMove(0, {105, y});
        dlg.OnLButtonDown(kMkLButton, {105, y});
        // The press reports NotifyPress with the pressed part in wParam. Only a press on the thumb
        // starts a drag.
        QCOMPARE(dlg.MessagesNumbered(2021).back(), (Message{2021, WParam(part), NotifyPress}));
        QCOMPARE(bar->Dragging(), part == int(kScrollPartThumb));
    }

    void scrollBarDragStopsAtTheEndAndSnapsBack()
    {
        RecordingDlg dlg;
        dlg.resize(200, 250);
        auto* bar = dlg.AddControl(0, std::make_unique<CVScrollBar>(&dlg, 2021, UiRect{100, 10, 118, 210}));
        // A three-frame strip, 18 × 16 per frame, serves as both arrows: red, green and blue
        // frames.
        const QImage strip(WriteStripImage(dir_, "arrows.png", 18, 16, {kRed, kGreen, kBlue}));
        bar->SetArrows(strip, strip);
        bar->SetScrollInfo(0, 10, 100);
        // The owner keeps the first row within its list: at most position 40.
        dlg.OnMessageNumber(2021, [&](WParam, LParam code) {
            if (code == NotifyValue)
                bar->SetScrollInfo(std::min(bar->ScrollPos, 40), 10, 100);
            return LResult(0);
        });

        QImage picture = dlg.RenderClient();
        QCOMPARE(PixelAt(picture, 105, 12), kRed);
        // Fixed colours the bar paints itself. Here they show the track and the thumb's edge and
        // inner columns while not hovered.
        QCOMPARE(PixelAt(picture, 105, 150), ToQColor(0x101010));
        QCOMPARE(PixelAt(picture, 100, 30), ToQColor(0x1F1F1F));
        QCOMPARE(PixelAt(picture, 105, 30), ToQColor(0x323232));

        dlg.OnMouseMove(0, {105, 30});
        QVERIFY(bar->ThumbHover());
        picture = dlg.RenderClient();
        // Hovering the thumb changes the colour of its edge column and of its inner column.
        QCOMPARE(PixelAt(picture, 100, 30), ToQColor(0xDEA035));
        QCOMPARE(PixelAt(picture, 105, 30), ToQColor(0x1F1F1F));

        dlg.OnLButtonDown(kMkLButton, {105, 30}); // grabbed 4 rows below the thumb's top
        QVERIFY(bar->Dragging());
        dlg.OnMouseMove(kMkLButton, {105, 60});
        // The drag rectangle follows the pointer less the 4-row grab offset: 60 − 4 = 56, 16 rows
        // high.
        QCOMPARE(bar->DragRect(), (UiRect{100, 56, 118, 72}));
        QCOMPARE(dlg.MessagesNumbered(2021).back(), (Message{2021, 0, NotifyValue}));

        // Far beyond the end (the owner forwards moves outside): the drag stops at the track end.
        bar->OnMouseMove(kMkLButton, {105, 1000});
        QCOMPARE(bar->DragRect(), (UiRect{100, 178, 118, 194}));
        const std::size_t count = dlg.MessagesNumbered(2021).size();
        bar->OnMouseMove(kMkLButton, {105, 1200});
        // Further moves past the end leave the drag rectangle where it is, so nothing is reported.
        QCOMPARE(dlg.MessagesNumbered(2021).size(), count); // no shift, no report
        QCOMPARE(PixelAt(dlg.RenderClient(), 105, 180), ToQColor(0x1F1F1F)); // drawn where dragged

        // The release ends the drag and hover and reports NotifyClick. The thumb is then placed
        // from the capped position of 40 rather than where it was dragged.
        bar->OnLButtonUp(0, {105, 1200});
        QVERIFY(!bar->Dragging());
        QVERIFY(!bar->ThumbHover());
        QCOMPARE(dlg.MessagesNumbered(2021).back(), (Message{2021, 0, NotifyClick}));
        QCOMPARE(bar->ScrollPos, 40);
        QCOMPARE(bar->ThumbRect(), (UiRect{100, 94, 118, 110})); // where position 40 puts it

        // Dragging up beyond the start stops at the track's top.
        bar->OnMouseMove(0, {105, 100});
        bar->OnLButtonDown(kMkLButton, {105, 100});
        bar->OnMouseMove(kMkLButton, {105, -500});
        QCOMPARE(bar->DragRect().top, 26);
        QCOMPARE(bar->ScrollPos, 0);
    }
};

// Creates the application object needed for fonts and painting, and then runs every test slot of
// TestControls.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
