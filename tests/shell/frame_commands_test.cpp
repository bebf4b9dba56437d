/*
 * Runs commands of the main frame and checks their effect on messages, tables and help. The
 * fixture connects the message list cache, then builds the frame on the shared test data and tears
 * both down in reverse. Commands are sent through DispatchCommand with a window as target, as a
 * menu would send them. The help handler is global, so tests that set it also clear it.
 */
#include "msgwin/editor_fixture.h"
#include "services/config.h"
#include "services/ui/command_table.h"
#include "services/ui/help.h"
#include "shell/browse_child.h"
#include "shell/frame.h"
#include "shell/frame_commands_import.h"
#include "shell/mess_list_source.h"
#include "shell/startup_hooks.h"
#include "store/mess_cache.h"
#include "support/scratch.h"
#include "support/ui/modal.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWizard>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// An unusual text, so that finding it in the support report could not be a coincidence.
constexpr std::string_view kPassword = "pop-secret-4410";

class FrameCommandsTest : public EditorTest {
protected:
    FrameCommandsTest()
    {
        ConnectMessListCache();
        frame_ = std::make_unique<TSkeinSDIFrame>(skein_);
    }
    ~FrameCommandsTest() override
    {
        // The frame goes first, while the cache still exists; flushing comes after, when no window
        // of the frame can be using its lists. Left to the member's own destructor, the frame
        // would go after the flush.
        frame_.reset();
        TMessListCache::Get().Flush();
    }

    std::unique_ptr<TSkeinSDIFrame> frame_;
    TScratchDirectory files_;
};

TEST_F(FrameCommandsTest, TheSupportRequestOpensAPlainMessageWithTheReport)
{
    TQuilletConfig::WriteString("Config", "SupportAddress", "help@example.org");
    GetAccountTable().GetCurrentAccount().user.password = kPassword;
    ASSERT_TRUE(DispatchCommand(Command::SendSupportRequest, frame_.get()));
    // Lets pending events run, so that the editor window has settled before it is examined.
    QApplication::processEvents();

    const std::vector<TEMailEditDlg*> editors = GetOpenMailEditors();
    ASSERT_EQ(editors.size(), 1u);
    TEMailEditDlg& editor = *editors.front();
    frames_.emplace_back(qobject_cast<skeinChild*>(editor.window()));
    EXPECT_TRUE(editor.window()->isVisible());
    EXPECT_FALSE(editor.GetSendRich());
    TQuilMessage sent;
    // Checks the message as it would be sent rather than the editor's fields.
    ASSERT_TRUE(editor.BuildMessage(sent));
    EXPECT_EQ(sent.To().GetLiteral(), "help@example.org");
    EXPECT_EQ(sent.GetHeaderValue("Subject"), "Support Request");
    EXPECT_TRUE(sent.Body().IsTextPlain());
    const std::string body = editor.GetTextControl()->GetText();
    EXPECT_THAT(body, HasSubstr("System Info"));
    EXPECT_THAT(body, HasSubstr("ann@example.org"));
    // The account's address must be in the report and its password must not. The address shows
    // that account details are included at all, without which the missing password would prove
    // nothing.
    EXPECT_THAT(body, Not(HasSubstr(kPassword)));
}

TEST_F(FrameCommandsTest, TheChosenFileTypePicksTheReader)
{
    // One mailbox of two messages split at its "From" lines is one message to the reader of single messages.
    const Path mailbox = files_.Write("in.mbx", "From ???@??? Mon Mar 02 10:00:00 2026\r\n"
                                                "Subject: One\r\n\r\nFirst text\r\n"
                                                "From ???@??? Mon Mar 02 11:00:00 2026\r\n"
                                                "Subject: Two\r\n\r\nSecond text\r\n");
    EXPECT_EQ(ImportMailboxFile(skein_, mailbox, TMailboxFileKind::Eudora), 2);
    EXPECT_EQ(ImportMailboxFile(skein_, mailbox, TMailboxFileKind::Rfc822), 1);

    const Path card = files_.Write("cards.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:John Doe\r\n"
                                                "EMAIL;INTERNET:john@example.org\r\nEND:VCARD\r\n");
    EXPECT_EQ(ImportAddressFile(skein_, card, TAddressFileKind::VCard), 1);
    const Path ascii = files_.Write("book.asc", "mary@example.org,Mary Major,,,,,,,\r\n");
    EXPECT_EQ(ImportAddressFile(skein_, ascii, TAddressFileKind::Ascii), 1);
    // One address from the card and one from the text file, both in the same table.
    EXPECT_EQ(skein_.GetAddressTable().RecordCount(), 2);
}

TEST_F(FrameCommandsTest, StartingUpMakesTheHelpMenuWork)
{
    // With no handler the help command is disabled, which gives a known start. Connecting the
    // startup hooks must supply one.
    SetHelpHandler({});
    EXPECT_FALSE(QueryCommand(Command::HelpContents, frame_.get()).enabled);
    ConnectStartupHooks(skein_);
    EXPECT_TRUE(QueryCommand(Command::HelpContents, frame_.get()).enabled);
    SetHelpHandler({});
}

TEST_F(FrameCommandsTest, HelpFromAnotherWindowIsTheApplications)
{
    std::vector<int> shown;
    // Holds a reference to a local vector, so the handler is cleared at the end before that vector
    // goes out of scope.
    SetHelpHandler([&shown](QWidget*, int topic) { shown.push_back(topic); });
    auto* rows = new TVDBMessArray(Mess());
    // Created without a parent, so the results window stands apart from the main frame and help
    // cannot reach it through a chain of parents.
    auto results = std::make_unique<TCabinetBrowseChild>(nullptr, skein_, rows, "Search Results");
    results->show();
    QApplication::processEvents();

    EXPECT_TRUE(DispatchCommand(Command::HelpContents, results.get()));
    EXPECT_TRUE(DispatchCommand(Command::WhatIs, results.get()));
    // Contents asks for topic 0 and WhatIs for topic 15, in the order in which they were sent.
    EXPECT_THAT(shown, testing::ElementsAre(0, 15));
    // Only help goes past a window to the application: the main window's own commands stay its own.
    EXPECT_EQ(FindCommand(Command::CheckMail, results.get()), nullptr);
    SetHelpHandler({});
    results->close();
}

TEST_F(FrameCommandsTest, TheNewMessageWizardQueuesItsMessageWithTheSignatureFilledIn)
{
    // The full name is what $N in the signature stands for: "-- $N" becomes "-- Ann Archer".
    GetAccountTable().GetCurrentAccount().user.fullName = "Ann Archer";
    ASSERT_TRUE(GetAccountTable().Save());
    ASSERT_EQ(AddSignature("Work", "-- $N"), 1) << "the wizard's first signature";
    WhenModal([](QWidget& wizard) {
        wizard.findChild<QLineEdit*>("to")->setText("bob@example.org");
        wizard.findChild<QLineEdit*>("subject")->setText("Lunch");
        wizard.findChild<QPlainTextEdit*>("body")->setPlainText("Friday?");
        // Accepts without going through the pages. QWizard makes done() protected, so the call
        // goes through QDialog, where it is public.
        static_cast<QDialog&>(dynamic_cast<QWizard&>(wizard)).done(QDialog::Accepted);
    });
    ASSERT_TRUE(DispatchCommand(Command::NewMessageWizard, frame_.get()));
    EXPECT_THAT(prompter_.TakeTexts(), testing::ElementsAre("Message Created"));

    TQuilMessage queued;
    // The new message is the last record. Go() returns 0 on success, unlike the calls around it
    // that return true.
    ASSERT_EQ(Mess().Go(Mess().RecordCount()), 0);
    ASSERT_TRUE(Mess().ReadMessage(queued));
    EXPECT_EQ(queued.To().GetLiteral(), "bob@example.org");
    EXPECT_EQ(queued.GetHeaderValue("Subject"), "Lunch");
    EXPECT_EQ(queued.GetHeaderValue("From"), "ann@example.org");
    // The cabinet code places the message in the outgoing queue.
    EXPECT_EQ(queued.Properties().cabinetCode, "_OUT");
    // A stored text ends with a zero.
    const std::string body = queued.Body().GetBytes();
    // Compared as a C string, which stops at the closing zero; comparing the std::string itself
    // would count that byte as a difference. The signature follows the typed text on a line of its
    // own.
    EXPECT_STREQ(body.c_str(), "Friday?\n-- Ann Archer") << "the signature's macros are expanded";
}

} // namespace
} // namespace quillet
