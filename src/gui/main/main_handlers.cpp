// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's notification table and the deferred apply: a handler changes the current
// profile and marks a group of device settings; 20 ms after the last change every marked group
// is written to the mouse, and 10 s after the last write the profiles are saved.

#include "core/language_texts.h"
#include "core/process_values.h"
#include "core/test_signs.h"
#include "data/profile_file.h"
#include "data/profile_record.h"
#include "data/profile_store.h"
#include "data/settings_store.h"
#include "device/device_link.h"
#include "device/setting_commands.h"
#include "gui/main/vexmo_dlg.h"
#include "gui/settings/firmware_reset_dlg.h"
#include "gui/status/progress_bar_dlg.h"
#include "platform/base/mouse_access.h"
#include "ui/attention_dlg.h"
#include "ui/check_button.h"
#include "ui/power_manage_button.h"
#include "ui/radio_button.h"
#include "ui/slider_control.h"
#include "ui/static_controls.h"

#include <QKeyEvent>

namespace vexmo {

namespace {

// A row of the notification table: the messages first..last go to `onClick` with the control's
// id when they report a click, or to `onMessage` whole.
struct Route {
    std::uint32_t first;
    std::uint32_t last;
    void (*onClick)(CVexmoDlg& dlg, std::uint32_t id);
    void (*onMessage)(CVexmoDlg& dlg, std::uint32_t msg, WParam wParam, LParam lParam);
};

} // namespace

LResult CVexmoDlg::OnMessage(std::uint32_t msg, WParam wParam, LParam lParam)
{
    using D = CVexmoDlg;
    using Id = std::uint32_t;
    // Control notifications carry the control's id as the message and the event in lParam; the
    // pop-ups and dialogs use fixed numbers. A message no row names is ignored.
    static constexpr Route kRoutes[] = {
        {kIdExit, kIdExit, [](D& d, Id) { d.EndRun(); }, nullptr},
        {kIdMinimise, kIdMinimise, [](D& d, Id) { d.OnMinimiseButton(); }, nullptr},
        {kMsgComboNotify, kMsgComboNotify, nullptr,
         [](D& d, Id, WParam combo, LParam e) { d.OnComboNotify(static_cast<Id>(combo), e); }},
        {kIdFactoryReset, kIdFactoryReset, [](D& d, Id) { d.OnFactoryReset(); }, nullptr},
        {kIdMacroManager, kIdMacroManager, [](D& d, Id) { d.RunMacroManager(); }, nullptr},
        {kIdFirstProfileTab, kIdLastProfileTab, nullptr, &D::ProfileMessage},
        {kIdProfileList, kIdProfileList, nullptr, &D::ProfileMessage},
        {kMsgProfileList, kMsgProfileList, nullptr, &D::ProfileMessage},
        {kMsgProfileListClosed, kMsgProfileListClosed, nullptr, &D::ProfileMessage},
        {kMsgProfileMenu, kMsgProfileMenuClosed, nullptr, &D::ProfileMessage},
        {kHeaderDpi, kHeaderDpi, [](D& d, Id id) { d.OnSectionHeader(id); }, nullptr},
        {kHeaderSystem, kHeaderRate, [](D& d, Id id) { d.OnSectionHeader(id); }, nullptr},
        {kHeaderLiftOff, kHeaderDebounce, [](D& d, Id id) { d.OnSectionHeader(id); }, nullptr},
        {kIdFirstRate, kIdLastRate, [](D& d, Id) { d.OnReportRate(); }, nullptr},
        {kIdFirstDpiOnOff, kIdLastDpiOnOff, [](D& d, Id id) { d.OnDpiOnOff(id); }, nullptr},
        {kIdFirstDpiValue, kIdLastDpiValue, [](D& d, Id id) { d.OnDpiValueField(id); }, nullptr},
        {kIdSystemMouseSettings, kIdSystemMouseSettings, [](D& d, Id) { d.OpenSystemMouseSettings(); }, nullptr},
        {kIdPowerDial, kIdPowerDial, [](D& d, Id) { d.OnPowerDial(); }, nullptr},
        {kIdMotionWakeup, kIdMotionWakeup, [](D& d, Id) { d.OnMotionWakeup(); }, nullptr},
        {kIdLiftOffLow, kIdLiftOffHigh, [](D& d, Id) { d.OnLiftOff(); }, nullptr},
        {kIdDebounceSlider, kIdDebounceSlider, nullptr, [](D& d, Id, WParam, LParam e) { d.OnDebounce(e); }},
        // Function lists, their sub-lists and the dialogs they open.
        {kMsgFunctionChosen, kMsgFunctionChosen, nullptr, &D::FunctionListMessage},
        {kMsgFunctionListClosed, kMsgFunctionListClosed, nullptr, &D::FunctionListMessage},
        {kMsgSubListHover, kMsgSubListHover, nullptr, &D::FunctionListMessage},
        {kMsgShortcutRun, kMsgShortcutResult, nullptr, &D::FunctionListMessage},
        {1040, 1045, nullptr, &D::FunctionListMessage},
        {1154, 1162, nullptr, &D::FunctionListMessage},
        {kMsgFireKeyRun, kMsgFireKeyResult, nullptr, &D::FunctionListMessage},
        {kMsgMacroChoiceRun, kMsgMacroChoiceResult, nullptr, &D::FunctionListMessage},
        {kMsgPopupEscape, kMsgPopupEscape, nullptr, [](D& d, Id, WParam, LParam kind) { d.OnPopupEscape(kind); }},
        {kMsgOsd, kMsgOsd, nullptr, [](D& d, Id, WParam w, LParam) { d.OnOsdMessage(w); }},
        {kMsgTrayIcon, kMsgTrayIcon, nullptr, [](D& d, Id, WParam w, LParam l) { d.OnTrayIcon(w, l); }},
        {kCmdTrayShow, kCmdTrayShow, nullptr, [](D& d, Id, WParam, LParam) { d.OnBringForward(); }},
        {kCmdTrayExit, kCmdTrayExit, nullptr, [](D& d, Id, WParam, LParam) { d.EndRun(); }},
        {static_cast<Id>(kMsgBringForward), static_cast<Id>(kMsgBringForward), nullptr,
         [](D& d, Id, WParam, LParam) { d.OnBringForward(); }},
    };
    for (const Route& route : kRoutes) {
        if (msg < route.first || msg > route.last)
            continue;
        if (route.onMessage)
            route.onMessage(*this, msg, wParam, lParam);
        else if (lParam == NotifyClick)
            route.onClick(*this, msg);
        return 0;
    }
    return CDlgBase::OnMessage(msg, wParam, lParam);
}

// ---- the deferred apply ----------------------------------------------------------------------

void CVexmoDlg::ArmApply(ApplyGroup group)
{
    switch (group) {
    case ApplyGroup::Keys:
        Dirty.KeysDirty = 1;
        break;
    case ApplyGroup::Settings:
        Dirty.SettingsDirty = 1;
        break;
    case ApplyGroup::Power:
        Dirty.PowerDirty = 1;
        break;
    case ApplyGroup::Wakeup:
        Dirty.WakeupDirty = 1;
        break;
    }
    SetTimer(kTimerApply, kApplyDelayMs);
}

void CVexmoDlg::RequestQuietApply()
{
    Dirty.KeysDirty = Dirty.SettingsDirty = Dirty.PowerDirty = 1;
    // The wake-up switch is written by its own control only, unless the mouse may not hold it.
    if (Caches.Sent.WakeupByte.Unknown)
        Dirty.WakeupDirty = 1;
    QuietApply = 1;
    SetTimer(kTimerApply, kApplyDelayMs);
}

void CVexmoDlg::ApplyNow()
{
    if (link_)
        link_->WrittenFlag = 0;
    // While the mouse has not enabled the window the changes wait, marked, for the first apply
    // after it has.
    if (WindowEnabled == 0)
        return;
    // A modal window opened by an apply runs timers; an apply armed meanwhile waits for this one.
    if (applying_) {
        SetTimer(kTimerApply, kApplyDelayMs);
        return;
    }
    applying_ = true;
    ++ApplyCount;

    bool written = false;
    if (ProfileRecord* profile = CurrentProfile(); profile && link_)
        written = ApplyDirtyGroups(*link_, Caches, *profile, Dirty);
    Dirty.Clear();

    if (written && !QuietApply) {
        StatusTick = 0;
        ShowProgress();
    }
    QuietApply = 0;
    KillTimer(kTimerDeferredSave);
    SavePending = 1;
    SetTimer(kTimerDeferredSave, kSaveDelayMs);
    ApplyProfileToWindow();
    applying_ = false;
    TestSign("applied");
}

void CVexmoDlg::ShowProgress()
{
    CProgressBarDlg progress(Text(kTextProgress), nullptr);
    RunModal(progress);
}

// ---- timers ----------------------------------------------------------------------------------

void CVexmoDlg::OnTimer(int id)
{
    if (Ending)
        return;
    switch (id) {
    case kTimerLeftClickNotice: {
        KillTimer(id);
        CAttentionDlg notice(QString(), Text(kTextLeftClickKept), this);
        RunModal(notice);
        break;
    }
    case kTimerApply:
        KillTimer(id);
        ApplyNow();
        break;
    case kTimerKeepHidden:
        KeepHidden();
        break;
    case kTimerOsd:
        OnOsdCountdown();
        break;
    case kTimerProfileAction:
        KillTimer(id);
        RunProfileAction();
        break;
    case kTimerDeferredSave:
        KillTimer(id);
        SavePending = 0;
        AppSettings.StoreCurrentProfile(CurrentProfileIndex);
        WriteAllProfileFiles(AppSettings);
        break;
    case kTimerConnectNotice:
        KillTimer(id);
        ShowConnectNotice();
        break;
    case kTimerStatus:
        OnStatusTimer();
        break;
    default:
        break;
    }
}

// ---- handlers --------------------------------------------------------------------------------

void CVexmoDlg::OnSectionHeader(std::uint32_t id)
{
    // A header that opens turns others off by the first header of this row that is open (3001,
    // then 3004, then 3011): the column then never holds more than fits.
    struct Row {
        std::uint32_t clicked;
        std::array<std::uint32_t, 3> offIf3001, offIf3004, offIf3011;
    };
    static constexpr Row kRows[] = {
        {kHeaderDpi, {0, 0, 0}, {3011, 3012, 3003}, {3012, 3003, 0}},
        {kHeaderSystem, {3011, 3012, 3004}, {3011, 3012, 0}, {0, 0, 0}},
        {kHeaderRate, {3011, 3012, 3003}, {0, 0, 0}, {3012, 3003, 0}},
        {kHeaderLiftOff, {3004, 3012, 3003}, {3003, 3012, 0}, {0, 0, 0}},
        {kHeaderDebounce, {3004, 3011, 3003}, {3011, 3003, 0}, {0, 0, 0}},
    };
    if (HeaderChecked(id)) {
        for (const Row& row : kRows) {
            if (row.clicked != id)
                continue;
            const std::array<std::uint32_t, 3>* off = nullptr;
            if (HeaderChecked(kHeaderDpi))
                off = &row.offIf3001;
            else if (HeaderChecked(kHeaderRate))
                off = &row.offIf3004;
            else if (HeaderChecked(kHeaderLiftOff))
                off = &row.offIf3011;
            if (off) {
                for (std::uint32_t other : *off) {
                    if (auto* header = dynamic_cast<CCheckButton*>(GetControl(other)))
                        header->Checked = false;
                }
            }
        }
    }
    static constexpr std::pair<std::uint32_t, int> kBodies[] = {
        {kHeaderDpi, kListDpi},         {kHeaderRate, kListRate},     {kHeaderLiftOff, kListLiftOff},
        {kHeaderDebounce, kListDebounce}, {kHeaderSystem, kListSystem},
    };
    for (const auto& [header, list] : kBodies)
        SetListVisible(list, HeaderChecked(header));
    ApplyProfileToWindow();
    InvalidateClient();
}

void CVexmoDlg::OnFactoryReset()
{
    CFirmwareResetDlg confirm;
    if (RunModal(confirm) != 1)
        return;
    if (link_)
        SendFactoryReset(*link_);
    if (ProfileRecord* profile = CurrentProfile()) {
        const std::u16string name = GetProfileName(*profile);
        FillDefaults(*profile, CurrentProfileIndex);
        SetProfileName(*profile, name);
        WriteProfileFile(CurrentProfileIndex, AppSettings.GetProfileSlotPath(CurrentProfileIndex));
        if (link_)
            SyncDeviceCaches(*link_, Caches, *profile);
    }
    ApplyProfileToWindow();
    StatusTick = 0;
    ShowProgress();
}

void CVexmoDlg::OnComboNotify(std::uint32_t comboId, LParam event)
{
    if (event == NotifyClick) {
        OpenFunctionList(comboId);
    } else if (event == NotifyHoverEnter || event == NotifyHoverLeave) {
        const bool known = comboId >= kIdFirstCombo && comboId <= 2026;
        HoverButtonNumber = event == NotifyHoverEnter && known ? static_cast<int>(comboId - 2012) : 0;
        RepaintMousePicture();
    }
}

void CVexmoDlg::RepaintMousePicture()
{
    if (CControlBase* picture = GetControl(kIdMousePicture))
        InvalidateRect(picture->Rect);
}

void CVexmoDlg::OnReportRate()
{
    static constexpr const char16_t* kNames[4] = {u"125HZ", u"250HZ", u"500HZ", u"1000HZ"};
    ProfileRecord* profile = CurrentProfile();
    if (!profile)
        return;
    for (int k = 0; k < 4; ++k) {
        std::uint32_t bit = 0, group = 0;
        if (RadioGroupBits(kIdFirstRate + static_cast<std::uint32_t>(k), bit, group) && (RadioGroupMask & bit)) {
            profile->PollingRateValue = {static_cast<std::uint8_t>(k), 0, 0};
            profile->PollingRateName = kNames[k];
        }
    }
    ApplyProfileToWindow();
    ArmApply(ApplyGroup::Settings);
}

void CVexmoDlg::OnLiftOff()
{
    for (std::uint32_t id : {kIdLiftOffLow, kIdLiftOffHigh}) {
        if (CControlBase* radio = GetControl(id))
            InvalidateRect(radio->Rect);
    }
    CaptureWindowToProfile();
    ArmApply(ApplyGroup::Settings);
}

void CVexmoDlg::OnDebounce(LParam event)
{
    if (event != NotifyValue && event != NotifyClick)
        return;
    if (auto* slider = dynamic_cast<CSliderControl*>(GetControl(kIdDebounceSlider))) {
        if (auto* label = dynamic_cast<CStaticText*>(GetControl(kIdDebounceLabel)))
            label->SetText(QStringLiteral("%1ms").arg(2 * slider->StepIndex));
    }
    CaptureWindowToProfile();
    // A drag only marks the change; the release sends it.
    if (event == NotifyClick)
        ArmApply(ApplyGroup::Settings);
    else
        Dirty.SettingsDirty = 1;
}

void CVexmoDlg::OnPowerDial()
{
    CaptureWindowToProfile();
    ApplyProfileToWindow();
    ArmApply(ApplyGroup::Power);
}

void CVexmoDlg::OnMotionWakeup()
{
    CaptureWindowToProfile();
    ApplyProfileToWindow();
    ArmApply(ApplyGroup::Wakeup);
}

void CVexmoDlg::OnDpiOnOff(std::uint32_t id)
{
    ProfileRecord* profile = CurrentProfile();
    auto* check = dynamic_cast<CCheckButton*>(GetControl(id));
    if (!profile || !check)
        return;
    const int level = static_cast<int>(id - kIdFirstDpiOnOff);
    const std::uint8_t mask = profile->DPIOffOnFlagValue;
    // The last enabled level stays on.
    if (mask == (1u << level)) {
        check->Checked = true;
        InvalidateRect(check->Rect);
        return;
    }
    const int active = AbsoluteLevel(mask, ActiveDpiLevel);
    if (check->Checked) {
        if (active > level)
            ++ActiveDpiLevel;
    } else if (active == level) {
        if (ActiveDpiLevel > 0)
            --ActiveDpiLevel;
    } else if (active > level) {
        --ActiveDpiLevel;
    }
    CaptureWindowToProfile();
    ApplyProfileToWindow();
    ArmApply(ApplyGroup::Settings);
}

void CVexmoDlg::OnMouseMove(std::uint32_t flags, const QPoint& point)
{
    CDlgBase::OnMouseMove(flags, point);
    if (flags & kMkLButton) {
        if (!HeaderChecked(kHeaderDebounce))
            return;
        auto* slider = dynamic_cast<CSliderControl*>(GetControl(kIdDebounceSlider));
        if (slider && slider->DragTo(point.x())) {
            DragMoved = 1;
            if (auto* label = dynamic_cast<CStaticText*>(GetControl(kIdDebounceLabel)))
                label->SetText(QStringLiteral("%1ms").arg(2 * slider->StepIndex));
            InvalidateRect(slider->Rect);
        }
    } else if (Dirty.SettingsDirty && DragMoved) {
        // A drag released outside the slider still reaches the mouse.
        DragMoved = 0;
        SetTimer(kTimerApply, kApplyDelayMs);
    }
}

void CVexmoDlg::keyPressEvent(QKeyEvent* event)
{
    // Neither closes the window nor presses a button. Escape closes an open function list
    // (where the desktop left the keyboard with the window rather than the list).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        if (event->key() == Qt::Key_Escape && !event->isAutoRepeat())
            CloseInnermostList();
        return;
    }
    CDlgBase::keyPressEvent(event);
}

// ---- connection notice -------------------------------------------------------------------------

void CVexmoDlg::ShowConnectNotice()
{
    // Nothing to say while the cable answers, or the receiver does and the mouse showed itself.
    const bool cable = link_ && link_->CableLink.FeatureHandle;
    const bool receiver = link_ && link_->ReceiverLink.FeatureHandle;
    if (cable || (receiver && DeviceShowFlag))
        return;
    QString message = Text(receiver ? kTextMouseNotAnswering : kTextNoMouse);
    // A mouse the user may not open is not a missing mouse: say what to do about it.
    if (!receiver && link_ && link_->MouseAccessDenied())
        message = Text(MouseRuleInstalled() ? kTextMayNotOpenWithRule : kTextMayNotOpen);
    // Modeless and on top: the window goes on working behind it; closing it only hides it, and
    // the window deletes it when it goes.
    connectNotice_ = std::make_unique<CAttentionDlg>(QString(), message, nullptr);
    connectNotice_->ShowModelessTopmost();
}

void CVexmoDlg::CloseConnectNotice()
{
    // Not deleted here: this may run while the notice is handling an event of its own.
    if (CAttentionDlg* notice = connectNotice_.release()) {
        notice->hide();
        notice->deleteLater();
    }
}

} // namespace vexmo
