// SPDX-License-Identifier: GPL-2.0-or-later
#include "gui/main/vexmo_dlg.h"

#include "core/language_texts.h"
#include "core/process_values.h"
#include "core/test_signs.h"
#include "core/text_format.h"
#include "core/unreadable_copy.h"
#include "data/dpi_tables.h"
#include "data/profile_record.h"
#include "data/profile_store.h"
#include "data/sensor_id.h"
#include "data/settings_store.h"
#include "device/clock.h"
#include "device/device_link.h"
#include "device/identity_reply.h"
#include "device/macro_download.h"
#include "device/report_writer.h"
#include "device/setting_commands.h"
#include "gui/status/osd_dialog.h"
#include "macros/macro_library_file.h"
#include "macros/macro_model.h"
#include "platform/desktop_notifier.h"
#include "platform/folders.h"
#include "platform/screen.h"
#include "platform/tray_icon.h"
#include "ui/attention_dlg.h"
#include "ui/notice.h"
#include "ui/image_loading.h"
#include "ui/open_dialog_table.h"
#include "ui/tab_control.h"
#include "ui/ui_font.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QIcon>
#include <QMetaObject>
#include <QTimer>

#include <cstdio>

namespace vexmo {

namespace {

// How long the reports still queued at exit may take to reach the mouse.
constexpr unsigned kExitDrainMs = 5000;

// Left by a run that ended before the mouse had taken everything sent to it: the mouse may then
// hold less than the stored profile, so the next start takes nothing as held and sends it all.
QString UnsentMarkPath()
{
    return QString::fromStdU16String(DataFolder) + QStringLiteral("config/unsent-at-exit");
}

} // namespace

CVexmoDlg::CVexmoDlg(MainWindowServices services, QWidget* parent)
    : CDlgBase(kTemplateMainWindow, parent), services_(std::move(services))
{
}

CVexmoDlg::~CVexmoDlg()
{
    OnDestroy();
    BindProfileIndex(nullptr);
}

QString CVexmoDlg::Skin(const QString& name) const
{
    return QString::fromStdU16String(ModuleFolder) + QStringLiteral("skins/") + name;
}

QString CVexmoDlg::Text(int n)
{
    return QString::fromStdU16String(LanguageTexts[n]);
}

int CVexmoDlg::RunModal(QDialog& dialog)
{
    // A run that is ending opens nothing more: its loop would keep the program half-closed.
    if (Ending)
        return 2;
    if (services_.RunModal)
        return services_.RunModal(dialog);
    return dialog.exec();
}

bool CVexmoDlg::OnInitDialog()
{
    // Folders first: everything after reads or writes below them.
    ModuleFolder = services_.ModuleFolder.empty() ? FindModuleFolder() : services_.ModuleFolder;
    DataFolder = PrepareDataFolder();
    InstallDataFiles(ModuleFolder, DataFolder);

    if (services_.ScreenWidth <= 0 || services_.ScreenHeight <= 0) {
        const QRect area = WorkArea();
        services_.ScreenWidth = area.width();
        services_.ScreenHeight = area.height();
        workAreaOrigin_ = area.topLeft();
    }
    UiScale = ChooseUiScale(services_.ScreenWidth, services_.ScreenHeight);
    DpiRatio = services_.DpiRatio > 0.0f ? services_.DpiRatio : ScreenDpiRatio();

    LoadLanguage();
    SetUiFont(QString::fromStdU16String(UiFontName), UiFontSize);
    LoadMainMacroLibrary();
    LoadSettingsAndProfiles(AppSettings);
    RaiseCounterAboveProfiles(MainMacroLibrary, ProfileTable);
    RebuildDpiTables(SensorId);
    // The profile buttons show the current profile as selected.
    CurrentProfileIndex = AppSettings.GetCurrentProfile();
    BindProfileIndex(&CurrentProfileIndex);

    // Controls, icon, title and size come from the skinned dialog's own initialisation.
    WindowSize = QSize(ScaledLength(1127, UiScale), ScaledLength(740, UiScale));
    CDlgBase::OnInitDialog();
    // A start with the stored sensor runs no sensor change, which is where the header would
    // otherwise appear.
    ShowLiftOffHeader();
    setWindowTitle(services_.SimulatedMouse ? QStringLiteral("vexmo (%1)").arg(Text(kTextSimulatedMouse))
                                            : QStringLiteral("vexmo"));
    PlaceWindow();

    ClearOpenDialogTable();
    CreateTrayIcon();
    NeedPasswordValue = ParseDecimal(AppSettings.GetValue(kSettingNeedPassword));
    if (NeedPasswordValue == 1)
        Minimise();
    WindowEnabled = NeedPasswordValue == 0 ? 1 : 0;
    DeviceShowFlag = WindowEnabled;

    ApplyProfileToWindow();
    ShowBatteryLegend();
    StartDeviceLink();

    if (LoadImageFromResource(QStringLiteral("BITMAP"), 364, background_)) {
        SetBackgroundBitmap(background_);
        // The window draws its own stretched copy of the picture; the base's copy would only
        // take memory.
        BackgroundDC = QImage();
    }

    SetTimer(kTimerKeepHidden, 100);
    SetTimer(kTimerConnectNotice, 2000);
    TellOfFilesKeptAside();
    return true;
}

void CVexmoDlg::TellOfFilesKeptAside()
{
    const std::vector<std::u16string> kept = TakeFilesKeptAside();
    if (kept.empty())
        return;
    for (const std::u16string& path : kept) {
        std::fprintf(stderr, "vexmo: %s could not be read whole; the file as it was is kept as %s\n",
                     Utf16ToUtf8(path).c_str(), Utf16ToUtf8(UnreadableCopyPath(path)).c_str());
    }
    // Once the window is up, so the notice has its owner on the screen.
    QTimer::singleShot(0, this, [this] {
        ShowNotice([this](QDialog& notice) { return RunModal(notice); }, kTextFilesKeptAside, this);
    });
}

void CVexmoDlg::PlaceWindow()
{
    const int width = ScaledLength(1127, UiScale);
    const int height = ScaledLength(740, UiScale);
    const int x = services_.ScreenWidth > width ? static_cast<int>((services_.ScreenWidth - width) * 0.5) : 0;
    const int y = services_.ScreenHeight > height ? static_cast<int>((services_.ScreenHeight - height) * 0.5) : 0;
    setFixedSize(width, height);
    // Within the work area: a panel at the top or the left does not cover the window.
    move(workAreaOrigin_.x() + x, workAreaOrigin_.y() + y);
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

void CVexmoDlg::EndRun()
{
    if (!Ending) {
        Ending = true;
        emit RunEnding();
    }
    // Every open dialog is asked to close before the run ends, so none outlives the window.
    CloseOpenDialogs();
    QCoreApplication::exit(0);
}

void CVexmoDlg::StartDeviceLink()
{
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
    StartReportWriter();

    // The mouse holds the stored profile already: only what changes from here on is sent. After
    // a run that could not finish its writes it may not, and everything goes once.
    if (QFileInfo::exists(UnsentMarkPath()))
        Caches.Sent.MarkAllUnknown();
    else if (ProfileRecord* profile = CurrentProfile())
        SyncDeviceCaches(*link_, Caches, *profile);
    link_->RescanDevices();
    if (link_->Connected && link_->FirstConnection) {
        link_->FirstConnection = 0;
        QueryIdentity();
        ApplyProfileToWindow();
    }
}

void CVexmoDlg::StartReportWriter()
{
    // Counted while on their way, so that a test can tell when the writer has nothing left to
    // say; a post still queued when the window goes is dropped with it.
    std::shared_ptr<std::atomic<int>> posts = writerPosts_;
    writerInbox_ = std::make_unique<QObject>();
    UiPost post = [inbox = writerInbox_.get(), posts](std::function<void()> work) {
        ++*posts;
        QMetaObject::invokeMethod(
            inbox,
            [posts, work = std::move(work)] {
                work();
                --*posts;
            },
            Qt::QueuedConnection);
    };
    writer_ = std::make_unique<ReportWriter>(*link_, *services_.DeviceClock, std::move(post));
    writer_->Hooks.ReportRefused = [this](SentBlockRef block) { Caches.Sent.MarkUnknown(block); };
    writer_->Hooks.LinkLost = [this](const std::vector<SentBlockRef>& blocks) {
        for (const SentBlockRef& block : blocks)
            Caches.Sent.MarkUnknown(block);
    };
    writer_->Hooks.Idle = [this] {
        // The writer went idle a moment ago; by the time this runs an apply may have queued more
        // (its sent copies no longer in doubt, its reports not gone yet). The writer says idle
        // again once those have gone.
        if (writer_ && writer_->Pending() != 0)
            return;
        // Everything the last run left unsent has gone now, and the mouse took it.
        if (!SentCopiesInDoubt() && !destroyed_)
            QFile::remove(UnsentMarkPath());
        TestSign("sent");
    };
    link_->Hooks.QueueCommandReport = [this](const Report& report) {
        writer_->Queue(QueuedReport{report, BlockWrittenBy(report)});
    };
}

void CVexmoDlg::QueryIdentity()
{
    if (!link_ || !writer_ || identityAsked_)
        return;
    identityAsked_ = true;
    link_->QueryDeviceInfo(*writer_, [this](IdentityQueryOutcome) { identityAsked_ = false; });
}

bool CVexmoDlg::DrainReportWriter()
{
    const bool finished = writer_->Finish(kExitDrainMs);
    link_->Hooks.QueueCommandReport = nullptr;
    writer_.reset();
    // What the writer said last (a report refused, the link gone) is still on its way: it is
    // taken in now, but an answer to the identity query no longer changes anything.
    link_->Hooks.DecodeIdentityReply = nullptr;
    QCoreApplication::sendPostedEvents(writerInbox_.get(), QEvent::MetaCall);
    return finished && !SentCopiesInDoubt();
}

bool CVexmoDlg::SentCopiesInDoubt()
{
    const ProfileRecord* profile = CurrentProfile();
    return Caches.Sent.AnyUnknown(profile ? MacroIndexesInUse(*profile) : std::vector<std::uint8_t>{});
}

bool CVexmoDlg::DeviceWritesSettled() const
{
    return !writer_ || (writer_->Pending() == 0 && writerPosts_->load() == 0);
}

void CVexmoDlg::DecodeIdentityReply(const Report& reply)
{
    const auto status = ParseIdentityReply(reply);
    // Without the mark the answer may come from another device on the same interface, or be
    // garbled: its sensor code would reset every profile's DPI levels and rewrite their files.
    if (!status || !status->MarkFound)
        return;
    CloseConnectNotice();
    ApplyDeviceShowBit(status->ShowBit);
    // A code the program does not know keeps the sensor: following it would reset every
    // profile's DPI levels at each query.
    if (status->SensorId && *status->SensorId != SensorId) {
        SensorId = *status->SensorId;
        SensorChange();
    }
    BatteryPercent = status->BatteryPercent;
    ChargeState = status->ChargeState;
    AnnounceBattery();
}

long CVexmoDlg::OnBringForward()
{
    if (Ending)
        return 0;
    // Without the password setting the mouse's show bit only decides what the mouse reveals by
    // itself; it never keeps a window the user hid away from them.
    if (WindowEnabled && (DeviceShowFlag || NeedPasswordValue == 0)) {
        BringToFront();
        return 0;
    }
    if (!TrayReachable()) {
        // Nothing else can bring a window back on a desktop without a tray: the user's second
        // start is the request the mouse would have made.
        WindowEnabled = 1;
        BringToFront();
    }
    QueryIdentity(); // its answer may reveal the window
    return 0;
}

void CVexmoDlg::KeepHidden()
{
    if (WindowEnabled != 0 || !isVisible())
        return;
    if (TrayReachable()) {
        hide();
    } else if (!isMinimized()) {
        // A hidden window without a tray would be lost until the program is killed.
        Minimise();
    }
}

void CVexmoDlg::ApplyDeviceShowBit(bool show)
{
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
    // A mouse plugged back in while the program ends does not bring it back half-way.
    if (Ending || !link_ || (link_->CableLink.FeaturePresent && link_->ReceiverLink.FeaturePresent))
        return;
    link_->RescanDevices();
    StatusTick = 19;
    if (link_->Connected && link_->FirstConnection) {
        link_->FirstConnection = 0;
        QueryIdentity();
    }
    ApplyProfileToWindow();
}

void CVexmoDlg::OnDeviceRemoval()
{
    if (Ending)
        return;
    if (!link_ || (!link_->CableLink.FeaturePresent && !link_->ReceiverLink.FeaturePresent)) {
        TestSign("removal: no link to look at");
        return;
    }
    link_->RescanDevices();
    StatusTick = 19;
    if (!link_->Connected) {
        OnLastLinkGone();
        return;
    }
    TestSign("removal: the mouse is still there");
}

void CVexmoDlg::OnLastLinkGone()
{
    // The last mouse link has gone: the program ends with it, and says so where it can be seen
    // (a program that vanishes from the tray looks like one that crashed).
    std::fprintf(stderr, "vexmo: the mouse was unplugged (no cable or receiver left); ending once "
                         "everything is saved\n");
    if (DesktopNotifier* notifier = Notifier(); notifier && notifier->Available())
        notifier->Notify(QStringLiteral("vexmo"), Text(kTextEndedWithTheMouse));
    link_->FirstConnection = 1;
    WindowEnabled = 0;
    hide();
    EndRun();
}

void CVexmoDlg::OnDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    // A change made in the window that has not reached the mouse yet is still the user's: it is
    // saved with the pending save (the start's quiet apply is not a change).
    const bool changeDue = !QuietApply && (IsTimerRunning(kTimerApply) || Dirty.KeysDirty || Dirty.SettingsDirty ||
                                           Dirty.PowerDirty || Dirty.WakeupDirty);
    for (int id : {kTimerKeepHidden, kTimerConnectNotice, kTimerStatus, kTimerApply, kTimerOsd})
        KillTimer(id);
    connectNotice_.reset();
    OsdWindow.reset();
    if (services_.DeviceClock)
        services_.DeviceClock->SleepMs(50);
    if (IsTimerRunning(kTimerDeferredSave) || SavePending || changeDue) {
        KillTimer(kTimerDeferredSave);
        SavePending = 0;
        AppSettings.StoreCurrentProfile(CurrentProfileIndex);
        WriteAllProfileFiles(AppSettings);
    }
    // The last try for the macro edits whose save failed when the manager closed.
    if (LibraryUnsaved && SaveMainMacroLibrary())
        LibraryUnsaved = false;
    if (writer_) {
        if (DrainReportWriter()) {
            QFile::remove(UnsentMarkPath());
        } else {
            QSaveFile mark(UnsentMarkPath());
            if (mark.open(QIODevice::WriteOnly))
                mark.commit();
        }
    }
    if (link_)
        link_->CloseFeatureHandles();
    RemoveTrayIcon();
}

void CVexmoDlg::closeEvent(QCloseEvent* event)
{
    // The window manager's close is the exit button: the whole program ends.
    event->ignore();
    EndRun();
}

void CVexmoDlg::reject()
{
    // Escape does not close the main window.
}

} // namespace vexmo
