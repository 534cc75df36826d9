// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A one-line edit box on a skinned dialog: a real text field placed at a design rectangle, drawn
// light on dark to match the skins. The dialog may look at keys before the field does (arrows,
// Enter and Escape that mean something to the dialog), and a digits-only field removes anything
// else that is typed or pasted and says so.

#include "ui/ui_rect.h"

#include <QLineEdit>

#include <functional>

namespace vexmo {

class CSkinEdit : public QLineEdit {
    Q_OBJECT
public:
    // `rect` in client coordinates of `dialog`; `face` and `pixelHeight` give the font.
    CSkinEdit(QWidget* dialog, const UiRect& rect, const QString& face, int pixelHeight, const QString& text = {});

    // Sees every key press first; true swallows it.
    std::function<bool(QKeyEvent&)> KeyFilter;

    // Only the digits 0..9 stay in the field.
    bool DigitsOnly = false;
    // Runs (after the edit, from the event loop) when something other than digits was typed or
    // pasted into a digits-only field and taken out again.
    std::function<void()> OnRefused;

    // The number in a digits-only field; an empty field is 0, and a number too large for an int
    // gives `ceiling`.
    int NumberOr(int ceiling) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void KeepDigits();
};

} // namespace vexmo
