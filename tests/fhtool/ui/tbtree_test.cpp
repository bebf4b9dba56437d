/*
 * Checks a tree list box that shows the records of a serial table, nested by parent id and sorted
 * by place. The table and the box are separate: changing a record shows only after a reload or a
 * notice, and a drag changes only the box until StoreTree writes it back. The fixture fills the
 * table first and opens the box later, so a test can alter records in between. Most checks compare
 * the visible rows, written as indented text.
 */
#include "fhtool/ui/tbtree.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;

/// A tree record that may refuse to move or to take children.
class TTestRecord : public TTreeSerialStreamRecord {
public:
    using TTreeSerialStreamRecord::TTreeSerialStreamRecord;

    // Public, so a test can switch them for a single record found in the table.
    bool movable = true;
    bool adoptive = true;
    bool CanMove() const override { return movable; }
    bool CanAdopt() const override { return adoptive; }
};

using TTestTable = TSerialTable<TTestRecord>;

class TBTreeListBox : public testing::Test {
protected:
    /// Inbox, Work (Projects (Old)), Home, in that order; Work is expanded, Projects collapsed.
    void SetUp() override
    {
        // Home is added before Work but has the place 9 against 2, so only sorting by place puts
        // it last. A parent must be added before its children, which need its id.
        inbox_ = Add("Inbox", -1, 1);
        home_ = Add("Home", -1, 9);
        work_ = Add("Work", -1, 2);
        projects_ = Add("Projects", work_, 3, false);
        old_ = Add("Old", projects_, 4);
    }

    // The place is kept as the value of the record, and -1 as parent means the top level. The
    // record is made with id 0 and the table gives it the id returned here.
    int32_t Add(const std::string& name, int32_t parent, int32_t place, bool expanded = true)
    {
        TTestRecord record(0, name);
        record.SetParentID(parent);
        record.SetValue(place);
        record.SetExpanded(expanded);
        return table_.Add(record);
    }

    void Open(QSize size = {240, 200})
    {
        box_ = std::make_unique<TTBTreeListBox>(nullptr, table_, std::make_unique<TTBTreeItem>(-1));
        box_->Reload();
        box_->resize(size);
        box_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box_.get()));
    }

    // Two blanks stand for each level. Items inside a collapsed one have no row and do not appear.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int row = 0; row < box_->GetCount(); ++row) {
            const TTreeItem* item = box_->GetItemAt(row);
            rows.push_back(std::string(static_cast<size_t>(item->GetLevel()) * 2, ' ') + item->GetText());
        }
        return rows;
    }

    // A point 4 pixels into the text, found by measuring with a row paint that has no painter. The
    // record must have a row, so it may not lie inside a collapsed item.
    QPoint OnText(int32_t id) const
    {
        const int row = box_->RowOfRecordId(id);
        const int left = box_->GetItemAt(row)->TextLeft(box_->MakeRowPaint(nullptr, {}), false);
        return {box_->GetItemRect(row).left() + left + 4, box_->GetItemRect(row).center().y()};
    }

    // A point close to the right edge, beyond the short names used here. A drop there makes a
    // sibling, where one on the text makes a child.
    QPoint BesideText(int32_t id) const
    {
        return {box_->viewport()->width() - 4, box_->GetItemRect(box_->RowOfRecordId(id)).center().y()};
    }

    // The button is released exactly where the second move ended, so the drop falls on the last
    // place dragged over.
    void DragOnto(int32_t id, QPoint to)
    {
        QTest::mousePress(box_->viewport(), Qt::LeftButton, {}, OnText(id));
        QTest::mouseMove(box_->viewport(), to);
        QTest::mouseMove(box_->viewport(), to + QPoint(1, 0));
        QTest::mouseRelease(box_->viewport(), Qt::LeftButton, {}, to + QPoint(1, 0));
    }

    TTestTable table_;
    int32_t inbox_ = 0, home_ = 0, work_ = 0, projects_ = 0, old_ = 0;
    std::unique_ptr<TTBTreeListBox> box_;
};

TEST_F(TBTreeListBox, NestsRecordsUnderTheirParentsInTheOrderOfTheirPlaces)
{
    Open();
    EXPECT_THAT(Rows(), ElementsAre("Inbox", "Work", "  Projects", "Home"));
    EXPECT_EQ(box_->GetRecordIdAt(1), work_);
    EXPECT_EQ(box_->GetRecordIdAt(9), -1);
    EXPECT_EQ(box_->GetCurrentRecordId(), -1) << "nothing selected yet";
    EXPECT_EQ(box_->RowOfRecordId(home_), 3);
    EXPECT_EQ(box_->RowOfRecordId(old_), -1) << "inside a collapsed item";
    EXPECT_EQ(box_->RowOfRecordId(0), -1);
    EXPECT_EQ(box_->FindItemById(old_)->GetText(), "Old");
    EXPECT_EQ(box_->GetRecordAt(2)->GetName(), "Projects");
}

TEST_F(TBTreeListBox, AFilteredBoxLeavesRecordsOutAlsoWhenTheyAreNew)
{
    struct TWorkless : TTBTreeListBox {
        using TTBTreeListBox::TTBTreeListBox;
        bool AcceptsRecord(const TTreeSerialStreamRecord& record) const override
        {
            return record.GetName() != "Work" && record.GetName() != "Later";
        }
    } box(nullptr, table_, std::make_unique<TTBTreeItem>(-1));
    // Reload is called on the finished object; during construction of the base class the override
    // would not be in force yet.
    box.Reload();
    std::vector<std::string> names;
    for (int row = 0; row < box.GetCount(); ++row)
        names.push_back(box.GetItemAt(row)->GetText());
    // Projects moves up because its parent Work is filtered out. Old has no row, as Projects is
    // collapsed.
    EXPECT_THAT(names, ElementsAre("Inbox", "Projects", "Home")) << "an orphan stands at the top level";
    // The record is in the table, but the box refuses it and reports 0.
    EXPECT_EQ(box.OnRecordAdded(Add("Later", -1, 20)), 0);
    EXPECT_EQ(box.GetCount(), 3);
}

TEST_F(TBTreeListBox, StoresTheTreeSoThatAReloadGivesItBack)
{
    Open();
    DragOnto(home_, OnText(inbox_));
    ASSERT_THAT(Rows(), ElementsAre("Inbox", "  Home", "Work", "  Projects"));
    box_->GetItemAt(2)->Collapse(TTreeItem::kItemOnly);
    EXPECT_TRUE(box_->StoreTree());
    EXPECT_EQ(table_.Find(home_)->GetParentID(), inbox_);
    // StoreTree numbers the records anew in tree order: Home had the place 9, now comes right
    // after Inbox and gets 2.
    EXPECT_EQ(table_.Find(home_)->GetValue(), 2);
    EXPECT_EQ(table_.Find(inbox_)->GetParentID(), -1);
    EXPECT_FALSE(table_.Find(work_)->IsExpanded());
    box_->Reload();
    EXPECT_THAT(Rows(), ElementsAre("Inbox", "  Home", "Work"));
    // The whole subtree is opened, so Projects expands along with Work and Old becomes visible.
    // The rows have to be refreshed afterwards, because the call goes to the item and not to the
    // box.
    box_->GetItemAt(2)->Expand(TTreeItem::kWholeSubtree);
    box_->RefreshRows();
    EXPECT_THAT(Rows(), ElementsAre("Inbox", "  Home", "Work", "  Projects", "    Old"));
}

TEST_F(TBTreeListBox, DropsOnTheTextAsFirstChildAndBesideItAsNextSibling)
{
    Open();
    // Inbox becomes the first child of Projects and so stands before Old, which was there already.
    DragOnto(inbox_, OnText(projects_));
    EXPECT_THAT(Rows(), ElementsAre("Work", "  Projects", "    Inbox", "    Old", "Home"))
        << "the collapsed target opens";
    EXPECT_TRUE(box_->IsMoved());
    EXPECT_EQ(box_->GetCurrentRecordId(), inbox_);

    // Beside the text of Home, Old lands after it on the same level and leaves its former parent.
    DragOnto(old_, BesideText(home_));
    EXPECT_THAT(Rows(), ElementsAre("Work", "  Projects", "    Inbox", "Home", "Old"));
    EXPECT_EQ(box_->GetCurrentRecordId(), old_);
    EXPECT_FALSE(box_->IsDragMoving());
}

TEST_F(TBTreeListBox, RefusesDropsOnTheItemItselfItsDescendantsAndItemsThatTakeNoChildren)
{
    table_.Find(home_)->adoptive = false;
    table_.Find(inbox_)->movable = false;
    Open();
    const auto before = Rows();
    // The four refusals in turn: Projects lies inside Work, Work is dropped on itself, Home takes
    // no children, and Inbox may not be moved.
    DragOnto(work_, OnText(projects_));
    DragOnto(work_, OnText(work_));
    DragOnto(work_, OnText(home_));
    DragOnto(inbox_, OnText(work_));
    EXPECT_EQ(Rows(), before);
    EXPECT_FALSE(box_->IsMoved());
    EXPECT_EQ(box_->GetCurrentRecordId(), inbox_) << "the caret comes back from where it was dragged over";

    QTest::mousePress(box_->viewport(), Qt::LeftButton, {}, OnText(work_));
    QTest::mouseMove(box_->viewport(), OnText(home_) + QPoint(0, -1));
    EXPECT_TRUE(box_->IsDragMoving());
    // Escape ends the drag while the button is still down, so the release that follows must not
    // move anything.
    QTest::keyClick(box_.get(), Qt::Key_Escape);
    EXPECT_FALSE(box_->IsDragMoving());
    QTest::mouseRelease(box_->viewport(), Qt::LeftButton, {}, OnText(inbox_));
    EXPECT_EQ(Rows(), before);
}

TEST_F(TBTreeListBox, HoldingTheMouseAboveTheBoxScrollsItARowAtATime)
{
    // The places from 100 on put the new records after Home. Together with the lower window they
    // give the box enough rows to scroll.
    for (int i = 0; i < 30; ++i)
        Add("Folder " + std::to_string(i), -1, 100 + i);
    Open({240, 120});
    box_->SetTopIndex(10);
    const int top = box_->GetTopIndex();
    // The top row needs room for three rows of scrolling, or the check below would stop at the
    // start of the list.
    ASSERT_GT(top, 5);
    QTest::mousePress(box_->viewport(), Qt::LeftButton, {}, OnText(box_->GetRecordIdAt(top + 1)));
    // Each move is above the viewport and one pixel further up, and each scrolls by one row. The
    // release out there is no drop.
    for (int poll = 0; poll < 3; ++poll)
        QTest::mouseMove(box_->viewport(), QPoint(20, -10 - poll));
    EXPECT_EQ(box_->GetTopIndex(), top - 3);
    QTest::mouseRelease(box_->viewport(), Qt::LeftButton, {}, QPoint(20, -12));
    EXPECT_FALSE(box_->IsMoved());
}

TEST_F(TBTreeListBox, FollowsTheNoticesOfSingleRecords)
{
    Open();
    box_->ListenForNotices(Audience::Cabinets);
    table_.Find(work_)->SetName("Office");
    // Place 99 would sort Work behind Home, but a notice of a change updates the text only; the
    // order changes with a reload.
    table_.Find(work_)->SetValue(99);
    TDBWin::NotifyChange(Notice::RowChanged, Audience::Cabinets, work_);
    EXPECT_THAT(Rows(), ElementsAre("Inbox", "Office", "  Projects", "Home")) << "renamed where it stands";

    const int32_t late = Add("Late", projects_, 50);
    TDBWin::NotifyChange(Notice::RowAdded, Audience::Cabinets, late);
    // Projects is collapsed, so the new item has no row and is looked up in the tree instead.
    EXPECT_EQ(box_->FindItemById(late)->GetParent(), box_->FindItemById(projects_));
    EXPECT_EQ(box_->OnRecordAdded(late), 0) << "shown already";

    // Row 3 is Home, the last row. Its removal leaves the caret no row at that place.
    box_->SelectRow(3);
    TDBWin::NotifyChange(Notice::RowRemoved, Audience::Cabinets, home_);
    EXPECT_THAT(Rows(), ElementsAre("Inbox", "Office", "  Projects"));
    EXPECT_EQ(box_->GetCurrentRecordId(), projects_) << "the caret goes to the row before";

    // Projects is opened so that Old and the new record have rows too, which must vanish along
    // with Work.
    box_->GetItemAt(2)->Expand(TTreeItem::kItemOnly);
    box_->RefreshRows();
    TDBWin::NotifyChange(Notice::RowRemoved, Audience::Cabinets, work_);
    EXPECT_THAT(Rows(), ElementsAre("Inbox")) << "the rows below go with it";
    EXPECT_EQ(box_->FindItemById(old_), nullptr);
    // The item is already gone, so a second removal finds nothing and reports 0.
    EXPECT_EQ(box_->OnRecordRemoved(work_), 0);
}

TEST_F(TBTreeListBox, AReloadKeepsTheSelectedRecord)
{
    Open();
    box_->SelectRow(box_->RowOfRecordId(home_));
    // Place 0 sorts Home to the top on the next reload, so the selection can be right only if it
    // follows the record id, from row 3 to row 0.
    table_.Find(home_)->SetValue(0);
    TDBWin::NotifyChange(Notice::CabinetsReloaded, Audience::Cabinets, 0);
    EXPECT_EQ(box_->GetCurrentRecordId(), home_) << "not listening yet, nothing changed";
    box_->ListenForNotices(Audience::Cabinets);
    TDBWin::NotifyChange(Notice::CabinetsReloaded, Audience::Cabinets, 0);
    EXPECT_THAT(Rows(), ElementsAre("Home", "Inbox", "Work", "  Projects"));
    EXPECT_EQ(box_->GetCurrentRecordId(), home_);
    EXPECT_EQ(box_->GetCurrentRow(), 0);
}

TEST_F(TBTreeListBox, WritesARecordIdRightAligned)
{
    // A table of its own, so the ids run from 1 to 42 and row 41 holds id 42. The second argument
    // is the width: 5 pads "42" with three blanks, and 1 adds none to "4".
    TTestTable table;
    for (int i = 0; i < 42; ++i)
        table.Add(TTestRecord(0, "Cabinet " + std::to_string(i)));
    TTBTreeListBox box(nullptr, table, std::make_unique<TTBTreeItem>(-1));
    box.Reload();
    EXPECT_EQ(box.FormatRecordId(41, 5), "   42");
    EXPECT_EQ(box.FormatRecordId(3, 1), "4");
}

TEST_F(TBTreeListBox, LooksRight)
{
    TTreeImages images;
    // The standard folder icon steps in where the icon theme lacks a name, so there is always a
    // picture to draw.
    for (const char* name : {"folder", "folder-open", "mail-folder-inbox"})
        images.icons.push_back(QIcon::fromTheme(name, QApplication::style()->standardIcon(QStyle::SP_DirIcon)));
    // Made here and not by Open, which passes neither the images nor the extra flag.
    box_ = std::make_unique<TTBTreeListBox>(nullptr, table_, std::make_unique<TTBTreeItem>(-1), true, images);
    box_->Reload();
    // This item is put straight into the tree under Inbox, with no record in the table behind it.
    // It needs a refresh to become the fifth row, and a Reload would not bring it back.
    box_->GetRoot().GetFirstChild()->Emplace<TTBTreeItem>(77, "A cabinet with a long name", 0, 1);
    box_->RefreshRows();
    box_->resize(200, 180);
    box_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box_.get()));
    box_->SelectRow(2);
    Snapshot(*box_, "record_tree");
    EXPECT_EQ(box_->GetCount(), 5);
}

} // namespace
} // namespace quillet
