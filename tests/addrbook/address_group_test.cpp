/*
 * Checks how a group is edited and saved: who is offered as a member, what the group row and its
 * membership rows hold, and what a reused row keeps. The tests fill the fixture's empty tables,
 * work through TAddressGroup or the import writer, and then read the rows back from the tables.
 * Expected record numbers and IDs follow from the order in which rows are added, so an extra row
 * in the middle shifts them.
 */
#include "addrbook/address_group.h"
#include "addrbook/importers.h"
#include "addrbook/recipients.h"
#include "address_fixture.h"
#include "platform/text.h"

namespace quillet {
namespace {

using ::testing::ElementsAre;

class AddressGroupTest : public AddressTablesTest {
protected:
    static std::vector<std::string> Texts(const std::vector<TGroupMember>& members)
    {
        std::vector<std::string> texts;
        for (const TGroupMember& member : members)
            texts.push_back(member.text);
        return texts;
    }

    // The record must exist: Find gives null for a number without a row, and the result is
    // dereferenced unchecked.
    void SetBook(int32_t record, int32_t book)
    {
        TAddressTableBase table(tables_.addr);
        TAddressRecord row = *table.Find(record);
        row.bookId = book;
        table.WriteRecord(row);
    }
};

TEST_F(AddressGroupTest, SavesANewGroupWithItsMembers)
{
    AddRow("Zed", "zed@example.org");
    AddRow("", "anon@example.org");
    AddRow("Amy", "amy@example.org");
    SetBook(3, 5);

    TAddressGroup group(tables_, 0);
    EXPECT_TRUE(group.IsNew());
    EXPECT_THAT(Texts(group.Candidates(0)), ElementsAre("anon@example.org", "Amy", "Zed")) << "by REALNAME";
    EXPECT_THAT(Texts(group.Candidates(5)), ElementsAre("Amy"));
    // Taken before any member is set, since Candidates leaves out current members. The order is
    // anon, Amy, Zed, so all[2] and all[1] are Zed and Amy.
    const std::vector<TGroupMember> all = group.Candidates(0);
    group.Members() = {all[2], all[1]};
    EXPECT_THAT(Texts(group.Candidates(0)), ElementsAre("anon@example.org")) << "members are not offered";

    // The stored name loses its trailing blanks but keeps both stars, while the bare key is upper
    // case, without blanks and with one star. Of the 25 characters of notes, the key column takes
    // 20.
    const int32_t record = group.Save("**My Team  ", std::string(25, 'c'));
    EXPECT_EQ(record, 4);
    EXPECT_EQ(Column(record, addr::kType), addr::kTypeGroup);
    EXPECT_EQ(Column(record, addr::kRealName), "**My Team");
    EXPECT_EQ(Column(record, addr::kBareInternet), "*MYTEAM");
    EXPECT_EQ(Column(record, addr::kNotesKey), std::string(20, 'c'));
    EXPECT_EQ(Column(record, addr::kId), "00000004");
    EXPECT_EQ(ResolveRecipient(tables_, "00000004", true), "zed@example.org,amy@example.org");

    TAddressGroup empty(tables_, 0);
    const int32_t unnamed = empty.Save("", "");
    EXPECT_EQ(Column(unnamed, addr::kBareInternet), "*");
    EXPECT_EQ(ResolveRecipient(tables_, Column(unnamed, addr::kId), true), "");
    EXPECT_THAT(Texts(empty.Candidates(0)), ElementsAre("anon@example.org", "Amy", "Zed")) << "groups are not offered";
}

TEST_F(AddressGroupTest, KeepsMembersThatAreGroupsWhenSavedAgain)
{
    const std::string ann = AddRow("Ann", "ann@example.org");
    const std::string bob = AddRow("Bob", "bob@example.org");
    const std::string inner = AddGroup("Inner", {bob});
    const std::string outer = AddGroup("Outer", {ann, inner, ann, "00000099"});
    TAddressTableBase(tables_.addr).Remove(FindAddressRecordId(tables_.addr, bob));
    // Cy takes over Bob's deleted row 2 under the new ID 00000005. Inner still names 00000002, so
    // Cy does not slip into it.
    const std::string cy = AddRow("Cy", "cy@example.org");

    const int32_t record = FindAddressRecordId(tables_.addr, outer);
    TAddressGroup group(tables_, record);
    EXPECT_FALSE(group.IsNew());
    EXPECT_EQ(group.GetName(), "Outer");
    EXPECT_THAT(Texts(group.Members()), ElementsAre("Ann", "Ann", "*Inner")) << "a missing row is dropped";
    EXPECT_TRUE(group.Members()[2].isGroup);

    // Ann was stored twice, so one Ann remains a member and she is not offered below.
    group.Members().erase(group.Members().begin());
    const std::vector<TGroupMember> offered = group.Candidates(0);
    ASSERT_THAT(Texts(offered), ElementsAre("Cy"));
    group.Members().push_back(offered[0]);
    EXPECT_EQ(group.Save("Outer", "notes"), record);

    std::vector<std::string> members;
    tables_.groupItems.SelectTag(nullptr);
    for (int32_t row = 1; row <= tables_.groupItems.RecordCount(); ++row) {
        tables_.groupItems.Go(row);
        if (!tables_.groupItems.IsDeleted() && tables_.groupItems.FieldByName(addr::kGroupId).EqualsString(outer))
            members.push_back(tables_.groupItems.FieldByName(addr::kMemberId).GetText());
    }
    // Sorted so that the check does not depend on which membership rows were reused. A blank sorts
    // before '0', which puts "       1" first.
    std::ranges::sort(members);
    EXPECT_THAT(members, ElementsAre("       1", "00000003", cy)) << "the inner group stays a member";

    TAddressGroup again(tables_, record);
    EXPECT_THAT(Texts(again.Members()), ElementsAre("Ann", "*Inner", "Cy"));
    EXPECT_EQ(again.GetNotes(), "notes");
}

TEST_F(AddressGroupTest, KeepNothingOfTheDeletedRowThatANewGroupReuses)
{
    TAddressTableBase table(tables_.addr);
    TAddressRecord old("Old");
    old.internet = "old@example.org";
    old.fax = "123";
    old.bookId = 4;
    table.Add(old);
    table.Remove(1);
    EXPECT_EQ(TAddressGroup(tables_, 0).Save("G", ""), 1);
    EXPECT_EQ(table.Find(1)->fax, "");
    EXPECT_EQ(table.Buffer().bookId, 0);
    EXPECT_EQ(table.Buffer().GetName(), "*G");

    table.Remove(1);
    TAddressImportWriter writer(tables_);
    // Row 1 is used for the third time, but IDs go on counting: Old had 1, G had 2, H gets 3.
    EXPECT_EQ(writer.CreateGroupRecord("H", 7), "00000003");
    EXPECT_EQ(table.Find(1)->notes, "");
    EXPECT_EQ(table.Buffer().bookId, 7);
    EXPECT_EQ(table.Buffer().GetName(), "*H");
}

} // namespace
} // namespace quillet
