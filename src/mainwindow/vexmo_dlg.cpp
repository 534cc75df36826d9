/*
 * The main window: the constructor routes timer ticks to OnTimer, and OnInitDialog sets up
 * folders, screen metrics, language, macro library, settings and profiles before it places and
 * shows the window and starts the device link. Visibility rests on three flags: WindowEnabled,
 * which the keep-hidden timer enforces; DeviceShowFlag, the mouse's last show bit; and
 * ShownByDevice, which marks a window that bit revealed. Device arrival and removal rescan the
 * link, and losing the last link ends the program. OnDestroy does its work at most once and writes
 * any profile save still pending.
 */
#include "mainwindow/vexmo_dlg.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "data/dpi_tables.h"
#include "data/profile_record.h"
#include "data/profile_store.h"
#include "data/sensor_id.h"
#include "data/settings_store.h"
#include "data/text_format.h"
#include "macros/macro_library_file.h"
#include "device/clock.h"
#include "device/device_link.h"
#include "device/identity_reply.h"
#include "platform/folders.h"
#include "platform/screen.h"
#include "platform/timer_table.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QMetaObject>
#include <QPainter>

namespace vexmo {

CVexmoDlg::CVexmoDlg(MainWindowServices services, QWidget* parent)
    : QDialog(parent, Qt::Window), services_(services)
{
    // Every tick the table reports goes to OnTimer with its id; SetTimer, KillTimer and
    // IsTimerRunning only pass through to this table.
    timers_ = std::make_unique<TimerTable>([this](int id) { OnTimer(id); }, this);
    setWindowTitle(QStringLiteral("vexmo"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CVexmoDlg::~CVexmoDlg()
{
    OnDestroy();
}

bool CVexmoDlg::OnInitDialog()
{
    // Folders first: everything after reads or writes below them.
    ModuleFolder = services_.ModuleFolder.empty() ? FindModuleFolder() : services_.ModuleFolder;
    DataFolder = PrepareDataFolder();
    InstallMissingDataFiles(ModuleFolder, DataFolder);

    // A non-positive width or height means none was given: the full screen is measured and stored
    // back, so PlaceWindow centres against it.
    if (services_.ScreenWidth <= 0 || services_.ScreenHeight <= 0) {
        const QSize screen = FullScreenSize();
        services_.ScreenWidth = screen.width();
        services_.ScreenHeight = screen.height();
    }
    UiScale = ChooseUiScale(services_.ScreenWidth, services_.ScreenHeight);
    DpiRatio = services_.DpiRatio > 0.0f ? services_.DpiRatio : ScreenDpiRatio();

    LoadLanguage();
    LoadMainMacroLibrary();
    LoadSettingsAndProfiles(AppSettings);
    RebuildDpiTables(SensorId);

    setWindowIcon(QIcon(QStringLiteral(":/icon/128")));
    PlaceWindow();
    show();

    // 0 starts the window enabled; any other value starts it disabled, so the keep-hidden timer
    // hides it, and 1 also minimises it.
    NeedPasswordValue = ParseDecimal(AppSettings.GetValue(kSettingNeedPassword));
    WindowEnabled = NeedPasswordValue == 0 ? 1 : 0;
    DeviceShowFlag = WindowEnabled;
    if (NeedPasswordValue == 1)
        Minimise();

    StartDeviceLink();

    background_ = QImage(QStringLiteral(":/bitmap/364"));

    // The keep-hidden check runs every 100 ms; the connect-notice timer fires once, as OnTimer
    // kills it at its first tick.
    SetTimer(kTimerKeepHidden, 100);
    SetTimer(kTimerConnectNotice, 2000);
    return true;
}

void CVexmoDlg::PlaceWindow()
{
    // At UiScale 1.0 on a 1920x1080 screen this gives a 1127x740 window at (396, 170); on an axis
    // where the screen is not larger than the window, the window starts at 0.
    const int width = static_cast<int>(1127 * UiScale);
    const int height = static_cast<int>(740 * UiScale);
    const int x = services_.ScreenWidth > width ? static_cast<int>((services_.ScreenWidth - width) * 0.5) : 0;
    const int y = services_.ScreenHeight > height ? static_cast<int>((services_.ScreenHeight - height) * 0.5) : 0;
    setFixedSize(width, height);
    move(x, y);
}

void CVexmoDlg::BringToFront()
{
    showNormal();
    raise();
    activateWindow();
}

void CVexmoDlg::Minimise()
{
    showMinimized();
}

void CVexmoDlg::StartDeviceLink()
{
    // Without either service no link is made and link_ stays null; the handlers below test link_
    // before using it.
    if (!services_.Backend || !services_.DeviceClock)
        return;
    // Reader threads hand their reports over through the event queue, so every handler runs on
    // the UI thread in the order the reports came.
    UiPost post = [this](std::function<void()> work) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    };
    link_ = std::make_unique<DeviceLink>(*services_.Backend, *services_.DeviceClock, std::move(post));
    link_->Hooks.RestartStatusTimer = [this] { SetTimer(kTimerStatus, 1000); };
    link_->Hooks.RequestQuietApply = [this] { RequestQuietApply(); };
    link_->Hooks.MouseChangeReport = [this](const Report& report) { OnMouseChangeReport(report); };
    link_->Hooks.DecodeIdentityReply = [this](const Report& reply) { DecodeIdentityReply(reply); };

    link_->RescanDevices();
    // FirstConnection is cleared before the query, so the device info is asked once per
    // connection; losing the last link sets it back to 1.
    if (link_->Connected && link_->FirstConnection) {
        link_->FirstConnection = 0;
        link_->QueryDeviceInfo();
    }
}

void CVexmoDlg::DecodeIdentityReply(const Report& reply)
{
    const auto status = ParseIdentityReply(reply);
    // A reply that does not parse is dropped; only one with the mark found changes visibility.
    if (!status)
        return;
    if (status->MarkFound)
        ApplyDeviceShowBit(status->ShowBit);
    // Sensor, battery and charging state are taken over with the device status display.
}

void CVexmoDlg::OnMouseChangeReport(const Report&)
{
    // Taken over with the device status display and the on-screen display.
}

void CVexmoDlg::RequestQuietApply()
{
    // Completed by the deferred apply, which writes the marked groups 20 ms later.
}

long CVexmoDlg::OnBringForward()
{
    if (WindowEnabled && DeviceShowFlag)
        BringToFront();
    else if (link_)
        link_->QueryDeviceInfo(); // its answer may reveal the window
    return 0;
}

void CVexmoDlg::ApplyDeviceShowBit(bool show)
{
    // A disabled window that gets show bit 1 is enabled, brought forward and marked as shown by
    // the device; a later 0 bit minimises only such a window, while one enabled at start ignores
    // it.
    DeviceShowFlag = show ? 1 : 0;
    if (WindowEnabled == 0 && show) {
        ShownByDevice = 1;
        WindowEnabled = 1;
        BringToFront();
    } else if (WindowEnabled == 1 && !show && ShownByDevice == 1) {
        // Stays enabled, so timer 40 leaves the minimised window alone.
        ShownByDevice = 0;
        Minimise();
    }
}

void CVexmoDlg::OnDeviceArrival()
{
    // With both the cable and the receiver link present there is nothing new to find, so there is
    // no rescan.
    if (!link_ || (link_->CableLink.FeaturePresent && link_->ReceiverLink.FeaturePresent))
        return;
    link_->RescanDevices();
    if (link_->Connected && link_->FirstConnection) {
        link_->FirstConnection = 0;
        link_->QueryDeviceInfo();
    }
}

void CVexmoDlg::OnDeviceRemoval()
{
    if (!link_ || (!link_->CableLink.FeaturePresent && !link_->ReceiverLink.FeaturePresent))
        return;
    link_->RescanDevices();
    if (!link_->Connected) {
        // The last mouse link has gone: the program ends with it.
        link_->FirstConnection = 1;
        WindowEnabled = 0;
        hide();
        QCoreApplication::exit(0);
    }
}

void CVexmoDlg::OnTimer(int id)
{
    switch (id) {
    case kTimerKeepHidden:
        if (WindowEnabled == 0 && isVisible())
            hide();
        break;
    case kTimerConnectNotice:
        KillTimer(kTimerConnectNotice);
        break;
    default:
        break;
    }
}

void CVexmoDlg::OnDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    for (int id : {kTimerKeepHidden, kTimerConnectNotice, kTimerStatus})
        KillTimer(id);
    if (services_.DeviceClock)
        services_.DeviceClock->SleepMs(50);
    // A save still waiting on its timer would never fire now, so the current profile index and all
    // profile files are written here.
    if (IsTimerRunning(kTimerDeferredSave)) {
        KillTimer(kTimerDeferredSave);
        AppSettings.StoreCurrentProfile(CurrentProfileIndex);
        WriteAllProfileFiles(AppSettings);
    }
    if (link_)
        link_->CloseFeatureHandles();
}

void CVexmoDlg::SetTimer(int id, int periodMs)
{
    timers_->SetTimer(id, periodMs);
}

void CVexmoDlg::KillTimer(int id)
{
    timers_->KillTimer(id);
}

bool CVexmoDlg::IsTimerRunning(int id) const
{
    return timers_->IsRunning(id);
}

void CVexmoDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (background_.isNull())
        painter.fillRect(rect(), QColor(0x4B, 0x4B, 0x4B));
    else
        painter.drawImage(rect(), background_);
}

void CVexmoDlg::closeEvent(QCloseEvent* event)
{
    // The window manager's close is the exit button: the whole program ends.
    event->ignore();
    QCoreApplication::exit(0);
}

void CVexmoDlg::reject()
{
    // Escape does not close the main window.
}

} // namespace vexmo
