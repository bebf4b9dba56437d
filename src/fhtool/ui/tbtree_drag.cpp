/*
 * Moves an item of the tree by dragging it with the left button. A press notes the row, enough
 * movement starts the move, and then mouse moves and the poll timer both call FollowDragMove,
 * which chooses the target that paintEvent marks. EndDragMove closes every move, with or without a
 * drop, and undoes what BeginDragMove set up: the timer, the override cursor and the flag that
 * lets only one box drag at a time. A drop changes the items and sets the moved flag, while the
 * records stay as they are until StoreTree.
 */
#include "fhtool/ui/tbtree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace quillet {

void TTBTreeListBox::mousePressEvent(QMouseEvent* event)
{
    TTreeListBox::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || anyDragMove_)
        return;
    const QPoint point = event->position().toPoint();
    pressedRow_ = RowAtPoint(point);
    if (pressedRow_ >= 0)
        dragStart_.Press(point);
}

void TTBTreeListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (dragging_) {
        // A release that never reached the box ends the move without a drop.
        if (!(event->buttons() & Qt::LeftButton))
            EndDragMove(false);
        else
            FollowDragMove(point);
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && dragStart_.Moved(point)) {
        BeginDragMove();
        // BeginDragMove refuses an item whose record may not move; the event then goes on as an
        // ordinary mouse move.
        if (dragging_) {
            FollowDragMove(point);
            return;
        }
    }
    TTreeListBox::mouseMoveEvent(event);
}

void TTBTreeListBox::mouseReleaseEvent(QMouseEvent* event)
{
    dragStart_.Cancel();
    if (dragging_ && event->button() == Qt::LeftButton) {
        // The target is chosen once more at the point of release, which may differ from the last
        // move seen.
        FollowDragMove(event->position().toPoint());
        EndDragMove(true);
        return;
    }
    TTreeListBox::mouseReleaseEvent(event);
}

void TTBTreeListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && (dragging_ || dragStart_.IsWaiting())) {
        dragStart_.Cancel();
        if (dragging_)
            EndDragMove(false);
        return;
    }
    TTreeListBox::keyPressEvent(event);
}

void TTBTreeListBox::BeginDragMove()
{
    TTBTreeItem* item = GetRecordItemAt(pressedRow_);
    const TTreeSerialStreamRecord* record = item ? FindTreeRecord(item->GetRecordId()) : nullptr;
    if (!record || !record->CanMove())
        return;
    HideTip();
    dragging_ = item;
    target_ = nullptr;
    lastTargetRow_ = -1;
    anyDragMove_ = true;
    QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    poll_.start();
}

void TTBTreeListBox::FollowDragMove(QPoint point)
{
    if (!dragging_)
        return;
    lastPoint_ = point;
    // Cleared at every call, so a release outside the box or over an unsuitable row drops nothing.
    target_ = nullptr;
    const QRect room = viewport()->rect();
    if (point.y() < room.top()) {
        // Each call scrolls one step. The timer alone makes about 16 a second at 60 ms, and mouse
        // moves add more.
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (point.y() > room.bottom()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    } else if (point.x() >= room.left() && point.x() <= room.right()) {
        int row = -1;
        const int area = HitTest(point, row);
        asChild_ = area == kOnText;
        if (row >= 0 && row != lastTargetRow_) {
            SetCurrentQuietly(row, false);
            lastTargetRow_ = row;
        }
        TTBTreeItem* item = GetRecordItemAt(row);
        const TTreeSerialStreamRecord* record = item ? FindTreeRecord(item->GetRecordId()) : nullptr;
        // An item cannot go to itself or below itself: the target would be taken out of the tree
        // along with it.
        if (row >= 0 && record && record->CanAdopt() && item != dragging_ && !item->IsDescendantOf(*dragging_))
            target_ = item;
    }
    QApplication::changeOverrideCursor(target_ ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    viewport()->update();
}

void TTBTreeListBox::EndDragMove(bool drop)
{
    // Kept in locals because the state is cleared before the move, so that rebuilding the rows and
    // painting no longer see a running drag.
    TTBTreeItem* item = dragging_;
    TTBTreeItem* target = drop ? target_ : nullptr;
    poll_.stop();
    QApplication::restoreOverrideCursor();
    anyDragMove_ = false;
    dragging_ = nullptr;
    target_ = nullptr;
    lastTargetRow_ = -1;
    if (target && target != item) {
        MoveItem(*item, *target, asChild_);
    } else if (item) {
        // Nothing moved: the caret goes back from the last place it was dragged over.
        SetCurrentQuietly(RowOfItem(item), false);
    }
    viewport()->update();
}

void TTBTreeListBox::MoveItem(TTBTreeItem& item, TTBTreeItem& target, bool asChild)
{
    moved_ = true;
    // Holds the item while it is in no list, so the reference stays good until the item is
    // inserted again.
    std::unique_ptr<TTreeItem> taken = item.GetParent()->Unlink(item);
    if (asChild) {
        target.PrependChild(std::move(taken));
        // A collapsed parent would hide the moved item and leave no row for the caret.
        target.Expand(TTreeItem::kItemOnly);
    } else {
        target.InsertAfter(std::move(taken));
    }
    RefreshRows();
    // The row is asked for only after the rebuild, since the move changes the row numbers.
    SetCurrentQuietly(RowOfItem(&item));
}

void TTBTreeListBox::paintEvent(QPaintEvent* event)
{
    TTreeListBox::paintEvent(event);
    if (!dragging_ || !target_)
        return;
    // Where the item would go: around the new parent's text, or as a line below the row it would follow.
    const QRect row = GetItemRect(RowOfItem(target_));
    // Nothing is marked when the target has no visible rectangle.
    if (row.isEmpty())
        return;
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Highlight), 2);
    painter.setPen(pen);
    const int left = row.left() + target_->TextLeft(MakeRowPaint(nullptr, QStyleOptionViewItem()), false);
    if (asChild_)
        painter.drawRoundedRect(QRect(left, row.top() + 1, target_->TextRoom(fontMetrics()), row.height() - 2), 3, 3);
    else
        painter.drawLine(left, row.bottom(), row.right(), row.bottom());
}

} // namespace quillet
