/*
 * Serves a flat list of item values to Qt views, with column titles and icons held beside it. Each
 * change to the number of rows or columns stands between the matching begin and end calls, which
 * views need to keep their indexes and selection valid. Only the item value and the headers come
 * from the model itself; what a cell shows is asked from cellData_.
 */
#include "fhtool/ui/row_model.h"

#include <algorithm>

namespace quillet {

int TRowModel::Find(TItemData data) const
{
    const auto at = std::find(rows_.begin(), rows_.end(), data);
    return at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin());
}

void TRowModel::Insert(int row, TItemData data)
{
    // A row out of range is clamped: with 5 rows, 9 appends and -1 inserts at the front.
    row = std::clamp(row, 0, GetCount());
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, data);
    endInsertRows();
}

void TRowModel::InsertRange(int row, std::span<const TItemData> data)
{
    if (data.empty())
        return;
    row = std::clamp(row, 0, GetCount());
    // The last row is inclusive: 4 items at row 3 announce rows 3 to 6.
    beginInsertRows({}, row, row + static_cast<int>(data.size()) - 1);
    rows_.insert(rows_.begin() + row, data.begin(), data.end());
    endInsertRows();
}

void TRowModel::RemoveRange(int row, int count)
{
    // Cuts the count to the rows present: 5 from row 8 of 10 becomes 2. A row past the end gives 0
    // or less and nothing happens.
    count = std::min(count, GetCount() - row);
    if (row < 0 || count <= 0)
        return;
    beginRemoveRows({}, row, row + count - 1);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    endRemoveRows();
}

// Only the rows go; the columns keep their titles and icons.
void TRowModel::Reset()
{
    beginResetModel();
    rows_.clear();
    rows_.shrink_to_fit();
    endResetModel();
}

void TRowModel::InsertColumn(int index)
{
    if (index < 0 || index > columns_)
        index = columns_;
    beginInsertColumns({}, index, index);
    ++columns_;
    // titles_ and icons_ must grow with columns_, since headerData() checks only the size of
    // titles_ before it indexes either.
    titles_.insert(titles_.begin() + index, QString());
    icons_.insert(icons_.begin() + index, QIcon());
    endInsertColumns();
}

int TRowModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : GetCount();
}

int TRowModel::columnCount(const QModelIndex& parent) const
{
    // A list without columns still shows its rows, in one cell each.
    return parent.isValid() ? 0 : std::max(columns_, 1);
}

QVariant TRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= GetCount())
        return {};
    if (role == kItemDataRole)
        return QVariant::fromValue<qlonglong>(At(index.row()));
    return cellData_ ? cellData_(index.row(), index.column(), role) : QVariant();
}

QVariant TRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(titles_.size()))
        return {};
    if (role == Qt::DisplayRole)
        return titles_[static_cast<size_t>(section)];
    if (role == Qt::DecorationRole && !icons_[static_cast<size_t>(section)].isNull())
        return icons_[static_cast<size_t>(section)];
    return {};
}

bool TRowModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(titles_.size()))
        return false;
    if (role == Qt::DisplayRole)
        titles_[static_cast<size_t>(section)] = value.toString();
    else if (role == Qt::DecorationRole)
        icons_[static_cast<size_t>(section)] = value.value<QIcon>();
    else
        return false;
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TRowModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

} // namespace quillet
