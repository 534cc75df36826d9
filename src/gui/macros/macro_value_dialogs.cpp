// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/macros/macro_value_dialogs.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "data/key_names.h"
#include "ui/attention_dlg.h"
#include "ui/dialog_keys.h"
#include "ui/image_button.h"
#include "ui/static_controls.h"

#include <QKeyEvent>

namespace vexmo {

// Each is cleared when its dialog is constructed and set on OK, so a cancelled dialog leaves it
// empty.
std::u16string NewItemName;
std::u16string RenameResultName;

namespace {

constexpr int kWidth = 319;
constexpr int kHeight = 102;
// Language text index of the "only digits" notice.
constexpr int kTextOnlyDigits = 175;
constexpr ColourRef kFieldBackground = 0xFFFFFF;

QString Skin(const char* relative)
{
    return QString::fromStdU16String(ModuleFolder) + QLatin1String(relative);
}

QString Text(int index)
{
    return QString::fromStdU16String(LanguageTexts[index]);
}

QString FromU16(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Design-unit field as left, top, right, bottom: 295 wide and 22 tall. FieldRect turns it into a
// position and size at the given scale.
const UiRect kFieldDesign{11, 40, 306, 62};

UiRect FieldRect(float s)
{
    return UiRect::Scaled(kFieldDesign.left, kFieldDesign.top, kFieldDesign.Width(), kFieldDesign.Height(), s);
}

} // namespace

// ---- the shared frame ---------------------------------------------------------------------------

CMacroValueDlg::CMacroValueDlg(int titleText, std::uint32_t titleId, bool withEdit, bool digitsOnly, QWidget* owner)
    : CDlgBase(kTemplateAuxDialog, owner),
      titleText_(titleText),
      titleId_(titleId),
      withEdit_(withEdit),
      digitsOnly_(digitsOnly)
{
    WindowSize = QSize(ScaledLength(kWidth, UiScale), ScaledLength(kHeight, UiScale));
    OnMessageNumber(kOkId, [this](WParam, LParam code) {
        if (code == NotifyClick)
            Accept();
        return LResult(0);
    });
    // Cancel and the close button share one handler. Both release the control images and end with
    // kIdCancel.
    auto cancel = [this](WParam, LParam code) {
        if (code == NotifyClick) {
            ReleaseControlImages();
            done(kIdCancel);
        }
        return LResult(0);
    };
    OnMessageNumber(kCancelId, cancel);
    OnMessageNumber(kCloseId, cancel);
}

void CMacroValueDlg::InitUI(const UiRect&)
{
    const float s = UiScale;
    AddControl(0, std::make_unique<CStaticText>(this, titleId_, UiRect::Scaled(10, 3, 210, 18, s), Text(titleText_),
                                                kTextWhite, kTextLeft));
    auto* close = AddControl(0, std::make_unique<CImageButton>(this, kCloseId, UiRect::Scaled(300, 4, 15, 15, s),
                                                               QString()));
    close->LoadNormalImage(Skin("skins/exit_nr.png"));
    close->LoadHoverImage(Skin("skins/exit_ov.png"));
    // OK sits at x 170 and Cancel at x 240, with language texts 4 and 5.
    const std::pair<std::uint32_t, int> buttons[] = {{kOkId, 170}, {kCancelId, 240}};
    for (const auto& [id, x] : buttons) {
        auto* button = AddControl(0, std::make_unique<CImageButton>(this, id, UiRect::Scaled(x, 70, 65, 23, s),
                                                                    Text(id == kOkId ? 4 : 5), kTextCenter));
        button->LoadNormalImage(Skin("skins/button2_nr.png"));
        button->LoadHoverImage(Skin("skins/button2_ov.png"));
    }
    // Without an edit box, edit_ stays null, so Edit() returns null and each OnOk falls back to an
    // empty string.
    if (!withEdit_)
        return;
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("value"));
    edit_->setAlignment(Qt::AlignCenter);
    edit_->setFrame(false);
    QFont font(QStringLiteral("Tahoma"));
    // The point size grows with UiScale and shrinks with the DPI ratio; a ratio of 0 or less
    // counts as 1. At scale 1.5 with ratio 1.5 the font is 10 points.
    font.setPointSizeF(10.0 * s / (DpiRatio > 0.0f ? DpiRatio : 1.0f));
    edit_->setFont(font);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { color: black; background: white; }"));
    edit_->setGeometry(FieldRect(s).ToQRect());
    // The subclass's InitialText is used. The cursor is then put at the end of that text.
    edit_->setText(InitialText());
    edit_->setCursorPosition(static_cast<int>(edit_->text().size()));
    // The filter sees the box's key presses before the box handles them.
    edit_->installEventFilter(this);
    edit_->setFocus();
}

void CMacroValueDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    DrawBackgroundAndFrame(dc, client, Skin("skins/Frame_warning.bmp"));
    if (withEdit_)
        FillSolid(dc, FieldRect(UiScale), kFieldBackground);
    DrawControls(dc, client);
}

void CMacroValueDlg::Accept()
{
    // OnOk decides the result: the rename dialog can turn OK into kIdCancel.
    const int result = OnOk();
    ReleaseControlImages();
    done(result);
}

void CMacroValueDlg::reject()
{
    done(kIdCancel);
}

void CMacroValueDlg::ShowNotice(int textIndex)
{
    if (Notice) {
        Notice(this, textIndex);
        return;
    }
    // With no Notice sink set, a modal attention dialog shows the text.
    CAttentionDlg notice(QString(), Text(textIndex), this);
    notice.exec();
}

bool CMacroValueDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the edit box are examined; everything else passes straight to the base
    // filter.
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnter(key->key())) {
            Accept();
            return true;
        }
        // Escape is swallowed here, so the box never passes it on to close the dialog.
        if (key->key() == Qt::Key_Escape)
            return true;
        // Keys that produce no text, such as arrows, skip the check, and only the first character
        // of the text is tested.
        if (digitsOnly_ && !key->text().isEmpty()) {
            const QChar c = key->text().front();
            // The notice only warns: the character still goes into the box.
            if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QChar(u'\b'))
                ShowNotice(kTextOnlyDigits);
        }
    }
    // Passing on lets the typed character, even a warned one, reach the box.
    return CDlgBase::eventFilter(watched, event);
}

void CMacroValueDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape never closes these dialogs; Enter outside the box is OK where there is a box.
    if (event->key() == Qt::Key_Escape)
        return;
    // Enter outside the box accepts only in dialogs that have a box; in the key dialog it is
    // ignored.
    if (IsEnter(event->key())) {
        if (withEdit_)
            Accept();
        return;
    }
    CDlgBase::keyPressEvent(event);
}

// ---- delay --------------------------------------------------------------------------------------

CActionTimeModifyDlg::CActionTimeModifyDlg(MacroAction action, QWidget* owner)
    : CMacroValueDlg(220, kTitleId, true, true, owner), action_(action)
{
}

QString CActionTimeModifyDlg::InitialText() const
{
    return FromU16(DelayDialogText(action_));
}

int CActionTimeModifyDlg::OnOk()
{
    // The text is parsed into a new action, and an empty string is used when there is no box.
    action_ = DelayFromText(Edit() ? Edit()->text().toStdU16String() : std::u16string());
    return kIdOk;
}

// ---- movement -----------------------------------------------------------------------------------

CActionXYModifyDlg::CActionXYModifyDlg(MacroAction action, InsertCode direction, QWidget* owner)
    : CMacroValueDlg(222 + (static_cast<int>(direction) - static_cast<int>(InsertCode::MoveLeft)), kTitleId, true,
                     true, owner),
      action_(action),
      direction_(direction)
{
}

QString CActionXYModifyDlg::InitialText() const
{
    return FromU16(MovementDialogText(action_, direction_));
}

int CActionXYModifyDlg::OnOk()
{
    // The previous action and the direction go in with the text, so the parse can draw on them.
    action_ = MovementFromText(Edit() ? Edit()->text().toStdU16String() : std::u16string(), direction_, action_);
    return kIdOk;
}

// ---- key ----------------------------------------------------------------------------------------

CActionKeyModifyDlg::CActionKeyModifyDlg(MacroAction action, QWidget* owner, KeyHookControl hook)
    : CMacroValueDlg(221, kKeyTitleId, false, false, owner), action_(action), code_(action.Code()),
      hook_(std::move(hook))
{
}

CActionKeyModifyDlg::~CActionKeyModifyDlg()
{
    // Stopping here too covers a dialog destroyed without done.
    StopHook();
}

bool CActionKeyModifyDlg::OnInitDialog()
{
    // hookRunning_ keeps the hook from starting twice. With no hook control, no key arrives and
    // the action's own code stays shown.
    if (hook_ && !hookRunning_) {
        hookRunning_ = true;
        hook_(this, [this](std::uintptr_t virtualKey, std::intptr_t) {
            // Only the virtual-key code is used; the event's param is ignored.
            OnHookKey(static_cast<std::uint32_t>(virtualKey));
        });
    }
    return CMacroValueDlg::OnInitDialog();
}

void CActionKeyModifyDlg::done(int result)
{
    // The hook stops before the dialog ends, so no key arrives afterwards. The destructor's later
    // call then does nothing, because the flag is already cleared.
    StopHook();
    CMacroValueDlg::done(result);
}

void CActionKeyModifyDlg::StopHook()
{
    if (hookRunning_) {
        hookRunning_ = false;
        // An empty delivery tells the hook control to stop.
        hook_(this, {});
    }
}

void CActionKeyModifyDlg::InitUI(const UiRect& client)
{
    CMacroValueDlg::InitUI(client);
    // The base's title uses kKeyTitleId here, so kTitleId belongs to this key-name text alone, and
    // OnHookKey finds it by that id.
    auto* name = AddControl(0, std::make_unique<CStaticText>(this, kTitleId, FieldRect(UiScale),
                                                             FromU16(std::u16string(KeyName(code_))),
                                                             ColourRef(0x000000), kTextCenter | kTextVCenter));
    name->SetFont(ScaledLength(22, UiScale), QStringLiteral("Tahoma"));
}

void CActionKeyModifyDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    DrawBackgroundAndFrame(dc, client, Skin("skins/Frame_warning.bmp"));
    FillSolid(dc, FieldRect(UiScale), kFieldBackground);
    DrawControls(dc, client);
}

void CActionKeyModifyDlg::OnHookKey(std::uint32_t virtualKey)
{
    // Only the low byte is kept, so 0x1A5 becomes 0xA5.
    code_ = static_cast<std::uint8_t>(virtualKey & 0xFF);
    if (CControlBase* name = GetControl(kTitleId))
        name->SetTitle(FromU16(std::u16string(KeyName(code_))));
}

int CActionKeyModifyDlg::OnOk()
{
    // Only byte 0 becomes the captured key; bytes 1 to 3 of the action are kept.
    action_ = MacroAction::FromBytes(code_, action_.Byte(1), action_.Byte(2), action_.Byte(3));
    return kIdOk;
}

// ---- names --------------------------------------------------------------------------------------

CMacroKeyOrFolderNameDlg::CMacroKeyOrFolderNameDlg(Mode mode, QWidget* owner)
    : CMacroValueDlg(mode == FolderMode ? 243 : 239, kTitleId, true, false, owner)
{
    NewItemName.clear();
}

int CMacroKeyOrFolderNameDlg::OnOk()
{
    NewItemName = Edit() ? Edit()->text().toStdU16String() : std::u16string();
    return kIdOk;
}

CMacroKeyRenameDlg::CMacroKeyRenameDlg(const std::u16string& currentName, QWidget* owner)
    : CMacroValueDlg(238, kTitleId, true, false, owner), current_(currentName)
{
    RenameResultName.clear();
}

QString CMacroKeyRenameDlg::InitialText() const
{
    return FromU16(current_);
}

int CMacroKeyRenameDlg::OnOk()
{
    RenameResultName = Edit() ? Edit()->text().toStdU16String() : std::u16string();
    // An unchanged name counts as Cancel even after OK, though RenameResultName still holds the
    // text.
    return RenameResultName == current_ ? kIdCancel : kIdOk;
}

// ---- the editing rules' dialogs -----------------------------------------------------------------

int DialogActionEditors::Run(QDialog& dialog)
{
    // The injected runner is used when set; otherwise the dialog's own exec runs it.
    return runModal_ ? runModal_(dialog) : dialog.exec();
}

bool DialogActionEditors::EditDelay(MacroAction& action)
{
    CActionTimeModifyDlg dialog(action, owner_);
    // The caller's action is changed only when the dialog ends with kIdOk.
    if (Run(dialog) != kIdOk)
        return false;
    action = dialog.Result();
    return true;
}

bool DialogActionEditors::EditKey(MacroAction& action)
{
    CActionKeyModifyDlg dialog(action, owner_, keyHook_);
    if (Run(dialog) != kIdOk)
        return false;
    action = dialog.Result();
    return true;
}

bool DialogActionEditors::EditMovement(MacroAction& action, InsertCode direction)
{
    CActionXYModifyDlg dialog(action, direction, owner_);
    if (Run(dialog) != kIdOk)
        return false;
    action = dialog.Result();
    return true;
}

} // namespace vexmo
