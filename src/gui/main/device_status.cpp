// SPDX-License-Identifier: GPL-2.0-or-later
// What the main window shows of the mouse's own state: the status poll with its battery display,
// the sensor the mouse reports, the DPI-level and report-rate changes made with the mouse's own
// buttons and the on-screen display that shows them, and the battery notifications.

#include "core/language_texts.h"
#include "data/dpi_tables.h"
#include "data/profile_record.h"
#include "data/profile_store.h"
#include "data/sensor_id.h"
#include "data/settings_store.h"
#include "device/device_link.h"
#include "device/mouse_change.h"
#include "device/report_writer.h"
#include "device/setting_commands.h"
#include "gui/main/vexmo_dlg.h"
#include "gui/status/osd_dialog.h"
#include "platform/desktop_notifier.h"
#include "ui/battery.h"
#include "ui/dpi_value_show_control.h"
#include "ui/static_controls.h"

#include <optional>

namespace vexmo {

namespace {

constexpr int kStatusCheckTicks = 20;
constexpr int kOsdTicks = 5;
constexpr int kOsdTickMs = 300;

constexpr int kTextFirstLegend = 280;
constexpr int kTextBatteryLow = 284;
constexpr int kTextBatteryFull = 285;
// The notifications carry the tray icon's tip as their title.
const QString kNotificationTitle = QStringLiteral("Gaming Mouse");

const QString& RateName(int code)
{
    static const QString kNames[4] = {QStringLiteral("125Hz"), QStringLiteral("250Hz"), QStringLiteral("500Hz"),
                                      QStringLiteral("1000Hz")};
    return kNames[code >= 0 && code < 3 ? code : 3];
}

} // namespace

// ---- the status poll ------------------------------------------------------------------------

void CVexmoDlg::OnStatusTimer()
{
    if (StatusTick < kStatusCheckTicks) {
        ++StatusTick;
    } else {
        StatusTick = 0;
        if (link_) {
            // A reader that ended while its link is still there is started again by a rescan.
            bool rescanned = false;
            for (LinkRecord* link : {&link_->CableLink, &link_->ReceiverLink}) {
                if (link->FeaturePresent && !link_->ReaderRunning(*link)) {
                    link_->RescanDevices();
                    StatusTick = kStatusCheckTicks - 1;
                    rescanned = true;
                }
            }
            // The reader ended because the mouse went, and this rescan saw it before the
            // system's removal event, which then finds no link to remove: the end is here.
            if (rescanned && !link_->Connected) {
                OnLastLinkGone();
                return;
            }
        }
        if (WindowEnabled != 1)
            return;
        QueryIdentity();
    }
    if (WindowEnabled == 1)
        UpdateBatteryDisplay();
}

void CVexmoDlg::UpdateBatteryDisplay()
{
    // A charge above 100 is no reading: it shows as empty.
    if (BatteryPercent > 100)
        BatteryPercent = 0;
    if (auto* battery = dynamic_cast<CBattery*>(GetControl(kIdBattery))) {
        battery->ChargingLevel += 25;
        if (battery->ChargingLevel > 100)
            battery->ChargingLevel = 25;
        battery->BatteryLevel = BatteryPercent;
        battery->BatteryMode = ChargeState;
        InvalidateRect(battery->Rect);
    }
    if (auto* percent = dynamic_cast<CStaticText*>(GetControl(kIdBatteryPercent))) {
        percent->SetText(QStringLiteral("%1%").arg(BatteryPercent));
        // The percentage says nothing while the charge climbs.
        percent->SetVisible(ChargeState != 1);
        InvalidateRect(percent->Rect);
    }
}

void CVexmoDlg::ShowBatteryLegend()
{
    // Three texts share the id with the wake-up caption that follows them.
    int k = 0;
    for (const auto& control : ControlLists[kListAlways]) {
        if (k == 3)
            break;
        if (auto* text = dynamic_cast<CStaticText*>(control.get()); text && text->Id == kIdLegendText)
            text->SetText(Text(kTextFirstLegend + k++));
    }
}

// ---- the sensor ------------------------------------------------------------------------------

void CVexmoDlg::SensorChange()
{
    AppSettings.SetSensor(SensorId);
    AppSettings.SetPreST(static_cast<std::uint16_t>(~SensorId));
    AppSettings.Write();
    for (ProfileRecord& profile : ProfileTable)
        ApplySensorDefaults(profile, SensorId);
    WriteAllProfileFiles(AppSettings);
    RebuildDpiTables(SensorId);
    ShowLiftOffHeader();
    for (std::uint32_t id = kIdFirstDpiValue; id <= kIdLastDpiValue; ++id) {
        if (auto* gauge = dynamic_cast<CDPIValueShowControl*>(GetControl(id)))
            gauge->SetStepCount(CurrentDpiTables().DpiStepCount());
    }
    // The mouse is to work with the new sensor's steps: its DPI block goes out again, quietly.
    RequestQuietApply();
    ApplyProfileToWindow();
}

void CVexmoDlg::ShowLiftOffHeader()
{
    if (CControlBase* liftOff = GetControl(kHeaderLiftOff))
        liftOff->SetShown(CurrentDpiTables().HighResolutionTable());
}

// ---- battery notifications -------------------------------------------------------------------

DesktopNotifier* CVexmoDlg::Notifier()
{
    if (services_.Notifier)
        return services_.Notifier;
    if (!ownNotifier_)
        ownNotifier_ = CreateDesktopNotifier();
    return ownNotifier_.get();
}

void CVexmoDlg::AnnounceBattery()
{
    const BatteryAlert alert = batteryAlerts_.Update(BatteryPercent, ChargeState);
    if (alert == BatteryAlert::None)
        return;
    DesktopNotifier* notifier = Notifier();
    if (!notifier || !notifier->Available())
        return;
    if (alert == BatteryAlert::Low)
        notifier->Notify(kNotificationTitle, Text(kTextBatteryLow) + QStringLiteral("%1%").arg(BatteryPercent));
    else
        notifier->Notify(kNotificationTitle, Text(kTextBatteryFull));
}

// ---- the mouse's own changes and the on-screen display -------------------------------------

void CVexmoDlg::OnMouseChangeReport(const Report& report)
{
    ProfileRecord* profile = CurrentProfile();
    if (Ending || !profile)
        return;
    const std::optional<MouseChange> change = ParseMouseChange(report, profile->DPIOffOnFlagValue);
    if (!change)
        return;
    if (change->Level)
        ActiveDpiLevel = *change->Level;
    ApplyMouseChange(*change, *profile);
    profile->PollingRateName = RateName(change->Rate).toStdU16String();

    PostMessage(this, kMsgOsd, 1, 0);
    ApplyProfileToWindow();
    // The mouse holds its own change already: it is not written back. Changes made in the window
    // and not sent yet must still go, so they keep the copies that tell them apart; their apply
    // sends the profile as it now stands, the mouse's own change included.
    const bool applyDue = Dirty.KeysDirty || Dirty.SettingsDirty || Dirty.PowerDirty || Dirty.WakeupDirty;
    // Writes of the DPI block or the rate still on their way would undo the change: they are
    // called back, and what they carried from the window goes again with the next apply.
    if (link_ && writer_ && !applyDue && TakeMouseChange(*link_, Caches, *profile, *writer_))
        RequestQuietApply();
    // Kept with the next deferred save, as a change in the window would be.
    KillTimer(kTimerDeferredSave);
    SavePending = 1;
    SetTimer(kTimerDeferredSave, kSaveDelayMs);
}

void CVexmoDlg::OnOsdMessage(WParam wParam)
{
    const ProfileRecord* profile = CurrentProfile();
    if (wParam != 1 || Ending || !profile)
        return;
    int level = AbsoluteLevel(profile->DPIOffOnFlagValue, profile->CurrentDPILevelValue);
    if (level >= kNoDpiLevel)
        level = 0;
    const QString line1 = QStringLiteral("DPI-%1").arg(level + 1);
    const QString line2 =
        QString::number(CurrentDpiTables().StepToDpi(profile->XYSettingValue[static_cast<std::size_t>(level)]));
    const QString& line3 = RateName(profile->PollingRateValue[0]);
    OsdCountdown = kOsdTicks;
    if (OsdWindow) {
        OsdWindow->SetDisplayTexts(line1, line2, line3);
        return;
    }
    OsdWindow = std::make_unique<COSDDialog>();
    OsdWindow->SetDisplayTexts(line1, line2, line3);
    OsdWindow->ShowAtBottomRight();
    SetTimer(kTimerOsd, kOsdTickMs);
}

void CVexmoDlg::OnOsdCountdown()
{
    if (OsdCountdown > 0) {
        --OsdCountdown;
        return;
    }
    KillTimer(kTimerOsd);
    OsdWindow.reset();
}

} // namespace vexmo
