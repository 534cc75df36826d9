// SPDX-License-Identifier: GPL-2.0-or-later
// The macro manager with a library of 10 000 macros (three top-level folders of 60 folders each,
// 20 actions a macro): time to the first paint, one page of tree scrolling with its repaint once
// every folder is open, the close with its save, the library's load from that file, and the
// process's resident memory. Prints one line per figure; runs on Qt's off-screen platform unless
// QT_QPA_PLATFORM says otherwise.

#include "core/process_values.h"
#include "gui/macros/macro_list_views.h"
#include "gui/macros/macro_manager_dlg.h"
#include "macros/macro_library_file.h"
#include "macros/macro_model.h"
#include "resources/init_resources.h"
#include "ui/row_list_scroll.h"
#include "ui/vscroll_bar.h"

#include "build_folder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace vexmo;

// Measures the macro manager dialog on a 10 000-macro library at UiScale 1 and 2. Each pass
// refills the global main library and times the dialog's construction to its first render. It then
// opens every folder, times page-down scrolls with a repaint each, times the close that saves the
// library file and times loading that file back. Resident memory comes from /proc/self/status
// before the dialog, with it open, and as the process peak.
constexpr int kMacros = 10000;

// Lines read like "VmRSS:   1234 kB": stod skips the spaces and stops at the unit, and kB / 1024
// gives MiB; 0 when the key is missing.
double StatusMiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0.0;
}

std::u16string Name(const char* stem, int n)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(stem)).arg(n).toStdU16String();
}

// Three groups of 60 folders of 60 would hold 10 800 macros; the made checks stop at 10 000, so
// the third group gets 46 full folders and a 47th of 40.
void Fill(MacroLibrary& library)
{
    int made = 0;
    for (int i = 0; i < 3 && made < kMacros; ++i) {
        MacroLocation top;
        library.AddFolder(Name("Group", i), top);
        for (int j = 0; j < 60 && made < kMacros; ++j) {
            MacroLocation folder = top;
            library.AddFolder(Name("Set", j), folder);
            // made counts across the whole library, so every macro name is unique.
            for (int k = 0; k < 60 && made < kMacros; ++k, ++made) {
                MacroLocation macro = folder;
                library.AddMacroKey(Name("Macro", made), macro);
                MacroKey& key = *library.ItemAt(macro)->key;
                // Even indexes are key presses and odd ones 30 delays, 20 in all; each insert goes
                // at index a, after the actions already added.
                for (unsigned a = 0; a < 20; ++a)
                    key.InsertAction(a, a % 2 ? MacroAction::Delay(30) : MacroAction::Key(uint8_t(0x41 + a), false));
                key.MacroCommandActionNum = 10;
            }
        }
    }
}

void OpenAllFolders(MacroLibrary& library)
{
    // The walk hands out const items, so the open flag is written through ItemAt instead.
    library.ForEachNamedItem([&library](const MacroLocation& l, const MacroItem& item) {
        if (item.IsFolder())
            const_cast<MacroItem*>(library.ItemAt(l))->MacroItemFolderIsOpen = 1;
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitResources();
    ModuleFolder = bench::LocateBuildFolder().toStdU16String();
    QTemporaryDir data;
    QDir(data.path()).mkpath("config");
    DataFolder = (data.path() + '/').toStdU16String();

    for (float scale : {1.0f, 2.0f}) {
        UiScale = scale;
        // Clearing first makes each scale start from the same freshly filled library.
        MainMacroLibrary.ClearLibrary();
        Fill(MainMacroLibrary);
        const double before = StatusMiB("VmRSS");

        QElapsedTimer timer;
        timer.start();
        auto manager = std::make_unique<CMacroManagerDlg>();
        manager->OnInitDialog();
        manager->RenderClient();
        const double firstPaint = timer.nsecsElapsed() / 1e6;

        OpenAllFolders(MainMacroLibrary);
        // The bar is resynced after the folders open, so its range covers the new row count before
        // paging.
        SyncScrollBar(*manager->Tree(), *manager->TreeBar());
        const int rows = manager->Tree()->RowCount();
        timer.restart();
        constexpr int kPages = 100;
        for (int n = 0; n < kPages; ++n) {
            ScrollListByPart(*manager->Tree(), *manager->TreeBar(), kScrollPartBelowThumb);
            manager->RenderClient();
        }
        const double page = timer.nsecsElapsed() / 1e6 / kPages;
        const double withManager = StatusMiB("VmRSS");

        timer.restart();
        // The close is sent as a click on the close control; the library file it saves is what the
        // load below reads back.
        SendMessage(manager.get(), CMacroManagerDlg::kCloseId, 0, NotifyClick);
        const double closeAndSave = timer.nsecsElapsed() / 1e6;
        manager.reset();

        timer.restart();
        LoadMainMacroLibrary();
        const double load = timer.nsecsElapsed() / 1e6;
        const QFileInfo file(QString::fromStdU16String(MacroLibraryFilePath(DataFolder)));

        // VmHWM is the peak since the process started, so the scale 2 line's peak also covers the
        // scale 1 pass.
        std::printf("scale %.0f: %d macros, %d rows open; first paint %.1f ms; page scroll + repaint %.2f ms; "
                    "close and save %.1f ms (file %.1f MiB); load %.1f ms; RSS %.1f MiB with the library, "
                    "%.1f MiB with the manager open; peak %.1f MiB\n",
                    scale, kMacros, rows, firstPaint, page, closeAndSave, file.size() / 1048576.0, load, before,
                    withManager, StatusMiB("VmHWM"));
    }
    return 0;
}
