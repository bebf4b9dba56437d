#pragma once

#include "fhtool/ui/drag_start.h"
#include "fhtool/ui/record_notices.h"
#include "fhtool/ui/tree_list_box.h"
#include "services/serial_table.h"

#include <QTimer>

#include <cstdint>
#include <string>

namespace quillet {

/// A tree item that stands for a record of a serial table.
class TTBTreeItem : public TTreeItem {
public:
    explicit TTBTreeItem(int32_t recordId, std::string text = {}, int image = kNoImage, int selectedImage = kNoImage,
                         bool toggleItem = false)
        : TTreeItem(std::move(text), image, selectedImage, toggleItem), recordId_(recordId)
    {
    }

    int32_t GetRecordId() const { return recordId_; }

private:
    int32_t recordId_;
};

/// A tree list box whose items are the tree records of a serial table, each under the item of its parent record.
/// It follows the store's notices, lets the user move an item onto another by dragging it (as its first child or
/// as its next sibling), and writes order, nesting and expanded state back into the records when asked.
class TTBTreeListBox : public TTreeListBox {
    Q_OBJECT

public:
    /// The table stays the caller's.
    TTBTreeListBox(QWidget* parent, TSerialStreamTable& table, std::unique_ptr<TTBTreeItem> root, bool showLines = true,
                   TTreeImages images = {}, bool tipsOnlyWhenTruncated = true);
    ~TTBTreeListBox() override;

    TSerialStreamTable& GetTable() const { return table_; }
    /// Set once the user has moved an item; the owner saves the table and clears it.
    bool IsMoved() const { return moved_; }
    void SetMoved(bool moved) { moved_ = moved; }

    /// Whether a record gets an item.
    virtual bool AcceptsRecord(const TTreeSerialStreamRecord& /*record*/) const { return true; }
    /// Builds all items and rows from the table again, keeping the scroll position, caret and selection.
    virtual void Reload();
    /// A negative row means the caret row; -1 when there is no such item.
    virtual int32_t GetRecordIdAt(int row) const;
    /// The row's record id right-aligned in the width.
    virtual std::string FormatRecordId(int row, int width) const;
    virtual int32_t GetCurrentRecordId() const;
    /// -1 when none, or for an id of 0 or less.
    virtual int RowOfRecordId(int32_t id) const;
    /// Writes each item's place (its number in pre-order), parent and expanded state into its record.
    virtual bool StoreTree();

    /// A negative row means the caret row; null when none.
    TTBTreeItem* GetRecordItemAt(int row) const;
    /// The table's tree record for the row; null when none.
    TTreeSerialStreamRecord* GetRecordAt(int row) const;
    TTBTreeItem* FindItemById(int32_t id) const;
    /// Makes the record's item as the last child of its parent record's item, or at the top level.
    void AddRecordItem(const TTreeSerialStreamRecord& record);
    /// Builds the rows from the items again, keeping the scroll position, caret and selection.
    void RefreshRows();

    // The store's notices.
    int32_t OnRecordAdded(int32_t id);
    int32_t OnRecordChanged(int32_t id);
    int32_t OnRecordRemoved(int32_t id);
    int32_t OnRefresh();
    int32_t OnReload();
    int32_t HandleNotice(const TNotice& notice);
    void ListenForNotices(Audience audience);

    bool IsDragMoving() const { return dragging_ != nullptr; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TRecordNoticeHandlers NoticeHandlers();
    TTreeSerialStreamRecord* FindTreeRecord(int32_t id) const;
    void BeginDragMove();
    void FollowDragMove(QPoint point);
    void EndDragMove(bool drop);
    void MoveItem(TTBTreeItem& item, TTBTreeItem& target, bool asChild);

    static inline bool anyDragMove_ = false;

    TSerialStreamTable& table_;
    bool moved_ = false;

    TDragStart dragStart_;
    int pressedRow_ = -1;
    TTBTreeItem* dragging_ = nullptr;
    TTBTreeItem* target_ = nullptr;
    bool asChild_ = false;
    int lastTargetRow_ = -1;
    QPoint lastPoint_;
    QTimer poll_;
};

} // namespace quillet
