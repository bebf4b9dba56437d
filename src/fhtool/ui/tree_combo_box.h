#pragma once

#include "fhtool/ui/row_model.h"
#include "fhtool/ui/tree_item.h"

#include <QComboBox>

#include <memory>

namespace quillet {

/// A drop-down list for choosing one item of a tree: every item, at its level's indentation with its picture,
/// without lines or buttons.
class TTreeComboBox : public QComboBox {
    Q_OBJECT

public:
    /// The root is invisible; the rows are all items below it in pre-order.
    TTreeComboBox(QWidget* parent, std::unique_ptr<TTreeItem> root, TTreeImages images = {});

    /// Builds the rows, once; showing the box does it.
    void SetupWindow();
    /// Builds the rows again from the items; every item with children counts as expanded.
    void Rebuild();

    TTreeItem& GetRoot() const { return *root_; }
    int GetCount() const { return rows_->GetCount(); }
    /// Null for a row outside the list.
    TTreeItem* GetItemAt(int row) const;
    TTreeItem* GetCurrentItem() const { return GetItemAt(currentIndex()); }
    /// Selects the row and tells of it as if the user had.
    void SelectRow(int row);

    int GetRowHeight() const;
    int GetIndent() const;
    const TTreeImages& GetImages() const { return images_; }

Q_SIGNALS:
    void SelectionChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TTreeItem> root_;
    TRowModel* rows_;
    TTreeImages images_;
    bool setUp_ = false;
};

} // namespace quillet
