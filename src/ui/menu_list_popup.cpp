// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/menu_list_popup.h"

#include "core/process_values.h"
#include "ui/image_loading.h"
#include "ui/skin_paint.h"

#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

namespace vexmo {

namespace {

constexpr int kListWidth = 162;
constexpr int kRowLeft = 1;
constexpr int kRowRight = 161;
constexpr int kRowHeight = 22;
constexpr int kSeparatorHeight = 4;
constexpr int kSeparatorLine = 2;
constexpr ColourRef kSeparatorColour = 0xDEA035;
// Text inset from the row's sides, in client pixels.
constexpr int kTextInset = 2;
// Design pixels at the right of a sub-list row that its arrow takes.
constexpr int kSubListArrowMargin = 13;
constexpr unsigned kRowTextFlags = kTextCenter | kTextSingleLine | kTextVCenter | kTextWordEllipsis;

// Design pixels: a separator takes 4, a text row 22.
int DesignHeight(const MenuRow& row)
{
    return row.Separator ? kSeparatorHeight : kRowHeight;
}

} // namespace

const MenuImages& MenuImages::For(const QString& skinsFolder)
{
    // Values are held through shared_ptr, so the returned reference stays valid when the hash
    // grows and moves its entries. Entries are never removed.
    static QHash<QString, std::shared_ptr<MenuImages>> cache;
    // operator[] inserts an empty pointer for a folder not seen before; the block below fills it.
    std::shared_ptr<MenuImages>& images = cache[skinsFolder];
    if (!images) {
        images = std::make_shared<MenuImages>();
        images->Normal = DecodeImageFile(skinsFolder + QStringLiteral("menu_nr.png"));
        images->Hover = DecodeImageFile(skinsFolder + QStringLiteral("menu_ov.png"));
        images->SubNormal = DecodeImageFile(skinsFolder + QStringLiteral("menusub_nr.png"));
        images->SubHover = DecodeImageFile(skinsFolder + QStringLiteral("menusub_ov.png"));
    }
    return *images;
}

// images_ is a reference, so the MenuImages must outlive the list; the cache behind
// MenuImages::For keeps them for the whole program.
CMenuListPopup::CMenuListPopup(int popupKind, const MenuImages& images) : images_(images)
{
    PopupKind = popupKind;
}

CMenuListPopup::~CMenuListPopup() = default;

void CMenuListPopup::AddRow(int id, const QString& text, bool subList)
{
    // Rect stays empty until InitUI lays the rows out.
    rows_.push_back({id, text, false, subList, {}});
}

void CMenuListPopup::AddSeparator(int id)
{
    rows_.push_back({id, QString(), true, false, {}});
}

QSize CMenuListPopup::ListSize() const
{
    // The extra design pixel is added below the rows. Two rows and a separator give 1 + 22 + 22 +
    // 4 = 49, then scaled.
    int height = 1;
    for (const MenuRow& row : rows_)
        height += DesignHeight(row);
    return {ScaledLength(kListWidth, UiScale), ScaledLength(height, UiScale)};
}

int CMenuListPopup::RowAt(int x, int y) const
{
    // Separators are never hit. Where rows meet, the first matching row wins.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].Separator && rows_[i].Rect.Contains(x, y))
            return static_cast<int>(i);
    }
    return -1;
}

void CMenuListPopup::InitUI()
{
    const float s = UiScale;
    int top = 0;
    for (MenuRow& row : rows_) {
        const int bottom = top + DesignHeight(row);
        // Both edges of each row are scaled from design coordinates, so neighbouring rows share
        // their boundary without gaps at any scale. Rows span x 1 to 161 inside the 162-wide list.
        row.Rect = {ScaledLength(kRowLeft, s), ScaledLength(top, s), ScaledLength(kRowRight, s), ScaledLength(bottom, s)};
        top = bottom;
    }
    resize(ListSize());
    // Presses elsewhere in the program close the list too (see the header).
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    // The list is the connection's context, so the connection ends with it.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            ReportClickedElsewhere();
    });
}

void CMenuListPopup::DrawWindow(QPainter& dc, const UiRect& client)
{
    DrawImageOver(dc, BackgroundImage, client);
    DrawItems(dc, client);
}

void CMenuListPopup::DrawItems(QPainter& dc, const UiRect&)
{
    const float s = UiScale;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const MenuRow& row = rows_[i];
        const UiRect& rect = row.Rect;
        if (row.Separator) {
            // The separator is a one-pixel line, two scaled design pixels below the row's top.
            const int y = rect.top + ScaledLength(kSeparatorLine, s);
            FillSolid(dc, {rect.left, y, rect.right, y + 1}, kSeparatorColour);
            continue;
        }
        const bool hovered = static_cast<int>(i) == hoverRow_;
        const QImage& image = row.SubList ? (hovered ? images_.SubHover : images_.SubNormal)
                                          : (hovered ? images_.Hover : images_.Normal);
        DrawImageOver(dc, image, rect);
        // A row with a sub-list keeps its arrow clear: its text is centred in what is left.
        const int rightInset = row.SubList ? ScaledLength(kSubListArrowMargin, s) : kTextInset;
        DrawSkinText(dc, PopupFont, row.Text, {rect.left + kTextInset, rect.top, rect.right - rightInset, rect.bottom},
                     hovered ? kTextWhite : kTextGrey, kRowTextFlags);
    }
}

// Returns true only when the highlighted row changes; moving within one row, or staying over
// separators and empty space (-1), gives false.
bool CMenuListPopup::OnMouseMove(int x, int y)
{
    const int row = RowAt(x, y);
    if (row == hoverRow_)
        return false;
    hoverRow_ = row;
    // OnRowEntered runs only for a real row, not when the highlight is cleared.
    if (row >= 0)
        OnRowEntered(row);
    return true;
}

bool CMenuListPopup::OnLButtonUp(int x, int y)
{
    const int row = RowAt(x, y);
    // The release always sets the highlight, clearing it when off the rows. It always returns
    // true, but only a real row is chosen.
    hoverRow_ = row;
    if (row >= 0)
        OnRowChosen(row);
    return true;
}

// Both hooks do nothing here; subclasses give them meaning.
void CMenuListPopup::OnRowEntered(int) {}
void CMenuListPopup::OnRowChosen(int) {}

bool CMenuListPopup::event(QEvent* event)
{
    // A dismissed list goes quietly.
    if (event->type() == QEvent::WindowDeactivate && dismissed_)
        return QWidget::event(event);
    return CWndPopup::event(event);
}

bool CMenuListPopup::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only presses count. The filter always returns false, so every event still reaches its
    // receiver.
    if (type != QEvent::MouseButtonPress && type != QEvent::NonClientAreaMouseButtonPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Presses inside any menu list window, this one or another such as a sub-list, are not clicks
    // elsewhere.
    if (!widget || qobject_cast<CMenuListPopup*>(widget->window()))
        return false;
    // One report per press, however many widgets it is handed to.
    const auto* press = static_cast<const QMouseEvent*>(event);
    // A press that propagates to parent widgets passes the filter again as the same event.
    // Comparing both the address and the timestamp lets only the first pass report.
    if (press == lastPress_ && press->timestamp() == lastPressTime_)
        return false;
    lastPress_ = press;
    lastPressTime_ = press->timestamp();
    ReportClickedElsewhere();
    return false;
}

void CMenuListPopup::ReportClickedElsewhere()
{
    // Nothing happens once the opener has dismissed the list or while it is hidden.
    if (!dismissed_ && isVisible())
        HandleDeactivate();
}

} // namespace vexmo
