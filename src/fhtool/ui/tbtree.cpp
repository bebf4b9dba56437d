/*
 * Fills a tree box from the records of a serial table and keeps it in step with the notices about
 * them. Reload builds the items from the records, RefreshRows only builds the rows from the items
 * that are there, and StoreTree carries order, nesting and expanded state back into the records.
 * Items and records are tied only by the record id, which is looked up again at each use. An item
 * below a collapsed one exists without a row, so looking up an item and looking up a row can give
 * different answers.
 */
#include "fhtool/ui/tbtree.h"

#include "platform/text.h"

#include <algorithm>

namespace quillet {
namespace {

/// How often a running drag-move looks at the mouse, and so scrolls by a row while it is above or below the box.
constexpr int kDragPollMs = 60;

} // namespace

TTBTreeListBox::TTBTreeListBox(QWidget* parent, TSerialStreamTable& table, std::unique_ptr<TTBTreeItem> root,
                               bool showLines, TTreeImages images, bool tipsOnlyWhenTruncated)
    : TTreeListBox(parent, std::move(root), showLines, std::move(images), tipsOnlyWhenTruncated), table_(table)
{
    poll_.setInterval(kDragPollMs);
    // The last point is followed again at each tick, so the box goes on scrolling while the mouse
    // is held still outside it.
    connect(&poll_, &QTimer::timeout, this, [this] { FollowDragMove(lastPoint_); });
}

TTBTreeListBox::~TTBTreeListBox()
{
    // A running move holds the application's override cursor and the flag shared by all boxes;
    // ending it gives both back.
    if (dragging_)
        EndDragMove(false);
}

TTreeSerialStreamRecord* TTBTreeListBox::FindTreeRecord(int32_t id) const
{
    // Null for an unknown id and also for a record that is not a tree record.
    return dynamic_cast<TTreeSerialStreamRecord*>(table_.Find(id));
}

void TTBTreeListBox::Reload()
{
    // The move points at items that are deleted below, so it has to end first.
    if (dragging_)
        EndDragMove(false);
    const int caret = currentIndex().isValid() ? currentIndex().row() : -1;
    const int selected = GetCurrentRow();
    const int top = GetTopIndex();
    {
        // The rows go before the items they stand for are deleted.
        const TQuietly quietly(*this);
        Rows().Reset();
    }
    GetRoot().DeleteChildren();
    std::vector<const TTreeSerialStreamRecord*> records;
    records.reserve(table_.GetCount());
    for (const TSerialStreamRecord& record : table_) {
        const auto* tree = dynamic_cast<const TTreeSerialStreamRecord*>(&record);
        if (tree && AcceptsRecord(*tree))
            records.push_back(tree);
    }
    // StoreTree numbers a parent before its children, so in this order the parent's item is
    // already there when a child looks for it. A child sorted before its parent would land at the
    // top level. Records with equal values keep the order of the table.
    std::stable_sort(records.begin(), records.end(),
                     [](const auto* a, const auto* b) { return a->GetValue() < b->GetValue(); });
    for (const TTreeSerialStreamRecord* record : records)
        AddRecordItem(*record);
    Rebuild();
    SetTopIndex(top);
    // Fewer rows may come back than there were: a caret on row 7 goes to row 4 when five rows are
    // left.
    if (caret >= 0)
        SetCurrentQuietly(std::min(caret, GetCount() - 1));
    if (selected < 0)
        selectionModel()->clearSelection();
}

void TTBTreeListBox::AddRecordItem(const TTreeSerialStreamRecord& record)
{
    TTreeItem* parent = FindItemById(record.GetParentID());
    if (!parent)
        parent = &GetRoot();
    auto& item = parent->Emplace<TTBTreeItem>(record.GetID(), record.GetName(), record.GetTreeImage(),
                                              record.GetTreeSelectedImage());
    if (record.IsExpanded())
        item.Expand(TTreeItem::kItemOnly);
    else
        item.Collapse(TTreeItem::kItemOnly);
}

void TTBTreeListBox::RefreshRows()
{
    const int caret = currentIndex().isValid() ? currentIndex().row() : -1;
    const int selected = GetCurrentRow();
    const int top = GetTopIndex();
    Rebuild();
    SetTopIndex(top);
    if (caret >= 0)
        SetCurrentQuietly(std::min(caret, GetCount() - 1));
    if (selected < 0) {
        const TQuietly quietly(*this);
        selectionModel()->clearSelection();
    }
}

TTBTreeItem* TTBTreeListBox::GetRecordItemAt(int row) const
{
    if (row < 0)
        row = currentIndex().isValid() ? currentIndex().row() : -1;
    return dynamic_cast<TTBTreeItem*>(GetItemAt(row));
}

int32_t TTBTreeListBox::GetRecordIdAt(int row) const
{
    const TTBTreeItem* item = GetRecordItemAt(row);
    return item ? item->GetRecordId() : -1;
}

std::string TTBTreeListBox::FormatRecordId(int row, int width) const
{
    // The width is a minimum: id 42 in width 5 gets three spaces in front, and a longer id is not
    // cut.
    return Format("%*u", width, static_cast<unsigned>(GetRecordIdAt(row)));
}

int32_t TTBTreeListBox::GetCurrentRecordId() const
{
    const int row = GetCurrentRow();
    return row < 0 ? -1 : GetRecordIdAt(row);
}

int TTBTreeListBox::RowOfRecordId(int32_t id) const
{
    if (id <= 0)
        return -1;
    // Only rows are searched, so a record whose item lies below a collapsed one gives -1 although
    // FindItemById finds it.
    for (int row = 0; row < GetCount(); ++row) {
        if (GetRecordIdAt(row) == id)
            return row;
    }
    return -1;
}

TTreeSerialStreamRecord* TTBTreeListBox::GetRecordAt(int row) const
{
    const int32_t id = GetRecordIdAt(row);
    return id > 0 ? FindTreeRecord(id) : nullptr;
}

TTBTreeItem* TTBTreeListBox::FindItemById(int32_t id) const
{
    // A lambda cannot name itself, so it is handed to itself for the recursion. It goes depth
    // first and never tests the root itself.
    const auto find = [id](const auto& self, const TTreeItem& item) -> TTBTreeItem* {
        for (const auto& child : item.GetChildren()) {
            auto* tree = dynamic_cast<TTBTreeItem*>(child.get());
            if (tree && tree->GetRecordId() == id)
                return tree;
            if (TTBTreeItem* below = self(self, *child))
                return below;
        }
        return nullptr;
    };
    return find(find, GetRoot());
}

bool TTBTreeListBox::StoreTree()
{
    int32_t place = 0;
    const auto store = [&](const auto& self, const TTreeItem& item) -> void {
        for (const auto& child : item.GetChildren()) {
            // Counted for every item, with or without a record. A with the children B and C,
            // followed by D, gives A 1, B 2, C 3 and D 4.
            ++place;
            const auto* tree = dynamic_cast<const TTBTreeItem*>(child.get());
            if (TTreeSerialStreamRecord* record = tree ? FindTreeRecord(tree->GetRecordId()) : nullptr) {
                record->SetValue(place);
                record->SetExpanded(child->IsExpandedTo(TTreeItem::kItemOnly));
                // The root is a record item too, so a top-level record gets the root's id as its
                // parent. AddRecordItem finds no item for that id below the root and puts the
                // record at the top level again.
                if (const auto* parent = dynamic_cast<const TTBTreeItem*>(&item))
                    record->SetParentID(parent->GetRecordId());
            }
            self(self, *child);
        }
    };
    store(store, GetRoot());
    return true;
}

int32_t TTBTreeListBox::OnRecordAdded(int32_t id)
{
    // The result is 1 when an item was made. A second notice for the same id finds the item and
    // changes nothing.
    const TTreeSerialStreamRecord* record = FindTreeRecord(id);
    // A box that leaves some records out leaves them out when they are new too.
    if (!record || FindItemById(id) || !AcceptsRecord(*record))
        return 0;
    const bool hadRows = GetCount() > 0;
    AddRecordItem(*record);
    if (!hadRows)
        Q_EMIT SelectionChanged();
    RefreshRows();
    return 1;
}

int32_t TTBTreeListBox::OnRecordChanged(int32_t id)
{
    const TTreeSerialStreamRecord* record = FindTreeRecord(id);
    TTBTreeItem* item = record ? FindItemById(id) : nullptr;
    if (!item)
        return 0;
    // Only the text is taken over here; a changed parent, place or image shows after the next
    // Reload.
    item->SetText(record->GetName());
    if (const int row = RowOfItem(item); row >= 0)
        viewport()->update(GetItemRect(row));
    return 1;
}

int32_t TTBTreeListBox::OnRecordRemoved(int32_t id)
{
    // Both are looked up because an item below a collapsed one has no row but must still go. The
    // rows are removed while the item is still in the tree, since the search for the end of its
    // branch asks for descendants. With the item on row 3 and two shown descendants, rows 3 to 5
    // go, and a caret that was on one of them moves to row 2.
    TTBTreeItem* item = FindItemById(id);
    const int row = RowOfRecordId(id);
    if (row >= 0) {
        const int caret = currentIndex().isValid() ? currentIndex().row() : -1;
        // The rows of the item's shown descendants go with its own.
        int end = row + 1;
        while (item && end < GetCount() && GetItemAt(end)->IsDescendantOf(*item))
            ++end;
        {
            const TQuietly quietly(*this);
            Rows().RemoveRange(row, end - row);
        }
        if (caret >= row && caret < end)
            SetCurrentQuietly(std::max(0, row - 1), false);
    }
    if (!item)
        return 0;
    if (item == dragging_ || item == target_ || (target_ && target_->IsDescendantOf(*item)))
        EndDragMove(false);
    ForgetItemUnderMouse();
    // Unlink hands over the ownership and nobody takes it here, so the item is deleted together
    // with its descendants.
    item->GetParent()->Unlink(*item);
    return 1;
}

int32_t TTBTreeListBox::OnRefresh()
{
    RefreshRows();
    return 0;
}

int32_t TTBTreeListBox::OnReload()
{
    // Reload keeps the caret by row number, which may belong to another record afterwards. The id
    // leads back to the same record if it still has a row.
    const int32_t selected = GetCurrentRecordId();
    Reload();
    if (const int row = RowOfRecordId(selected); selected > 0 && row >= 0)
        SetCurrentQuietly(row);
    return 0;
}

TRecordNoticeHandlers TTBTreeListBox::NoticeHandlers()
{
    // HandleNotice and ListenForNotices both use this set, so a notice has the same effect
    // whichever way it arrives.
    TRecordNoticeHandlers handlers;
    handlers.added = [this](int32_t id) { return OnRecordAdded(id); };
    handlers.changed = [this](int32_t id) { return OnRecordChanged(id); };
    handlers.removed = [this](int32_t id) { return OnRecordRemoved(id); };
    handlers.showAgain = [this] { return OnRefresh(); };
    handlers.reloaded = [this] { return OnReload(); };
    return handlers;
}

int32_t TTBTreeListBox::HandleNotice(const TNotice& notice)
{
    return DispatchRecordNotice(notice, NoticeHandlers());
}

void TTBTreeListBox::ListenForNotices(Audience audience)
{
    ListenForRecordNotices(*this, audience, NoticeHandlers());
}

} // namespace quillet
