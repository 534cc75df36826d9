// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The icon in the desktop's notification area (the system tray): an icon with a tip and a menu,
// reporting clicks on it and the menu item chosen. Desktops differ: a StatusNotifierItem host
// (KDE, GNOME with an AppIndicator extension, many panels) or an XEmbed tray (XFCE, MATE, LXDE,
// trayer, ...) shows it; some desktops have neither, and then nothing can show it.

#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace vexmo {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    enum class Activation { Click, DoubleClick, Context };
    // A menu item; id 0 stands for a separator.
    struct MenuItem {
        int id = 0;
        QString text;
    };

    using QObject::QObject;

    // Whether the desktop has a tray that shows icons right now.
    virtual bool HostAvailable() const = 0;
    // Puts the icon into the tray (where there is one). Failures are not reported.
    virtual void Add(const QIcon& icon, const QString& tip, const std::vector<MenuItem>& menu) = 0;
    virtual void Remove() = 0;
    virtual bool IsAdded() const = 0;

signals:
    void activated(vexmo::TrayIcon::Activation how);
    void commandChosen(int id);
};

// The desktop's tray through QSystemTrayIcon.
std::unique_ptr<TrayIcon> CreateSystemTrayIcon();

} // namespace vexmo
