#include "fhtool/ui/tree_list_box.h"

#include "fhtool/ui/tree_tool_tip.h"
#include "platform/qt_text.h"
#include "platform/text.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>

namespace quillet {
namespace {

/// Room above and below the text of a row.
constexpr int kRowPadding = 3;
constexpr int kImagePadding = 4;

TTreeItem* ItemOf(TRowModel::TItemData data)
{
    return reinterpret_cast<TTreeItem*>(data);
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

constexpr std::array kCommandTexts{"&Expand", "Expand &down", "&Collapse", "Collapse &up"};

size_t SlotOf(TreeCommand command)
{
    return static_cast<size_t>(static_cast<int>(command) - static_cast<int>(TreeCommand::Expand));
}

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
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setMouseTracking(true);
    MeasureRows();
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!IsChangingQuietly()) {
            UpdateCommands();
            Q_EMIT SelectionChanged();
        }
    });
    for (const TreeCommand command :
         {TreeCommand::Expand, TreeCommand::ExpandDown, TreeCommand::Collapse, TreeCommand::CollapseUp}) {
        auto* action = new QAction(QString::fromUtf8(kCommandTexts[SlotOf(command)]), this);
        action->setData(static_cast<int>(command));
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        commands_[SlotOf(command)] = action;
    }
    UpdateCommands();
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
        InsertVisibleChildren(*root_, -1);
        setUpdatesEnabled(true);
    }
    lastUnderMouse_ = nullptr;
    UpdateCommands();
}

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
    return current.isValid() && selectionModel()->isSelected(current) ? current.row() : -1;
}

void TTreeListBox::SetCurrentQuietly(int row, bool scrollIntoView)
{
    if (row < 0 || row >= GetCount())
        return;
    const TQuietly quietly(*this);
    selectionModel()->setCurrentIndex(rows_->index(row, 0), QItemSelectionModel::ClearAndSelect);
    if (scrollIntoView)
        scrollTo(rows_->index(row, 0));
}

void TTreeListBox::SelectRow(int row)
{
    if (row < 0 || row >= GetCount())
        return;
    SetCurrentQuietly(row);
    UpdateCommands();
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
    item.Expand(TTreeItem::kItemOnly);
    const int added = InsertVisibleChildren(item, row);
    viewport()->update(GetItemRect(row));
    // Show the new rows, unless that would push the item itself out at the top.
    const int visible = (viewport()->height() + 1) / std::max(1, rowHeight_);
    const int top = GetTopIndex();
    if (added >= top + visible - row)
        SetTopIndex(std::min(row, row + added - visible + 1));
    UpdateCommands();
    return added;
}

void TTreeListBox::CollapseRows(TTreeItem& item, int row)
{
    item.Collapse(TTreeItem::kItemOnly);
    int end = row + 1;
    while (end < GetCount() && GetItemAt(end)->IsDescendantOf(item))
        ++end;
    {
        const TQuietly quietly(*this);
        rows_->RemoveRange(row + 1, end - row - 1);
    }
    viewport()->update(GetItemRect(row));
    UpdateCommands();
}

void TTreeListBox::CollapseAll()
{
    int row = 0;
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

bool TTreeListBox::ExpandCurrent(bool collapseIfExpanded, bool moveToChild)
{
    const int row = GetCurrentRow();
    TTreeItem* item = GetItemAt(row);
    if (!item)
        return false;
    if (item->HasChildren() && item->IsExpanded()) {
        if (collapseIfExpanded)
            CollapseRows(*item, row);
        return true;
    }
    if (item->HasChildren()) {
        ExpandItem(*item, row);
        if (!moveToChild)
            return false;
        SelectRow(row + 1);
        return true;
    }
    if (!item->IsToggleItem())
        return false;
    if (item->GetToggleState())
        item->ClearToggle();
    else
        item->SetToggle();
    viewport()->update(GetItemRect(row));
    return true;
}

bool TTreeListBox::ShowExpandMenu(QPoint at)
{
    UpdateCommands();
    QMenu menu(this);
    for (QAction* action : commands_)
        menu.addAction(action);
    menu.exec(at);
    return true;
}

QAction& TTreeListBox::GetCommand(TreeCommand command) const
{
    return *commands_[SlotOf(command)];
}

bool TTreeListBox::IsCommandEnabled(TreeCommand command) const
{
    const TTreeItem* item = GetCurrentItem();
    if (!item || !item->HasChildren())
        return false;
    const auto& children = item->GetChildren();
    const bool deeper =
        std::any_of(children.begin(), children.end(), [](const auto& child) { return child->HasChildren(); });
    switch (command) {
    case TreeCommand::Expand: return !item->IsExpanded();
    case TreeCommand::Collapse: return item->IsExpanded();
    case TreeCommand::ExpandDown: return deeper && !item->IsExpandedTo(TTreeItem::kWholeSubtree);
    case TreeCommand::CollapseUp: return deeper && !item->IsCollapsedTo(TTreeItem::kWholeSubtree);
    }
    return false;
}

void TTreeListBox::RunCommand(TreeCommand command)
{
    const int row = GetCurrentRow();
    TTreeItem* item = GetItemAt(row);
    if (!item || !IsCommandEnabled(command))
        return;
    switch (command) {
    case TreeCommand::Expand: ExpandItem(*item, row); break;
    case TreeCommand::ExpandDown:
        CollapseRows(*item, row);
        item->Expand(TTreeItem::kWholeSubtree);
        ExpandItem(*item, row);
        break;
    case TreeCommand::Collapse: CollapseRows(*item, row); break;
    case TreeCommand::CollapseUp:
        item->Collapse(TTreeItem::kWholeSubtree);
        CollapseRows(*item, row);
        break;
    }
}

void TTreeListBox::UpdateCommands()
{
    for (QAction* action : commands_) {
        if (action)
            action->setEnabled(IsCommandEnabled(static_cast<TreeCommand>(action->data().toInt())));
    }
}

bool TTreeListBox::PressDefaultButton()
{
    QWidget* top = window();
    if (top == this)
        return false;
    for (QDialogButtonBox* buttons : top->findChildren<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok); ok && ok->isEnabled()) {
            ok->click();
            return true;
        }
    }
    for (QPushButton* button : top->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

void TTreeListBox::HideTip()
{
    if (TTreeViewToolTip* tip = TTreeViewToolTip::GetShared(); tip && lastUnderMouse_)
        tip->Hide();
}

void TTreeListBox::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    SetupWindow();
}

void TTreeListBox::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!ExpandCurrent(true, true) && !PressDefaultButton())
            event->ignore();
        return;
    case Qt::Key_Space: ExpandCurrent(true, false); return;
    case Qt::Key_Left:
    case Qt::Key_Minus:
        if (ctrl)
            CollapseAll();
        else
            CollapseToParent();
        return;
    case Qt::Key_Right:
    case Qt::Key_Plus: ExpandCurrent(false, true); return;
    default: break;
    }
    const QString typed = event->text();
    if (!ctrl && typed.size() == 1 && typed[0].isPrint() && event->key() != Qt::Key_Delete) {
        SelectByLetter(typed[0]);
        return;
    }
    QListView::keyPressEvent(event);
}

void TTreeListBox::CollapseToParent()
{
    const int row = GetCurrentRow();
    const TTreeItem* item = GetItemAt(row);
    if (!item)
        return;
    for (int above = row - 1; above >= 0; --above) {
        if (GetItemAt(above) == item->GetParent()) {
            CollapseRows(*GetItemAt(above), above);
            SelectRow(above);
            return;
        }
    }
}

void TTreeListBox::SelectByLetter(QChar letter)
{
    // Only letters count; anything else typed is ignored.
    const char16_t code = letter.unicode();
    if (code > 0x7F || !IsAsciiLetter(static_cast<char>(code)))
        return;
    const QChar wanted = letter.toUpper();
    const int selected = GetCurrentRow();
    if (selected >= 0) {
        for (int step = 1; step < GetCount(); ++step) {
            const int row = (selected + step) % GetCount();
            const QString text = ToQ(GetItemAt(row)->GetText());
            if (!text.isEmpty() && text[0].toUpper() == wanted) {
                SelectRow(row);
                return;
            }
        }
    }
    QApplication::beep();
}

void TTreeListBox::focusInEvent(QFocusEvent* event)
{
    const TQuietly quietly(*this);
    QListView::focusInEvent(event);
}

void TTreeListBox::mousePressEvent(QMouseEvent* event)
{
    int row = -1;
    const int area = HitTest(event->position().toPoint(), row);
    if (area == kOutside) {
        QApplication::beep();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    HideTip();
    if (event->button() == Qt::RightButton) {
        if (area != kOnNoRow)
            SelectRow(row);
        return;
    }
    if (event->button() != Qt::LeftButton || area == kOnNoRow || area == kOnRow)
        return;
    SelectRow(row);
    if (area == kOnButton || (area == kOnImage && GetItemAt(row)->IsToggleItem()))
        ExpandCurrent(true, false);
}

void TTreeListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && GetItemRect(GetCurrentRow()).contains(event->position().toPoint())) {
        if (!ExpandCurrent(true, false))
            PressDefaultButton();
        return;
    }
    mousePressEvent(event);
}

void TTreeListBox::mouseMoveEvent(QMouseEvent* event)
{
    int row = -1;
    const int area = HitTest(event->position().toPoint(), row);
    const TTreeItem* item = GetItemAt(row);
    const bool clickable = area == kOnButton || (area == kOnImage && item && item->IsToggleItem());
    viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (area != kOnNoRow && area != kOutside && item && item != lastUnderMouse_)
        ShowTipFor(row);
    lastUnderMouse_ = item;
}

void TTreeListBox::ShowTipFor(int row)
{
    TTreeViewToolTip* tip = TTreeViewToolTip::GetShared();
    const TTreeItem* item = GetItemAt(row);
    if (!tip || !item)
        return;
    const QRect local = GetItemRect(row);
    const QRect screen(viewport()->mapToGlobal(local.topLeft()), local.size());
    int x = screen.left() + item->TextLeft(MakeRowPaint(nullptr, QStyleOptionViewItem()), false);
    const bool truncated = x + item->TextRoom(fontMetrics()) >= screen.right();
    if (tipsOnlyWhenTruncated_ && !truncated) {
        tip->Hide();
        return;
    }
    x = std::min(x, screen.right() - 2);
    tip->SetPlacement(screen, QPoint(x, screen.top()), font());
    tip->SetTipText(ToQ(item->GetText()));
}

void TTreeListBox::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Texts are shortened to the width.
    viewport()->update();
}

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

void TTreeListBox::MeasureRows()
{
    const int styleIndent = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
    indent_ = std::max(styleIndent, images_.IsEmpty() ? 0 : images_.size.width() + kImagePadding);
    const int imageHeight = images_.IsEmpty() ? 0 : images_.size.height() + kImagePadding;
    rowHeight_ = std::max(imageHeight, fontMetrics().height() + 2 * kRowPadding);
}

} // namespace quillet
