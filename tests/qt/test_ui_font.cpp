// SPDX-License-Identifier: GPL-2.0-or-later
// Font heights of the skinned windows: a positive height is the whole line (ascent plus
// descent), a negative one the em height; the fonts of controls, pop-ups and dialogs follow it.

#include "skin_test_util.h"
#include "ui/static_controls.h"
#include "ui/ui_font.h"
#include "ui/wnd_popup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QTest>

using namespace vexmo;
using namespace vexmo::test;

namespace {

int LineHeight(const QFont& font)
{
    const QFontMetrics metrics(font);
    return metrics.ascent() + metrics.descent();
}

} // namespace

class TestUiFont : public QObject {
    Q_OBJECT

private slots:
    void init() { SetUiFont(QStringLiteral("Tahoma"), 16); }

    void positiveHeightIsTheWholeLine_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("weight");
        // The heights the windows use: the UI font at the three scales, the DPI numbers, the
        // percentage and debounce labels, the key text, the progress window's two fonts.
        const int heights[] = {11, 12, 16, 18, 22, 24, 32, 33, 48};
        for (const QString& face : {QStringLiteral("Tahoma"), QStringLiteral("宋体")})
            for (const int height : heights)
                for (const int weight : {int(QFont::Normal), int(QFont::Bold)})
                    QTest::newRow(qPrintable(QString("%1 %2 w%3").arg(face).arg(height).arg(weight)))
                        << face << height << weight;
    }

    void positiveHeightIsTheWholeLine()
    {
        QFETCH(QString, face);
        QFETCH(int, height);
        QFETCH(int, weight);
        const QFont font = MakeSkinFont(face, height, weight);
        QCOMPARE(font.weight(), QFont::Weight(weight));
        QVERIFY2(LineHeight(font) <= height, qPrintable(QString("line %1").arg(LineHeight(font))));
        // The largest such size: one pixel more no longer fits.
        QFont larger = font;
        larger.setPixelSize(font.pixelSize() + 1);
        QVERIFY2(LineHeight(larger) > height, qPrintable(QString("pixel size %1").arg(font.pixelSize())));
        QCOMPARE(PixelSizeForLineHeight(face, height, weight), font.pixelSize());
    }

    void negativeHeightIsTheEmAndZeroTheUiFont()
    {
        QCOMPARE(MakeSkinFont(QStringLiteral("Tahoma"), -13).pixelSize(), 13);
        QCOMPARE(MakeSkinFont(QStringLiteral("Tahoma"), -32).pixelSize(), 32);
        SetUiFont(QStringLiteral("Tahoma"), 24);
        QCOMPARE(MakeSkinFont(QStringLiteral("Tahoma"), 0).pixelSize(), PixelSizeForLineHeight(QStringLiteral("Tahoma"), 24));
        QCOMPARE(PixelSizeForLineHeight(QStringLiteral("Tahoma"), 1), 1);
        QCOMPARE(PixelSizeForLineHeight(QStringLiteral("Tahoma"), 0), 1);
    }

    // Every place that makes a font takes the rule: controls at construction and through
    // SetFont, pop-ups, and the dialog font given in points (an em height).
    void windowsFontsFollowTheRule()
    {
        SetUiFont(QStringLiteral("Tahoma"), 16);
        RecordingDlg dlg;
        auto* text = dlg.AddControl(0, std::make_unique<CStaticText>(&dlg, 3405, UiRect{0, 0, 40, 18},
                                                                     QStringLiteral("100%"), 0xFFFFFF, 1));
        QVERIFY(LineHeight(text->Font()) <= 16);
        text->SetFont(11, QStringLiteral("Tahoma"));
        QVERIFY(LineHeight(text->Font()) <= 11);

        auto* popup = new CWndPopup;
        QVERIFY(LineHeight(popup->PopupFont) <= 16);
        delete popup;

        dlg.OnInitDialog();
        const int dpiY = dlg.logicalDpiY() > 0 ? dlg.logicalDpiY() : 96;
        QCOMPARE(dlg.DialogFont.pixelSize(), (10 * dpiY) / 72);
        dlg.hide();
    }

    // With the face that stands in for Tahoma, the battery percentage fits its box.
    void tahomaTextsFitTheirBoxes()
    {
        if (!QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
            QSKIP("Liberation Sans is not installed");
        // The battery percentage: 40 × 18 with "Tahoma" 16.
        const QFontMetrics percent(MakeSkinFont(QStringLiteral("Tahoma"), 16));
        QVERIFY2(percent.horizontalAdvance(QStringLiteral("100%")) <= 40,
                 qPrintable(QString::number(percent.horizontalAdvance(QStringLiteral("100%")))));
    }
};

QTEST_MAIN(TestUiFont)
#include "test_ui_font.moc"
