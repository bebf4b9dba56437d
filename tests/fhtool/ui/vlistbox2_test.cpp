/*
 * Tests a list box that shows one row for each record id of a source: filling, notices about
 * records, selection, keys and painting. A fill lets events through from the 100th row on, so
 * several tests queue a timer of 0 ms that goes off inside SetDataSource and there offers another
 * source, sends notices or deletes the box. Tests without such needs use the fixture's box through
 * Open. Rows count from 0, while the positions that the move and select calls return count from 1.
 */
#include "fhtool/ui/vlistbox2.h"
#include "row_sources.h"
#include "support/ui/snapshot.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;

class VListBox2 : public testing::Test {
protected:
    /// A shown box over the ids; the box does not own the source.
    void Open(std::vector<int32_t> ids)
    {
        source_ = std::make_unique<TTestSource>(std::move(ids));
        box_ = std::make_unique<TVListBox2>(nullptr, source_.get());
        box_->InsertColumn(60);
        box_->InsertColumn(200);
        box_->resize(320, 240);
        box_->show();
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box_.get()));
    }

    std::vector<int32_t> Rows() const
    {
        std::vector<int32_t> ids;
        for (int row = 0; row < box_->GetCount(); ++row)
            ids.push_back(box_->GetRecordIdAt(row));
        return ids;
    }

    QPoint CenterOf(int row) const { return box_->GetItemRect(row).center(); }

    // Declared before the box, so it is destroyed after the box that points to it.
    std::unique_ptr<TTestSource> source_;
    std::unique_ptr<TVListBox2> box_;
};

TEST_F(VListBox2, FillsOnFirstShowAndAnswersForRowsOutsideWithNeutralValues)
{
    Open({7, 3, 9});
    EXPECT_THAT(Rows(), ElementsAre(7, 3, 9));
    EXPECT_EQ(box_->GetRecordIdAt(-1), -1);
    EXPECT_EQ(box_->GetRecordIdAt(3), -1);
    EXPECT_EQ(box_->RowOfRecord(9), 2);
    EXPECT_EQ(box_->RowOfRecord(4), TVListBox2::kNoRow);
    // Filling alone selects nothing, and -1 stands for no record.
    EXPECT_EQ(box_->GetFirstSelectedRecordId(), -1);
}

TEST_F(VListBox2, TellsRowsPastThe16BitRangeFromNoRow)
{
    Open(TTestSource::Range(1, 40000));
    // Record 32768 is on row 32767, the largest signed 16-bit number. The returned position 32768
    // and the rows after it would turn negative if any step kept them in 16 bits.
    EXPECT_EQ(box_->RowOfRecord(32768), 32767);
    EXPECT_EQ(box_->RowOfRecord(40000), 39999);
    EXPECT_TRUE(box_->IsRowInOrder(32768));
    EXPECT_EQ(box_->SelectRecord(32768), 32768);
    EXPECT_EQ(box_->GetCaretIndex(), 32767);
}

TEST_F(VListBox2, LetsEventsThroughOnlyFromTheHundredthRowOn)
{
    for (const auto& [rows, dispatched] : {std::pair{99, false}, std::pair{100, true}}) {
        bool ran = false;
        int rowsWhenRun = -1;
        auto source = std::make_unique<TTestSource>(TTestSource::Range(1, rows));
        TVListBox2 box(nullptr, nullptr);
        box.resize(200, 200);
        box.show();
        // A probe: the timer can run before SetDataSource returns only if the fill itself
        // processes events. With 99 rows it is still waiting at the check.
        QTimer::singleShot(0, &box, [&] {
            ran = true;
            rowsWhenRun = box.GetCount();
        });
        box.SetDataSource(source.get());
        EXPECT_EQ(ran, dispatched) << rows;
        if (dispatched) {
            EXPECT_EQ(rowsWhenRun, 100) << "the first rows are in the list when the user interface runs";
        }
        EXPECT_EQ(box.GetCount(), rows);
        QCoreApplication::processEvents();
    }
}

TEST_F(VListBox2, AFirstFillInsideAWindowWaitsUntilTheWindowIsShown)
{
    // Qt shows a window's widgets from copies of their child lists; a deletion let through by the fill would leave
    // one of those copies dangling.
    auto source = std::make_unique<TTestSource>(TTestSource::Range(1, 500));
    QWidget window;
    auto* box = new TVListBox2(&window, nullptr);
    box->SetDataSource(source.get());
    (new QObject(&window))->deleteLater();
    window.show();
    // The fill is put off, not dropped: IsFilling() already says true while there are no rows, and
    // the next pass of the event loop brings all 500.
    EXPECT_EQ(box->GetCount(), 0);
    EXPECT_TRUE(box->IsFilling());
    QCoreApplication::processEvents();
    EXPECT_EQ(box->GetCount(), 500);
    EXPECT_FALSE(box->IsFilling());
}

TEST_F(VListBox2, ASourceOfferedDuringAFillStartsItOverAndTheOldOwnedSourceGoes)
{
    bool firstGone = false;
    bool secondGone = false;
    auto* first = new TTestSource(TTestSource::Range(1, 5000), &firstGone);
    auto* second = new TTestSource({42, 43}, &secondGone);
    TVListBox2 box(nullptr, nullptr);
    box.SetOwnsSource(true);
    // The inner call runs while the outer one is still filling from the first source.
    box.show();
    // It comes when the fill first lets events through, at the 100th row.
    QTimer::singleShot(0, &box, [&] { box.SetDataSource(second); });
    box.SetDataSource(first);
    // The box owns its sources, so the first is deleted in the middle of its own fill. The outer
    // call must notice this when it gets control back and read nothing more from it; otherwise its
    // ids would follow 42 and 43.
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    EXPECT_EQ(box.GetDataSource(), second);
    ASSERT_EQ(box.GetCount(), 2);
    EXPECT_EQ(box.GetRecordIdAt(0), 42);
    EXPECT_FALSE(box.IsFilling());
}

TEST_F(VListBox2, ANoticeDuringAFillShowsItsRecordOnceAndKeepsTheOrderOfTheRest)
{
    auto source = std::make_unique<TTestSource>(TTestSource::Range(1, 3000));
    TVListBox2 box(nullptr, nullptr);
    box.ListenForNotices(Audience::Messages);
    box.show();
    // They arrive when the fill first lets events through, at the 100th row: record 2500 is not reached yet, 10 has
    // its row already, 9999 is not the source's.
    QTimer::singleShot(0, &box, [] {
        for (const int32_t added : {2500, 10, 9999})
            TDBWin::NotifyChange(Notice::RowAdded, Audience::Messages, added);
        TDBWin::NotifyChange(Notice::RowRemoved, Audience::Messages, 20);
    });
    box.SetDataSource(source.get());
    // 3000 records less the removed 20. Record 2500 went on top at once and is skipped when the
    // fill reaches it, 10 is not doubled, and 9999 is ignored.
    ASSERT_EQ(box.GetCount(), 2999);
    EXPECT_EQ(box.GetRecordIdAt(0), 2500);
    EXPECT_EQ(box.RowOfRecord(20), TVListBox2::kNoRow);
    EXPECT_EQ(box.RowOfRecord(9999), TVListBox2::kNoRow);
    EXPECT_EQ(box.GetRecordIdAt(2998), 3000);
    int32_t previous = 0;
    // Row 0 holds 2500 out of order, so the check starts below it. The ids must rise from there,
    // with gaps at 20 and 2500.
    for (int row = 1; row < box.GetCount(); ++row) {
        ASSERT_GT(box.GetRecordIdAt(row), previous) << row;
        previous = box.GetRecordIdAt(row);
    }
}

TEST_F(VListBox2, WhileFrozenANewSourceChangesNothing)
{
    Open({1, 2, 3});
    TTestSource other({8});
    box_->Freeze();
    // Offered while frozen, the source is not taken, so the box keeps the old one together with
    // its rows. That is why it is offered again after the thaw.
    box_->SetDataSource(&other);
    EXPECT_EQ(box_->GetDataSource(), source_.get());
    EXPECT_THAT(Rows(), ElementsAre(1, 2, 3));
    box_->Thaw();
    box_->SetDataSource(&other);
    EXPECT_THAT(Rows(), ElementsAre(8));
}

TEST_F(VListBox2, AnAddedRecordGoesOnTopAndTheCaretStaysOnItsRecord)
{
    Open({1, 2, 3, 4, 5, 6});
    // These records belong to the source but are not among the ids it is filled from, like a
    // record that has come in since.
    source_->others = {50};
    box_->SetCurrentRow(4);
    QSignalSpy current(box_.get(), &TVListBox2::CurrentRecordChanged);
    EXPECT_EQ(box_->OnRecordAdded(50), 1);
    EXPECT_EQ(box_->GetRecordIdAt(0), 50);
    // The new row on top pushes record 5 from row 4 to row 5. Caret and selection follow the
    // record, so no change of the current record is told.
    EXPECT_EQ(box_->GetCaretIndex(), 5);
    EXPECT_EQ(box_->GetCurrentRecordId(), 5);
    std::vector<int32_t> selected;
    EXPECT_EQ(box_->GetSelectedRecordIds(selected), 1);
    EXPECT_THAT(selected, ElementsAre(5));
    // Shown already, or not the source's: nothing changes.
    EXPECT_EQ(box_->OnRecordAdded(3), 1);
    EXPECT_EQ(box_->OnRecordAdded(77), 1);
    // The result does not say whether a row was added: 3 and 77 give 1 although nothing changed.
    // Zero is no record id and is turned down.
    EXPECT_EQ(box_->OnRecordAdded(0), 0);
    EXPECT_EQ(box_->GetCount(), 7);
    EXPECT_EQ(current.count(), 0);
}

TEST_F(VListBox2, TheFirstRowOfAnEmptyBoxBecomesCurrent)
{
    Open({});
    source_->others = {5};
    QSignalSpy current(box_.get(), &TVListBox2::CurrentRecordChanged);
    // There was no caret to keep, so the new row takes it, and this time the change is told.
    box_->OnRecordAdded(5);
    EXPECT_EQ(box_->GetCurrentRecordId(), 5);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 5);
}

TEST_F(VListBox2, AChangedRecordIsShownRepaintedOrTakenAwayByWhetherItStillBelongs)
{
    Open({1, 2, 3});
    box_->SetCurrentRow(1);
    QSignalSpy current(box_.get(), &TVListBox2::CurrentRecordChanged);
    source_->others = {9};
    // Record 9 belongs to the source but has no row yet, so a change notice adds it on top just as
    // an added one would.
    EXPECT_EQ(box_->OnRecordChanged(9), 1);
    EXPECT_THAT(Rows(), ElementsAre(9, 1, 2, 3));
    EXPECT_EQ(box_->OnRecordChanged(3), 1);
    EXPECT_EQ(box_->OnRecordChanged(-4), 0);
    EXPECT_EQ(current.count(), 0);

    // The source loses the record first. The notice then makes the box ask again, find that 3 no
    // longer belongs, and remove its row.
    source_->Drop(3);
    box_->OnRecordChanged(3);
    EXPECT_THAT(Rows(), ElementsAre(9, 1, 2));
    EXPECT_EQ(current.count(), 0) << "another row than the caret's went";

    source_->Drop(2);
    box_->OnRecordChanged(2);
    EXPECT_THAT(Rows(), ElementsAre(9, 1));
    ASSERT_EQ(current.count(), 1) << "the caret's row went";
    // The one notice must name the record that the caret stands on after the removal, not the one
    // that went.
    EXPECT_EQ(current.at(0).at(0).toInt(), box_->GetCurrentRecordId());
}

TEST_F(VListBox2, ADeletedRowTellsOfTheCurrentRecordOnlyWhenTheBoxIsEmptyThen)
{
    Open({1, 2});
    box_->SetCurrentRow(0);
    QSignalSpy current(box_.get(), &TVListBox2::CurrentRecordChanged);
    // The caret was on this row, yet nothing is told. This differs from a change notice that takes
    // the caret's row away, which does tell.
    EXPECT_EQ(box_->OnRecordDeleted(1), 1);
    EXPECT_EQ(current.count(), 0);
    EXPECT_EQ(box_->OnRecordDeleted(2), 1);
    ASSERT_EQ(current.count(), 1);
    // With no rows left, -1 tells listeners that there is no current record any more.
    EXPECT_EQ(current.at(0).at(0).toInt(), -1);

    box_->SetDataSource(nullptr);
    EXPECT_EQ(box_->OnRecordDeleted(1), 0) << "without a source a notice does nothing";
    EXPECT_EQ(box_->OnRecordAdded(1), 0);
}

TEST_F(VListBox2, PaintsEachRowFromItsOwnRecordOnly)
{
    Open({1, 2, 3});
    // Row 1 holds record 2, so the text names record 2 and column 1.
    EXPECT_EQ(box_->CellText(1, 1).toStdString(), "Row 2.1");
    // The box gets no notice here, so it still has the row. The cell must turn empty and not show
    // the text of a neighbouring record.
    source_->Drop(2);
    EXPECT_EQ(box_->CellText(1, 1).toStdString(), "") << "the record has gone from the source";
    EXPECT_EQ(box_->CellText(0, 0).toStdString(), "Row 1.0");
}

TEST_F(VListBox2, ClicksAndKeysSelectAndTellOfEachNewCurrentRecordOnce)
{
    Open({11, 12, 13, 14});
    QSignalSpy current(box_.get(), &TVListBox2::CurrentRecordChanged);
    QSignalSpy opened(box_.get(), &TVListBox2::RecordDoubleClicked);
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, CenterOf(1));
    EXPECT_EQ(box_->GetCurrentRecordId(), 12);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 12);
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, CenterOf(1));
    EXPECT_EQ(current.count(), 1) << "the same record again is not told of";

    QTest::keyClick(box_.get(), Qt::Key_Down);
    EXPECT_EQ(box_->GetCurrentRecordId(), 13);
    EXPECT_EQ(current.count(), 2);
    // Shift extends the selection from record 13 down to 14, where a plain Down would have moved
    // it.
    QTest::keyClick(box_.get(), Qt::Key_Down, Qt::ShiftModifier);
    std::vector<int32_t> selected;
    box_->GetSelectedRecordIds(selected);
    EXPECT_THAT(selected, ElementsAre(13, 14));

    QTest::mouseDClick(box_->viewport(), Qt::LeftButton, {}, CenterOf(0));
    QTest::keyClick(box_.get(), Qt::Key_Return);
    // One for the double click and one for Return, which opens the current record in the same way.
    EXPECT_EQ(opened.count(), 2);
}

TEST_F(VListBox2, MovesStepThroughTheRowsAndStopAtTheEnds)
{
    Open({1, 2, 3});
    EXPECT_EQ(box_->SetCurrentRow(0), 1);
    // Already on the first row, so the position stays 1; the third MoveNext likewise stays at 3.
    EXPECT_EQ(box_->MovePrevious(), 1);
    EXPECT_EQ(box_->MoveNext(), 2);
    EXPECT_EQ(box_->MoveNext(), 3);
    EXPECT_EQ(box_->MoveNext(), 3);
    EXPECT_EQ(box_->SelectRecord(1), 1);
    // Moves the caret to record 3 but leaves record 1 selected, while SelectRecord before it did
    // both.
    EXPECT_EQ(box_->LocateRecord(3), 3);
    EXPECT_TRUE(box_->IsRowSelected(0)) << "locating keeps the selection";
    // An unknown record leaves the caret where it was, and the old position 3 is returned.
    EXPECT_EQ(box_->LocateRecord(99), 3);
}

TEST_F(VListBox2, JudgesARowInOrderByItsNeighbourAbove)
{
    Open({5, 6, 7});
    source_->others = {4};
    EXPECT_TRUE(box_->IsRowInOrder(5));
    EXPECT_TRUE(box_->IsRowInOrder(7));
    // Asked about row 1 instead of its own, record 7 would stand right below 5, but the source has
    // 6 in front of it.
    EXPECT_FALSE(box_->IsRowInOrder(7, 1));
    EXPECT_FALSE(box_->IsRowInOrder(4));
    box_->OnRecordAdded(4);
    EXPECT_FALSE(box_->IsRowInOrder(5)) << "record 4, not in the source's walk, stands above it";
}

TEST_F(VListBox2, DestroyedDuringAFillEndsIt)
{
    auto source = std::make_unique<TTestSource>(TTestSource::Range(1, 5000));
    auto* box = new TVListBox2(nullptr, nullptr);
    box->show();
    // The box is deleted while its own SetDataSource is still running further down the stack. The
    // fill has to find this out after letting events through, before it uses a member again.
    QTimer::singleShot(0, [box] { delete box; });
    // A QPointer becomes null when its object is deleted, so it can be asked afterwards, while the
    // plain pointer must not be used any more.
    const QPointer<TVListBox2> watch(box);
    box->SetDataSource(source.get());
    EXPECT_TRUE(watch.isNull()) << "the fill stopped without touching the box";
}

TEST_F(VListBox2, LooksRightInLightAndDark)
{
    for (const bool dark : {false, true}) {
        TTestSource source(TTestSource::Range(1, 40));
        TVListBox2 box(nullptr, &source, true);
        box.InsertColumn(70, -1, "Number");
        box.InsertColumn(150, -1, "Subject");
        box.InsertColumn(90, -1, "From");
        // The rounds differ only in these palette colours, set before the box is first shown.
        if (dark) {
            QPalette palette = box.palette();
            palette.setColor(QPalette::Base, QColor(0x23, 0x26, 0x29));
            palette.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3b));
            palette.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
            palette.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
            palette.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
            palette.setColor(QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
            box.setPalette(palette);
        }
        box.resize(300, 180);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        box.SetCurrentRow(2);
        // Adds row 4 to the selected row 2, so the picture shows two selected rows with an
        // unselected one between them, and the caret on the lower one.
        QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ControlModifier, box.GetItemRect(4).center());
        Snapshot(box, dark ? "message_list_dark" : "message_list");
        EXPECT_EQ(box.GetSelCount(), 2);
    }
}

} // namespace
} // namespace quillet
