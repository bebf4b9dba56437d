/*
 * Damages an open store on purpose, runs a rebuild and checks the repaired rows, the cabinet
 * counts and the text of the log. Damage is written straight into table fields, past the code that
 * keeps counts and ids in step. Tests that pass false to RebuildDatabases first install a chooser,
 * which supplies the parts to rebuild or a cancellation; those that pass true need none. Rows keep
 * their record numbers through a rebuild, so a number noted before it still finds the same row
 * afterwards. The last test calls the id check directly on the message table.
 */
#include "skein_fixture.h"
#include "store/rebuild.h"

#include <gmock/gmock.h>

#include <sstream>

namespace quillet {
namespace {

using testing::HasSubstr;
using testing::Not;

class RebuildTest : public DataObjectTest {
protected:
    // Opening here means that the address tests derived from this class also start with open
    // tables.
    RebuildTest() { Open(); }

    // A chooser may refer to locals of a test. Removing it in the destructor also covers a test
    // that a failed ASSERT ends early.
    ~RebuildTest() override { SetRebuildChooser({}); }

    /// A store with an unreadable row, a row without a body, a row in a cabinet that is gone, and counts that are
    /// wrong.
    void MakeDamagedStore()
    {
        Append("kept");
        Append("read", true);
        damaged_ = Append("damaged");
        Mess().Go(damaged_);
        // The length 5 is needed because the text contains zero bytes, at which a plain C string
        // would end. A failing ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(Mess().FieldByName("BODY").WriteMemoBlock(std::string("\x0e\x00\x00\x00\xff", 5)));
        Mess().Flush();
        TQuilMessage empty;
        empty.SetHeaderValue("Subject", "no body");
        empty.Properties().cabinetCode = std::string(kInBoxCode);
        empty_ = Mess().AppendMessage(empty, true);
        homeless_ = Append("homeless");
        // The cabinet is changed after the append, so the row points to a code that no cabinet
        // has.
        Mess().Go(homeless_);
        Mess().FieldByName("FCID").Assign("GONE");
        Mess().Flush();
        Append("queued", false, true);
        // 42 matches no real count here, so a cabinet that the rebuild passes over is easy to
        // spot.
        for (TFilingCabinet& cabinet : skein_.GetCabinets())
            cabinet.SetUnreadCount(42);
    }

    std::string Log() { return ReadFile(std::string(kRebuildLogFile)); }

    int32_t damaged_ = 0;
    int32_t empty_ = 0;
    int32_t homeless_ = 0;
};

TEST_F(RebuildTest, AnUnreadableRowGoesToTheTrashAndTheCountsMatchTheRows)
{
    MakeDamagedStore();
    TQuilletConfig::WriteInt("DataBuild", "Version", 9);
    ASSERT_TRUE(RebuildDatabases(skein_, true));
    ASSERT_TRUE(Mess().IsOpen()) << "the tables are open again";
    EXPECT_THAT(Log(), HasSubstr(Concat("Message(", std::to_string(damaged_), ") was invalid\n")));
    // The number is checked with its brackets, so a longer record number that begins with the same
    // digits cannot match.
    EXPECT_THAT(Log(), Not(HasSubstr(Concat("Message(", std::to_string(empty_), ")"))))
        << "an empty body is a valid message";
    EXPECT_TRUE(Log().ends_with("Done\n"));

    Mess().Go(damaged_);
    EXPECT_TRUE(Mess().IsDeleted());
    EXPECT_EQ(Mess().FieldByName("FCID").GetText(), "TRSH") << "where the user can see it";
    Mess().Go(empty_);
    EXPECT_FALSE(Mess().IsDeleted());
    Mess().Go(homeless_);
    EXPECT_EQ(Mess().FieldByName("FCID").GetText(), "__IN");
    EXPECT_EQ(StoredCounts(), RecountRows());
    // The unread rows in the in box are "kept", "no body" and "homeless". "read" does not count,
    // and "damaged" has moved to the Trash, where it is counted although its row is deleted.
    EXPECT_EQ(Unread(kInBoxCode), 3);
    EXPECT_EQ(Unread(kOutBoxCode), 1);
    EXPECT_EQ(Unread(kTrashCode), 1);
    EXPECT_EQ(TQuilletConfig::GetInt("DataBuild", "Version", 0), kDataBuildVersion);
    // The default 1 makes a missing entry fail. The marker must be back at 0, or a crash after the
    // rebuild would go unnoticed.
    EXPECT_EQ(TQuilletConfig::GetInt("General", "ExitOk", 1), 0) << "the reopened tables are in use again";
}

TEST_F(RebuildTest, TheCountsAreRightWhicheverBoxesAreTicked)
{
    // Cabinets only, messages only, then everything.
    const TRebuildChoice choices[] = {{true, false, false}, {false, false, true}, {true, true, true}};
    for (const TRebuildChoice& choice : choices) {
        // Rows from earlier rounds stay and six more come with each call, so the result is
        // compared with a recount and not with fixed numbers.
        MakeDamagedStore();
        SetRebuildChooser([&] { return std::optional(choice); });
        ASSERT_TRUE(RebuildDatabases(skein_, false));
        EXPECT_EQ(StoredCounts(), RecountRows()) << choice.cabinets << choice.messages;
        // No row lies in the spam cabinet, so its count changes only if the rebuild also resets
        // cabinets without messages.
        EXPECT_NE(Unread(kSpamCode), 42);
    }
}

TEST_F(RebuildTest, CancellingTheChoiceChangesNothing)
{
    MakeDamagedStore();
    // An empty optional means that the user cancelled. The rebuild then returns false before it
    // creates the log or touches the planted counts.
    SetRebuildChooser([] { return std::optional<TRebuildChoice>(); });
    EXPECT_FALSE(RebuildDatabases(skein_, false));
    EXPECT_FALSE(FileExists(std::string(kRebuildLogFile)));
    EXPECT_EQ(Unread(kInBoxCode), 42);
}

TEST_F(RebuildTest, ACancelledRebuildIsNotRecordedAsDone)
{
    for (int i = 0; i < 30; ++i)
        Append(Concat("message ", std::to_string(i)));
    TQuilletConfig::WriteInt("DataBuild", "Version", 9);
    // This cancels a rebuild that is already running. Unlike a cancelled choice it still returns
    // true, so the caller cannot tell from the result that work was left undone.
    prompter_.WillCancelProgressAt(500);
    ASSERT_TRUE(RebuildDatabases(skein_, true));
    // The version stays at 9, so the next open finds it outdated and demands the rebuild again.
    EXPECT_EQ(TQuilletConfig::GetInt("DataBuild", "Version", 0), 9);
    EXPECT_EQ(StoredCounts(), RecountRows()) << "the counts are whole even so";
}

TEST_F(RebuildTest, DuplicateCabinetCodesGetNewOnes)
{
    TFilingCabinet& first = skein_.GetCabinets().AddCabinet("Work");
    // The reference to the first cabinet is used after this second insertion and after the
    // rebuild, so the table must not move its entries.
    TFilingCabinet& second = skein_.GetCabinets().AddCabinet("Play");
    second.SetCode(first.GetCode());
    SetRebuildChooser([] { return std::optional(TRebuildChoice{true, false, false}); });
    ASSERT_TRUE(RebuildDatabases(skein_, false));
    // The later cabinet gets the new code; the log entry below names the old code, the record and
    // the replacement.
    EXPECT_NE(second.GetCode(), first.GetCode());
    EXPECT_NE(skein_.GetCabinets().FindByCode(second.GetCode()), nullptr);
    EXPECT_THAT(Log(), HasSubstr(Concat("Duplicate Id <", first.GetCode(), "> in record ",
                                        std::to_string(second.GetID()), "\n\tChanged to <", second.GetCode(), ">\n")));
    EXPECT_THAT(Log(), HasSubstr(Concat(std::to_string(first.GetID()), ":A:", first.GetCode(), ":Work\n")));
}

class AddressRebuildTest : public RebuildTest {
protected:
    // Stores the id and type exactly as given, without padding or checks, so that a test can plant
    // bad ones. Returns the record number, which stays valid when the id is repaired.
    int32_t Address(std::string_view id, std::string_view type, std::string_view internet, std::string_view notes = {})
    {
        Data4& address = skein_.GetAddressTable();
        address.AppendBlank();
        address.FieldByName("ID").Assign(id);
        address.FieldByName("TYPE").Assign(type);
        address.FieldByName("INTERNET").Assign(internet);
        if (!notes.empty())
            address.FieldByName("NOTES").WriteMemoBlock(notes);
        address.Flush();
        return address.RecordNumber();
    }

    // Takes ids as plain text and does not look them up, so a membership can point to an address
    // that does not exist.
    void Member(std::string_view group, std::string_view member)
    {
        Data4& groups = skein_.GetGroupTable();
        groups.AppendBlank();
        groups.FieldByName("GROUPID").Assign(group);
        groups.FieldByName("ADDRID").Assign(member);
        groups.Flush();
    }

    // Moves the address table to the record and leaves it there.
    std::string IdOf(int32_t record)
    {
        skein_.GetAddressTable().Go(record);
        return skein_.GetAddressTable().FieldByName("ID").GetText();
    }

    std::vector<std::pair<std::string, std::string>> Memberships()
    {
        std::vector<std::pair<std::string, std::string>> rows;
        Data4& groups = skein_.GetGroupTable();
        groups.SelectTag(nullptr);
        // Goes by record number and leaves out deleted rows, because a membership that the rebuild
        // drops is only marked as deleted.
        for (int32_t record = 1; record <= groups.RecordCount(); ++record) {
            groups.Go(record);
            if (!groups.IsDeleted())
                rows.emplace_back(groups.FieldByName("GROUPID").GetText(), groups.FieldByName("ADDRID").GetText());
        }
        return rows;
    }
};

TEST_F(AddressRebuildTest, IdsAreRepairedAndMembershipsFollowThem)
{
    const int32_t group = Address("00000001", "1", "friends");
    // "123" is all digits but too short, so it is padded to 00000123 and keeps its value.
    // "12A45678" has a letter and gets a new number instead.
    const int32_t shortId = Address("123", "2", "ann@example.org", "Met at the conference in spring, 2026");
    const int32_t lettered = Address("12A45678", "2", "bob@example.org");
    // Has the same id as the group above. The earlier record keeps it and this one gets another.
    const int32_t twin = Address("00000001", "2", "cy@example.org");
    const int32_t untyped = Address("00000050", "X", "dee@example.org");
    const int32_t family = Address("7", "1", "family");
    // Uses the short form of the family group's id, which has to follow when that id becomes
    // 00000007.
    Member("7", "00000050");
    Member("00000001", "123");
    Member("00000001", "12A45678");
    Member("00000001", "00000050");
    Member("00000001", "00000050");
    Member("00000001", "00000999");
    SetRebuildChooser([] { return std::optional(TRebuildChoice{false, true, false}); });
    ASSERT_TRUE(RebuildDatabases(skein_, false));

    EXPECT_EQ(IdOf(shortId), "00000123");
    EXPECT_THAT(Log(), HasSubstr("ann@example.org had badly aligned ID, replaced with (00000123)\n"));
    const std::string fresh = IdOf(lettered);
    EXPECT_EQ(fresh.size(), 8u);
    // The new id must lie above the repaired 123, so it cannot collide with an id that was only
    // padded.
    EXPECT_GT(ParseLong(fresh), 123);
    EXPECT_THAT(Log(), HasSubstr(Concat("bob@example.org had bad ID, replaced with (", fresh, ")\n")));
    EXPECT_EQ(IdOf(group), "00000001");
    const std::string twinId = IdOf(twin);
    EXPECT_NE(twinId, "00000001");
    EXPECT_NE(twinId, fresh);
    EXPECT_THAT(Log(),
                HasSubstr(Concat("Record ", std::to_string(twin), "\"friends\" shared duplicate id <00000001> with (",
                                 std::to_string(group), "), replaced with <", twinId, ">\n")));
    skein_.GetAddressTable().Go(untyped);
    EXPECT_EQ(skein_.GetAddressTable().FieldByName("TYPE").GetText(), "2");
    EXPECT_THAT(Log(), HasSubstr("Address dee@example.org, Bad Type <X>\n"));
    // KEY3 is made from the notes and holds their first 20 characters, hence the cut inside
    // "conference".
    skein_.GetAddressTable().Go(shortId);
    EXPECT_EQ(skein_.GetAddressTable().FieldByName("KEY3").GetText(), "Met at the conferenc");

    using Row = std::pair<std::string, std::string>;
    EXPECT_EQ(IdOf(family), "00000007");
    // Of six memberships three remain: 7/50 and 1/123 in padded form, and one of the two equal
    // rows for 1/50.
    EXPECT_THAT(Memberships(), testing::UnorderedElementsAre(Row{"00000001", "00000123"}, Row{"00000001", "00000050"},
                                                             Row{"00000007", "00000050"}))
        << "the relinked member and group stay; the lettered id is not relinked; the twin and the unknown member go";
    EXPECT_THAT(Log(), HasSubstr("Duplicate GroupId/AddrId Reference - deleted\n"));
    EXPECT_THAT(Log(), HasSubstr("Invalid AddrId Reference - deleted\n"));
}

TEST_F(RebuildTest, MessageIdsKeepTheirWholeValueAndBadOnesGetIdsNoRowHas)
{
    // Overwrites the id after a normal append, since Append gives a row a proper one.
    const auto withId = [this](std::string_view subject, std::string_view id) {
        const int32_t record = Append(subject);
        Mess().Go(record);
        Mess().FieldByName("ID").Assign(id);
        Mess().Flush();
        return record;
    };
    // 40000 does not fit in a signed 16-bit number, so the check also shows that the value is not
    // cut while it is padded.
    const int32_t big = withId("big", "40000");
    // Holds the highest number in the table and is then deleted. A search that skipped deleted
    // rows would hand out ids from 40001 on.
    const int32_t trashed = withId("trashed", "00050000");
    Mess().Go(trashed);
    Mess().ToggleDeleted();
    const int32_t lettered = withId("lettered", "ABCDEFGH");
    const int32_t blank = withId("blank", "");
    std::ostringstream log;
    // Called without a rebuild around it, so the log goes to a string and no other repair can
    // change the ids.
    CheckMessageIds(Mess(), "ID", "All", "KEY1", {}, "Checking Message Database ID's", log);
    const auto idOf = [this](int32_t record) {
        Mess().Go(record);
        return Mess().FieldByName("ID").GetText();
    };
    EXPECT_EQ(idOf(big), "00040000");
    EXPECT_THAT(log.str(), HasSubstr("BIG had badly aligned ID, replaced with (00040000)\n"));
    EXPECT_EQ(idOf(lettered), "00050001") << "above the id of the row in the Trash";
    EXPECT_EQ(idOf(blank), "00050002");
    EXPECT_THAT(log.str(), HasSubstr("LETTERED had bad ID, replaced with (00050001)\n"));
    // The ids given out by the check, 50001 and 50002, count as used, so the next message
    // continues after them.
    EXPECT_EQ(Mess().NextMessageId(), "00050003");
}

} // namespace
} // namespace quillet
