// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The real main window in a test, in process: a data folder of its own with the settings file
// ("NeedPassword" as given), an instant device clock, a tray and a notification service that
// record what they are asked, file dialogs and modal dialogs answered by the test without a
// modal loop. Against the simulated mouse in process (sim_backend.h), with the reports the
// device commands compute for a change, to compare with the mouse's log.

#include "core/language_texts.h"
#include "data/profile_record.h"
#include "data/settings_store.h"
#include "device/device_link.h"
#include "device/report_capture.h"
#include "device/setting_commands.h"
#include "gui/main/vexmo_dlg.h"
#include "gui/status/progress_bar_dlg.h"
#include "instant_clock.h"
#include "platform/desktop_notifier.h"
#include "platform/file_dialogs.h"
#include "platform/tray_icon.h"
#include "sim_mouse.h"
#include "ui/attention_dlg.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace vexmo::test {

class FakeTray final : public TrayIcon {
public:
    bool HostAvailable() const override { return host; }
    void Add(const QIcon& i, const QString& t, const std::vector<MenuItem>& m) override
    {
        added = true;
        icon = i;
        tip = t;
        menu = m;
    }
    void Remove() override { added = false; }
    bool IsAdded() const override { return added; }

    void Activate(Activation how) { emit activated(how); }
    void Choose(int id) { emit commandChosen(id); }

    bool host = true;
    bool added = false;
    QIcon icon;
    QString tip;
    std::vector<MenuItem> menu;
};

class FakeNotifier final : public DesktopNotifier {
public:
    bool Available() override { return available; }
    void Notify(const QString& summary, const QString& body) override { shown.push_back({summary, body}); }

    struct Shown {
        QString summary;
        QString body;
    };
    bool available = true;
    std::vector<Shown> shown;
};

class MainWindowRig {
public:
    std::unique_ptr<QTemporaryDir> home;
    InstantClock clock;
    FakeTray tray;
    FakeNotifier notifier;
    // Answers the modal dialogs the window runs, but for the attention dialogs and the progress
    // window, which are recorded and answered 1; without it every dialog is answered 1.
    std::function<int(QDialog&)> answer;
    std::function<QString(const FileDialogRequest&)> chooseFile;
    // Messages of the attention dialogs the window ran, in order.
    QStringList notices;
    int progressWindows = 0;
    std::function<void()> duringProgress;
    // Sees every modal dialog first, before it is answered.
    std::function<void(QDialog&)> seeDialog;
    // The work areas of the desktop's screens (screen coordinates); empty: one screen, the
    // w x h of Start, at the origin.
    std::vector<QRect> workAreas;
    // The window is told that its mouse is the simulated one.
    bool simulatedMouse = false;

    explicit MainWindowRig(const char* needPassword = "0") { Reset(needPassword); }

    QString Data() const { return home->path() + "/QuorvaneData20230718A/"; }
    QString ProfilePath(int slot) const { return Data() + QStringLiteral("config/default%1.psf").arg(slot); }

    // A new data folder, fakes as new, and the default settings with "NeedPassword" as given;
    // with nullptr no data folder at all, as before a first run.
    void Reset(const char* needPassword = "0")
    {
        home = std::make_unique<QTemporaryDir>();
        qputenv("LC_ALL", "en_US.UTF-8");
        qputenv("XDG_CONFIG_HOME", home->path().toUtf8());
        AppSettings = SettingsStore();
        tray.host = true;
        tray.added = false;
        notifier.available = true;
        notifier.shown.clear();
        notices.clear();
        progressWindows = 0;
        answer = nullptr;
        chooseFile = nullptr;
        duringProgress = nullptr;
        seeDialog = nullptr;
        workAreas.clear();
        simulatedMouse = false;
        if (needPassword)
            WriteSettings(needPassword);
    }

    // The default settings file with "NeedPassword" as given.
    bool WriteSettings(const char* needPassword)
    {
        QDir().mkpath(Data() + "config");
        SettingsStore store(Data().toStdU16String());
        store.ResetToDefaults(Data().toStdU16String());
        store.SetValue(kSettingNeedPassword, QString::fromLatin1(needPassword).toStdU16String());
        return store.Write();
    }

    int RunModal(QDialog& dialog)
    {
        if (seeDialog)
            seeDialog(dialog);
        if (auto* notice = qobject_cast<CAttentionDlg*>(&dialog)) {
            notices << notice->Message();
            return 1;
        }
        if (qobject_cast<CProgressBarDlg*>(&dialog)) {
            ++progressWindows;
            if (duringProgress)
                duringProgress();
            return 1;
        }
        return answer ? answer(dialog) : 1;
    }

    // The window started on a screen of w x h (its first paint done when it is shown).
    std::unique_ptr<CVexmoDlg> Start(HidBackend* backend, int w = 1920, int h = 1080,
                                     const QString& moduleFolder = QStringLiteral(VEXMO_MODULE_FOLDER))
    {
        MainWindowServices services;
        services.ModuleFolder = moduleFolder.toStdU16String();
        services.Backend = backend;
        services.DeviceClock = &clock;
        services.ScreenWidth = w;
        services.ScreenHeight = h;
        services.DpiRatio = 1.0f;
        services.SimulatedMouse = simulatedMouse;
        services.WorkAreaAt = [this, w, h](const QPoint& point) {
            for (const QRect& area : workAreas) {
                if (area.contains(point))
                    return area;
            }
            return workAreas.empty() ? QRect(0, 0, w, h) : workAreas.front();
        };
        services.Tray = &tray;
        services.Notifier = &notifier;
        services.RunModal = [this](QDialog& dialog) { return RunModal(dialog); };
        services.ChooseFile = [this](const FileDialogRequest& request) {
            return chooseFile ? chooseFile(request) : QString();
        };
        auto dlg = std::make_unique<CVexmoDlg>(services);
        dlg->OnInitDialog();
        // The answer to the start's identity query can reveal the window.
        if (!Sent(*dlg))
            qWarning("the start's identity query was not answered");
        if (dlg->isVisible()) {
            if (!QTest::qWaitForWindowExposed(dlg.get()))
                qWarning("the main window was not exposed");
            dlg->repaint();
        }
        return dlg;
    }

    // Waits for the quiet apply that every start arms, and for what it and the identity query
    // sent to have reached the mouse.
    static bool Settle(CVexmoDlg& dlg)
    {
        return QTest::qWaitFor([&] { return dlg.ApplyCount >= 1 && !dlg.IsTimerRunning(kTimerApply); }, 2000) &&
               Sent(dlg);
    }
    // Waits for an apply after the `appliesBefore` ones counted so far, and for what it sent to
    // have reached the mouse.
    static bool Applied(CVexmoDlg& dlg, int appliesBefore)
    {
        return QTest::qWaitFor([&] { return dlg.ApplyCount > appliesBefore && !dlg.IsTimerRunning(kTimerApply); },
                               2000) &&
               Sent(dlg);
    }
    // Waits until the writer has sent everything handed to it and the window has heard all it
    // had to say (the identity answer, reports the mouse refused).
    static bool Sent(CVexmoDlg& dlg)
    {
        return QTest::qWaitFor([&] { return dlg.DeviceWritesSettled(); }, 5000);
    }
};

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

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
