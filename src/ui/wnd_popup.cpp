// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/wnd_popup.h"

#include "ui/image_loading.h"
#include "ui/ui_font.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace vexmo {

namespace {

// Deactivation message by PopupKind 0..15; 0 where the kind sends nothing.
constexpr std::array<std::uint32_t, 16> kDeactivationMessages = {
    1029, 1032, 1042, 1045, 0, 0, 1057, 1126, 1136, 1146, 1156, 1159, 1162, 1165, 1168, 1170,
};

// A tracking session starts the hover timer once, and it fires this long after the first move.
constexpr int kHoverTimeMs = 50;

} // namespace

// Kinds outside 0..15 get 0, the same as kinds 4 and 5, so HandleDeactivate then sends nothing.
std::uint32_t PopupDeactivationMessage(int popupKind)
{
    if (popupKind < 0 || popupKind >= static_cast<int>(kDeactivationMessages.size()))
        return 0;
    return kDeactivationMessages[static_cast<std::size_t>(popupKind)];
}

// Built without a parent; Create gives it one later, with the same window flags.
CWndPopup::CWndPopup() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    PopupFont = MakeSkinFont(UiFontFace(), UiFontHeight());
    // Closing deletes the widget, so no pointer to it may be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // Both attributes rely on paintEvent covering every pixel from the rendered picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    hoverTimer_.setSingleShot(true);
    // Tracking is checked again at timeout, although a leave also stops the timer.
    connect(&hoverTimer_, &QTimer::timeout, this, [this] {
        if (Tracking)
            HandleMouseHover();
    });
}

CWndPopup::~CWndPopup() = default;

// The order matters: the geometry must be set before InitUI and Render, because Render sizes its
// picture from the widget. The later move puts the window back at the stored X and Y.
void CWndPopup::Create(QWidget* parent, const QRect& screenRect, int popupData, int popupParam)
{
    X = screenRect.left();
    Y = screenRect.top();
    PopupData = popupData;
    PopupParam = popupParam;
    // A tool window of the parent: above it, without a task-bar entry, gone with it.
    setParent(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setGeometry(screenRect);
    InitUI();
    Render();
    move(X, Y);
    show();
    raise();
    activateWindow();
}

// On failure the previous background and its sizes stay as they were.
bool CWndPopup::LoadPopupBackground()
{
    QImage image;
    if (!LoadImageFromResource(QStringLiteral("PNG"), 151, image))
        return false;
    BackgroundImage = image;
    BackgroundWidth = image.width();
    BackgroundHeight = image.height();
    return true;
}

void CWndPopup::Render()
{
    const UiRect client{0, 0, width(), height()};
    // Areas that DrawWindow leaves untouched come out black.
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    {
        // The painter is closed by its scope before the image is copied and shown.
        QPainter painter(&picture);
        DrawWindow(painter, client);
    }
    picture_ = picture;
    update();
}

// Without a parent the message is dropped and false is returned.
bool CWndPopup::SendToParent(std::uint32_t msg, WParam wParam, LParam lParam)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return false;
    SendMessage(parent, msg, wParam, lParam);
    return true;
}

// The default hooks draw nothing. The mouse hooks below return false, meaning nothing needs
// re-rendering.
void CWndPopup::DrawWindow(QPainter&, const UiRect&) {}
void CWndPopup::DrawItems(QPainter&, const UiRect&) {}
void CWndPopup::InitUI() {}

bool CWndPopup::OnMouseMove(int, int)
{
    return false;
}

bool CWndPopup::OnLButtonDown(int, int)
{
    return false;
}

bool CWndPopup::OnLButtonUp(int, int)
{
    return false;
}

bool CWndPopup::OnRButtonUp(int, int)
{
    return false;
}

// The first move of a session starts tracking and the hover timer. Moves while the button is held
// are not passed on.
void CWndPopup::HandleMouseMove(const QPoint& point)
{
    if (!Tracking) {
        Tracking = true;
        hoverTimer_.start(kHoverTimeMs);
    }
    if (!ButtonDown && OnMouseMove(point.x(), point.y()))
        Render();
}

// The current pointer is passed to OnMouseMove once, and no Render follows it here.
void CWndPopup::HandleMouseHover()
{
    const QPoint point = CursorPos();
    OnMouseMove(point.x(), point.y());
}

// The pointer now lies outside the window, so the subclass can clear its hover row.
void CWndPopup::HandleMouseLeave()
{
    Tracking = false;
    hoverTimer_.stop();
    // With the button held the hover row stays until the release.
    if (ButtonDown)
        return;
    const QPoint point = CursorPos();
    if (OnMouseMove(point.x(), point.y()))
        Render();
}

void CWndPopup::HandleLButtonDown(const QPoint& point)
{
    // ButtonDown keeps HandleMouseMove and HandleMouseLeave from passing on moves until the
    // release.
    ButtonDown = true;
    Captured = true; // the press grabs the mouse until the release
    if (OnLButtonDown(point.x(), point.y()))
        Render();
}

void CWndPopup::HandleLButtonUp(const QPoint& point)
{
    Captured = false;
    ButtonDown = false;
    if (OnLButtonUp(point.x(), point.y()))
        Render();
}

// The right release is passed on for its effect only; no Render follows.
void CWndPopup::HandleRButtonUp(const QPoint& point)
{
    OnRButtonUp(point.x(), point.y());
}

void CWndPopup::HandleDeactivate()
{
    // The parent gets PopupParam as wParam and the kind as lParam.
    const std::uint32_t msg = PopupDeactivationMessage(PopupKind);
    if (msg != 0)
        SendToParent(msg, static_cast<WParam>(PopupParam), PopupKind);
}

bool CWndPopup::event(QEvent* event)
{
    // Deactivation is handled before Qt's own processing of the event.
    if (event->type() == QEvent::WindowDeactivate)
        HandleDeactivate();
    return QWidget::event(event);
}

void CWndPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

// Qt gives a fractional position, and toPoint rounds it.
void CWndPopup::mouseMoveEvent(QMouseEvent* event)
{
    HandleMouseMove(event->position().toPoint());
}

// Only the left button is passed on for presses. Right presses are dropped and only their release
// is handled.
void CWndPopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        HandleLButtonDown(event->position().toPoint());
}

void CWndPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        HandleLButtonUp(event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        HandleRButtonUp(event->position().toPoint());
}

void CWndPopup::mouseDoubleClickEvent(QMouseEvent*)
{
    // The second press of a double click goes nowhere; its release still arrives.
}

void CWndPopup::keyPressEvent(QKeyEvent* event)
{
    // A pop-up is a window of its own: Escape would never reach the window that opened it.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        event->accept();
        // The Escape message carries the same wParam and lParam as the deactivation message.
        SendToParent(kMsgPopupEscape, static_cast<WParam>(PopupParam), PopupKind);
        // A parent that does not act on Escape closes the pop-up as when the user clicks
        // elsewhere: through the kind's deactivation message.
        if (isVisible())
            HandleDeactivate();
        return;
    }
    // Other keys, and repeated Escapes, go to Qt's default handling.
    QWidget::keyPressEvent(event);
}

void CWndPopup::leaveEvent(QEvent*)
{
    HandleMouseLeave();
}

void CWndPopup::closeEvent(QCloseEvent* event)
{
    // The parent hears of the close before it is accepted, and the widget is then deleted.
    SendToParent(kMsgPopupClosed, 0, 0);
    event->accept();
}

QPoint CWndPopup::CursorPos() const
{
    // The global cursor position is mapped into this window, so it may lie outside it.
    return mapFromGlobal(QCursor::pos());
}

} // namespace vexmo
