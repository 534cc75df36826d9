// SPDX-License-Identifier: GPL-2.0-or-later
// The auxiliary windows: the on-screen display's layout, painting and window kind; the attention
// dialog; the factory reset confirmation and its keys; the progress window's fill and its end.

#include "core/language_texts.h"
#include "core/process_values.h"
#include "gui/settings/firmware_reset_dlg.h"
#include "gui/status/osd_dialog.h"
#include "gui/status/progress_bar_dlg.h"
#include "skin_test_util.h"
#include "ui/attention_dlg.h"
#include "ui/dialog_keys.h"
#include "ui/open_dialog_table.h"
#include "ui/static_controls.h"
#include "ui/ui_font.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

// Registers UiRect with Qt's meta-type system, so data rows can carry it through QTest::addColumn
// and QFETCH, as the attention message rows and the reset layout rows do.
Q_DECLARE_METATYPE(vexmo::UiRect)

namespace vexmo {
// Failure messages name the rectangle.
char* toString(const UiRect& r)
{
    // QTest finds this overload by argument-dependent lookup when a QCOMPARE of two UiRects fails,
    // and frees the qstrdup copy itself. It prints left, top, right and bottom, so UiRect(21, 11,
    // 175, 31) shows as "(21, 11)-(175, 31)".
    return qstrdup(qPrintable(QStringLiteral("(%1, %2)-(%3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom)));
}
} // namespace vexmo

using namespace vexmo;
using namespace vexmo::test;

namespace {

const QString kTahoma = QStringLiteral("Tahoma");
// The face the rows named "SongTi" pass to the layout and to SetUiFont; kTahoma above is both the
// other face and the one init sets before every test.
const QString kSongTi = QStringLiteral("宋体");

QPoint Centre(const UiRect& r)
{
    // Integer division truncates. For the OK button at UiRect(240, 70, 309, 90) this gives (274,
    // 80), which lies inside the button whichever way its right and bottom edges are counted.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A click on a control through the dialog's own mouse handling.
void Click(CDlgBase& dlg, std::uint32_t id)
{
    // QVERIFY returns from this void helper when the id names no control, so the failure is
    // recorded and no pointer events are sent.
    CControlBase* control = dlg.GetControl(id);
    QVERIFY(control);
    const QPoint at = Centre(control->Rect);
    // Sends the move, the press and the release at one point and in that order, as a real pointer
    // would. The dialog sees the pointer over the control before the press, and the release lands
    // where the press did.
    dlg.OnMouseMove(0, at);
    dlg.OnLButtonDown(kMkLButton, at);
    dlg.OnLButtonUp(0, at);
}

bool IsWhitish(QRgb p)
{
    // Each channel must be above 0xE0 (224). This picks out the white ink of the on-screen
    // display's text, and counts nothing in its fill colour, given the corner checks made later.
    return qRed(p) > 0xE0 && qGreen(p) > 0xE0 && qBlue(p) > 0xE0;
}

// Columns of `picture` holding near-white pixels within rows [top, bottom).
std::pair<int, int> WhiteColumns(const QImage& picture, int top, int bottom)
{
    // Starts from the sentinels (width, -1), so a band with no white pixel returns (width, -1).
    // Callers check .second == -1 to assert that a band is empty. Rows past the picture's height
    // are skipped rather than read.
    int first = picture.width(), last = -1;
    for (int y = top; y < bottom && y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (IsWhitish(picture.pixel(x, y))) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

// Pixels of a grey text colour (r = g = b, light) within the rectangle.
int GreyTextPixels(const QImage& picture, const UiRect& r)
{
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const QRgb p = picture.pixel(x, y);
            // A pixel counts only if red, green and blue are equal and above 0x70. A count of 0
            // inside a control's rectangle means nothing of that grey text was painted there.
            if (qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) > 0x70)
                ++count;
        }
    }
    return count;
}

// A modal run that does not end by itself fails the test instead of hanging it.
int ExecWithDeadline(QDialog& dlg, int deadlineMs = 5000)
{
    // The timer has the dialog as its context, so it is dropped if the dialog is destroyed first.
    // Otherwise done(-1) ends the loop with -1, which is neither kIdOk nor kIdCancel. A QCOMPARE
    // of the result then fails instead of waiting forever.
    QTimer::singleShot(deadlineMs, &dlg, [&dlg] { dlg.done(-1); });
    return dlg.exec();
}

// Records the strip after every timer tick and the picture at the last step of the fill.
class ProgressProbe : public CProgressBarDlg {
public:
    using CProgressBarDlg::CProgressBarDlg;
    void OnTimer(int id) override
    {
        // The base handler runs first, so StripWidth and StepsShown already reflect this tick when
        // they are recorded.
        CProgressBarDlg::OnTimer(id);
        if (id == kFillTimer) {
            widths.push_back(StripWidth());
            // The isNull check keeps the first picture taken at step 50. Any later tick that still
            // reports 50 steps, such as the one that starts the end timer, leaves it alone.
            if (StepsShown() == 50 && lastStep.isNull())
                lastStep = RenderClient();
        }
    }
    // One entry per fill-timer tick after the window opens; the strip width test expects exactly
    // 50 entries.
    std::vector<int> widths;
    QImage lastStep;
};

} // namespace

// QTest runs each private slot as a test, and runs the matching _data slot first to supply its
// rows.
class TestAuxWindows : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The tests change these globals (UiScale, ModuleFolder, font, open-dialog table, progress
        // timing), so each test starts from the same values. The progress tests assert
        // StepPeriodMs 10 and EndDelayMs 20 after this reset to (-1, -1).
        UiScale = 1.0f;
        ModuleFolder = QStringLiteral(VEXMO_MODULE_FOLDER).toStdU16String();
        SetUiFont(kTahoma, 16);
        // Emptied so the index checks on OpenDialogTable see only the dialogs their own test
        // opens.
        ClearOpenDialogTable();
        CProgressBarDlg::SetDefaultTiming(-1, -1);
        // Texts 4 and 5 become the titles of the OK and Cancel buttons; 140 and 146 become the
        // reset question and the progress label that tests compare against.
        LanguageTexts.Set(4, u"OK");
        LanguageTexts.Set(5, u"Cancel");
        LanguageTexts.Set(140, u"Restore the mouse to its factory settings?");
        LanguageTexts.Set(146, u"Writing settings to the mouse...");
    }

    // ---- on-screen display ----------------------------------------------------------------------

    void osdLinePositions_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QString>("dpi");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QPoint>("line2");
        QTest::addColumn<QPoint>("line3");
        QTest::newRow("Tahoma 800 1000Hz") << kTahoma << 1.0f << "800" << "1000Hz" << QPoint(50, 44) << QPoint(50, 92);
        QTest::newRow("Tahoma 1600 500Hz") << kTahoma << 1.0f << "1600" << "500Hz" << QPoint(34, 44) << QPoint(57, 92);
        QTest::newRow("Tahoma 12000 125Hz") << kTahoma << 1.0f << "12000" << "125Hz" << QPoint(16, 44)
                                            << QPoint(57, 92);
        QTest::newRow("SongTi 800") << kSongTi << 1.0f << "800" << "250Hz" << QPoint(50, 44) << QPoint(57, 92);
        QTest::newRow("SongTi 1600") << kSongTi << 1.0f << "1600" << "1000Hz" << QPoint(44, 44) << QPoint(50, 92);
        QTest::newRow("SongTi 12000") << kSongTi << 1.0f << "12000" << "500Hz" << QPoint(34, 44) << QPoint(57, 92);
        // Every product with the scale is truncated.
        QTest::newRow("Tahoma 12000 x1.25") << kTahoma << 1.25f << "12000" << "500Hz" << QPoint(20, 55)
                                            << QPoint(71, 115);
        // At ×1.5 every coordinate is 1.5 times the ×1 value: SongTi "1600" at (44, 44) becomes
        // (66, 66), and the rate at (50, 92) becomes (75, 138). At ×1.25 the rate's 57 gives
        // 71.25, truncated to 71.
        QTest::newRow("SongTi 1600 x1.5") << kSongTi << 1.5f << "1600" << "1000Hz" << QPoint(66, 66)
                                          << QPoint(75, 138);
    }
    void osdLinePositions()
    {
        QFETCH(QString, face);
        QFETCH(float, scale);
        QFETCH(QString, dpi);
        QFETCH(QString, rate);
        QFETCH(QPoint, line2);
        QFETCH(QPoint, line3);
        const OsdTextPositions at = OsdTextLayout(dpi, rate, face, scale);
        QCOMPARE(at.line1, QPoint(ScaledLength(58, scale), ScaledLength(20, scale)));
        QCOMPARE(at.line2, line2);
        QCOMPARE(at.line3, line3);
    }

    void osdPaintsTheLinesWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("face");
        QTest::newRow("Tahoma") << kTahoma;
        QTest::newRow("SongTi") << kSongTi;
    }
    void osdPaintsTheLinesWhereTheLayoutPutsThem()
    {
        QFETCH(QString, face);
        // Overrides the Tahoma set by init, so the dialog paints in the face the layout is asked
        // about.
        SetUiFont(face, 16);
        struct Case {
            const char* dpi;
            const char* rate;
        };
        // Three number lengths, so the large line starts at three different x positions.
        for (const Case& c : {Case{"800", "500Hz"}, Case{"1600", "1000Hz"}, Case{"12000", "1000Hz"}}) {
            COSDDialog osd;
            QCOMPARE(osd.size(), QSize(180, 140));
            osd.SetDisplayTexts("DPI-3", c.dpi, c.rate);
            const QImage picture = osd.Render();
            QCOMPARE(picture.size(), QSize(180, 140));
            // Two opposite corners in the fill colour show the whole 180 × 140 box is painted, and
            // that no corner is white enough to count as ink.
            QCOMPARE(PixelAt(picture, 0, 0), ToQColor(kOsdFillColour));
            QCOMPARE(PixelAt(picture, 179, 139), ToQColor(kOsdFillColour));

            // Computed with the same face and scale 1.0 as the painting, so the measured ink can
            // be compared with it.
            const OsdTextPositions at = OsdTextLayout(c.dpi, c.rate, face, 1.0f);
            // The large number: its ink starts just right of its position and stays in the box.
            const auto [first2, last2] = WhiteColumns(picture, 48, 88);
            // Glyphs carry a small side bearing, so the ink may start up to 6 pixels right of the
            // layout's x but never left of it. The last white column must stay at least two pixels
            // inside the 180-pixel width.
            QVERIFY2(first2 >= at.line2.x() && first2 <= at.line2.x() + 6, qPrintable(QString::number(first2)));
            QVERIFY2(last2 < 180 - 2, qPrintable(QString::number(last2)));
            // The rate below it.
            const auto [first3, last3] = WhiteColumns(picture, 96, 116);
            // The rate's band is rows 96 to 116, and its ink may start up to 4 pixels right of its
            // position.
            QVERIFY2(first3 >= at.line3.x() && first3 <= at.line3.x() + 4, qPrintable(QString::number(first3)));
            QVERIFY(last3 < 180);
            // The level at the top.
            const auto [first1, last1] = WhiteColumns(picture, 20, 44);
            QVERIFY(first1 >= 58 && first1 <= 62);
            QVERIFY(last1 > first1);
            // Nothing white above the first line.
            QCOMPARE(WhiteColumns(picture, 0, 18).second, -1);
        }
    }

    void osdTextsReplaceEachOther()
    {
        COSDDialog osd;
        // A new display holds no text until SetDisplayTexts is called.
        QCOMPARE(osd.Line(0), QString());
        osd.SetDisplayTexts("DPI-1", "800", "125Hz");
        const QImage before = osd.Render();
        osd.SetDisplayTexts("DPI-2", "1600", "1000Hz");
        QCOMPARE(osd.Line(0), QStringLiteral("DPI-2"));
        QCOMPARE(osd.Line(1), QStringLiteral("1600"));
        QCOMPARE(osd.Line(2), QStringLiteral("1000Hz"));
        // The new texts must also change the painted picture, not only what Line returns.
        QVERIFY(osd.Render() != before);
    }

    void osdWindowKindByPlatform()
    {
        // Flags every platform gets: a frameless tool window that stays on top and takes neither
        // focus nor input.
        const Qt::WindowFlags always = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                       Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput;
        for (const char* platform : {"xcb", "wayland", "offscreen"}) {
            const Qt::WindowFlags flags = OsdWindowFlags(platform);
            // The platform name doubles as the failure message, so a failing row says which
            // platform broke.
            QVERIFY2((flags & always) == always, platform);
            // Leaving out the window manager places the box exactly on X11; a Wayland window
            // with that hint would not show at all.
            QCOMPARE(flags.testFlag(Qt::X11BypassWindowManagerHint), QByteArray(platform) == "xcb");
        }
        // X11 makes the box half transparent with the window's opacity; the other two platforms do
        // it with translucent pixels.
        QCOMPARE(OsdTransparencyFor("xcb"), OsdTransparency::WindowOpacity);
        QCOMPARE(OsdTransparencyFor("wayland"), OsdTransparency::TranslucentPixels);
        QCOMPARE(OsdTransparencyFor("offscreen"), OsdTransparency::TranslucentPixels);
    }

    void osdGeometryIsTheWorkAreasBottomRightCorner_data()
    {
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QRect>("expected");
        // The box is 180 × 140 times the scale, placed against the work area's right and bottom
        // edges. For ×1.5 that is 270 × 210, at x = 100 + 1600 − 270 = 1430 and y = 30 + 900 − 210
        // = 720. For ×1.25 it is 225 × 175, at 1366 − 225 = 1141 and 728 − 175 = 553.
        QTest::newRow("x1") << QRect(0, 0, 1920, 1040) << 1.0f << QRect(1740, 900, 180, 140);
        QTest::newRow("x1.5, panel left and top") << QRect(100, 30, 1600, 900) << 1.5f << QRect(1430, 720, 270, 210);
        QTest::newRow("x1.25") << QRect(0, 0, 1366, 728) << 1.25f << QRect(1141, 553, 225, 175);
    }
    void osdGeometryIsTheWorkAreasBottomRightCorner()
    {
        QFETCH(QRect, workArea);
        QFETCH(float, scale);
        QFETCH(QRect, expected);
        QCOMPARE(OsdGeometry(workArea, scale), expected);
    }

    void osdShowsWithoutTakingFocusOrMouse()
    {
        // At scale 1.5 the box must be 270 × 210.
        UiScale = 1.5f;
        QWidget other;
        other.show();
        // Another window holds the focus first, so the check below shows that the display did not
        // take it.
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        COSDDialog osd;
        osd.SetDisplayTexts("DPI-4", "3200", "1000Hz");
        osd.ShowAtBottomRight();
        QVERIFY(QTest::qWaitForWindowExposed(&osd));
        // Placed in the primary screen's available geometry, with the rule checked on its own
        // above.
        QCOMPARE(osd.geometry(), OsdGeometry(QGuiApplication::primaryScreen()->availableGeometry(), 1.5f));
        QCOMPARE(osd.size(), QSize(270, 210));
        QVERIFY(osd.testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(osd.testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(osd.windowFlags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(osd.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(osd.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The off-screen platform activates every window it shows; a window system keeps the
        // focus where it was (run this program on X11 to see it).
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            QTest::qWait(50);
            QCOMPARE(QApplication::activeWindow(), &other);
        }

        // Half transparent: by the window's opacity, or by painted pixels of alpha 128.
        QCOMPARE(osd.Transparency(), OsdTransparencyFor(QGuiApplication::platformName()));
        if (osd.Transparency() == OsdTransparency::WindowOpacity) {
            // Opacity is stored as a fraction, so it is scaled back to 0–255 and rounded before
            // comparing with kOsdAlpha.
            QCOMPARE(qRound(osd.windowOpacity() * 255), kOsdAlpha);
        } else {
            // Rendering into a fully transparent image keeps the alpha the widget paints, so pixel
            // (1, 1) shows the fill's own alpha.
            QImage shown(osd.size(), QImage::Format_ARGB32_Premultiplied);
            shown.fill(Qt::transparent);
            osd.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
            QCOMPARE(qAlpha(shown.pixel(1, 1)), kOsdAlpha);
        }
    }

    // ---- attention dialog -----------------------------------------------------------------------

    void attentionShowsTheMessageOnlyWithAnEmptyCaption()
    {
        // A non-empty caption is passed in, yet the dialog's caption and caption control must both
        // come out empty.
        CAttentionDlg dlg(QStringLiteral("警告!"), QStringLiteral("Macro name already taken."));
        dlg.show();
        // The size and the control rectangles are at scale 1, as set by init.
        QCOMPARE(dlg.size(), QSize(319, 102));
        QCOMPARE(dlg.Caption(), QString());
        auto* caption = dynamic_cast<CStaticText*>(dlg.GetControl(CAttentionDlg::kCaptionId));
        auto* message = dynamic_cast<CStaticText*>(dlg.GetControl(CAttentionDlg::kMessageId));
        QVERIFY(caption && message);
        QCOMPARE(caption->Text(), QString());
        QCOMPARE(caption->Rect, UiRect(21, 11, 175, 31));
        QCOMPARE(message->Text(), QStringLiteral("Macro name already taken."));
        QCOMPARE(message->Rect, UiRect(0, 40, 319, 60));
        QCOMPARE(dlg.GetControl(CAttentionDlg::kOkId)->Rect, UiRect(240, 70, 309, 90));
        QCOMPARE(dlg.GetControl(CAttentionDlg::kOkId)->Title, QStringLiteral("OK"));
        QCOMPARE(dlg.GetControl(CAttentionDlg::kCloseId)->Rect, UiRect(300, 4, 315, 19));

        const QImage picture = dlg.RenderClient();
        // No grey text in the caption's rectangle confirms that nothing is painted there, while
        // the message's rectangle has some.
        QCOMPARE(GreyTextPixels(picture, caption->Rect), 0);
        QVERIFY(GreyTextPixels(picture, message->Rect) > 0);
    }

    void attentionLongMessageWrapsIntoTheFreeBand_data()
    {
        QTest::addColumn<int>("textHeight");
        QTest::addColumn<float>("scale");
        QTest::addColumn<UiRect>("expected");
        // The message band reaches from 28 to 68. A 19-pixel line gives 40 to 60, and 36 pixels
        // (two lines) widen it to 32 to 68. Anything taller is held at the band's 28 to 68.
        QTest::newRow("one line") << 19 << 1.0f << UiRect(0, 40, 319, 60);
        QTest::newRow("two lines") << 36 << 1.0f << UiRect(0, 32, 319, 68);
        QTest::newRow("more than the band") << 90 << 1.0f << UiRect(0, 28, 319, 68);
        // At scale 2 a two-line height of 72 gives exactly twice the ×1 two-line rectangle, with
        // the width doubled to 638.
        QTest::newRow("two lines x2") << 72 << 2.0f << UiRect(0, 64, 638, 136);
    }
    void attentionLongMessageWrapsIntoTheFreeBand()
    {
        QFETCH(int, textHeight);
        QFETCH(float, scale);
        QFETCH(UiRect, expected);
        QCOMPARE(AttentionMessageRect(textHeight, scale), expected);
    }

    void attentionLongMessageShowsBothLines()
    {
        CAttentionDlg dlg(QString(), QStringLiteral("No mouse found. Connect the mouse with its cable or plug in "
                                                    "its receiver."));
        dlg.show();
        auto* message = dlg.GetControl(CAttentionDlg::kMessageId);
        const int lineHeight = QFontMetrics(message->Font()).height();
        // The message is long enough to wrap into two lines at 319 pixels, and the rectangle grows
        // to exactly two line heights.
        QCOMPARE(message->Rect.Height(), 2 * lineHeight);
        const QImage picture = dlg.RenderClient();
        const UiRect r = message->Rect;
        // Both halves of the rectangle contain ink, so the second line is painted as well as laid
        // out.
        QVERIFY(GreyTextPixels(picture, {r.left, r.top, r.right, r.top + lineHeight}) > 0);
        QVERIFY(GreyTextPixels(picture, {r.left, r.top + lineHeight, r.right, r.bottom}) > 0);
    }

    void attentionOverlongMessageShowsWholeLinesOnly()
    {
        CAttentionDlg dlg(QString(), QStringLiteral("The receiver is connected but the mouse does not answer. "
                                                    "Switch the mouse on or move it closer to the receiver, then "
                                                    "try again."));
        dlg.show();
        auto* message = dlg.GetControl(CAttentionDlg::kMessageId);
        // Held at the full band, 28 to 68, since the text needs more than its 40 pixels.
        QCOMPARE(message->Rect, UiRect(0, 28, 319, 68));
        const int lineHeight = QFontMetrics(message->Font()).height();
        const int whole = message->Rect.Height() / lineHeight;
        // The band's 40 pixels are not a multiple of the line height, so a partial line is left at
        // the bottom.
        QVERIFY(whole >= 1 && message->Rect.Height() % lineHeight != 0);
        const QImage picture = dlg.RenderClient();
        const UiRect r = message->Rect;
        // The last line that fits whole has ink.
        QVERIFY(GreyTextPixels(picture, {r.left, r.top + (whole - 1) * lineHeight, r.right, r.top + whole * lineHeight}) >
                0);
        // No part of a line that would not fit.
        QCOMPARE(GreyTextPixels(picture, {r.left, r.top + whole * lineHeight, r.right, r.bottom}), 0);
    }

    void wrappedTextKeepsEveryWordWithinTheWidth()
    {
        const QFont font = MakeSkinFont(kTahoma, 16);
        const QString text = QStringLiteral("The receiver is connected but the mouse does not answer.\nSwitch the "
                                            "mouse on or move it closer to the receiver.");
        const int width = 200;
        // Wraps at 200 pixels, where this text needs more than three lines.
        const QStringList lines = WrapSkinText(font, text, width);
        QVERIFY(lines.size() > 3);
        const QFontMetrics metrics(font);
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
        // Breaks fall between words, and the line feed is one of them.
        QCOMPARE(lines.join(' ').split(' '), QString(text).replace('\n', ' ').split(' '));
        // A line begins with "Switch", so the line feed in the text forced a break there.
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("Switch"); }));
    }

    void attentionEndings_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("imagesReleased");
        // Only the two buttons change the OK button's picture when the dialog ends; the keys and a
        // close request leave it as it was.
        QTest::newRow("OK button") << "ok" << kIdOk << true;
        QTest::newRow("close button") << "close" << kIdCancel << true;
        QTest::newRow("Enter") << "enter" << kIdOk << false;
        QTest::newRow("keypad Enter") << "keypad" << kIdOk << false;
        QTest::newRow("Escape") << "escape" << kIdCancel << false;
        QTest::newRow("close request") << "request" << kIdCancel << false;
    }
    void attentionEndings()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        QFETCH(bool, imagesReleased);
        CAttentionDlg dlg(QString(), QStringLiteral("Delete the macro?"));
        dlg.show();
        const UiRect ok = dlg.GetControl(CAttentionDlg::kOkId)->Rect;
        // The OK button's region before the ending, compared afterwards.
        const QImage before = dlg.RenderClient().copy(ok.ToQRect());
        if (action == "ok")
            Click(dlg, CAttentionDlg::kOkId);
        else if (action == "close")
            Click(dlg, CAttentionDlg::kCloseId);
        else if (action == "enter")
            QTest::keyClick(&dlg, Qt::Key_Return);
        else if (action == "keypad")
            QTest::keyClick(&dlg, Qt::Key_Enter, Qt::KeypadModifier);
        else if (action == "escape")
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.close();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), result);
        // The buttons' pictures go with a button's click, not with a key.
        dlg.OnMouseLeave();
        const QImage after = dlg.RenderClient().copy(ok.ToQRect());
        QCOMPARE(after != before, imagesReleased);
    }

    void attentionQuestionEndings_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("OK button") << "ok" << kIdOk;
        QTest::newRow("Cancel button") << "cancel" << kIdCancel;
        QTest::newRow("close button") << "close" << kIdCancel;
        QTest::newRow("Enter") << "enter" << kIdOk;
        QTest::newRow("Escape") << "escape" << kIdCancel;
    }
    void attentionQuestionEndings()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        CAttentionDlg notice(QString(), QStringLiteral("Discard the changes?"));
        notice.show();
        // A plain notice has no Cancel control at all.
        QVERIFY(!notice.GetControl(CAttentionDlg::kCancelId));

        CAttentionDlg dlg(QString(), QStringLiteral("Discard the changes?"));
        dlg.MakeQuestion();
        dlg.show();
        // Cancel to the left of OK, which stays where a notice has it.
        QCOMPARE(dlg.GetControl(CAttentionDlg::kOkId)->Rect, UiRect(240, 70, 309, 90));
        CControlBase* cancel = dlg.GetControl(CAttentionDlg::kCancelId);
        QVERIFY(cancel);
        // Cancel has OK's width of 69 pixels and sits 6 pixels to its left.
        QCOMPARE(cancel->Rect, UiRect(165, 70, 234, 90));
        QCOMPARE(cancel->Title, QStringLiteral("Cancel"));
        // Drawn where the notice has nothing.
        QVERIFY(dlg.RenderClient().copy(cancel->Rect.ToQRect()) != notice.RenderClient().copy(cancel->Rect.ToQRect()));
        // The notice only served as the picture to compare with and is closed before the question
        // is ended.
        notice.reject();
        if (action == "ok")
            Click(dlg, CAttentionDlg::kOkId);
        else if (action == "cancel")
            Click(dlg, CAttentionDlg::kCancelId);
        else if (action == "close")
            Click(dlg, CAttentionDlg::kCloseId);
        else if (action == "enter")
            QTest::keyClick(&dlg, Qt::Key_Return);
        else
            QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), result);
    }

    void attentionModelessTopmostHidesWhenEnded()
    {
        CAttentionDlg dlg(QString(), QStringLiteral("No mouse found."));
        // Shown without a modal loop but kept above other windows, and listed in the open-dialog
        // table like the modal ones.
        dlg.ShowModelessTopmost();
        QVERIFY(dlg.isVisible());
        QVERIFY(!dlg.isModal());
        QVERIFY(dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(std::find(OpenDialogTable.begin(), OpenDialogTable.end(), &dlg) != OpenDialogTable.end());
        Click(dlg, CAttentionDlg::kOkId);
        QVERIFY(!dlg.isVisible());
    }

    // ---- factory reset confirmation -------------------------------------------------------------

    void resetEndings_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result"); // 0: still open
        // Button rows carry the control id as text, turned into a number by toUInt for Click.
        // Result 0 is QDialog's value before any ending, so it also means "still open".
        QTest::newRow("confirm button") << "2010" << kIdOk;
        QTest::newRow("refuse button") << "2011" << kIdCancel;
        QTest::newRow("close button") << "2004" << kIdCancel;
        QTest::newRow("Enter") << "enter" << kIdOk;
        QTest::newRow("keypad Enter") << "keypad" << kIdOk;
        QTest::newRow("Escape") << "escape" << 0;
        QTest::newRow("close request") << "request" << kIdCancel;
    }
    void resetEndings()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        CFirmwareResetDlg dlg;
        dlg.show();
        if (action == "enter")
            QTest::keyClick(&dlg, Qt::Key_Return);
        else if (action == "keypad")
            QTest::keyClick(&dlg, Qt::Key_Enter, Qt::KeypadModifier);
        else if (action == "escape")
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else if (action == "request")
            dlg.close();
        else
            Click(dlg, action.toUInt());
        // Only the Escape row leaves the dialog visible; every other action must end it.
        QCOMPARE(dlg.isVisible(), result == 0);
        QCOMPARE(dlg.result(), result);
        if (result == 0) {
            // Still answering: Enter confirms after the swallowed Escape.
            QTest::keyClick(&dlg, Qt::Key_Return);
            QCOMPARE(dlg.result(), kIdOk);
        }
    }

    void resetRunsModallyUntilAnswered()
    {
        CFirmwareResetDlg dlg;
        // The zero-delay timers fire only once exec's loop runs. The Escape arrives first and is
        // swallowed; the click is posted after it and ends the modal run with kIdOk.
        QTimer::singleShot(0, &dlg, [&] {
            QTest::keyClick(&dlg, Qt::Key_Escape);
            QTimer::singleShot(0, &dlg, [&] { Click(dlg, CFirmwareResetDlg::kConfirmId); });
        });
        QCOMPARE(ExecWithDeadline(dlg), kIdOk);
    }

    void resetLayoutAtScale_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<UiRect>("confirm");
        QTest::addColumn<UiRect>("refuse");
        QTest::addColumn<UiRect>("text");
        // Every value is the ×1 value times the scale, truncated. At ×1.5 the width 429 gives
        // 643.5, so 643; confirm's right edge 329 gives 493; refuse's 419 gives 628.
        QTest::newRow("x1") << 1.0f << QSize(429, 140) << UiRect(260, 110, 329, 130) << UiRect(350, 110, 419, 130)
                            << UiRect(0, 60, 429, 108);
        QTest::newRow("x1.5") << 1.5f << QSize(643, 210) << UiRect(390, 165, 493, 195) << UiRect(525, 165, 628, 195)
                              << UiRect(0, 90, 643, 162);
        QTest::newRow("x2") << 2.0f << QSize(858, 280) << UiRect(520, 220, 658, 260) << UiRect(700, 220, 838, 260)
                            << UiRect(0, 120, 858, 216);
    }
    void resetLayoutAtScale()
    {
        QFETCH(float, scale);
        QFETCH(QSize, size);
        QFETCH(UiRect, confirm);
        QFETCH(UiRect, refuse);
        QFETCH(UiRect, text);
        UiScale = scale;
        CFirmwareResetDlg dlg;
        dlg.show();
        QCOMPARE(dlg.size(), size);
        QCOMPARE(dlg.GetControl(CFirmwareResetDlg::kConfirmId)->Rect, confirm);
        QCOMPARE(dlg.GetControl(CFirmwareResetDlg::kRefuseId)->Rect, refuse);
        QCOMPARE(dlg.GetControl(CFirmwareResetDlg::kTextId)->Rect, text);
        QCOMPARE(dlg.GetControl(CFirmwareResetDlg::kConfirmId)->Title, QStringLiteral("OK"));
        QCOMPARE(dlg.GetControl(CFirmwareResetDlg::kRefuseId)->Title, QStringLiteral("Cancel"));
        QCOMPARE(dynamic_cast<CStaticText*>(dlg.GetControl(CFirmwareResetDlg::kTextId))->Text(),
                 QStringLiteral("Restore the mouse to its factory settings?"));
    }

    void openDialogTableHoldsTheQuestionsButNotTheProgressWindow()
    {
        auto attention = std::make_unique<CAttentionDlg>(QString(), QStringLiteral("x"));
        auto reset = std::make_unique<CFirmwareResetDlg>();
        // Long timings keep the progress window from ending while the table is checked.
        CProgressBarDlg::SetDefaultTiming(60000, 60000);
        CProgressBarDlg progress(QStringLiteral("x"));
        attention->show();
        progress.show();
        reset->show();
        // The progress window was shown between the two, yet the table lists only the attention
        // and reset dialogs. Slot 2 is empty.
        QCOMPARE(OpenDialogTable[0], attention.get());
        QCOMPARE(OpenDialogTable[1], reset.get());
        QCOMPARE(OpenDialogTable[2], nullptr);
        attention.reset();
        // Destroying the first dialog shifts the next one down to slot 0.
        QCOMPARE(OpenDialogTable[0], reset.get());
        reset.reset();
        QCOMPARE(OpenDialogTable[0], nullptr);
    }

    // ---- progress window ------------------------------------------------------------------------

    void progressEndsByItselfOnTime_data()
    {
        QTest::addColumn<bool>("skins");
        QTest::newRow("skins present") << true;
        QTest::newRow("frame and fill missing") << false;
    }
    void progressEndsByItselfOnTime()
    {
        QFETCH(bool, skins);
        QTemporaryDir empty;
        if (!skins)
            ModuleFolder = (empty.path() + '/').toStdU16String();
        ProgressProbe dlg(QStringLiteral("Writing settings to the mouse..."));
        QCOMPARE(dlg.StepPeriodMs, 10);
        QCOMPARE(dlg.EndDelayMs, 20);
        QElapsedTimer clock;
        clock.start();
        // The dialog ends itself with kIdOk; nothing in the test answers it.
        QCOMPARE(ExecWithDeadline(dlg), kIdOk);
        const qint64 elapsed = clock.elapsed();
        // 49 periods between the 50 steps, one more before the end timer, then 20 ms.
        QVERIFY2(elapsed >= 500, qPrintable(QString::number(elapsed)));
        QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
        QCOMPARE(dlg.StepsShown(), 50);
        QCOMPARE(dlg.ProgressPercent, 100u);
        QVERIFY(!dlg.Filling());
        QVERIFY(!dlg.IsTimerRunning(CProgressBarDlg::kFillTimer));
        QVERIFY(!dlg.IsTimerRunning(CProgressBarDlg::kEndTimer));
    }

    void progressStripGrowsToAtMost420SourcePixels_data()
    {
        QTest::addColumn<float>("scale");
        QTest::newRow("x1") << 1.0f;
        QTest::newRow("x1.5") << 1.5f;
    }
    void progressStripGrowsToAtMost420SourcePixels()
    {
        QFETCH(float, scale);
        UiScale = scale;
        // Frame red, fill green: the strip is wherever the picture is green.
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("skins"));
        // Both pictures are the frame's full 429 × 140, so any green in a render is the strip and
        // any red is the frame.
        WriteSolidImage(dir, "skins/Frame_progress_nr.bmp", 429, 140, QColor(255, 0, 0), "BMP");
        WriteSolidImage(dir, "skins/Frame_progress_ov.bmp", 429, 140, QColor(0, 255, 0), "BMP");
        ModuleFolder = (dir.path() + '/').toStdU16String();
        // Zero timings let the fill run as fast as the timers fire.
        CProgressBarDlg::SetDefaultTiming(0, 0);

        ProgressProbe dlg(QStringLiteral("x"));
        QCOMPARE(ExecWithDeadline(dlg), kIdOk);
        // Every step but the first is recorded (the first, 0 pixels wide, runs as the window
        // opens), then the tick that starts the end timer.
        QCOMPARE(dlg.widths.size(), std::size_t(50));
        for (std::size_t k = 0; k + 1 < dlg.widths.size(); ++k)
            QCOMPARE(dlg.widths[k], static_cast<int>((2 * (k + 1)) * 429 / 100));
        QCOMPARE(*std::max_element(dlg.widths.begin(), dlg.widths.end()), 420);

        const QImage& last = dlg.lastStep;
        QVERIFY(!last.isNull());
        // A row inside the strip. At ×1.5, 66 → 99 and 6 → 9, so row 108.
        const int row = ScaledLength(66, scale) + ScaledLength(6, scale);
        // At ×1.5 the strip's 420 source pixels end at column 630: column 629 is green and column
        // 630 is red.
        const int edge = ScaledLength(420, scale);
        QCOMPARE(PixelAt(last, 0, row), QColor(0, 255, 0));
        QCOMPARE(PixelAt(last, edge - 1, row), QColor(0, 255, 0));
        QCOMPARE(PixelAt(last, edge, row), QColor(255, 0, 0));
        // Column 428 is the frame's last source column, still red at both scales.
        QCOMPARE(PixelAt(last, ScaledLength(428, scale), row), QColor(255, 0, 0));
        // Above and below the strip the frame shows.
        QCOMPARE(PixelAt(last, 5, ScaledLength(66, scale) - 1), QColor(255, 0, 0));
        QCOMPARE(PixelAt(last, 5, ScaledLength(78, scale)), QColor(255, 0, 0));
    }

    void progressRepaintShowsTheStripSoFar()
    {
        // Long timings mean only the manual OnTimer calls move the fill.
        CProgressBarDlg::SetDefaultTiming(60000, 60000);
        CProgressBarDlg dlg(QStringLiteral("x"));
        dlg.show();
        // Showing the window already shows the first step.
        QCOMPARE(dlg.StepsShown(), 1);
        for (int k = 0; k < 10; ++k)
            dlg.OnTimer(CProgressBarDlg::kFillTimer);
        // Ten ticks move from step 1 to step 11, 20 %: 20 · 429 / 100 = 85 pixels.
        QCOMPARE(dlg.StripWidth(), 20 * 429 / 100);
        // Two paints in a row draw the same: frame and strip together.
        const QImage first = dlg.RenderClient();
        QCOMPARE(dlg.RenderClient(), first);
        // A fresh window at step 1 has a 0-pixel strip, so its picture must differ from the one
        // with 85 pixels filled.
        QVERIFY(first != [] {
            CProgressBarDlg fresh(QStringLiteral("x"));
            fresh.show();
            return fresh.RenderClient();
        }());
    }

    void progressIgnoresKeysAndCloseWhileFilling()
    {
        CProgressBarDlg::SetDefaultTiming(60000, 60000);
        CProgressBarDlg dlg(QStringLiteral("x"));
        dlg.show();
        QVERIFY(dlg.Filling());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QTest::keyClick(&dlg, Qt::Key_Return);
        dlg.close();
        // While filling, Escape, Return and the close request all leave the window open with the
        // fill timer running.
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.IsTimerRunning(CProgressBarDlg::kFillTimer));

        // Filled: the end timer runs and the framework keys work again; ending stops every timer.
        while (dlg.Filling())
            dlg.OnTimer(CProgressBarDlg::kFillTimer);
        QVERIFY(dlg.IsTimerRunning(CProgressBarDlg::kEndTimer));
        // Once filled, Escape works again and ends the window with kIdCancel, and both timers
        // stop.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), kIdCancel);
        QVERIFY(!dlg.IsTimerRunning(CProgressBarDlg::kFillTimer));
        QVERIFY(!dlg.IsTimerRunning(CProgressBarDlg::kEndTimer));
    }

    void progressLabelAtScale()
    {
        UiScale = 2.0f;
        CProgressBarDlg::SetDefaultTiming(60000, 60000);
        CProgressBarDlg dlg(QStringLiteral("Writing settings to the mouse..."));
        dlg.show();
        // At scale 2 the window is 429 × 140 doubled.
        QCOMPARE(dlg.size(), QSize(858, 280));
        auto* label = dynamic_cast<CStaticText*>(dlg.GetControl(CProgressBarDlg::kTextId));
        QVERIFY(label);
        // 18 × 2 is the whole line: the largest font whose line fits in 36 pixels.
        const QFontMetrics metrics(label->Font());
        QVERIFY(metrics.height() <= 36);
        QFont larger = label->Font();
        larger.setPixelSize(larger.pixelSize() + 1);
        // One pixel larger would overflow 36, so the label uses the largest size that fits.
        QVERIFY(QFontMetrics(larger).height() > 36);
        QCOMPARE(label->TextColour, ColourRef(0xBEBEBE));
        // The whole text fits on the label.
        QVERIFY(QFontMetrics(label->Font()).horizontalAdvance(label->Text()) <= label->Rect.Width());
    }
};

// QTEST_MAIN creates the application object and runs every test slot, calling init before each
// one.
QTEST_MAIN(TestAuxWindows)
#include "test_aux_windows.moc"
