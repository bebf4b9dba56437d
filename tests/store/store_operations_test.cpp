/*
 * Checks that every operation on the message table keeps three things in step: the rows, the
 * unread counts of the cabinets and the notices sent to the views. Single tests pin down the exact
 * notices and filing rules for appending, deleting, moving and marking. The last test runs a long
 * random sequence, comparing the state before and after each step with the notices and regularly
 * recounting the rows. Most operations work on the current record, so tests call Go first and call
 * it again before reading the result.
 */
#include "platform/text.h"
#include "store/mess_cache.h"
#include "store_fixture.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

#include <map>
#include <random>
#include <set>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class StoreOperationsTest : public StoreTest {
protected:
    int32_t Id(std::string_view code) const { return cabinets_.FindByCode(code)->GetID(); }
    // The notice expected when a cabinet's count changes; its value is the cabinet's ID, not a
    // record number.
    TNotice Counted(std::string_view code) const { return {Notice::RowChanged, Audience::Cabinets, Id(code)}; }

    // Takes the message by value because appending writes the new ID into it. Appends quietly and
    // discards what was still announced, so a test starts with an empty list.
    int32_t Append(TQuilMessage message)
    {
        const int32_t record = mess_->AppendMessage(message, true);
        EXPECT_GT(record, 0);
        TakeNotices();
        return record;
    }

    /// Every cabinet's count against the rows.
    void ExpectCountsMatchRows()
    {
        // A cabinet without unread rows gets 0 from operator[] below, so a count left too high is
        // found as well.
        std::map<std::string, int32_t> counted;
        for (int32_t record = 1; record <= mess_->RecordCount(); ++record) {
            mess_->Go(record);
            if (!mess_->FieldByName("READ").IsTrue())
                ++counted[mess_->FieldByName("FCID").GetText()];
        }
        for (const TFilingCabinet& cabinet : cabinets_)
            EXPECT_EQ(cabinet.GetUnreadCount(), counted[cabinet.GetCode()]) << cabinet.GetCode();
    }

    /// What the views show of each row: its deletion mark, cabinet and read state.
    std::map<int32_t, std::string> Snapshot()
    {
        std::map<int32_t, std::string> rows;
        for (int32_t record = 1; record <= mess_->RecordCount(); ++record) {
            mess_->Go(record);
            // An unread row in the InBox reads " __INU", a read one in the trash "*TRSHR". Deleted
            // rows are included, as they keep their record numbers.
            rows[record] = Concat(mess_->IsDeleted() ? "*" : " ", mess_->FieldByName("FCID").GetText(),
                                  mess_->FieldByName("READ").IsTrue() ? "R" : "U");
        }
        return rows;
    }

    std::map<int32_t, int32_t> Counts() const
    {
        std::map<int32_t, int32_t> counts;
        for (const TFilingCabinet& cabinet : cabinets_)
            counts[cabinet.GetID()] = cabinet.GetUnreadCount();
        return counts;
    }

    /// Every row and every count that changed since the snapshot was announced, and nothing else was.
    void ExpectNoticesFor(const std::map<int32_t, std::string>& rows, const std::map<int32_t, int32_t>& counts)
    {
        std::set<int32_t> rowsAnnounced;
        std::set<int32_t> cabinetsAnnounced;
        // Cabinet notices carry IDs and the others carry record numbers. The two may coincide, so
        // they go into separate sets.
        for (const TNotice& notice : TakeNotices())
            (notice.audience == Audience::Cabinets ? cabinetsAnnounced : rowsAnnounced).insert(notice.value);
        const std::map<int32_t, std::string> now = Snapshot();
        for (const auto& [record, state] : now) {
            const auto before = rows.find(record);
            const bool appended = before == rows.end();
            // A new row needs no notice, because an append can be quiet; only a row known before
            // and now different must have been announced.
            if (!appended && before->second != state) {
                EXPECT_TRUE(rowsAnnounced.contains(record)) << record << " " << state;
            }
        }
        for (const auto& [id, count] : Counts())
            if (counts.at(id) != count) {
                EXPECT_TRUE(cabinetsAnnounced.contains(id)) << "count of cabinet " << id;
            }
        for (const int32_t record : rowsAnnounced)
            EXPECT_TRUE(now.contains(record)) << "a notice for no row";
    }
};

TEST_F(StoreOperationsTest, AppendingCountsAnUnreadMessageAndAnnouncesIt)
{
    TQuilMessage message = Incoming("new");
    const int32_t record = mess_->AppendMessage(message);
    EXPECT_EQ(record, 1);
    EXPECT_EQ(message.GetId(), "00000001");
    EXPECT_EQ(Unread(kInBoxCode), 1);
    // The count is announced before the row.
    EXPECT_THAT(TakeNotices(), ElementsAre(Counted(kInBoxCode), TNotice{Notice::RowAdded, Audience::Messages, 1}));

    // A read message leaves the count alone and the second argument holds back the row notice, so
    // nothing is sent.
    TQuilMessage read = Incoming("read", true);
    EXPECT_EQ(mess_->AppendMessage(read, true), 2);
    EXPECT_EQ(Unread(kInBoxCode), 1);
    EXPECT_THAT(TakeNotices(), IsEmpty());
}

TEST_F(StoreOperationsTest, DeletingMovesAnUnreadRowToTheTrashAndRestoringBringsItHome)
{
    const int32_t unread = Append(Incoming("unread"));
    const int32_t read = Append(Incoming("read", true));
    // A read row changes no count, so only its leaving one view and entering the other is
    // announced.
    mess_->Go(read);
    EXPECT_EQ(mess_->ToggleDeleted(), read);
    EXPECT_EQ(Unread(kInBoxCode), 1);
    EXPECT_EQ(Unread(kTrashCode), 0);
    EXPECT_THAT(TakeNotices(), ElementsAre(TNotice{Notice::RowRemoved, Audience::Messages, read},
                                           TNotice{Notice::RowAdded, Audience::Trash, read}));
    // The unread row takes its count along: the InBox goes from 1 to 0 and the trash from 0 to 1,
    // both announced before the row.
    mess_->Go(unread);
    mess_->ToggleDeleted();
    EXPECT_EQ(Unread(kInBoxCode), 0);
    EXPECT_EQ(Unread(kTrashCode), 1);
    EXPECT_THAT(TakeNotices(), ElementsAre(Counted(kInBoxCode), Counted(kTrashCode),
                                           TNotice{Notice::RowRemoved, Audience::Messages, unread},
                                           TNotice{Notice::RowAdded, Audience::Trash, unread}));
    mess_->Go(unread);
    EXPECT_TRUE(mess_->IsDeleted());
    EXPECT_EQ(mess_->FieldByName("FCID").GetText(), "TRSH");

    // Moving a row out of the trash also removes its deletion mark, so no separate restore is
    // needed.
    mess_->MoveToCabinet(unread, "SPAM");
    mess_->Go(unread);
    EXPECT_FALSE(mess_->IsDeleted());
    EXPECT_EQ(mess_->FieldByName("FCID").GetText(), "SPAM") << "a restored row is filed where it was moved";
    EXPECT_EQ(Unread(kTrashCode), 0);
    EXPECT_EQ(Unread(kSpamCode), 1);
    ExpectCountsMatchRows();
}

TEST_F(StoreOperationsTest, RestoringFilesARowInTheSystemCabinetOfItsDirection)
{
    const int32_t sent = Append(Outgoing("sent", true));
    const int32_t queued = Append(Outgoing("queued", false));
    const int32_t incoming = Append(Incoming("in"));
    mess_->MoveToCabinet(incoming, "SPAM");
    // The first toggle deletes each row and the second restores it.
    for (const int32_t record : {sent, queued, incoming}) {
        mess_->Go(record);
        mess_->ToggleDeleted();
        mess_->Go(record);
        mess_->ToggleDeleted();
    }
    // Direction and read state decide, not the cabinet before deletion: the incoming row was in
    // SPAM and still comes back to "__IN", and the unsent one returns to "_OUT".
    const std::pair<int32_t, std::string_view> expected[] = {{sent, "SENT"}, {queued, "_OUT"}, {incoming, "__IN"}};
    for (const auto& [record, code] : expected) {
        mess_->Go(record);
        EXPECT_EQ(mess_->FieldByName("FCID").GetText(), code);
    }
    EXPECT_EQ(Unread(kInBoxCode), 1);
    EXPECT_EQ(Unread(kOutBoxCode), 1);
    ExpectCountsMatchRows();
}

TEST_F(StoreOperationsTest, MovingFilesRowsExceptUnsentOnesAndUnknownCabinets)
{
    const TFilingCabinet& work = cabinets_.AddCabinet("Work");
    const int32_t incoming = Append(Incoming("in"));
    const int32_t queued = Append(Outgoing("queued", false));
    const int32_t sent = Append(Outgoing("sent", true));

    mess_->MoveToCabinet(incoming, work.GetCode());
    // The row stays in the same audience, so it is announced once as changed, after the old and
    // the new cabinet's counts.
    EXPECT_THAT(TakeNotices(), ElementsAre(Counted(kInBoxCode), Counted(work.GetCode()),
                                           TNotice{Notice::RowChanged, Audience::Messages, incoming}));
    EXPECT_EQ(Unread(work.GetCode()), 1);
    // The cached copy must follow the row, or its reader would still see the old cabinet.
    const TMessCacheRef cached(incoming, false);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached.Get().Properties().cabinetCode, work.GetCode());

    // None of these changes anything: the first cabinet does not exist, an unsent message may not
    // leave the OutBox for an ordinary cabinet, and "_SYS" stands for the system cabinet it is
    // already in.
    mess_->MoveToCabinet(incoming, "NONE");
    mess_->MoveToCabinet(queued, work.GetCode());
    mess_->MoveToCabinet(queued, "_SYS");
    EXPECT_THAT(TakeNotices(), IsEmpty());
    mess_->Go(queued);
    EXPECT_EQ(mess_->FieldByName("FCID").GetText(), "_OUT");

    // A sent message filed back into its system cabinet, or into the OutBox, goes to the Sent box, where it is not
    // sent again.
    for (const std::string_view code : {"_SYS", "_OUT"}) {
        // Filed away first in each round, so that the second move has something to bring back.
        mess_->MoveToCabinet(sent, work.GetCode());
        mess_->MoveToCabinet(sent, code);
        mess_->Go(sent);
        EXPECT_EQ(mess_->FieldByName("FCID").GetText(), "SENT") << code;
        EXPECT_TRUE(mess_->FieldByName("READ").IsTrue());
    }

    mess_->MoveToCabinet(incoming, "_SYS");
    mess_->Go(incoming);
    EXPECT_EQ(mess_->FieldByName("FCID").GetText(), "__IN");

    // The trash is the one move here that an unsent message accepts, and it sets the deletion
    // mark.
    mess_->MoveToCabinet(queued, "TRSH");
    mess_->Go(queued);
    EXPECT_TRUE(mess_->IsDeleted());
    // There are only three rows, so this record does not exist and the recount must still agree.
    mess_->MoveToCabinet(99, "SPAM");
    ExpectCountsMatchRows();
}

TEST_F(StoreOperationsTest, MarkingReadKeepsCountsAndHeldMessagesUnread)
{
    const int32_t record = Append(Incoming("in"));
    mess_->Go(record);
    mess_->SetRead(true);
    EXPECT_EQ(Unread(kInBoxCode), 0);
    EXPECT_THAT(TakeNotices(),
                ElementsAre(Counted(kInBoxCode), TNotice{Notice::ReadChanged, Audience::Messages, record}));
    // Setting the state a row already has must neither lower the count again nor send a notice.
    mess_->Go(record);
    mess_->SetRead(true);
    EXPECT_THAT(TakeNotices(), IsEmpty());
    EXPECT_EQ(mess_->ToggleRead(), record);
    EXPECT_EQ(Unread(kInBoxCode), 1);

    mess_->Go(record);
    // Flushed so that the flag is in the table before the record is left and visited again.
    mess_->SetFlags(TMessProperties::kFlagHeld);
    mess_->Flush();
    mess_->Go(record);
    // MarkRead passes over a held row and keeps its flag, whereas SetRead and ToggleRead change
    // the state on request.
    mess_->MarkRead();
    mess_->Go(record);
    EXPECT_FALSE(mess_->FieldByName("READ").IsTrue()) << "a message kept unread was marked read";
    EXPECT_EQ(mess_->GetFlags(), TMessProperties::kFlagHeld);

    const int32_t queued = Append(Outgoing("queued", false));
    // MarkRead also spares an unsent message, since for an outgoing row read means sent.
    // SetRead(true) below therefore files it in SENT, and SetRead(false) puts it back into "_OUT"
    // and counts it again.
    mess_->Go(queued);
    mess_->MarkRead();
    EXPECT_EQ(Unread(kOutBoxCode), 1);
    mess_->Go(queued);
    mess_->SetRead(true);
    mess_->Go(queued);
    EXPECT_EQ(mess_->FieldByName("FCID").GetText(), "SENT");
    EXPECT_EQ(Unread(kOutBoxCode), 0);
    mess_->Go(queued);
    mess_->SetRead(false);
    mess_->Go(queued);
    EXPECT_EQ(mess_->FieldByName("FCID").GetText(), "_OUT");
    EXPECT_EQ(Unread(kOutBoxCode), 1);
    ExpectCountsMatchRows();
}

TEST_F(StoreOperationsTest, ANewMessageNeverTakesTheIdOfOneInTheTrash)
{
    for (int i = 0; i < 3; ++i)
        Append(Incoming("m"));
    // Record 3 goes first, so the highest ID is already in the trash when the next one is chosen.
    // The IDs are padded to eight digits, which lets them be compared as text.
    for (const int32_t record : {3, 1, 2}) {
        mess_->Go(record);
        mess_->ToggleDeleted();
        TQuilMessage next = Incoming("next");
        mess_->AppendMessage(next, true);
        EXPECT_GT(next.GetId(), "00000003");
    }
    std::set<std::string> ids;
    for (int32_t record = 1; record <= mess_->RecordCount(); ++record) {
        mess_->Go(record);
        // insert reports false for an ID already seen; rows in the trash are part of the walk.
        EXPECT_TRUE(ids.insert(mess_->FieldByName("ID").GetText()).second);
    }
}

TEST_F(StoreOperationsTest, CountsStayAtZeroAndUnknownCodesAreLeftAlone)
{
    const int32_t record = Append(Incoming("in", true));
    mess_->Go(record);
    // The only row is read, so the count is 0 and stays there instead of becoming -1.
    AdjustCabinetUnreadCount(*mess_, true, "__IN", -1);
    EXPECT_EQ(Unread(kInBoxCode), 0);
    AdjustCabinetUnreadCount(*mess_, true, "IN", 2);
    EXPECT_EQ(Unread(kInBoxCode), 2) << "a short code stands for the InBox";
    AdjustCabinetUnreadCount(*mess_, false, "", 1);
    EXPECT_EQ(Unread(kOutBoxCode), 1);
    // Drops the notices of the adjustments above, so that the unknown code is judged alone.
    TakeNotices();
    AdjustCabinetUnreadCount(*mess_, true, "NONE", 1);
    EXPECT_THAT(TakeNotices(), IsEmpty());
}

class CountingPrompter : public TScriptedPrompter {
public:
    // Counts the request and leaves the display itself to the base class.
    std::unique_ptr<TProgressDisplay> OpenProgress(std::string_view title, int64_t total) override
    {
        ++opened;
        return TScriptedPrompter::OpenProgress(title, total);
    }
    int opened = 0;
};

TEST_F(StoreOperationsTest, ForEachRecordWalksBackwardsOverValidRecordsAndShowsProgressForMany)
{
    for (int i = 0; i < 3; ++i)
        Append(Incoming("m"));
    // Progress is shown above 20 records, so these sizes lie on either side of the limit.
    for (const size_t count : {size_t{20}, size_t{21}}) {
        CountingPrompter prompter;
        // With 20 entries the list is 1, 0, sixteen times 2, 17 and 3. As 0 and 17 name no row, 18
        // visits remain, from 3 through the twos to 1; repeated records are visited each time.
        std::vector<int32_t> records(count, 2);
        records.front() = 1;
        records[1] = 0;
        records.back() = 3;
        records[count - 2] = 17;
        std::vector<int32_t> seen;
        const auto visit = [&](int32_t record, int32_t value) {
            seen.push_back(record);
            EXPECT_EQ(value, 0);
        };
        ForEachMessageRecord(*mess_, visit, records, "Walking");
        EXPECT_EQ(prompter.opened, count > 20 ? 1 : 0);
        ASSERT_EQ(seen.size(), count - 2);
        EXPECT_EQ(seen.front(), 3);
        EXPECT_EQ(seen.back(), 1);
    }
}

TEST_F(StoreOperationsTest, RandomOperationsKeepEveryCountEqualToARecount)
{
    // Added before the first snapshot, so that its count is found there later.
    const TFilingCabinet& work = cabinets_.AddCabinet("Work");
    // Incoming messages are appended with one of the first three codes, while moves draw from all
    // eight, including the unknown "NONE".
    const std::string codes[] = {"__IN", "SPAM", "SENT", "_SYS", "TRSH", "_OUT", work.GetCode(), "NONE"};
    std::map<int32_t, std::string> rows = Snapshot();
    std::map<int32_t, int32_t> counts = Counts();
    // A fixed seed gives the same sequence on every run, so a failing step can be repeated.
    std::mt19937 random(20261229);
    // Gives 0 to n - 1; n must be above zero, which is why an empty table is handled apart below.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 600; ++step) {
        const int32_t count = mess_->RecordCount();
        const int32_t record = count > 0 ? 1 + pick(count) : 0;
        // An empty table allows nothing but an append. Otherwise 0 to 6 is drawn, and 6 falls to
        // the default branch.
        const int operation = count == 0 ? 0 : pick(7);
        // With an empty table rows[0] adds an empty entry, which does no harm because the
        // comparison walks the new snapshot.
        SCOPED_TRACE(Format("step %d, operation %d on record %d", step, operation, record) + " " + rows[record]);
        switch (operation) {
        case 0: {
            TQuilMessage message = pick(3) == 0 ? Outgoing("out", pick(2) == 0) : Incoming("in", pick(2) == 0);
            if (message.IsIncoming())
                message.Properties().cabinetCode = codes[pick(3)];
            mess_->AppendMessage(message, pick(2) == 0);
            break;
        }
        case 1:
            mess_->Go(record);
            mess_->ToggleDeleted();
            break;
        case 2: mess_->MoveToCabinet(record, codes[pick(8)]); break;
        case 3:
            mess_->Go(record);
            mess_->ToggleRead();
            break;
        case 4:
            mess_->Go(record);
            mess_->MarkRead();
            break;
        case 5:
            mess_->Go(record);
            mess_->SetFlags(pick(4) == 0 ? TMessProperties::kFlagHeld : 0);
            mess_->Flush();
            break;
        default:
            // Packs in about one of ten such steps. Packing can renumber the rows, so the notices
            // are dropped and a new baseline is taken instead of comparing across it.
            if (pick(10) == 0) {
                ASSERT_EQ(mess_->PackMessages(), 0);
                TakeNotices();
                rows = Snapshot();
                counts = Counts();
            }
            break;
        }
        // Compares with the state before this step; the snapshots taken next are the baseline for
        // the following one.
        ExpectNoticesFor(rows, counts);
        rows = Snapshot();
        counts = Counts();
        // Recounts at steps 0, 50, 100 and so on, with a last recount after the loop.
        if (step % 50 == 0)
            ExpectCountsMatchRows();
        // Stops at the first bad step, whose trace names the operation; later steps would only add
        // errors that follow from it.
        ASSERT_FALSE(::testing::Test::HasFailure());
    }
    ExpectCountsMatchRows();
    // The counts must also survive being saved and loaded into a fresh table.
    cabinets_.SaveIfChanged();
    TFilingCabinetTable loaded;
    ASSERT_EQ(loaded.Load(), LoadResult::Loaded);
    for (const TFilingCabinet& cabinet : cabinets_)
        EXPECT_EQ(loaded.FindByCode(cabinet.GetCode())->GetUnreadCount(), cabinet.GetUnreadCount());
}

} // namespace
} // namespace quillet
