/*
 * Drives a message list box with made-up mouse and key events and checks its selection, its
 * attachment clicks and the drags it starts. The fixture shows ten records with ids 1 to 10, so
 * row n holds record n + 1, and the expected ids are one higher than the rows clicked. During a
 * drag the events still go to the box's viewport, and the box tells the window under the mouse of
 * enter, move, leave and drop. Drop targets log these calls, and the tests compare the logs.
 */
#include "fhtool/ui/vdraglistbox2.h"
#include "row_sources.h"

#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// A window that takes dragged messages when it is willing, and notes what it was told.
class TDropTarget : public QWidget {
public:
    explicit TDropTarget(bool willing, QPoint at) : willing_(willing)
    {
        setAcceptDrops(true);
        // At 120 pixels wide, targets placed at x 500 and 700 overlap neither each other nor the
        // fixture's window, which is 420 wide.
        setGeometry(QRect(at, QSize(120, 120)));
        show();
    }

    std::vector<std::string> events;
    std::vector<int32_t> dropped;
    QWidget* listWindow = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        events.emplace_back("Start");
        event->setAccepted(willing_ && event->mimeData()->hasFormat(TMessageDragData::kFormat));
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        // Looks at the last entry, so an enter must have come before the first move. Moves that
        // follow one another are logged as a single "Ok", which keeps the expected lists
        // independent of how many arrive.
        if (events.back() != "Ok")
            events.emplace_back("Ok");
        event->setAccepted(willing_);
    }
    void dragLeaveEvent(QDragLeaveEvent* /*event*/) override { events.emplace_back("Leave"); }
    void dropEvent(QDropEvent* event) override
    {
        events.emplace_back("Drop");
        dropped = TMessageDragData::GetRecordIds(*event->mimeData());
        // The cast succeeds only if the drop hands over the very object the box made. With other
        // data the record ids can still be read, but listWindow stays null.
        if (const auto* messages = qobject_cast<const TMessageDragData*>(event->mimeData()))
            listWindow = messages->GetListWindow();
        event->acceptProposedAction();
    }

private:
    bool willing_;
};

class VDragListBox2 : public testing::Test {
protected:
    void SetUp() override
    {
        window_.setGeometry(0, 0, 420, 300);
        // The window is the parent and deletes the box. The widths put x 0 to 19 in the first
        // column, 20 to 39 in the second and the message area after them, which the points below
        // rely on.
        box_ = new TVDragListBox2(&window_, &source_);
        box_->InsertColumn(20);
        box_->InsertColumn(20);
        box_->InsertColumn(200);
        box_->setGeometry(0, 0, 400, 280);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    /// A point on the row in the message area, right of the first two columns.
    QPoint OnMessage(int row) const { return {100, box_->GetItemRect(row).center().y()}; }
    QPoint OnSecondColumn(int row) const { return {30, box_->GetItemRect(row).center().y()}; }

    std::vector<int32_t> Selected() const
    {
        std::vector<int32_t> ids;
        box_->GetSelectedRecordIds(ids);
        return ids;
    }

    /// Presses on the row and moves the mouse by the distance; gives whether a drag started.
    bool PressAndMove(int row, int distance)
    {
        QTest::mousePress(box_->viewport(), Qt::LeftButton, {}, OnMessage(row));
        QTest::mouseMove(box_->viewport(), OnMessage(row) + QPoint(distance, 0));
        return box_->IsDragging();
    }

    /// The middle of a window, where the box, which has the mouse, sees it.
    QPoint Over(QWidget& target) const { return box_->viewport()->mapFromGlobal(target.mapToGlobal(QPoint(60, 60))); }

    void MoveTo(QWidget& target) const
    {
        // Two moves to different points, so that the target gets a move after the one that enters
        // it.
        QTest::mouseMove(box_->viewport(), Over(target));
        QTest::mouseMove(box_->viewport(), Over(target) + QPoint(1, 0));
    }

    void ReleaseOver(QWidget& target) const
    {
        // The point where MoveTo left the mouse, so the release brings no movement of its own.
        QTest::mouseRelease(box_->viewport(), Qt::LeftButton, {}, Over(target) + QPoint(1, 0));
    }

    // Declared before the window, so it is destroyed after the window and the box in it, which
    // holds a pointer to this source.
    TTestSource source_{TTestSource::Range(1, 10)};
    QWidget window_;
    TVDragListBox2* box_ = nullptr;
};

TEST(MessageDragData, CarriesRecordNumbersAsTheDropTargetsOfToolBarsTakeThem)
{
    QWidget list;
    const TMessageDragData data(&list, {17, 18});
    EXPECT_EQ(data.data(kMessageDragMimeType).toStdString(), "17 18");
    EXPECT_EQ(data.GetListWindow(), &list);
    QMimeData other;
    // Only positive numbers are taken: the word, the zero, the negative number and the extra blank
    // are skipped without giving up on the rest.
    other.setData(kMessageDragMimeType, "5  x 0 -3 9");
    EXPECT_THAT(TMessageDragData::GetRecordIds(other), ElementsAre(5, 9));
    EXPECT_THAT(TMessageDragData::GetRecordIds(QMimeData()), IsEmpty());
}

TEST_F(VDragListBox2, APressOnOneOfSeveralSelectedRowsSelectsItAloneAtTheRelease)
{
    box_->SetCurrentRow(2);
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, Qt::ShiftModifier, OnMessage(4));
    EXPECT_THAT(Selected(), ElementsAre(3, 4, 5));
    // A press on a selected row cannot change the selection yet, because a drag would have to
    // carry all of it. Only a release without a drag narrows it to this row.
    QTest::mousePress(box_->viewport(), Qt::LeftButton, {}, OnMessage(3));
    EXPECT_THAT(Selected(), ElementsAre(3, 4, 5)) << "the press may yet start a drag of all three";
    QTest::mouseRelease(box_->viewport(), Qt::LeftButton, {}, OnMessage(3));
    EXPECT_THAT(Selected(), ElementsAre(4));
}

TEST_F(VDragListBox2, CtrlTogglesOneRowAndShiftAddsARangeToTheSelection)
{
    QSignalSpy current(box_, &TVListBox2::CurrentRecordChanged);
    box_->SetCurrentRow(0);
    // Ctrl adds row 7 without row 0 losing its selection, and the caret goes along to the clicked
    // row.
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, Qt::ControlModifier, OnMessage(7));
    EXPECT_THAT(Selected(), ElementsAre(1, 8));
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, Qt::ControlModifier, OnMessage(3));
    EXPECT_EQ(box_->GetCaretIndex(), 3);
    // The caret is on row 3; a shift-click on row 6 adds rows 3 to 6 and keeps the others.
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, Qt::ShiftModifier, OnMessage(6));
    EXPECT_THAT(Selected(), ElementsAre(1, 4, 5, 6, 7, 8));
    // Row 7 is selected by now, so this click takes it out again.
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, Qt::ControlModifier, OnMessage(7));
    EXPECT_THAT(Selected(), ElementsAre(1, 4, 5, 6, 7));
    // One notice for each caret move, to records 1, 8, 4, 7 and 8. The last click counts too,
    // although it deselects its row.
    EXPECT_EQ(current.count(), 5);
}

TEST_F(VDragListBox2, FourPixelsDoNotStartADragAndFiveDo)
{
    EXPECT_FALSE(PressAndMove(1, 4));
    QTest::mouseRelease(box_->viewport(), Qt::LeftButton, {}, OnMessage(1));
    EXPECT_THAT(Selected(), ElementsAre(2)) << "an unselected row is selected at the press";

    TDropTarget target(true, QPoint(500, 0));
    // Row 5 is not selected, so the press selects it alone and the earlier selection of row 1 is
    // not dragged along.
    ASSERT_TRUE(PressAndMove(5, 5));
    MoveTo(target);
    ReleaseOver(target);
    EXPECT_FALSE(box_->IsDragging());
    EXPECT_THAT(target.dropped, ElementsAre(6)) << "the drag carries the row pressed on";
    // The data names the window that holds the box, not the box itself.
    EXPECT_EQ(target.listWindow, &window_);
    EXPECT_THAT(target.events, ElementsAre("Start", "Ok", "Drop"));
}

TEST_F(VDragListBox2, EscapeOrAnUnwillingWindowEndsTheDragWithoutADrop)
{
    TDropTarget willing(true, QPoint(500, 0));
    ASSERT_TRUE(PressAndMove(1, 8));
    MoveTo(willing);
    // The button is still down when Escape comes. The target is told that the drag has left, so it
    // can undo any marking.
    QTest::keyClick(box_, Qt::Key_Escape);
    EXPECT_FALSE(box_->IsDragging());
    EXPECT_THAT(willing.events, ElementsAre("Start", "Ok", "Leave"));
    // The release that belongs to the cancelled drag must not turn into a drop, even though the
    // mouse is over a willing window.
    QTest::mouseRelease(box_->viewport(), Qt::LeftButton, {}, Over(willing));
    EXPECT_THAT(willing.dropped, IsEmpty());

    TDropTarget unwilling(false, QPoint(700, 0));
    ASSERT_TRUE(PressAndMove(1, 8));
    MoveTo(unwilling);
    ReleaseOver(unwilling);
    // A window that refuses at the enter hears nothing more: no move, no leave and no drop.
    EXPECT_THAT(unwilling.events, ElementsAre("Start"));
    EXPECT_THAT(unwilling.dropped, IsEmpty());
}

TEST_F(VDragListBox2, AReleaseThatNeverCameEndsTheDragWithoutADrop)
{
    TDropTarget target(true, QPoint(500, 0));
    ASSERT_TRUE(PressAndMove(1, 8));
    MoveTo(target);
    // Built by hand so that it reports no button held. From such a move the box can tell that the
    // release went elsewhere, and it must give up the drag instead of carrying on without a
    // button.
    QMouseEvent moved(QEvent::MouseMove, Over(target), box_->viewport()->mapToGlobal(Over(target)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box_->viewport(), &moved);
    EXPECT_FALSE(box_->IsDragging());
    EXPECT_THAT(target.events, ElementsAre("Start", "Ok", "Leave"));
    QTest::mouseRelease(box_->viewport(), Qt::LeftButton, {}, Over(target));
}

TEST_F(VDragListBox2, MovingFromOneWindowToAnotherLeavesTheFirstBeforeEnteringTheSecond)
{
    TDropTarget first(true, QPoint(500, 0));
    TDropTarget second(true, QPoint(700, 0));
    box_->SetCurrentRow(0);
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, Qt::ShiftModifier, OnMessage(2));
    // Row 1 lies inside the selected rows 0 to 2, so the press leaves them selected and all three
    // are dragged.
    ASSERT_TRUE(PressAndMove(1, 8));
    MoveTo(first);
    MoveTo(second);
    EXPECT_THAT(first.events, ElementsAre("Start", "Ok", "Leave"));
    EXPECT_THAT(second.events, ElementsAre("Start", "Ok"));
    ReleaseOver(second);
    EXPECT_THAT(second.dropped, ElementsAre(1, 2, 3)) << "a drag from a selected row carries the selection";
    EXPECT_THAT(first.dropped, IsEmpty());
    // A release that ends a drag does not narrow the selection, unlike one after a plain press.
    EXPECT_THAT(Selected(), ElementsAre(1, 2, 3));
}

TEST_F(VDragListBox2, AClickInTheSecondColumnAsksForTheAttachmentsOnceOnTheSameRow)
{
    QSignalSpy attachments(box_, &TVDragListBox2::AttachmentsRequested);
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, OnSecondColumn(2));
    ASSERT_EQ(attachments.count(), 1);
    // The signal carries the record id, 3, and not the row, 2.
    EXPECT_EQ(attachments.at(0).at(0).toInt(), 3);
    // Press and release are both in the second column but two rows apart, so they do not make a
    // click on either row.
    QTest::mousePress(box_->viewport(), Qt::LeftButton, {}, OnSecondColumn(2));
    QTest::mouseRelease(box_->viewport(), Qt::LeftButton, {}, OnSecondColumn(4));
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, QPoint(8, OnMessage(2).y()));
    EXPECT_EQ(attachments.count(), 1) << "a release on another row, or a click in the first column, asks nothing";
}

TEST_F(VDragListBox2, ARightClickKeepsASelectionItFallsOnAndSelectsAnotherRowAlone)
{
    box_->SetCurrentRow(1);
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, Qt::ShiftModifier, OnMessage(3));
    // Row 2 is inside the selected rows 1 to 3, so a menu opened there could act on all of them;
    // row 6 below is outside.
    QTest::mouseClick(box_->viewport(), Qt::RightButton, {}, OnMessage(2));
    EXPECT_THAT(Selected(), ElementsAre(2, 3, 4));
    QTest::mouseClick(box_->viewport(), Qt::RightButton, {}, OnMessage(6));
    EXPECT_THAT(Selected(), ElementsAre(7));
}

TEST_F(VDragListBox2, ADoubleClickOnAMessageOpensItOnce)
{
    QSignalSpy opened(box_, &TVListBox2::RecordDoubleClicked);
    QTest::mouseDClick(box_->viewport(), Qt::LeftButton, {}, OnMessage(3));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 4);
    EXPECT_THAT(Selected(), ElementsAre(4));
    // The presses of a double click must not leave a drag waiting behind.
    EXPECT_FALSE(box_->IsDragging());
}

TEST_F(VDragListBox2, TellsTheSourceWhichBoxItPaintsFor)
{
    struct TWatchingSource : TTestSource {
        using TTestSource::TTestSource;
        std::vector<TVDragListBox2*> seen;
        bool CellPaint(int, QPainter&, const QRect&, bool, bool) override
        {
            // The box is noted while a cell is being painted, the only time the static function is
            // expected to name one.
            seen.push_back(TVDragListBox2::GetBoxBeingPainted());
            return false;
        }
    } watching(std::vector<int32_t>{1});
    box_->SetDataSource(&watching);
    // repaint() paints before it returns, while update() would only ask for it and leave the list
    // empty at the next check.
    box_->viewport()->repaint();
    ASSERT_FALSE(watching.seen.empty());
    EXPECT_EQ(watching.seen.front(), box_);
    EXPECT_EQ(TVDragListBox2::GetBoxBeingPainted(), nullptr);
    // The watching source is a local and ends before the fixture's box does, so the box has to let
    // go of it first.
    box_->SetDataSource(nullptr);
}

} // namespace
} // namespace quillet
