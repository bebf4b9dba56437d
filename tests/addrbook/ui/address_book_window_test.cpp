/*
 * Drives the address book window and its dialogs through real clicks and key presses, then checks
 * what reached the message fields, the tables and the settings. Opening the window blocks until it
 * closes, so each test first hands WhenModal a function that works the window and closes it, and
 * only then runs it. Dialogs opened from inside are handled the same way, with a nested WhenModal
 * before the press that opens them. Questions and notices go to a scripted prompter, whose answers
 * are queued beforehand and whose texts are compared afterwards.
 */
#include "addrbook/address_books.h"
#include "addrbook/address_list.h"
#include "addrbook/recipients.h"
#include "addrbook/ui/address_book_window.h"
#include "addrbook/ui/address_dialog.h"
#include "addrbook/ui/group_dialog.h"
#include "addrbook/ui/url_dialogs.h"
#include "address_window_fixture.h"
#include "platform/text.h"
#include "services/config.h"
#include "support/scripted_prompter.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QTabWidget>

namespace quillet {
namespace {

using ::testing::ElementsAre;

class AddressBookWindowTest : public AddressTablesTest {
protected:
    AddressBookWindowTest()
    {
        // These become rows 1, 2 and 3, numbers that later tests use directly. Names and addresses
        // sort alike, so a test that must tell the two orders apart adds a row of its own.
        ann_ = AddRow("Ann Archer", "ann@example.org");
        bob_ = AddRow("Bob Baker", "bob@example.org");
        cid_ = AddRow("Cid Cooper", "cid@example.org");
    }

    // The cast is to a reference, so a modal of another type throws std::bad_cast at once instead
    // of yielding a null pointer.
    static TAddrBookDlg& Window(QWidget& modal) { return dynamic_cast<TAddrBookDlg&>(modal); }

    /// The row of the list that shows the address of that name.
    static int RowOf(TAddrBookDlg& window, const std::string& name)
    {
        TAddrListBox& list = window.GetList();
        for (int row = 0; row < list.GetCount(); ++row) {
            // The whole cell text has to match. Groups are listed with a leading asterisk, so a
            // group would have to be asked for as "*Friends".
            if (list.CellText(row, 0).toStdString() == name)
                return row;
        }
        return -1;
    }

    static QListWidget& PageList(TAddrBookDlg& window, int page)
    {
        // Looks inside the given page and not the whole window, because each page has a list with
        // this same control ID.
        return *FindControlAs<QListWidget>(*window.GetPage(page), TAddressBookDestDlg::IdChosen);
    }

    static std::vector<std::string> PageTexts(TAddrBookDlg& window, int page)
    {
        std::vector<std::string> texts;
        QListWidget& list = PageList(window, page);
        for (int row = 0; row < list.count(); ++row)
            texts.push_back(list.item(row)->text().toStdString());
        return texts;
    }

    /// The texts of the group dialog's member list.
    static std::vector<std::string> Items(QWidget& dialog)
    {
        std::vector<std::string> texts;
        auto* list = FindControlAs<QListWidget>(dialog, 105);
        // A dialog without that list gives an empty result, so the caller's comparison fails
        // instead of a null pointer being followed.
        for (int row = 0; list && row < list->count(); ++row)
            texts.push_back(list->item(row)->text().toStdString());
        return texts;
    }

    // ID texts may be padded with blanks. Trimming both sides lets the tests compare entries
    // without depending on the padding.
    std::string Trimmed(const std::string& id) { return std::string(Trim(id)); }

    std::string ann_, bob_, cid_;
};

TEST_F(AddressBookWindowTest, OkWritesTheChosenEntriesAndTheTypedAddressesBack)
{
    TQuilMessAddress to;
    to.SetLiteral("kept@example.org");
    to.SetEntries(Trimmed(ann_));
    TQuilMessAddress cc;
    cc.SetLiteral("copy@example.org");
    // No row has the ID 99999, so this entry must vanish when the window writes the field back.
    cc.SetEntries(Trimmed(cid_) + ",99999");

    WhenModal([this](QWidget& modal) {
        TAddrBookDlg& window = Window(modal);
        ASSERT_EQ(window.GetPageCount(), 2);
        EXPECT_THAT(PageTexts(window, 0), ElementsAre("Ann Archer"));
        ClickRow(window.GetList(), RowOf(window, "Bob Baker"));
        // The Control key adds Cid to the selection; a plain click would replace Bob.
        ClickRow(window.GetList(), RowOf(window, "Cid Cooper"), Qt::ControlModifier);
        Press(window, TAddrBookDlg::IdTo);
        EXPECT_THAT(PageTexts(window, 0), ElementsAre("Ann Archer", "Cid Cooper", "Bob Baker"))
            << "the chosen entries are added from the last selected to the first";
        EXPECT_EQ(window.GetList().GetSelCount(), 0);
        // The typed text replaces the literal that the page was opened with, and the blanks around
        // it are expected to be gone after OK.
        Type(*window.GetPage(0), TAddressBookDestDlg::IdManual, "  typed@example.org  ");
        // The CC page is never brought to the front.
        Press(window, IdOk);
    });
    // Two fields are passed, so the window has two pages. The result is 1 for OK and 2 for Cancel.
    EXPECT_EQ(RunAddressBook(tables_, "Mail To", 0, &to, &cc), 1);

    std::vector<std::string> ids;
    for (std::string_view id : Split(to.GetEntries(), ','))
        ids.emplace_back(Trim(id));
    EXPECT_THAT(ids, ElementsAre(Trimmed(ann_), Trimmed(cid_), Trimmed(bob_)));
    EXPECT_EQ(to.GetLiteral(), "typed@example.org");
    EXPECT_EQ(cc.GetLiteral(), "copy@example.org") << "a page never shown keeps its typed addresses";
    EXPECT_EQ(std::string(Trim(cc.GetEntries())), Trimmed(cid_)) << "an entry whose row is gone is dropped";
}

TEST_F(AddressBookWindowTest, CancelLeavesTheFieldsAsTheyWere)
{
    TQuilMessAddress to;
    to.SetLiteral("kept@example.org");
    to.SetEntries(Trimmed(ann_));
    // A copy is kept so that the whole field, literal and entries together, can be compared after
    // Cancel.
    const TQuilMessAddress before = to;

    WhenModal([this](QWidget& modal) {
        TAddrBookDlg& window = Window(modal);
        ClickRow(window.GetList(), RowOf(window, "Bob Baker"));
        Press(window, TAddrBookDlg::IdTo);
        TAddrListBox& list = window.GetList();
        // The row is found by name and its middle taken from the item rectangle, so the test does
        // not depend on row height.
        const QPoint cid(10, list.GetItemRect(RowOf(window, "Cid Cooper")).center().y());
        // As with a real mouse, a single click on the row comes before the double click. Bob was
        // added by the button, so Cid must land after him.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cid);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cid);
        EXPECT_THAT(PageTexts(window, 0), ElementsAre("Ann Archer", "Bob Baker", "Cid Cooper"))
            << "a double click adds to the page in front";
        Type(*window.GetPage(0), TAddressBookDestDlg::IdManual, "other@example.org");
        Press(window, IdCancel);
    });
    EXPECT_EQ(RunAddressBook(tables_, "Select an address to send to", 0, &to), 2);
    EXPECT_EQ(to, before);
}

TEST_F(AddressBookWindowTest, TheStartPageCountsFromTheFirstGivenField)
{
    struct Case {
        bool withTo;
        int start;
        std::string shown;
    };
    // The start value numbers the fields as To 0, CC 1 and BCC 2, even when To is missing. Without
    // To the first tab is CC, so start 2 means the second tab, BCC. Values out of range go to the
    // nearest end: 5 shows BCC and -3 shows To.
    for (const Case& c : {Case{true, 1, "CC"}, Case{false, 1, "CC"}, Case{true, 5, "BCC"}, Case{true, -3, "To"},
                          Case{false, 2, "BCC"}}) {
        TQuilMessAddress to, cc, bcc;
        std::string shown;
        WhenModal([&shown](QWidget& modal) {
            TAddrBookDlg& window = Window(modal);
            // The title is read while the window is still open and kept in a variable outside,
            // since the window is gone once the run returns.
            shown = window.GetTabs().tabText(window.GetTabs().currentIndex()).toStdString();
            Press(window, IdCancel);
        });
        RunAddressBook(tables_, "Mail To", c.start, c.withTo ? &to : nullptr, &cc, &bcc);
        EXPECT_EQ(shown, c.shown) << "start " << c.start << (c.withTo ? " with To" : " without To");
    }
}

TEST_F(AddressBookWindowTest, RemovingFromAPageDropsThoseEntriesOnly)
{
    TQuilMessAddress to;
    // Ann is listed twice on purpose. Removing the third item must take out that one place and
    // leave the first Ann, so removal cannot go by ID.
    to.SetEntries(Trimmed(ann_) + "," + Trimmed(bob_) + "," + Trimmed(ann_));
    WhenModal([](QWidget& modal) {
        TAddrBookDlg& window = Window(modal);
        QListWidget& chosen = PageList(window, 0);
        ClickItem(chosen, 2);
        Press(*window.GetPage(0), TAddressBookDestDlg::IdRemove);
        EXPECT_THAT(PageTexts(window, 0), ElementsAre("Ann Archer", "Bob Baker"));
        Press(window, IdOk);
    });
    RunAddressBookForField(tables_, "Forward To", to);
    std::vector<std::string> ids;
    for (std::string_view id : Split(to.GetEntries(), ','))
        ids.emplace_back(Trim(id));
    EXPECT_THAT(ids, ElementsAre(Trimmed(ann_), Trimmed(bob_)));
}

TEST_F(AddressBookWindowTest, SetupModeDeletesAndMovesAddresses)
{
    TAddressBookTable books;
    const int32_t work = books.NewRecord("Work");
    // The window loads the books from storage, so the new one has to be saved before it opens.
    ASSERT_TRUE(books.Save());
    TScriptedPrompter prompter;
    // Answers are used up in the order given: the first Delete is declined, the second confirmed.
    prompter.WillAnswer(Answer::No);
    prompter.WillAnswer(Answer::Yes);

    WhenModal([this, work](QWidget& modal) {
        TAddrBookDlg& window = Window(modal);
        // No message field is passed in this mode, so there is nothing to pick for: the pages and
        // the To button are hidden.
        EXPECT_FALSE(window.IsPickerMode());
        EXPECT_FALSE(window.GetTabs().isVisible());
        EXPECT_FALSE(FindControl(window, TAddrBookDlg::IdTo)->isVisible());
        ASSERT_EQ(window.GetList().GetCount(), 3);

        ClickRow(window.GetList(), RowOf(window, "Bob Baker"));
        Press(window, TAddrBookDlg::IdDelete); // answered No
        EXPECT_EQ(window.GetList().GetCount(), 3);
        // No new click is needed, because declining the question leaves Bob selected.
        Press(window, TAddrBookDlg::IdDelete); // answered Yes
        EXPECT_EQ(window.GetList().GetCount(), 2);
        EXPECT_EQ(RowOf(window, "Bob Baker"), -1);

        ClickRow(window.GetList(), RowOf(window, "Cid Cooper"));
        // Must be set up before the button is pressed, as the press does not return until the
        // chooser has closed.
        WhenModal([](QWidget& chooser) {
            auto lists = chooser.findChildren<QListWidget*>();
            for (QListWidget* list : lists) {
                // Work is the one book there is, so the visible list with a single item is the
                // list of books.
                if (list->isVisible() && list->count() == 1)
                    list->setCurrentRow(0);
            }
            Press(chooser, IdOk);
        });
        Press(window, TAddrBookDlg::IdMoveToBook);
        // Bob's row is gone, so Cid has moved up from row 2 to row 1.
        EXPECT_EQ(RowOf(window, "Cid Cooper"), 1) << "with all addresses shown a moved address stays listed";

        // Entry 0 stands for all addresses and the books follow it, so 1 is Work, which now holds
        // just Cid.
        window.GetBookChoice().setCurrentIndex(1);
        EXPECT_EQ(window.GetList().GetCount(), 1);
        ClickRow(window.GetList(), 0);
        WhenModal([](QWidget& chooser) { // no choice: no book
            // Row -1 clears the choice in a Qt list. Accepting the chooser like that files the
            // address under book 0, meaning no book.
            for (QListWidget* list : chooser.findChildren<QListWidget*>())
                list->setCurrentRow(-1);
            Press(chooser, IdOk);
        });
        Press(window, TAddrBookDlg::IdMoveToBook);
        EXPECT_EQ(window.GetList().GetCount(), 0) << "an address moved out of the book shown leaves the list";
        Press(window, IdOk);
        (void)work;
    });
    EXPECT_EQ(RunSetupAddressBook(tables_), 1);

    TAddressTableBase table(tables_.addr);
    // Deleting marks a row and does not renumber the others, so Cid is still record 3.
    EXPECT_THAT(LiveRows(), ElementsAre(1, 3)) << "Bob's row is marked deleted";
    const TAddressRecord* cid = table.Find(3);
    ASSERT_NE(cid, nullptr);
    EXPECT_EQ(cid->bookId, 0);
    EXPECT_THAT(prompter.TakeTexts(),
                ElementsAre("Really delete selected address(s)", "Really delete selected address(s)"));
}

TEST_F(AddressBookWindowTest, MovingToTheBookShownIsRefused)
{
    TScriptedPrompter prompter;
    WhenModal([this](QWidget& modal) {
        TAddrBookDlg& window = Window(modal);
        ClickRow(window.GetList(), RowOf(window, "Ann Archer"));
        // The chooser is accepted untouched, which leaves the book already shown as the target.
        // The move is refused with a notice, and as that is no question, no answer is queued.
        WhenModal([](QWidget& chooser) { Press(chooser, IdOk); });
        Press(window, TAddrBookDlg::IdMoveToBook);
        Press(window, IdCancel);
    });
    RunSetupAddressBook(tables_);
    EXPECT_THAT(prompter.TakeTexts(), ElementsAre("Addresses already in that book !"));
}

TEST_F(AddressBookWindowTest, ClickingAColumnSortsByItAndTwiceTurnsTheOrder)
{
    // Abe is first by name but last by address, so the two sort orders give different lists.
    AddRow("Abe Zed", "zed@example.org");
    WhenModal([this](QWidget& modal) {
        TAddrBookDlg& window = Window(modal);
        QHeaderView& header = *window.GetList().header();
        const auto names = [&window] {
            std::vector<std::string> shown;
            for (int row = 0; row < window.GetList().GetCount(); ++row)
                shown.push_back(window.GetList().CellText(row, 0).toStdString());
            return shown;
        };
        EXPECT_THAT(names(), ElementsAre("Abe Zed", "Ann Archer", "Bob Baker", "Cid Cooper"));
        // The click lands a few pixels inside the second column, because a press on the divider
        // could start a resize instead of a sort.
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(1) + 5, header.height() / 2));
        EXPECT_THAT(names(), ElementsAre("Ann Archer", "Bob Baker", "Cid Cooper", "Abe Zed"));
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                          QPoint(header.sectionViewportPosition(1) + 5, header.height() / 2));
        // The second click on the same column reverses the order, so this is the previous list
        // backwards.
        EXPECT_THAT(names(), ElementsAre("Abe Zed", "Cid Cooper", "Bob Baker", "Ann Archer"));
        EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);
        Press(window, IdCancel);
    });
    RunSetupAddressBook(tables_);
    // Order names count from 1, so column 1 is saved as "Order2". The window was closed with
    // Cancel, yet its sort order and column widths are saved.
    EXPECT_EQ(TQuilletConfig::GetString("History", "AddressBookOrder"), "Order2");
    // The default passed here is 1, so a setting that was never written could not pass for the
    // expected 0.
    EXPECT_EQ(TQuilletConfig::GetInt("History", "AddressBookOrderAsc", 1), 0);
    EXPECT_EQ(TQuilletConfig::GetString("ColWidths", "SetupAddressBook_Cols"), "171 221 201");
    EXPECT_EQ(TQuilletConfig::GetString("ColWidths", "AddressBook_Cols"), "") << "each mode keeps widths of its own";
    // Stored widths are one larger than the widths on screen: the 61 written for column 1 must
    // come back as 60.
    TQuilletConfig::WriteString("ColWidths", "SetupAddressBook_Cols", "81 61 41");

    // Only the name of the order is spoiled, the direction is valid, so the list must fall back to
    // names ascending with Abe on top.
    TQuilletConfig::WriteString("History", "AddressBookOrder", "Nonsense");
    TQuilletConfig::WriteInt("History", "AddressBookOrderAsc", 1);
    WhenModal([](QWidget& modal) {
        TAddrBookDlg& window = Window(modal);
        EXPECT_EQ(window.GetList().CellText(0, 0).toStdString(), "Abe Zed") << "an unknown order is by name";
        EXPECT_EQ(window.GetList().GetColumnWidth(1), 60);
        Press(window, IdCancel);
    });
    RunSetupAddressBook(tables_);
}

TEST_F(AddressBookWindowTest, BooksAreAddedRenamedAndDeleted)
{
    TScriptedPrompter prompter;
    // One typed text is used for each name prompt: blanks for the refused add, a padded name that
    // must be trimmed, then the new name for the edit.
    prompter.WillType("   ");
    prompter.WillType("  Family ");
    prompter.WillType("Kin");
    prompter.WillAnswer(Answer::Yes);
    WhenModal([](QWidget& modal) {
        TAddrBookDlg& window = Window(modal);
        QComboBox& books = window.GetBookChoice();
        Press(window, TAddrBookDlg::IdAddBook);
        // The one entry left is the one for all addresses.
        EXPECT_EQ(books.count(), 1) << "an empty name is refused";
        Press(window, TAddrBookDlg::IdAddBook);
        ASSERT_EQ(books.count(), 2);
        // A book just added is chosen at once, and having no addresses yet it shows an empty list.
        EXPECT_EQ(books.currentText().toStdString(), "Family");
        EXPECT_EQ(window.GetList().GetCount(), 0);
        Press(window, TAddrBookDlg::IdEditBook);
        EXPECT_EQ(books.currentText().toStdString(), "Kin");
        Press(window, TAddrBookDlg::IdDeleteBook);
        EXPECT_EQ(books.count(), 1);
        EXPECT_EQ(books.currentIndex(), 0) << "the entry before the deleted book is chosen";
        EXPECT_EQ(window.GetList().GetCount(), 3);
        Press(window, IdCancel);
    });
    RunSetupAddressBook(tables_);
    // The name prompts themselves are not among these texts; only the notice and the question are.
    EXPECT_THAT(prompter.TakeTexts(),
                ElementsAre("Address Book Name cannot be null", "Really delete <Kin> ?\r\nAddress entries will "
                                                                "revert to \"All\" List"));
    // A new table loaded from storage shows what was really saved. The entry for all addresses is
    // no stored book, so the count is 0.
    TAddressBookTable saved;
    saved.Load();
    EXPECT_EQ(saved.GetCount(), 0u) << "the list of books is saved even after Cancel";
}

TEST_F(AddressBookWindowTest, DeletingABookFilesItsAddressesUnderNone)
{
    TAddressBookTable books;
    books.NewRecord("Family");
    const int32_t work = books.NewRecord("Work");
    ASSERT_TRUE(books.Save());
    TAddressTableBase table(tables_.addr);
    MoveAddressesToBook(table, {1, 3}, work);
    // The book shown last is remembered by name. "wo" still finds "Work", so neither letter case
    // nor the full length has to match.
    TQuilletConfig::WriteString("History", "AddressBook", "wo");
    TScriptedPrompter prompter;
    prompter.WillAnswer(Answer::Yes);
    WhenModal([](QWidget& modal) {
        TAddrBookDlg& window = Window(modal);
        EXPECT_EQ(window.GetBookChoice().currentText().toStdString(), "Work") << "the book shown last is shown";
        EXPECT_EQ(window.GetList().GetCount(), 2);
        Press(window, TAddrBookDlg::IdDeleteBook);
        // The choice holds all addresses, Family and Work in that order, so deleting Work falls
        // back to Family.
        EXPECT_EQ(window.GetBookChoice().currentText().toStdString(), "Family");
        Press(window, IdOk);
    });
    RunSetupAddressBook(tables_);
    // Rows 1 and 3 were the ones filed under Work. Their records must live on with book 0, so that
    // no address points to a deleted book.
    for (int32_t row : {1, 3})
        EXPECT_EQ(table.Find(row)->bookId, 0) << "row " << row;
    TAddressBookTable saved;
    saved.Load();
    EXPECT_EQ(saved.GetCount(), 1u);
}

TEST_F(AddressBookWindowTest, FindSelectsTheNextMatchAndSaysWhenThereIsNone)
{
    TScriptedPrompter prompter;
    WhenModal([](QWidget& modal) {
        TAddrBookDlg& window = Window(modal);
        ASSERT_EQ(window.GetList().GetCaretIndex(), 0);
        // The second argument is true for a search downwards. All three addresses contain the
        // text, whatever its case, so each call moves the caret one row from its start at 0.
        window.FindNext("EXAMPLE", true);
        EXPECT_EQ(window.GetList().GetCaretIndex(), 1) << "the search begins after the caret";
        window.FindNext("example", true);
        EXPECT_EQ(window.GetList().GetCaretIndex(), 2);
        // The caret is on the last row and the search does not wrap around, so this call gives the
        // first of the two notices.
        window.FindNext("example", true);
        // From row 1 an upward search can reach only Ann in row 0; Cid Cooper is below, so the
        // caret has to stay put.
        window.GetList().SetCaretIndex(1);
        window.FindNext("cooper", false);
        EXPECT_EQ(window.GetList().GetCaretIndex(), 1) << "upwards there is no Cooper";
        window.FindNext("ann", false);
        EXPECT_EQ(window.GetList().GetCaretIndex(), 0);
        EXPECT_EQ(window.GetList().GetSelCount(), 1);

        Press(window, TAddrBookDlg::IdFind);
        // The find dialog does not block: the press returns with it open, so it is looked up as a
        // child of the window and no WhenModal is needed.
        auto* find = window.findChild<QDialog*>();
        ASSERT_NE(find, nullptr);
        auto* text = find->findChild<QLineEdit*>();
        EXPECT_EQ(text->text().toStdString(), "ann") << "the last text searched for is offered";
        // Selecting the offered text makes the keys replace it; otherwise they would add to "ann".
        text->selectAll();
        QTest::keyClicks(text, "BAKER");
        QTest::keyClick(text, Qt::Key_Return);
        // The caret was on row 0, so Baker in row 1 is found by searching downwards.
        EXPECT_EQ(window.GetList().GetCaretIndex(), 1);
        Snapshot(*find, "find-address");
        Press(window, IdCancel);
    });
    RunSetupAddressBook(tables_);
    EXPECT_THAT(prompter.TakeTexts(), ElementsAre("No more instances of <example>", "No more instances of <cooper>"));
    EXPECT_EQ(TQuilletConfig::GetString("History", "FindAddress"), "BAKER");
}

TEST_F(AddressBookWindowTest, AddAndEditGoThroughTheAddressDialog)
{
    TAddressBookTable books;
    const int32_t work = books.NewRecord("Work");
    ASSERT_TRUE(books.Save());
    WhenModal([work](QWidget& modal) {
        TAddrBookDlg& window = Window(modal);
        WhenModal([](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Add Address");
            Type(dialog, 101, "Dee Dunn");
            Type(dialog, 102, "dee@example.org");
            Press(dialog, IdOk);
        });
        Press(window, TAddrBookDlg::IdAdd);
        ASSERT_EQ(window.GetList().GetCount(), 4);
        EXPECT_EQ(window.GetList().GetSelCount(), 1);
        // The caret must be on the new row, wherever sorting has put it; its second column shows
        // the address just typed.
        EXPECT_EQ(window.GetList().CellText(window.GetList().GetCaretIndex(), 1).toStdString(), "dee@example.org");

        ClickRow(window.GetList(), 0);
        WhenModal([](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Edit Address");
            Type(dialog, 102, "ann@example.net");
            // Index 1 is Work, so this edit changes the address and files Ann under a book in one
            // step.
            FindControlAs<QComboBox>(dialog, 110)->setCurrentIndex(1);
            Press(dialog, IdOk);
        });
        Press(window, TAddrBookDlg::IdEdit);
        EXPECT_EQ(window.GetList().GetCount(), 4) << "All Addresses still lists an address filed under a book";
        EXPECT_EQ(window.GetList().GetCaretIndex(), 0);

        auto* books = FindControlAs<QComboBox>(window, TAddrBookDlg::IdBooks);
        books->setCurrentIndex(1);
        // Each entry of the choice carries its book's number as data, so this makes sure the list
        // below belongs to Work and not merely to position 1.
        ASSERT_EQ(books->currentData().toInt(), work);
        ASSERT_EQ(window.GetList().GetCount(), 1);
        ClickRow(window.GetList(), 0);
        WhenModal([](QWidget& dialog) {
            FindControlAs<QComboBox>(dialog, 110)->setCurrentIndex(0);
            Press(dialog, IdOk);
        });
        Press(window, TAddrBookDlg::IdEdit);
        EXPECT_EQ(window.GetList().GetCount(), 0) << "an address filed under another book leaves that book's list";
        Press(window, IdOk);
    });
    RunSetupAddressBook(tables_);

    // Opened after the window has closed, to read the rows as it left them.
    TAddressTableBase table(tables_.addr);
    const TAddressRecord* ann = table.Find(1);
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->internet, "ann@example.net");
    EXPECT_EQ(ann->bookId, 0);
    EXPECT_EQ(Column(1, addr::kBareInternet), "ann@example.net") << "the lookup key follows the address";
    EXPECT_EQ(LiveRows().size(), 4u);
}

TEST_F(AddressBookWindowTest, AddGroupAndEditItThroughTheGroupDialog)
{
    WhenModal([](QWidget& modal) {
        TAddrBookDlg& window = Window(modal);
        WhenModal([](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Add Group");
            Type(dialog, 101, "Friends");
            auto& candidates = *FindControlAs<QListWidget>(dialog, 106);
            // The first candidate is Ann, who is taken over as member by the next press and shows
            // up again when the group is edited.
            ClickItem(candidates, 0);
            Press(dialog, 103);
            Press(dialog, IdOk);
        });
        Press(window, TAddrBookDlg::IdAddGroup);
        ASSERT_EQ(window.GetList().GetCount(), 4);
        const int group = window.GetList().GetCaretIndex();
        EXPECT_EQ(window.GetList().CellText(group, 0).toStdString(), "*Friends");

        WhenModal([](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), "Edit Group");
            EXPECT_THAT(Items(dialog), ElementsAre("Ann Archer"));
            Type(dialog, 101, "Close Friends");
            Press(dialog, IdOk);
        });
        Press(window, TAddrBookDlg::IdEdit);
        // The asterisk is added for display: the dialog is given the plain name, the list shows it
        // with the mark.
        EXPECT_EQ(window.GetList().CellText(window.GetList().GetCaretIndex(), 0).toStdString(), "*Close Friends");
        Press(window, IdOk);
    });
    RunSetupAddressBook(tables_);
    ASSERT_EQ(LiveRows().size(), 4u);
    // The key is made from the name in capitals, without blanks and after an asterisk, so "Close
    // Friends" gives "*CLOSEFRIENDS". It must follow a rename.
    EXPECT_EQ(std::string(Trim(Column(4, addr::kBareInternet))), "*CLOSEFRIENDS") << "the group keeps its key";
    // Renaming must not disturb the members, which are looked up by the group's ID and not by its
    // name.
    EXPECT_THAT(GroupMemberIds(tables_.groupItems, Column(4, addr::kId)), ElementsAre(ann_));
}

TEST_F(AddressBookWindowTest, WindowsLookRightInLightAndDark)
{
    TAddressBookTable books;
    books.NewRecord("Work");
    ASSERT_TRUE(books.Save());
    // The palette belongs to the whole application, so the original is kept here and put back at
    // the end for the tests that follow.
    const QPalette light = QApplication::palette();
    for (const auto& [palette, paletteName] : {std::pair{light, "light"}, std::pair{DarkPalette(), "dark"}}) {
        // Copied into a plain variable because, before C++20, a lambda cannot capture a structured
        // binding.
        const char* const tail = paletteName;
        QApplication::setPalette(palette);
        TQuilMessAddress to, cc, bcc;
        to.SetEntries(Trimmed(bob_));
        to.SetLiteral("typed@example.org");
        WhenModal([tail](QWidget& modal) {
            TAddrBookDlg& window = Window(modal);
            // A selected row brings the selection colours into the picture.
            ClickRow(window.GetList(), 0);
            Snapshot(window, std::string("address-book-picker-") + tail);
            Press(window, IdCancel);
        });
        RunAddressBook(tables_, "Mail To", 0, &to, &cc, &bcc);
        WhenModal([tail](QWidget& modal) {
            Snapshot(modal, std::string("address-book-setup-") + tail);
            Press(modal, IdCancel);
        });
        RunSetupAddressBook(tables_);

        // The dialogs are built inside the loop, after the palette is set, so each round starts
        // with new ones.
        TAddrDlg address(nullptr, books);
        TAddrGroupDlg group(nullptr, books, tables_, 0);
        TURLTable urls;
        urls.Add(TURLRecord("Project", "https://example.org/project"));
        TURLRecord chosen;
        TURLListDlg urlList(nullptr, urls, chosen);
        // Declared before the dialog that is given them, so they are destroyed after it.
        std::string url = "https://example.org/", description;
        TEditURLDlg urlEntry(nullptr, TURLTable::kFileName, url, description);
        const std::pair<QWidget*, const char*> dialogs[] = {{&address, "address-dialog-"},
                                                            {&group, "group-dialog-"},
                                                            {&urlList, "url-list-"},
                                                            {&urlEntry, "url-entry-"}};
        for (const auto& [dialog, name] : dialogs) {
            // These dialogs are shown without a modal loop, so they can be pictured and closed
            // right here.
            dialog->show();
            Snapshot(*dialog, std::string(name) + tail);
            dialog->close();
        }
    }
    QApplication::setPalette(light);
}

} // namespace
} // namespace quillet
