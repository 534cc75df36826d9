// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/attention_dlg.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "ui/dialog_keys.h"
#include "ui/image_button.h"
#include "ui/static_controls.h"

#include <QKeyEvent>

#include <algorithm>

namespace vexmo {

namespace {

// Design size of the dialog in unscaled pixels; the constructor scales it by UiScale.
constexpr int kWidth = 319;
constexpr int kHeight = 102;
constexpr ColourRef kCaptionColour = 0xFE9252;
constexpr ColourRef kMessageColour = 0xB4B4B4;
// Centred both ways and wrapped at word breaks; InitUI sets the height of the message's rectangle
// to fit the wrapped lines.
constexpr unsigned kMessageAlignment = kTextEditControl | kTextWordBreak | kTextVCenter | kTextCenter;

// The message's design rectangle, and the band a long message may spread over: below the title
// bar's rule, above the OK button.
constexpr int kMessageY = 40;
// One line high in the design; a longer text grows within the band defined below.
constexpr int kMessageHeight = 20;
constexpr int kBandTop = 28;
constexpr int kBandBottom = 68;

// The relative path is appended with no separator added, so ModuleFolder is expected to end with
// one.
QString Skin(const char* relative)
{
    return QString::fromStdU16String(ModuleFolder) + QLatin1String(relative);
}

} // namespace

// Returns the design rectangle when the text fits in it. Otherwise it grows the rectangle around
// the same middle, keeps it inside the band and makes it no taller than the band. At scale 1 with
// textHeight 30: the design is 40..60 with middle 50, top is clamp(35, 28, 38) = 35, giving
// 35..65. With textHeight 60, the height is capped at 40 and top is clamp(30, 28, 28) = 28, giving
// 28..68.
UiRect AttentionMessageRect(int textHeight, float scale)
{
    const UiRect design = UiRect::Scaled(0, kMessageY, kWidth, kMessageHeight, scale);
    if (textHeight <= design.Height())
        return design;
    const int bandTop = ScaledLength(kBandTop, scale);
    const int bandBottom = ScaledLength(kBandBottom, scale);
    const int height = std::min(textHeight, bandBottom - bandTop);
    const int middle = (design.top + design.bottom) / 2;
    // The height never exceeds the band, so the lower bound never exceeds the upper one, as
    // std::clamp requires.
    int top = std::clamp(middle - height / 2, bandTop, bandBottom - height);
    return {design.left, top, design.right, top + height};
}

CAttentionDlg::CAttentionDlg(const QString&, const QString& message, QWidget* owner)
    : CDlgBase(kTemplateAuxDialog, owner), message_(message)
{
    // Only the message is shown: the caption label stays empty whatever the caller passed.
    WindowSize = QSize(ScaledLength(kWidth, UiScale), ScaledLength(kHeight, UiScale));
    // Each button reacts only to a click notification; the control images are released before
    // done() closes the dialog.
    OnMessageNumber(kOkId, [this](WParam, LParam code) {
        if (code == NotifyClick) {
            ReleaseControlImages();
            done(kIdOk);
        }
        return LResult(0);
    });
    // The close button and Cancel share this handler, and both end the dialog with kIdCancel.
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

void CAttentionDlg::InitUI(const UiRect&)
{
    const float s = UiScale;
    auto* close = AddControl(0, std::make_unique<CImageButton>(this, kCloseId, UiRect::Scaled(300, 4, 15, 15, s),
                                                               QString()));
    close->LoadNormalImage(Skin("skins/exit_nr.png"));
    close->LoadHoverImage(Skin("skins/exit_ov.png"));

    auto* ok = AddControl(0, std::make_unique<CImageButton>(this, kOkId, UiRect::Scaled(240, 70, 69, 20, s),
                                                            QString::fromStdU16String(LanguageTexts[4]), kTextCenter));
    ok->LoadNormalImage(Skin("skins/button2_nr.png"));
    ok->LoadHoverImage(Skin("skins/button2_ov.png"));
    // Cancel is added only when question_ is true, left of OK and at the same height.
    if (question_) {
        auto* cancel = AddControl(0, std::make_unique<CImageButton>(this, kCancelId,
                                                                    UiRect::Scaled(165, 70, 69, 20, s),
                                                                    QString::fromStdU16String(LanguageTexts[5]),
                                                                    kTextCenter));
        cancel->LoadNormalImage(Skin("skins/button2_nr.png"));
        cancel->LoadHoverImage(Skin("skins/button2_ov.png"));
    }

    AddControl(0, std::make_unique<CStaticText>(this, kCaptionId, UiRect::Scaled(21, 11, 154, 20, s), caption_,
                                                kCaptionColour, kTextLeft));

    // The message starts with an empty rectangle. Its real one is set below, once the wrapped line
    // count is known, because wrapping needs the control's font.
    auto* message = AddControl(0, std::make_unique<CStaticText>(this, kMessageId, UiRect(), message_, kMessageColour,
                                                                static_cast<int>(kMessageAlignment)));
    const UiRect design = UiRect::Scaled(0, kMessageY, kWidth, kMessageHeight, s);
    // The text is wrapped at the design width, the whole dialog width scaled, and each line counts
    // one font line height. For example, 3 lines of a 14-pixel font ask AttentionMessageRect for
    // 42 pixels.
    const int lines = static_cast<int>(WrapSkinText(message->Font(), message_, design.Width()).size());
    message->SetControlRect(AttentionMessageRect(lines * QFontMetrics(message->Font()).height(), s));
}

void CAttentionDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    // The warning frame bitmap is drawn first, so the controls paint over it.
    DrawBackgroundAndFrame(dc, client, Skin("skins/Frame_warning.bmp"));
    DrawControls(dc, client);
}

void CAttentionDlg::ShowModelessTopmost()
{
    // Unlike exec(), this returns at once. The dialog stays above other windows and does not block
    // input to its owner.
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
}

void CAttentionDlg::keyPressEvent(QKeyEvent* event)
{
    // DialogKeyResult gives a nonzero dialog result for the keys it maps, and those end the dialog
    // directly; a 0 hands the key to the base class.
    if (const int result = DialogKeyResult(*event)) {
        done(result);
        return;
    }
    CDlgBase::keyPressEvent(event);
}

void CAttentionDlg::reject()
{
    // Any rejection from Qt, such as closing the window, ends with kIdCancel, the same result as
    // the close and Cancel buttons.
    done(kIdCancel);
}

} // namespace vexmo
