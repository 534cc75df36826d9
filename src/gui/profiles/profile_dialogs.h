// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The two small name dialogs of the profile actions: CAddProfileDlg names a profile being added
// (it resets the target slot to its defaults under the new name and counts one more shown
// profile), CEditProfileDlg renames one. Both refuse an empty name with the attention dialog and
// stay open; names are taken as typed.

#include "ui/dlg_base.h"

#include <QString>

#include <cstdint>
#include <functional>

class QLineEdit;

namespace vexmo {

struct ProfileRecord;
class SettingsStore;

class CProfileNameDlg : public CDlgBase {
    Q_OBJECT
public:
    static constexpr std::uint32_t kCloseId = 2004;
    static constexpr std::uint32_t kConfirmId = 2010;
    static constexpr std::uint32_t kCancelId = 2011;
    static constexpr std::uint32_t kPromptId = 2012;
    static constexpr std::uint32_t kEditId = 2017;

    // How the attention dialog about an empty name is run; exec() when not set.
    std::function<int(QDialog&)> RunModal;

    void InitUI(const UiRect& client) override;
    void DrawWindow(QPainter& dc, const UiRect& client) override;

    // The edit box (2017).
    QLineEdit* Edit() const { return edit_; }
    // Button 2010 or Enter: an empty text is refused, anything else is stored and confirms.
    void Confirm();

public slots:
    void reject() override;

protected:
    CProfileNameDlg(int promptText, const QString& initialText, QWidget* owner);
    // Stores the typed name; the dialog then closes as confirmed.
    virtual void Store(const std::u16string& name) = 0;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int promptText_;
    QString initialText_;
    QLineEdit* edit_ = nullptr;
};

class CAddProfileDlg : public CProfileNameDlg {
    Q_OBJECT
public:
    // `record` is the slot to be shown next: on confirmation "ProfileShowCount" in `settings`
    // goes up by one (not yet written to the file) and the record gets its defaults and the name.
    CAddProfileDlg(SettingsStore& settings, ProfileRecord& record, QWidget* owner = nullptr);

protected:
    void Store(const std::u16string& name) override;

private:
    SettingsStore& settings_;
    ProfileRecord& record_;
};

class CEditProfileDlg : public CProfileNameDlg {
    Q_OBJECT
public:
    // Starts with the record's name; on confirmation the record takes the new one.
    explicit CEditProfileDlg(ProfileRecord& record, QWidget* owner = nullptr);

protected:
    void Store(const std::u16string& name) override;

private:
    ProfileRecord& record_;
};

} // namespace vexmo
