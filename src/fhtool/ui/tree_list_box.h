#pragma once

#include "fhtool/ui/row_model.h"
#include "fhtool/ui/tree_item.h"
#include "services/ui/command_table.h"

#include <QListView>

#include <memory>

namespace quillet {

/// Shows a tree of items as a list whose rows are the items one can see: every top-level item, and below an expanded
/// item its children. Each row has the tree's lines, a button for an item with children, a picture and the text.
class TTreeListBox : public QListView, public TCommandTarget {
    Q_OBJECT

public:
    /// Where a point lies, from `HitTest`.
    enum Area {
        kOnNoRow = 0,
        kOutside = 1,
        kOnButton = 0x100,
        kOnImage = 0x200,
        kOnText = 0x400,
        kOnRow = 0x800,
    };

    /// The root is invisible; its children are the top-level rows.
    TTreeListBox(QWidget* parent, std::unique_ptr<TTreeItem> root, bool showLines = true, TTreeImages images = {},
                 bool tipsOnlyWhenTruncated = true);
    ~TTreeListBox() override;

    /// Builds the rows, once; showing the box does it.
    void SetupWindow();
    /// Builds the rows again from the items.
    void Rebuild();

    TTreeItem& GetRoot() const { return *root_; }
    int GetCount() const { return rows_->GetCount(); }
    /// Null for a row outside the list.
    TTreeItem* GetItemAt(int row) const;
    /// -1 when none.
    int RowOfItem(const TTreeItem* item) const;
    /// The selected row, -1 when none.
    int GetCurrentRow() const;
    TTreeItem* GetCurrentItem() const { return GetItemAt(GetCurrentRow()); }
    /// Selects the row and tells of it as if the user had.
    void SelectRow(int row);
    int GetTopIndex() const;
    void SetTopIndex(int row);
    QRect GetItemRect(int row) const;
    int GetRowHeight() const { return rowHeight_; }
    int GetIndent() const { return indent_; }

    /// Shows the rows of the item's visible descendants below its row and scrolls them into view; gives how many.
    int ExpandItem(TTreeItem& item, int row);
    /// Hides the rows below the item's row; the items below keep their own expanded state.
    void CollapseRows(TTreeItem& item, int row);
    void CollapseAll();
    /// Where a point of the viewport lies, and on which row (-1 for none).
    int HitTest(QPoint point, int& row) const;
    int RowAtPoint(QPoint point) const;

    /// Enter, Space, Right and a click on the button: collapses an expanded item (when asked), expands a
    /// collapsed one and selects its first child (when asked), or switches a toggle item.
    virtual bool ExpandCurrent(bool collapseIfExpanded, bool moveToChild);
    /// The four commands on the current item as a pop-up menu at a point of the screen.
    bool ShowExpandMenu(QPoint at);
    bool IsCommandEnabled(Command command) const;
    void RunCommand(Command command);

    /// How a row is painted; without a painter, for measuring.
    TTreeRowPaint MakeRowPaint(QPainter* painter, const QStyleOptionViewItem& option) const;

Q_SIGNALS:
    /// The user, or `SelectRow`, selected another row.
    void SelectionChanged();

protected:
    TRowModel& Rows() const { return *rows_; }
    /// Clicks the default button of the box's window, as Enter on a leaf does in a dialog; false when none.
    bool PressDefaultButton();
    /// Hides the shared tip when it shows this box's item.
    void HideTip();
    /// The next move over any item considers a tip for it, as after the item under the mouse went away.
    void ForgetItemUnderMouse() { lastUnderMouse_ = nullptr; }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// The caret that the view puts on the first row when it gets the focus is not the user's choice.
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyboardSearch(const QString& /*search*/) override {}

    bool IsChangingQuietly() const { return quiet_ > 0; }
    class TQuietly {
    public:
        explicit TQuietly(TTreeListBox& box) : box_(box) { ++box_.quiet_; }
        ~TQuietly() { --box_.quiet_; }
        TQuietly(const TQuietly&) = delete;
        TQuietly& operator=(const TQuietly&) = delete;

    private:
        TTreeListBox& box_;
    };
    /// Makes the row the current and only selected one without telling of it.
    void SetCurrentQuietly(int row, bool scrollIntoView = true);

private:
    /// Adds the rows of the item's children (and theirs, where expanded) after the row; gives how many.
    int InsertVisibleChildren(const TTreeItem& item, int row);
    void SelectByLetter(QChar letter);
    void CollapseToParent();
    void MeasureRows();
    void ShowTipFor(int row);

    std::unique_ptr<TTreeItem> root_;
    TRowModel* rows_;
    TTreeImages images_;
    bool lines_;
    bool tipsOnlyWhenTruncated_;
    int indent_ = 0;
    int rowHeight_ = 0;
    bool setUp_ = false;
    int quiet_ = 0;
    const TTreeItem* lastUnderMouse_ = nullptr;
};

} // namespace quillet
