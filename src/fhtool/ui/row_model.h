#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <cstdint>
#include <deque>
#include <functional>
#include <span>

namespace quillet {

/// The rows of a list box: one number for each row (a record id or an item's address) and no text. Rows are
/// added at either end in constant time, so a list can take rows from the top while it grows at the bottom.
class TRowModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using TItemData = intptr_t;
    static constexpr int kItemDataRole = Qt::UserRole + 1;
    /// What a cell shows for a role other than the item data; asked for only when something reads it.
    using TCellData = std::function<QVariant(int row, int column, int role)>;

    explicit TRowModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetCellData(TCellData cellData) { cellData_ = std::move(cellData); }

    int GetCount() const { return static_cast<int>(rows_.size()); }
    TItemData At(int row) const { return rows_[static_cast<size_t>(row)]; }
    /// The first row that carries the data, from row 0; -1 when none.
    int Find(TItemData data) const;

    void Insert(int row, TItemData data);
    void Append(std::span<const TItemData> data) { InsertRange(GetCount(), data); }
    void InsertRange(int row, std::span<const TItemData> data);
    void Remove(int row) { RemoveRange(row, 1); }
    void RemoveRange(int row, int count);
    void Reset();
    void SetAt(int row, TItemData data) { rows_[static_cast<size_t>(row)] = data; }

    int GetColumnCount() const { return columns_; }
    void InsertColumn(int index);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::deque<TItemData> rows_;
    std::deque<QString> titles_;
    std::deque<QIcon> icons_;
    int columns_ = 0;
    TCellData cellData_;
};

} // namespace quillet
