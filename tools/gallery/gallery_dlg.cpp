// SPDX-License-Identifier: GPL-2.0-or-later
#include "gallery_dlg.h"

#include "gallery_popup.h"
#include "sample_main_window.h"

#include "core/process_values.h"
#include "data/dpi_tables.h"
#include "ui/battery.h"
#include "ui/check_button.h"
#include "ui/combo_button.h"
#include "ui/dpi_value_show_control.h"
#include "ui/image_button.h"
#include "ui/image_loading.h"
#include "ui/power_manage_button.h"
#include "ui/radio_button.h"
#include "ui/slider_control.h"
#include "ui/static_controls.h"
#include "ui/tab_control.h"
#include "ui/ui_font.h"
#include "ui/vscroll_bar.h"

#include <algorithm>
#include <array>

namespace vexmo::gallery {

namespace {

// Colours for the section rules, the boxes behind text samples, the page and section titles, and
// the cell labels.
constexpr ColourRef kRuleColour = 0x404040;
constexpr ColourRef kBoxColour = 0x141414;
constexpr ColourRef kTitleColour = 0xFFFFFF;
constexpr ColourRef kLabelColour = 0xA0A0A0;

// Looks a control is put in through its own mouse handlers and flags.
enum Look { kNormal, kHover, kPressed, kChecked, kCheckedHover, kDisabled };

// Gives the second line of a cell label. The trailing empty string is reached only for a value
// outside the enum.
const char* LookName(Look look)
{
    switch (look) {
    case kNormal:
        return "normal";
    case kHover:
        return "hover";
    case kPressed:
        return "pressed";
    case kChecked:
        return "checked";
    case kCheckedHover:
        return "checked + hover";
    case kDisabled:
        return "disabled";
    }
    return "";
}

// Uses integer division, so an odd span rounds down. For example, left 10 and right 25 give x 17.
QPoint Centre(const UiRect& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The mouse comes to rest over the control, or presses it there.
void Hover(CControlBase& control)
{
    // Sends a move with no buttons held (flags 0) to the control's centre. The control's own
    // handler then sets its hover state, so no flag is forced from outside.
    control.OnMouseMove(0, Centre(control.Rect));
}

// Hovers first so the control sees the mouse arrive before the button goes down, as a real click
// would.
void Press(CControlBase& control)
{
    Hover(control);
    control.OnLButtonDown(kMkLButton, Centre(control.Rect));
}

// Hover, press and disable by the look; the checked looks are the owner's flag.
void Apply(CControlBase& control, Look look)
{
    // kNormal and kChecked send nothing here. kCheckedHover only hovers, so the caller must set
    // the checked flag before calling. kDisabled sets the flag directly, with no mouse event.
    if (look == kHover || look == kCheckedHover)
        Hover(control);
    else if (look == kPressed)
        Press(control);
    else if (look == kDisabled)
        control.Disabled = true;
}

// A finished picture drawn pixel for pixel.
class CPicture : public CControlBase {
public:
    // Id 0 and empty text. The rectangle is taken as given, so its size only reserves room in the
    // layout.
    CPicture(CDlgBase* parent, const UiRect& rect, const QImage& image)
        : CControlBase(parent, 0, rect, QString(), true, true, true, false), image_(image)
    {
    }
    // Draws at the rectangle's top-left corner at the image's own size, without scaling, and
    // ignores the clip rectangle.
    void Draw(QPainter& dc, const UiRect&) override { dc.drawImage(QPoint(Rect.left, Rect.top), image_); }

private:
    // Held by value; QImage shares its pixel data implicitly, so the copy from the caller is
    // cheap.
    QImage image_;
};

} // namespace

// Cells placed left to right in design pixels, a new line when the width is used up.
class CGalleryDlg::Flow {
public:
    // Left, top and right page margin, also added below the last line when Build sizes the dialog.
    static constexpr int kMargin = 20;
    // Horizontal space after each cell on a line.
    static constexpr int kGap = 14;
    static constexpr int kLineGap = 14;
    // Narrower content is centred in a cell of this width so that its two-line label has room.
    static constexpr int kMinCellWidth = 100;
    static constexpr int kLabelGap = 4;
    // Room for the two-line label that Cell puts under every content box.
    static constexpr int kLabelHeight = 28;

    // Wraps only when the cell would cross the right margin and the line already holds a cell (x_
    // > kMargin). A cell wider than the page therefore still goes alone on a line rather than
    // wrapping forever. With a width of 1180, x_ at 1000 and w 162, the sum 1162 exceeds 1160, so
    // the cell starts a new line. Returns the cell's top-left corner in design pixels.
    QPoint Place(int w, int h)
    {
        if (x_ + w > kGalleryWidth - kMargin && x_ > kMargin)
            NewLine();
        const QPoint at(x_, y_);
        x_ += w + kGap;
        // The line's height is its tallest cell, so cells of mixed height share one baseline row.
        lineHeight_ = std::max(lineHeight_, h);
        return at;
    }
    // Advances y only when the line holds something. Repeated calls, such as a NewLine followed by
    // Section's own NewLine, therefore add no empty lines.
    void NewLine()
    {
        if (lineHeight_ > 0)
            y_ += lineHeight_ + kLineGap;
        x_ = kMargin;
        lineHeight_ = 0;
    }
    // Moves y without touching x or the line height. Callers end the line first, so the skipped
    // space lies below it.
    void Skip(int h) { y_ += h; }
    // After NewLine, this is the design y where the next content starts; Build uses it as the
    // content height.
    int Y() const { return y_; }

private:
    // Top-left corner of the next cell in design pixels. Both start at the margin.
    int x_ = kMargin;
    int y_ = kMargin;
    // Height of the tallest cell on the current line, 0 while the line is empty.
    int lineHeight_ = 0;
};

// The language table is held by reference, so it must outlive the dialog. If the resource picture
// fails to load, no background bitmap is set and construction goes on.
CGalleryDlg::CGalleryDlg(const QString& moduleFolder, const LanguageTable& texts)
    : CDlgBase(kTemplateMainWindow), moduleFolder_(moduleFolder), texts_(texts), flow_(std::make_unique<Flow>())
{
    QImage background;
    if (LoadImageFromResource(QStringLiteral("BITMAP"), 364, background))
        SetBackgroundBitmap(background);
}

CGalleryDlg::~CGalleryDlg() = default;

// Converts entry `index` of the language table, held as a UTF-16 string, to a QString.
QString CGalleryDlg::Text(int index) const
{
    return QString::fromStdU16String(texts_[index]);
}

// The order matters. The width is fixed first from the design width, and a provisional height of
// 100 gives InitUIOnce a client rectangle. InitUIOnce runs InitUI, which fills flow_. Only then is
// the real height known: the final y plus the bottom margin, scaled.
void CGalleryDlg::Build()
{
    const float s = UiScale;
    const int width = ScaledLength(kGalleryWidth, s);
    resize(width, 100);
    InitUIOnce({0, 0, width, 100});
    // flow_->Y() already includes the last line, because InitUI ends with NewLine.
    resize(width, ScaledLength(flow_->Y() + Flow::kMargin, s));
}

// Ends the current line and leaves 6 pixels of space. It puts a 20-pixel-tall title across the
// page and records a rule at y + 22, just under the title. It then moves 30 pixels down, so cells
// start 8 pixels below the rule.
void CGalleryDlg::Section(const QString& title)
{
    const float s = UiScale;
    NewLine();
    flow_->Skip(6);
    const int y = flow_->Y();
    auto* text =
        AddControl(0, std::make_unique<CStaticText>(
                          this, nextId_++, UiRect::Scaled(Flow::kMargin, y, kGalleryWidth - 2 * Flow::kMargin, 20, s),
                          title, kTitleColour, kTextVCenter));
    text->ControlFont = MakeSkinFont(QStringLiteral("Tahoma"), ScaledLength(15, s), QFont::Bold);
    // Stored in design pixels; DrawWindow scales it when painting.
    rules_.push_back(y + 22);
    flow_->Skip(30);
}

// The cell is at least 100 wide, and its reserved height is h + 4 + 28 for the label. The label
// spans the whole cell width, centred, 4 pixels below the content. The content is centred
// horizontally. For a 15 × 15 check box, the cell is 100 wide and 47 tall, and the content sits at
// x + 42. Returns the content rectangle scaled to client pixels.
UiRect CGalleryDlg::Cell(int w, int h, const QString& label)
{
    const float s = UiScale;
    const int cellWidth = std::max(w, Flow::kMinCellWidth);
    const QPoint at = flow_->Place(cellWidth, h + Flow::kLabelGap + Flow::kLabelHeight);
    auto* text = AddControl(0, std::make_unique<CStaticText>(this, nextId_++,
                                                             UiRect::Scaled(at.x(), at.y() + h + Flow::kLabelGap,
                                                                            cellWidth, Flow::kLabelHeight, s),
                                                             label, kLabelColour, kTextCenter));
    text->ControlFont = MakeSkinFont(QStringLiteral("Tahoma"), ScaledLength(11, s));
    return UiRect::Scaled(at.x() + (cellWidth - w) / 2, at.y(), w, h, s);
}

// Lets the Add methods end a line without reaching into Flow.
void CGalleryDlg::NewLine()
{
    flow_->NewLine();
}

// Flow starts at the top margin, so the page title occupies the first 26 pixels there and Skip(30)
// moves past it. The order of the Add calls is the top-to-bottom order of the sections.
void CGalleryDlg::InitUI(const UiRect&)
{
    const float s = UiScale;
    auto* title = AddControl(
        0, std::make_unique<CStaticText>(this, nextId_++, UiRect::Scaled(Flow::kMargin, Flow::kMargin, 900, 26, s),
                                         QStringLiteral("Skin gallery at UiScale %1").arg(static_cast<double>(s)),
                                         kTitleColour, kTextVCenter));
    title->ControlFont = MakeSkinFont(QStringLiteral("Tahoma"), ScaledLength(20, s), QFont::Bold);
    flow_->Skip(30);

    // Each Add method opens its own section, so the sections need no separators here.
    AddCheckButtons();
    AddRadioButtons();
    AddImageButtons();
    AddTabs();
    AddCombos();
    AddDials();
    AddSliders();
    AddGauges();
    AddBatteries();
    AddScrollBars();
    AddStatics();
    AddFrames();
    AddPopups();
    AddAuxWindows();
    AddMainWindow();
    // Closes the last line so that its height counts in flow_->Y(). Build reads that value for the
    // dialog height; without this call, the last row would fall below the dialog.
    NewLine();
}

// Each Kind expands into one cell per look in its list. Ids come from nextId_, so every button is
// distinct.
void CGalleryDlg::AddCheckButtons()
{
    Section(QStringLiteral("Check buttons (CCheckButton)"));
    struct Kind {
        const char* name;
        int w, h;
        const char *normal, *hover, *pressed;
        QString title;
        int alignment;
        // Section headers draw their pressed and checked text white.
        bool whiteWhenPressed;
        // The record button shows one text while off and another while recording.
        bool recordTexts;
        std::vector<Look> looks;
    };
    // The header kinds load the _nr picture for both normal and hover.
    const std::vector<Kind> kinds = {
        {"check",
         15,
         15,
         "check_nr",
         "check_ov",
         "check_dn",
         {},
         0,
         false,
         false,
         {kNormal, kHover, kPressed, kChecked, kCheckedHover, kDisabled}},
        {"check at 11 × 11", 11, 11, "check_nr", "check_ov", "check_dn", {}, 0, false, false, {kNormal, kChecked}},
        {"DPI level on",
         11,
         11,
         "check_button_dpi_nr",
         "check_button_dpi_ov",
         "check_button_dpi_dn",
         {},
         0,
         false,
         false,
         {kNormal, kHover, kChecked}},
        {"header",
         262,
         25,
         "header_nr",
         "header_nr",
         "header_ov",
         Text(11),
         0,
         true,
         false,
         {kNormal, kHover, kPressed, kChecked}},
        {"header2", 230, 25, "header2_nr", "header2_nr", "header2_ov", Text(9), 0, true, false, {kNormal, kChecked}},
        {"record",
         90,
         18,
         "macro_record_nr",
         "macro_record_nr",
         "macro_record_dn",
         {},
         kTextCenter,
         false,
         true,
         {kNormal, kHover, kChecked}},
    };
    for (const Kind& kind : kinds) {
        for (Look look : kind.looks) {
            // The label's first line is the kind name and its second the look, such as "check"
            // over "checked + hover".
            const UiRect rect = Cell(kind.w, kind.h, QStringLiteral("%1\n%2").arg(kind.name, LookName(look)));
            auto* button =
                AddControl(0, std::make_unique<CCheckButton>(this, nextId_++, rect, kind.title, kind.alignment));
            // The paths resolve to moduleFolder_ + skins/<name>.png.
            button->LoadNormalImage(Skin(QStringLiteral("skins/%1.png").arg(kind.normal)));
            button->LoadHoverImage(Skin(QStringLiteral("skins/%1.png").arg(kind.hover)));
            button->LoadPressedImage(Skin(QStringLiteral("skins/%1.png").arg(kind.pressed)));
            if (kind.whiteWhenPressed)
                button->PressedTextColour = kTextWhite;
            if (kind.recordTexts)
                button->SetTexts(Text(198), Text(199));
            // Set before Apply, so a checked-and-hover cell starts from the checked state.
            // kChecked receives no mouse event at all.
            button->Checked = look == kChecked || look == kCheckedHover;
            Apply(*button, look);
        }
    }
}

// Radio buttons draw their selection from the dialog's masks, keyed by id. The cells meant to look
// selected therefore get fixed ids, and the rest get ids from nextId_.
void CGalleryDlg::AddRadioButtons()
{
    Section(QStringLiteral("Radio buttons (CRadioButton) and DPI selectors (CDPIRadioButton)"));
    // The selected looks come from the choice masks: every button of the report-rate group and
    // lift-off button 3511 chosen, DPI levels 1 to 4 lit. Buttons outside the groups show their
    // mouse state only.
    RadioGroupMask = 0x000F0000 | 0x00200000;
    // Bits 0 to 3, read per selector below. Selectors k = 0 to 3 are lit, and k = 4 and above are
    // unlit.
    DPILevelMask = 0x0F;

    // Takes the id explicitly, because the id alone decides whether the mask marks the button as
    // selected.
    auto radio = [&](std::uint32_t id, int w, int h, const QString& nr, const QString& ov, const QString& dn,
                     const QString& label, Look look) {
        auto* button = AddControl(0, std::make_unique<CRadioButton>(this, id, Cell(w, h, label)));
        button->LoadNormalImage(Skin(nr));
        button->LoadHoverImage(Skin(ov));
        button->LoadPressedImage(Skin(dn));
        Apply(*button, look);
    };
    for (Look look : {kNormal, kHover, kPressed})
        radio(nextId_++, 15, 15, "skins/radio_nr.png", "skins/radio_ov.png", "skins/radio_dn.png",
              QStringLiteral("radio\n%1").arg(LookName(look)), look);
    // kNormal, so the selected look comes from the mask alone, with no mouse state mixed in.
    radio(3511, 15, 15, "skins/radio_nr.png", "skins/radio_ov.png", "skins/radio_dn.png", "radio\nselected", kNormal);
    NewLine();

    const char* rates[4] = {"125hz", "250hz", "500hz", "1000hz"};
    for (int k = 0; k < 4; ++k) {
        const QString nr = QStringLiteral("skins/%1_nr.png").arg(rates[k]);
        const QString dn = QStringLiteral("skins/%1_dn.png").arg(rates[k]);
        // The _dn picture serves both hover and pressed, so hover and selected show the same
        // image.
        radio(nextId_++, 72, 72, nr, dn, dn, QStringLiteral("%1\nnormal").arg(rates[k]), kNormal);
        radio(nextId_++, 72, 72, nr, dn, dn, QStringLiteral("%1\nhover").arg(rates[k]), kHover);
        // Fixed ids 3030 to 3033 place each rate inside the group that the mask marks as selected.
        radio(3030 + static_cast<std::uint32_t>(k), 72, 72, nr, dn, dn, QStringLiteral("%1\nselected").arg(rates[k]),
              kNormal);
    }
    NewLine();

    const DpiTables& dpi = CurrentDpiTables();
    // One step per selector; eight entries, so the loop relies on kDpiSelectorCount being at most
    // 8. Each step indexes the DPI value table.
    const int steps[8] = {2, 6, 14, 22, 30, 38, 40, 41};
    for (int k = 0; k < kDpiSelectorCount; ++k) {
        // Reads bit k of the mask. For k = 2, (0x0F >> 2) & 1 is 1, so the selector is lit; for k
        // = 5 the result is 0.
        const bool lit = (DPILevelMask >> k) & 1u;
        auto* level =
            AddControl(0, std::make_unique<CDPIRadioButton>(
                              this, kFirstDpiSelectorId + static_cast<std::uint32_t>(k),
                              Cell(26, 11, QStringLiteral("level %1\n%2").arg(k + 1).arg(lit ? "lit" : "unlit"))));
        // The same dpi_value picture is loaded for all three states through member-function
        // pointers.
        for (auto load :
             {&CDPIRadioButton::LoadNormalImage, &CDPIRadioButton::LoadHoverImage, &CDPIRadioButton::LoadPressedImage})
            (level->*load)(Skin("skins/dpi_value.png"));
        level->SetFont(ScaledLength(11, UiScale), QStringLiteral("Tahoma"));
        level->DpiNumber = dpi.DpiValueTable(steps[k]);
    }
}

// Each Kind expands into one cell per look. Only normal and hover pictures are loaded, and button4
// uses its _nr picture for both.
void CGalleryDlg::AddImageButtons()
{
    Section(QStringLiteral("Image buttons (CImageButton)"));
    struct Kind {
        const char* name;
        int w, h;
        QString title;
        const char *normal, *hover;
        std::vector<Look> looks;
    };
    const std::vector<Kind> kinds = {
        {"exit", 15, 15, {}, "exit_nr", "exit_ov", {kNormal, kHover, kPressed}},
        {"min", 15, 15, {}, "min_nr", "min_ov", {kNormal, kHover, kPressed}},
        {"button2", 69, 20, Text(7), "button2_nr", "button2_ov", {kNormal, kHover, kPressed, kDisabled}},
        {"button2 at 65 × 23", 65, 23, Text(4), "button2_nr", "button2_ov", {kNormal, kHover}},
        {"button1", 230, 25, Text(8), "button1_nr", "button1_ov", {kNormal, kHover, kPressed}},
        {"button4", 215, 45, Text(260), "button4_nr", "button4_nr", {kNormal, kHover}},
    };
    for (const Kind& kind : kinds) {
        for (Look look : kind.looks) {
            auto* button = AddControl(
                0, std::make_unique<CImageButton>(
                       this, nextId_++, Cell(kind.w, kind.h, QStringLiteral("%1\n%2").arg(kind.name, LookName(look))),
                       kind.title, kTextCenter));
            button->LoadNormalImage(Skin(QStringLiteral("skins/%1.png").arg(kind.normal)));
            button->LoadHoverImage(Skin(QStringLiteral("skins/%1.png").arg(kind.hover)));
            Apply(*button, look);
        }
    }
}

void CGalleryDlg::AddTabs()
{
    Section(QStringLiteral("Profile buttons (CTabControl)"));
    // Set before the tabs are added, so every tab is drawn against this profile index.
    ProfileIndexOfTabs() = 0; // the first profile button is the current profile's
    struct Cell_ {
        std::uint32_t id;
        Look look;
        const char* label;
    };
    const Cell_ cells[] = {
        {2050, kNormal, "normal"},          {2050, kHover, "hover"},           {2050, kPressed, "pressed"},
        {2049, kNormal, "current profile"}, {2049, kHover, "current + hover"},
    };
    // Ids repeat across cells: each id is one profile button shown in several mouse looks. The
    // label's number is derived from the id relative to kFirstProfileTabId.
    for (const Cell_& c : cells) {
        auto* tab = AddControl(
            0, std::make_unique<CTabControl>(this, c.id, Cell(162, 21, QStringLiteral("profile_slot\n%1").arg(c.label)),
                                             QStringLiteral("Profile %1").arg(c.id - kFirstProfileTabId + 1)));
        tab->LeftTextMargin = 6;
        tab->LoadNormalImage(Skin("skins/profile_slot_nr.png"));
        tab->LoadHoverImage(Skin("skins/profile_slot_ov.png"));
        // The selected pictures (_nr2, _ov2) belong to the current profile's button.
        tab->LoadSelectedImage(Skin("skins/profile_slot_nr2.png"));
        tab->LoadSelectedHoverImage(Skin("skins/profile_slot_ov2.png"));
        Apply(*tab, c.look);
    }
}

void CGalleryDlg::AddCombos()
{
    Section(QStringLiteral("Combo buttons (CComboButton)"));
    // Extra states sit apart from Look, so one cell can combine a mouse look with a held or locked
    // flag. For example, kLockedHover is paired with kPressed.
    enum Extra { kNone, kHeld, kLocked, kLockedHover, kDisableText };
    struct Cell_ {
        Look look;
        Extra extra;
        const char* label;
    };
    const Cell_ cells[] = {
        {kNormal, kNone, "normal"},     {kHover, kNone, "hover"},
        {kPressed, kNone, "pressed"},   {kNormal, kHeld, "held open"},
        {kNormal, kLocked, "locked"},   {kPressed, kLockedHover, "locked, pressed"},
        {kDisabled, kNone, "disabled"}, {kNormal, kDisableText, "ShowDisableText"},
    };
    // Every combo passes 1028 as its first argument and takes its own id from nextId_. The value
    // text is passed last.
    auto combo = [&](int w, int h, const char* name, const QString& value, const Cell_& c) {
        auto* button = AddControl(0, std::make_unique<CComboButton>(
                                         this, 1028, nextId_++, Cell(w, h, QStringLiteral("%1\n%2").arg(name, c.label)),
                                         QString(), kTextCenter, true, true, false, value));
        button->LoadNormalImage(Skin(QStringLiteral("skins/%1_nr.png").arg(name)));
        button->LoadHoverImage(Skin(QStringLiteral("skins/%1_ov.png").arg(name)));
        // At most one of these three flags is true per cell. They are set before Apply, so the
        // mouse events meet the final state.
        button->HeldOpen = c.extra == kHeld;
        button->Locked = c.extra == kLocked || c.extra == kLockedHover;
        button->ShowDisableText = c.extra == kDisableText;
        Apply(*button, c.look);
    };
    for (const Cell_& c : cells)
        combo(162, 21, "combo2", Text(20), c);
    NewLine();
    // The smaller combo3 shows only the normal, hover and held-open cells.
    for (const Cell_& c : {cells[0], cells[1], cells[3]})
        combo(117, 14, "combo3", Text(197), c);
}

// One dial per level, 3 to 10, giving eight cells. Each dial loads all eight level pictures, and
// PowerLevel picks which one it shows.
void CGalleryDlg::AddDials()
{
    Section(QStringLiteral("Power-saving dial (CPowerManageButton)"));
    for (int level = 3; level <= 10; ++level) {
        auto* dial = AddControl(0, std::make_unique<CPowerManageButton>(
                                       this, Cell(140, 84, QStringLiteral("power_manage\nlevel %1").arg(level))));
        for (int l = 3; l <= 10; ++l)
            dial->LoadLevelImage(l, Skin(QStringLiteral("skins/power_manage_%1min.png").arg(l)));
        dial->PowerLevel = level;
    }
}

void CGalleryDlg::AddSliders()
{
    Section(QStringLiteral("Slider (CSliderControl) on its track (CStaticImage)"));
    const float s = UiScale;
    // The 145 × 13 cell holds a track picture in the strip from 5 to 8 scaled pixels below the
    // cell's top. The slider covers the whole cell with 16 steps. The slider is returned so the
    // caller can set its step.
    auto slider = [&](const QString& label) {
        const UiRect rect = Cell(145, 13, label);
        AddControl(0, std::make_unique<CStaticImage>(
                          this, nextId_++,
                          UiRect{rect.left, rect.top + ScaledLength(5, s), rect.right, rect.top + ScaledLength(8, s)}))
            ->LoadImage(Skin("skins/Slider_bar.png"));
        auto* thumb = AddControl(
            0, std::make_unique<CSliderControl>(this, nextId_++, rect, 16, ScaledLength(6, s), ScaledLength(7, s)));
        thumb->LoadThumbImage(Skin("skins/Slider_Circle.png"));
        return thumb;
    };
    for (int step : {0, 5, 10, 15})
        slider(QStringLiteral("step %1 of 16").arg(step))->SetStepIndex(step);
    // Hovers the thumb's centre, presses, then moves 50 scaled pixels right with the button held.
    // No button-up follows, so the slider is drawn mid-drag.
    auto* dragged = slider(QStringLiteral("dragged from step 3"));
    dragged->SetStepIndex(3);
    const QPoint grip = Centre(dragged->ThumbRect());
    dragged->OnMouseMove(0, grip);
    dragged->OnLButtonDown(kMkLButton, grip);
    dragged->OnMouseMove(kMkLButton, grip + QPoint(ScaledLength(50, s), 0));
}

void CGalleryDlg::AddGauges()
{
    Section(QStringLiteral("DPI gauge (CDPIValueShowControl)"));
    const float s = UiScale;
    // The first three cases use 8 steps; the last three use the sensor's own step count at the
    // first, middle and last step. With 42 steps, these are 0, 21 and 41.
    const int sensorSteps = CurrentDpiTables().DpiStepCount();
    const std::pair<int, int> cases[] = {
        {8, 0}, {8, 3}, {8, 7}, {sensorSteps, 0}, {sensorSteps, sensorSteps / 2}, {sensorSteps, sensorSteps - 1}};
    for (const auto& [count, value] : cases) {
        // The 7-pixel-wide gauge gets a 100-wide cell for its label and is centred in it.
        auto* gauge =
            AddControl(0, std::make_unique<CDPIValueShowControl>(
                              this, nextId_++, Cell(7, 132, QStringLiteral("step %1\nof %2").arg(value).arg(count)),
                              count, ScaledLength(12, s), ScaledLength(12, s)));
        gauge->LoadBackgroundImage(Skin("skins/mouse/dpi_bar_1.png"));
        gauge->LoadFillImage(Skin("skins/mouse/dpi_bar_2.png"));
        gauge->GaugeValue = value;
    }
}

void CGalleryDlg::AddBatteries()
{
    Section(QStringLiteral("Battery (CBattery)"));
    struct Cell_ {
        int mode;
        int level;
        const char* label;
    };
    const Cell_ cells[] = {
        {kBatteryOnBattery, 0, "on battery\n0%"},   {kBatteryOnBattery, 15, "on battery\n15%"},
        {kBatteryOnBattery, 50, "on battery\n50%"}, {kBatteryOnBattery, 100, "on battery\n100%"},
        {kBatteryCharging, 25, "charging\n25%"},    {kBatteryCharging, 50, "charging\n50%"},
        {kBatteryCharging, 75, "charging\n75%"},    {kBatteryCharging, 100, "charging\n100%"},
        {kBatteryCharged, 100, "charged"},
    };
    for (const Cell_& c : cells) {
        auto* battery = AddControl(0, std::make_unique<CBattery>(this, Cell(30, 61, c.label)));
        battery->LoadFullImage(Skin("skins/battery_full.png"));
        battery->LoadEmptyImage(Skin("skins/battery_empty.png"));
        battery->LoadChargingImage(Skin("skins/battery_charging.png"));
        battery->LoadLightningImage(Skin("skins/battery_lighting.png"));
        // Charging cells set ChargingLevel; the on-battery and charged cells set the 8-bit
        // BatteryLevel, which holds 0 to 100.
        battery->BatteryMode = c.mode;
        if (c.mode == kBatteryCharging)
            battery->ChargingLevel = c.level;
        else
            battery->BatteryLevel = static_cast<std::uint8_t>(c.level);
    }
}

void CGalleryDlg::AddScrollBars()
{
    // Page 10 is fixed for every bar. The first case has range 0; the rest have range 40.
    Section(QStringLiteral("Scroll bar (CVScrollBar): position, page 10, range 40"));
    const float s = UiScale;
    enum Mouse { kAway, kOverThumb, kOverUp, kOverDown, kDragging };
    struct Cell_ {
        int position;
        int range;
        Mouse mouse;
        const char* label;
    };
    const Cell_ cells[] = {
        {0, 0, kAway, "range 0\n(whole track)"}, {0, 40, kAway, "position 0"},
        {15, 40, kAway, "position 15"},          {30, 40, kAway, "position 30"},
        {15, 40, kOverThumb, "thumb hover"},     {15, 40, kOverUp, "up arrow hover"},
        {15, 40, kOverDown, "down arrow hover"}, {5, 40, kDragging, "dragged from 5"},
    };
    for (const Cell_& c : cells) {
        auto* bar = AddControl(0, std::make_unique<CVScrollBar>(this, nextId_++, Cell(18, 150, c.label)));
        bar->LoadArrows();
        // Arguments in the order the section title gives: position, page, range.
        bar->SetScrollInfo(c.position, 10, c.range);
        const UiRect& r = bar->Rect;
        switch (c.mouse) {
        case kOverThumb:
            bar->OnMouseMove(0, Centre(bar->ThumbRect()));
            break;
        case kOverUp:
            // Points 4 scaled pixels inside the top edge, and the next case 4 inside the bottom
            // edge, to land on the arrows.
            bar->OnMouseMove(0, {Centre(r).x(), r.top + ScaledLength(4, s)});
            break;
        case kOverDown:
            bar->OnMouseMove(0, {Centre(r).x(), r.bottom - ScaledLength(4, s)});
            break;
        // Grabs the thumb from position 5 and moves it 45 scaled pixels down with the button held.
        // No button-up follows, so the bar is drawn mid-drag.
        case kDragging: {
            const QPoint grip = Centre(bar->ThumbRect());
            bar->OnMouseMove(0, grip);
            bar->OnLButtonDown(kMkLButton, grip);
            bar->OnMouseMove(kMkLButton, grip + QPoint(0, ScaledLength(45, s)));
            break;
        }
        case kAway:
            break;
        }
    }
}

void CGalleryDlg::AddStatics()
{
    Section(QStringLiteral("Pictures (CStaticImage) and texts (CStaticText)"));
    // Decodes the file only to learn its size, so the cell matches the picture. If decoding fails,
    // a 20 × 20 cell is used and the path is still handed to LoadImage.
    auto picture = [&](const QString& relative, const QString& label) {
        const QImage image = DecodeImageFile(Skin(relative));
        const int w = image.isNull() ? 20 : image.width();
        const int h = image.isNull() ? 20 : image.height();
        AddControl(0, std::make_unique<CStaticImage>(this, nextId_++, Cell(w, h, label)))->LoadImage(Skin(relative));
    };
    picture("skins/mouse/mouse_nr.png", "mouse/mouse_nr");
    NewLine();
    for (int n = 1; n <= 9; ++n)
        picture(QStringLiteral("skins/mouse/serial_number%1.png").arg(n),
                QStringLiteral("mouse/\nserial_number%1").arg(n));
    NewLine();
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9})
        picture(QStringLiteral("skins/mouse/number%1.png").arg(n), QStringLiteral("mouse/\nnumber%1").arg(n));
    NewLine();
    for (const char* name : {"battery_green", "battery_orange", "battery_red", "foldr_open", "foldr_close",
                             "macro_time", "macro_up", "macro_down", "dpi_value", "Slider_Circle", "Slider_bar"})
        picture(QStringLiteral("skins/%1.png").arg(name), QString(name));
    NewLine();

    const float s = UiScale;
    struct Label {
        const char* text;
        int w, h;
        ColourRef colour;
        int alignment;
        const char* label;
        bool tahoma16;
    };
    const Label labels[] = {
        {"Left aligned", 160, 18, kTextGrey, kTextLeft, "left", false},
        {"Centred", 160, 18, kTextGrey, kTextCenter, "centred", false},
        {"Right aligned", 160, 18, kTextGrey, kTextRight, "right", false},
        {"White text", 160, 18, kTextWhite, kTextCenter, "colour", false},
        {"A label far too long for its box", 120, 18, kTextGrey, kTextLeft, "ellipsis", false},
        {"Two lines\nof text", 160, 40, kTextGrey, kTextLeft, "line feed", false},
        {"100%", 40, 18, kTextGrey, kTextLeft, "Tahoma 16 × s", true},
    };
    for (const Label& l : labels) {
        const UiRect rect = Cell(l.w, l.h, QStringLiteral("text\n%1").arg(l.label));
        // Kept in client pixels. DrawWindow paints a box behind each one so the alignment and the
        // ellipsis show against the box's edges.
        boxes_.push_back(rect);
        auto* text = AddControl(0, std::make_unique<CStaticText>(this, nextId_++, rect, l.text, l.colour, l.alignment));
        // Only the sample marked tahoma16 gets a 16-pixel Tahoma font, scaled; the others keep
        // their default font.
        if (l.tahoma16)
            text->SetFont(ScaledLength(16, s), QStringLiteral("Tahoma"));
    }
}

void CGalleryDlg::AddFrames()
{
    Section(QStringLiteral("Window frames and program resources"));
    // A picture that fails to decode becomes a 100 × 18 cell reading "missing", so the layout
    // still shows which file it was.
    auto picture = [&](const QString& path, const QString& label) {
        const QImage image = DecodeImageFile(path);
        if (image.isNull()) {
            AddControl(0, std::make_unique<CStaticText>(this, nextId_++, Cell(100, 18, label), "missing", kTextYellow,
                                                        kTextCenter));
            return;
        }
        AddControl(0, std::make_unique<CStaticImage>(this, nextId_++, Cell(image.width(), image.height(), label)))
            ->LoadImage(path);
    };
    for (const char* name : {"Frame_common", "Frame_warning", "Frame_progress_nr", "Frame_progress_ov",
                             "Frame_Lighting_Setting", "Frame_Macro_Manager"})
        picture(Skin(QStringLiteral("skins/%1.bmp").arg(name)), QString(name) + ".bmp");
    // Program resources are looked up by kind and number through ResourcePath, not through the
    // skins folder.
    picture(ResourcePath("PNG", 151), "PNG 151\n(pop-up background)");
    picture(ResourcePath("PNG", 188), "PNG 188\n(up arrows)");
    picture(ResourcePath("PNG", 187), "PNG 187\n(down arrows)");
    picture(ResourcePath("ICON", 128), "ICON 128");
}

// The picture is already in client pixels at UiScale, so dividing by s gives design pixels for
// Cell, which scales them back. At s = 1.5, a 300-pixel-wide image becomes 200 design pixels.
// Truncation can make the cell a pixel smaller, but CPicture draws the image at its own size.
void CGalleryDlg::AddPicture(const QImage& picture, const QString& label)
{
    const float s = UiScale;
    const int w = static_cast<int>(static_cast<float>(picture.width()) / s);
    const int h = static_cast<int>(static_cast<float>(picture.height()) / s);
    AddControl(0, std::make_unique<CPicture>(this, Cell(w, h, label), picture));
}

void CGalleryDlg::AddPopups()
{
    Section(QStringLiteral("Pop-up lists (CWndPopup), one per PopupKind, a row under the mouse"));
    // Builds rows from language indexes. subRows holds 1-based positions whose rows get subList
    // set. In functionRows, positions 6, 11, 12, 13 and 14 are the entries 25, 30, 31, 32 and 36.
    auto rows = [&](std::initializer_list<int> textIndexes, std::initializer_list<int> subRows = {}) {
        std::vector<PopupRow> out;
        int n = 1;
        for (int index : textIndexes) {
            PopupRow row{Text(index)};
            row.subList = std::find(subRows.begin(), subRows.end(), n) != subRows.end();
            out.push_back(row);
            ++n;
        }
        return out;
    };
    // A text beginning with '-' becomes PopupRow{{}, true, false}; any other text becomes a row
    // with that text.
    auto plain = [](std::initializer_list<const char*> texts) {
        std::vector<PopupRow> out;
        for (const char* text : texts)
            out.push_back(text[0] == '-' ? PopupRow{{}, true, false} : PopupRow{text});
        return out;
    };
    // Eleven rows, 200 to 1200. Hover row 5 is the sixth row, "700".
    std::vector<PopupRow> dpiLock;
    for (int dpi = 200; dpi <= 1200; dpi += 100)
        dpiLock.push_back({QString::number(dpi)});
    // Language entry 10, then Profile 1 to 3, then entry 200, for five rows in all. Hover row 2
    // falls on "Profile 2".
    std::vector<PopupRow> profiles = rows({10});
    for (int k = 1; k <= 3; ++k)
        profiles.push_back({QStringLiteral("Profile %1").arg(k)});
    profiles.push_back({Text(200)});

    const auto functionRows = rows({20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 36, 34}, {6, 11, 12, 13, 14});
    const auto generic = plain({"First row", "Second row", "-", "Third row"});
    struct Kind {
        int kind;
        const char* name;
        std::vector<PopupRow> rows;
        int hoverRow;
    };
    // FunctionList appears twice: hover row 1 is a plain row, and hover row 5 is position 6, which
    // subRows marks as having a sub-list.
    const std::vector<Kind> kinds = {
        {0, "FunctionList", functionRows, 1},
        {0, "FunctionList", functionRows, 5},
        {1, "(no list)", generic, 0},
        {2, "CDPIPopup", rows({40, 41, 42}), 0},
        {3, "CMultimediaPopup", rows({45, 46, 47, 48, 49, 50, 51, 52, 53, 54}), 2},
        {4, "(no list)", generic, 1},
        {5, "(no list)", generic, 3},
        {6, "(no list)", generic, 0},
        {7, "CComboProfilePopup", profiles, 2},
        {8, "(no list)", generic, 1},
        {9, "(no list)", generic, 3},
        {10, "CDPILockPopup", dpiLock, 5},
        {11, "CWindowsManagePopup", rows({75, 76, 77, 78, 79, 80}), 1},
        {12, "COfficePopup", rows({60, 61, 62, 63, 64, 65, 66, 67, 68}), 0},
        {13, "CProfileRKeyPopup", rows({90, 91, 92, 93}), 3},
        {14, "CComboActionInsertPopup", rows({20, 21, 22, 205, 206, 207, 208, 209, 210}), 3},
        {15, "CMacroListPopup", rows({245, 246, 247, 248, 249, 250, 251, 252}), 4},
    };
    for (const Kind& kind : kinds) {
        // Opened the way the lists are: background first, then created at its place, where it
        // builds its rows and renders; then the mouse moves onto a row.
        auto* popup = new CGalleryPopup(kind.kind, kind.rows, moduleFolder_);
        popup->LoadPopupBackground();
        // Sized by ListSize, which follows the background loaded just before.
        popup->Create(this, QRect(QPoint(0, 0), popup->ListSize()), 0, kind.kind);
        // RowRect counts from 0, while the label shows hoverRow + 1.
        popup->HandleMouseMove(Centre(popup->RowRect(kind.hoverRow)));
        AddPicture(popup->RenderedImage(),
                   QStringLiteral("kind %1 %2\nrow %3 hovered").arg(kind.kind).arg(kind.name).arg(kind.hoverRow + 1));
        // Closed only after RenderedImage has been handed to AddPicture, whose CPicture keeps its
        // own QImage.
        popup->close();
    }
}

// Saves the masks, sets the start-up masks, renders the window and restores the saved masks. The
// restore matters because the gallery's radio and DPI rows read the masks later, at draw time, and
// would otherwise show the start-up selection.
void CGalleryDlg::AddMainWindow()
{
    Section(
        QStringLiteral("Main window at start-up: sections DPI levels and polling rate open, button 1 under the mouse"));
    // The program's own window, drawn now with the choice masks of a fresh start; the gallery's
    // own radio buttons read its masks when the gallery is drawn.
    const std::uint32_t radios = RadioGroupMask, levels = DPILevelMask;
    RadioGroupMask = kRadioGroupMaskAtStart;
    DPILevelMask = kDpiLevelMaskAtStart;
    const auto window = OpenSampleMainWindow(moduleFolder_, UiScale);
    // Hovered only if the window has a control with id 2013; otherwise this step is skipped.
    if (CControlBase* combo = window->GetControl(2013))
        Hover(*combo);
    window->HoverButtonNumber = 1;
    int controls = 0;
    // Sums every control list, and the total becomes the cell's label.
    for (const auto& list : window->ControlLists)
        controls += static_cast<int>(list.size());
    AddPicture(window->RenderClient(), QStringLiteral("%1 controls").arg(controls));
    RadioGroupMask = radios;
    DPILevelMask = levels;
}

// Painting order: background, section rules, label boxes, then the controls, so the controls sit
// on top of the rules and boxes.
void CGalleryDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    const float s = UiScale;
    FillSolid(dc, client, BackgroundColour);
    // The rules are stored in design pixels and scaled here. std::max keeps each rule at least one
    // pixel thick if scaling gives 0.
    for (int y : rules_)
        FillSolid(dc,
                  {ScaledLength(Flow::kMargin, s), ScaledLength(y, s), ScaledLength(kGalleryWidth - Flow::kMargin, s),
                   ScaledLength(y, s) + std::max(1, ScaledLength(1, s))},
                  kRuleColour);
    // Boxes are already in client pixels and are painted as stored.
    for (const UiRect& box : boxes_)
        FillSolid(dc, box, kBoxColour);
    DrawControls(dc, client);
}

} // namespace vexmo::gallery
