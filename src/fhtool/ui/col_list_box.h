#pragma once

#include "fhtool/ui/row_model.h"

#include <QTreeView>

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// A list box whose rows are divided into columns of given widths and painted cell by cell. The rows carry a
/// number each and no text; a derived box paints the cells from that number. The header above the columns is
/// optional and follows horizontal scrolling.
class TColListBox : public QTreeView {
    Q_OBJECT

public:
    using TItemData = TRowModel::TItemData;
    static constexpr int kNoRow = -1;

    explicit TColListBox(QWidget* parent = nullptr, bool withHeader = false);

    int GetColumnCount() const { return rows_->GetColumnCount(); }
    /// A column of the width, placed before the index; an index outside the columns appends.
    void InsertColumn(int width, int index = -1, std::string_view title = {});
    /// The picture that the column's header shows beside its title.
    void SetColumnIcon(int index, const QIcon& icon);
    /// The new width; 0, and nothing changes, outside the columns.
    int SetColumnWidth(int index, int width);
    /// 0 outside the columns.
    int GetColumnWidth(int index) const;
    /// Every width plus one, separated by blanks, as the window settings keep them: "19 226 65".
    std::string GetColumnWidthsText() const;
    /// Gives the numbers of such a text, less one, to the existing columns in turn; a number of 0 or less is
    /// skipped without using up a column.
    void SetColumnWidthsText(std::string_view text);

    /// The text, or its longest beginning that fits the pixel width together with "...", in this box's font.
    std::string FitTextWithEllipsis(std::string_view text, int width) const;

    // The rows.
    int GetCount() const { return rows_->GetCount(); }
    /// 0 for a row outside the list.
    TItemData GetItemData(int row) const;
    /// Gives the row, or -1.
    int AddRow(TItemData data);
    void InsertRow(int row, TItemData data);
    void DeleteRow(int row);
    void ResetContent();

    // The caret (the current row) and the selection; a row outside the list changes nothing.
    int GetCaretIndex() const;
    void SetCaretIndex(int row, bool scrollIntoView = false);
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);
    int GetSelCount() const;
    /// Ascending.
    std::vector<int> GetSelectedRows() const;
    int GetTopIndex() const;
    void SetTopIndex(int row);
    /// In the viewport's coordinates; empty for a row outside the list.
    QRect GetItemRect(int row) const;
    int GetItemHeight() const;
    /// The row under a point of the viewport, -1 when none.
    int RowAt(QPoint point) const;

    /// Paints one cell. `painter` has the box's font and the pen of the row's text colour.
    virtual void DrawCell(QPainter& painter, int row, int column, const QRect& cell, bool selected, bool focused);
    /// The text that the accessibility layer reads for a cell.
    virtual QString CellText(int row, int column) const;

    /// Writes a text in a cell the way the box writes its own: a little in from the left, centred vertically,
    /// shortened with "..." to the cell.
    void DrawCellText(QPainter& painter, const QRect& cell, std::string_view text) const;

protected:
    TRowModel& Rows() const { return *rows_; }
    /// Selection changes made by the program are not the user's: the box's own notifications ignore them.
    bool IsChangingQuietly() const { return quiet_ > 0; }

    class TQuietly {
    public:
        explicit TQuietly(const TColListBox& box) : box_(box) { ++box_.quiet_; }
        ~TQuietly() { --box_.quiet_; }
        TQuietly(const TQuietly&) = delete;
        TQuietly& operator=(const TQuietly&) = delete;

    private:
        const TColListBox& box_;
    };

    void changeEvent(QEvent* event) override;

private:
    void UpdateLayoutOfColumns();
    QModelIndex IndexOf(int row) const;

    TRowModel* rows_;
    std::vector<int> widths_;
    mutable int quiet_ = 0;
};

} // namespace quillet
