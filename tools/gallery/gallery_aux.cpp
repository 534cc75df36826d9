// SPDX-License-Identifier: GPL-2.0-or-later
// The gallery's section of auxiliary windows: each drawn as its paint shows it.

#include "gallery_dlg.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "gui/settings/firmware_reset_dlg.h"
#include "gui/status/osd_dialog.h"
#include "gui/status/progress_bar_dlg.h"
#include "ui/attention_dlg.h"

namespace vexmo::gallery {

namespace {

// The windows read the process-wide texts and data folder; the gallery lends them its own for the
// time of the drawing.
class LentGlobals {
public:
    LentGlobals(const LanguageTable& texts, const QString& moduleFolder)
        : texts_(LanguageTexts), moduleFolder_(ModuleFolder)
    {
        LanguageTexts = texts;
        ModuleFolder = moduleFolder.toStdU16String();
    }
    ~LentGlobals()
    {
        LanguageTexts = texts_;
        ModuleFolder = moduleFolder_;
    }
    LentGlobals(const LentGlobals&) = delete;
    LentGlobals& operator=(const LentGlobals&) = delete;

private:
    LanguageTable texts_;
    std::u16string moduleFolder_;
};

// A skinned dialog laid out at its own size, as its first paint draws it, with the mouse over the
// control `hoverId` (0: none).
QImage RenderDialog(CDlgBase& dlg, std::uint32_t hoverId = 0)
{
    dlg.resize(dlg.WindowSize);
    dlg.InitUIOnce(dlg.ClientRect());
    if (CControlBase* control = hoverId ? dlg.GetControl(hoverId) : nullptr) {
        const UiRect r = control->Rect;
        control->OnMouseMove(0, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    return dlg.RenderClient();
}

} // namespace

void CGalleryDlg::AddAuxWindows()
{
    Section(QStringLiteral("Auxiliary windows: on-screen display, attention, factory reset, progress"));
    LentGlobals lent(texts_, moduleFolder_);

    struct Osd {
        const char* level;
        const char* dpi;
        const char* rate;
    };
    for (const Osd& o :
         {Osd{"DPI-1", "800", "500Hz"}, Osd{"DPI-3", "1600", "1000Hz"}, Osd{"DPI-8", "12000", "125Hz"}}) {
        COSDDialog osd;
        osd.SetDisplayTexts(o.level, o.dpi, o.rate);
        AddPicture(osd.Render(), QStringLiteral("COSDDialog\n%1 / %2 / %3 (opaque)").arg(o.level, o.dpi, o.rate));
    }

    {
        CAttentionDlg dlg(QStringLiteral("Warning!"), Text(155));
        AddPicture(RenderDialog(dlg), QStringLiteral("CAttentionDlg\ntext 155"));
    }
    {
        CAttentionDlg dlg(QStringLiteral("Warning!"), Text(156));
        AddPicture(RenderDialog(dlg, CAttentionDlg::kOkId), QStringLiteral("CAttentionDlg\ntext 156, OK hovered"));
    }
    {
        CFirmwareResetDlg dlg;
        AddPicture(RenderDialog(dlg, CFirmwareResetDlg::kRefuseId),
                   QStringLiteral("CFirmwareResetDlg\nrefuse hovered"));
    }
    for (int steps : {1, 26, 50}) {
        CProgressBarDlg dlg(Text(146));
        dlg.resize(dlg.WindowSize);
        dlg.InitUIOnce(dlg.ClientRect());
        // Loaded as the window's start loads them; the fill steps run by hand.
        dlg.OnInitDialog();
        dlg.KillTimer(CProgressBarDlg::kFillTimer);
        dlg.hide();
        while (dlg.StepsShown() < steps)
            dlg.OnTimer(CProgressBarDlg::kFillTimer);
        AddPicture(dlg.RenderClient(),
                   QStringLiteral("CProgressBarDlg\nstep %1 of 50, strip %2 px").arg(steps).arg(dlg.StripWidth()));
    }
}

} // namespace vexmo::gallery
