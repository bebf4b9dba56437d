/*
 * Shows the open part of a tree as a flat list: the rows are the items whose ancestors are
 * expanded, in pre-order, and each carries its item's address as data. SetupWindow() builds them
 * on the first show; later ExpandItem() and CollapseRows() set an item's flag and insert or remove
 * just the rows below it, so flags and rows have to change together. The items belong to root_,
 * not to the rows, and must outlive them. MakeRowPaint() gives painting and HitTest() the same
 * settings, so that clicks match what is drawn.
 */
#include "fhtool/ui/tree_list_box.h"

#include "platform/qt_text.h"
#include "services/ui/command_actions.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace quillet {
namespace {

/// Room above and below the text of a row.
constexpr int kRowPadding = 3;
constexpr int kImagePadding = 4;

TTreeItem* ItemOf(TRowModel::TItemData data)
{
    return reinterpret_cast<TTreeItem*>(data); // NOLINT(performance-no-int-to-ptr): a row's data is its item
}

TRowModel::TItemData DataOf(const TTreeItem* item)
{
    return reinterpret_cast<TRowModel::TItemData>(item);
}

class TTreeRowDelegate : public QStyledItemDelegate {
public:
    explicit TTreeRowDelegate(TTreeListBox& box) : QStyledItemDelegate(&box), box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (const TTreeItem* item = box_.GetItemAt(index.row())) {
            painter->save();
            painter->setFont(box_.font());
            item->PaintRow(box_.MakeRowPaint(painter, option));
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const override
    {
        // Rows take the box's width: a text that does not fit is cut, and the tip shows it whole.
        return {1, box_.GetRowHeight()};
    }

private:
    TTreeListBox& box_;
};

} // namespace

TTreeListBox::TTreeListBox(QWidget* parent, std::unique_ptr<TTreeItem> root, bool showLines, TTreeImages images,
                           bool tipsOnlyWhenTruncated)
    : QListView(parent),
      root_(std::move(root)),
      rows_(new TRowModel(this)),
      images_(std::move(images)),
      lines_(showLines),
      tipsOnlyWhenTruncated_(tipsOnlyWhenTruncated)
{
    rows_->SetCellData([this](int row, int /*column*/, int role) {
        const TTreeItem* item = GetItemAt(row);
        return role == Qt::AccessibleTextRole && item ? QVariant(ToQ(item->GetText())) : QVariant();
    });
    setModel(rows_);
    setItemDelegate(new TTreeRowDelegate(*this));
    // Lets the view take one row's size for them all, which holds because the size hint depends on
    // the box and not on the item.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setMouseTracking(true);
    MeasureRows();
    // setModel() gives the view a new selection model, so this connection has to be made after it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!IsChangingQuietly()) {
            RequestCommandUpdate();
            Q_EMIT SelectionChanged();
        }
    });
    for (const Command command :
         {Command::TreeExpand, Command::TreeExpandDown, Command::TreeCollapse, Command::TreeCollapseUp}) {
        commands_.Add(command, [this, command] { RunCommand(command); }).EnabledIf([this, command] {
            return IsCommandEnabled(command);
        });
    }
}

TTreeListBox::~TTreeListBox()
{
    HideTip();
}

void TTreeListBox::SetupWindow()
{
    if (setUp_)
        return;
    setUp_ = true;
    Rebuild();
}

void TTreeListBox::Rebuild()
{
    {
        const TQuietly quietly(*this);
        setUpdatesEnabled(false);
        rows_->Reset();
        root_->Expand(TTreeItem::kItemOnly);
        // The invisible root counts as row -1, which puts its first child on row 0.
        InsertVisibleChildren(*root_, -1);
        setUpdatesEnabled(true);
    }
    lastUnderMouse_ = nullptr;
    RequestCommandUpdate();
}

// Adds the rows under an item that sits on the given row and returns their number. If the item is
// on row 4 and has an open child with two leaves and then a closed child, four rows go in from row
// 5. The item's descendants must not have rows yet, as nothing here checks for them.
int TTreeListBox::InsertVisibleChildren(const TTreeItem& item, int row)
{
    std::vector<TRowModel::TItemData> shown;
    const auto walk = [&shown](const auto& self, const TTreeItem& parent) -> void {
        for (const auto& child : parent.GetChildren()) {
            shown.push_back(DataOf(child.get()));
            if (child->HasChildren() && child->IsExpanded())
                self(self, *child);
        }
    };
    walk(walk, item);
    rows_->InsertRange(row + 1, shown);
    return static_cast<int>(shown.size());
}

TTreeItem* TTreeListBox::GetItemAt(int row) const
{
    return row < 0 || row >= GetCount() ? nullptr : ItemOf(rows_->At(row));
}

int TTreeListBox::RowOfItem(const TTreeItem* item) const
{
    return item ? rows_->Find(DataOf(item)) : -1;
}

int TTreeListBox::GetCurrentRow() const
{
    const QModelIndex current = currentIndex();
    // A view's current index can exist without being selected; that counts as no current row.
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void TTreeListBox::SetCurrentQuietly(int row, bool scrollIntoView)
{
    if (row < 0 || row >= GetCount())
        return;
    const TQuietly quietly(*this);
    // ClearAndSelect moves the selection along with the current index, and GetCurrentRow() needs
    // both on the same row.
    selectionModel()->setCurrentIndex(rows_->index(row, 0), QItemSelectionModel::ClearAndSelect);
    if (scrollIntoView)
        scrollTo(rows_->index(row, 0));
}

void TTreeListBox::SelectRow(int row)
{
    if (row < 0 || row >= GetCount())
        return;
    SetCurrentQuietly(row);
    RequestCommandUpdate();
    // Sent here because the change above was made quietly; it goes out even when the row was
    // current already.
    Q_EMIT SelectionChanged();
}

int TTreeListBox::GetTopIndex() const
{
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void TTreeListBox::SetTopIndex(int row)
{
    if (row >= 0 && row < GetCount())
        scrollTo(rows_->index(row, 0), PositionAtTop);
}

QRect TTreeListBox::GetItemRect(int row) const
{
    return row < 0 || row >= GetCount() ? QRect() : visualRect(rows_->index(row, 0));
}

int TTreeListBox::ExpandItem(TTreeItem& item, int row)
{
    // Expand() is virtual and runs before the rows are collected, so children that an override
    // adds there get rows too.
    item.Expand(TTreeItem::kItemOnly);
    const int added = InsertVisibleChildren(item, row);
    viewport()->update(GetItemRect(row));
    // Show the new rows, unless that would push the item itself out at the top.
    const int visible = (viewport()->height() + 1) / std::max(1, rowHeight_);
    const int top = GetTopIndex();
    // The last new row is row + added, the last fully visible one top + visible - 1. With the item
    // on row 8, top 0 and 10 visible rows, 5 new rows end at row 13, so the top becomes min(8, 4)
    // = 4. With 12 new rows it is min(8, 11) = 8, and the item stays as the first row.
    if (added >= top + visible - row)
        SetTopIndex(std::min(row, row + added - visible + 1));
    RequestCommandUpdate();
    return added;
}

void TTreeListBox::CollapseRows(TTreeItem& item, int row)
{
    item.Collapse(TTreeItem::kItemOnly);
    // Pre-order keeps an item's descendants directly below it, so the first row that is not one
    // ends the range. For an item on row 2 with descendants on rows 3 to 5, end is 6 and three
    // rows go.
    int end = row + 1;
    while (end < GetCount() && GetItemAt(end)->IsDescendantOf(item))
        ++end;
    {
        // Removing rows can move the view's current index, which is not a choice by the user.
        const TQuietly quietly(*this);
        rows_->RemoveRange(row + 1, end - row - 1);
    }
    viewport()->update(GetItemRect(row));
    RequestCommandUpdate();
}

void TTreeListBox::CollapseAll()
{
    int row = 0;
    // Once a top item is collapsed it takes a single row, so the next one has moved up to directly
    // below it. This is why counting by one finds the right rows.
    for (const auto& top : root_->GetChildren())
        CollapseRows(*top, row++);
}

int TTreeListBox::RowAtPoint(QPoint point) const
{
    if (!viewport()->rect().contains(point))
        return -1;
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

TTreeRowPaint TTreeListBox::MakeRowPaint(QPainter* painter, const QStyleOptionViewItem& option) const
{
    TTreeRowPaint paint;
    paint.painter = painter;
    paint.option = option;
    paint.widget = this;
    paint.indent = indent_;
    paint.linesAtRoot = lines_;
    paint.buttons = lines_;
    paint.lines = lines_;
    paint.images = images_.IsEmpty() ? nullptr : &images_;
    paint.fontHeight = fontMetrics().height();
    return paint;
}

// Tests from left to right, using the columns that PaintRow() draws. With lines, an indent of 20
// and an item at level 2 with children and a picture, the button covers x from 40 to 59, the
// picture 60 to 79, and the text starts at 80. What is left of the row gives kOnRow.
int TTreeListBox::HitTest(QPoint point, int& row) const
{
    row = -1;
    if (!viewport()->rect().contains(point))
        return kOutside;
    row = RowAtPoint(point);
    const TTreeItem* item = GetItemAt(row);
    if (!item)
        return kOnNoRow;
    const TTreeRowPaint paint = MakeRowPaint(nullptr, QStyleOptionViewItem());
    const int x = point.x() - GetItemRect(row).left();
    const int level = item->GetLevel();
    const int buttonLeft = std::max(0, level - (paint.linesAtRoot ? 0 : 1)) * indent_;
    const bool hasButton = paint.buttons && item->HasChildren() && (level > 0 || paint.linesAtRoot);
    if (hasButton && x >= buttonLeft && x < buttonLeft + indent_)
        return kOnButton;
    const int textLeft = item->TextLeft(paint, false);
    const int image = item->GetImage(false);
    if (paint.images && image >= 0 && image < static_cast<int>(images_.icons.size()) && x >= textLeft - indent_ &&
        x < textLeft)
        return kOnImage;
    if (x >= textLeft && x < textLeft + item->TextRoom(fontMetrics()))
        return kOnText;
    return kOnRow;
}

void TTreeListBox::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    SetupWindow();
}

void TTreeListBox::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Texts are shortened to the width.
    viewport()->update();
}

// Items keep their first measured text width whatever the font, so the widths are reset here.
// MeasureRows() has to come before the layout, which asks the delegate for the row height.
void TTreeListBox::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        for (int row = 0; row < GetCount(); ++row)
            GetItemAt(row)->ResetTextWidth();
        MeasureRows();
        scheduleDelayedItemsLayout();
    }
}

// Indent and row height leave room for both text and pictures. With a style indent of 20, pictures
// of 24 by 24 and a font 16 high, the indent is max(20, 28) = 28 and the height max(28, 22) = 28.
void TTreeListBox::MeasureRows()
{
    const int styleIndent = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
    indent_ = std::max(styleIndent, images_.IsEmpty() ? 0 : images_.size.width() + kImagePadding);
    const int imageHeight = images_.IsEmpty() ? 0 : images_.size.height() + kImagePadding;
    rowHeight_ = std::max(imageHeight, fontMetrics().height() + 2 * kRowPadding);
}

} // namespace quillet
