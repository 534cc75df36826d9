// SPDX-License-Identifier: GPL-2.0-or-later
// The binding between the current profile and the main window's controls: showing the profile
// in them, reading the page controls back into it, switching profiles and saving.

#include "core/language_texts.h"
#include "core/process_values.h"
#include "core/text_format.h"
#include "data/dpi_tables.h"
#include "data/profile_record.h"
#include "data/profile_store.h"
#include "data/settings_store.h"
#include "gui/main/vexmo_dlg.h"
#include "ui/check_button.h"
#include "ui/combo_button.h"
#include "ui/dpi_value_show_control.h"
#include "ui/power_manage_button.h"
#include "ui/radio_button.h"
#include "ui/slider_control.h"
#include "ui/static_controls.h"
#include "ui/tab_control.h"

namespace vexmo {

namespace {

// Text colour of the active DPI level's button.
constexpr ColourRef kActiveLevelColour = 0x0000FF;

template <class T> T* As(CControlBase* control)
{
    return dynamic_cast<T*>(control);
}

void SelectRadio(std::uint32_t id)
{
    std::uint32_t bit = 0, group = 0;
    if (RadioGroupBits(id, bit, group))
        RadioGroupMask = (RadioGroupMask & ~group) | bit;
}

bool RadioSelected(std::uint32_t id)
{
    std::uint32_t bit = 0, group = 0;
    return RadioGroupBits(id, bit, group) && (RadioGroupMask & bit) != 0;
}

int PairValue(const ProfileRecord& profile, int pair)
{
    return ParseDecimal(GetTextSettingValue(profile, pair));
}

} // namespace

void CVexmoDlg::ApplyProfileToWindow()
{
    CurrentProfileIndex = AppSettings.GetCurrentProfile();
    ProfileShowCount = AppSettings.GetProfileShowCount();
    for (int k = 0; k < kProfileSlotCount; ++k)
        ProfileShowList[static_cast<std::size_t>(k)] = AppSettings.GetProfileShowList(k);

    // Profile buttons: the listed slots show, the others hide; each carries its slot's name.
    for (int k = 0; k < kProfileSlotCount; ++k) {
        // Only a slot names a profile button; any other value would reach another control.
        const int slot = ProfileShowList[static_cast<std::size_t>(k)];
        if (slot < 0 || slot >= kProfileSlotCount)
            continue;
        if (CControlBase* tab = GetControl(kIdFirstProfileTab + static_cast<std::uint32_t>(slot)))
            tab->SetShown(k < ProfileShowCount);
    }
    for (int slot = 0; slot < kProfileSlotCount; ++slot) {
        if (CControlBase* tab = GetControl(kIdFirstProfileTab + static_cast<std::uint32_t>(slot)))
            tab->SetTitle(QString::fromStdU16String(GetProfileName(ProfileTable[static_cast<std::size_t>(slot)])));
    }

    const ProfileRecord* profile = CurrentProfile();
    if (!profile) {
        InvalidateClient();
        return;
    }

    // A combo draws its value text, not its title: both carry the button's function, or the
    // combos would all read "Disable" whatever the buttons do.
    for (int slot = 0; slot < kKeySlotCount; ++slot) {
        if (auto* combo = As<CComboButton>(GetControl(kIdFirstCombo + static_cast<std::uint32_t>(slot)))) {
            const QString name = QString::fromStdU16String(profile->KeySlots[static_cast<std::size_t>(slot)].KeyName);
            combo->SetTitle(name);
            combo->SetValueText(name);
        }
    }

    // DPI levels: on/off from the mask, the active level's button in red, a level's button
    // disabled while the level is off, values from the step indexes.
    const DpiTables& dpi = CurrentDpiTables();
    ActiveDpiLevel = profile->CurrentDPILevelValue;
    const int active = AbsoluteLevel(profile->DPIOffOnFlagValue, ActiveDpiLevel);
    for (int k = 0; k < kDpiLevelCount; ++k) {
        const bool on = (profile->DPIOffOnFlagValue >> k & 1) != 0;
        const int step = profile->XYSettingValue[static_cast<std::size_t>(k)];
        if (auto* check = As<CCheckButton>(GetControl(kIdFirstDpiOnOff + static_cast<std::uint32_t>(k))))
            check->Checked = on;
        if (auto* level = As<CDPIRadioButton>(GetControl(kIdFirstDpiLevel + static_cast<std::uint32_t>(k)))) {
            level->TextColour = k == active ? kActiveLevelColour : kTextGrey;
            level->Disabled = !on;
            level->DpiNumber = dpi.DpiValueTable(step);
        }
        if (auto* gauge = As<CDPIValueShowControl>(GetControl(kIdFirstDpiValue + static_cast<std::uint32_t>(k)))) {
            gauge->SetStepCount(dpi.DpiStepCount());
            gauge->GaugeValue = step;
        }
    }

    // Report rate: one choice and only its caption.
    const int rate = std::min<int>(profile->PollingRateValue[0], 3);
    SelectRadio(kIdFirstRate + static_cast<std::uint32_t>(rate));
    for (int k = 0; k < 4; ++k) {
        if (CControlBase* caption = GetControl(kIdFirstRateCaption + static_cast<std::uint32_t>(k)))
            caption->SetShown(k == rate);
    }

    SelectRadio(PairValue(*profile, kTextLiftDetectionHeight) == 1 ? kIdLiftOffLow : kIdLiftOffHigh);
    if (auto* slider = As<CSliderControl>(GetControl(kIdDebounceSlider))) {
        slider->SetStepIndex(PairValue(*profile, kTextKeyDebounce) / 2);
        if (auto* label = As<CStaticText>(GetControl(kIdDebounceLabel)))
            label->SetText(QStringLiteral("%1ms").arg(2 * slider->StepIndex));
    }
    if (auto* wake = As<CCheckButton>(GetControl(kIdMotionWakeup)))
        wake->Checked = PairValue(*profile, kTextMotionWakeup) == 1;
    const int powerDown = PairValue(*profile, kTextPowerDownTime);
    if (auto* dial = As<CPowerManageButton>(GetControl(kIdPowerDial)))
        dial->PowerLevel = powerDown;
    if (auto* label = As<CStaticText>(GetControl(kIdPowerText)))
        label->SetText(Text(kTextPowerPrefix) + QString::number(powerDown) + Text(kTextPowerSuffix));

    InvalidateClient();
}

void CVexmoDlg::CaptureWindowToProfile()
{
    ProfileRecord* profile = CurrentProfile();
    if (!profile)
        return;
    if (auto* wake = As<CCheckButton>(GetControl(kIdMotionWakeup)))
        SetMotionWakeup(*profile, wake->Checked ? 1 : 0);
    if (auto* dial = As<CPowerManageButton>(GetControl(kIdPowerDial)))
        SetPowerDownTime(*profile, dial->PowerLevel);
    SetLiftDetectionHeight(*profile, RadioSelected(kIdLiftOffLow) ? 1 : 2);
    const auto* slider = As<CSliderControl>(GetControl(kIdDebounceSlider));
    SetKeyDebounce(*profile, slider ? 2 * slider->StepIndex : 12);

    profile->CurrentDPILevelValue = static_cast<std::uint8_t>(ActiveDpiLevel);
    std::uint8_t mask = 0;
    for (int k = 0; k < kDpiLevelCount; ++k) {
        const auto* check = As<CCheckButton>(GetControl(kIdFirstDpiOnOff + static_cast<std::uint32_t>(k)));
        if (check && check->Checked)
            mask = static_cast<std::uint8_t>(mask | 1u << k);
    }
    profile->DPIOffOnFlagValue = mask;
}

void CVexmoDlg::SelectProfile(int slot)
{
    if (slot < 0 || slot >= kProfileSlotCount)
        return;
    AppSettings.SetCurrentProfile(slot);
    ApplyProfileToWindow();
    // Every group: the new profile's power-down and wake-up settings reach the mouse too.
    Dirty = DirtyGroups::All();
    SetTimer(kTimerApply, kApplyDelayMs);
}

void CVexmoDlg::SaveAll()
{
    AppSettings.StoreCurrentProfile(CurrentProfileIndex);
    WriteAllProfileFiles(AppSettings);
    ApplyProfileToWindow();
}

} // namespace vexmo
