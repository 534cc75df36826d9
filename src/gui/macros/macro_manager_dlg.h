// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The macro manager: the library tree on the left, the actions of the selected macro in the
// middle, and recording, loop modes, the repeat count and the insert menu on the right. The tree's
// right-click menu creates, renames, deletes, imports and exports items. The library is changed in
// place and written when the manager closes and when a recording ends. OK closes like the close
// button; Cancel first puts the library back as the manager found it (asking when anything
// changed), then closes the same way, so the file is written over whatever a recording saved.
//
// While recording, the manager takes no keys at all: every key goes into the macro through the
// keyboard hook, so Enter, Escape, Tab, Space, Alt and the arrows neither close it nor move the
// focus. Recording stops only by the record button (or at the key-action limit).

#include "data/profile_record.h"
#include "gui/macros/macro_value_dialogs.h"
#include "macros/macro_action_edit.h"
#include "macros/macro_import_export.h"
#include "macros/macro_library.h"
#include "macros/macro_manager_rules.h"
#include "macros/macro_recorder.h"
#include "ui/dlg_base.h"

#include <QLineEdit>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vexmo {

class CCheckButton;
class CComboButton;
class CEditShowList;
class CImageShowList;
class CRowListBase;
class CVScrollBar;

// The manager's links to the rest of the program; each has a default when left empty.
struct MacroManagerServices {
    // Runs a nested dialog modally (exec).
    std::function<int(QDialog&)> RunModal;
    // The desktop's file dialog: the chosen path, or nothing on Cancel.
    std::function<std::optional<std::u16string>(QWidget* owner, bool save, MacroFileKind kind,
                                                 const QString& title, const QString& proposedName)>
        ChooseFile;
    // Writes the main library to the library file (SaveMainMacroLibrary); false when the file
    // could not be written.
    std::function<bool()> SaveLibrary;
    // The profile whose buttons a delete must spare (CurrentProfile).
    std::function<const ProfileRecord*()> Profile;
    // Starts and stops the keyboard hook for a window (the manager while recording, the key
    // dialog while it is open); without it, recording and the key dialog take no keys.
    KeyHookControl KeyHook;
    // The libraries and selections (the process-wide ones).
    MacroLibrary* Library = nullptr;
    MacroLibrary* Staging = nullptr;
    MacroLocation* Selection = nullptr;
    MacroLocation* Loaded = nullptr;
};

class CMacroManagerDlg : public CDlgBase {
    Q_OBJECT
public:
    static constexpr std::uint32_t kCloseId = 2004;
    static constexpr std::uint32_t kOkId = 2010;
    static constexpr std::uint32_t kCancelId = 2011;
    static constexpr std::uint32_t kNewMacroId = 2012;
    static constexpr std::uint32_t kDeleteItemId = 2013;
    static constexpr std::uint32_t kTreeId = 2015;
    static constexpr std::uint32_t kRecordDelaysId = 2017;
    static constexpr std::uint32_t kRecordId = 2018;
    static constexpr std::uint32_t kActionListId = 2020;
    static constexpr std::uint32_t kTreeScrollId = 2021;
    static constexpr std::uint32_t kActionScrollId = 2022;
    static constexpr std::uint32_t kModifyActionId = 2023;
    static constexpr std::uint32_t kDeleteActionId = 2024;
    static constexpr std::uint32_t kLoopOnceId = 2031;
    static constexpr std::uint32_t kLoopHeldId = 2032;
    static constexpr std::uint32_t kLoopCountId = 2033;
    static constexpr std::uint32_t kCountBoxId = 2034;
    static constexpr std::uint32_t kInsertComboId = 2035;
    // The insert combo's notifications, its menu's choice and close, the tree menu's choice and
    // close.
    static constexpr std::uint32_t kMsgInsertCombo = 1166;
    static constexpr std::uint32_t kMsgInsertMenuChoice = 1167;
    static constexpr std::uint32_t kMsgInsertMenuClosed = 1168;
    static constexpr std::uint32_t kMsgTreeMenuChoice = 1169;
    static constexpr std::uint32_t kMsgTreeMenuClosed = 1170;
    static constexpr int kTreeMenuSlot = 0;
    static constexpr int kInsertMenuSlot = 1;

    explicit CMacroManagerDlg(MacroManagerServices services = {}, QWidget* owner = nullptr);
    ~CMacroManagerDlg() override;

    bool OnInitDialog() override;
    // A scroll thumb being dragged keeps following the pointer outside its bar.
    void OnMouseMove(std::uint32_t flags, const QPoint& point) override;
    void InitUI(const UiRect& client) override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;

    // A key event of the keyboard hook: a key press or release (bit 31 of `param`) with its time.
    void OnHookKey(std::uint32_t virtualKey, std::uint32_t param);
    // Runs an insert or a tree command chosen in a menu; they run once the menu's own handling is
    // over (the next turn of the event loop).
    void RunPendingWork();
    // One wheel step (positive: up) over the list under `point`.
    void OnWheel(int delta, const QPoint& point);

    MacroKey* CurrentMacro() const { return current_; }
    bool IsRecording() const { return recorder_.IsRecording(); }
    CEditShowList* Tree() const { return tree_; }
    CImageShowList* ActionList() const { return actions_; }
    CVScrollBar* TreeBar() const { return treeBar_; }
    CVScrollBar* ActionBar() const { return actionBar_; }
    QLineEdit* CountBox() const { return countBox_; }
    // The count box is at its home place (shown), not moved away.
    bool CountBoxShown() const;

    // How the library's last save went (the one at the close, once the manager has closed).
    enum class LibrarySave { NotTried, Saved, Failed };
    LibrarySave LastSave() const { return lastSave_; }

public slots:
    void reject() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    MacroLibrary& Library() const { return *services_.Library; }
    MacroLocation& Selection() const { return *services_.Selection; }
    int Run(QDialog& dialog);
    void Notice(int textIndex);
    bool Confirm(int textIndex);
    void Save();
    void Hook(bool run);

    void Refresh();
    void SetRadioStates();
    void PlaceCountBox();
    void ShowCountBox(bool shown);
    void SelectTreeRow();
    void SetControlsEnabled(bool enabled);

    void OnTree(LParam code, WParam wParam);
    void OnScroll(CRowListBase& list, CVScrollBar& bar, LParam code, WParam part);
    void OnLoopRadio(std::uint32_t id);
    void OnCountEdited(const QString& text);
    void OpenTreeMenu(const QPoint& clientPoint);
    void OpenInsertMenu();

    void NewItem(bool folder);
    void RenameItem();
    void DeleteItem();
    void ModifyAction();
    void DeleteAction();
    void Insert(InsertCode code);
    void RunCommand(TreeCommand command);
    void Export(MacroFileKind kind);
    void Import(MacroFileKind kind);
    void StartRecording();
    void StopRecording();
    void LimitStop();
    void Close();
    void Cancel();

    MacroManagerServices services_;
    MacroKey* current_ = nullptr;
    MacroRecorder recorder_;
    bool hookRunning_ = false;
    LibrarySave lastSave_ = LibrarySave::NotTried;
    std::optional<LibraryCheckpoint> checkpoint_;
    std::optional<InsertCode> pendingInsert_;
    std::optional<TreeCommand> pendingCommand_;
    CEditShowList* tree_ = nullptr;
    CImageShowList* actions_ = nullptr;
    CVScrollBar* treeBar_ = nullptr;
    CVScrollBar* actionBar_ = nullptr;
    CCheckButton* record_ = nullptr;
    CCheckButton* recordDelays_ = nullptr;
    CComboButton* insert_ = nullptr;
    QPointer<QLineEdit> countBox_;
    QRect countHome_;
};

} // namespace vexmo
