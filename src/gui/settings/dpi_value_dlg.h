// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The DPI value of one level: a slider over the sensor's DPI steps, the DPI it stands for, and an
// edit box to type a DPI into. A typed DPI selects the first step at or above it (the last step
// for anything above the table). Left and Right move one step; Enter takes the typed DPI; Escape
// does nothing. OK takes the typed DPI and stores the step in the level's value field.
//
// What may be typed: digits, with an optional sign and any spaces (dropped, so "1 000" is 1000).
// A negative number or 0 selects the first step, a number of any length above the table the
// last. An empty box keeps the current step. Anything else (letters, "1.5", "1,000") keeps the
// current step, puts its DPI back in the box and says that only digits are taken; OK then stays
// open so that the value it would store is on show.
//
// Under the slider the dialog shows the sensor's lowest and highest DPI; while the box holds a
// number that is no step of the sensor, a line under it says which step's DPI it will be set to,
// so that neither Enter nor OK changes the number unannounced.

#include "ui/dlg_base.h"
#include "ui/notice.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace vexmo {

class CDPIValueShowControl;
class CSkinEdit;
class CSliderControl;

enum class DpiEntryKind { Number, Empty, NotANumber };

struct DpiEntry {
    DpiEntryKind Kind = DpiEntryKind::Empty;
    // Number: the DPI, kept within ±kDpiEntryLimit.
    long long Dpi = 0;
};

inline constexpr long long kDpiEntryLimit = 1'000'000'000;

// Reads a typed DPI as described above.
DpiEntry ParseDpiEntry(const QString& text);

// The first step whose DPI (50 × table entry) is at least `dpi`; the last step when none is. An
// empty table gives 0.
int StepForDpi(std::span<const std::uint16_t> table, long long dpi);

// The DPI that typed `text` will be set to when it is a number but not the DPI of a step; nothing
// for a step's own DPI, an empty box, anything that is no number, and an empty table.
std::optional<int> AdjustedDpi(std::span<const std::uint16_t> table, const QString& text);

class CDPIValueSettingDlg : public CDlgBase {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTitleId = 2012;
    static constexpr std::uint32_t kCloseId = 2004;
    static constexpr std::uint32_t kOkId = 2010;
    static constexpr std::uint32_t kCancelId = 2011;
    static constexpr std::uint32_t kNumberId = 2013;
    static constexpr std::uint32_t kTrackId = 2014;
    static constexpr std::uint32_t kRangeId = 2015;
    static constexpr std::uint32_t kStepNoteId = 2016;
    static constexpr std::uint32_t kSliderId = 2021;

    // `field` is the level's value field: its position is where the slider starts and where OK
    // stores the new one. `table` is the sensor's DPI table (DpiStepCount entries, each DPI / 50).
    CDPIValueSettingDlg(CDPIValueShowControl* field, std::span<const std::uint16_t> table, QWidget* owner = nullptr);
    ~CDPIValueSettingDlg() override;

    bool OnInitDialog() override;
    void InitUI(const UiRect& client) override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;

    int Position() const { return position_; }
    // Moves to step `k` (kept within the table) and shows it in slider, number and box.
    void SetPosition(int k);
    // Takes the edit box; false when its text is not a number (the notice has been shown).
    bool TakeEdit();
    // OK: takes the box and, when it held a number or nothing, stores the step and closes.
    void Confirm();

    CSkinEdit* Edit() const { return edit_; }
    CSliderControl* Slider() const;
    // The number label's text.
    QString NumberText() const;
    // The texts of the range line and of the line naming the step a typed number becomes (empty
    // while there is none).
    QString RangeText() const;
    QString StepNoteText() const;

    ModalRunner RunNotice;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The dialog's keys; true when handled.
    bool HandleKey(const QKeyEvent& key);
    void ShowPosition();
    void ShowStepNote();
    QString LabelText(std::uint32_t id) const;
    void Close(int result);

    CDPIValueShowControl* field_;
    std::span<const std::uint16_t> table_;
    int position_ = 0;
    CSkinEdit* edit_ = nullptr;
};

} // namespace vexmo
