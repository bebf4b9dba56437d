/*
 * Checks two small stored lists, the address books and the web addresses, together with the
 * history of typed web addresses kept in the configuration. The tables are filled, saved and
 * loaded into a second object, so that the expectations concern what reached the file and not what
 * was still in memory. A test that stores something first creates a scratch home, because loading
 * and saving go to the data directory there.
 */
#include "addrbook/address_books.h"
#include "addrbook/www_book.h"
#include "platform/file.h"
#include "platform/text.h"
#include "services/config.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Joins ID and name, as in "2 Family", so one comparison covers both and the order of the books.
std::vector<std::string> Names(const TAddressBookTable& books)
{
    std::vector<std::string> names;
    for (const TAddressBookRecord& book : books)
        names.push_back(Format("%d %s", book.GetID(), book.GetName().c_str()));
    return names;
}

TEST(AddressBooks, KeepTheirIdsAndNamesInTheirFile)
{
    TScratchHome home;
    TAddressBookTable books;
    books.Load();
    EXPECT_TRUE(books.IsEmpty()) << "no file yet";
    EXPECT_EQ(books.NewRecord("Work"), 1);
    EXPECT_EQ(books.NewRecord("Home"), 2);
    EXPECT_EQ(books.NewRecord("Work"), 3) << "two books may share a name";
    EXPECT_TRUE(books.Rename(2, "Family"));
    EXPECT_FALSE(books.Rename(9, "None"));
    books.Find(1)->SetValue(77);
    ASSERT_TRUE(books.Save());

    TAddressBookTable read;
    read.Load();
    EXPECT_THAT(Names(read), ElementsAre("1 Work", "2 Family", "3 Work"));
    EXPECT_EQ(read.Find(1)->GetValue(), 77);
    EXPECT_EQ(read.FindByName("Work")->GetID(), 1) << "the first of that name";
    EXPECT_EQ(read.FindByName("work"), nullptr) << "names are matched exactly";

    // A deleted book's id is not given again.
    read.Remove(3);
    // Book 3 had the highest ID, so taking the highest remaining one plus 1 would give 3 again.
    // The removal has to leave the counter alone.
    EXPECT_EQ(read.NewRecord("Later"), 4);
    ASSERT_TRUE(read.Save());
    TAddressBookTable again;
    again.Load();
    again.Remove(4);
    EXPECT_EQ(again.NewRecord("Last"), 5);
}

TEST(AddressBooks, StartEmptyFromADamagedFile)
{
    TScratchHome home;
    home.Write("addrbook.dat", "not a table");
    TAddressBookTable books;
    books.Load();
    EXPECT_TRUE(books.IsEmpty());
    // The original content is moved aside before the new table is saved under the same name, so
    // the Save below cannot destroy it.
    EXPECT_EQ(ReadFile(home / "addrbook.dat.damaged"), "not a table") << "the damaged file is kept aside";
    EXPECT_EQ(books.NewRecord("Fresh"), 1);
    EXPECT_TRUE(books.Save());
}

TEST(WebAddresses, KeepDescriptionsAndAddresses)
{
    TScratchHome home;
    const Path path = BuildDataFilePath(Path(TURLTable::kFileName));
    TURLTable table;
    table.Load(path);
    EXPECT_TRUE(table.IsEmpty());
    const int32_t site = table.Add(TURLRecord("Site", "  https://example.org/  "));
    const int32_t bare = table.Add(TURLRecord("", "https://bare.example"));
    const int32_t blank = table.AddBlankEntry();
    const int32_t named = table.NewRecord("Named only");
    ASSERT_TRUE(table.Save(path));

    TURLTable read;
    read.Load(path);
    ASSERT_EQ(read.GetCount(), 4u);
    EXPECT_EQ(read.Find(site)->url, "https://example.org/");
    EXPECT_EQ(read.Find(site)->GetDisplayText(), "Site, https://example.org/");
    EXPECT_EQ(read.Find(bare)->GetDisplayText(), "https://bare.example");
    EXPECT_EQ(UrlDeleteQuestion(*read.Find(bare)), "Really delete WWW Address <https://bare.example> ?");
    EXPECT_EQ(read.Find(blank)->GetDisplayText(), "No Description, http://");
    EXPECT_EQ(read.Find(named)->url, "");
}

TEST(WebAddresses, EnableTheListAndChooseTheRowAfterADeletion)
{
    // With 0 as the first argument an empty text is accepted, with 2 it is not. One character is
    // enough; the form of the address is not checked here.
    EXPECT_TRUE(CanConfirmUrlList(0, ""));
    EXPECT_FALSE(CanConfirmUrlList(2, ""));
    EXPECT_TRUE(CanConfirmUrlList(2, "h"));
    EXPECT_EQ(RowAfterUrlDeletion(3), 2);
    EXPECT_EQ(RowAfterUrlDeletion(0), -1);
}

TEST(WebAddresses, RememberTwentyAddressesTypedBefore)
{
    TScratchHome home;
    EXPECT_THAT(ReadUrlHistory(), IsEmpty());
    // Keys may have gaps: url1 is missing, url2 repeats url0 once blanks are trimmed, and url20
    // lies past the last slot, url19.
    TQuilletConfig::WriteString("History", "url0", " https://a.example ");
    TQuilletConfig::WriteString("History", "url2", "https://a.example");
    TQuilletConfig::WriteString("History", "url3", "https://b.example");
    TQuilletConfig::WriteString("History", "url20", "https://beyond.example");
    EXPECT_THAT(ReadUrlHistory(), ElementsAre("https://a.example", "https://b.example"));

    WriteUrlHistory({"https://a.example", " ", "https://b.example"}, " https://a.example ");
    EXPECT_THAT(ReadUrlHistory(), ElementsAre("https://a.example", "https://b.example")) << "typed twice, kept once";
    // The new list fills only url0 and url1. A leftover url3 would come back at the next read.
    EXPECT_FALSE(TQuilletConfig::HasKey("History", "url3"));

    std::vector<std::string> full;
    for (int i = 0; i < kUrlHistorySize; ++i)
        full.push_back(Format("https://%d.example", i));
    WriteUrlHistory(full, "https://new.example");
    const std::vector<std::string> kept = ReadUrlHistory();
    EXPECT_EQ(kept, full) << "with 20 stored a 21st is not added";
    // With 19 entries there is room for one more, which goes to the end.
    full.pop_back();
    WriteUrlHistory(full, "https://new.example");
    EXPECT_EQ(ReadUrlHistory().back(), "https://new.example");
}

} // namespace
} // namespace quillet
