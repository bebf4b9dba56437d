/*
 * Drives the mail account sheets, the setup wizard and the single account pages with simulated
 * clicks and keys, then compares the controls, the shared account table and the file read back
 * from disk. A modal sheet blocks its caller, so a handler is registered first and does its work,
 * closing included, while the dialog runs. The sheet tests start from three saved accounts and
 * look at what OK or Cancel leaves behind. The page tests hand a TAccount straight to a page and
 * watch the record change with the edits, without an OK step.
 */
#include "online/ui/account_dialogs.h"
#include "online/ui/account_pages.h"
#include "platform/file.h"
#include "platform/qt_text.h"
#include "services/config.h"
#include "store/account.h"
#include "store/signatures.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWizard>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;

// Finds a control by type and object name. A control that is missing or renamed throws with its
// name in the text, so callers can use the reference without checking it.
template <class Widget>
Widget& Child(const QWidget& parent, const char* name)
{
    auto* child = parent.findChild<Widget*>(QString::fromLatin1(name));
    if (!child)
        throw std::runtime_error(std::string("no control ") + name);
    return *child;
}

QLineEdit& Edit(const QWidget& parent, const char* name)
{
    return Child<QLineEdit>(parent, name);
}

// Goes through key events because QLineEdit does not emit textEdited for setText(), and handlers
// tied to typing would not run. The field is empty for a moment between the Delete and the first
// character, so the sheet sees that state too.
void Retype(QLineEdit& edit, const char* text)
{
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, QString::fromUtf8(text));
}

void Click(QAbstractButton& button)
{
    // A check box or radio button answers on its indicator and its text, not on the rest of its row.
    const bool box = qobject_cast<QCheckBox*>(&button) || qobject_cast<QRadioButton*>(&button);
    QTest::mouseClick(&button, Qt::LeftButton, {}, box ? QPoint(8, button.height() / 2) : button.rect().center());
}

// visualItemRect() gives viewport coordinates, so the click is sent to the viewport and not to the
// list widget around it.
void ClickLine(QListWidget& list, int row)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

// Pages count from 0; the tests use 2 for identity and 3 for contact. The tab is clicked and not
// set by index, so the switch happens as it does for a user.
void ShowPage(QWidget& sheet, int index)
{
    QTabBar* tabs = Child<QTabWidget>(sheet, "").tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
}

void Press(QWidget& sheet, QDialogButtonBox::StandardButton which)
{
    Click(*sheet.findChild<QDialogButtonBox*>()->button(which));
}

std::vector<std::string> Lines(const QListWidget& list)
{
    std::vector<std::string> lines;
    for (int row = 0; row < list.count(); ++row)
        lines.push_back(FromQ(list.item(row)->text()));
    return lines;
}

// Gives the names in stored order. This differs from Lines() on the account list, which puts the
// primary account first: Home, Club, Work here is Work, Home, Club there.
std::vector<std::string> Names(const TAccountTable& table)
{
    std::vector<std::string> names;
    for (const TAccount& account : table)
        names.push_back(account.GetName());
    return names;
}

// Loads into a fresh table, so the result shows what was saved and owes nothing to the shared
// table in memory.
TAccountTable ReadBack()
{
    TAccountTable table;
    table.Load();
    return table;
}

// Saves three accounts, with Work as the primary one, and two signatures in a scratch directory.
// The accounts are built in a local table while the shared one is reset, so they reach the dialog
// through the file. home_ is a member and thus exists before the constructor body writes anything.
class AccountSheetTest : public ::testing::Test {
protected:
    AccountSheetTest()
    {
        GetAccountTable() = TAccountTable();
        TAccountTable table;
        for (const char* name : {"Home", "Club", "Work"}) {
            TAccount& account = table.AddAccount(name);
            account.user.emailAddress = std::string(name) + "@example.org";
            account.user.password = std::string(name) + "-s3cret";
        }
        table.At(1).user.checkMail = false;
        // The third record is the primary account, which is checked for mail whatever its own flag says.
        table.At(2).user.checkMail = false;
        table.SetCurrentAccountId(table.At(2).GetID());
        homeId_ = table.At(0).GetID();
        clubId_ = table.At(1).GetID();
        workId_ = table.At(2).GetID();
        EXPECT_TRUE(table.Save());
        TSigTable& signatures = SignatureTable();
        signatures.Load();
        // The signature table is shared between tests, so it is emptied first; the tests rely on
        // Formal being entry 0 and Short entry 1.
        signatures.Clear();
        signatures.Add(TSignature("Formal", "Yours faithfully"));
        signatures.Add(TSignature("Short", "A."));
        EXPECT_TRUE(signatures.Save());
    }
    // The shared table outlives the test, so it is reset to keep these accounts out of the next
    // one.
    ~AccountSheetTest() override { GetAccountTable() = TAccountTable(); }

    /// Runs the account list, with `act` answering it, and gives its result.
    static int RunList(std::function<void(QWidget&)> act)
    {
        // Has to be registered before the dialog opens, since the next call returns only once the
        // sheet is closed. For that reason `act` must end by pressing OK or Cancel.
        WhenModal(std::move(act));
        return RunAccountListDialog(nullptr);
    }

    TScratchHome home_;
    TScriptedPrompter prompter_;
    int32_t homeId_ = 0;
    int32_t clubId_ = 0;
    int32_t workId_ = 0;
};

TEST_F(AccountSheetTest, ListsThePrimaryAccountFirstAndShowsTheSelectedOne)
{
    const int result = RunList([](QWidget& sheet) {
        Snapshot(sheet, "account-sheet");
        auto& list = Child<QListWidget>(sheet, "accounts");
        EXPECT_THAT(Lines(list), ElementsAre("Work", "Home", "Club"));
        EXPECT_EQ(FromQ(Edit(sheet, "accountName").text()), "Work");
        EXPECT_EQ(FromQ(Edit(sheet, "emailAddress").text()), "Work@example.org");
        EXPECT_EQ(Edit(sheet, "password").echoMode(), QLineEdit::Password);
        auto& primary = Child<QCheckBox>(sheet, "isPrimary");
        auto& checkForMail = Child<QCheckBox>(sheet, "checkForMail");
        EXPECT_TRUE(primary.isChecked());
        // Work was stored with checkMail false, so the tick comes from its being primary. The box
        // is greyed because the user cannot change that here.
        EXPECT_TRUE(checkForMail.isChecked());
        EXPECT_FALSE(checkForMail.isEnabled());

        // Row 2 is Club, an ordinary account, so the box shows its stored flag and can be changed.
        ClickLine(list, 2);
        EXPECT_EQ(FromQ(Edit(sheet, "accountName").text()), "Club");
        EXPECT_FALSE(primary.isChecked());
        EXPECT_FALSE(checkForMail.isChecked());
        EXPECT_TRUE(checkForMail.isEnabled());
        Press(sheet, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(AccountSheetTest, EditsOnEveryPageAreSavedAtOk)
{
    const int result = RunList([](QWidget& sheet) {
        auto& list = Child<QListWidget>(sheet, "accounts");
        ClickLine(list, 1); // Home
        Retype(Edit(sheet, "accountName"), "Home mail");
        // The list line follows the typing at once, before OK is pressed.
        EXPECT_EQ(FromQ(list.item(1)->text()), "Home mail");
        Retype(Edit(sheet, "password"), "new pass");
        Retype(Edit(sheet, "receiveHost"), "pop.example.org:995");
        auto& signature = Child<QComboBox>(sheet, "signature");
        EXPECT_EQ(FromQ(signature.itemText(0)), "No Signature");
        // The entries are No Signature, Formal and Short, so two Down keys lead from index 0 to
        // index 2.
        QTest::keyClick(&signature, Qt::Key_Down);
        QTest::keyClick(&signature, Qt::Key_Down);
        EXPECT_EQ(FromQ(signature.currentText()), "Short");
        ShowPage(sheet, 2);
        Snapshot(sheet, "account-identity");
        Retype(Edit(sheet, "firstName"), "Ada");
        ShowPage(sheet, 3);
        Snapshot(sheet, "account-contact");
        Retype(Edit(sheet, "city"), "London");
        // Home becomes the primary account; Work, no longer primary, shows its own flag again.
        auto& checkForMail = Child<QCheckBox>(sheet, "checkForMail");
        Click(Child<QCheckBox>(sheet, "isPrimary"));
        EXPECT_TRUE(checkForMail.isChecked());
        EXPECT_FALSE(checkForMail.isEnabled());
        // Row 0 is still Work: making Home primary does not reorder the open list.
        ClickLine(list, 0);
        EXPECT_FALSE(Child<QCheckBox>(sheet, "isPrimary").isChecked());
        EXPECT_FALSE(checkForMail.isChecked());
        EXPECT_TRUE(checkForMail.isEnabled());
        // Club is checked for mail again.
        ClickLine(list, 2);
        Click(checkForMail);
        Press(sheet, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(result, QDialog::Accepted);
    const TAccountTable fromFile = ReadBack();
    // The same checks run on the shared table and on the file, as OK must update both. The cast
    // gives the two pointers one type, which the braced list needs.
    for (const TAccountTable* table : {static_cast<const TAccountTable*>(&GetAccountTable()), &fromFile}) {
        const TAccount& home = *table->Find(homeId_);
        EXPECT_EQ(home.GetName(), "Home mail");
        EXPECT_EQ(home.user.password, "new pass");
        EXPECT_EQ(home.user.receiveServer, "pop.example.org:995");
        // The combo box has No Signature on its first line, so its index 2 is entry 1 of the
        // signature table. The account stores the signature's id, not its position.
        EXPECT_EQ(home.user.signature, SignatureTable().At(1).GetID());
        EXPECT_EQ(home.card.firstName, "Ada");
        EXPECT_EQ(home.card.city, "London");
        EXPECT_EQ(table->GetCurrentAccountId(), homeId_);
        EXPECT_TRUE(table->Find(clubId_)->user.checkMail);
        // The box was ticked while Work was primary, yet that forced tick was not written into its
        // record.
        EXPECT_FALSE(table->Find(workId_)->user.checkMail);
    }
    // ReadBack() returned this password, but the raw bytes of the file do not contain it, so it is
    // not stored as plain text.
    EXPECT_EQ(ReadFile("acc.dat").find("new pass"), std::string::npos);
}

TEST_F(AccountSheetTest, CancelDropsEveryChange)
{
    const int result = RunList([](QWidget& sheet) {
        Retype(Edit(sheet, "accountName"), "Renamed");
        Retype(Edit(sheet, "password"), "changed");
        // Adds a fourth account before cancelling, so the checks cover a new record as well as
        // edited fields.
        Click(Child<QPushButton>(sheet, "add"));
        Press(sheet, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_THAT(Names(GetAccountTable()), ElementsAre("Home", "Club", "Work"));
    EXPECT_EQ(GetAccountTable().Find(workId_)->user.password, "Work-s3cret");
    // Nor does a later save of the shared table bring them back.
    ASSERT_TRUE(GetAccountTable().Save());
    EXPECT_THAT(Names(ReadBack()), ElementsAre("Home", "Club", "Work"));
}

TEST_F(AccountSheetTest, ANewAccountNeedsANameBeforeAnythingElse)
{
    const int result = RunList([](QWidget& sheet) {
        auto& list = Child<QListWidget>(sheet, "accounts");
        auto& add = Child<QPushButton>(sheet, "add");
        QPushButton& ok = *sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        Click(add);
        EXPECT_THAT(Lines(list), ElementsAre("Work", "Home", "Club", "New Account"));
        EXPECT_EQ(list.currentRow(), 3);
        QLineEdit& name = Edit(sheet, "accountName");
        // focusWidget() names the child that has the focus within the sheet, even if the window
        // system has not made the sheet the active window.
        EXPECT_EQ(sheet.focusWidget(), &name);
        // The placeholder name is fully selected, so the first key replaces it; here Delete leaves
        // the name empty.
        EXPECT_EQ(FromQ(name.selectedText()), "New Account");
        QTest::keyClick(&name, Qt::Key_Delete);
        // With an empty name OK, Add and the list are all greyed, so the user cannot move to
        // another account and leave a nameless one behind. Typing a name releases OK again.
        EXPECT_FALSE(ok.isEnabled());
        EXPECT_FALSE(add.isEnabled());
        EXPECT_FALSE(list.isEnabled());
        EXPECT_THAT(ok.toolTip().toStdString(), ::testing::HasSubstr("Account Name must be filled in"));
        // Enter does not close the sheet while OK is unavailable.
        QTest::keyClick(&name, Qt::Key_Return);
        EXPECT_TRUE(sheet.isVisible());
        QTest::keyClicks(&name, QStringLiteral("Travel"));
        EXPECT_TRUE(ok.isEnabled());
        EXPECT_EQ(FromQ(list.item(3)->text()), "Travel");
        Click(ok);
    });
    ASSERT_EQ(result, QDialog::Accepted);
    EXPECT_THAT(Names(ReadBack()), ElementsAre("Home", "Club", "Work", "Travel"));
}

TEST_F(AccountSheetTest, RemovingAsksAndSelectsTheLineThatTakesItsPlace)
{
    // Answers are used in order. Remove is clicked five times below: the first click gets No, the
    // next three get Yes for Club, Work and Home, and the fifth finds no selection and needs no
    // answer.
    prompter_.WillAnswer(Answer::No);
    for (int yes = 0; yes < 3; ++yes)
        prompter_.WillAnswer(Answer::Yes);
    const int result = RunList([this](QWidget& sheet) {
        auto& list = Child<QListWidget>(sheet, "accounts");
        auto& remove = Child<QPushButton>(sheet, "remove");
        ClickLine(list, 2);
        Click(remove);
        ASSERT_EQ(prompter_.Prompts().size(), 1u);
        EXPECT_EQ(prompter_.Prompts()[0].caption, "Delete Mail Account");
        EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::YesNo);
        EXPECT_THAT(prompter_.TakeTexts(), ElementsAre("Really delete mail account <Club> ?"));
        // After No the line is still there.
        EXPECT_EQ(list.count(), 3);
        // The last line goes, and the new last line is selected.
        Click(remove);
        EXPECT_THAT(Lines(list), ElementsAre("Work", "Home"));
        EXPECT_EQ(list.currentRow(), 1);
        EXPECT_EQ(FromQ(Edit(sheet, "accountName").text()), "Home");
        // A line in the middle is followed by the one after it.
        ClickLine(list, 0);
        Click(remove);
        EXPECT_THAT(Lines(list), ElementsAre("Home"));
        // Work stood at row 0 and was the primary account. Home moves up into row 0 and the pages
        // show it.
        EXPECT_EQ(FromQ(Edit(sheet, "accountName").text()), "Home");
        Click(remove);
        EXPECT_EQ(list.count(), 0);
        // With no account left there is no record to edit, so the four pages are greyed and their
        // fields cleared. Unlike an empty name, this state does not block OK.
        for (const char* page : {"accountUser", "accountConn", "accountIdentity", "accountContact"})
            EXPECT_FALSE(Child<QWidget>(sheet, page).isEnabled()) << page;
        EXPECT_EQ(FromQ(Edit(sheet, "accountName").text()), "");
        // Nothing is selected, so nothing is asked.
        Click(remove);
        EXPECT_TRUE(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
        Press(sheet, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(result, QDialog::Accepted);
    // A table is never left without an account.
    EXPECT_THAT(Names(ReadBack()), ElementsAre("New Account"));
}

TEST_F(AccountSheetTest, TheNavigatorAddsTheAccountItSetsUp)
{
    // Fills the wizard's three steps in order: who the user is, how mail is received, how it is
    // sent. Each step is left through its own button, so the fields of the next one are reached as
    // a user would reach them.
    const auto answerWizard = [](QWidget& window) {
        auto& wizard = dynamic_cast<QWizard&>(window);
        Retype(Edit(wizard, "userName"), "Ada Lovelace");
        Retype(Edit(wizard, "emailAddress"), "ada@example.org");
        Click(*wizard.button(QWizard::NextButton));
        Retype(Edit(wizard, "receiveHost"), "pop.example.org");
        Retype(Edit(wizard, "login"), "ada");
        Retype(Edit(wizard, "password"), "analytical");
        Click(Child<QCheckBox>(wizard, "rpa"));
        Click(*wizard.button(QWizard::NextButton));
        Retype(Edit(wizard, "sendHost"), "smtp.example.org:587");
        Click(*wizard.button(QWizard::FinishButton));
    };
    const int result = RunList([&](QWidget& sheet) {
        auto& list = Child<QListWidget>(sheet, "accounts");
        // The wizard is modal inside the modal sheet, so its handler is registered before the
        // click that opens it. This first run cancels, and the list must still have three lines.
        WhenModal([](QWidget& wizard) { Click(*dynamic_cast<QWizard&>(wizard).button(QWizard::CancelButton)); });
        Click(Child<QPushButton>(sheet, "navigator"));
        EXPECT_EQ(list.count(), 3);
        WhenModal(answerWizard);
        Click(Child<QPushButton>(sheet, "navigator"));
        // The wizard is given no account name, so the new line carries the same placeholder as one
        // made with Add.
        EXPECT_THAT(Lines(list), ElementsAre("Work", "Home", "Club", "New Account"));
        EXPECT_EQ(list.currentRow(), 3);
        EXPECT_EQ(FromQ(Edit(sheet, "login").text()), "ada");
        // isVisibleTo() asks whether the label would be shown along with the sheet, so the result
        // does not hang on the sheet's own window being visible.
        EXPECT_TRUE(Child<QLabel>(sheet, "rpaWarning").isVisibleTo(&sheet));
        Press(sheet, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(result, QDialog::Accepted);
    const TAccountTable table = ReadBack();
    // Index 3 is the fourth account: the new one is stored behind the three from the fixture.
    const TAccountUser& user = table.At(3).user;
    EXPECT_EQ(user.fullName, "Ada Lovelace");
    EXPECT_EQ(user.emailAddress, "ada@example.org");
    EXPECT_EQ(user.receiveServer, "pop.example.org");
    EXPECT_EQ(user.sendServer, "smtp.example.org:587");
    EXPECT_EQ(user.login, "ada");
    EXPECT_EQ(user.password, "analytical");
    EXPECT_TRUE(user.useRpa);
    // The protocol was not among the answers, so POP3 is what an account set up this way gets by
    // itself.
    EXPECT_EQ(user.receiveProtocol, TAccountUser::kPop3);
}

TEST_F(AccountSheetTest, ThePrimarySheetShowsThePrimaryAccountAlone)
{
    WhenModal([](QWidget& sheet) {
        Snapshot(sheet, "account-primary");
        EXPECT_EQ(FromQ(sheet.windowTitle()), "Primary EMail Account");
        // The controls for several accounts exist in this sheet but are hidden; Child() would
        // throw if they had been left out.
        EXPECT_FALSE(Child<QListWidget>(sheet, "accounts").isVisibleTo(&sheet));
        EXPECT_FALSE(Child<QPushButton>(sheet, "add").isVisibleTo(&sheet));
        EXPECT_EQ(FromQ(Edit(sheet, "accountName").text()), "Work");
        Retype(Edit(sheet, "fullName"), "Walter Work");
        Press(sheet, QDialogButtonBox::Ok);
    });
    ASSERT_EQ(RunAccountPrimaryDialog(nullptr), QDialog::Accepted);
    // Finding the account by its id shows that the edit went to the existing Work record.
    EXPECT_EQ(ReadBack().Find(workId_)->user.fullName, "Walter Work");
}

// --- The pages on their own ---

class AccountPageTest : public ::testing::Test {
protected:
    // Gives the record values that the pages must cope with: a signature id with no entry, dial-up
    // switched on with a connection name, and a network library directory in use. The pages
    // receive a pointer to this record and write into it directly.
    AccountPageTest()
    {
        account_.user.emailAddress = "ann@example.org";
        account_.user.signature = 7; // no such signature
        account_.conn.useDialUp = true;
        account_.conn.connection = "Office";
        account_.conn.loadWinsockByName = false;
        account_.conn.winsockDirectory = "/opt/net";
    }

    // Sends the focus event by hand, as a real change of focus needs an active window. The Tab
    // reason matters: QLineEdit does not emit editingFinished when focus is lost to a popup or to
    // another window.
    static void LeaveField(QLineEdit& edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &out);
    }

    TScratchHome home_;
    TAccount account_{"Ann"};
};

TEST_F(AccountPageTest, SmtpReceivingNeedsNoLogin)
{
    TAccountUserDlg page;
    page.Fill(&account_);
    page.show();
    // Typed as QWidget pointers so that two line edits and a check box can be checked in one loop.
    QWidget* login[] = {&Edit(page, "login"), &Edit(page, "password"), &Child<QCheckBox>(page, "useRpa")};
    Click(Child<QRadioButton>(page, "smtp"));
    EXPECT_EQ(account_.user.receiveProtocol, TAccountUser::kReceiveOverSmtp);
    // Receiving over SMTP involves no sign-in, so login, password and RPA are greyed; going back
    // to POP enables all three again.
    for (QWidget* control : login)
        EXPECT_FALSE(control->isEnabled()) << FromQ(control->objectName());
    Click(Child<QRadioButton>(page, "pop"));
    EXPECT_EQ(account_.user.receiveProtocol, TAccountUser::kPop3);
    for (QWidget* control : login)
        EXPECT_TRUE(control->isEnabled()) << FromQ(control->objectName());
    EXPECT_THAT(Edit(page, "receiveHost").toolTip().toStdString(), ::testing::HasSubstr("995"));
    EXPECT_THAT(Edit(page, "sendHost").toolTip().toStdString(), ::testing::HasSubstr("STARTTLS"));
}

TEST_F(AccountPageTest, LeavingTheAddressFillsAnEmptyLoginOnly)
{
    TAccountUserDlg page;
    page.Fill(&account_);
    page.show();
    QLineEdit& email = Edit(page, "emailAddress");
    Retype(email, "Ann Smith <ann.smith@example.org>");
    LeaveField(email);
    EXPECT_EQ(FromQ(Edit(page, "login").text()), "ann.smith");
    EXPECT_EQ(account_.user.login, "ann.smith");
    Retype(email, "someone@example.net");
    LeaveField(email);
    // The login was already filled by the first address, so the second one is stored without
    // touching it. Otherwise a login entered by hand would be lost whenever the address was
    // corrected.
    EXPECT_EQ(account_.user.login, "ann.smith");
    EXPECT_EQ(account_.user.emailAddress, "someone@example.net");
}

TEST_F(AccountPageTest, AProviderWhoseLoginsAreHostNamesTakesWhatFollowsTheAt)
{
    // Has to be set before the address field is left, since that is when the login is worked out.
    // The address ends in this domain, so the login is mybox.hosts.example.net and not box.
    TQuilletConfig::WriteString("Config", "HostLoginDomain", "hosts.example.net");
    TAccountUserDlg page;
    page.Fill(&account_);
    QLineEdit& email = Edit(page, "emailAddress");
    Retype(email, "box@mybox.hosts.example.net");
    LeaveField(email);
    EXPECT_EQ(account_.user.login, "mybox.hosts.example.net");
}

TEST_F(AccountPageTest, ASignatureThatIsGoneShowsNoSignature)
{
    TAccountUserDlg page;
    page.Fill(&account_);
    const auto& signature = Child<QComboBox>(page, "signature");
    EXPECT_EQ(FromQ(signature.currentText()), "No Signature");
    // Showing No Signature does not change the record: the unknown id 7 stays until the user picks
    // something.
    EXPECT_EQ(account_.user.signature, 7);
    // A null account is allowed and resets the page to empty fields with POP selected.
    page.Fill(nullptr);
    EXPECT_EQ(FromQ(Edit(page, "accountName").text()), "");
    EXPECT_TRUE(Child<QRadioButton>(page, "pop").isChecked());
}

TEST_F(AccountPageTest, TheConnectionPageTurnsDialUpOffAndGreysTheDirectoryForTheDefaultLibrary)
{
    TAccountConnDlg page;
    page.Fill(&account_);
    page.show();
    Snapshot(page, "account-connection");
    // Nothing has been clicked yet. Handing the record to the page is enough to clear dial-up and
    // its connection name, unlike the unknown signature on the user page, which is kept.
    EXPECT_FALSE(account_.conn.useDialUp);
    EXPECT_EQ(account_.conn.connection, "");
    QLineEdit& directory = Edit(page, "winsockDirectory");
    EXPECT_EQ(directory.text(), "/opt/net");
    EXPECT_TRUE(directory.isEnabled());
    Click(Child<QCheckBox>(page, "defaultWinsock"));
    EXPECT_TRUE(account_.conn.loadWinsockByName);
    // Loading the library by name makes the directory irrelevant, so the field and its Browse
    // button are greyed together.
    EXPECT_FALSE(directory.isEnabled());
    EXPECT_FALSE(Child<QPushButton>(page, "browse").isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(page, "useDialUp").isEnabled());
    // The dial-up password is read-only, while the dial-up check box is disabled outright.
    EXPECT_TRUE(Edit(page, "dialUpPassword").isReadOnly());
}

} // namespace
} // namespace quillet
