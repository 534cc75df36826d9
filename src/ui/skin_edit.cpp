// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/skin_edit.h"

#include "ui/ui_font.h"

#include <QKeyEvent>
#include <QTimer>

namespace vexmo {

CSkinEdit::CSkinEdit(QWidget* dialog, const UiRect& rect, const QString& face, int pixelHeight, const QString& text)
    : QLineEdit(text, dialog)
{
    setGeometry(rect.ToQRect());
    setFont(MakeSkinFont(face, pixelHeight));
    setFrame(false);
    setStyleSheet(QStringLiteral("QLineEdit { background: #1e1e22; color: #e6e6e6; border: 1px solid #5a5a64; "
                                 "selection-background-color: #35a0de; padding: 0 2px; }"));
    // textEdited fires only for user edits, not for setText, so KeepDigits' own setText does not
    // trigger it again.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (DigitsOnly)
            KeepDigits();
    });
    show();
}

int CSkinEdit::NumberOr(int ceiling) const
{
    const QString digits = text();
    long long value = 0;
    // Non-digits are skipped, and QChar::isDigit also accepts digits outside 0..9. The value is
    // capped as soon as it passes `ceiling`: with ceiling 999, "12345" returns 999 at the fourth
    // digit, before any overflow.
    for (const QChar c : digits) {
        if (!c.isDigit())
            continue;
        value = value * 10 + c.digitValue();
        if (value > ceiling)
            return ceiling;
    }
    return static_cast<int>(value);
}

void CSkinEdit::keyPressEvent(QKeyEvent* event)
{
    // A filter that returns true consumes the key, and the field never sees it.
    if (KeyFilter && KeyFilter(*event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CSkinEdit::KeepDigits()
{
    const QString before = text();
    QString digits;
    // Each removed character before the cursor moves the cursor one place left. For example,
    // "1a2|3" with the cursor at 3 becomes "12|3" with the cursor at 2.
    int cursor = cursorPosition();
    for (int i = 0; i < before.size(); ++i) {
        const QChar c = before.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
        else if (i < cursorPosition())
            --cursor;
    }
    // When nothing was removed the function returns here, so OnRefused runs only for refused
    // input.
    if (digits == before)
        return;
    setText(digits);
    setCursorPosition(cursor);
    // The zero-delay timer is bound to this widget, so the callback runs after the edit and is
    // dropped if the field is destroyed first. OnRefused is checked again because it may be
    // cleared in between.
    if (OnRefused)
        QTimer::singleShot(0, this, [this] {
            if (OnRefused)
                OnRefused();
        });
}

} // namespace vexmo
