/*
 * Checks the importers for Eudora nicknames, vCards and comma-delimited lines, from a file written
 * to the scratch home to the rows, groups and book it leaves in the tables. Addresses are matched
 * by their bare address, so a second import updates them in place, while rows without an address
 * come again. Most tests therefore look at the return value and at the record count separately:
 * the first tells what was taken from the file, the second what the table gained.
 */
#include "addrbook/address_books.h"
#include "addrbook/importers.h"
#include "addrbook/recipients.h"
#include "address_fixture.h"
#include "platform/text.h"
#include "services/config.h"

namespace quillet {
namespace {

using ::testing::ElementsAre;

class ImportersTest : public AddressTablesTest {
protected:
    /// The row of a bare address; an empty record when there is none.
    TAddressRecord Row(std::string_view internet)
    {
        // Stays empty when the seek misses. On a hit the seek has moved the table to the row, and
        // ReadRecord copies that current row.
        TAddressRecord record;
        TAddressTableBase table(tables_.addr);
        if (tables_.addr.SeekInTag(BareAddressKey(internet), addr::kTagBareAddress) == 0)
            table.ReadRecord(&record);
        return record;
    }

    std::string IdOf(int32_t record) { return PadRight(Column(record, addr::kId), addr::kIdWidth); }

    // Gives the members' addresses joined by commas, or empty text for a group without any.
    std::string Expand(int32_t group) { return ResolveRecipient(tables_, IdOf(group), true); }

    /// Every group's name, in record order.
    std::vector<std::string> Groups()
    {
        std::vector<std::string> names;
        TAddressTableBase table(tables_.addr);
        // LiveRows moves through the same table, but its list is complete before the first Find,
        // so the two do not disturb each other.
        for (const int32_t record : LiveRows())
            if (table.Find(record)->IsGroup())
                names.push_back(table.Buffer().realName);
        return names;
    }

    int32_t BookId(std::string_view name)
    {
        // Loaded anew from the file on each call, so it sees a book that an importer has just
        // saved. The result is -1 when there is none.
        TAddressBookTable books;
        books.Load();
        const TAddressBookRecord* book = books.FindByName(name);
        return book ? book->GetID() : -1;
    }
};

TEST_F(ImportersTest, ReadsEudoraNicknamesNotesAndGroups)
{
    // "team" names "later" before that alias is defined, so groups can be resolved only after the
    // whole file is read. The empty member between two commas is dropped, and carl, being no
    // nickname, gets a row of his own. "lonely" has no address, one quote is never closed and
    // "Alias" has a capital, so these three lines give nothing.
    const Path file = home_.Write("nndbase.txt", "alias ann Ann Example <ann@example.org>\r\n"
                                                 "alias \"Bob Jones\" bob@example.org\n"
                                                 "alias team ann, Bob Jones, carl@example.org, , later\n"
                                                 "note ann likes\x03tea, and coffee\n"
                                                 "note nobody is ignored\n"
                                                 "  alias later   later@example.org  \n"
                                                 "alias lonely\n"
                                                 "alias \"Quoted Only\"\n"
                                                 "alias \"unclosed bob@example.org\n"
                                                 "Alias upper@example.org x\n"
                                                 "\n");
    // The five are ann, Bob Jones, later, Quoted Only and carl; the group is not counted.
    EXPECT_EQ(ImportEudoraAddressBook(tables_, file), 5) << "four aliases and a member that was no nickname";
    const int32_t book = BookId(kEudoraImportBook);
    EXPECT_GT(book, 0);
    EXPECT_EQ(TQuilletConfig::GetString("History", "AddressBook"), kEudoraImportBook);

    const TAddressRecord ann = Row("ann@example.org");
    EXPECT_EQ(ann.realName, "ann");
    EXPECT_EQ(ann.internet, "Ann Example <ann@example.org>");
    // The \x03 in the file stands for a line break.
    EXPECT_EQ(ann.notes, "likes\r\ntea, and coffee");
    EXPECT_EQ(ann.bookId, book);
    // "likes" and the line break take 7 bytes, which leaves 13 of the 20 for "tea, and coff".
    EXPECT_EQ(Column(ann.GetID(), addr::kNotesKey), "likes\r\ntea, and coff");
    EXPECT_EQ(Row("bob@example.org").realName, "Bob Jones");
    EXPECT_EQ(Row("carl@example.org").realName, "");
    EXPECT_EQ(Row("later@example.org").realName, "later");

    // The quoted name alone makes a row without an address; the group follows the addresses.
    TAddressTableBase table(tables_.addr);
    EXPECT_EQ(table.Find(4)->realName, "Quoted Only");
    EXPECT_EQ(table.Buffer().internet, "");
    EXPECT_EQ(table.Find(5)->GetName(), "*team");
    EXPECT_EQ(Column(5, addr::kBareInternet), "*TEAM");
    EXPECT_EQ(Expand(5), "Ann Example <ann@example.org>,bob@example.org,later@example.org,carl@example.org");

    // Again: the addresses are updated where they are, the group is made once more.
    EXPECT_EQ(ImportEudoraAddressBook(tables_, file), 5);
    EXPECT_THAT(Groups(), ElementsAre("team", "team"));
    // The first run left six rows, five addresses and the group. The second adds two.
    EXPECT_EQ(tables_.addr.RecordCount(), 8) << "a second group and a second row without an address";
    EXPECT_EQ(BookId(kEudoraImportBook), book) << "the book is found by its name";
}

TEST_F(ImportersTest, ReadsVCardsIntoAddressRows)
{
    // The first card repeats several properties to show which one wins, and the others each lack
    // something: Jane has no FN and only a CIS address, the third card has just a phone, and the
    // last a name without an address.
    const Path file = home_.Write("cards.vcf", "BEGIN:VCARD\r\n"
                                               "VERSION:2.1\r\n"
                                               "N:Doe;John\r\n"
                                               "FN:John Doe\r\n"
                                               "ORG:Acme\r\n"
                                               "ADR;WORK:;;1 Main St; Springfield ;;12345;\r\n"
                                               "TEL;WORK;FAX:111\r\n"
                                               "TEL;FAX:222\r\n"
                                               "TEL;PAGER:333\r\n"
                                               "TEL;HOME:444\r\n"
                                               "TEL:555\r\n"
                                               "EMAIL;INTERNET:john@old.example\r\n"
                                               "EMAIL;PREF:john@example.org\r\n"
                                               "EMAIL;CIS:12345,678\r\n"
                                               "NOTE;ENCODING=QUOTED-PRINTABLE:hello=20there\r\n"
                                               "ORG:Second\r\n"
                                               "ADR:;;Elsewhere\r\n"
                                               "END:VCARD\r\n"
                                               "BEGIN:VCARD\n"
                                               "N:Roe;Jane\n"
                                               "EMAIL;CIS:jane@cis.example\n"
                                               "END:VCARD\n"
                                               "BEGIN:VCARD\nTEL:1\nEND:VCARD\n"
                                               "BEGIN:VCARD\nFN:No Mail\nEND:VCARD\n");
    EXPECT_EQ(ImportVCardAddresses(tables_, file), 3) << "a card without name or address is passed over";
    const TAddressRecord john = Row("john@example.org");
    EXPECT_EQ(john.realName, "John Doe");
    EXPECT_EQ(john.internet, "john@example.org") << "the first preferred address";
    // WORK counts before FAX when a TEL line has both, so 111 is the work phone and the fax comes
    // from the next line.
    EXPECT_EQ(john.workPhone, "111");
    EXPECT_EQ(john.fax, "222");
    EXPECT_EQ(john.pager, "333");
    // A TEL without a type goes to the home phone too, and here replaces the 444 read before it.
    EXPECT_EQ(john.homePhone, "555");
    EXPECT_EQ(john.compuServe, "12345,678");
    // Only the first ORG and ADR are used, with empty address parts left out and blanks trimmed.
    // Lines without a field of their own, such as VERSION, are kept here as they stand, still
    // encoded.
    EXPECT_EQ(john.notes, "Acme\r\n1 Main St\r\nSpringfield\r\n12345\r\nVERSION:2.1\r\n"
                          "NOTE;ENCODING=QUOTED-PRINTABLE:hello=20there\r\n");
    EXPECT_EQ(john.bookId, BookId(kVCardImportBook));

    const TAddressRecord jane = Row("jane@cis.example");
    // Without FN the name is the N value unchanged, semicolon included. The CIS address serves as
    // the mail address as well, as there is no other.
    EXPECT_EQ(jane.realName, "Roe;Jane");
    EXPECT_EQ(jane.compuServe, "jane@cis.example");
    EXPECT_EQ(jane.notes, "");

    // A card without an address is never matched, so it comes again.
    EXPECT_EQ(ImportVCardAddresses(tables_, file), 3);
    // John and Jane are updated; "No Mail" is added a second time.
    EXPECT_EQ(tables_.addr.RecordCount(), 4);
}

TEST_F(ImportersTest, ReadsCommaDelimitedLinesWithTheirGroups)
{
    // José's line is UTF-8 and the café line Windows-1252, so the encoding cannot be judged once
    // for the whole file. The literal is split after \x93 because the "Ba" of "Bar" would
    // otherwise be read as more hex digits. The ninth field is the group; "extra" is the tenth and
    // is ignored.
    const Path file = home_.Write("book.asc", "; a comment\n"
                                              "ann@example.org,Ann,cs1,h1,w1,f1,p1,notes here,Team Leads\r\n"
                                              "\"José Núñez\" <jose@example.org>,José,,,,,,,Team\n"
                                              "caf\xe9@example.org,Caf\xe9 \x93"
                                              "Bar\x94\n"
                                              ",skipped,line\n"
                                              "solo@example.org\n"
                                              "esc\\,aped@example.org, \"Comma\\, Name\" ,,,,,,,, extra,fields\n"
                                              "ctl\x01\x7f@example.org,Tab\there\n"
                                              "ann@example.org,Ann Again,,,,,,,Team\n");
    // Counts lines, not rows: ann's two lines both count, while the comment and the line with an
    // empty address do not.
    EXPECT_EQ(ImportAsciiAddressBook(tables_, file), 7);
    EXPECT_EQ(Row("café@example.org").realName, "Café “Bar”") << "Windows-1252 is read as such";
    EXPECT_EQ(Row("jose@example.org").realName, "José");
    EXPECT_EQ(Row("jose@example.org").internet, "\"José Núñez\" <jose@example.org>");
    EXPECT_EQ(Row("esc,aped@example.org").realName, "Comma, Name");
    EXPECT_EQ(Row("ctl@example.org").realName, "Tabhere") << "control characters are dropped";
    EXPECT_EQ(Row("solo@example.org").notes, "");

    const TAddressRecord ann = Row("ann@example.org");
    EXPECT_EQ(ann.realName, "Ann Again");
    EXPECT_EQ(ann.homePhone, "") << "a later line replaces every text, empty ones included";
    EXPECT_EQ(ann.compuServe, "");

    // "Team" is not "Team Leads".
    EXPECT_THAT(Groups(), ElementsAre("Team Leads", "Team"));
    // Groups are made as their lines are met, so Team Leads is record 2, directly after Ann, and
    // Team is record 4, after José.
    EXPECT_EQ(Expand(2), "ann@example.org");
    EXPECT_EQ(Expand(4), "ann@example.org,\"José Núñez\" <jose@example.org>");

    // Again: nothing is added, not even a membership.
    const int32_t rows = tables_.addr.RecordCount();
    // Memberships are compared as well, because a repeated one would add no address row and go
    // unnoticed.
    const int32_t members = tables_.groupItems.RecordCount();
    EXPECT_EQ(ImportAsciiAddressBook(tables_, file), 7);
    EXPECT_EQ(tables_.addr.RecordCount(), rows);
    EXPECT_EQ(tables_.groupItems.RecordCount(), members);
}

TEST_F(ImportersTest, MovesAnAddressFromAnotherBook)
{
    AddRow("Ann", "Ann <ann@example.org>");
    TAddressTableBase table(tables_.addr);
    TAddressRecord ann = *table.Find(1);
    ann.bookId = 99;
    ann.fax = "123";
    table.WriteRecord(ann);
    // The file begins with a UTF-8 byte order mark. Were it taken as part of the address, ann
    // would not match her row and a second one would appear. It is a separate literal because the
    // "a" of "ann" is a hex digit.
    EXPECT_EQ(ImportAsciiAddressBook(tables_, home_.Write("a.asc", "\xEF\xBB\xBF"
                                                                   "ann@example.org,Ann B\n")),
              1);
    EXPECT_EQ(tables_.addr.RecordCount(), 1);
    EXPECT_EQ(table.Find(1)->bookId, BookId(kAsciiImportBook));
    // The line has no fax field, and a missing field empties the column just as an empty one does.
    EXPECT_EQ(table.Buffer().fax, "");
    EXPECT_EQ(table.Buffer().internet, "ann@example.org");
}

TEST_F(ImportersTest, ChangesNothingForAFileThatCannotBeRead)
{
    using Importer = int (*)(TAddressTables&, const Path&);
    // The casts give the three functions one type, so that the same checks run on each.
    for (const Importer import :
         {Importer(ImportEudoraAddressBook), Importer(ImportVCardAddresses), Importer(ImportAsciiAddressBook)}) {
        EXPECT_EQ(import(tables_, home_ / "missing.txt"), 0);
        EXPECT_EQ(import(tables_, home_.GetPath()), 0) << "a directory";
    }
    EXPECT_EQ(tables_.addr.RecordCount(), 0);
    // A failed import must not leave an empty book behind, nor change the book remembered in the
    // configuration.
    EXPECT_FALSE(FileExists(home_ / TAddressBookTable::kFileName));
    EXPECT_EQ(TQuilletConfig::GetString("History", "AddressBook"), "");
}

TEST_F(ImportersTest, PassesOverBinaryAndEndlessLines)
{
    std::string binary;
    // A repeatable pattern in which each run of 251 bytes holds every value from 0 to 250 once, so
    // NUL, control characters and one LF turn up in each run. The calls below only have to come
    // back with a count that is not negative.
    for (int i = 0; i < 200000; ++i)
        binary.push_back(static_cast<char>(static_cast<unsigned>(i) * 7919U % 251U));
    const Path noise = home_.Write("noise.bin", binary);
    EXPECT_GE(ImportEudoraAddressBook(tables_, noise), 0);
    EXPECT_GE(ImportVCardAddresses(tables_, noise), 0);
    EXPECT_GE(ImportAsciiAddressBook(tables_, noise), 0);

    const std::string endless(5'000'000, 'x');
    const Path longLines = home_.Write("long.asc", endless + "\nok@example.org,Kept\n" + endless + "@x,,\n");
    // Both lines of 5 million characters count as addresses. What matters is that the short line
    // between them is still read as a line of its own.
    EXPECT_EQ(ImportAsciiAddressBook(tables_, longLines), 3);
    EXPECT_EQ(Row("ok@example.org").realName, "Kept");
    const Path longAliases = home_.Write("long.txt", "alias a " + endless + "\nalias b b@example.org\n");
    EXPECT_EQ(ImportEudoraAddressBook(tables_, longAliases), 2);
    EXPECT_EQ(Row("b@example.org").realName, "b");
}

TEST(CommaDelimitedFields, FollowTheirEscapesAndQuotes)
{
    // In most cases one more field is expected than the line has, which shows that reading past
    // the end gives empty text.
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    };
    // A backslash protects the next character, so "a\\,b" in a file is "a\" and "b", and a lone
    // one at the end is dropped. Quotes are removed only in pairs around a field and do not
    // protect a comma: a quoted "a,b" is split, and each half keeps its quote.
    const std::vector<Case> cases = {
        {"a,b", {"a", "b", ""}},         {" a , b ,", {"a", "b", ""}},
        {"a\\,b,c", {"a,b", "c", ""}},   {"a\\\\,b", {"a\\", "b", ""}},
        {"end\\", {"end", "", ""}},      {"\"quoted\",\"\"x\"\",\"", {"quoted", "x", "\""}},
        {"\"a,b\"", {"\"a", "b\"", ""}}, {"Zoë,日本", {"Zoë", "日本", ""}},
    };
    for (const Case& c : cases) {
        std::string_view rest = c.line;
        std::vector<std::string> fields;
        // ParseCsvField takes its field off the front of `rest`, so the calls have to run in field
        // order.
        for (size_t i = 0; i < c.fields.size(); ++i)
            fields.push_back(ParseCsvField(rest));
        EXPECT_EQ(fields, c.fields) << c.line;
    }
}

} // namespace
} // namespace quillet
