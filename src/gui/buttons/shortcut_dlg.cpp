// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/buttons/shortcut_dlg.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "data/key_names.h"
#include "data/vk_to_hid_usage.h"
#include "gui/buttons/function_table.h"
#include "gui/window_messages.h"
#include "platform/base/key_hook_message.h"
#include "ui/check_button.h"
#include "ui/dialog_keys.h"
#include "ui/image_button.h"
#include "ui/static_controls.h"

#include <QKeyEvent>

#include <iterator>

namespace vexmo {

namespace {

constexpr int kWidth = 429;
constexpr int kHeight = 140;
constexpr ColourRef kKeyTextColour = 0x202020;
constexpr ColourRef kLabelColour = 0xB4B4B4;

QString Skin(const char* relative)
{
    return QString::fromStdU16String(ModuleFolder) + QLatin1String(relative);
}

// Design rectangles as (left, top, right, bottom).
UiRect Box(int left, int top, int right, int bottom)
{
    return UiRect::Scaled(left, top, right - left, bottom - top, UiScale);
}

constexpr int kTextSuper = 481;

// The boxes in the order their names join the display text, and the keys that tick each.
struct Modifier {
    std::uint32_t id;
    const char* name; // nullptr: the language text kTextSuper
    std::uint8_t bit;
    std::uint8_t leftKey;
    std::uint8_t rightKey;
};
constexpr Modifier kModifiers[] = {
    {CShortcutDlg::kCtrlId, "Ctrl", CShortcutDlg::kCtrlBit, 0xA2, 0xA3},
    {CShortcutDlg::kShiftId, "Shift", CShortcutDlg::kShiftBit, 0xA0, 0xA1},
    {CShortcutDlg::kAltId, "Alt", CShortcutDlg::kAltBit, 0xA4, 0xA5},
    {CShortcutDlg::kWinId, nullptr, CShortcutDlg::kWinBit, 0x5B, 0x5C},
};

QString ModifierName(const Modifier& m)
{
    return m.name ? QString::fromLatin1(m.name) : QString::fromStdU16String(LanguageTexts[kTextSuper]);
}

// The bit of a modifier key in the held-keys mask (two per modifier, in kModifiers' order), or 0
// for a key that is no modifier.
std::uint8_t HeldKeyBit(std::uintptr_t vk)
{
    for (std::size_t n = 0; n < std::size(kModifiers); ++n) {
        if (vk == kModifiers[n].leftKey)
            return static_cast<std::uint8_t>(1u << (2 * n));
        if (vk == kModifiers[n].rightKey)
            return static_cast<std::uint8_t>(2u << (2 * n));
    }
    return 0;
}

} // namespace

CShortcutDlg::CShortcutDlg(QWidget* owner) : CDlgBase(kTemplateAuxDialog, owner)
{
    WindowSize = QSize(ScaledLength(kWidth, UiScale), ScaledLength(kHeight, UiScale));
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
    OnMessageNumber(kNoModifiersId, [this](WParam, LParam code) {
        if (code == NotifyClick) {
            const CCheckButton* none = Check(kNoModifiersId);
            SetModifierBoxesEnabled(!(none && none->Checked));
        }
        return LResult(0);
    });
}

CShortcutDlg::~CShortcutDlg()
{
    hook_.StopHook();
}

bool CShortcutDlg::OnInitDialog()
{
    CDlgBase::OnInitDialog();
    hook_.StartHook(this, [this](std::uintptr_t w, std::intptr_t l) { OnHookKey(w, l); });
    setFocus();
    return true;
}

void CShortcutDlg::InitUI(const UiRect&)
{
    const float s = UiScale;
    AddControl(0, std::make_unique<CStaticText>(this, kTitleId, Box(20, 3, 230, 27),
                                                QString::fromStdU16String(LanguageTexts[180]), kTextWhite,
                                                kTextVCenter));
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
                                                                    QString::fromStdU16String(LanguageTexts[b.text]),
                                                                    kTextCenter));
        button->LoadNormalImage(Skin("skins/button2_nr.png"));
        button->LoadHoverImage(Skin("skins/button2_ov.png"));
    }
    AddControl(0, std::make_unique<CStaticText>(this, kKeyTextId, Box(25, 35, 183, 57), QString(), kKeyTextColour,
                                                kTextVCenter))
        ->SetFont(ScaledLength(22, s), QStringLiteral("Tahoma"));

    struct Box_ {
        std::uint32_t id;
        int left;
        const char* label;
    };
    for (const Box_& b : {Box_{kShiftId, 25, "Shift"}, Box_{kCtrlId, 82, "Ctrl"}, Box_{kAltId, 139, "Alt"},
                          Box_{kWinId, 196, nullptr}}) {
        auto* check = AddControl(0, std::make_unique<CCheckButton>(this, b.id, Box(b.left, 72, b.left + 11, 83),
                                                                   QString(), 0));
        check->LoadNormalImage(Skin("skins/check_nr.png"));
        check->LoadHoverImage(Skin("skins/check_ov.png"));
        check->LoadPressedImage(Skin("skins/check_dn.png"));
        // The label runs on to the next box: "Shift" is wider than the 30 pixels a label is given.
        AddControl(0, std::make_unique<CStaticText>(this, kTitleId, Box(b.left + 15, 70, b.left + 55, 88),
                                                    b.label ? QString::fromLatin1(b.label)
                                                            : QString::fromStdU16String(LanguageTexts[kTextSuper]),
                                                    kLabelColour, kTextVCenter));
    }
    // Only its top row of pixels lies inside the window: it normally stays unticked.
    auto* none = AddControl(0, std::make_unique<CCheckButton>(this, kNoModifiersId, Box(22, 139, 33, 150), QString(), 0));
    none->LoadNormalImage(Skin("skins/check_nr.png"));
    none->LoadHoverImage(Skin("skins/check_ov.png"));
    none->LoadPressedImage(Skin("skins/check_dn.png"));
}

void CShortcutDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    DrawBackgroundAndFrame(dc, client, Skin("skins/Frame_common.bmp"));
    FillSolid(dc, Box(22, 35, 179, 57), 0xFFFFFF);
    DrawControls(dc, client);
}

void CShortcutDlg::OnHookKey(std::uintptr_t wParam, std::intptr_t lParam)
{
    const std::uintptr_t vk = wParam & 0xFF;
    const bool release = HookIsRelease(lParam);
    // Modifiers go to the boxes, never into the key; 0 is no key (a pop-up closing uses the same
    // number).
    if (const std::uint8_t held = HeldKeyBit(vk)) {
        heldModifierKeys_ = static_cast<std::uint8_t>(release ? heldModifierKeys_ & ~held : heldModifierKeys_ | held);
        return;
    }
    if (vk == 0)
        return;
    // A key the mouse cannot send (no HID keyboard usage) would give a combination that does
    // nothing under a meaningless name: the captured key stays as it was.
    const std::uint8_t usage = HidUsageOf(static_cast<int>(vk));
    if (usage == 0)
        return;
    keyText_ = QString::fromStdU16String(std::u16string(KeyName(static_cast<int>(vk))));
    usage_ = usage;
    // Only the press: the modifiers may well be let go before the key.
    if (!release)
        TickHeldModifiers();
    if (auto* text = dynamic_cast<CStaticText*>(GetControl(kKeyTextId)))
        text->SetText(keyText_);
    InvalidateClient();
}

void CShortcutDlg::Confirm()
{
    FunctionChoice choice;
    choice.Type = 0x70;
    QString prefix;
    const CCheckButton* none = Check(kNoModifiersId);
    if (!(none && none->Checked)) {
        for (const Modifier& m : kModifiers) {
            const CCheckButton* box = Check(m.id);
            if (box && box->Checked) {
                prefix += ModifierName(m) + QLatin1Char('+');
                choice.P1 = static_cast<std::uint8_t>(choice.P1 | m.bit);
            }
        }
    }
    QString text = prefix + keyText_;
    if (text.endsWith(QLatin1Char('+')))
        text.chop(1);
    choice.P2 = usage_;
    choice.Name = text.toStdU16String();
    if (!text.isEmpty() && parentWidget())
        SendMessage(parentWidget(), kMsgShortcutResult, kOkId, reinterpret_cast<LParam>(&choice));
    Close(kIdOk);
}

void CShortcutDlg::reject()
{
    Close(kIdCancel);
}

void CShortcutDlg::keyPressEvent(QKeyEvent* event)
{
    // Every key is a key to capture: Enter and Escape close nothing.
    event->accept();
}

void CShortcutDlg::Close(int result)
{
    hook_.StopHook();
    ReleaseControlImages();
    done(result);
}

void CShortcutDlg::SetModifierBoxesEnabled(bool enabled)
{
    for (const Modifier& m : kModifiers) {
        if (CCheckButton* box = Check(m.id)) {
            box->Disabled = !enabled;
            InvalidateRect(box->Rect);
        }
    }
}

void CShortcutDlg::TickHeldModifiers()
{
    if (heldModifierKeys_ == 0)
        return;
    // Modifiers held say what the user means: the box that would drop them gives way.
    if (CCheckButton* none = Check(kNoModifiersId); none && none->Checked) {
        none->Checked = false;
        InvalidateRect(none->Rect);
        SetModifierBoxesEnabled(true);
    }
    for (std::size_t n = 0; n < std::size(kModifiers); ++n) {
        if (CCheckButton* box = Check(kModifiers[n].id)) {
            box->Checked = (heldModifierKeys_ >> (2 * n) & 3u) != 0;
            InvalidateRect(box->Rect);
        }
    }
}

CCheckButton* CShortcutDlg::Check(std::uint32_t id) const
{
    return dynamic_cast<CCheckButton*>(GetControl(id));
}

} // namespace vexmo
