/*
 * Shows a list with columns whose cells the box paints itself, on top of a Qt tree view. The row
 * model holds one value for each row and the headers; for painting, the view calls TCellDelegate,
 * which draws the background in the style's manner and then calls DrawCell. The wanted column
 * widths are kept in widths_ apart from the header, because a single column is stretched over the
 * row and its real width then says nothing about the wanted one. Methods that change the caret,
 * selection or rows from code hold a TQuietly guard while they do so.
 */
#include "fhtool/ui/col_list_box.h"

#include "fhtool/ui/window_helpers.h"
#include "platform/qt_text.h"
#include "platform/text.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace quillet {
namespace {

constexpr int kTextInset = 4;
/// Room above and below the text of a row.
constexpr int kRowPadding = 3;

/// Paints the background and focus of a cell in the style's manner and leaves its contents to the box.
class TCellDelegate : public QStyledItemDelegate {
public:
    // The box is also the parent, so Qt deletes the delegate with it and the reference stays valid
    // for the delegate's life.
    explicit TCellDelegate(TColListBox& box) : QStyledItemDelegate(&box), box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        // Cleared after initStyleOption, which fills it from the model; otherwise the style would
        // draw text under that of DrawCell.
        cell.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = option.state & QStyle::State_HasFocus;
        const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        // Saving and restoring keeps whatever DrawCell does to the font, pen or clip from reaching
        // the next cell.
        painter->save();
        painter->setFont(box_.font());
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // Intersecting keeps the clip already set and confines the drawing to this cell, so long
        // contents cannot spill into a neighbour.
        painter->setClipRect(option.rect, Qt::IntersectClip);
        box_.DrawCell(*painter, index.row(), index.column(), option.rect, selected, focused);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const override
    {
        // A font 16 pixels high gives rows of 22. The height depends on the font alone, which the
        // uniform row heights set by the box require.
        return {option.rect.width(), box_.fontMetrics().height() + 2 * kRowPadding};
    }

private:
    TColListBox& box_;
};

} // namespace

TColListBox::TColListBox(QWidget* parent, bool withHeader) : QTreeView(parent), rows_(new TRowModel(this))
{
    // The model answers only the accessibility role, since the visible contents come from
    // DrawCell.
    rows_->SetCellData([this](int row, int column, int role) {
        return role == Qt::AccessibleTextRole ? QVariant(CellText(row, column)) : QVariant();
    });
    setModel(rows_);
    setItemDelegate(new TCellDelegate(*this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // The view measures one row and uses its height for all, which keeps long lists quick.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollMode(ScrollPerPixel);
    header()->setVisible(withHeader);
    header()->setSectionsMovable(false);
    header()->setHighlightSections(false);
    // Lets columns become far narrower than the style's usual minimum.
    header()->setMinimumSectionSize(1);
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int /*old*/, int width) {
        // The user's widths, not those that a single stretched column takes.
        if (GetColumnCount() > 1 && column < GetColumnCount())
            widths_[static_cast<size_t>(column)] = width;
    });
    UpdateLayoutOfColumns();
}

void TColListBox::InsertColumn(int width, int index, std::string_view title)
{
    // An index outside the present columns appends: with three columns, both -1 and 7 become 3.
    if (index < 0 || index >= GetColumnCount())
        index = GetColumnCount();
    // The width goes in before the model's column, so that the resize handler finds an entry if
    // the header reports sizes during the insertion.
    widths_.insert(widths_.begin() + index, width);
    rows_->InsertColumn(index);
    rows_->setHeaderData(index, Qt::Horizontal, ToQ(title), Qt::DisplayRole);
    UpdateLayoutOfColumns();
}

void TColListBox::SetColumnIcon(int index, const QIcon& icon)
{
    rows_->setHeaderData(index, Qt::Horizontal, icon, Qt::DecorationRole);
}

int TColListBox::SetColumnWidth(int index, int width)
{
    if (index < 0 || index >= GetColumnCount())
        return 0;
    widths_[static_cast<size_t>(index)] = width;
    // A single column only has its width noted; UpdateLayoutOfColumns applies it once there is a
    // second one.
    if (GetColumnCount() > 1)
        header()->resizeSection(index, width);
    return width;
}

int TColListBox::GetColumnWidth(int index) const
{
    return index < 0 || index >= GetColumnCount() ? 0 : widths_[static_cast<size_t>(index)];
}

std::string TColListBox::GetColumnWidthsText() const
{
    std::vector<std::string> widths;
    widths.reserve(static_cast<size_t>(std::max(GetColumnCount(), 0)));
    // Widths are written one higher, so 80 and 0 become "81 1". A hidden column thus stays apart
    // from the numbers that SetColumnWidthsText passes over.
    for (int i = 0; i < GetColumnCount(); ++i)
        widths.push_back(std::to_string(GetColumnWidth(i) + 1));
    return Join(widths, " ");
}

void TColListBox::SetColumnWidthsText(std::string_view text)
{
    int column = 0;
    for (const std::string_view number : SplitTokens(text, " ")) {
        if (column >= GetColumnCount())
            break;
        // A number that is not positive is skipped without using up a column: "81 0 121" sets the
        // first two columns to 80 and 120. Columns beyond the last number keep their widths.
        if (const int value = ParseInt(number); value > 0)
            SetColumnWidth(column++, value - 1);
    }
    viewport()->update();
}

std::string TColListBox::FitTextWithEllipsis(std::string_view text, int width) const
{
    return quillet::FitTextWithEllipsis(text, fontMetrics(), width);
}

TColListBox::TItemData TColListBox::GetItemData(int row) const
{
    // The 0 for a row out of range looks the same as a row whose data is 0.
    return row < 0 || row >= GetCount() ? 0 : rows_->At(row);
}

int TColListBox::AddRow(TItemData data)
{
    rows_->Append(std::span(&data, 1));
    return GetCount() - 1;
}

void TColListBox::InsertRow(int row, TItemData data)
{
    // A negative row appends.
    rows_->Insert(row < 0 ? GetCount() : row, data);
}

void TColListBox::DeleteRow(int row)
{
    // The guard lasts until the method ends, so it spans the changes that Qt makes to the current
    // row and selection when a row goes.
    const TQuietly quietly(*this);
    rows_->Remove(row);
}

void TColListBox::ResetContent()
{
    const TQuietly quietly(*this);
    rows_->Reset();
}

int TColListBox::GetCaretIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : kNoRow;
}

void TColListBox::SetCaretIndex(int row, bool scrollIntoView)
{
    if (row < 0 || row >= GetCount())
        return;
    const TQuietly quietly(*this);
    // NoUpdate moves the caret alone; the selected rows stay as they are.
    selectionModel()->setCurrentIndex(IndexOf(row), QItemSelectionModel::NoUpdate);
    if (scrollIntoView)
        scrollTo(IndexOf(row));
}

bool TColListBox::IsRowSelected(int row) const
{
    return row >= 0 && row < GetCount() && selectionModel()->isRowSelected(row, {});
}

void TColListBox::SetRowSelected(int row, bool selected)
{
    if (row < 0 || row >= GetCount())
        return;
    const TQuietly quietly(*this);
    const auto command = selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    // The Rows flag extends the change to all columns, without which isRowSelected would not see
    // the row as selected. Going through the selection model adds to the rows already selected, as
    // the view's single selection mode governs only the user's input.
    selectionModel()->select(IndexOf(row), command | QItemSelectionModel::Rows);
}

int TColListBox::GetSelCount() const
{
    return static_cast<int>(GetSelectedRows().size());
}

std::vector<int> TColListBox::GetSelectedRows() const
{
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    // The ranges come in no promised order and may cover a row twice. Sorting brings equal rows
    // together, which unique needs: ranges 5 to 6 and 2 to 2 give 2, 5, 6.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TColListBox::GetTopIndex() const
{
    const QModelIndex top = indexAt(QPoint(0, 0));
    // An empty list gives 0 as well, so the result need not be an existing row.
    return top.isValid() ? top.row() : 0;
}

void TColListBox::SetTopIndex(int row)
{
    // Near the end of the list the row may stay lower, because the view cannot scroll past its
    // last row.
    if (row >= 0 && row < GetCount())
        scrollTo(IndexOf(row), PositionAtTop);
}

QRect TColListBox::GetItemRect(int row) const
{
    if (row < 0 || row >= GetCount())
        return {};
    const QRect cell = visualRect(IndexOf(row));
    // Covers the full row from the left edge, including the blank part to the right of the last
    // column, or all the columns when they are wider than the view.
    return {0, cell.top(), std::max(viewport()->width(), header()->length()), cell.height()};
}

int TColListBox::GetItemHeight() const
{
    // Works without any rows, because TCellDelegate ignores the index and takes the height from
    // the box's font.
    return itemDelegate()->sizeHint(QStyleOptionViewItem(), {}).height();
}

int TColListBox::RowAt(QPoint point) const
{
    const QModelIndex index = indexAt(point);
    // A point below the last row gives kNoRow.
    return index.isValid() ? index.row() : kNoRow;
}

void TColListBox::DrawCell(QPainter& painter, int row, int column, const QRect& cell, bool /*selected*/,
                           bool /*focused*/)
{
    DrawCellText(painter, cell, Format("Item %d, Col %d", row, column));
}

QString TColListBox::CellText(int row, int column) const
{
    // The model hands this to assistive tools, which cannot read what DrawCell paints, so both
    // have to say the same.
    return ToQ(Format("Item %d, Col %d", row, column));
}

void TColListBox::DrawCellText(QPainter& painter, const QRect& cell, std::string_view text) const
{
    // A cell 100 pixels wide leaves 92 for the text.
    const QRect room = cell.adjusted(kTextInset, 0, -kTextInset, 0);
    // Measured with the painter's font rather than the box's, so the text still fits when the
    // caller has set another font for the cell.
    const std::string shown = quillet::FitTextWithEllipsis(text, painter.fontMetrics(), room.width());
    painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ToQ(shown));
}

void TColListBox::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Rows take their height from the font: let the view measure them again.
        scheduleDelayedItemsLayout();
        viewport()->update();
    }
}

void TColListBox::UpdateLayoutOfColumns()
{
    // A single column, or none, spans the row; more keep their widths and leave the rest of the row blank.
    header()->setStretchLastSection(GetColumnCount() <= 1);
    // Stretching has been switched off by now, so the last column takes its own width as well. A
    // single column is skipped because the header stretches it anyway.
    if (GetColumnCount() > 1) {
        for (int column = 0; column < GetColumnCount(); ++column)
            header()->resizeSection(column, widths_[static_cast<size_t>(column)]);
    }
}

QModelIndex TColListBox::IndexOf(int row) const
{
    // The first column's index stands for the whole row.
    return rows_->index(row, 0);
}

} // namespace quillet
