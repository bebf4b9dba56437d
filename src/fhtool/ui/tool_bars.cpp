/*
 * Remembers where tool bars stand, docks them in the main window and turns messages dropped on
 * their buttons into commands. Each bar reads its placement from the configuration when it is
 * built; the harbour uses it in Insert and DockAt, and has every bar write it again when the frame
 * closes. The harbour's list keeps hidden bars too, so that the dialog can bring them back. The
 * docked flag, set and cleared by the harbour, decides whether a bar is saved at its real place or
 * as hidden.
 */
#include "fhtool/ui/tool_bars.h"

#include "fhtool/ui/easy_dialog.h"
#include "fhtool/ui/vdraglistbox2.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/shell_state.h"
#include "services/ui/command_actions.h"
#include "services/ui/command_table.h"
#include "services/ui/control_id.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QVBoxLayout>

#include <charconv>

namespace quillet {
namespace {

constexpr int kBarList = 101;
constexpr int kToolBarsHelpTopic = 12;

constexpr Qt::ToolBarArea ToArea(DockLocation location)
{
    switch (location) {
    case DockLocation::Bottom: return Qt::BottomToolBarArea;
    case DockLocation::Left: return Qt::LeftToolBarArea;
    case DockLocation::Right: return Qt::RightToolBarArea;
    // Floating has no edge of its own and takes the top area; DockAt makes the bar a window
    // afterwards.
    default: return Qt::TopToolBarArea;
    }
}

constexpr DockLocation FromArea(Qt::ToolBarArea area)
{
    switch (area) {
    case Qt::BottomToolBarArea: return DockLocation::Bottom;
    case Qt::LeftToolBarArea: return DockLocation::Left;
    case Qt::RightToolBarArea: return DockLocation::Right;
    default: return DockLocation::Top;
    }
}

QMainWindow* FrameOf(const QToolBar& bar)
{
    // The frame need not be the direct parent, so the search climbs to the nearest main window;
    // null when there is none.
    for (QWidget* widget = bar.parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<QMainWindow*>(widget))
            return frame;
    }
    return nullptr;
}

} // namespace

// Reads six whole numbers: location, x, y, width, height and shown. "1 0 40 300 28 1" gives
// location 1, position (0, 40), size 300 by 28 and a shown bar. A missing, unreadable or
// overflowing number rejects the whole text, while anything after the sixth is ignored.
std::optional<TBarPlacement> TBarPlacement::Parse(std::string_view text)
{
    int numbers[6];
    text = Trim(text);
    for (int& number : numbers) {
        // from_chars skips no blanks itself, so those before each number have to go first.
        text = TrimLeft(text);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error != std::errc())
            return std::nullopt;
        text.remove_prefix(static_cast<size_t>(end - text.data()));
    }
    const auto [location, x, y, width, height, shown] = numbers;
    // Checked before the cast, so that no number outside 0 to 4 becomes a DockLocation.
    if (location < 0 || location > 4)
        return std::nullopt;
    return TBarPlacement{static_cast<DockLocation>(location), QPoint(x, y), QSize(width, height), shown != 0};
}

std::string TBarPlacement::ToText() const
{
    // The order must stay the one that Parse reads.
    return Format("%d %d %d %d %d %d", static_cast<int>(location), position.x(), position.y(), size.width(),
                  size.height(), shown ? 1 : 0);
}

TMemDockableControlBar::TMemDockableControlBar(std::string_view section, std::string_view key, QWidget* parent,
                                               std::string_view title)
    : QToolBar(ToQ(title), parent), section_(section), key_(key)
{
    setObjectName(ToQ(Concat(section, "/", key)));
    const std::string saved(Trim(TQuilletConfig::GetString(section, key)));
    if (saved.empty())
        return;
    // A text that cannot be read leaves the defaults; it is written afresh at the next save.
    if (const std::optional<TBarPlacement> placement = TBarPlacement::Parse(saved)) {
        placement_ = *placement;
        hasPlacement_ = true;
        // An empty size, such as 0 by 0, would make the bar invisible, so the bar keeps its own.
        if (placement_.size.isValid() && !placement_.size.isEmpty())
            resize(placement_.size);
    }
}

void TMemDockableControlBar::SavePlacement()
{
    const QMainWindow* frame = FrameOf(*this);
    if (docked_ && frame) {
        placement_.location = isFloating() ? DockLocation::Floating : FromArea(frame->toolBarArea(this));
        // Both are screen coordinates. DockAt later compares them with those of other bars to find
        // the rows.
        placement_.position = isFloating() ? frameGeometry().topLeft() : mapToGlobal(QPoint(0, 0));
    } else {
        // A bar that is not docked is saved as hidden at the top edge; its last known position is
        // left in place.
        placement_.location = DockLocation::Top;
        placement_.shown = false;
    }
    placement_.size = size();
    TQuilletConfig::WriteString(section_, key_, placement_.ToText());
}

TMemHarbor::TMemHarbor(QMainWindow& frame) : QObject(&frame), frame_(frame)
{
    // The filter lets the harbour see the frame's close event. The frame is also the parent, so it
    // deletes the harbour with itself.
    frame.installEventFilter(this);
}

void TMemHarbor::Insert(TMemDockableControlBar* bar, DockLocation location, DockRelation relation,
                        TMemDockableControlBar* relative)
{
    // Listed before anything else, so that a hidden bar can still be saved and offered in the
    // dialog. After that a saved placement wins over the arguments, unless IgnoreToolBarPlacement
    // is set.
    bars_.emplace_back(bar);
    if (!bar->IsShown()) {
        bar->hide();
        return;
    }
    if (bar->HasPlacement() && !IgnoreToolBarPlacement) {
        DockAt(bar, bar->placement_.location, bar->placement_.position, true);
        return;
    }
    // A docked relative decides the edge, whatever location says.
    const Qt::ToolBarArea area = relative && relative->IsDocked() ? frame_.toolBarArea(relative) : ToArea(location);
    // Without a saved position a floating bar starts at the frame's top left corner. With a
    // relative it is docked instead.
    if (location == DockLocation::Floating && !relative) {
        DockAt(bar, DockLocation::Floating, frame_.mapToGlobal(QPoint(0, 0)));
        return;
    }
    // The break has to come before the bar, which then opens the new row.
    if (relation == DockRelation::Below)
        frame_.addToolBarBreak(area);
    frame_.addToolBar(area, bar);
    bar->docked_ = true;
    bar->show();
}

void TMemHarbor::Dock(TMemDockableControlBar* bar)
{
    // Uses the placement last read or saved, as Remove does not note where the bar stood.
    DockAt(bar, bar->placement_.location, bar->placement_.position);
}

void TMemHarbor::DockAt(TMemDockableControlBar* bar, DockLocation location, const QPoint& position, bool restoring)
{
    const Qt::ToolBarArea area = ToArea(location);
    if (location != DockLocation::Floating) {
        // Bars of one edge keep their rows: a bar that stood further out than the last one starts a new row.
        const bool horizontal = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
        // Searched from the end, so the bar is compared only with the last listed one that is
        // docked on the same edge.
        for (auto it = bars_.rbegin(); it != bars_.rend(); ++it) {
            TMemDockableControlBar* other = *it;
            if (!other || other == bar || !other->IsDocked() || other->isFloating() ||
                frame_.toolBarArea(other) != area)
                continue;
            // Bars that are being brought back have not been laid out yet, so they are compared where they were.
            const bool saved = restoring && other->HasPlacement();
            const QPoint otherAt = saved ? other->placement_.position : other->mapToGlobal(QPoint(0, 0));
            const QSize otherSize = saved ? other->placement_.size : other->size();
            const int row = horizontal ? position.y() - otherAt.y() : position.x() - otherAt.x();
            const int depth = horizontal ? otherSize.height() : otherSize.width();
            // Half the other bar's depth is the limit. Next to a bar 28 high at y 40, a bar at y
            // 45 differs by 5 and stays in the row, and one at y 68 differs by 28 and starts a new
            // one. The minimum of 1 keeps bars at the same height together when the depth is 0.
            if (std::abs(row) >= std::max(1, depth / 2))
                frame_.addToolBarBreak(area);
            break;
        }
    }
    frame_.addToolBar(area, bar);
    bar->docked_ = true;
    if (location == DockLocation::Floating) {
        // These flags make the bar a window, which is what isFloating() reports. Changing them
        // hides the widget, so show() has to come after.
        bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        bar->move(position);
        if (bar->placement_.size.isValid() && !bar->placement_.size.isEmpty())
            bar->resize(bar->placement_.size);
    }
    bar->show();
}

void TMemHarbor::Remove(TMemDockableControlBar* bar)
{
    frame_.removeToolBar(bar);
    // Makes the next save write the bar as hidden. The bar stays in the list, and Dock can bring
    // it back.
    bar->docked_ = false;
    bar->hide();
}

void TMemHarbor::SavePlacements()
{
    for (TMemDockableControlBar* bar : bars_) {
        if (bar)
            bar->SavePlacement();
    }
}

bool TMemHarbor::eventFilter(QObject* watched, QEvent* event)
{
    // A frame that closes minimised keeps the placements of the last save.
    if (watched == &frame_ && event->type() == QEvent::Close && !frame_.isMinimized())
        SavePlacements();
    return QObject::eventFilter(watched, event);
}

void ShowToolBarDialog(TMemHarbor& harbour)
{
    TEasyDialog dialog(&harbour.GetFrame(), "Tool Bars");
    auto* list = new QListWidget(&dialog);
    SetControlId(*list, kBarList);
    list->setObjectName(QStringLiteral("bars"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(dialog.MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
    dialog.SetHelpTopic(kToolBarsHelpTopic);
    // Null entries are skipped in both lists, so the index of a bar here is also its row in the
    // box; harbour.GetBars() could be out of step with it.
    std::vector<TMemDockableControlBar*> bars;
    for (TMemDockableControlBar* bar : harbour.GetBars()) {
        if (!bar)
            continue;
        bars.push_back(bar);
        auto* item = new QListWidgetItem(bar->windowTitle(), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A bar counts as shown only when it is both wanted and visible.
        item->setCheckState(bar->IsShown() && bar->isVisible() ? Qt::Checked : Qt::Unchecked);
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (size_t index = 0; index < bars.size(); ++index) {
        TMemDockableControlBar* bar = bars[index];
        const bool checked = list->item(static_cast<int>(index))->checkState() == Qt::Checked;
        // Only a difference between the tick and the screen is acted on, so bars left as they were
        // keep their place.
        if (!bar->isVisible() && checked)
            harbour.Dock(bar);
        else if (bar->isVisible() && !checked)
            harbour.Remove(bar);
        bar->SetShown(checked);
    }
}

TDTDockableControlBar::TDTDockableControlBar(std::string_view section, std::string_view key, QWidget* parent,
                                             std::string_view title)
    : TMemDockableControlBar(section, key, parent, title)
{
    // Without this Qt sends the bar no drag events at all.
    setAcceptDrops(true);
}

void TDTDockableControlBar::AddDropTarget(Command id)
{
    dropTargets_.push_back(id);
}

Command TDTDockableControlBar::DropTargetAt(const QPoint& at) const
{
    for (const Command id : dropTargets_) {
        QAction* action = TCommandActions::Get().Action(id);
        // A command whose action has no button on this bar gives no widget and is passed over. The
        // point and the button's geometry are both in the bar's coordinates.
        if (const QWidget* button = widgetForAction(action); button && button->geometry().contains(at))
            return id;
    }
    return Command::None;
}

namespace {

/// The window of this program that the messages come from; null for a drag from another program. Where the platform
/// carries out no drags itself, the list box drags on its own and the event names no source, but its data does.
QWidget* DragSourceWindow(const QDropEvent& event)
{
    if (auto* source = qobject_cast<QWidget*>(event.source()))
        return source;
    const auto* data = qobject_cast<const TMessageDragData*>(event.mimeData());
    return data ? data->GetListWindow() : nullptr;
}

} // namespace

void TDTDockableControlBar::dragEnterEvent(QDragEnterEvent* event)
{
    // Taken anywhere on the bar, not just over a target: Qt sends move events only to a widget
    // that accepted the enter event, and dragMoveEvent then checks the button.
    if (DragSourceWindow(*event) && event->mimeData()->hasFormat(kMessageDragMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDTDockableControlBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (DragSourceWindow(*event) && event->mimeData()->hasFormat(kMessageDragMimeType) &&
        DropTargetAt(event->position().toPoint()) != Command::None)
        event->acceptProposedAction();
    else
        event->ignore();
}

// The command goes to the window the messages were dragged from, not to the bar. The result is
// false, and nothing is dispatched, when no target lies at the point or the source is null.
bool TDTDockableControlBar::DropMessages(const QPoint& at, QWidget* source)
{
    const Command id = DropTargetAt(at);
    if (id == Command::None || !source)
        return false;
    DispatchCommand(id, source);
    return true;
}

void TDTDockableControlBar::dropEvent(QDropEvent* event)
{
    // Only messages dragged from a window of this program are taken.
    if (event->mimeData()->hasFormat(kMessageDragMimeType) &&
        DropMessages(event->position().toPoint(), DragSourceWindow(*event)))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace quillet
