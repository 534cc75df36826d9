#pragma once
// The real main window against the simulated mouse in process, for the settings-page tests: an
// instant device clock, a data folder of its own, every modal dialog answered by the test, and
// the reports the device commands compute for a change, to compare with the mouse's log.

#include "core/language_texts.h"
#include "data/profile_record.h"
#include "data/settings_store.h"
#include "device/clock.h"
#include "device/device_link.h"
#include "device/report_capture.h"
#include "device/setting_commands.h"
#include "gui/main/vexmo_dlg.h"
#include "gui/status/progress_bar_dlg.h"
#include "sim_mouse.h"
#include "ui/attention_dlg.h"
#include "instant_clock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vexmo::test {

class MainWindowHarness {
public:
    // What the dialogs the window runs answered; attention messages are recorded.
    std::function<int(QDialog&)> answer;
    std::vector<QString> notices;
    int progressWindows = 0;
    std::function<void()> duringProgress;

    MainWindowHarness()
    {
        home_ = std::make_unique<QTemporaryDir>();
        qputenv("LC_ALL", "en_US.UTF-8");
        qputenv("XDG_CONFIG_HOME", home_->path().toUtf8());
        AppSettings = SettingsStore();
        const QString data = home_->path() + "/QuorvaneData20230718A/";
        QDir().mkpath(data + "config");
        SettingsStore store(data.toStdU16String());
        store.ResetToDefaults(data.toStdU16String());
        store.SetValue(kSettingNeedPassword, u"0");
        store.Write();
    }

    int RunModal(QDialog& dialog)
    {
        if (auto* notice = dynamic_cast<CAttentionDlg*>(&dialog)) {
            notices.push_back(notice->Message());
            return 1;
        }
        if (dynamic_cast<CProgressBarDlg*>(&dialog)) {
            ++progressWindows;
            if (duringProgress)
                duringProgress();
            return 1;
        }
        return answer ? answer(dialog) : 1;
    }

    std::unique_ptr<CVexmoDlg> Start(HidBackend* backend, int w = 1920, int h = 1080)
    {
        MainWindowServices services;
        services.ModuleFolder = QStringLiteral(VEXMO_MODULE_FOLDER).toStdU16String();
        services.Backend = backend;
        services.DeviceClock = &clock_;
        services.ScreenWidth = w;
        services.ScreenHeight = h;
        services.DpiRatio = 1.0f;
        services.RunModal = [this](QDialog& dialog) { return RunModal(dialog); };
        auto dlg = std::make_unique<CVexmoDlg>(services);
        dlg->OnInitDialog();
        if (!QTest::qWaitForWindowExposed(dlg.get()))
            qWarning("the main window was not exposed");
        dlg->repaint();
        return dlg;
    }

    // Waits for the quiet apply that every start arms.
    static bool Settle(CVexmoDlg& dlg)
    {
        return QTest::qWaitFor([&] { return dlg.ApplyCount >= 1 && !dlg.IsTimerRunning(kTimerApply); }, 2000);
    }

private:
    std::unique_ptr<QTemporaryDir> home_;
    InstantClock clock_;
};

inline std::vector<SimReport> LoggedReports(const SimMouse& mouse)
{
    std::vector<SimReport> out;
    for (const SimLogEntry& entry : mouse.Log())
        out.push_back(entry.report);
    return out;
}

// The reports the device commands send for `groups` when the mouse holds `before` and the
// profile has become `after`; the first carries sequence number `sequence`.
inline std::vector<SimReport> ExpectedReports(std::uint8_t sequence, const ProfileRecord& before,
                                              const ProfileRecord& after, DirtyGroups groups)
{
    CapturingLink expected(sequence);
    DeviceCaches caches;
    ProfileRecord held = before;
    SyncDeviceCaches(expected.Link(), caches, held);
    expected.ClearReports();
    ProfileRecord changed = after;
    ApplyDirtyGroups(expected.Link(), caches, changed, groups);
    std::vector<SimReport> out;
    for (const CapturedReport& c : expected.Reports()) {
        SimReport r{};
        std::copy(c.report.begin(), c.report.end(), r.begin());
        out.push_back(r);
    }
    return out;
}

} // namespace vexmo::test
