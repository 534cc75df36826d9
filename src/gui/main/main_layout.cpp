// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's controls: every control with its id, list, design rectangle, skin images,
// caption and state at start. Creation order is drawing order (later on top) and hover order
// (the later of two overlapping controls wins).

#include "core/language_texts.h"
#include "core/process_values.h"
#include "core/version.h"
#include "data/dpi_tables.h"
#include "gui/main/vexmo_dlg.h"
#include "ui/battery.h"
#include "ui/check_button.h"
#include "ui/combo_button.h"
#include "ui/dpi_value_show_control.h"
#include "ui/image_button.h"
#include "ui/power_manage_button.h"
#include "ui/radio_button.h"
#include "ui/slider_control.h"
#include "ui/static_controls.h"
#include "ui/tab_control.h"

#include <memory>

namespace vexmo {

namespace {


// Rows of the left column: button numbers and assignment combos, 1..9.
constexpr int kComboYs[9] = {81, 111, 140, 169, 198, 227, 256, 285, 314};
// Each button number sits one design pixel below its combo's row; for button 1 the combo starts at
// y 81 and the number at 82.
constexpr int kNumberYs[9] = {82, 112, 141, 170, 199, 228, 257, 286, 315};

// One header button: its id, its design-pixel position and width, and the language text index of
// its caption. The height is always 25, which addHeader fixes.
struct TitleRow {
    std::uint32_t id;
    int x, y, width;
    int caption;
};
// Disabled section titles of the left column.
constexpr TitleRow kLeftTitles[] = {
    {kIdTitleButtons, 36, 37, 230, 9},
    {kIdTitleBattery, 36, 398, 230, 15},
    {kIdTitlePower, 36, 525, 230, 265},
};
// Section headers of the right column, in creation order; only 3001 keeps this place, the
// others are placed by every paint.
constexpr TitleRow kRightHeaders[] = {
    {kHeaderDpi, 846, 37, 262, 11},      {kHeaderRate, 719, 97, 262, 13},
    {kHeaderLiftOff, 719, 127, 262, 19}, {kHeaderDebounce, 719, 157, 262, 272},
    {kHeaderSystem, 719, 187, 262, 14},
};

// The three legend dots are indexed together with their texts. Dot k is drawn at kBatteryDotYs[k]
// and its text at kLegendYs[k], two pixels higher: the green dot is at 441 and its text at 439.
constexpr const char* kBatteryDots[3] = {"battery_green.png", "battery_orange.png", "battery_red.png"};
constexpr int kBatteryDotYs[3] = {441, 462, 484};
constexpr int kLegendYs[3] = {439, 460, 482};
// Base names of the four rate choices, in id order from kIdFirstRate to kIdLastRate; the look
// suffixes are appended in InitUI.
constexpr const char* kRateImages[4] = {"125hz", "250hz", "500hz", "1000hz"};

// Converts a design rectangle to window pixels at the current UiScale, so every position below is
// written at scale 1.
UiRect Scaled(int x, int y, int w, int h)
{
    return UiRect::Scaled(x, y, w, h, UiScale);
}

// Gives a button its normal and hover looks; the overload below adds a pressed look after these
// two.
template <class Button> void LoadLooks(Button* button, const QString& normal, const QString& hover)
{
    button->LoadNormalImage(normal);
    button->LoadHoverImage(hover);
}

template <class Button>
void LoadLooks(Button* button, const QString& normal, const QString& hover, const QString& pressed)
{
    LoadLooks(button, normal, hover);
    button->LoadPressedImage(pressed);
}

} // namespace

// Creates every control once. The rectangle argument is not used. Later calls add controls on top
// of earlier ones. The paint finds the right column's controls by id and moves them, so a control
// missing here is simply never placed.
void CVexmoDlg::InitUI(const UiRect&)
{
    // Used only for the fonts and the inner lengths of controls; the rectangles get their scale
    // through Scaled.
    const float s = UiScale;
    const QString tahoma = QStringLiteral("Tahoma");

    // Picture of the mouse.
    AddControl(kListAlways, std::make_unique<CStaticImage>(this, kIdMousePicture, Scaled(457, 171, 215, 398)))
        ->LoadImage(Skin("mouse/mouse_nr.png"));

    // Battery group: gauge, percentage, legend dots and their texts (set by the device status).
    auto* battery = AddControl(kListAlways, std::make_unique<CBattery>(this, Scaled(80, 433, 30, 61)));
    // The gauge gets four pictures: full, empty, charging, and the lightning sign.
    battery->LoadFullImage(Skin("battery_full.png"));
    battery->LoadEmptyImage(Skin("battery_empty.png"));
    battery->LoadChargingImage(Skin("battery_charging.png"));
    battery->LoadLightningImage(Skin("battery_lighting.png"));
    AddControl(kListAlways,
               std::make_unique<CStaticText>(this, kIdBatteryPercent, Scaled(115, 480, 40, 18), QStringLiteral("100%")))
        ->SetFont(ScaledLength(16, s), tahoma);
    // All three dots share kIdBatteryDot, so they cannot be told apart by id.
    for (int k = 0; k < 3; ++k)
        AddControl(kListAlways, std::make_unique<CStaticImage>(this, kIdBatteryDot, Scaled(165, kBatteryDotYs[k], 8, 8)))
            ->LoadImage(Skin(kBatteryDots[k]));
    // The three legend texts start empty and share kIdLegendText with the wake-up caption below.
    for (int k = 0; k < 3; ++k)
        AddControl(kListAlways,
                   std::make_unique<CStaticText>(this, kIdLegendText, Scaled(180, kLegendYs[k], 140, 18), QString()));

    // Power-down dial with its value and the motion wake-up box.
    auto* dial = AddControl(kListAlways, std::make_unique<CPowerManageButton>(this, Scaled(81, 550, 140, 84)));
    // One picture per power-down level, from power_manage_3min.png to power_manage_10min.png.
    for (int level = 3; level <= 10; ++level)
        dial->LoadLevelImage(level, Skin(QStringLiteral("power_manage_%1min.png").arg(level)));
    AddControl(kListAlways, std::make_unique<CStaticText>(this, kIdPowerText, Scaled(36, 640, 230, 18), QString(),
                                                          kTextGrey, kTextCenter));
    // The motion wake-up box starts checked.
    auto* wake = AddControl(kListAlways,
                            std::make_unique<CCheckButton>(this, kIdMotionWakeup, Scaled(50, 678, 15, 15), QString(), 0));
    LoadLooks(wake, Skin("check_nr.png"), Skin("check_ov.png"), Skin("check_dn.png"));
    wake->Checked = true;
    // This caption also uses kIdLegendText, so it cannot be told apart from the legend texts by
    // id.
    AddControl(kListAlways, std::make_unique<CStaticText>(this, kIdLegendText, Scaled(70, 678, 200, 18), Text(274)));

    // Window buttons.
    LoadLooks(AddControl(kListAlways, std::make_unique<CImageButton>(this, kIdExit, Scaled(1092, 12, 15, 15), QString())),
              Skin("exit_nr.png"), Skin("exit_ov.png"));
    // The minimise button sits 20 design pixels left of the exit button, on the same row.
    LoadLooks(
        AddControl(kListAlways, std::make_unique<CImageButton>(this, kIdMinimise, Scaled(1072, 12, 15, 15), QString())),
        Skin("min_nr.png"), Skin("min_ov.png"));

    // Button numbers 1..9 (7..9 hidden) and the assignment combos of buttons 1..9.
    for (int k = 0; k < 9; ++k) {
        // The number images share kIdMousePicture with the picture of the mouse.
        auto* number =
            AddControl(kListAlways, std::make_unique<CStaticImage>(this, kIdMousePicture, Scaled(52, kNumberYs[k], 21, 19)));
        number->LoadImage(Skin(QStringLiteral("mouse/serial_number%1.png").arg(k + 1)));
        // Only numbers 1 to 6 show at start.
        number->SetShown(k < 6);
    }
    for (int k = 0; k < 9; ++k) {
        // The combo ids run from 2013 + 0 to 2013 + 8 = 2021, which is kIdLastCombo.
        const std::uint32_t id = kIdFirstCombo + static_cast<std::uint32_t>(k);
        // Both flags are chosen by id. The first is set for buttons 1 to 6 (ids 2013 to 2018), and
        // the second only for button 6 (2018).
        auto* combo = AddControl(kListAlways, std::make_unique<CComboButton>(
                                                  this, kMsgComboNotify, id, Scaled(82, kComboYs[k], 162, 21), QString(),
                                                  kTextCenter, true, id < 2019, id == 2018, QStringLiteral("Disable")));
        LoadLooks(combo, Skin("combo2_nr.png"), Skin("combo2_ov.png"));
    }
    // This button sits at y 320 to 345, inside the left frame that the paint draws from 311 to
    // 354.
    LoadLooks(AddControl(kListAlways, std::make_unique<CImageButton>(this, kIdMacroManager, Scaled(36, 320, 230, 25),
                                                                      Text(8), kTextCenter)),
              Skin("button1_nr.png"), Skin("button1_ov.png"));

    // Profile buttons: hidden until the profile binding shows them; every paint places them.
    for (int k = 0; k < kProfileTabCount; ++k) {
        // This rectangle only holds until the first paint. DrawWindow moves each shown slot to x
        // 300 and y 480 + 25 × its place in the shown order.
        auto* tab = AddControl(kListAlways, std::make_unique<CTabControl>(
                                                this, kIdFirstProfileTab + static_cast<std::uint32_t>(k),
                                                Scaled(50, 480 + 25 * k, 162, 21), QString()));
        tab->LeftTextMargin = 6;
        LoadLooks(tab, Skin("profile_slot_nr.png"), Skin("profile_slot_ov.png"));
        // The selected looks are separate from the normal and hover ones, so a selected tab keeps
        // its own picture under the pointer.
        tab->LoadSelectedImage(Skin("profile_slot_nr2.png"));
        tab->LoadSelectedHoverImage(Skin("profile_slot_ov2.png"));
        // Hidden until the profile binding shows them.
        tab->SetShown(false);
    }

    // Section titles of the left column and section headers of the right one; both draw their
    // pressed and checked text in white.
    auto addHeader = [&](const TitleRow& row, const char* normal, const char* checked) {
        // The 25-pixel height matches the header height that PlaceSections uses when it stacks the
        // right column.
        auto* header = AddControl(kListAlways, std::make_unique<CCheckButton>(this, row.id, Scaled(row.x, row.y, row.width, 25),
                                                                             Text(row.caption), 0));
        // The normal image is used for hover too, so hovering does not change a header. The
        // checked image is loaded as the pressed look.
        LoadLooks(header, Skin(normal), Skin(normal), Skin(checked));
        header->PressedTextColour = kTextWhite;
        return header;
    };
    // Disabled, so the left titles cannot be toggled like the right headers.
    for (const TitleRow& row : kLeftTitles)
        addHeader(row, "header2_nr.png", "header2_ov.png")->Disabled = true;
    // SectionHeaders follows the order of kRightHeaders: 0 DPI, 1 rate, 2 lift-off, 3 debounce, 4
    // system.
    for (std::size_t k = 0; k < std::size(kRightHeaders); ++k)
        SectionHeaders[k] = addHeader(kRightHeaders[k], "header_nr.png", "header_ov.png");
    // These checked states match the lists shown at the end of InitUI. The paint leaves room for a
    // section's body only while its header is checked.
    SectionHeaders[0]->Checked = true;             // DPI levels
    SectionHeaders[1]->Checked = true;             // report rate
    // PlaceSections hides this header again on every paint while the DPI table is not the
    // high-resolution one.
    SectionHeaders[2]->SetShown(false);            // lift-off: high-resolution sensors only

    // Bottom bar.
    LoadLooks(AddControl(kListAlways, std::make_unique<CImageButton>(this, kIdFactoryReset, Scaled(1040, 700, 69, 20),
                                                                      Text(7), kTextCenter)),
              Skin("button2_nr.png"), Skin("button2_ov.png"));
    // The profile list button sits on the same bottom row as factory reset, at the opposite side.
    LoadLooks(AddControl(kListAlways, std::make_unique<CImageButton>(this, kIdProfileList, Scaled(36, 700, 69, 20),
                                                                      Text(1), kTextCenter)),
              Skin("button2_nr.png"), Skin("button2_ov.png"));
    // The caption is language text 3, a colon, then kVersion.
    AddControl(kListAlways, std::make_unique<CStaticText>(this, kIdVersion, Scaled(150, 702, 210, 18),
                                                          Text(3) + QLatin1Char(':') + QLatin1String(kVersion)));

    // DPI levels: on/off checks, value gauges, level buttons (levels 7 and 8 hidden).
    const int steps = CurrentDpiTables().DpiStepCount();
    // The on/off ids run 3260 to 3267, and the checks are spaced 36 pixels apart. Only the first
    // six show.
    for (int k = 0; k < 8; ++k) {
        auto* on = AddControl(kListDpi, std::make_unique<CCheckButton>(this, kIdFirstDpiOnOff + static_cast<std::uint32_t>(k),
                                                                       Scaled(881 + 36 * k, 226, 11, 11), QString(), 0));
        LoadLooks(on, Skin("check_button_dpi_nr.png"), Skin("check_button_dpi_ov.png"), Skin("check_button_dpi_dn.png"));
        on->SetShown(k < 6);
    }
    // Each gauge shares a centre line with its check: the check spans 881 to 892 and the gauge 883
    // to 890, both centred on 886.5 for k = 0.
    for (int k = 0; k < 8; ++k) {
        auto* gauge = AddControl(kListDpi, std::make_unique<CDPIValueShowControl>(
                                               this, kIdFirstDpiValue + static_cast<std::uint32_t>(k),
                                               Scaled(883 + 36 * k, 75, 7, 132), steps, ScaledLength(12, s), ScaledLength(12, s)));
        gauge->LoadBackgroundImage(Skin("mouse/dpi_bar_1.png"));
        gauge->LoadFillImage(Skin("mouse/dpi_bar_2.png"));
        gauge->SetShown(k < 6);
    }
    // The level button for k = 0 spans 874 to 900, centred on 887, so it sits under the same
    // column as its check and gauge.
    for (int k = 0; k < 8; ++k) {
        auto* level = AddControl(kListDpi, std::make_unique<CDPIRadioButton>(
                                               this, kIdFirstDpiLevel + static_cast<std::uint32_t>(k),
                                               Scaled(874 + 36 * k, 212, 26, 11)));
        // The same picture is used for all three looks, so only the text marks the state.
        LoadLooks(level, Skin("dpi_value.png"), Skin("dpi_value.png"), Skin("dpi_value.png"));
        level->SetFont(ScaledLength(11, s), tahoma);
        level->SetShown(k < 6);
    }

    // System mouse settings.
    LoadLooks(AddControl(kListSystem, std::make_unique<CImageButton>(this, kIdSystemMouseSettings,
                                                                      Scaled(789, 219, 215, 45), Text(260), kTextCenter)),
              Skin("button4_nr.png"), Skin("button4_nr.png"));

    // Report rate: four choices and their captions (only the chosen rate's caption shows).
    for (int k = 0; k < 4; ++k) {
        // These start in a row 59 apart. The paint then moves them into a 2 × 2 grid, with 3030
        // and 3033 on top and 3031 and 3032 below.
        auto* rate = AddControl(kListRate, std::make_unique<CRadioButton>(this, kIdFirstRate + static_cast<std::uint32_t>(k),
                                                                          Scaled(737 + 59 * k, 138, 72, 72)));
        const QString name = QLatin1String(kRateImages[k]);
        // Hover and pressed share the _dn picture.
        LoadLooks(rate, Skin(name + "_nr.png"), Skin(name + "_dn.png"), Skin(name + "_dn.png"));
    }
    // Captions 3142 to 3145 carry texts 261 to 264 and all start hidden.
    for (int k = 0; k < 4; ++k)
        AddControl(kListRate, std::make_unique<CStaticText>(this, kIdFirstRateCaption + static_cast<std::uint32_t>(k),
                                                            Scaled(737 + 59 * k, 152, 47, 18), Text(261 + k), kTextGrey,
                                                            kTextCenter))
            ->SetShown(false);

    // Lift-off height.
    for (int k = 0; k < 2; ++k) {
        // The low and high choices get ids 3510 and 3511; their captions below get 3520 and 3521,
        // with texts 270 and 271.
        auto* height = AddControl(kListLiftOff, std::make_unique<CRadioButton>(
                                                    this, kIdLiftOffLow + static_cast<std::uint32_t>(k),
                                                    Scaled(737 + 59 * k, 168, 15, 15)));
        LoadLooks(height, Skin("radio_nr.png"), Skin("radio_ov.png"), Skin("radio_dn.png"));
    }
    for (int k = 0; k < 2; ++k)
        AddControl(kListLiftOff, std::make_unique<CStaticText>(this, kIdFirstLiftOffCaption + static_cast<std::uint32_t>(k),
                                                               Scaled(737 + 59 * k, 182, 47, 18), Text(270 + k),
                                                               kTextGrey, kTextCenter));

    // Key debounce: track, slider and its value.
    AddControl(kListDebounce, std::make_unique<CStaticImage>(this, kIdDebounceTrack, Scaled(761, 224, 145, 3)))
        ->LoadImage(Skin("Slider_bar.png"));
    // The slider starts at a different x from its track. The paint places both at the same design
    // span, 42 to 187, and then sets the step index again so the thumb follows.
    AddControl(kListDebounce, std::make_unique<CSliderControl>(this, kIdDebounceSlider, Scaled(888, 219, 145, 13), 16,
                                                               ScaledLength(6, s), ScaledLength(7, s)))
        ->LoadThumbImage(Skin("Slider_Circle.png"));
    // The starting value shows until the settings set it.
    AddControl(kListDebounce, std::make_unique<CStaticText>(this, kIdDebounceLabel, Scaled(914, 216, 36, 18),
                                                            QStringLiteral("12ms"), kTextGrey, kTextVCenter))
        ->SetFont(ScaledLength(16, s), tahoma);

    // The sections open at start: DPI levels and report rate.
    SetListVisible(kListDpi, true);
    // The visible lists match the checked headers: DPI and rate are open, while system, lift-off
    // and debounce stay closed until their headers are checked.
    SetListVisible(kListRate, true);
    SetListVisible(kListSystem, false);
    SetListVisible(kListLiftOff, false);
    SetListVisible(kListDebounce, false);
}

} // namespace vexmo
