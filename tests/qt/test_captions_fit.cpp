// SPDX-License-Identifier: GPL-2.0-or-later
// Every caption of every installed language fits the control that shows it, at every scale: the
// main window with each of its sections open, the function list and each of its sub-lists, the
// profile list and its action menu, the factory-reset question, the macro manager as it opens, a
// notice with every text shown as one, each question with its Cancel button, and every other skinned window and menu the program opens. The toolkit tells of every text it could not show whole; a language text among them
// fails the test with the language, the scale, the place, the text's index and the pixels it
// lacked.

#include "main_window_rig.h"

#include "core/language_choice.h"
#include "core/language_texts.h"
#include "core/process_values.h"
#include "data/dpi_tables.h"
#include "gui/buttons/fire_key_dlg.h"
#include "gui/buttons/function_list_popup.h"
#include "gui/buttons/function_table.h"
#include "gui/buttons/shortcut_dlg.h"
#include "gui/macros/macro_menu_popup.h"
#include "gui/macros/macro_select_dlg.h"
#include "gui/macros/macro_value_dialogs.h"
#include "gui/main/main_ids.h"
#include "gui/profiles/profile_dialogs.h"
#include "gui/profiles/profile_popups.h"
#include "gui/settings/dpi_value_dlg.h"
#include "gui/status/progress_bar_dlg.h"
#include "ui/dpi_value_show_control.h"
#include "gui/window_messages.h"
#include "ui/messages.h"
#include "resources/init_resources.h"
#include "ui/attention_dlg.h"
#include "ui/combo_button.h"
#include "ui/skin_edit.h"
#include "ui/skin_paint.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMultiHash>
#include <QTemporaryDir>
#include <QTest>

using namespace vexmo;
using namespace vexmo::test;

namespace {

// The codes of the installed language files: "Lan.txt" is Chinese, "Lan_<code>.txt" the others.
QStringList InstalledCodes()
{
    QStringList codes;
    const QDir config(QStringLiteral(VEXMO_MODULE_FOLDER "config"));
    for (const QString& name : config.entryList({QStringLiteral("Lan*.txt")}, QDir::Files)) {
        if (name == QLatin1String("Lan.txt"))
            codes << QStringLiteral("ZH");
        else if (name.startsWith(QLatin1String("Lan_")))
            codes << name.mid(4, name.size() - 8);
    }
    return codes;
}

// A locale the first run turns into `code`.
QByteArray LocaleFor(const QString& code)
{
    if (code == QLatin1String("ZH"))
        return "zh_CN.UTF-8";
    if (code == QLatin1String("EN"))
        return "en_US.UTF-8";
    return (code.left(2).toLower() + QLatin1Char('_') + code.right(2)).toLatin1() + ".UTF-8";
}

// The language texts the windows show as notices (the attention window).
constexpr int kNoticeTexts[] = {145, 150, 152, 174, 175, 176, 233, 234, 236, 241, 242, 257, 258, 259, 283,
                                286, 287, 288, 300, 301, 470, 471, 472, 475, 480, 485, 486, 155, 156};

// The language texts the windows ask as a question in the attention window (OK and Cancel).
constexpr int kQuestionTexts[] = {232, 480};

// The language texts the windows show followed directly by a number; such a caption counts as
// its text.
constexpr int kTextsBeforeNumbers[] = {482, 483};

void ClickInside(CDlgBase& dialog, const QPoint& point)
{
    dialog.OnMouseMove(0, point);
    dialog.OnLButtonDown(kMkLButton, point);
    dialog.OnLButtonUp(0, point);
}

} // namespace

class TestCaptionsFit : public QObject {
    Q_OBJECT

private:
    struct Miss {
        QString where;
        QString text;
        QRect rect;
        int missing;
    };
    std::vector<Miss> misses_;
    QString where_;

private slots:
    void initTestCase()
    {
        InitResources();
        SetTextFitObserver([this](const QString& text, const UiRect& rect, int missing) {
            misses_.push_back({where_, text, rect.ToQRect(), missing});
        });
    }
    void cleanupTestCase() { SetTextFitObserver(nullptr); }

    void everyCaptionFits_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QSize>("screen");
        const QStringList codes = InstalledCodes();
        QVERIFY(codes.contains(QStringLiteral("EN")) && codes.contains(QStringLiteral("ZH")));
        for (const QString& code : codes) {
            // Scale 1, 1.5 and 2.
            for (const QSize& screen : {QSize(1920, 1080), QSize(2200, 1400), QSize(2560, 1700)})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2x%3").arg(code).arg(screen.width()).arg(screen.height())))
                    << code << screen;
        }
    }

    void everyCaptionFits()
    {
        QFETCH(QString, code);
        QFETCH(QSize, screen);
        const QStringList failures = CaptionsThatDoNotFit(code, screen, QStringLiteral(VEXMO_MODULE_FOLDER));
        QVERIFY2(failures.isEmpty(), qPrintable(QLatin1Char('\n') + failures.join(QLatin1Char('\n'))));
    }

    // The test itself finds a caption too long: every English text made 60 characters longer.
    void aCaptionTooLongIsFound()
    {
        QTemporaryDir module;
        QVERIFY(QFile::link(QStringLiteral(VEXMO_MODULE_FOLDER "skins"), module.path() + "/skins"));
        QVERIFY(QDir().mkpath(module.path() + "/config"));
        std::u16string file = u"\xFEFF[Setting]\n";
        for (int n = 0; n < kLanguageTextCount; ++n)
            file += QString::number(n).toStdU16String() + u"=" + std::u16string(60, u'W') + QString::number(n).toStdU16String() + u"\n";
        QFile out(module.path() + "/config/Lan_EN.txt");
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(file.data()), qint64(file.size() * 2));
        out.close();
        const QStringList failures = CaptionsThatDoNotFit(QStringLiteral("EN"), QSize(1920, 1080), module.path() + "/");
        QVERIFY2(failures.size() > 10, qPrintable(failures.join(QLatin1Char('\n'))));
        QVERIFY(failures.filter(QStringLiteral("main window")).size() > 0);
        // The profile action menu is as wide as its longest row, and the notices wrap their
        // message anywhere, so they are not among them.
        for (const char* place : {"main window", "function list", "sub-list", "profile list", "CMacroManagerDlg",
                                  "CShortcutDlg", "CFireKeyDlg", "CDPIValueSettingDlg", "item menu"})
            QVERIFY2(failures.filter(QString::fromLatin1(place)).size() > 0, place);
    }

private:
    void Draw(const char* where, CDlgBase& dialog)
    {
        where_ = QString::fromLatin1(where);
        dialog.OnInitDialog();
        dialog.grab();
    }

    void DrawMenu(const char* where, int kind, std::vector<CMacroMenuPopup::Item> items)
    {
        where_ = QString::fromLatin1(where);
        auto* menu = new CMacroMenuPopup(kind, 0, std::move(items));
        menu->LoadPopupBackground();
        menu->Create(nullptr, QRect(QPoint(0, 0), CMacroMenuPopup::SizeFor(menu->Items().size())), 0, 0);
        menu->grab();
        menu->deleteLater();
        QCoreApplication::sendPostedEvents(menu, QEvent::DeferredDelete);
    }

    // The windows the main window opens from a function list, a DPI value, a profile action or the
    // macro manager, each as its owner makes it, and the manager's two menus with every row they
    // can have. (The on-screen display shows numbers in its own face, and the tray's menu is the
    // desktop's, sized to its texts.)
    void DrawTheOtherWindows()
    {
        const auto text = [](int n) { return QString::fromStdU16String(LanguageTexts[n]); };
        const auto noHook = [](QWidget*, HookKeyDelivery) {};
        {
            CShortcutDlg dialog;
            Draw("CShortcutDlg", dialog);
        }
        {
            CFireKeyDlg dialog(nullptr);
            Draw("CFireKeyDlg", dialog);
        }
        {
            CDPIValueShowControl field(nullptr, 3300, UiRect(0, 0, 7, 132), 48, 0, 0);
            CDPIValueSettingDlg dialog(&field, CurrentDpiTables().Values());
            Draw("CDPIValueSettingDlg", dialog);
            // The range, and the line that names the step a typed number becomes, with the
            // sensor's longest number.
            where_ = QStringLiteral("CDPIValueSettingDlg, a number typed past the last step");
            dialog.Edit()->setText(QStringLiteral("99999999"));
            dialog.grab();
        }
        {
            SettingsStore settings = AppSettings;
            ProfileRecord record = ProfileTable[4];
            CAddProfileDlg add(settings, record);
            Draw("CAddProfileDlg", add);
            CEditProfileDlg edit(record);
            Draw("CEditProfileDlg", edit);
        }
        {
            CActionTimeModifyDlg delay(MacroAction::Delay(1234));
            Draw("CActionTimeModifyDlg", delay);
            CActionXYModifyDlg move(MacroAction{}, InsertCode::MoveLeft);
            Draw("CActionXYModifyDlg", move);
            CActionKeyModifyDlg key(MacroAction::Key(0x41, true), nullptr, noHook);
            Draw("CActionKeyModifyDlg", key);
            CMacroKeyOrFolderNameDlg macroName(CMacroKeyOrFolderNameDlg::MacroMode);
            Draw("CMacroKeyOrFolderNameDlg (macro)", macroName);
            CMacroKeyOrFolderNameDlg folderName(CMacroKeyOrFolderNameDlg::FolderMode);
            Draw("CMacroKeyOrFolderNameDlg (folder)", folderName);
            CMacroKeyRenameDlg rename(u"Jump");
            Draw("CMacroKeyRenameDlg", rename);
        }
        {
            MacroLibrary library;
            MacroLocation folder, macro;
            library.AddFolder(u"F", folder);
            library.AddMacroKey(u"M", macro);
            MacroLocation selection = macro;
            CMacroSelectDlg dialog(library, selection);
            Draw("CMacroSelectDlg", dialog);
        }
        {
            CProgressBarDlg dialog(text(kTextProgress));
            Draw("CProgressBarDlg", dialog);
        }
        // Every text the program shows as a notice, in the notice as it sizes its message.
        for (int n : kNoticeTexts) {
            CAttentionDlg notice(QString(), text(n));
            Draw(qPrintable(QStringLiteral("notice with text %1").arg(n)), notice);
        }
        // The questions, with their Cancel button.
        for (int n : kQuestionTexts) {
            CAttentionDlg question(QString(), text(n));
            question.MakeQuestion();
            Draw(qPrintable(QStringLiteral("question with text %1").arg(n)), question);
        }
        std::vector<CMacroMenuPopup::Item> treeRows;
        for (int id = 1; id <= 8; ++id)
            treeRows.emplace_back(id, text(244 + id));
        DrawMenu("macro manager's item menu", kTreeMenuKind, std::move(treeRows));
        std::vector<CMacroMenuPopup::Item> insertRows;
        int id = 0;
        for (int n : {20, 21, 22, 205, 206, 207, 208, 209, 210})
            insertRows.emplace_back(++id, text(n));
        DrawMenu("macro manager's insert menu", kInsertMenuKind, std::move(insertRows));
    }

    // Opens the main window in the language `code` on a screen of that size and draws what shows
    // captions; says what did not fit.
    QStringList CaptionsThatDoNotFit(const QString& code, const QSize& screen, const QString& moduleFolder)
    {
        MainWindowRig rig;
        qputenv("LC_ALL", LocaleFor(code));
        misses_.clear();
        where_ = QStringLiteral("main window");
        auto dlg = rig.Start(nullptr, screen.width(), screen.height(), moduleFolder);
        if (QString::fromStdU16String(ReadLanguageCode(DataFolder)) != code)
            return {QStringLiteral("the first run did not choose %1").arg(code)};
        dlg->grab();

        // Each section open in turn (opening one may close another).
        for (std::uint32_t header : {kHeaderDpi, kHeaderRate, kHeaderLiftOff, kHeaderDebounce, kHeaderSystem}) {
            CControlBase* control = dlg->GetControl(header);
            if (!control || !control->IsDisplayed())
                continue;
            where_ = QStringLiteral("main window, section %1 clicked").arg(header);
            ClickInside(*dlg, control->Rect.ToQRect().center());
            dlg->grab();
        }

        // The function list of the first button and every sub-list it opens.
        auto* combo = dynamic_cast<CComboButton*>(dlg->GetControl(kIdFirstCombo));
        if (!combo)
            return {QStringLiteral("no combo for the first button")};
        ClickInside(*dlg, combo->Rect.ToQRect().center());
        CFunctionListBase* list = dlg->OpenList(FunctionListKind::Main);
        if (!list)
            return {QStringLiteral("the function list did not open")};
        where_ = QStringLiteral("function list");
        list->grab();
        for (std::size_t row = 0; row < list->Rows().size(); ++row) {
            list->HandleMouseMove(list->Rows()[row].Rect.ToQRect().center());
            for (const FunctionListInfo& info : SubLists()) {
                if (CFunctionListBase* sub = dlg->OpenList(info.Kind)) {
                    where_ = QStringLiteral("sub-list of function list row %1").arg(row + 1);
                    sub->grab();
                }
            }
        }
        dlg->CloseFunctionLists();

        // The profile list, and the action menu of its second row.
        where_ = QStringLiteral("profile list");
        SendMessage(dlg.get(), kIdProfileList, kIdProfileList, NotifyClick);
        if (auto* profiles = qobject_cast<CComboProfilePopup*>(dlg->PopupSlots[kPopupSlotMainList].data())) {
            profiles->grab();
            QTest::mouseClick(profiles, Qt::RightButton, {}, profiles->RowRect(2).ToQRect().center());
            if (CWndPopup* menu = dlg->PopupSlots[kPopupSlotProfileMenu]) {
                where_ = QStringLiteral("profile action menu");
                menu->grab();
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        } else {
            return {QStringLiteral("the profile list did not open")};
        }

        // The dialogs the main window's own buttons open, each drawn and then cancelled.
        rig.seeDialog = [this](QDialog& dialog) {
            where_ = QString::fromLatin1(dialog.metaObject()->className());
            // The rig answers without running the dialog, so it has not made its controls yet.
            if (auto* skinned = qobject_cast<CDlgBase*>(&dialog))
                skinned->OnInitDialog();
            dialog.grab();
        };
        rig.answer = [](QDialog&) { return 2; };
        SendMessage(dlg.get(), kIdFactoryReset, 0, NotifyClick);
        SendMessage(dlg.get(), kIdMacroManager, 0, NotifyClick);
        // The notice that no profile slot is free.
        dlg->RequestProfileAction(kIdFirstProfileTab, 5);
        if (!QTest::qWaitFor([&] { return !rig.notices.isEmpty(); }, 2000))
            return {QStringLiteral("the notice did not come")};
        DrawTheOtherWindows();

        // Only the language's own texts count: names and numbers are the user's or the mouse's.
        QMultiHash<QString, int> indexes;
        for (int n = 0; n < kLanguageTextCount; ++n) {
            if (!LanguageTexts[n].empty())
                indexes.insert(QString::fromStdU16String(LanguageTexts[n]), n);
        }
        QStringList failures;
        for (const Miss& miss : misses_) {
            QList<int> found = indexes.values(miss.text);
            for (int n : kTextsBeforeNumbers) {
                const QString text = QString::fromStdU16String(LanguageTexts[n]);
                if (found.isEmpty() && !text.isEmpty() && miss.text.startsWith(text))
                    found << n;
            }
            if (found.isEmpty())
                continue;
            failures << QStringLiteral("%1 %2x%3, %4: text %5 \"%6\" in %7,%8 %9x%10 lacks %11 px")
                            .arg(code)
                            .arg(screen.width())
                            .arg(screen.height())
                            .arg(miss.where)
                            .arg(found.front())
                            .arg(miss.text)
                            .arg(miss.rect.x())
                            .arg(miss.rect.y())
                            .arg(miss.rect.width())
                            .arg(miss.rect.height())
                            .arg(miss.missing);
        }
        failures.removeDuplicates();
        return failures;
    }
};

QTEST_MAIN(TestCaptionsFit)
#include "test_captions_fit.moc"
