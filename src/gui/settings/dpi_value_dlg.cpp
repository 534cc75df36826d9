// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/settings/dpi_value_dlg.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "ui/dialog_keys.h"
#include "ui/dpi_value_show_control.h"
#include "ui/image_button.h"
#include "ui/skin_edit.h"
#include "ui/slider_control.h"
#include "ui/static_controls.h"

#include <QKeyEvent>

#include <algorithm>

namespace vexmo {

namespace {

constexpr int kWidth = 429;
constexpr int kHeight = 140;
constexpr int kTextTitle = 273;
constexpr int kTextDigitsOnly = 175;
constexpr int kTextRange = 482;
constexpr int kTextSetTo = 483;
constexpr ColourRef kLabelColour = 0xB4B4B4;

QString Skin(const char* relative)
{
    return QString::fromStdU16String(ModuleFolder) + QLatin1String(relative);
}

// Design rectangles as (left, top, right, bottom).
UiRect Box(int left, int top, int right, int bottom)
{
    // Converts edges to origin and size before scaling. For example, Box(30, 50, 320, 63) is 290 ×
    // 13 at (30, 50).
    return UiRect::Scaled(left, top, right - left, bottom - top, UiScale);
}

} // namespace

// Blanks anywhere are dropped first, so " - 1 200" becomes "-1200" and reads as -1200.
DpiEntry ParseDpiEntry(const QString& text)
{
    QString compact;
    for (const QChar c : text) {
        if (!c.isSpace())
            compact += c;
    }
    if (compact.isEmpty())
        return {DpiEntryKind::Empty, 0};
    bool negative = false;
    qsizetype i = 0;
    if (compact.at(0) == QLatin1Char('+') || compact.at(0) == QLatin1Char('-')) {
        negative = compact.at(0) == QLatin1Char('-');
        i = 1;
    }
    // A lone sign with no digits is not a number.
    if (i == compact.size())
        return {DpiEntryKind::NotANumber, 0};
    long long value = 0;
    for (; i < compact.size(); ++i) {
        const QChar c = compact.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {DpiEntryKind::NotANumber, 0};
        // The running value is capped at each digit. It never goes past the limit times ten plus
        // nine, so it cannot overflow, and "99999999999" reads as the limit.
        value = std::min(value * 10 + (c.unicode() - u'0'), kDpiEntryLimit);
    }
    return {DpiEntryKind::Number, negative ? -value : value};
}

// Table entries are DPI / 50. Take a table of {8, 16, 32}, which is 400, 800 and 1600 DPI. Then
// 500 gives step 1, 800 also gives step 1, any negative number or 0 gives step 0, and 2000 gives
// the last step, 2.
int StepForDpi(std::span<const std::uint16_t> table, long long dpi)
{
    if (table.empty())
        return 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (static_cast<long long>(table[i]) * 50 >= dpi)
            return static_cast<int>(i);
    }
    return static_cast<int>(table.size()) - 1;
}

// With the same table, a typed 500 gives 800. A typed 800 gives nothing, because it is already a
// step's DPI.
std::optional<int> AdjustedDpi(std::span<const std::uint16_t> table, const QString& text)
{
    const DpiEntry entry = ParseDpiEntry(text);
    if (entry.Kind != DpiEntryKind::Number || table.empty())
        return std::nullopt;
    const int dpi = 50 * table[static_cast<std::size_t>(StepForDpi(table, entry.Dpi))];
    if (dpi == entry.Dpi)
        return std::nullopt;
    return dpi;
}

CDPIValueSettingDlg::CDPIValueSettingDlg(CDPIValueShowControl* field, std::span<const std::uint16_t> table,
                                         QWidget* owner)
    : CDlgBase(kTemplateAuxDialog, owner), field_(field), table_(table)
{
    WindowSize = QSize(ScaledLength(kWidth, UiScale), ScaledLength(kHeight, UiScale));
    const int last = std::max<int>(0, static_cast<int>(table_.size()) - 1);
    // A missing field starts at step 0. The clamp keeps the start inside the table, and an empty
    // table gives step 0.
    position_ = std::clamp(field_ ? field_->GaugeValue : 0, 0, last);

    // Each handler acts only on a click notification and ignores every other notification from the
    // same control.
    OnMessageNumber(kOkId, [this](WParam, LParam code) {
        if (code == NotifyClick)
            Confirm();
        return LResult(0);
    });
    auto cancel = [this](WParam, LParam code) {
        if (code == NotifyClick)
            Close(kIdCancel);
        return LResult(0);
    };
    OnMessageNumber(kCancelId, cancel);
    OnMessageNumber(kCloseId, cancel);
    // Moving the slider rewrites the box through ShowPosition. That replaces whatever had been
    // typed there.
    OnMessageNumber(kSliderId, [this](WParam, LParam code) {
        // Dragging and letting go both show the step under the thumb.
        if ((code == NotifyValue || code == NotifyClick) && Slider()) {
            position_ = Slider()->StepIndex;
            ShowPosition();
        }
        return LResult(0);
    });
}

CDPIValueSettingDlg::~CDPIValueSettingDlg() = default;

bool CDPIValueSettingDlg::OnInitDialog()
{
    CDlgBase::OnInitDialog();
    // Fills the slider, the number and the box from position_. selectAll lets the first typed
    // digit replace the shown DPI.
    ShowPosition();
    if (edit_) {
        edit_->setFocus();
        edit_->selectAll();
    }
    return true;
}

void CDPIValueSettingDlg::InitUI(const UiRect&)
{
    const float s = UiScale;
    AddControl(0, std::make_unique<CStaticText>(this, kTitleId, Box(20, 3, 230, 27),
                                                QString::fromStdU16String(LanguageTexts[kTextTitle]), kTextWhite,
                                                kTextVCenter));
    auto* close = AddControl(0, std::make_unique<CImageButton>(this, kCloseId, Box(405, 4, 420, 19), QString()));
    close->LoadNormalImage(Skin("skins/exit_nr.png"));
    close->LoadHoverImage(Skin("skins/exit_ov.png"));
    struct Button {
        std::uint32_t id;
        int left;
        int text;
    };
    // OK and Cancel share a row at design y 110, each 69 × 20.
    for (const Button& b : {Button{kOkId, 260, 4}, Button{kCancelId, 350, 5}}) {
        auto* button = AddControl(0, std::make_unique<CImageButton>(this, b.id, Box(b.left, 110, b.left + 69, 130),
                                                                    QString::fromStdU16String(LanguageTexts[b.text]),
                                                                    kTextCenter));
        button->LoadNormalImage(Skin("skins/button2_nr.png"));
        button->LoadHoverImage(Skin("skins/button2_ov.png"));
    }
    AddControl(0, std::make_unique<CStaticImage>(this, kTrackId, Box(30, 55, 320, 58)))
        ->LoadImage(Skin("skins/Slider_bar.png"));
    // The slider gets at least one step, so an empty table still gives it a valid step count.
    const int steps = std::max<int>(1, static_cast<int>(table_.size()));
    auto* slider = AddControl(0, std::make_unique<CSliderControl>(this, kSliderId, Box(30, 50, 320, 63), steps,
                                                                  ScaledLength(6, s), ScaledLength(7, s)));
    slider->LoadThumbImage(Skin("skins/Slider_Circle.png"));
    slider->SetStepIndex(position_);
    AddControl(0, std::make_unique<CStaticText>(this, kNumberId, Box(330, 46, 410, 66), QString(), kTextWhite,
                                                kTextVCenter))
        ->SetFont(ScaledLength(16, s), QStringLiteral("Tahoma"));

    edit_ = new CSkinEdit(this, Box(30, 76, 150, 98), QStringLiteral("Tahoma"), ScaledLength(16, s));
    edit_->setMaxLength(32);
    // Keys pressed in the box go through the same HandleKey as the dialog's own keys.
    edit_->KeyFilter = [this](QKeyEvent& key) { return HandleKey(key); };
    // Every change of the box, typed or set, says again where the number would land.
    connect(edit_, &QLineEdit::textChanged, this, [this] { ShowStepNote(); });

    QString range;
    if (!table_.empty()) {
        // The lowest and highest entries are found by scanning rather than by position. Entries
        // {8, 32} give "400 – 1600" after the range text.
        const auto [low, high] = std::minmax_element(table_.begin(), table_.end());
        range = QString::fromStdU16String(LanguageTexts[kTextRange]) +
                QStringLiteral("%1 \u2013 %2").arg(50 * *low).arg(50 * *high);
    }
    AddControl(0, std::make_unique<CStaticText>(this, kRangeId, Box(30, 30, 320, 46), range, kLabelColour,
                                                kTextVCenter));
    AddControl(0, std::make_unique<CStaticText>(this, kStepNoteId, Box(160, 76, 420, 98), QString(), kLabelColour,
                                                kTextVCenter));
}

void CDPIValueSettingDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    DrawBackgroundAndFrame(dc, client, Skin("skins/Frame_common.bmp"));
    DrawControls(dc, client);
}

CSliderControl* CDPIValueSettingDlg::Slider() const
{
    return dynamic_cast<CSliderControl*>(GetControl(kSliderId));
}

QString CDPIValueSettingDlg::LabelText(std::uint32_t id) const
{
    const auto* label = dynamic_cast<const CStaticText*>(GetControl(id));
    return label ? label->Text() : QString();
}

QString CDPIValueSettingDlg::NumberText() const
{
    return LabelText(kNumberId);
}

QString CDPIValueSettingDlg::RangeText() const
{
    return LabelText(kRangeId);
}

QString CDPIValueSettingDlg::StepNoteText() const
{
    return LabelText(kStepNoteId);
}

void CDPIValueSettingDlg::ShowStepNote()
{
    auto* note = dynamic_cast<CStaticText*>(GetControl(kStepNoteId));
    if (!note || !edit_)
        return;
    // An empty result clears the note.
    const std::optional<int> dpi = AdjustedDpi(table_, edit_->text());
    note->SetText(dpi ? QString::fromStdU16String(LanguageTexts[kTextSetTo]) + QString::number(*dpi) : QString());
}

void CDPIValueSettingDlg::SetPosition(int k)
{
    const int last = std::max<int>(0, static_cast<int>(table_.size()) - 1);
    // Left at step 0 or Right at the last step stays put because of this clamp.
    position_ = std::clamp(k, 0, last);
    ShowPosition();
}

void CDPIValueSettingDlg::ShowPosition()
{
    // With an empty table there is no DPI to show, and all three displays are left blank.
    const QString dpi =
        table_.empty() ? QString() : QString::number(50 * table_[static_cast<std::size_t>(position_)]);
    if (CSliderControl* slider = Slider()) {
        slider->SetStepIndex(position_);
        // The slider's area is repainted so the thumb's new position appears.
        InvalidateRect(slider->Rect);
    }
    if (auto* number = dynamic_cast<CStaticText*>(GetControl(kNumberId)))
        number->SetText(dpi);
    if (edit_)
        edit_->setText(dpi);
}

bool CDPIValueSettingDlg::TakeEdit()
{
    if (!edit_)
        return true;
    // A number lands on its step, and the box is rewritten with that step's DPI. An empty box just
    // gets the current DPI back. Anything else restores the DPI, shows the digits-only notice and
    // returns false.
    const DpiEntry entry = ParseDpiEntry(edit_->text());
    switch (entry.Kind) {
    case DpiEntryKind::Number:
        SetPosition(StepForDpi(table_, entry.Dpi));
        return true;
    case DpiEntryKind::Empty:
        ShowPosition();
        return true;
    case DpiEntryKind::NotANumber:
        ShowPosition();
        ShowNotice(RunNotice, kTextDigitsOnly, this);
        return false;
    }
    return false;
}

void CDPIValueSettingDlg::Confirm()
{
    // When the text was no number, the dialog stays open with the restored DPI on show, and the
    // field is not touched.
    if (!TakeEdit())
        return;
    if (field_)
        field_->GaugeValue = position_;
    Close(kIdOk);
}

bool CDPIValueSettingDlg::HandleKey(const QKeyEvent& key)
{
    // Alt combinations pass through so the base class can handle them.
    if (key.modifiers() & Qt::AltModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_Left:
        SetPosition(position_ - 1);
        return true;
    case Qt::Key_Right:
        SetPosition(position_ + 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter takes the box but never closes the dialog; only OK closes it.
        TakeEdit();
        return true;
    case Qt::Key_Escape:
        // Escape is reported as handled, so it neither cancels nor reaches the base class.
        return true;
    default:
        return false;
    }
}

void CDPIValueSettingDlg::keyPressEvent(QKeyEvent* event)
{
    if (HandleKey(*event)) {
        event->accept();
        return;
    }
    CDlgBase::keyPressEvent(event);
}

void CDPIValueSettingDlg::reject()
{
    // A close request is routed through Close, so the control images are released on this path
    // too.
    Close(kIdCancel);
}

void CDPIValueSettingDlg::Close(int result)
{
    // Control images are released before done ends the modal loop.
    ReleaseControlImages();
    done(result);
}

} // namespace vexmo
