/*
 * Drives a live reading window over a message store: a test stores records, shows one with
 * ShowMessage, runs commands through the command table, and reads the outcome from the view, the
 * store, the settings or the open mail editors. The window, the store and the settings are shared
 * by all steps of a test, so a setting or selection stays in force until a later step changes it.
 * Where a test alters a stored record, it moves the store to that record with Go, writes the
 * change, and shows the record again so that the window picks it up.
 */
#include "editor_fixture.h"
#include "msgwin/mess_dlg.h"
#include "platform/file.h"
#include "richtext/tx_format.h"
#include "richtext/ui/tx_big_static.h"
#include "services/ui/command_table.h"
#include "services/ui/desktop.h"
#include "services/ui/main_window.h"
#include "store/encrypted_body.h"
#include "store/mess_cache.h"
#include "support/ui/snapshot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QThread>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

// Gives each test a window that is already visible, since the isVisible checks on its children
// would fail in a hidden one.
class MessDlgTest : public EditorTest {
protected:
    MessDlgTest()
    {
        SetMainWindow(&main_);
        dlg_ = std::make_unique<TMessDlg>(nullptr, skein_);
        dlg_->resize(640, 420);
        dlg_->show();
        QApplication::processEvents();
    }

    ~MessDlgTest() override
    {
        // Takes things down in the reverse order of their use: editors, reading window, main
        // window registration, message cache. The window is reset by hand because as a member it
        // would otherwise outlive this body, and so the closing of the cache.
        for (TEMailEditDlg* editor : GetOpenMailEditors())
            delete editor->window();
        dlg_.reset();
        SetMainWindow(nullptr);
        CloseMessCache();
    }

    /// A stored incoming message with a rich body made in the control.
    int32_t AddRich(std::string_view subject, const std::function<void(TTX&)>& write)
    {
        // The body is written in a scratch control and stored as that control's document, so a
        // test can use the control's own calls for styles, links and anchors. The cabinet code
        // files the message in the InBox, and the result is its record number.
        TTX control;
        write(control);
        TQuilMessage message;
        message.SetHeaderValue("Subject", subject);
        message.SetHeaderValue("From", "Bob <bob@example.org>");
        message.SetTxBodyBuffer(control.GetTXDocument());
        message.Properties().cabinetCode = std::string(kInBoxCode);
        return Mess().AppendMessage(message, true);
    }

    /// The whole text of the current view.
    std::string Shown() const
    {
        TTXBase& viewer = *dlg_->GetCurrentViewer();
        if (dlg_->IsRichView())
            return viewer.GetText();
        // In the plain view the text is read by selecting all of it. The old selection is put
        // back, so calling this between two steps does not change what a later reply or quotation
        // takes.
        int64_t start = 0, end = 0;
        viewer.GetSelection(start, end);
        viewer.SetSelection(0, viewer.GetTextLength());
        std::string text = viewer.GetSelString();
        viewer.SetSelection(start, end);
        return text;
    }
    // A command that supplies no text reads as an empty string here.
    std::string CommandText(Command id) { return QueryCommand(id, dlg_.get()).text.value_or(""); }
    bool Enabled(Command id) { return QueryCommand(id, dlg_.get()).enabled; }
    void Run(Command id) { ASSERT_TRUE(DispatchCommand(id, dlg_.get())) << static_cast<int>(id); }

    QWidget main_;
    std::unique_ptr<TMessDlg> dlg_;
};

// Priority 3 must give white on red, and priority 0 the ordinary button colour. The same subject
// widget is checked throughout, so the second ShowMessage has to repaint it and not leave the
// earlier colours.
TEST_F(MessDlgTest, TheHeaderAreaShowsSenderRecipientsAndSubjectInThePrioritysColours)
{
    const int32_t record = AddIncoming("Lunch", "Bob <bob@example.org>", "ann@example.org, cy@example.org");
    Mess().Go(record);
    // Row hands over a copy, so the new priority reaches the store only through WriteMessage.
    TQuilMessage message = Row(record);
    message.Properties().priority = 3;
    Mess().WriteMessage(message);
    // The header fields appear in the full form, so the compact form is switched off before the
    // message is shown; HeaderDetail switches it on again at the end.
    dlg_->SetCompact(false);
    dlg_->ShowMessage(record);
    EXPECT_EQ(dlg_->findChild<QLineEdit*>("senderField")->text(), "Bob <bob@example.org>");
    EXPECT_EQ(dlg_->findChild<QLineEdit*>("recipientsField")->text(), "ann@example.org, cy@example.org");
    auto* subject = dlg_->findChild<QLineEdit*>("subjectLine");
    EXPECT_EQ(subject->text(), "  Subject: Lunch");
    EXPECT_EQ(subject->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_EQ(subject->palette().color(QPalette::Text), QColor(255, 255, 255));
    EXPECT_GT(dlg_->GetPlainViewer().y(), subject->geometry().bottom()) << "the body sits below the header area";
    Snapshot(*dlg_, "reading-window-header");

    message.Properties().priority = 0;
    Mess().Go(record);
    Mess().WriteMessage(message);
    dlg_->ShowMessage(record);
    EXPECT_EQ(subject->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));

    Run(Command::HeaderDetail);
    EXPECT_TRUE(dlg_->GetCompact());
    EXPECT_FALSE(subject->isVisible());
    EXPECT_EQ(dlg_->GetPlainViewer().geometry(), dlg_->rect()) << "the compact form gives the body the window";
}

// Two things choose the viewer: the kind of body and the ViewRTF setting. A plain message uses the
// plain viewer even while the setting asks for rich text.
TEST_F(MessDlgTest, ARichBodyShowsRichWhileTheSettingsAskForItAndPlainOtherwise)
{
    const int32_t rich = AddRich("Rich", [](TTX& c) {
        c.SetText("Bold words");
        c.SetSelection(0, 4);
        c.SetSelStyle(kStyleBold, true);
    });
    const int32_t plain = AddIncoming("Plain", "bob@example.org");
    dlg_->ShowMessage(rich);
    ASSERT_EQ(dlg_->GetCurrentViewer(), static_cast<TTXBase*>(&dlg_->GetRichViewer()));
    EXPECT_TRUE(dlg_->GetRichViewer().isVisible());
    EXPECT_FALSE(dlg_->GetPlainViewer().isVisible());
    EXPECT_TRUE(dlg_->GetRichViewer().IsRichText());
    EXPECT_TRUE(dlg_->GetRichViewer().isReadOnly());
    // Set on the rich viewer and read back from the plain one, which shows that the zoom belongs
    // to the window's state and not to one viewer. The viewer reports a step, so it is converted
    // to a percentage for the comparison.
    dlg_->GetCurrentViewer()->SetZoom(200);

    dlg_->ShowMessage(plain);
    EXPECT_EQ(dlg_->GetCurrentViewer(), static_cast<TTXBase*>(&dlg_->GetPlainViewer())) << "plain stays plain";
    EXPECT_EQ(ZoomPercentOf(dlg_->GetCurrentViewer()->GetZoomStep()), 200) << "the zoom carries over";

    dlg_->ShowMessage(rich);
    // The command turns the setting from 1 to 0 and moves the message on display to the plain
    // viewer at once, without another ShowMessage.
    Run(Command::RichText);
    EXPECT_EQ(TQuilletConfig::GetInt("Config", "ViewRTF", 1), 0);
    EXPECT_EQ(dlg_->GetCurrentViewer(), static_cast<TTXBase*>(&dlg_->GetPlainViewer()));
    EXPECT_THAT(Shown(), HasSubstr("Bold words"));
    EXPECT_FALSE(*QueryCommand(Command::RichText, dlg_.get()).checked);
}

TEST_F(MessDlgTest, AllFieldsStandAboveTheBodyLastLineOnTop)
{
    const int32_t record = AddIncoming("Fields", "bob@example.org");
    dlg_->ShowMessage(record);
    EXPECT_EQ(CommandText(Command::ShowAllFields), "Show All Fields");
    Run(Command::ShowAllFields);
    EXPECT_EQ(CommandText(Command::ShowAllFields), "Hide Fields");
    std::vector<std::string> block;
    // The loop below reads string views, so the header text is kept in a named string while it
    // runs.
    const std::string header = Row(record).GetHeaderBlock();
    for (const std::string_view line : SplitLines(header))
        if (!TrimRight(line, "\r").empty())
            block.emplace_back(TrimRight(line, "\r"));
    ASSERT_GE(block.size(), 3u);
    TTXBigStatic& plain = dlg_->GetPlainViewer();
    // The fields are placed in front of the body at negative positions, so the body's own
    // positions stay as they were. With an extent of 90 the walk starts at -90, and each call sets
    // end to where the next paragraph begins.
    int64_t position = -plain.PrependedExtent(), end = 0;
    TBigStaticPara* top = plain.GetParagraphAt(position, end);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text, block.back());
    std::vector<TBigStaticPara*> paragraphs{top};
    while (paragraphs.size() < block.size()) {
        position = end;
        paragraphs.push_back(plain.GetParagraphAt(position, end));
        ASSERT_NE(paragraphs.back(), nullptr);
    }
    // The block's first line is the lowest paragraph, next to the body, and it alone of the two
    // ends carries the dividing rule.
    EXPECT_EQ(paragraphs.back()->text, block.front());
    EXPECT_EQ(paragraphs.back()->attribute, TBigStaticPara::kRuleBelow);
    EXPECT_EQ(top->attribute, 0);
    EXPECT_THAT(Shown(), HasSubstr("The parent's text."));

    // The rich view puts the block above the body, in order, and stays read-only.
    const int32_t rich = AddRich("Rich fields", [](TTX& c) { c.SetText("Rich body"); });
    dlg_->ShowMessage(rich);
    ASSERT_TRUE(dlg_->IsRichView());
    const std::string text = Shown();
    // Unlike the plain view, the rich one keeps the header's own order: the first field opens the
    // text and the body closes it.
    EXPECT_THAT(text, StartsWith(std::string(TrimRight(SplitLines(Row(rich).GetHeaderBlock()).front(), "\r"))));
    EXPECT_THAT(text, testing::EndsWith("Rich body"));
    EXPECT_TRUE(dlg_->GetRichViewer().isReadOnly());
}

TEST_F(MessDlgTest, ShowingAMessageMarksItReadAndQueuesOneReadReceipt)
{
    // Every message made here asks for a receipt, so only its direction and its read state can
    // decide whether one is sent.
    auto add = [this](std::string_view subject, bool outgoing, bool read) {
        TQuilMessage message;
        message.SetHeaderValue("Subject", subject);
        message.SetHeaderValue("From", "Bob <bob@example.org>");
        message.SetHeaderValue("Reply-To", "bob.replies@example.org");
        message.SetBodyString("Please confirm.");
        message.Properties().readReceipt = true;
        message.Properties().read = read;
        if (outgoing)
            message.Properties().type = TMessProperties::kOutgoing;
        else
            message.Properties().cabinetCode = std::string(kInBoxCode);
        return Mess().AppendMessage(message, true);
    };
    GetAccountTable().GetCurrentAccount().user.fullName = "Ann Example";
    const int32_t asks = add("Minutes", false, false);
    const int32_t alreadyRead = add("Old", false, true);
    const int32_t own = add("Mine", true, false);
    const int32_t before = Mess().RecordCount();

    dlg_->ShowMessage(asks);
    // The receipt is appended to the same store, so it is the record right after the old count.
    ASSERT_EQ(Mess().RecordCount(), before + 1);
    const TQuilMessage receipt = Row(before + 1);
    EXPECT_TRUE(receipt.IsOutgoing());
    // Reply-To wins over From, which names a different address here.
    EXPECT_EQ(receipt.To().GetLiteral(), "bob.replies@example.org");
    EXPECT_EQ(receipt.GetHeaderValue("From"), "ann@example.org");
    EXPECT_EQ(receipt.GetHeaderValue("Subject"), "Read Receipt : Minutes");
    EXPECT_THAT(BodyOf(receipt), StartsWith("Your mail \"Minutes\" was read at "));
    EXPECT_THAT(BodyOf(receipt), testing::EndsWith(" by Ann Example"));
    EXPECT_EQ(receipt.Properties().cabinetCode, kOutBoxCode) << "it waits in the OutBox to be sent";
    const TQuilMessage shown = Row(asks);
    // The mark and the time are kept with the message that asked, which is what the repeat below
    // depends on.
    EXPECT_TRUE(shown.Properties().readReceiptSent);
    EXPECT_TRUE(shown.Properties().receiptTime.IsValid());
    Mess().Go(asks);
    EXPECT_TRUE(Mess().GetRead());

    Mess().Go(asks);
    // Made unread again on purpose: if the read state alone held back receipts, showing this
    // message would now queue a second one.
    Mess().SetRead(false);
    for (const int32_t record : {asks, alreadyRead, own})
        dlg_->ShowMessage(record);
    EXPECT_EQ(Mess().RecordCount(), before + 1) << "a receipt went out twice, or for a read or own message";
    // For an outgoing message the read flag stands for sent, so showing it must not set the flag.
    Mess().Go(own);
    EXPECT_FALSE(Mess().GetRead()) << "an unsent message of one's own stays unsent";
}

TEST_F(MessDlgTest, LinksLaunchJumpToAnchorsOrNameTheirTag)
{
    const Path launched = Path("launched.txt");
    const Path browser = Path("browser.sh");
    // The script stands in for a browser and writes its first argument to a file. The name is
    // relative, like the one the test looks for, so the script must run in the test's working
    // directory. It also needs the execute permission set on the next line.
    ReplaceFile(browser, "#!/bin/sh\necho \"$1\" > launched.txt\n");
    std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
    TQuilletConfig::WriteInt("Config", "UseDefaultWebBrowser", 0);
    TQuilletConfig::WriteString("Config", "WebBrowse", FileArgument(browser));

    std::vector<int> fields;
    const int32_t record = AddRich("Links", [&fields](TTX& c) {
        fields.push_back(c.InsertField("the site", kTXHyperlink, "http://example.org/page"));
        c.ReplaceSel(" and ");
        fields.push_back(c.InsertField("the end", kTXHyperlink, "#Chapter"));
        // The newlines keep the anchor far from the start: 8 + 5 + 7 characters of links and text
        // and then 60 line ends put it about 80 characters in, so a selection left at the top
        // cannot pass for a jump.
        c.ReplaceSel(std::string(60, '\n'));
        fields.push_back(c.InsertField("Chapter", kTXAnchor, "chapter"));
    });
    TTX& view = dlg_->GetRichViewer();
    dlg_->ShowMessage(record);
    std::vector<int> loaded;
    // Field numbers are taken from the view that will be clicked. NextField(0) gives the first
    // field and 0 ends the walk, leaving the site link, the chapter link and the anchor in text
    // order.
    for (int field = view.NextField(0); field != 0; field = view.NextField(field))
        loaded.push_back(field);
    ASSERT_EQ(loaded.size(), 3u);

    // The link says "#Chapter" and the anchor is named "chapter", so this jump works only if case
    // is ignored.
    dlg_->EvLinkClicked(loaded[1]);
    EXPECT_EQ(view.GetSelStart(), view.FindAnchor("Chapter")) << "the anchor is found whatever its case";
    EXPECT_FALSE(std::filesystem::exists(launched)) << "a jump launched something";

    dlg_->EvLinkClicked(loaded[0]);
    // The launcher runs on its own: its whole line may take a while on a busy machine.
    for (int i = 0; i < 500 && ReadFileIfExists(launched).value_or("").find('\n') == std::string::npos; ++i)
        QThread::msleep(20);
    EXPECT_EQ(ReadFile(launched), "http://example.org/page\n");

    // A field that a tag names launches nothing, and copying its link gives the tag's name.
    std::filesystem::remove(launched);
    TQuilMessage message = Row(record);
    // The tag is tied to the field's number, so it takes over the site link although the link's
    // own address is still in the text.
    message.Tags().AddTag(loaded[0], "Tagged target", 1);
    Mess().Go(record);
    Mess().WriteMessage(message);
    dlg_->ShowMessage(record);
    // Hovering records the link that CopyLink will use, so it must come before the command.
    dlg_->EvLinkHovered(loaded[0]);
    EXPECT_EQ(dlg_->GetLastLink(), loaded[0]);
    EXPECT_TRUE(Enabled(Command::CopyLink));
    Run(Command::CopyLink);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Tagged target");
    dlg_->EvLinkClicked(loaded[0]);
    // There is no event to wait for when nothing should happen, so a fixed pause gives a wrong
    // launch time to leave its file.
    QThread::msleep(200);
    EXPECT_FALSE(std::filesystem::exists(launched));
}

// The last argument of BuildQuotedText says whether rich text is wanted: with true a rich view
// yields RTF, with false plain text. A plain view yields plain text even with true.
TEST_F(MessDlgTest, TheQuotationFollowsTheStyleAndTheView)
{
    const int32_t plain = AddIncoming("Quote me", "bob@example.org");
    dlg_->ShowMessage(plain);
    EXPECT_EQ(TMessDlg::BuildQuotedText(*dlg_, false), "") << "nothing selected, nothing quoted";
    TTXBase& viewer = *dlg_->GetCurrentViewer();
    // An end of -1 selects to the end of the text.
    viewer.SetSelection(0, -1);

    struct TCase {
        const char* marker;
        int style;
        const char* expected;
    };
    // Style 0 wraps the whole selection, style 1 marks every line, and blanks around the marker
    // are dropped. The closing mark is the opening one reversed with its brackets turned: " ([ "
    // is trimmed to "([", which closes as "])". The body ends in a newline, so the closing mark
    // stands on a line of its own.
    const TCase cases[] = {
        {">>", 0, ">>The parent's text.\nSecond line.\n<<"},
        {" ([ ", 0, "([The parent's text.\nSecond line.\n])"},
        {"> ", 1, ">The parent's text.\n>Second line.\n"},
    };
    for (const TCase& c : cases) {
        TQuilletConfig::WriteString("Config", "QuoteChar", c.marker);
        TQuilletConfig::WriteInt("Config", "QuoteStyle", c.style);
        EXPECT_EQ(TMessDlg::BuildQuotedText(*dlg_, true), c.expected) << c.marker << " " << c.style;
    }

    // The last case's settings still hold here: style 1 with the marker "> ".
    const int32_t rich = AddRich("Rich quote", [](TTX& c) { c.SetText("One line\nAnother line"); });
    dlg_->ShowMessage(rich);
    dlg_->GetCurrentViewer()->SetSelection(0, -1);
    TTX scratch;
    // The result is RTF, so it is loaded into a scratch control and compared as text.
    scratch.SetRTF(TMessDlg::BuildQuotedText(*dlg_, true));
    EXPECT_THAT(scratch.GetText(), HasSubstr(">One line\n>Another line"));
    TQuilletConfig::WriteInt("Config", "QuoteStyle", 0);
    scratch.SetRTF(TMessDlg::BuildQuotedText(*dlg_, true));
    EXPECT_EQ(scratch.GetText(), "One line\nAnother line") << "style 0 takes the rich text as it is";
    // This body has no final newline, so the closing mark follows the last word directly.
    EXPECT_EQ(TMessDlg::BuildQuotedText(*dlg_, false), ">One line\nAnother line<");
}

TEST_F(MessDlgTest, ReplyQuotesTheSelectionMarksTheMessageAndEditsOwnMail)
{
    TQuilletConfig::WriteString("Config", "QuoteChar", ">");
    TQuilletConfig::WriteInt("Config", "QuoteStyle", 1);
    const int32_t record = AddIncoming("Question", "bob@example.org");
    dlg_->ShowMessage(record);
    EXPECT_EQ(CommandText(Command::Reply), "Reply");
    // Characters 0 to 18 are exactly "The parent's text."; the newline is character 18, so the
    // later range 19 to 31 is "Second line."
    dlg_->GetCurrentViewer()->SetSelection(0, 18);
    Run(Command::Reply);
    skeinChild* frame = nullptr;
    TEMailEditDlg* reply = FindMailEditorForParent(&main_, record, &frame);
    ASSERT_NE(reply, nullptr);
    EXPECT_THAT(reply->GetTextControl()->GetText(), HasSubstr(">The parent's text."));
    EXPECT_EQ(reply->Message().GetHeaderValue("Subject"), "Re: Question");
    Mess().Go(record);
    // Masked, because other flags may be set on the same record.
    EXPECT_EQ(Mess().GetFlags() & TMessDlg::kRepliedFlag, TMessDlg::kRepliedFlag);

    // Forward and quote with the reply still open quotes into the reply.
    dlg_->GetCurrentViewer()->SetSelection(19, 31);
    Run(Command::ForwardQuote);
    EXPECT_EQ(GetOpenMailEditors().size(), 1u);
    EXPECT_THAT(reply->GetTextControl()->GetText(), HasSubstr(">Second line."));

    // Two messages of one's own, one unsent and one sent. Both turn Reply into "Edit", but a sent
    // one can no longer be edited, and Resend reads "Unsend" while the message is still waiting.
    const int32_t unsent = Append("Draft", false, true);
    const int32_t sent = Append("Gone", true, true);
    dlg_->ShowMessage(sent);
    EXPECT_EQ(CommandText(Command::Reply), "Edit");
    EXPECT_FALSE(Enabled(Command::Reply));
    EXPECT_FALSE(Enabled(Command::ReplyAll));
    EXPECT_EQ(CommandText(Command::Resend), "Resend");
    dlg_->ShowMessage(unsent);
    EXPECT_EQ(CommandText(Command::Resend), "Unsend");
    Run(Command::Reply);
    TEMailEditDlg* edit = GetOpenMailEditors().back();
    EXPECT_EQ(edit->GetRecordNumber(), unsent) << "an unsent message of one's own opens for editing";
}

// Both the editor's mode and the property stored with its message must follow the kind of the
// original.
TEST_F(MessDlgTest, AnAnswerIsWrittenInTheKindOfTextItAnswers)
{
    const int32_t plain = AddIncoming("Plain", "bob@example.org");
    const int32_t rich = AddRich("Rich", [](TTX& control) { control.SetText("Bold words"); });
    struct TCase {
        int32_t record;
        Command command;
        bool rich;
    };
    for (const TCase& test : {TCase{plain, Command::Reply, false}, TCase{plain, Command::Forward, false},
                              TCase{plain, Command::ForwardQuote, false}, TCase{rich, Command::Reply, true},
                              TCase{rich, Command::Forward, true}}) {
        // Each case starts without editors, since a reply left open would take the quotation
        // itself and the checks would look at the previous case's editor.
        for (TEMailEditDlg* editor : GetOpenMailEditors())
            delete editor->window();
        dlg_->ShowMessage(test.record);
        Run(test.command);
        ASSERT_EQ(GetOpenMailEditors().size(), 1u);
        TEMailEditDlg& editor = *GetOpenMailEditors().front();
        EXPECT_EQ(editor.GetSendRich(), test.rich) << test.record << " " << static_cast<int>(test.command);
        EXPECT_EQ(editor.Message().Properties().sendAsHtml, test.rich) << "a plain answer drops the rich formats";
    }
}

// With style 2 the window passes no quotation to a new reply, but a second Reply on the same
// record finds the open editor and inserts the selection there. Characters 0 to 6 are "The pa",
// which is what both checks look for after the mark.
TEST_F(MessDlgTest, StyleTwoLeavesANewReplyToTheEditorButQuotesIntoAnOpenOne)
{
    TQuilletConfig::WriteInt("Config", "QuoteStyle", 2);
    const int32_t record = AddIncoming("Styled", "bob@example.org");
    dlg_->ShowMessage(record);
    dlg_->GetCurrentViewer()->SetSelection(0, 6);
    Run(Command::Reply);
    ASSERT_EQ(GetOpenMailEditors().size(), 1u);
    // The reference stays good for the second command because the same editor is used again.
    TTX& body = *GetOpenMailEditors().front()->GetTextControl();
    const std::string first = body.GetText();
    EXPECT_THAT(first, HasSubstr("wrote:")) << "the editor writes its own header line";
    EXPECT_THAT(first, testing::Not(HasSubstr(">>The pa")));
    Run(Command::Reply);
    EXPECT_EQ(GetOpenMailEditors().size(), 1u);
    EXPECT_THAT(body.GetText(), HasSubstr(">>The pa"));
}

// One command goes through three stages, and its text tells which comes next: "Decrypt", then
// "Save Decrypted Message", then "Encrypt".
TEST_F(MessDlgTest, DecryptTakesTheRightKeyOnlyAndSavesTheDecryptedMessageOnRequest)
{
    TQuilMessage message;
    message.SetHeaderValue("Subject", "Sealed");
    message.SetHeaderValue("From", "bob@example.org");
    message.SetBodyString("The launch code is 0000.");
    message.Properties().cabinetCode = std::string(kInBoxCode);
    ASSERT_TRUE(EncryptMessageBody(message, 1, "correct horse"));
    const int32_t record = Mess().AppendMessage(message, true);
    dlg_->ShowMessage(record);
    EXPECT_THAT(Shown(), HasSubstr("Content is Encrypted"));
    EXPECT_EQ(CommandText(Command::Decrypt), "Decrypt");

    // An empty optional plays the user cancelling the prompt; unlike a wrong key, it must bring up
    // no message.
    prompter_.WillType(std::nullopt);
    Run(Command::Decrypt);
    EXPECT_TRUE(prompter_.TakeTexts().empty()) << "a cancelled prompt says nothing";
    prompter_.WillType("wrong horse");
    Run(Command::Decrypt);
    EXPECT_THAT(prompter_.TakeTexts(), testing::ElementsAre("Decrypt Failed"));
    // After a wrong key neither the window nor the store may have changed: no deciphered copy, and
    // the record still encrypted.
    EXPECT_EQ(dlg_->GetDecryptedCopy(), nullptr);
    EXPECT_TRUE(Row(record).IsEncrypted());

    prompter_.WillType("correct horse");
    Run(Command::Decrypt);
    // The deciphered text lives in a copy held by the window, and the view shows that copy while
    // the stored record stays sealed.
    ASSERT_NE(dlg_->GetDecryptedCopy(), nullptr);
    EXPECT_THAT(Shown(), HasSubstr("The launch code is 0000."));
    EXPECT_TRUE(Row(record).IsEncrypted()) << "deciphering alone stores nothing";
    EXPECT_EQ(CommandText(Command::Decrypt), "Save Decrypted Message");
    // With a deciphered copy present, the same command writes it to the store. No answer is lined
    // up for the prompter, as this step needs no key.
    Run(Command::Decrypt);
    EXPECT_FALSE(Row(record).IsEncrypted());
    EXPECT_THAT(BodyOf(Row(record)), HasSubstr("The launch code is 0000."));

    dlg_->ShowMessage(record);
    EXPECT_EQ(CommandText(Command::Decrypt), "Encrypt");
    // Encrypting rewrites the record and also returns the view to the notice, without another
    // ShowMessage.
    prompter_.WillType("new key");
    Run(Command::Decrypt);
    EXPECT_TRUE(Row(record).IsEncrypted());
    EXPECT_THAT(Shown(), HasSubstr("Content is Encrypted"));
}

TEST_F(MessDlgTest, ACommandWithoutARecordDoesNothing)
{
    EXPECT_EQ(dlg_->GetRecord(), TMessDlg::kNothingShown);
    for (const Command id : {Command::Reply, Command::Forward, Command::Resend, Command::Properties,
                             Command::SpamWizardForMessage, Command::ShowAllFields})
        EXPECT_FALSE(Enabled(id) && id != Command::ShowAllFields) << static_cast<int>(id);
    // A number past the last record must count as no record. The handlers are then called
    // directly, past the command table, so their own check for a missing record is what keeps
    // editors from opening.
    dlg_->ShowMessage(Mess().RecordCount() + 5);
    dlg_->CmReply();
    dlg_->CmForward();
    dlg_->CmResend();
    EXPECT_TRUE(GetOpenMailEditors().empty());
}

TEST_F(MessDlgTest, ACabinetsNoticeIsNotTakenForTheRecordOfTheSameNumber)
{
    // The clash needs a record whose number equals the InBox's ID, so the store is filled until it
    // reaches that number; with an ID of 3 and an empty store, three fillers are added.
    const int32_t inBox = skein_.GetCabinets().FindByCode(kInBoxCode)->GetID();
    ASSERT_GT(inBox, 0);
    while (Mess().RecordCount() < inBox)
        Append("Filler", true);
    TQuilMessage message = Row(inBox);
    message.Properties().read = false;
    Mess().Go(inBox);
    // The record has to be unread before the count is taken, otherwise showing it would leave the
    // counter alone and the drop by one could not be seen.
    Mess().SetRead(false);
    const int32_t unread = Unread(kInBoxCode);
    dlg_->ShowMessage(inBox);
    EXPECT_EQ(Unread(kInBoxCode), unread - 1) << "showing the message counted it read more than once";
    // The running counter must also agree with a fresh count over the stored rows, which would
    // expose a drop that no record accounts for.
    EXPECT_EQ(RecountRows()[std::string(kInBoxCode)], Unread(kInBoxCode));
}

} // namespace
} // namespace quillet
