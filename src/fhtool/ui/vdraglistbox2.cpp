/*
 * Lets the user drag selected messages out of the list, and keeps clicks on the first two columns
 * apart from presses on the message area. A press there sets pressing_ and may arm dragStart_; a
 * move far enough starts the drag, and EndPress clears the state. Where the platform runs drags,
 * QDrag does the work. Elsewhere drag_ holds the drag, and the mouse handlers send enter, move,
 * leave and drop events to the windows themselves. While drag_ is set, moves, the left button's
 * release and Escape belong to the drag.
 */
#include "fhtool/ui/vdraglistbox2.h"

#include "platform/text.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace quillet {
namespace {

/// Record numbers in decimal, separated by blanks.
QByteArray EncodeIds(const std::vector<int32_t>& ids)
{
    std::vector<std::string> numbers;
    numbers.reserve(ids.size());
    for (const int32_t id : ids)
        numbers.push_back(std::to_string(id));
    // The numbers 3, 17 and 42 become "3 17 42", the form that GetRecordIds splits again.
    return QByteArray::fromStdString(Join(numbers, " "));
}

/// Headless platforms carry out no drags: there the box delivers the drag's events to its own windows itself.
bool PlatformRunsDrags()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

constexpr Qt::DropActions kDropActions = Qt::MoveAction | Qt::CopyAction;

} // namespace

TMessageDragData::TMessageDragData(QWidget* listWindow, const std::vector<int32_t>& ids) : listWindow_(listWindow)
{
    setData(kFormat, EncodeIds(ids));
}

std::vector<int32_t> TMessageDragData::GetRecordIds(const QMimeData& data)
{
    const std::string numbers = data.data(kFormat).toStdString();
    std::vector<int32_t> ids;
    for (const std::string_view number : SplitTokens(numbers, " ")) {
        // Zero and negative numbers are left out, so the result can be shorter than the list in
        // the data.
        if (const int32_t id = ParseInt(number); id > 0)
            ids.push_back(id);
    }
    return ids;
}

TVDragListBox2::TVDragListBox2(QWidget* parent, TVDB2* source, bool withHeader) : TVListBox2(parent, source, withHeader)
{
}

TVDragListBox2::~TVDragListBox2()
{
    // StartDrag pushed an override cursor for the whole application; a box that goes away in
    // mid-drag has to take it back.
    if (drag_)
        QApplication::restoreOverrideCursor();
}

int TVDragListBox2::RowFromPoint(QPoint point) const
{
    // With rows 20 high and row 3 on top, y 50 gives 50 / 20 + 3 = 5. The result is not limited to
    // the list: below the last row it is GetCount() or more, so callers check it. The lower bound
    // of 1 prevents a division by zero.
    return point.y() / std::max(1, GetItemHeight()) + GetTopIndex();
}

void TVDragListBox2::DrawCell(QPainter& painter, int row, int column, const QRect& cell, bool selected, bool focused)
{
    // Set only while the base class draws this one cell, and null again afterwards.
    beingPainted_ = this;
    TVListBox2::DrawCell(painter, row, column, cell, selected, focused);
    beingPainted_ = nullptr;
}

int TVDragListBox2::MessageAreaLeft() const
{
    return GetColumnWidth(0) + GetColumnWidth(1);
}

int TVDragListBox2::ContentX(QPoint point) const
{
    // Column widths count from the left end of the content, so the scroll offset is added before
    // comparing. With columns of 20 and 30 and a scroll of 15, a click at x 40 becomes 55 and lies
    // in the message area, which starts at 50.
    return point.x() + horizontalScrollBar()->value();
}

void TVDragListBox2::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        RightPress(point);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        TVListBox2::mousePressEvent(event);
        return;
    }
    const int x = ContentX(point);
    if (x < MessageAreaLeft()) {
        TVListBox2::mousePressEvent(event);
        // Remembered for the release, which decides whether the press was a click on the second
        // column.
        pressInSecondColumn_ = x > GetColumnWidth(0);
        pressedRow_ = RowFromPoint(point);
        return;
    }
    PressOnMessages(event);
}

void TVDragListBox2::PressOnMessages(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
    const int row = RowFromPoint(point);
    // Set before the row is checked, so a press below the last row is also ended by its release.
    pressing_ = true;
    deferredRow_ = -1;
    if (row >= GetCount())
        return;
    if (event->modifiers() & Qt::ControlModifier) {
        SetCaretIndex(row, true);
        SetRowSelected(row, !IsRowSelected(row));
        NotifyCurrentChanged();
    } else if (event->modifiers() & Qt::ShiftModifier) {
        // Selects every row between the caret and the clicked one, in either direction, and clears
        // none: with the caret on 7, a click on 4 adds 4 to 7. The caret then moves to 4, where
        // the next range starts. Without a caret only the clicked row is added.
        const int caret = GetCaretIndex() >= 0 ? GetCaretIndex() : row;
        for (int between = std::min(caret, row); between <= std::max(caret, row); ++between)
            SetRowSelected(between, true);
        SetCaretIndex(row, true);
        NotifyCurrentChanged();
    } else {
        // A plain press on one of several selected rows may be the start of dragging them all, so
        // reducing the selection to this row waits for the release.
        if (GetSelCount() > 1 && IsRowSelected(row))
            deferredRow_ = row;
        else
            SetCurrentRow(row);
        // Only a plain press arms the drag; the Ctrl and Shift branches just change the selection.
        dragStart_.Press(point);
    }
}

void TVDragListBox2::mouseMoveEvent(QMouseEvent* event)
{
    if (drag_) {
        // A release that never reached the box ends the drag without a drop.
        if (!(event->buttons() & Qt::LeftButton))
            EndDrag(false);
        else
            FollowDrag(event->globalPosition().toPoint(), event->buttons(), event->modifiers());
        return;
    }
    if (!pressing_) {
        TVListBox2::mouseMoveEvent(event);
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && dragStart_.Moved(event->position().toPoint())) {
        StartDrag();
        if (drag_)
            FollowDrag(event->globalPosition().toPoint(), event->buttons(), event->modifiers());
    }
}

void TVDragListBox2::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (drag_ && event->button() == Qt::LeftButton) {
        // Brings the target and position up to the point of release before dropping. The released
        // button is already missing from buttons(), so it is added again for the receiving window.
        FollowDrag(event->globalPosition().toPoint(), event->buttons() | Qt::LeftButton, event->modifiers());
        EndDrag(true);
        return;
    }
    if (pressing_) {
        if (event->button() == Qt::LeftButton) {
            // No drag came of the press, so the selection put off in PressOnMessages is made now.
            if (deferredRow_ >= 0)
                SetCurrentRow(deferredRow_);
            EndPress();
        }
        return;
    }
    TVListBox2::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int row = RowFromPoint(point);
    // The press must have been in the second column and the release on the same row; sliding to
    // another row asks for nothing.
    if (pressInSecondColumn_ && ContentX(point) > GetColumnWidth(0) && row == pressedRow_ && row < GetCount())
        Q_EMIT AttachmentsRequested(GetRecordIdAt(row));
    pressedRow_ = -1;
}

void TVDragListBox2::keyPressEvent(QKeyEvent* event)
{
    if (drag_ && event->key() == Qt::Key_Escape) {
        EndDrag(false);
        return;
    }
    if (pressing_ && event->key() == Qt::Key_Escape) {
        // Escape gives up the drag before it starts, but the press stays open until the button is
        // released. The put-off selection is made now, and clearing deferredRow_ keeps the release
        // from making it again.
        dragStart_.Cancel();
        if (deferredRow_ >= 0)
            SetCurrentRow(deferredRow_);
        deferredRow_ = -1;
        return;
    }
    TVListBox2::keyPressEvent(event);
}

void TVDragListBox2::RightPress(QPoint point)
{
    // A right click on a selected row keeps the whole selection for the menu that follows.
    if (const int row = RowFromPoint(point); row >= 0 && row < GetCount() && !IsRowSelected(row))
        SetCurrentRow(row);
}

void TVDragListBox2::StartDrag()
{
    // The drag takes the whole selection, so the release must no longer reduce it to one row.
    deferredRow_ = -1;
    std::vector<int32_t> ids;
    if (GetSelectedRecordIds(ids) == 0) {
        EndPress();
        return;
    }
    if (PlatformRunsDrags()) {
        RunPlatformDrag(ids);
        return;
    }
    drag_ = std::make_unique<TDrag>();
    // The data lives as long as drag_, because the events sent to the windows only point to it.
    drag_->data = std::make_unique<TMessageDragData>(parentWidget(), ids);
    drag_->tracking = viewport()->hasMouseTracking();
    // Moves without a button then reach the box too, and tell it of a release that went elsewhere.
    viewport()->setMouseTracking(true);
    // Pushed once per drag; FollowDrag merely changes it, and EndDrag or the destructor pops it.
    QApplication::setOverrideCursor(Qt::ForbiddenCursor);
}

void TVDragListBox2::RunPlatformDrag(const std::vector<int32_t>& ids)
{
    // exec runs its own event loop, in which the box may be destroyed, so members are touched
    // afterwards only if it still exists.
    const QPointer<TVDragListBox2> alive(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(new TMessageDragData(parentWidget(), ids));
    // The picture is the visible part of the caret's row, with the hot spot where the mouse is on
    // it. A caret row scrolled out of view gives no picture.
    const QRect row = GetItemRect(GetCaretIndex()).intersected(viewport()->rect());
    if (!row.isEmpty()) {
        drag->setPixmap(viewport()->grab(row));
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - row.topLeft());
    }
    drag->exec(kDropActions, Qt::MoveAction);
    if (alive)
        EndPress();
}

// Climbs from the widget under the point to the nearest one that accepts drops; null when there is
// none.
QWidget* TVDragListBox2::DropWindowAt(QPoint global) const
{
    QWidget* window = QApplication::widgetAt(global);
    while (window && !window->acceptDrops())
        window = window->parentWidget();
    return window;
}

void TVDragListBox2::FollowDrag(QPoint global, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QWidget* window = DropWindowAt(global);
    // A window that refused the enter event stays the target too, so it is not asked again at
    // every move, but it gets no move events.
    if (window != drag_->target) {
        LeaveTarget();
        if (window) {
            drag_->target = window;
            QDragEnterEvent enter(window->mapFromGlobal(global), kDropActions, drag_->data.get(), buttons, modifiers);
            QCoreApplication::sendEvent(window, &enter);
            drag_->entered = enter.isAccepted();
        }
    }
    drag_->accepted = false;
    if (window && drag_->entered) {
        QDragMoveEvent move(window->mapFromGlobal(global), kDropActions, drag_->data.get(), buttons, modifiers);
        // The move goes out accepted, so a window refuses this position by ignoring the event.
        move.accept();
        QCoreApplication::sendEvent(window, &move);
        drag_->accepted = move.isAccepted();
        // EndDrag drops at this point, the last one for which the target was asked.
        drag_->at = global;
    }
    QApplication::changeOverrideCursor(drag_->accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TVDragListBox2::LeaveTarget()
{
    // A window that refused the enter event is sent no leave event.
    if (drag_->target && drag_->entered) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(drag_->target, &leave);
    }
    drag_->target = nullptr;
    drag_->entered = false;
    drag_->accepted = false;
}

void TVDragListBox2::EndDrag(bool drop)
{
    const QPointer<TVDragListBox2> alive(this);
    QApplication::restoreOverrideCursor();
    // A window gets either the drop or, when the drag is cancelled or the position refused, a
    // leave event. The handler of the drop may destroy the box, hence the check of alive before
    // the state is reset.
    if (drop && drag_->target && drag_->accepted) {
        QWidget* target = drag_->target;
        QDropEvent event(target->mapFromGlobal(drag_->at), kDropActions, drag_->data.get(),
                         QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
        QCoreApplication::sendEvent(target, &event);
    } else {
        LeaveTarget();
    }
    if (alive) {
        viewport()->setMouseTracking(drag_->tracking);
        drag_.reset();
        EndPress();
    }
}

void TVDragListBox2::EndPress()
{
    pressing_ = false;
    deferredRow_ = -1;
    dragStart_.Cancel();
}

} // namespace quillet
