/*
 * Shows a tree in a drop-down list by flattening it: Rebuild() walks the items in pre-order and
 * stores each item's address as the data of one row. Painting goes the other way, from the row
 * number through GetItemAt() back to the item, which draws itself with PaintRow(). The rows hold
 * bare pointers into the tree that root_ owns, so Rebuild() has to run after items are added or
 * removed, before the rows are used again. The list stays empty until SetupWindow() runs, at the
 * latest when the box is first shown.
 */
#include "fhtool/ui/tree_combo_box.h"

#include "platform/qt_text.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace quillet {
namespace {

constexpr int kRowPadding = 3;
constexpr int kImagePadding = 4;

class TTreeComboDelegate : public QStyledItemDelegate {
public:
    explicit TTreeComboDelegate(TTreeComboBox& box) : QStyledItemDelegate(&box), box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TTreeItem* item = box_.GetItemAt(index.row());
        if (!item)
            return;
        TTreeRowPaint paint;
        paint.painter = painter;
        paint.option = option;
        paint.widget = option.widget;
        paint.indent = box_.GetIndent();
        // With all three off, TextLeft() adds no extra column, so a level 0 row starts at the left
        // edge.
        paint.linesAtRoot = paint.buttons = paint.lines = false;
        paint.images = box_.GetImages().IsEmpty() ? nullptr : &box_.GetImages();
        paint.fontHeight = box_.fontMetrics().height();
        painter->save();
        // GetRowHeight() measures the box's font, so the rows must be painted in that same font.
        painter->setFont(box_.font());
        item->PaintRow(paint);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const override
    {
        return {option.rect.width(), box_.GetRowHeight()};
    }

private:
    TTreeComboBox& box_;
};

TTreeItem* ItemOf(TRowModel::TItemData data)
{
    return reinterpret_cast<TTreeItem*>(data); // NOLINT(performance-no-int-to-ptr): a row's data is its item
}

} // namespace

TTreeComboBox::TTreeComboBox(QWidget* parent, std::unique_ptr<TTreeItem> root, TTreeImages images)
    : QComboBox(parent), root_(std::move(root)), rows_(new TRowModel(this)), images_(std::move(images))
{
    rows_->SetCellData([this](int row, int /*column*/, int role) -> QVariant {
        const TTreeItem* item = GetItemAt(row);
        if (!item)
            return {};
        // The delegate paints the rows from the items themselves; these roles serve the closed box
        // and assistive tools.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return ToQ(item->GetText());
        const int image = item->GetImage(false);
        if (role == Qt::DecorationRole && image >= 0 && image < static_cast<int>(images_.icons.size()))
            return images_.icons[static_cast<size_t>(image)];
        return {};
    });
    setModel(rows_);
    setItemDelegate(new TTreeComboDelegate(*this));
    if (!images_.IsEmpty())
        setIconSize(images_.size);
    connect(this, &QComboBox::activated, this, [this] { Q_EMIT SelectionChanged(); });
}

void TTreeComboBox::SetupWindow()
{
    if (setUp_)
        return;
    setUp_ = true;
    Rebuild();
}

void TTreeComboBox::Rebuild()
{
    setUpdatesEnabled(false);
    rows_->Reset();
    std::vector<TRowModel::TItemData> rows;
    const auto walk = [&rows](const auto& self, TTreeItem& item) -> void {
        for (const auto& child : item.GetChildren()) {
            rows.push_back(reinterpret_cast<TRowModel::TItemData>(child.get()));
            // The flag makes GetImage() choose the selected image for a parent, which fits a list
            // where its children are in view.
            if (child->HasChildren())
                child->Expand(TTreeItem::kItemOnly);
            self(self, *child);
        }
    };
    walk(walk, *root_);
    rows_->Append(rows);
    setUpdatesEnabled(true);
}

TTreeItem* TTreeComboBox::GetItemAt(int row) const
{
    return row < 0 || row >= GetCount() ? nullptr : ItemOf(rows_->At(row));
}

// Accepts -1, which clears the choice. setCurrentIndex() does not emit activated(), so the signal
// is sent here, even when the row was current already.
void TTreeComboBox::SelectRow(int row)
{
    if (row < -1 || row >= GetCount())
        return;
    setCurrentIndex(row);
    Q_EMIT SelectionChanged();
}

int TTreeComboBox::GetRowHeight() const
{
    // With pictures 16 high and a font 15 high, the candidates are 16 + 4 = 20 and 15 + 2 * 3 =
    // 21, so the row is 21 high.
    const int image = images_.IsEmpty() ? 0 : images_.size.height() + kImagePadding;
    return std::max(image, fontMetrics().height() + 2 * kRowPadding);
}

int TTreeComboBox::GetIndent() const
{
    const int levels = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
    return std::max(levels, images_.IsEmpty() ? 0 : images_.size.width() + kImagePadding);
}

void TTreeComboBox::showEvent(QShowEvent* event)
{
    SetupWindow();
    QComboBox::showEvent(event);
}

} // namespace quillet
