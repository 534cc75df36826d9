// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/settings/firmware_reset_dlg.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "ui/dialog_keys.h"
#include "ui/image_button.h"
#include "ui/static_controls.h"

#include <QKeyEvent>

namespace vexmo {

namespace {

constexpr int kWidth = 429;
constexpr int kHeight = 140;
constexpr ColourRef kTextColour = 0xB4B4B4;
// The message is centred both ways and wraps at word breaks within its box.
constexpr unsigned kTextAlignment = kTextEditControl | kTextWordBreak | kTextVCenter | kTextCenter;

QString Skin(const char* relative)
{
    return QString::fromStdU16String(ModuleFolder) + QLatin1String(relative);
}

QString Text(int index)
{
    return QString::fromStdU16String(LanguageTexts[index]);
}

} // namespace

CFirmwareResetDlg::CFirmwareResetDlg(QWidget* owner) : CDlgBase(kTemplateAuxDialog, owner)
{
    WindowSize = QSize(ScaledLength(kWidth, UiScale), ScaledLength(kHeight, UiScale));
    // The confirm button closes with kIdOk only on a click notification.
    OnMessageNumber(kConfirmId, [this](WParam, LParam code) {
        if (code == NotifyClick)
            Confirm();
        return LResult(0);
    });
    // The refuse and close buttons share this handler. It releases the control images before
    // ending with kIdCancel.
    auto refuse = [this](WParam, LParam code) {
        if (code == NotifyClick) {
            ReleaseControlImages();
            done(kIdCancel);
        }
        return LResult(0);
    };
    OnMessageNumber(kCloseId, refuse);
    OnMessageNumber(kRefuseId, refuse);
}

void CFirmwareResetDlg::InitUI(const UiRect&)
{
    const float s = UiScale;
    // A 15 × 15 close button near the top right of the 429-wide dialog.
    auto* close = AddControl(0, std::make_unique<CImageButton>(this, kCloseId, UiRect::Scaled(405, 4, 15, 15, s),
                                                               QString()));
    close->LoadNormalImage(Skin("skins/exit_nr.png"));
    close->LoadHoverImage(Skin("skins/exit_ov.png"));

    struct Button {
        std::uint32_t id;
        int x;
        int text;
    };
    for (const Button& b : {Button{kConfirmId, 260, 4}, Button{kRefuseId, 350, 5}}) {
        auto* button = AddControl(0, std::make_unique<CImageButton>(this, b.id, UiRect::Scaled(b.x, 110, 69, 20, s),
                                                                    Text(b.text), kTextCenter));
        button->LoadNormalImage(Skin("skins/button2_nr.png"));
        button->LoadHoverImage(Skin("skins/button2_ov.png"));
    }

    // The question spans the full dialog width at design y 60, 48 pixels high, so wrapped text
    // stays centred.
    AddControl(0, std::make_unique<CStaticText>(this, kTextId, UiRect::Scaled(0, 60, 429, 48, s), Text(140),
                                                kTextColour, static_cast<int>(kTextAlignment)));
}

void CFirmwareResetDlg::DrawWindow(QPainter& dc, const UiRect& client)
{
    DrawBackgroundAndFrame(dc, client, Skin("skins/Frame_common.bmp"));
    DrawControls(dc, client);
}

void CFirmwareResetDlg::keyPressEvent(QKeyEvent* event)
{
    // Alt combinations go straight to the base class and skip the Enter and Escape handling below.
    if (event->modifiers() & Qt::AltModifier) {
        CDlgBase::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter takes the same path as the confirm button, so both give kIdOk.
        Confirm();
        return;
    case Qt::Key_Escape:
        // Swallowed: the question stays open.
        event->accept();
        return;
    default:
        CDlgBase::keyPressEvent(event);
    }
}

void CFirmwareResetDlg::reject()
{
    // A close request ends with kIdCancel directly, without going through the refuse handler.
    done(kIdCancel);
}

void CFirmwareResetDlg::Confirm()
{
    // Images are released before done returns kIdOk to the caller of exec.
    ReleaseControlImages();
    done(kIdOk);
}

} // namespace vexmo
