/*
 * Drives the address and group dialogs as a user would and then checks what reached the record,
 * the address table and the group items. Handlers passed to WhenModal have to be registered before
 * the call that opens the dialog, because that call blocks until the dialog closes. Inside a
 * handler the helpers read controls by id, type, click, and finish with OK or Cancel. Once the
 * blocking call returns, the test body compares the stored rows through the table fixture. Both
 * suites share one fixture with the books Work and Home.
 */
#include "addrbook/address_books.h"
#include "addrbook/address_group.h"
#include "addrbook/ui/address_dialog.h"
#include "addrbook/ui/group_dialog.h"
#include "addrbook/vcard.h"
#include "address_window_fixture.h"
#include "platform/text.h"
#include "services/config.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Tries a single-line edit first and a multi-line one second. An id that matches neither gives a
// marker text rather than "", so a test that expects an empty field still fails when the control
// is missing.
std::string Text(QWidget& dialog, int id)
{
    if (auto* edit = FindControlAs<QLineEdit>(dialog, id))
        return edit->text().toStdString();
    if (auto* plain = FindControlAs<QPlainTextEdit>(dialog, id))
        return plain->toPlainText().toStdString();
    return "<no control>";
}

// Returns the row texts from top to bottom, so callers can check order as well as content. A
// missing list gives an empty vector, since the loop condition tests the pointer before it asks
// for the count.
std::vector<std::string> Items(QWidget& dialog, int id)
{
    std::vector<std::string> texts;
    auto* list = FindControlAs<QListWidget>(dialog, id);
    for (int row = 0; list && row < list->count(); ++row)
        texts.push_back(list->item(row)->text().toStdString());
    return texts;
}

// Adds two books to the table fixture. They exist only in books_ until a test calls Save();
// dialogs that are handed books_ directly need no saving.
class AddressDialogTest : public AddressTablesTest {
protected:
    AddressDialogTest()
    {
        work_ = books_.NewRecord("Work");
        home_ = books_.NewRecord("Home");
    }

    TAddressBookTable books_;
    // Both ids are set in the constructor. 0 stands for no book, as GetBookId() shows for a book
    // that cannot be found.
    int32_t work_ = 0;
    int32_t home_ = 0;
};

TEST_F(AddressDialogTest, OkNeedsAnInternetAddressAndCarriesTextsAndBook)
{
    TAddressRecord record("Ann Archer");
    record.notes = "line one\nline two";
    // The record starts in Home and the handler switches to Work, so the last check cannot pass on
    // a value that was simply left in the record.
    record.bookId = home_;
    TAddrDlg dialog(nullptr, books_);
    dialog.FillFrom(record);
    WhenModal([this](QWidget& modal) {
        EXPECT_EQ(Text(modal, TAddrDlg::IdRealName), "Ann Archer");
        EXPECT_EQ(Text(modal, TAddrDlg::IdNotes), "line one\nline two");
        auto& book = *FindControlAs<QComboBox>(modal, TAddrDlg::IdBook);
        EXPECT_EQ(book.itemText(0).toStdString(), "<none>");
        EXPECT_EQ(book.currentData().toInt(), home_);
        EXPECT_FALSE(FindControl(modal, IdOk)->isEnabled()) << "no Internet address yet";
        // If Return closed the dialog here, exec() would end with the address still empty. The
        // visibility check comes before any typing, while OK is still disabled.
        QTest::keyClick(&modal, Qt::Key_Return);
        EXPECT_TRUE(modal.isVisible()) << "Enter does not pass a disabled OK";
        Type(modal, TAddrDlg::IdInternet, "ann@example.org");
        book.setCurrentIndex(1);
        Snapshot(modal, "address-dialog");
        Press(modal, IdOk);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    // The edited values reach the record through CopyTo(), which is called only after exec()
    // reported Accepted.
    dialog.CopyTo(record);
    EXPECT_EQ(record.internet, "ann@example.org");
    EXPECT_EQ(record.realName, "Ann Archer");
    EXPECT_EQ(record.bookId, work_);
}

TEST_F(AddressDialogTest, ABookThatIsGoneShowsNone)
{
    TAddrDlg dialog(nullptr, books_);
    // No book has this id. The combo box falls back to row 0, and after OK the dialog reports 0
    // instead of handing the dead id back.
    dialog.SetBookId(4711);
    WhenModal([](QWidget& modal) {
        EXPECT_EQ(FindControlAs<QComboBox>(modal, TAddrDlg::IdBook)->currentIndex(), 0);
        Type(modal, TAddrDlg::IdInternet, "x@example.org");
        Press(modal, IdOk);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetBookId(), 0);
}

TEST_F(AddressDialogTest, AddingFromAMessageUpdatesTheRowOfTheConfirmedAddress)
{
    TAddressTableBase table(tables_.addr);
    TAddressRecord stored("Old Name");
    stored.internet = "ann@example.org";
    // Stored with blanks on both sides; the dialog is expected to show "555-1" without them.
    stored.fax = "  555-1  ";
    stored.bookId = work_;
    table.Add(stored);
    // Read before the update, so that the later comparison proves the row was changed in place and
    // not replaced by one with a fresh id.
    const std::string id = Column(stored.GetID(), addr::kId);
    // AddTextAddressesToBook is not given books_, so saving is what puts the books where code
    // without that object can load them.
    ASSERT_TRUE(books_.Save());

    WhenModal([](QWidget& modal) {
        EXPECT_EQ(Text(modal, TAddrDlg::IdRealName), "") << "the message gives no name";
        EXPECT_EQ(Text(modal, TAddrDlg::IdInternet), "ann@example.org");
        EXPECT_EQ(Text(modal, TAddrDlg::IdFax), "555-1");
        Type(modal, TAddrDlg::IdInternet, "ann@example.net");
        Press(modal, IdOk);
    });
    // The address in the text finds the stored row, although the user then changes it to
    // example.net. The search therefore uses the address as it was in the message, and the write
    // uses the one confirmed.
    EXPECT_EQ(AddTextAddressesToBook(tables_.addr, "ann@example.org"), 1);
    EXPECT_EQ(LiveRows().size(), 1u) << "the row of that address is updated";
    EXPECT_EQ(Column(stored.GetID(), addr::kId), id);
    EXPECT_EQ(Column(stored.GetID(), addr::kInternet), "ann@example.net");
    EXPECT_EQ(Column(stored.GetID(), addr::kBareInternet), "ann@example.net")
        << "the lookup key follows the address as confirmed";
    // Compares where the first non-blank stands with where the id's digits begin, so the padding
    // width does not matter. With "    1" and id 1 both sides give 4.
    EXPECT_EQ(Column(stored.GetID(), addr::kBookId).find_first_not_of(' '),
              Column(stored.GetID(), addr::kBookId).find(std::to_string(work_)));

    // No handler is registered for this call, because text without an address has to return 2
    // without opening a dialog.
    EXPECT_EQ(AddTextAddressesToBook(tables_.addr, "no address at all"), 2);
}

TEST_F(AddressDialogTest, SeveralAddressesAreChosenAndEachConfirmedOrSkipped)
{
    ASSERT_TRUE(books_.Save());
    // The handlers are nested because three dialogs follow one another. Each handler registers the
    // next one before it presses the button that brings that dialog up; registered later, it would
    // come too late for the blocking call.
    WhenModal([](QWidget& chooser) {
        // The chooser's list is found by type and not by id. Hidden lists are passed over, so only
        // what the user could see gets selected.
        for (QListWidget* list : chooser.findChildren<QListWidget*>()) {
            if (list->isVisible())
                list->selectAll();
        }
        WhenModal([](QWidget& first) {
            EXPECT_EQ(Text(first, TAddrDlg::IdRealName), "Ann Archer");
            WhenModal([](QWidget& second) {
                EXPECT_EQ(Text(second, TAddrDlg::IdInternet), "bob@example.org");
                Press(second, IdOk);
            });
            Press(first, IdCancel);
        });
        Press(chooser, IdOk);
    });
    EXPECT_EQ(AddTextAddressesToBook(tables_.addr, "Ann Archer <ann@example.org>, bob@example.org"), 1);
    ASSERT_EQ(LiveRows().size(), 1u) << "the cancelled address is skipped, the next one still offered";
    EXPECT_EQ(Column(LiveRows()[0], addr::kInternet), "bob@example.org");
}

TEST_F(AddressDialogTest, ACardFillsNamesPhonesAndNotes)
{
    ASSERT_TRUE(books_.Save());
    // TEL lines are sorted by their parameters: "WORK;FAX" counts as work, "FAX" alone as fax,
    // "PAGER" as pager, and a bare TEL as home. EMAIL with CIS goes to the CompuServe field and
    // leaves the Internet address alone.
    const TVCard card("BEGIN:VCARD\r\n"
                      "N:Archer;Ann\r\n"
                      "ORG:Archery Ltd\r\n"
                      "ADR;WORK:;;1 Bow Street; ;Leeds\r\n"
                      "TEL;WORK;FAX:111\r\n"
                      "TEL;FAX:222\r\n"
                      "TEL;PAGER:333\r\n"
                      "TEL:444\r\n"
                      "EMAIL;CIS:12345,678\r\n"
                      "TITLE;LANGUAGE=en:Captain\r\n"
                      "END:VCARD\r\n");
    WhenModal([](QWidget& modal) {
        EXPECT_EQ(Text(modal, TAddrDlg::IdRealName), "Archer;Ann") << "N without FN gives the name";
        EXPECT_EQ(Text(modal, TAddrDlg::IdWorkPhone), "111") << "WORK comes before FAX";
        EXPECT_EQ(Text(modal, TAddrDlg::IdFax), "222");
        EXPECT_EQ(Text(modal, TAddrDlg::IdPager), "333");
        EXPECT_EQ(Text(modal, TAddrDlg::IdHomePhone), "444");
        EXPECT_EQ(Text(modal, TAddrDlg::IdCompuServe), "12345,678");
        EXPECT_EQ(Text(modal, TAddrDlg::IdInternet), "ann@example.org") << "the message's address stays";
        // Notes collect what has no field of its own. ORG comes first, then ADR split at its
        // semicolons: of "", "", "1 Bow Street", " " and "Leeds" only the two non-blank parts
        // become lines. The TITLE line follows as it stands in the card, name and parameter
        // included.
        EXPECT_EQ(Text(modal, TAddrDlg::IdNotes), "Archery Ltd\n1 Bow Street\nLeeds\nTITLE;LANGUAGE=en:Captain\n")
            << "the notes control shows the card's lines as lines";
        Press(modal, IdCancel);
    });
    // The result is 1 even though the dialog was cancelled, so it does not tell whether a row was
    // written.
    EXPECT_EQ(AddAddressesToBook(tables_.addr, "ann@example.org", &card), 1);

    const TVCard named("BEGIN:VCARD\r\nFN:Ann A. Archer\r\nN:Archer;Ann\r\nEND:VCARD\r\n");
    WhenModal([](QWidget& modal) {
        EXPECT_EQ(Text(modal, TAddrDlg::IdRealName), "Ann A. Archer") << "FN before N wins";
        Press(modal, IdCancel);
    });
    AddAddressesToBook(tables_.addr, "ann@example.org", &named);
}

// Adds nothing; it gives the group tests a suite name of their own while keeping the books and
// tables.
class GroupDialogTest : public AddressDialogTest {};

TEST_F(GroupDialogTest, SavingKeepsMembersThatAreGroupsAndTheChosenOrder)
{
    const std::string ann = AddRow("Ann Archer", "ann@example.org");
    const std::string bob = AddRow("Bob Baker", "bob@example.org");
    AddRow("", "cid@example.org");
    const std::string inner = AddGroup("Inner", {ann});
    const std::string team = AddGroup("Team", {bob, inner});
    // Rows count from 1 and each helper call above appends one: Ann 1, Bob 2, cid 3, Inner 4, Team
    // 5. A row added earlier would shift this number, which the assertion below would catch.
    const int32_t teamRow = 5;
    ASSERT_EQ(std::string(Trim(Column(teamRow, addr::kRealName))), "Team");

    TAddrGroupDlg dialog(nullptr, books_, tables_, teamRow);
    WhenModal([](QWidget& modal) {
        EXPECT_EQ(modal.windowTitle().toStdString(), "Edit Group");
        EXPECT_EQ(Text(modal, TAddrGroupDlg::IdName), "Team");
        // A member that is itself a group shows with a leading "*", as Inner does here.
        EXPECT_THAT(Items(modal, TAddrGroupDlg::IdMembers), ElementsAre("Bob Baker", "*Inner"));
        EXPECT_THAT(Items(modal, TAddrGroupDlg::IdCandidates), ElementsAre("cid@example.org", "Ann Archer"))
            << "members and groups are not offered; an address without a name shows its address";
        auto& candidates = *FindControlAs<QListWidget>(modal, TAddrGroupDlg::IdCandidates);
        // Candidate 1 is Ann. Adding her gives Bob, *Inner, Ann; removing member 0 then takes Bob
        // out and leaves *Inner, Ann, while Bob returns to the candidates.
        ClickItem(candidates, 1);
        Press(modal, TAddrGroupDlg::IdAdd);
        auto& members = *FindControlAs<QListWidget>(modal, TAddrGroupDlg::IdMembers);
        ClickItem(members, 0);
        Press(modal, TAddrGroupDlg::IdRemove);
        EXPECT_THAT(Items(modal, TAddrGroupDlg::IdMembers), ElementsAre("*Inner", "Ann Archer"));
        EXPECT_THAT(Items(modal, TAddrGroupDlg::IdCandidates), ElementsAre("cid@example.org", "Bob Baker"));
        Snapshot(modal, "group-dialog");
        Press(modal, IdOk);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_THAT(GroupMemberIds(tables_.groupItems, team), UnorderedElementsAre(inner, ann));
}

TEST_F(GroupDialogTest, ANewGroupIsStoredAndCancelStoresNothing)
{
    const std::string ann = AddRow("Ann Archer", "ann@example.org");
    TAddressTableBase table(tables_.addr);
    TAddressRecord filed("Bob Baker");
    filed.internet = "bob@example.org";
    filed.bookId = home_;
    table.Add(filed);
    // The remembered book is kept by name. Only Bob is filed under Home, so finding him as the
    // sole candidate proves that the setting was used.
    TQuilletConfig::WriteString("History", "AddressGroupBook", "Home");

    {
        // Row 0 asks for a new group; the other group test passes the row of an existing one. The
        // inner block destroys this dialog before the second is built.
        TAddrGroupDlg dialog(nullptr, books_, tables_, 0);
        WhenModal([](QWidget& modal) {
            EXPECT_THAT(Items(modal, TAddrGroupDlg::IdCandidates), ElementsAre("Bob Baker"))
                << "the book chosen last is chosen again";
            Type(modal, TAddrGroupDlg::IdName, "Nobody");
            Press(modal, IdCancel);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(LiveRows().size(), 2u);
    }

    TAddrGroupDlg dialog(nullptr, books_, tables_, 0);
    WhenModal([](QWidget& modal) {
        EXPECT_EQ(modal.windowTitle().toStdString(), "Add Group");
        // Row 0 of the book list covers all books, so Ann, who was filed without one, appears too.
        // This choice is also what the last check expects in the settings, under the name "All
        // Addresses".
        FindControlAs<QComboBox>(modal, TAddrGroupDlg::IdBooks)->setCurrentIndex(0);
        EXPECT_THAT(Items(modal, TAddrGroupDlg::IdCandidates), ElementsAre("Ann Archer", "Bob Baker"));
        Type(modal, TAddrGroupDlg::IdName, "Friends  ");
        auto& candidates = *FindControlAs<QListWidget>(modal, TAddrGroupDlg::IdCandidates);
        ClickItem(candidates, 0);
        // A double click adds the candidate without the Add button. The event goes to the viewport
        // because the item's rectangle is in viewport coordinates.
        QTest::mouseDClick(candidates.viewport(), Qt::LeftButton, {},
                           candidates.visualItemRect(candidates.item(0)).center());
        EXPECT_THAT(Items(modal, TAddrGroupDlg::IdMembers), ElementsAre("Ann Archer"));
        Press(modal, IdOk);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    // The dialog was built with row 0, so a number of at least 1 shows that it took over the row
    // of the new group. The columns below are read from that row.
    const int32_t row = dialog.GetRecordNumber();
    ASSERT_GE(row, 1);
    EXPECT_EQ(std::string(Trim(Column(row, addr::kRealName))), "Friends");
    // For a group the lookup column holds "*" and the name in capitals, without the trailing
    // blanks that were typed.
    EXPECT_EQ(std::string(Trim(Column(row, addr::kBareInternet))), "*FRIENDS");
    EXPECT_THAT(GroupMemberIds(tables_.groupItems, Column(row, addr::kId)), ElementsAre(ann));
    EXPECT_EQ(TQuilletConfig::GetString("History", "AddressGroupBook"), "All Addresses");
}

} // namespace
} // namespace quillet
