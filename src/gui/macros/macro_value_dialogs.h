// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The small dialogs of the macro manager: a delay, a key, a mouse movement, a new name and a
// rename. All are 319 × 102 skinned dialogs with a title, a close button, OK and Cancel, and one
// value field. Enter in the edit box acts as OK; Escape never closes them (the close button and
// Cancel do). In the delay and movement boxes a character other than a digit or backspace earns
// the "only digits" notice, and still goes into the box.

#include "data/macro_types.h"
#include "macros/macro_action_edit.h"
#include "ui/dlg_base.h"

#include <QLineEdit>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>

namespace vexmo {

// The names the name and rename dialogs hand back to the manager.
extern std::u16string NewItemName;
extern std::u16string RenameResultName;

// How the dialogs show a notice (a language text number); the attention dialog when not set.
using NoticeSink = std::function<void(QWidget* owner, int textIndex)>;

class CMacroValueDlg : public CDlgBase {
    Q_OBJECT
public:
    static constexpr std::uint32_t kCloseId = 2004;
    static constexpr std::uint32_t kOkId = 2010;
    static constexpr std::uint32_t kCancelId = 2011;
    static constexpr std::uint32_t kTitleId = 2012;
    static constexpr std::uint32_t kKeyTitleId = 2013;
    static constexpr std::uint32_t kEditId = 2017;

    void InitUI(const UiRect& client) override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;

    // The edit box (none in the key dialog).
    QLineEdit* Edit() const { return edit_; }
    // OK as the button, Enter or a test gives it.
    void Accept();

    NoticeSink Notice;

public slots:
    void reject() override;

protected:
    CMacroValueDlg(int titleText, std::uint32_t titleId, bool withEdit, bool digitsOnly, QWidget* owner);

    // Stores the result; returns the dialog's result (kIdOk or kIdCancel).
    virtual int OnOk() = 0;
    virtual QString InitialText() const { return {}; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void ShowNotice(int textIndex);

private:
    int titleText_;
    std::uint32_t titleId_;
    bool withEdit_;
    bool digitsOnly_;
    QPointer<QLineEdit> edit_;
};

class CActionTimeModifyDlg : public CMacroValueDlg {
    Q_OBJECT
public:
    explicit CActionTimeModifyDlg(MacroAction action, QWidget* owner = nullptr);
    MacroAction Result() const { return action_; }

protected:
    int OnOk() override;
    QString InitialText() const override;

private:
    MacroAction action_;
};

class CActionXYModifyDlg : public CMacroValueDlg {
    Q_OBJECT
public:
    CActionXYModifyDlg(MacroAction action, InsertCode direction, QWidget* owner = nullptr);
    MacroAction Result() const { return action_; }

protected:
    int OnOk() override;
    QString InitialText() const override;

private:
    MacroAction action_;
    InsertCode direction_;
};

// One key event of the keyboard hook: the virtual-key code and HookLParam(release, time).
using HookKeyDelivery = std::function<void(std::uintptr_t virtualKey, std::intptr_t param)>;
// Starts the keyboard hook for a window, handing each key event to `deliver`; an empty delivery
// stops it. None means no key is captured.
using KeyHookControl = std::function<void(QWidget* window, HookKeyDelivery deliver)>;

// Shows the name of the last key reported to it. The keys come from the keyboard hook, which
// the dialog starts when it opens and stops when it ends (OnHookKey).
class CActionKeyModifyDlg : public CMacroValueDlg {
    Q_OBJECT
public:
    explicit CActionKeyModifyDlg(MacroAction action, QWidget* owner = nullptr, KeyHookControl hook = {});
    ~CActionKeyModifyDlg() override;

    bool OnInitDialog() override;
    void done(int result) override;
    MacroAction Result() const { return action_; }
    std::uint8_t CurrentCode() const { return code_; }

    // One key press or release from the hook: it becomes the key shown.
    void OnHookKey(std::uint32_t virtualKey);

    void InitUI(const UiRect& client) override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;

protected:
    int OnOk() override;

private:
    void StopHook();

    MacroAction action_;
    std::uint8_t code_;
    KeyHookControl hook_;
    bool hookRunning_ = false;
};

class CMacroKeyOrFolderNameDlg : public CMacroValueDlg {
    Q_OBJECT
public:
    enum Mode { MacroMode = 0, FolderMode = 1 };
    explicit CMacroKeyOrFolderNameDlg(Mode mode, QWidget* owner = nullptr);

protected:
    int OnOk() override;
};

class CMacroKeyRenameDlg : public CMacroValueDlg {
    Q_OBJECT
public:
    explicit CMacroKeyRenameDlg(const std::u16string& currentName, QWidget* owner = nullptr);

protected:
    int OnOk() override;
    QString InitialText() const override;

private:
    std::u16string current_;
};

// The action dialogs behind the editing rules, each run through `runModal` (exec when empty).
class DialogActionEditors : public ActionDialogs {
public:
    DialogActionEditors(QWidget* owner, std::function<int(QDialog&)> runModal, KeyHookControl keyHook = {})
        : owner_(owner), runModal_(std::move(runModal)), keyHook_(std::move(keyHook))
    {
    }
    bool EditDelay(MacroAction& action) override;
    bool EditKey(MacroAction& action) override;
    bool EditMovement(MacroAction& action, InsertCode direction) override;

private:
    int Run(QDialog& dialog);
    QWidget* owner_;
    std::function<int(QDialog&)> runModal_;
    KeyHookControl keyHook_;
};

} // namespace vexmo
