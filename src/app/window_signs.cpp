// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/window_signs.h"

#include "core/test_signs.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QWidget>


namespace vexmo {

namespace {

// Watches every event of the application and emits the test signs. shown_ maps each window whose
// appearance has been signed to its class name, so each window is signed once per appearance.
class WindowSigns : public QObject {
public:
    using QObject::QObject;

protected:
    // Only paint and hide events of top-level widgets matter. Every event is passed on by
    // returning false, so the application's own handling is unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Paint && type != QEvent::Hide)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow())
            return false;
        if (type == QEvent::Paint && !shown_.contains(widget)) {
            QByteArray name = widget->metaObject()->className();
            // For "ns::Dlg" the last ':' is at 3, giving "Dlg"; a name without ':' gives -1 + 1 =
            // 0 and stays whole.
            name = name.mid(name.lastIndexOf(':') + 1); // without the namespace
            shown_.insert(widget, name);
            // A window deleted while shown may never see its hide.
            connect(widget, &QObject::destroyed, this, [this, widget] { Gone(widget); });
            TestSign("shown " + name.toStdString());
        } else if (type == QEvent::Hide && !widget->isMinimized()) {
            // A minimised window is still the program's window on the screen ("minimised").
            Gone(widget);
        }
        return false;
    }

private:
    // Signs "hidden" once and forgets the window, so a later paint signs "shown" again. A second
    // call, such as a hide followed by destruction, finds nothing and does nothing.
    void Gone(const QObject* widget)
    {
        const auto it = shown_.find(widget);
        if (it == shown_.end())
            return;
        const QByteArray name = it.value();
        shown_.erase(it);
        // Drops the destroyed connection so that a window shown again is not connected twice.
        disconnect(widget, &QObject::destroyed, this, nullptr);
        TestSign("hidden " + name.toStdString());
    }

    QHash<const QObject*, QByteArray> shown_;
};

} // namespace

void InstallWindowSigns()
{
    if (!TestSignsWanted() || !qApp)
        return;
    // Parented to qApp, so the filter lives exactly as long as the application.
    qApp->installEventFilter(new WindowSigns(qApp));
}

} // namespace vexmo
