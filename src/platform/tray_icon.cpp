// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace vexmo {

namespace {

// Owns the QMenu and the QSystemTrayIcon; both are made by Add and destroyed by Remove or the
// destructor.
class SystemTrayIcon final : public TrayIcon {
public:
    bool HostAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void Add(const QIcon& icon, const QString& tip, const std::vector<MenuItem>& items) override
    {
        // A second Add while the icon is shown does nothing, and the old icon, tip and menu stay;
        // Remove has to come first to change them.
        if (icon_)
            return;
        // The menu goes to the tray itself: a StatusNotifierItem host draws it from its
        // description, an XEmbed tray has Qt pop it up at the pointer on a right click.
        menu_ = std::make_unique<QMenu>();
        for (const MenuItem& item : items) {
            // Items with id 0 become separators and emit nothing. Every other item's triggered
            // signal becomes commandChosen with its id, which is copied into the lambda, so the
            // items vector need not outlive Add.
            if (item.id == 0) {
                menu_->addSeparator();
                continue;
            }
            const int id = item.id;
            QObject::connect(menu_->addAction(item.text), &QAction::triggered, this, [this, id] { emit commandChosen(id); });
        }
        icon_ = std::make_unique<QSystemTrayIcon>(icon);
        icon_->setToolTip(tip);
        // The icon only borrows the menu through a raw pointer; menu_ keeps owning it.
        icon_->setContextMenu(menu_.get());
        QObject::connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                emit activated(Activation::Click);
                break;
            case QSystemTrayIcon::DoubleClick:
                emit activated(Activation::DoubleClick);
                break;
            case QSystemTrayIcon::Context:
                emit activated(Activation::Context);
                break;
            // Other reasons, such as a middle click, are not reported.
            default:
                break;
            }
        });
        icon_->show();
    }

    void Remove() override
    {
        // The icon is hidden so the tray drops the entry at once. The icon is reset before the
        // menu because it still points at that menu.
        if (icon_)
            icon_->hide();
        icon_.reset();
        menu_.reset();
    }

    bool IsAdded() const override { return icon_ != nullptr; }

    // Takes the icon out of the tray when the object goes away, whether or not Remove was called.
    ~SystemTrayIcon() override { Remove(); }

private:
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace

std::unique_ptr<TrayIcon> CreateSystemTrayIcon()
{
    return std::make_unique<SystemTrayIcon>();
}

} // namespace vexmo
