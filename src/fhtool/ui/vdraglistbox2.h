#pragma once

#include "fhtool/ui/drag_start.h"
#include "fhtool/ui/tool_bars.h"
#include "fhtool/ui/vlistbox2.h"

#include <QMimeData>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

namespace quillet {

/// The messages being dragged out of a message list: their record ids, and the window that lists them.
class TMessageDragData : public QMimeData {
    Q_OBJECT

public:
    /// The record numbers in decimal, separated by blanks.
    static constexpr const char* kFormat = kMessageDragMimeType;

    TMessageDragData(QWidget* listWindow, const std::vector<int32_t>& ids);

    QWidget* GetListWindow() const { return listWindow_; }
    /// The ids carried by any drag in this format; empty for another drag.
    static std::vector<int32_t> GetRecordIds(const QMimeData& data);

private:
    QPointer<QWidget> listWindow_;
};

/// The message list's box: several messages are selected with Ctrl and Shift and dragged onto any window that
/// takes them (the cabinet tree and the cabinet buttons of tool bars do), and a click in the second column asks for
/// the message's attachments.
class TVDragListBox2 : public TVListBox2 {
    Q_OBJECT

public:
    explicit TVDragListBox2(QWidget* parent = nullptr, TVDB2* source = nullptr, bool withHeader = true);
    ~TVDragListBox2() override;

    bool IsDragging() const { return drag_ != nullptr; }

    /// The box whose row is being painted, so that a source may fit its texts to that box's font; null outside
    /// painting.
    static TVDragListBox2* GetBoxBeingPainted() { return beingPainted_; }

    /// The row at a point of the viewport; past the last row when the point lies below it.
    int RowFromPoint(QPoint point) const;

    void DrawCell(QPainter& painter, int row, int column, const QRect& cell, bool selected, bool focused) override;

Q_SIGNALS:
    /// A press and release on the second column of one row.
    void AttachmentsRequested(int32_t id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Left of it lie the first two columns, which select as a plain list does.
    int MessageAreaLeft() const;
    int ContentX(QPoint point) const;
    void PressOnMessages(QMouseEvent* event);
    void RightPress(QPoint point);
    void EndPress();

    // Dragging the selected messages: the window under the mouse that takes drops hears of it as of any drag.
    void StartDrag();
    void RunPlatformDrag(const std::vector<int32_t>& ids);
    QWidget* DropWindowAt(QPoint global) const;
    void FollowDrag(QPoint global, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void LeaveTarget();
    void EndDrag(bool drop);

    struct TDrag {
        std::unique_ptr<TMessageDragData> data;
        QPointer<QWidget> target;
        bool entered = false;
        /// Whether the target took the drag at the last move.
        bool accepted = false;
        QPoint at;
        bool tracking = false;
    };

    static inline TVDragListBox2* beingPainted_ = nullptr;

    bool pressing_ = false;
    bool pressInSecondColumn_ = false;
    int pressedRow_ = -1;
    /// A click on one of several selected rows selects it alone only when no drag follows.
    int deferredRow_ = -1;
    TDragStart dragStart_;
    std::unique_ptr<TDrag> drag_;
};

} // namespace quillet
