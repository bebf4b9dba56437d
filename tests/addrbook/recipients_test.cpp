/*
 * Checks how lists of address IDs become the address text of a message. The fixture stores Ann,
 * Bob and Cy as rows 1, 2 and 3, and the tests resolve entry lists against those rows, with groups
 * either shown by their quoted names or expanded to their members. The same rows then serve for
 * typed addresses placed before book entries, for whole message fields, and for converting between
 * ID texts and record numbers.
 */
#include "addrbook/recipients.h"
#include "address_fixture.h"
#include "platform/text.h"

namespace quillet {
namespace {

using ::testing::ElementsAre;

class RecipientsTest : public AddressTablesTest {
protected:
    RecipientsTest()
    {
        ann_ = AddRow("Ann", "Ann <ann@example.org>");
        bob_ = AddRow("Bob", " bob@example.org ");
        cy_ = AddRow("", "cy@example.org");
    }

    std::string Resolve(std::string_view entries, bool expand, int* count = nullptr)
    {
        // Text is already in the output, so a resolver that appends to it, or leaves it alone for
        // an empty list, fails the comparison.
        std::string output = "left over";
        const int resolved = ResolveRecipientList(tables_, entries, output, expand);
        if (count)
            *count = resolved;
        return output;
    }

    std::string ann_;
    std::string bob_;
    std::string cy_;
};

TEST_F(RecipientsTest, ResolvesEntryListsOfAddresses)
{
    struct Case {
        std::string entries;
        std::string resolved;
        int count;
    };
    // IDs match by number, whether padded with blanks or zeros. Empty places, unknown IDs and
    // words such as "gone" add neither text nor count: ",,00000003,,       1" leaves two entries
    // in list order, Cy before Ann.
    const std::vector<Case> cases = {
        {"", "", 0},
        {"       9,      10", "", 0},
        {"       1", "Ann <ann@example.org>", 1},
        {"1", "Ann <ann@example.org>", 1},
        {"1   ", "Ann <ann@example.org>", 1},
        {"00000002", "bob@example.org", 1},
        {"       1,00000002,", "Ann <ann@example.org>,bob@example.org", 2},
        {",,00000003,,       1", "cy@example.org,Ann <ann@example.org>", 2},
        {"       1,  gone  ,00000003", "Ann <ann@example.org>,cy@example.org", 2},
    };
    for (const Case& c : cases) {
        int count = -1;
        EXPECT_EQ(Resolve(c.entries, false, &count), c.resolved) << c.entries;
        EXPECT_EQ(count, c.count) << c.entries;
    }
}

TEST_F(RecipientsTest, ShowsGroupsByNameAndSendsToTheirMembers)
{
    const std::string friends = AddGroup("Friends", {ann_, bob_});
    const std::string all = AddGroup("All", {friends, cy_});
    const std::string empty = AddGroup("Nobody", {});
    EXPECT_EQ(Resolve(all, false), "\"All\"");
    EXPECT_EQ(Resolve(all, true), "cy@example.org,Ann <ann@example.org>,bob@example.org") << "members by ID";
    int count = -1;
    EXPECT_EQ(Resolve(Concat(empty, ",", cy_), true, &count), "cy@example.org");
    EXPECT_EQ(count, 1) << "a group without members is not counted";
    EXPECT_EQ(Resolve(empty, false), "\"Nobody\"");

    // A member that was removed leaves its place empty, but no trailing comma.
    TAddressTableBase table(tables_.addr);
    // Remove takes a record number, so the ID text is converted first. Only the address row goes;
    // Ann's place in the group shows up as the leading comma.
    table.Remove(FindAddressRecordId(tables_.addr, ann_));
    EXPECT_EQ(Resolve(friends, true), ",bob@example.org");
    EXPECT_EQ(Resolve(all, true), "cy@example.org,,bob@example.org");
    // With both members gone the group yields nothing, not even a comma, and drops out of the
    // count too.
    table.Remove(FindAddressRecordId(tables_.addr, bob_));
    EXPECT_EQ(Resolve(Concat(friends, ",", cy_), true, &count), "cy@example.org");
    EXPECT_EQ(count, 1);
}

TEST_F(RecipientsTest, EndsAtGroupsThatContainThemselves)
{
    // Self contains itself and Ann; Ring's members reach Ring again through Loop.
    const std::string self = AddRow("Self", "Self", addr::kTypeGroup);
    const std::string ring = AddRow("Ring", "Ring", addr::kTypeGroup);
    const std::string loop = AddGroup("Loop", {bob_, ring, self});
    for (const auto& [group, member] :
         std::vector<std::pair<std::string, std::string>>{{self, self}, {self, ann_}, {ring, loop}, {ring, cy_}}) {
        tables_.groupItems.ReuseDeletedOrAppend();
        tables_.groupItems.FieldByName(addr::kGroupId).Assign(group);
        tables_.groupItems.FieldByName(addr::kMemberId).Assign(member);
    }
    EXPECT_EQ(Resolve(self, true), "Ann <ann@example.org>");
    // Members come in the order of their IDs; each group adds nothing where it meets itself again.
    EXPECT_EQ(Resolve(ring, true), "cy@example.org,bob@example.org,Ann <ann@example.org>");
    // The guard against repeats covers one entry, not the whole list: Loop gives Bob, Ann and Cy,
    // then Ring starts afresh and gives the same three in its own order.
    EXPECT_EQ(Resolve(Concat(loop, ",", ring), true), "bob@example.org,Ann <ann@example.org>,cy@example.org,"
                                                      "cy@example.org,bob@example.org,Ann <ann@example.org>");
}

TEST_F(RecipientsTest, PutsTypedAddressesBeforeTheBookEntries)
{
    std::string output;
    EXPECT_EQ(ResolveAddressField(tables_, "x@example.org", "", output, true), 0);
    EXPECT_EQ(output, "x@example.org");
    EXPECT_EQ(ResolveAddressField(tables_, "", Concat(ann_, ",", bob_), output, true), 2);
    EXPECT_EQ(output, "Ann <ann@example.org>,bob@example.org");
    // The count covers book entries, not typed addresses. A comma and a blank join the typed part
    // to the entries, which are joined by a bare comma.
    EXPECT_EQ(ResolveAddressField(tables_, "x@example.org", cy_, output, false), 1);
    EXPECT_EQ(output, "x@example.org, cy@example.org");

    const std::string pair = AddGroup("Pair", {ann_, cy_});
    std::vector<std::string> lines = {"stale"};
    // Typed text is split into one line per address, and the comma inside the quotes does not
    // split. A group stays one line however many members it has, so two typed addresses, Pair and
    // Bob make 4.
    EXPECT_EQ(ResolveRecipientsToArray(tables_, "\"Doe, Jane\" <jane@example.org>, z@example.org",
                                       Concat(pair, ",gone,", bob_), lines, true),
              4);
    EXPECT_THAT(lines, ElementsAre("Doe, Jane <jane@example.org>", "z@example.org",
                                   "Ann <ann@example.org>,cy@example.org", "bob@example.org"));
    EXPECT_EQ(ResolveRecipientsToArray(tables_, "", "", lines, false), 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(RecipientsTest, ResolvesTheFieldsOfMessages)
{
    const std::string team = AddGroup("Team", {ann_, bob_});
    TQuilMessAddress field;
    field.SetLiteral("x@example.org");
    field.SetEntries(Concat(team, ",", cy_));
    std::string output;
    EXPECT_EQ(ResolveAddressField(tables_, field, output, false), 2);
    EXPECT_EQ(output, "x@example.org, \"Team\",cy@example.org");
    std::vector<std::string> lines;
    EXPECT_EQ(ResolveRecipientsToArray(tables_, field, lines, true), 3);

    InstallAddressResolver([this] { return tables_; });
    EXPECT_EQ(TQuilMessage::ResolveAddressField(field, true),
              "x@example.org, Ann <ann@example.org>,bob@example.org,cy@example.org");
    TQuilMessage message;
    message.To() = field;
    EXPECT_THAT(message.GetHeaderBlock(), ::testing::HasSubstr("\"Team\""));
    // The resolver is shared by all messages and its lambda holds this fixture, so it must be
    // cleared before the fixture is destroyed.
    TQuilMessage::SetAddressResolver({});
}

TEST_F(RecipientsTest, ConvertsBetweenIdListsAndRecordNumbers)
{
    EXPECT_EQ(FindAddressRecordId(tables_.addr, "1"), 1);
    EXPECT_EQ(FindAddressRecordId(tables_.addr, "       1  "), 1);
    EXPECT_EQ(FindAddressRecordId(tables_.addr, "00000003"), 3);
    EXPECT_EQ(FindAddressRecordId(tables_.addr, "   "), -1);
    EXPECT_EQ(FindAddressRecordId(tables_.addr, "4"), -1);

    TAddressTableBase(tables_.addr).Remove(2);
    std::vector<int32_t> ids = {99};
    EXPECT_EQ(CollectAddressIds(tables_.addr, "00000003,1,00000002,x,", ids), 2);
    EXPECT_THAT(ids, ElementsAre(3, 1));
    std::string list;
    // Numbers without a live row are skipped: 0, 4 and -1 have none and 2 was removed, which
    // leaves two. Each ID keeps its own padding, zeros for row 3 and blanks for row 1.
    EXPECT_EQ(BuildAddressIdList(tables_.addr, {3, 0, 1, 2, 4, -1}, list), 2);
    EXPECT_EQ(list, "00000003,       1");
    EXPECT_EQ(GetAddressIdText(tables_.addr, 1), "       1");
    EXPECT_EQ(GetAddressIdText(tables_.addr, 4), "");
}

} // namespace
} // namespace quillet
