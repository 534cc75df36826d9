// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The main window: brings the program up in its fixed order, lays out and paints its skinned
// controls, turns their notifications into profile changes that reach the mouse 20 ms after the
// last one, keeps the window's visibility rules and owns the link to the mouse.

#include "device/battery_alerts.h"
#include "device/sent_cache.h"
#include "gui/main/main_ids.h"
#include "platform/single_instance.h"
#include "ui/dlg_base.h"

#include <QImage>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vexmo {

class CAttentionDlg;
class CCheckButton;
class CFunctionListBase;
enum class FunctionListKind;
struct FunctionChoice;
struct FunctionListInfo;
struct MacroKey;
class Clock;
class COSDDialog;
class DesktopNotifier;
class DeviceLink;
class HidBackend;
class ReportWriter;
class TrayIcon;
struct FileDialogRequest;

// What the main window needs from the machine; tests hand in the simulated mouse, a fake clock
// and their own answers to dialogs.
struct MainWindowServices {
    // Folder of the installed data (skins/, config/); found beside the executable when empty.
    std::u16string ModuleFolder;
    HidBackend* Backend = nullptr;
    Clock* DeviceClock = nullptr;
    // Work-area size and logical DPI ratio; taken from the primary screen when not set.
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    float DpiRatio = 0.0f;
    // The work area of the screen holding a point (screen coordinates); the platform's when not
    // set.
    std::function<QRect(const QPoint&)> WorkAreaAt;
    // Runs a dialog modally and returns its result; exec() when not set.
    std::function<int(QDialog&)> RunModal;
    // The mouse is vexmo-mouse-sim's (VEXMO_MOUSE_SIM): the title says so, so that a window
    // talking to a simulator is never taken for one that configures the real mouse.
    bool SimulatedMouse = false;

    // ---- profile files, tray icon, desktop notifications ----
    // Asks for a profile file to import or a name to export under; an empty answer is a cancel.
    // The desktop's file dialog when not set.
    std::function<QString(const FileDialogRequest&)> ChooseFile;
    // The notification-area icon and the notification service, owned by the caller; the
    // desktop's own when not set.
    TrayIcon* Tray = nullptr;
    DesktopNotifier* Notifier = nullptr;
};

// The groups of device settings a change marks for the next apply.
enum class ApplyGroup { Keys, Settings, Power, Wakeup };

class CVexmoDlg : public CDlgBase {
    Q_OBJECT
public:
    explicit CVexmoDlg(MainWindowServices services, QWidget* parent = nullptr);
    ~CVexmoDlg() override;

    // Runs once before the window is first shown; always true.
    bool OnInitDialog() override;
    // Creates every control of the window for the current UiScale, in drawing order.
    void InitUI(const UiRect& client) override;
    // Places the sections and the profile buttons, then draws background, frames, controls and
    // the button-number overlay.
    void DrawWindow(QPainter& dc, const UiRect& client) override;

    // Control notifications and the messages of the window's pop-ups and dialogs.
    LResult OnMessage(std::uint32_t msg, WParam wParam, LParam lParam) override;
    void OnTimer(int id) override;
    // Continues a debounce drag that has left the slider.
    void OnMouseMove(std::uint32_t flags, const QPoint& point) override;

    // Message 2999: a second copy of the program asks for this window.
    long OnBringForward();
    // The shutdown sequence; runs once.
    void OnDestroy();
    // Ends the run the way the close button does: every open dialog is asked to close first.
    void EndRun();

    // The mouse's answer to the identity query carried its show bit.
    void ApplyDeviceShowBit(bool show);

    // Device hot-plug notifications (any HID interface, not only the mouse's).
    void OnDeviceArrival();
    void OnDeviceRemoval();

    // The link to the mouse; null when no backend was given.
    DeviceLink* Link() { return link_.get(); }
    // True when every report handed to the writer has gone and all it had to tell the window
    // has been handled (also when there is no writer).
    bool DeviceWritesSettled() const;

    // Marks a group for the next apply and (re)starts the 20 ms wait for it.
    void ArmApply(ApplyGroup group);
    // Writes every marked group to the mouse, downloads changed macros and arms the save.
    void ApplyNow();
    // Shows the current profile in the controls / stores the page controls into it.
    void ApplyProfileToWindow();
    void CaptureWindowToProfile();
    // Stores the current profile index and the settings file, then the five profile files.
    void SaveAll();
    // Switches to profile `slot` (0..4); the whole profile goes to the mouse 20 ms later.
    void SelectProfile(int slot);

    // Runs a dialog modally through the services (tests answer it there).
    int RunModal(QDialog& dialog);

    // Visibility state.
    int NeedPasswordValue = 0;
    int WindowEnabled = 0;
    int DeviceShowFlag = 0;
    int ShownByDevice = 0;

    // Deferred apply.
    DirtyGroups Dirty;
    int QuietApply = 0;
    int DragMoved = 0;
    int SavePending = 0;
    // Ticks of the status timer since the last periodic check.
    int StatusTick = 0;
    // Apply passes that ran (tests and benchmarks count them).
    int ApplyCount = 0;
    // The macro manager's last save of the library failed: the library in memory holds edits
    // the file does not, and it is saved again at exit.
    bool LibraryUnsaved = false;

    // The button number the picture of the mouse highlights (0: none).
    int HoverButtonNumber = 0;
    // The window's working copy of the current profile's active DPI level ordinal.
    int ActiveDpiLevel = 0;
    // Copies of "ProfileShowCount" and "ProfileShowList0".."4".
    int ProfileShowCount = 0;
    std::array<int, 5> ProfileShowList{};

    // What the mouse holds, as far as the program knows.
    DeviceCaches Caches;

    // Headers of the right column's sections: DPI, report rate, lift-off, debounce, system.
    std::array<CCheckButton*, 5> SectionHeaders{};

    // Where a skin file lives: ModuleFolder + "skins/" + name.
    QString Skin(const QString& name) const;
    // LanguageTexts[n] as a QString.
    static QString Text(int n);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // The notification table's handlers for messages taken whole.
    static void ProfileMessage(CVexmoDlg& dlg, std::uint32_t msg, WParam wParam, LParam lParam)
    {
        dlg.OnProfileNotification(msg, wParam, lParam);
    }
    static void FunctionListMessage(CVexmoDlg& dlg, std::uint32_t msg, WParam wParam, LParam lParam)
    {
        dlg.OnFunctionListMessage(msg, wParam, lParam);
    }

    void StartDeviceLink();
    // The writer that sends every report to the mouse, and what it tells the window.
    void StartReportWriter();
    // Asks the mouse for its identity and status through the writer, unless a query is on its
    // way already; the answer is decoded when it comes.
    void QueryIdentity();
    // At exit, with a writer: what is queued goes to the mouse for at most kExitDrainMs; true
    // when it all went and the mouse holds what the sent copies claim.
    bool DrainReportWriter();
    // Some part of what the mouse should hold for the current profile may not have reached it.
    bool SentCopiesInDoubt();
    // A rescan found no mouse link left: the window goes and the run ends.
    void OnLastLinkGone();
    void PlaceWindow();
    // Says on standard error and, once the window is up, in a notice that damaged files were
    // kept aside and replaced by defaults while the start read them.
    void TellOfFilesKeptAside();
    // The "no mouse" or "may not open it" notice goes once the mouse has answered.
    void CloseConnectNotice();
    void BringToFront();
    void Minimise();
    // Timer 40: a window the mouse has not allowed goes to the tray, or is minimised where no
    // tray could bring it back.
    void KeepHidden();
    // A tray shows the icon, so a hidden window can be brought back from it.
    bool TrayReachable() const;
    // Decodes the answer to the identity query.
    void DecodeIdentityReply(const std::array<uint8_t, 33>& reply);
    // The mouse changed its DPI level or report rate with its own buttons.
    void OnMouseChangeReport(const std::array<uint8_t, 33>& report);
    // Every rescan asks for the settings to be written again, without the progress window.
    void RequestQuietApply();

    // Handlers of the notification table.
    void OnSectionHeader(std::uint32_t id);
    void OnFactoryReset();
    void OnComboNotify(std::uint32_t comboId, LParam event);
    void OnReportRate();
    void OnLiftOff();
    void OnDebounce(LParam event);
    void OnPowerDial();
    void OnMotionWakeup();
    void ShowProgress();
    void ShowConnectNotice();
    void RepaintMousePicture();

    // Calls a later window (function lists, profile actions, DPI dialog, macro manager) fills.
    void OpenFunctionList(std::uint32_t comboId);
    void OnProfileNotification(std::uint32_t msg, WParam wParam, LParam lParam);
    void OnDpiOnOff(std::uint32_t id);
    void OnDpiValueField(std::uint32_t id);
    void RunMacroManager();
    void OpenSystemMouseSettings();
    void OnFunctionListMessage(std::uint32_t msg, WParam wParam, LParam lParam);
    void RunProfileAction();
    void OnStatusTimer();
    void OnOsdMessage(WParam wParam);
    void OnOsdCountdown();
    void OnTrayIcon(WParam wParam, LParam lParam);

    // Section layout of one paint.
    void PlaceSections(QPainter& dc);
    bool LoadFrame();
    void DrawFrame(QPainter& dc, int x, int y, int w, int h);
    void DrawButtonNumber(QPainter& dc);
    void Place(std::uint32_t id, int left, int top, int right, int bottom);
    const QImage& ScaledBackground();
    bool HeaderChecked(std::uint32_t id) const;

    // ---- profiles, device status, tray icon -----------------------------------------------
public:
    // Records a profile action (0 import, 1 export, 2 rename, 3 remove, 4 add, 5 the notice
    // that no slot is free) for the slot of profile button `buttonId` and runs it 100 ms later.
    void RequestProfileAction(std::uint32_t buttonId, int action);
    // The minimise button: to the tray where the desktop has one, else minimised.
    void OnMinimiseButton();
    // The tray icon in use; null before start-up.
    TrayIcon* Tray() const { return tray_; }

    int ProfileAction = -1;
    int ProfileActionSlot = 0;
    // The mouse's last reported charge (0..100) and charge state (0 on battery, 1 charging, 2 full).
    std::uint8_t BatteryPercent = 100;
    int ChargeState = 0;
    // The on-screen display of the mouse's own changes and its 300 ms ticks left.
    std::unique_ptr<COSDDialog> OsdWindow;
    int OsdCountdown = 0;
    // Set once the run has begun to end: nothing is shown or started any more.
    bool Ending = false;

signals:
    // The run begins to end (every exit path, once).
    void RunEnding();

private:
    void OpenProfileList();
    void OpenProfileMenu(int slot, const QPoint& screenTopLeft);
    void OnProfileListChoice(LParam event, int row);
    void ShowProfileNotice(int text);
    QString ChooseProfileFile(bool save, int slot);
    void ImportProfile(int slot);
    void ExportProfile(int slot);
    void RemoveProfile(int slot);
    // The mouse reports another sensor: settings, profiles, DPI tables and pages follow it.
    void SensorChange();
    // The lift-off section's header is there only for the sensors that can set it.
    void ShowLiftOffHeader();
    void UpdateBatteryDisplay();
    // The texts beside the three coloured dots of the battery group.
    void ShowBatteryLegend();
    void AnnounceBattery();
    void CreateTrayIcon();
    void RemoveTrayIcon();
    DesktopNotifier* Notifier();

    std::unique_ptr<TrayIcon> ownTray_;
    TrayIcon* tray_ = nullptr;
    std::unique_ptr<DesktopNotifier> ownNotifier_;
    BatteryAlerts batteryAlerts_;
    // When the tray icon last brought the window back (a double click follows a click).
    qint64 trayBringBackMs_ = -1;
    // ---- end of profiles, device status, tray icon ----------------------------------------

    MainWindowServices services_;
    std::unique_ptr<DeviceLink> link_;
    // Where the writer's posts are delivered, apart from the readers', so that an exit can take
    // them in before it decides whether the mouse got everything.
    std::unique_ptr<QObject> writerInbox_;
    // After the link and the inbox: it stops before either goes.
    std::unique_ptr<ReportWriter> writer_;
    // What the writer has handed to the UI thread and the UI thread has not run yet.
    std::shared_ptr<std::atomic<int>> writerPosts_ = std::make_shared<std::atomic<int>>(0);
    // An identity query is on its way: the status check does not queue another behind it.
    bool identityAsked_ = false;
    QImage background_;
    QImage scaledBackground_;
    QImage frame_;
    QHash<QString, QImage> scaledFrames_;
    bool backgroundHasFrames_ = false;
    std::array<QImage, 10> numberImages_;
    // The notice of a missing or silent mouse; modeless, it stays until closed.
    std::unique_ptr<CAttentionDlg> connectNotice_;
    QPoint workAreaOrigin_;
    bool destroyed_ = false;
    bool applying_ = false;

    // ---- Button assignment and the settings dialogs (function_lists.cpp) ----------------------
public:
    // One of the six buttons must keep the left click: with one left, the change is armed for the
    // mouse; with none, this combo's button gets the left click back, nothing is written and the
    // notice follows 100 ms later.
    void CommitKeyAssignment(std::uint32_t comboId);
    // The open list of a kind (the function list or a sub-list); null when none is open.
    CFunctionListBase* OpenList(FunctionListKind kind) const;
    // Closes the function list and its sub-lists and lets go of the combo; whoever opens another
    // list in the main slot (the profile list) calls it first.
    void CloseFunctionLists();

private:
    void OpenSubList(const FunctionListInfo& list, std::uint32_t comboId);
    void CloseSubLists();
    bool AnySubListOpen() const;
    // Message 1033: the mouse is on a row of the function list that opens no sub-list.
    void OnFunctionRowHover();
    void OnListClosed(std::uint32_t msg);
    // Escape in a pop-up of kind `popupKind`: a sub-list closes by itself, the function list
    // with its sub-lists.
    void OnPopupEscape(LParam popupKind);
    // Escape in the main window: the open sub-list, else the open function list, closes; false
    // when neither is open.
    bool CloseInnermostList();
    // A choice from a list or a dialog: the combo's title, the profile's key slot, the rule.
    void AssignFunction(std::uint32_t comboId, const FunctionChoice& choice, const MacroKey* macro);
    void RunFireKeyDialog();
    void RunShortcutDialog();
    // The macro choice dialog of the macro manager; it confirms with message 1066.
    void RunMacroSelectDialog();
    void OnMacroChosen();
    // The rectangle a list is created with: 300 × 300 (× UiScale) at a client point, on screen.
    QRect ListScreenRect(int left, int top) const;
    // The client top at which a list of `height` placed at `top` stays within the work area of
    // the window's screen.
    int FittedListTop(int top, int height) const;

    // The combo a dialog row was chosen for, until the dialog's result.
    std::uint32_t dialogCombo_ = 0;
    // Where the open function list stands: moved up to stay on screen, and its top (client).
    bool listMovedUp_ = false;
    int listTop_ = 0;
};

} // namespace vexmo
