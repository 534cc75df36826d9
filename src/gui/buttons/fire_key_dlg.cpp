// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/buttons/fire_key_dlg.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "gui/buttons/function_table.h"
#include "gui/window_messages.h"
#include "ui/dialog_keys.h"
#include "ui/image_button.h"
#include "ui/skin_edit.h"
#include "ui/static_controls.h"
#include "ui/ui_font.h"

#include <QKeyEvent>

namespace vexmo {

namespace {

// Design size at scale 1; the constructor scales both by UiScale.
constexpr int kWidth = 429;
constexpr int kHeight = 140;
constexpr int kTextTooLarge = 174; // also: an interval below 5
constexpr int kTextDigitsOnly = 175;
constexpr int kTextCountTooLarge = 176;

// Path of a skin image under the module folder.
QString Skin(const char* relative)
{
    return QString::fromStdU16String(ModuleFolder) + QLatin1String(relative);
}

QString Text(int index)
{
    return QString::fromStdU16String(LanguageTexts[index]);
}

// Design rectangles as (left, top, right, bottom).
UiRect Box(int left, int top, int right, int bottom)
{
    // Turns a design rectangle into origin and size before scaling: Box(405, 4, 420, 19) is 15 by
    // 15 at (405, 4).
    return UiRect::Scaled(left, top, right - left, bottom - top, UiScale);
}

} // namespace

CFireKeyDlg::CFireKeyDlg(QObject* resultTarget, QWidget* owner)
    : CDlgBase(kTemplateAuxDialog, owner), resultTarget_(resultTarget)
{
    WindowSize = QSize(ScaledLength(kWidth, UiScale), ScaledLength(kHeight, UiScale));
    // Only click notifications act. OK goes through Confirm, which may keep the dialog open.
    OnMessageNumber(kOkId, [this](WParam, LParam code) {
        if (code == NotifyClick)
            Confirm();
        return LResult(0);
    });
    // Cancel and the close button share one handler, which ends the dialog with kIdCancel.
    auto cancel = [this](WParam, LParam code) {
        if (code == NotifyClick)
            Close(kIdCancel);
        return LResult(0);
    };
    OnMessageNumber(kCancelId, cancel);
    OnMessageNumber(kCloseId, cancel);
}

CFireKeyDlg::~CFireKeyDlg() = default;

bool CFireKeyDlg::OnInitDialog()
{
    CDlgBase::OnInitDialog();
    // Starts the 100 ms check that brings over-large numbers back while the user types.
    SetTimer(kLimitTimer, kLimitPeriodMs);
    if (interval_) {
        interval_->setFocus();
        // Selecting the initial 50 lets the first keystroke replace it.
        interval_->selectAll();
    }
    return true;
}

void CFireKeyDlg::InitUI(const UiRect&)
{
    const float s = UiScale;
    auto* close = AddControl(0, std::make_unique<CImageButton>(this, kCloseId, Box(405, 4, 420, 19), QString()));
    close->LoadNormalImage(Skin("skins/exit_nr.png"));
    close->LoadHoverImage(Skin("skins/exit_ov.png"));
    struct Button {
        std::uint32_t id;
        int left;
        int text;
    };
    for (const Button& b : {Button{kOkId, 260, 4}, Button{kCancelId, 350, 5}}) {
        auto* button = AddControl(0, std::make_unique<CImageButton>(this, b.id, Box(b.left, 110, b.left + 69, 130),
                                                                    Text(b.text), kTextCenter));
        button->LoadNormalImage(Skin("skins/button2_nr.png"));
        button->LoadHoverImage(Skin("skins/button2_ov.png"));
    }
    AddControl(0, std::make_unique<CStaticText>(this, kTitleId, Box(20, 3, 230, 27), Text(170), kTextWhite,
                                                kTextVCenter));
    AddControl(0, std::make_unique<CStaticText>(this, kHeadingId, Box(25, 32, 400, 52), Text(171), kTextGrey,
                                                kTextVCenter));
    AddControl(0, std::make_unique<CStaticText>(this, kIntervalLabelId, Box(25, 56, 250, 76), Text(172), kTextGrey,
                                                kTextVCenter));
    AddControl(0, std::make_unique<CStaticText>(this, kCountLabelId, Box(25, 82, 250, 102), Text(173), kTextGrey,
                                                kTextVCenter));

    const int fontHeight = ScaledLength(14, s);
    interval_ = new CSkinEdit(this, Box(255, 56, 330, 76), UiFontFace(), fontHeight, QStringLiteral("50"));
    count_ = new CSkinEdit(this, Box(255, 82, 330, 102), UiFontFace(), fontHeight, QStringLiteral("0"));
    for (CSkinEdit* edit : {interval_, count_}) {
        edit->DigitsOnly = true;
        // At most nine digits, so an entry never exceeds 999999999, which stays below the int
        // limit of the comparisons that follow.
        edit->setMaxLength(9);
        // A refused keystroke gets notice 175.
        edit->OnRefused = [this] { Notice(kTextDigitsOnly); };
        // Enter and Escape close nothing, not even from inside a field.
        edit->KeyFilter = [](QKeyEvent& key) { return DialogKeyResult(key) != 0; };
    }
}

void CFireKeyDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    DrawBackgroundAndFrame(dc, client, Skin("skins/Frame_common.bmp"));
    DrawControls(dc, client);
}

void CFireKeyDlg::OnTimer(int id)
{
    if (id == kLimitTimer)
        CheckLimits();
}

bool CFireKeyDlg::CheckLimits()
{
    // Skipped while a notice is open, so a timer tick during the notice cannot open a second one
    // over it.
    if (!interval_ || !count_ || noticeOpen_)
        return false;
    bool changed = false;
    // With 256 as the fallback, a field read through the fallback counts as too large and is reset
    // to 255. Typing 300 gives 255 and notice 174.
    if (interval_->NumberOr(kMaxNumber + 1) > kMaxNumber) {
        interval_->setText(QString::number(kMaxNumber));
        Notice(kTextTooLarge);
        changed = true;
    }
    if (count_->NumberOr(kMaxNumber + 1) > kMaxNumber) {
        count_->setText(QString::number(kMaxNumber));
        Notice(kTextCountTooLarge);
        changed = true;
    }
    // Both fields are checked in one pass, so two over-large numbers give two notices.
    return changed;
}

void CFireKeyDlg::Confirm()
{
    if (!interval_ || !count_)
        return;
    // A number the timer has not looked at yet is brought back first, and shown before it is used.
    if (CheckLimits())
        return;
    // After CheckLimits both fields read at most 255, so the uint8_t casts below keep the value.
    // An interval of 3 is refused with notice 174 and the dialog stays open; 50 goes out as P1 =
    // 50.
    const int interval = interval_->NumberOr(kMaxNumber);
    if (interval < kMinInterval) {
        Notice(kTextTooLarge);
        return;
    }
    FunctionChoice choice;
    choice.Name = FireKeyName();
    choice.Type = 0x30;
    choice.P1 = static_cast<std::uint8_t>(interval);
    choice.P2 = static_cast<std::uint8_t>(count_->NumberOr(kMaxNumber));
    // The choice lives on this stack frame, so the target must copy what it needs during
    // SendMessage. With no target left, the dialog still closes with kIdOk.
    if (resultTarget_)
        SendMessage(resultTarget_, kMsgFireKeyResult, kOkId, reinterpret_cast<LParam>(&choice));
    Close(kIdOk);
}

void CFireKeyDlg::reject()
{
    // A close request from outside (the window manager, the main window ending its run).
    Close(kIdCancel);
}

void CFireKeyDlg::keyPressEvent(QKeyEvent* event)
{
    // Keys that DialogKeyResult flags stop here and never reach the base handler; this is what
    // keeps Enter and Escape from closing the dialog.
    if (DialogKeyResult(*event) != 0) {
        event->accept();
        return;
    }
    CDlgBase::keyPressEvent(event);
}

void CFireKeyDlg::Notice(int text)
{
    // The flag spans the whole modal run of the notice and is read by CheckLimits.
    noticeOpen_ = true;
    ShowNotice(RunNotice, text, this);
    noticeOpen_ = false;
}

void CFireKeyDlg::Close(int result)
{
    // The timer is stopped before done, so no check fires on a closing dialog.
    KillTimer(kLimitTimer);
    ReleaseControlImages();
    done(result);
}

} // namespace vexmo
