// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/profiles/profile_dialogs.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "data/profile_record.h"
#include "data/settings_store.h"
#include "ui/attention_dlg.h"
#include "ui/dialog_keys.h"
#include "ui/image_button.h"
#include "ui/static_controls.h"
#include "ui/ui_font.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace vexmo {

namespace {

constexpr int kWidth = 429;
constexpr int kHeight = 140;
constexpr ColourRef kPromptColour = 0xB4B4B4;
// The edit box: design rectangle and font ("Tahoma" 10 points at 96 pixels per inch).
constexpr int kEditX = 64;
constexpr int kEditY = 70;
constexpr int kEditWidth = 301;
constexpr int kEditHeight = 24;
constexpr int kEditPoints = 10;

QString Skin(const char* relative)
{
    return QString::fromStdU16String(ModuleFolder) + QLatin1String(relative);
}

QString Text(int index)
{
    return QString::fromStdU16String(LanguageTexts[index]);
}

} // namespace

// The confirm and cancel buttons act only on a click notification; any other notification code is
// answered with 0 and changes nothing.
CProfileNameDlg::CProfileNameDlg(int promptText, const QString& initialText, QWidget* owner)
    : CDlgBase(kTemplateAuxDialog, owner), promptText_(promptText), initialText_(initialText)
{
    WindowSize = QSize(ScaledLength(kWidth, UiScale), ScaledLength(kHeight, UiScale));
    OnMessageNumber(kConfirmId, [this](WParam, LParam code) {
        if (code == NotifyClick)
            Confirm();
        return LResult(0);
    });
    // Shared by the close button and the cancel button, so both end the dialog the same way:
    // control images released, result kIdCancel.
    auto cancel = [this](WParam, LParam code) {
        if (code == NotifyClick) {
            ReleaseControlImages();
            done(kIdCancel);
        }
        return LResult(0);
    };
    OnMessageNumber(kCloseId, cancel);
    OnMessageNumber(kCancelId, cancel);
}

void CProfileNameDlg::InitUI(const UiRect&)
{
    const float s = UiScale;
    // Design coordinates: the 15 × 15 close button ends at x 420, inside the 429-wide dialog,
    // before UiScale multiplies them.
    auto* close = AddControl(0, std::make_unique<CImageButton>(this, kCloseId, UiRect::Scaled(405, 4, 15, 15, s),
                                                               QString()));
    close->LoadNormalImage(Skin("skins/exit_nr.png"));
    close->LoadHoverImage(Skin("skins/exit_ov.png"));
    struct Button {
        std::uint32_t id;
        int x;
        int text;
    };
    // Confirm (text 4) at x 260 and Cancel (text 5) at x 350, both 69 × 20 on the row at y 110.
    for (const Button& b : {Button{kConfirmId, 260, 4}, Button{kCancelId, 350, 5}}) {
        auto* button = AddControl(0, std::make_unique<CImageButton>(this, b.id, UiRect::Scaled(b.x, 110, 69, 20, s),
                                                                    Text(b.text), kTextCenter));
        button->LoadNormalImage(Skin("skins/button2_nr.png"));
        button->LoadHoverImage(Skin("skins/button2_ov.png"));
    }
    // The prompt spans the full dialog width, so centred text is centred in the dialog.
    AddControl(0, std::make_unique<CStaticText>(this, kPromptId, UiRect::Scaled(0, 38, kWidth, 22, s),
                                                Text(promptText_), kPromptColour, kTextCenter | kTextVCenter));

    // The one real child window of the skinned dialogs: text entry needs the platform's editing
    // (input methods, selection, clipboard).
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edit%1").arg(kEditId));
    edit_->setGeometry(UiRect::Scaled(kEditX, kEditY, kEditWidth, kEditHeight, s).ToQRect());
    edit_->setAlignment(Qt::AlignCenter);
    // The design size is in points; 10 × 96 / 72 gives 13 pixels in integer arithmetic, which is
    // then scaled by UiScale.
    edit_->setFont(MakeSkinFont(QStringLiteral("Tahoma"), ScaledLength(kEditPoints * 96 / 72, s)));
    edit_->setStyleSheet(QStringLiteral("QLineEdit { color: #E6E6E6; background: #1E1F22; border: 1px solid #35A0DE;"
                                        " selection-background-color: #35A0DE; }"));
    edit_->setText(initialText_);
    // The cursor goes to the end, so typing appends to the initial name instead of landing before
    // it.
    edit_->setCursorPosition(static_cast<int>(edit_->text().size()));
    // Enter reaches the dialog's own key handling, which confirms.
}

void CProfileNameDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    DrawBackgroundAndFrame(dc, client, Skin("skins/Frame_common.bmp"));
    DrawControls(dc, client);
}

// Only a truly empty text is refused; a name of spaces passes and is stored as typed.
void CProfileNameDlg::Confirm()
{
    const QString typed = edit_ ? edit_->text() : QString();
    if (typed.isEmpty()) {
        CAttentionDlg notice(QStringLiteral("警告!"), Text(147), this);
        // Tests set RunModal to answer the notice; after it the dialog stays open for another try.
        if (RunModal)
            RunModal(notice);
        else
            notice.exec();
        return;
    }
    // Store runs before the images are released and the dialog closes, so the record is updated by
    // the time the caller sees kIdOk.
    Store(typed.toStdU16String());
    ReleaseControlImages();
    done(kIdOk);
}

void CProfileNameDlg::reject()
{
    done(kIdCancel);
}

// The edit box is created in InitUI, so focus and the end-of-text cursor are set each time the
// dialog is shown.
void CProfileNameDlg::showEvent(QShowEvent* event)
{
    CDlgBase::showEvent(event);
    if (edit_) {
        edit_->setFocus();
        edit_->setCursorPosition(static_cast<int>(edit_->text().size()));
    }
}

void CProfileNameDlg::keyPressEvent(QKeyEvent* event)
{
    // DialogKeyResult decides which keys confirm or cancel; Enter goes through Confirm, so it gets
    // the same empty-name check as the button.
    const int result = DialogKeyResult(*event);
    if (result == kIdOk) {
        Confirm();
        return;
    }
    if (result == kIdCancel) {
        done(kIdCancel);
        return;
    }
    CDlgBase::keyPressEvent(event);
}

CAddProfileDlg::CAddProfileDlg(SettingsStore& settings, ProfileRecord& record, QWidget* owner)
    : CProfileNameDlg(141, QString(), owner), settings_(settings), record_(record)
{
}

// The count goes up before the record is reset; FillDefaults runs before SetProfileName so the
// defaults do not replace the new name.
void CAddProfileDlg::Store(const std::u16string& name)
{
    settings_.SetProfileShowCount(settings_.GetProfileShowCount() + 1);
    FillDefaults(record_, 0);
    SetProfileName(record_, name);
}

CEditProfileDlg::CEditProfileDlg(ProfileRecord& record, QWidget* owner)
    : CProfileNameDlg(144, QString::fromStdU16String(GetProfileName(record)), owner), record_(record)
{
}

// Only the name changes; the rest of the record and the shown count stay as they were.
void CEditProfileDlg::Store(const std::u16string& name)
{
    SetProfileName(record_, name);
}

} // namespace vexmo
