#pragma once
// What the tests of the main window's profile, status and tray behaviour share: an instant clock,
// a tray and a notification service that record what they are asked, dialogs answered without
// a modal loop, and a start of the real window against the simulated mouse in process.

#include "data/settings_store.h"
#include "device/clock.h"
#include "gui/main/vexmo_dlg.h"
#include "platform/desktop_notifier.h"
#include "platform/file_dialogs.h"
#include "platform/tray_icon.h"
#include "ui/attention_dlg.h"
#include "instant_clock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace vexmo::testing {

using vexmo::test::InstantClock;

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

// A home folder of its own, the settings file with "NeedPassword" as given, and a start of the
// real main window. Dialogs run through `answer`, which gets every dialog the window runs
// modally; file dialogs through `chooseFile`.
class WindowFixture {
public:
    std::unique_ptr<QTemporaryDir> home;
    InstantClock clock;
    FakeTray tray;
    FakeNotifier notifier;
    std::function<int(QDialog&)> answer;
    std::function<QString(const FileDialogRequest&)> chooseFile;
    // Messages of the attention dialogs the window ran, in order.
    QStringList notices;

    QString Data() const { return home->path() + "/QuorvaneData20230718A/"; }
    QString ProfilePath(int slot) const { return Data() + QStringLiteral("config/default%1.psf").arg(slot); }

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
        answer = nullptr;
        chooseFile = nullptr;
        QDir().mkpath(Data() + "config");
        SettingsStore store(Data().toStdU16String());
        store.ResetToDefaults(Data().toStdU16String());
        store.SetValue(kSettingNeedPassword, QString::fromLatin1(needPassword).toStdU16String());
        store.Write();
    }

    std::unique_ptr<CVexmoDlg> Start(HidBackend* backend)
    {
        MainWindowServices services;
        services.ModuleFolder = QStringLiteral(VEXMO_MODULE_FOLDER).toStdU16String();
        services.Backend = backend;
        services.DeviceClock = &clock;
        services.ScreenWidth = 1920;
        services.ScreenHeight = 1080;
        services.DpiRatio = 1.0f;
        services.Tray = &tray;
        services.Notifier = &notifier;
        services.RunModal = [this](QDialog& dialog) {
            if (auto* notice = qobject_cast<CAttentionDlg*>(&dialog))
                notices << notice->Message();
            return answer ? answer(dialog) : 1;
        };
        services.ChooseFile = [this](const FileDialogRequest& request) {
            return chooseFile ? chooseFile(request) : QString();
        };
        auto dlg = std::make_unique<CVexmoDlg>(services);
        dlg->OnInitDialog();
        return dlg;
    }
};

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace vexmo::testing
