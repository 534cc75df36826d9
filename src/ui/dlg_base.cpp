// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/dlg_base.h"

#include "core/process_values.h"
#include "ui/image_loading.h"
#include "ui/open_dialog_table.h"
#include "ui/timer_table.h"
#include "ui/ui_font.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace vexmo {

namespace {

// A click that changes the look of a control with one of these ids repaints the whole client area
// instead of only the control.
constexpr std::uint32_t kPageChangingIds[] = {2040, 2049, 2050, 2051, 2052, 2053, 3001,
                                              3002, 3003, 3004, 3007, 3008, 3009};

// Leave and hover reports are asked for with this hover time.
constexpr int kHoverTimeMs = 1;

// Translates Qt's buttons and Shift/Control into the kMk bits the controls receive; Alt is not
// passed on.
std::uint32_t MouseFlags(const QMouseEvent* event)
{
    std::uint32_t flags = 0;
    const Qt::MouseButtons buttons = event->buttons();
    if (buttons & Qt::LeftButton)
        flags |= kMkLButton;
    if (buttons & Qt::RightButton)
        flags |= kMkRButton;
    if (buttons & Qt::MiddleButton)
        flags |= kMkMButton;
    if (event->modifiers() & Qt::ShiftModifier)
        flags |= kMkShift;
    if (event->modifiers() & Qt::ControlModifier)
        flags |= kMkControl;
    return flags;
}

Qt::WindowFlags TemplateFlags(int templateId)
{
    // The main-window template becomes a top-level window and every other template a dialog; all
    // are frameless, so the skin draws its own frame.
    const Qt::WindowFlags kind = templateId == kTemplateMainWindow ? Qt::Window : Qt::Dialog;
    return kind | Qt::FramelessWindowHint;
}

} // namespace

bool IsPageChangingId(std::uint32_t id)
{
    return std::find(std::begin(kPageChangingIds), std::end(kPageChangingIds), id) != std::end(kPageChangingIds);
}

CDlgBase::CDlgBase(int templateId, QWidget* parent)
    : QDialog(parent, TemplateFlags(templateId)), ListInOpenDialogs(templateId == kTemplateAuxDialog),
      templateId_(templateId)
{
    // The whole client area comes from the off-screen picture; nothing is erased before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    // Single shot: the hover check runs once each time tracking starts, and tracking starts again
    // only after a leave.
    hoverTimer_.setSingleShot(true);
    connect(&hoverTimer_, &QTimer::timeout, this, [this] {
        if (Tracking)
            OnMouseHover();
    });
    // The timer table calls the virtual OnTimer with the timer's id.
    timers_ = std::make_unique<TimerTable>([this](int id) { OnTimer(id); }, this);
}

CDlgBase::~CDlgBase()
{
    RemoveOpenDialog(this);
    // Pop-ups still open go first, while this is still a whole dialog: losing them may move the
    // activation, and a pop-up that loses it messages its parent.
    const auto popups = findChildren<CWndPopup*>(Qt::FindDirectChildrenOnly);
    for (CWndPopup* popup : popups)
        delete popup;
    // DeleteControls clears HoverControl and PressedControl before destroying the controls, so
    // neither pointer dangles.
    DeleteControls();
}

void CDlgBase::DeleteControls()
{
    HoverControl = nullptr;
    PressedControl = nullptr;
    for (auto& list : ControlLists) {
        for (auto& control : list)
            control.reset();
        list.clear();
    }
}

bool CDlgBase::OnInitDialog()
{
    // Set first, so the show() below does not run OnInitDialog a second time through setVisible.
    initStarted_ = true;

    QImage icon;
    if (LoadImageFromResource(QStringLiteral("ICON"), 128, icon))
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    setWindowTitle(QStringLiteral("Gaming Mouse"));

    // Falls back to 96 when no positive DPI is reported. At 96 DPI the height is -(10 * 96) / 72 =
    // -13 after integer division.
    const int dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    // A negative height: 10 points as the em height, not as the line.
    DialogFont = MakeSkinFont(UiFontFace(), -(10 * dpiY) / 72, 600);

    resize(WindowSize);
    // When setVisible is the caller it shows the window itself afterwards; only a direct call
    // shows it here.
    if (!initFromShow_)
        show();

    // Runs once, after the resize and show, so InitUI sees the final client size before centring.
    InitUIOnce(ClientRect());

    // Centre on the owner, or on the screen when there is none.
    QRect around;
    // The owner counts only while visible; otherwise the dialog's screen is used, or the primary
    // screen.
    if (QWidget* owner = parentWidget(); owner && owner->isVisible())
        around = owner->frameGeometry();
    else if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    // With no owner and no screen the rectangle stays invalid and the position is left as it is.
    if (around.isValid())
        move(around.center() - QPoint(width() / 2, height() / 2));

    // The dialog enters the open-dialog table only after it is fully set up.
    if (ListInOpenDialogs)
        EnterOpenDialog(this);
    return true;
}

void CDlgBase::setVisible(bool visible)
{
    // The first show runs OnInitDialog before the window actually appears; initFromShow_ keeps it
    // from calling show() again.
    if (visible && !initStarted_) {
        initStarted_ = true;
        initFromShow_ = true;
        OnInitDialog();
        initFromShow_ = false;
    }
    QDialog::setVisible(visible);
}

void CDlgBase::DrawWindow(QPainter&, const UiRect&) {}
void CDlgBase::InitUI(const UiRect&) {}

void CDlgBase::InitUIOnce(const UiRect& client)
{
    if (InitDone)
        return;
    InitDone = true;
    InitUI(client);
}

void CDlgBase::DrawControls(QPainter& dc, const UiRect& update)
{
    for (const auto& list : ControlLists) {
        for (const auto& control : list) {
            // Lists and controls are drawn in order, so later ones paint over earlier ones. Hidden
            // controls and those outside the update rectangle are skipped.
            if (!control->IsDisplayed())
                continue;
            if (control->Rect.Intersected(update).IsEmpty())
                continue;
            control->Draw(dc, update);
        }
    }
}

void CDlgBase::SetBackgroundBitmap(const QImage& bitmap)
{
    // A null bitmap leaves the previous background and colour unchanged.
    if (bitmap.isNull())
        return;
    QColor average;
    // The average colour fills the client area the picture does not cover. If averaging fails, the
    // previous colour stays.
    if (AverageColour(bitmap, average))
        BackgroundColour = FromQColor(average);
    BackgroundSize = bitmap.size();
    // Drawing onto an opaque black RGB32 copy turns transparent pixels black.
    QImage copy(BackgroundSize, QImage::Format_RGB32);
    copy.fill(Qt::black);
    {
        QPainter painter(&copy);
        painter.drawImage(0, 0, bitmap);
    }
    BackgroundDC = copy;
}

bool CDlgBase::LoadBackgroundFromFile(const QString& path)
{
    QImage bitmap;
    QSize size;
    if (!LoadBitmapFromFile(path, bitmap, size))
        return false;
    SetBackgroundBitmap(bitmap);
    return true;
}

void CDlgBase::DrawBackgroundAndFrame(QPainter& dc, const UiRect& client, const QString& framePath)
{
    FillSolid(dc, client, BackgroundColour);
    if (!BackgroundDC.isNull()) {
        // The picture is clipped to the client area: a 400×300 picture in a 320×240 client draws
        // only its top-left 320×240.
        const int w = std::min(BackgroundSize.width(), client.Width());
        const int h = std::min(BackgroundSize.height(), client.Height());
        if (w > 0 && h > 0)
            dc.drawImage(QPoint(0, 0), BackgroundDC, QRect(0, 0, w, h));
    }
    auto cached = frameCache_.find(framePath);
    // Frames are cached by path. A failed load caches a null image, which is loaded again on the
    // next paint.
    if (cached == frameCache_.end() || cached->isNull()) {
        QImage frame;
        QSize size;
        LoadBitmapFromFile(framePath, frame, size);
        cached = frameCache_.insert(framePath, frame);
    }
    const QImage& frame = *cached;
    if (!frame.isNull()) {
        // The frame is drawn at the top-left corner, stretched to its natural size times UiScale.
        const QRect target(0, 0, ScaledLength(frame.width(), UiScale), ScaledLength(frame.height(), UiScale));
        DrawImageStretched(dc, frame, frame.rect(), target);
    }
}

CControlBase* CDlgBase::GetControl(std::uint32_t id) const
{
    for (const auto& list : ControlLists) {
        for (const auto& control : list) {
            // The first match in list order wins when an id appears more than once.
            if (control->Id == id)
                return control.get();
        }
    }
    return nullptr;
}

void CDlgBase::SetListVisible(int list, bool visible)
{
    // An out-of-range list index is ignored; nothing is repainted either way.
    if (list < 0 || list >= kControlListCount)
        return;
    for (const auto& control : ControlLists[static_cast<std::size_t>(list)])
        control->SetVisible(visible);
}

void CDlgBase::ReleaseControlImages()
{
    for (const auto& list : ControlLists) {
        for (const auto& control : list)
            control->ReleaseImages();
    }
}

void CDlgBase::ClosePopup(int slot)
{
    if (slot < 0 || slot >= kPopupSlotCount)
        return;
    QPointer<CWndPopup>& popup = PopupSlots[static_cast<std::size_t>(slot)];
    if (popup) {
        // A pressed control that is not under the mouse is told its press was dropped. One under
        // the mouse stays pressed.
        if (PressedControl && PressedControl != HoverControl) {
            PressedControl->OnPressDropped(0);
            PressedControl = nullptr;
        }
        PostCloseRequest(popup.data());
    }
    // The slot is emptied at once, whether or not a pop-up was there.
    popup = nullptr;
}

void CDlgBase::OnMouseMove(std::uint32_t flags, const QPoint& point)
{
    // The first move after entering starts tracking and the 1 ms hover timer.
    if (!Tracking) {
        Tracking = true;
        hoverTimer_.start(kHoverTimeMs);
    }

    // Moves inside the hover control (and every move while a control is pressed) go to it alone.
    if (CControlBase* hover = HoverControl; hover && hover->Rect.Contains(point) && Tracking) {
        LastMousePos = point;
        if (hover->OnMouseMove(flags, point))
            InvalidateRect(hover->Rect);
        return;
    }
    // While a control is pressed, a move outside the hover control is dropped: no control receives
    // it and the hover control does not change.
    if (PressedOnControl)
        return;

    CControlBase* previous = HoverControl;
    LastMousePos = point;
    bool found = false;
    if (Tracking) {
        for (const auto& list : ControlLists) {
            for (const auto& control : list) {
                if (!control->IsDisplayed() || !control->MouseResponse)
                    continue;
                // Every displayed, mouse-responsive control gets the move, so those the mouse left
                // return to normal. Where rectangles overlap, the last in list order becomes the
                // hover control.
                control->OnMouseMove(flags, point);
                if (control->Rect.Contains(point)) {
                    HoverControl = control.get();
                    found = true;
                }
            }
        }
    }
    // The previous control is repainted even when it is the new hover control too.
    if (previous)
        InvalidateRect(previous->Rect);
    if (found)
        InvalidateRect(HoverControl->Rect);
    else
        HoverControl = nullptr;
}

void CDlgBase::OnMouseLeave()
{
    // The next move turns tracking and the hover timer on again.
    Tracking = false;
    hoverTimer_.stop();
    if (PressedOnControl)
        return;
    if (CControlBase* hover = HoverControl) {
        const UiRect rect = hover->Rect;
        const QPoint cursor = CursorPos();
        // Only when maximized and still over the control does it keep its real position; otherwise
        // it is sent (-1, -1) so that it drops its hover look.
        if (isMaximized() && rect.Contains(cursor))
            LastMousePos = cursor;
        else
            LastMousePos = QPoint(-1, -1);
        hover->OnMouseMove(0, LastMousePos);
        InvalidateRect(rect);
    }
    HoverControl = nullptr;
}

void CDlgBase::OnMouseHover()
{
    if (!HoverControl)
        return;
    const QPoint cursor = CursorPos();
    // Repaints only when the cursor is still inside the hover control when the timer fires.
    if (HoverControl->Rect.Contains(cursor)) {
        LastMousePos = cursor;
        InvalidateRect(HoverControl->Rect);
    }
}

void CDlgBase::OnLButtonDown(std::uint32_t flags, const QPoint& point)
{
    // A stale pressed control is dropped before any new press.
    if (PressedControl && PressedControl != HoverControl) {
        PressedControl->OnPressDropped(0);
        PressedControl = nullptr;
    }
    // Only the hover control can be pressed; a press anywhere else starts a window drag.
    if (CControlBase* hover = HoverControl; hover && hover->Rect.Contains(point)) {
        PressedOnControl = true;
        PressedControl = hover;
        PressedRect = hover->Rect;
        if (hover->OnLButtonDown(flags, point))
            InvalidateRect(PressedRect);
        // The press grabs the mouse: moves and the release come here until the button goes up.
        Captured = true;
        return;
    }
    // kNoRect keeps a later release from matching an old pressed rectangle.
    PressedRect = kNoRect;
    StartFrameDrag(point);
}

void CDlgBase::OnLButtonUp(std::uint32_t flags, const QPoint& point)
{
    // Capture, press and drag state are cleared on every left release, even when no control is
    // involved.
    Captured = false;
    PressedOnControl = false;
    frameDrag_ = false;

    if (CControlBase* hover = HoverControl) {
        // The rectangle is copied before the call, because the handler may clear or replace the
        // hover control.
        const UiRect rect = hover->Rect;
        const bool changed = hover->OnLButtonUp(flags, point);
        // The notification's handler may have cleared the hover control.
        if (changed && HoverControl) {
            if (IsPageChangingId(HoverControl->Id))
                InvalidateClient();
            else
                InvalidateRect(HoverControl->Rect);
        }
        // Released inside the pressed or hover rectangle, the control stays the hover control;
        // otherwise hover is cleared.
        if (PressedRect.Contains(point) || rect.Contains(point)) {
            LastMousePos = point;
        } else {
            LastMousePos = QPoint(-1, -1);
            HoverControl = nullptr;
        }
    }
    PressedRect = kNoRect;
}

void CDlgBase::OnRButtonUp(std::uint32_t flags, const QPoint& point)
{
    // Right clicks reach only the controls present on every page.
    for (const auto& control : ControlLists[0]) {
        if (!control->Rect.Contains(point))
            continue;
        if (HoverControl)
            HoverControl->OnRButtonUp(flags, point);
        return;
    }
}

void CDlgBase::OnLButtonDblClk(std::uint32_t flags, const QPoint& point)
{
    for (const auto& list : ControlLists) {
        for (const auto& control : list) {
            // Without a hover control nothing happens. The double-click goes to HoverControl,
            // while PressedRect takes the rectangle of the first control hit.
            if (!HoverControl)
                return;
            if (!control->Rect.Contains(point))
                continue;
            PressedRect = control->Rect;
            HoverControl->OnLButtonDblClk(flags, point);
            return;
        }
    }
}

void CDlgBase::StartFrameDrag(const QPoint& point)
{
    // The window manager moves the window where it can; otherwise the window follows the mouse
    // itself until the button goes up.
    if (QWindow* window = windowHandle(); window && window->startSystemMove())
        return;
    frameDrag_ = true;
    // Both start points are global, so mouseMoveEvent can offset the window by the mouse's travel.
    frameDragStart_ = mapToGlobal(point);
    frameDragWindowStart_ = pos();
}

void CDlgBase::InvalidateRect(const UiRect& rect)
{
    // Empty rectangles, such as kNoRect, cause no update.
    if (!rect.IsEmpty())
        update(rect.ToQRect());
}

void CDlgBase::InvalidateClient()
{
    update();
}

QImage CDlgBase::RenderClient()
{
    // Draws the whole client area unclipped into a new picture over black.
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        DrawWindow(painter, ClientRect());
    }
    return picture;
}

void CDlgBase::PaintClient(QPainter& painter, const QRect& update)
{
    // Painting is clipped to the update rectangle, but DrawWindow still receives the whole client
    // rectangle.
    if (!update.isNull())
        painter.setClipRect(update);
    DrawWindow(painter, ClientRect());
}

void CDlgBase::paintEvent(QPaintEvent* event)
{
    // A minimized dialog paints nothing.
    if (isMinimized())
        return;
    QPainter painter(this);
    PaintClient(painter, event->rect());
}

void CDlgBase::SetTimer(int id, int periodMs)
{
    timers_->SetTimer(id, periodMs);
}

void CDlgBase::KillTimer(int id)
{
    timers_->KillTimer(id);
}

bool CDlgBase::IsTimerRunning(int id) const
{
    return timers_->IsRunning(id);
}

void CDlgBase::OnTimer(int) {}

void CDlgBase::mouseMoveEvent(QMouseEvent* event)
{
    if (frameDrag_) {
        // During a manual drag, moves only move the window and never reach the controls.
        move(frameDragWindowStart_ + (event->globalPosition().toPoint() - frameDragStart_));
        return;
    }
    OnMouseMove(MouseFlags(event), event->position().toPoint());
}

void CDlgBase::mousePressEvent(QMouseEvent* event)
{
    // Only the left button's press is handled; right presses are ignored, though right releases
    // are handled.
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(MouseFlags(event), event->position().toPoint());
}

void CDlgBase::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(MouseFlags(event), event->position().toPoint());
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(MouseFlags(event), event->position().toPoint());
}

void CDlgBase::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(MouseFlags(event), event->position().toPoint());
}

void CDlgBase::leaveEvent(QEvent*)
{
    OnMouseLeave();
}

QPoint CDlgBase::CursorPos() const
{
    // Converts the global cursor position into this widget's client coordinates.
    return mapFromGlobal(QCursor::pos());
}

} // namespace vexmo
