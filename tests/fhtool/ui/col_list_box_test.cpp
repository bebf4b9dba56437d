/*
 * Checks a list box with columns: its widths as saved text, its header, the fitting of long texts,
 * painting, and the data and selection of its rows. Widths are saved one larger than they are, and
 * reading them back takes the one off again. The painting test uses a subclass that notes the
 * cells it is given, while the others ask the box or its header model directly.
 */
#include "fhtool/ui/col_list_box.h"

#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QTest>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;

/// Notes each cell it is asked to paint.
class TRecordingBox : public TColListBox {
public:
    struct TCell {
        int row;
        int column;
        QRect rect;
    };
    std::vector<TCell> cells;

    void DrawCell(QPainter& painter, int row, int column, const QRect& cell, bool selected, bool focused) override
    {
        // The cell is noted before the base class paints it, so the box still draws as usual.
        cells.push_back({row, column, cell});
        TColListBox::DrawCell(painter, row, column, cell, selected, focused);
    }
};

TEST(ColListBox, WritesEachWidthPlusOneAndReadsThemBack)
{
    TColListBox box;
    EXPECT_EQ(box.GetColumnWidthsText(), "");
    box.InsertColumn(64);
    // Without a position a column goes to the end. Here 18 goes in at 0 and 225 at 1, ahead of 64,
    // which gives the order 18, 225, 64 and the text "19 226 65".
    box.InsertColumn(18, 0);
    box.InsertColumn(225, 1);
    EXPECT_EQ(box.GetColumnWidthsText(), "19 226 65");
    // Only columns 0 to 2 exist; for column 3 both reading and setting a width give 0, and no
    // column is added.
    EXPECT_EQ(box.GetColumnWidth(3), 0);
    EXPECT_EQ(box.SetColumnWidth(3, 40), 0);
    EXPECT_EQ(box.SetColumnWidth(2, 40), 40);
    EXPECT_EQ(box.GetColumnCount(), 3);
}

TEST(ColListBox, KeepsTheWidthsThatTheUserDragsTheHeaderTo)
{
    TColListBox box(nullptr, true);
    box.InsertColumn(30, -1, "Flag");
    box.InsertColumn(120, -1, "Subject");
    // Resizing the section in code stands in for the drag, and the box must pick up the new width
    // from the header.
    box.header()->resizeSection(1, 200);
    EXPECT_EQ(box.GetColumnWidthsText(), "31 201");
    EXPECT_EQ(box.model()->headerData(1, Qt::Horizontal).toString(), "Subject");
}

TEST(ColListBox, AHeaderShowsThePictureOfItsColumnAndKeepsItWhenAColumnGoesBefore)
{
    TColListBox box(nullptr, true);
    box.InsertColumn(30, -1, "Flag");
    box.InsertColumn(120, -1, "Subject");
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    box.SetColumnIcon(1, QIcon(picture));
    // The new column at 0 pushes "Subject" from 1 to 2, and its icon has to move along with its
    // title.
    box.InsertColumn(20, 0, "");
    EXPECT_TRUE(box.model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_TRUE(box.model()->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_FALSE(box.model()->headerData(2, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(box.model()->headerData(2, Qt::Horizontal).toString(), "Subject");
}

// Each number above zero, less one, goes to the next column, and anything else is passed over
// without using up a column. So "0 19 0 226" gives 18 and 225, and "-5 x 11" gives 10 to the first
// column. Numbers beyond the last column are dropped.
TEST(ColListBox, ReadsWidthsSkippingNumbersOfZeroOrLess)
{
    struct TCase {
        int columns;
        const char* text;
        std::vector<int> widths;
    };
    for (const auto& [columns, text, widths] : {
             TCase{2, "0 19 0 226", {18, 225}},
             TCase{3, "0 19 0 226", {18, 225, 50}},
             TCase{2, "31 41 51 61", {30, 40}},
             TCase{2, "-5 x 11", {10, 50}},
             TCase{1, "", {50}},
         }) {
        TColListBox box;
        // Every column starts at 50, so a 50 in the expected widths marks a column that the text
        // did not reach.
        for (int i = 0; i < columns; ++i)
            box.InsertColumn(50);
        box.SetColumnWidthsText(text);
        std::vector<int> read;
        for (int i = 0; i < box.GetColumnCount(); ++i)
            read.push_back(box.GetColumnWidth(i));
        EXPECT_EQ(read, widths) << text;
    }
}

TEST(ColListBox, FitsTextsToAWidthWithThreeDots)
{
    TColListBox box;
    const QFontMetrics metrics(box.font());
    const std::string text = "A subject that goes on and on";
    const int full = metrics.horizontalAdvance(QString::fromStdString(text));
    const int blank = metrics.horizontalAdvance(' ');
    EXPECT_EQ(box.FitTextWithEllipsis(text, full + blank + 2), text);
    EXPECT_EQ(box.FitTextWithEllipsis("", 10), "");

    const std::string cut = box.FitTextWithEllipsis(text, full / 2);
    ASSERT_TRUE(cut.ends_with("...")) << cut;
    // Without its three dots the cut text must be an unchanged beginning of the original.
    EXPECT_TRUE(text.starts_with(cut.substr(0, cut.size() - 3)));
    EXPECT_LE(metrics.horizontalAdvance(QString::fromStdString(cut)), full / 2);

    // A cut never splits a character.
    const std::string accented = box.FitTextWithEllipsis("ééééééééééééééééééééé", full / 4);
    // Decoding replaces a broken UTF-8 sequence with a substitute character, so the text survives
    // the round trip only if the cut fell between characters.
    EXPECT_TRUE(QString::fromUtf8(accented.c_str()).toUtf8().toStdString() == accented);
}

TEST(ColListBox, PaintsEachCellOfARowAndAOneColumnRowAsOneCell)
{
    for (const int columns : {1, 3}) {
        TRecordingBox box;
        for (int i = 0; i < columns; ++i)
            box.InsertColumn(40);
        box.AddRow(5);
        box.AddRow(6);
        box.resize(300, 100);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        // Showing the window has already painted cells; clearing them leaves just those of the
        // repaint, which runs at once.
        box.cells.clear();
        box.viewport()->repaint();
        std::vector<int> columnsOfRow0;
        for (const auto& cell : box.cells) {
            if (cell.row == 0)
                columnsOfRow0.push_back(cell.column);
        }
        if (columns == 1) {
            ASSERT_THAT(columnsOfRow0, ElementsAre(0));
            // The column was inserted 40 wide, yet its cell takes the full width of the viewport.
            EXPECT_EQ(box.cells.front().rect.width(), box.viewport()->width()) << "one column spans the row";
        } else {
            EXPECT_THAT(columnsOfRow0, ElementsAre(0, 1, 2));
        }
    }
}

TEST(ColListBox, KeepsRowDataAndSelectionByRow)
{
    TColListBox box;
    box.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const int data : {10, 20, 30})
        box.AddRow(data);
    // The rows now hold 5, 10, 20, 30. Row 4 is past the end and reads as 0, and selecting row 9
    // has no effect.
    box.InsertRow(0, 5);
    EXPECT_EQ(box.GetItemData(0), 5);
    EXPECT_EQ(box.GetItemData(4), 0);
    box.SetRowSelected(3, true);
    box.SetRowSelected(1, true);
    box.SetRowSelected(9, true);
    // Rows come back in ascending order, though 3 was selected before 1.
    EXPECT_THAT(box.GetSelectedRows(), ElementsAre(1, 3));
    box.DeleteRow(0);
    EXPECT_THAT(box.GetSelectedRows(), ElementsAre(0, 2)) << "the selection stays with its rows";
    box.ResetContent();
    EXPECT_EQ(box.GetCount(), 0);
    EXPECT_EQ(box.GetSelCount(), 0);
}

} // namespace
} // namespace quillet
