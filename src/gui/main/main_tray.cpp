// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's icon in the notification area: it brings the window back, ends the program
// from its menu, and is where the minimise button hides the window to, where the desktop has a
// tray at all.

#include "core/test_signs.h"
#include "gui/main/vexmo_dlg.h"
#include "platform/tray_icon.h"
#include "ui/image_loading.h"

#include <QApplication>
#include <QDateTime>
#include <QPixmap>

namespace vexmo {

namespace {

constexpr int kTrayIconId = 128;
// The mouse messages the tray reports with message 1056.
constexpr LParam kLButtonUp = 0x0202;
constexpr LParam kLButtonDblClk = 0x0203;
constexpr LParam kRButtonUp = 0x0205;

} // namespace

void CVexmoDlg::CreateTrayIcon()
{
    if (services_.Tray) {
        tray_ = services_.Tray;
    } else {
        ownTray_ = CreateSystemTrayIcon();
        tray_ = ownTray_.get();
    }
    QImage image;
    LoadImageFromResource(QStringLiteral("ICON"), kTrayIconId, image);
    connect(tray_, &TrayIcon::activated, this, [this](TrayIcon::Activation how) {
        const LParam message = how == TrayIcon::Activation::DoubleClick ? kLButtonDblClk
                               : how == TrayIcon::Activation::Click     ? kLButtonUp
                                                                        : kRButtonUp;
        SendMessage(this, kMsgTrayIcon, kTrayIconId, message);
    });
    connect(tray_, &TrayIcon::commandChosen, this, [this](int id) {
        if (id == static_cast<int>(kCmdTrayShow) || id == static_cast<int>(kCmdTrayExit))
            SendMessage(this, static_cast<std::uint32_t>(id));
    });
    tray_->Add(QIcon(QPixmap::fromImage(image)), QStringLiteral("Gaming Mouse"),
               {{static_cast<int>(kCmdTrayShow), Text(1)}, {0, QString()}, {static_cast<int>(kCmdTrayExit), Text(2)}});
}

void CVexmoDlg::RemoveTrayIcon()
{
    if (tray_)
        tray_->Remove();
}

void CVexmoDlg::OnTrayIcon(WParam wParam, LParam lParam)
{
    if (wParam != kTrayIconId || Ending)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    switch (lParam) {
    case kLButtonDblClk:
        // The click before it may have brought the window back already.
        if (trayBringBackMs_ >= 0 && now - trayBringBackMs_ <= QApplication::doubleClickInterval())
            break;
        OnBringForward();
        break;
    case kLButtonUp:
        // Trays that report single clicks only (most StatusNotifierItem hosts): a click on the
        // icon of a window that is not on screen brings it back too.
        if (isVisible() && !isMinimized())
            break;
        trayBringBackMs_ = now;
        OnBringForward();
        break;
    case kRButtonUp:
        // The tray shows the menu itself, at the pointer.
    default:
        break;
    }
}

bool CVexmoDlg::TrayReachable() const
{
    return tray_ && tray_->IsAdded() && tray_->HostAvailable();
}

void CVexmoDlg::OnMinimiseButton()
{
    // Hidden only where the icon can bring it back; elsewhere nobody could.
    if (TrayReachable()) {
        hide();
    } else {
        showMinimized();
        TestSign("minimised");
    }
}

} // namespace vexmo
