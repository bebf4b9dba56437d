/*
 * Follows messages through the mail editor from opening to storage: new ones, replies, forwards,
 * drafts and encrypted letters. A test usually puts a parent row in the table, opens an editor on
 * it, types, then saves or queues and reads the row back, since the editor's own state would not
 * show what was written. Answers to questions and key prompts are queued in the order in which the
 * editor will ask, before the call that asks. Settings that an editor takes up when it opens have
 * to be in place before Edit.
 */
#include "fhtool/ui/edit_box.h"
#include "msgwin/editor_fixture.h"
#include "online/send_mail.h"
#include "services/config.h"
#include "store/command_line_args.h"
#include "support/ui/snapshot.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QTest>

namespace quillet {

namespace {

TEditBox& Field(TEMailEditDlg& editor, const char* name)
{
    // The result is not checked, so the name must be that of an edit box in the editor.
    return *editor.findChild<TEditBox*>(name);
}

} // namespace

TEST_F(EditorTest, ARepliesSubjectGetsOnePrefixWhateverTheCaseOfAnEarlierOne)
{
    struct {
        const char* subject;
        const char* reply;
    } const cases[] = {
        {"Lunch", "Re: Lunch"},   {"re: Lunch", "re: Lunch"},
        {"RE:Lunch", "RE:Lunch"}, {"Reply: Lunch", "Re: Reply: Lunch"},
        {"Re", "Re: Re"},         {"", "Re: "},
    };
    // A prefix counts when "re" in either case is followed directly by a colon, and it is then
    // kept as written. "Reply: Lunch" and a bare "Re" lack that colon and get "Re: " in front, as
    // does an empty subject.
    for (const auto& [subject, reply] : cases) {
        const int32_t parent = AddIncoming(subject, "Bob <bob@example.org>");
        TEMailEditDlg& editor = Edit(parent, -1);
        EXPECT_EQ(editor.Message().GetHeaderValue("Subject"), reply) << subject;
        EXPECT_EQ(editor.GetCaption(), "EMail Reply");
    }
}

TEST_F(EditorTest, AReplyGoesToReplyToElseFromAndAReplyToAllKeepsEveryAddressWhole)
{
    TQuilMessage withReplyTo;
    withReplyTo.SetHeaderValue("From", "bob@example.org");
    withReplyTo.SetHeaderValue("Reply-To", "list@example.org");
    withReplyTo.SetHeaderValue("Subject", "Plans");
    withReplyTo.Properties().cabinetCode = std::string(kInBoxCode);
    withReplyTo.SetId("");
    const int32_t first = Mess().AppendMessage(withReplyTo, true);
    TEMailEditDlg& reply = Edit(first, -1);
    // Reply-To wins over From when both are present.
    EXPECT_EQ(reply.Message().To().GetLiteral(), "list@example.org");
    EXPECT_EQ(Field(reply, "to").GetText(), "list@example.org");
    EXPECT_EQ(reply.Message().GetParentId(), Row(first).GetId());
    // Only a reply to all fills the copy field.
    EXPECT_TRUE(reply.Message().CC().GetLiteral().empty());

    // Far more than 255 characters of addresses: none is cut.
    std::string many;
    // Ten addresses of 19 characters, twenty of 20 and 29 separators of two make 648 characters.
    for (int i = 0; i < 30; ++i)
        many += Concat(many.empty() ? "" : ", ", "person", std::to_string(i), "@example.org");
    // With an empty sender, the reply to all is addressed to just the parent's own recipients,
    // which makes the comparison exact.
    const int32_t second = AddIncoming("Plans", "", many, "carol@example.org");
    TEMailEditDlg& all = Edit(second, -1, 0, true);
    EXPECT_EQ(all.Message().To().GetLiteral(), many);
    EXPECT_EQ(all.Message().CC().GetLiteral(), "carol@example.org");
    EXPECT_TRUE(all.findChild<TStaticBox*>("ccEntries")->GetText().empty());

    Type(all, "Agreed.");
    // Saving and reading back shows that the table keeps the long list whole too, not only the
    // open editor.
    ASSERT_TRUE(all.SaveMessage(true));
    const TQuilMessage stored = Row(all.GetRecordNumber());
    EXPECT_EQ(stored.To().GetLiteral(), many);
    EXPECT_EQ(stored.CC().GetLiteral(), "carol@example.org");
    EXPECT_TRUE(stored.IsOutgoing());
}

TEST_F(EditorTest, AForwardIsAnUnsentMessageOfItsOwnInTheOutBox)
{
    // The parent carries everything that must not pass to the forward: sender, date, signature
    // mark, recipients, book entries, sent time, read mark and the Sent cabinet.
    TQuilMessage parent;
    parent.SetHeaderValue("From", "bob@example.org");
    parent.SetHeaderValue("Reply-To", "bob@example.org");
    parent.SetHeaderValue("Subject", "News");
    parent.SetHeaderValue("Date", "Mon, 1 Jan 2024 10:00:00 +0000");
    parent.SetHeaderValue("_SigStart", "3");
    parent.SetTo("ann@example.org");
    parent.SetCC("carol@example.org");
    parent.SetToEntries("00000001");
    parent.SetBodyString("Read this.");
    parent.SetSentTime(TTime::FromUnixSeconds(1'700'000'000));
    parent.Properties().type = TMessProperties::kOutgoing;
    parent.Properties().read = true;
    parent.Properties().cabinetCode = std::string(kSentCode);
    const int32_t record = Mess().AppendMessage(parent, true);

    TEMailEditDlg& forward = Edit(record, -1, TEMailEditDlg::kForwardFlag);
    const TQuilMessage& message = forward.Message();
    EXPECT_EQ(forward.GetCaption(), "Forward EMail");
    EXPECT_EQ(message.GetHeaderValue("Subject"), "Forward : News");
    // The parent's sender is kept under a header of its own, because From will name the account
    // that forwards.
    EXPECT_EQ(message.GetHeaderValue("X-Previous-Sender"), "bob@example.org");
    for (const char* name : {"From", "Reply-To", "_SigStart", "Date"})
        EXPECT_FALSE(message.HasHeaderValue(name)) << name;
    EXPECT_TRUE(message.To().IsEmpty() && message.CC().IsEmpty() && message.BCC().IsEmpty());
    // The forward has no id yet and refers to its parent by that row's id, so the two cannot be
    // taken for the same message.
    EXPECT_TRUE(message.GetId().empty());
    EXPECT_EQ(message.GetParentId(), Row(record).GetId());
    EXPECT_NE(BodyOf(message).find("Read this."), std::string::npos);

    Field(forward, "to").SetText("dave@example.org");
    forward.CmQueue();
    // Without AutoSend, queuing only stores.
    EXPECT_EQ(qlSendMail::GetRunning(), nullptr);
    const TQuilMessage stored = Row(forward.GetRecordNumber());
    EXPECT_NE(forward.GetRecordNumber(), record);
    EXPECT_EQ(stored.Properties().cabinetCode, kOutBoxCode);
    EXPECT_FALSE(stored.Properties().read);
    // The time is set anew when queued; a copied one would equal the parent's 1,700,000,000
    // seconds.
    EXPECT_GT(stored.GetSentTime().UnixSeconds(), 1'700'000'000);
    EXPECT_EQ(stored.GetHeaderValue("From"), "ann@example.org");
    // Queuing must add a row and leave the parent's as it was.
    EXPECT_EQ(Row(record).GetHeaderValue("Subject"), "News");
}

TEST_F(EditorTest, QuoteStyleTwoTakesTheParentsBodyUnderAHeaderAndOtherStylesLeaveTheBodyEmpty)
{
    const int32_t parent = AddIncoming("Plans", "bob@example.org");
    TEMailEditDlg& plain = Edit(parent, -1);
    // No quote style has been set at this point, and the reply starts with an empty body.
    EXPECT_EQ(plain.GetTextControl()->GetText(), "");

    // The style is read when a reply is opened, so it is written before the second editor is made.
    TQuilletConfig::WriteInt("Config", "QuoteStyle", 2);
    TEMailEditDlg& quoted = Edit(parent, -1);
    // The empty lines on top leave room for the answer, and the date is the parent's header text,
    // unchanged.
    EXPECT_EQ(quoted.GetTextControl()->GetText(),
              "\n\n\nOn Tue, 29 Dec 2026 09:00:00 +0000 bob@example.org wrote:\n--\nThe parent's text.\nSecond line.");
    // Quoted text put in by the editor does not count as a change, so closing an untouched reply
    // asks nothing.
    EXPECT_FALSE(quoted.IsModified());
}

TEST_F(EditorTest, QuotedTextIsTrimmedAndEndsInALineBreak)
{
    TEMailEditDlg& editor = Edit(-1, -1);
    editor.InsertQuotedText("  > quoted line  ", false);
    editor.InsertQuotedText("   ", false);
    // The first call loses its outer blanks and gains a line break; the second is blank throughout
    // and adds nothing, not even an empty line.
    EXPECT_EQ(editor.GetTextControl()->GetText(), "> quoted line\n");
}

TEST_F(EditorTest, TheSignatureIsAppendedWhenQueuedAndTakenOffWhenTheMessageIsOpenedAgain)
{
    const int32_t id = AddSignature("Work", "Ann\r\nExample Ltd");
    // The account's default signature has to be saved before the editor opens, as the editor
    // preselects it.
    GetAccountTable().GetCurrentAccount().user.signature = id;
    ASSERT_TRUE(GetAccountTable().Save());
    TEMailEditDlg& editor = Edit(-1, -1);
    EXPECT_EQ(editor.findChild<QComboBox*>("signature")->currentText(), "Work");
    Field(editor, "to").SetText("bob@example.org");
    Type(editor, "Hello");
    editor.CmQueue();
    const int32_t record = editor.GetRecordNumber();
    TQuilMessage stored = Row(record);
    // The signature goes on a line of its own with its CR LF turned into LF, and a line break
    // closes the body.
    EXPECT_EQ(BodyOf(stored), "Hello\nAnn\nExample Ltd\n");
    EXPECT_EQ(stored.GetHeaderValue("_SigRec"), std::to_string(id));
    // This is the length of "Hello", the place where the user's text ends. Opening the message
    // again cuts the body there, so the line break before the signature goes as well.
    EXPECT_EQ(stored.GetHeaderValue("_SigStart"), "5");

    // Opened again with another default: the stored choice is selected and the text is the user's alone.
    GetAccountTable().GetCurrentAccount().user.signature = 0;
    ASSERT_TRUE(GetAccountTable().Save());
    TEMailEditDlg& again = Edit(-1, record);
    EXPECT_EQ(again.GetTextControl()->GetText(), "Hello");
    EXPECT_EQ(again.findChild<QComboBox*>("signature")->currentText(), "Work");
    Type(again, ", Bob");
    again.CmQueue();
    // The message goes back to its own row, and the signature is added once more behind the longer
    // text instead of piling up.
    EXPECT_EQ(again.GetRecordNumber(), record);
    EXPECT_EQ(BodyOf(Row(record)), "Hello, Bob\nAnn\nExample Ltd\n");

    // The same in a rich body, whose positions count the control's own characters.
    TEMailEditDlg& rich = Edit(-1, -1);
    Type(rich, "Fat hello");
    rich.GetTextControl()->SetSelection(0, 3);
    rich.GetTextControl()->SetSelStyle(kStyleBold, true);
    // The account has no default signature any more, so it is chosen by its id here.
    rich.findChild<QComboBox*>("signature")->setCurrentIndex(rich.findChild<QComboBox*>("signature")->findData(id));
    rich.CmQueue();
    ASSERT_TRUE(Row(rich.GetRecordNumber()).Body().IsTx());
    TEMailEditDlg& richAgain = Edit(-1, rich.GetRecordNumber());
    // The cut has to fall right behind the words here too, and the body has to stay rich after it.
    EXPECT_EQ(richAgain.GetTextControl()->GetText(), "Fat hello");
    EXPECT_TRUE(richAgain.GetTextControl()->IsRichText());

    TEMailEditDlg& none = Edit(-1, -1);
    // The first entry stands for no signature. It is stored as record 0 and without a start, as
    // there is nothing to cut off later.
    none.findChild<QComboBox*>("signature")->setCurrentIndex(0);
    Type(none, "Short");
    none.CmQueue();
    stored = Row(none.GetRecordNumber());
    EXPECT_EQ(stored.GetHeaderValue("_SigRec"), "0");
    EXPECT_FALSE(stored.HasHeaderValue("_SigStart"));
}

TEST_F(EditorTest, PlainTextGoesPlainAndRichTextAsksForAFormatWhenNoneIsChosen)
{
    TEMailEditDlg& plain = Edit(-1, -1);
    // Rich sending is on from the start, but it takes effect only if the body has formatting: the
    // plain words below are stored without the HTML mark.
    EXPECT_TRUE(plain.GetSendRich());
    Type(plain, "Only words");
    // The argument decides the held flag: true stores the message as held, false stores it without
    // the flag, as the second editor shows.
    ASSERT_TRUE(plain.SaveMessage(true));
    TQuilMessage stored = Row(plain.GetRecordNumber());
    EXPECT_TRUE(stored.Body().IsTextPlain());
    EXPECT_FALSE(stored.Properties().sendAsHtml);
    EXPECT_EQ(stored.Properties().flags & TEMailEditDlg::kHeldFlag, TEMailEditDlg::kHeldFlag);

    TEMailEditDlg& rich = Edit(-1, -1);
    Type(rich, "Bold words");
    rich.GetTextControl()->SetSelection(0, 4);
    rich.GetTextControl()->SetSelStyle(kStyleBold, true);
    ASSERT_TRUE(rich.SaveMessage(false));
    stored = Row(rich.GetRecordNumber());
    EXPECT_TRUE(stored.Body().IsTx());
    EXPECT_TRUE(stored.Properties().sendAsHtml);
    EXPECT_EQ(stored.Properties().flags & TEMailEditDlg::kHeldFlag, 0);

    // No format ticked: Yes lets the user choose one and stores nothing; No stores the words alone.
    TEMailEditDlg& unformatted = Edit(-1, -1);
    // The format boxes are found by their label, and only a ticked one is clicked, because a click
    // on a clear box would tick it.
    for (QCheckBox* box : unformatted.findChildren<QCheckBox*>())
        if (box->isChecked() && box->text() == "&HTML")
            box->click();
    EXPECT_FALSE(unformatted.GetSendRich());
    Type(unformatted, "Bold words");
    unformatted.GetTextControl()->SetSelection(0, 4);
    unformatted.GetTextControl()->SetSelStyle(kStyleBold, true);
    // The row count taken here shows that the refused save has left no half-made row behind.
    const int32_t rows = Mess().RecordCount();
    prompter_.WillAnswer(Answer::Yes);
    EXPECT_FALSE(unformatted.SaveMessage(false));
    EXPECT_EQ(Mess().RecordCount(), rows);
    EXPECT_EQ(prompter_.Prompts().back().caption, "No rich text format specified");
    // The same editor is saved again; the earlier refusal must not have changed its text or
    // blocked it.
    prompter_.WillAnswer(Answer::No);
    ASSERT_TRUE(unformatted.SaveMessage(true));
    EXPECT_TRUE(Row(unformatted.GetRecordNumber()).Body().IsTextPlain());
    Snapshot(*unformatted.window(), "mail-editor");
}

TEST_F(EditorTest, TheCloseQuestionComesOnlyAfterChangesToTheBody)
{
    TEMailEditDlg& editor = Edit(-1, -1);
    Field(editor, "subject").SetText("Header changes alone ask nothing");
    EXPECT_TRUE(editor.CanClose());
    EXPECT_TRUE(prompter_.Prompts().empty());

    // Real key events are used here, so the change is noticed in the way it is for a user.
    QTest::keyClicks(editor.GetTextControl(), "typed");
    ASSERT_TRUE(editor.IsModified());
    prompter_.WillAnswer(Answer::Cancel);
    EXPECT_FALSE(editor.CanClose());
    EXPECT_EQ(prompter_.Prompts().back().text, "Unsaved changes\r\nSave Message ?");
    // No drops the changes: the editor may close, is no longer modified and still has no row.
    prompter_.WillAnswer(Answer::No);
    EXPECT_TRUE(editor.CanClose());
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(editor.GetRecordNumber(), -1);

    // Yes, and then Yes to choosing a rich format: nothing is stored and the editor stays.
    editor.GetTextControl()->SetSelection(0, 5);
    // Formatting alone makes the body modified again, which brings the question back.
    editor.GetTextControl()->SetSelStyle(kStyleItalic, true);
    for (QCheckBox* box : editor.findChildren<QCheckBox*>())
        if (box->isChecked() && box->text() == "&HTML")
            box->click();
    // The first answer is for the question about saving, the second for the one about the missing
    // format.
    prompter_.WillAnswer(Answer::Yes);
    prompter_.WillAnswer(Answer::Yes);
    EXPECT_FALSE(editor.CanClose());
    EXPECT_EQ(editor.GetRecordNumber(), -1);
    // Without the italics the body is plain, so the next save asks for no format and needs one
    // answer only.
    editor.GetTextControl()->SetSelection(0, 5);
    editor.GetTextControl()->SetSelStyle(kStyleItalic, false);
    // Clears the selection; otherwise the keys that follow would replace "typed" instead of adding
    // to it.
    editor.GetTextControl()->SetSelection(5, 5);

    QTest::keyClicks(editor.GetTextControl(), " more");
    prompter_.WillAnswer(Answer::Yes);
    EXPECT_TRUE(editor.CanClose());
    const TQuilMessage stored = Row(editor.GetRecordNumber());
    // Saving from the close question does not hold the message, unlike a save with true.
    EXPECT_EQ(stored.Properties().flags & TEMailEditDlg::kHeldFlag, 0);
    EXPECT_EQ(BodyOf(stored), "typed more");
}

TEST_F(EditorTest, SavingTwiceWritesOneRowAndARowThatWasSentMeanwhileIsNotWrittenOver)
{
    TEMailEditDlg& editor = Edit(-1, -1);
    Type(editor, "Draft");
    ASSERT_TRUE(editor.SaveMessage(true));
    const int32_t record = editor.GetRecordNumber();
    const int32_t rows = Mess().RecordCount();
    Type(editor, " two");
    ASSERT_TRUE(editor.SaveMessage(true));
    // The first save gives the editor its row, and later ones write to that row as long as it is
    // still unsent.
    EXPECT_EQ(editor.GetRecordNumber(), record);
    EXPECT_EQ(Mess().RecordCount(), rows);

    // A send session sends the row while the editor is open.
    TQuilMessage sent = Row(record);
    sent.Properties().read = true;
    sent.Properties().cabinetCode = std::string(kSentCode);
    // WriteMessage writes to the current row, so the table is moved to the right one first.
    Mess().Go(record);
    ASSERT_TRUE(Mess().WriteMessage(sent));
    Type(editor, " three");
    ASSERT_TRUE(editor.SaveMessage(true));
    // The row is now read and in the Sent cabinet, so the editor appends a new one. The sent text
    // stays "Draft two", and the new row gets the full text in the OutBox.
    EXPECT_NE(editor.GetRecordNumber(), record);
    EXPECT_EQ(BodyOf(Row(record)), "Draft two");
    EXPECT_EQ(BodyOf(Row(editor.GetRecordNumber())), "Draft two three");
    EXPECT_EQ(Row(editor.GetRecordNumber()).Properties().cabinetCode, kOutBoxCode);
}

TEST_F(EditorTest, AnEncryptedMessageIsStoredOnlyEncipheredAndOpensWithTheRightKeyAlone)
{
    const int32_t id = AddSignature("Work", "Ann");
    TEMailEditDlg& editor = Edit(-1, -1);
    // A signature is chosen so that a cancelled or repeated save would show if it left "Ann" in
    // the text.
    editor.findChild<QComboBox*>("signature")->setCurrentIndex(editor.findChild<QComboBox*>("signature")->findData(id));
    editor.Message().Properties().encryptionMethod = 1;
    Field(editor, "to").SetText("bob@example.org");
    Type(editor, "Secret plans");
    const int32_t rows = Mess().RecordCount();

    // Cancelling the key stores nothing, leaves the editor open and the text as it was.
    prompter_.WillType(std::nullopt);
    editor.CmQueue();
    EXPECT_EQ(Mess().RecordCount(), rows);
    // The signature and the encryption must not reach the control before a key is given.
    EXPECT_EQ(editor.GetTextControl()->GetText(), "Secret plans");
    EXPECT_TRUE(editor.isVisible());

    prompter_.WillType("right key");
    editor.CmQueue();
    ASSERT_EQ(Mess().RecordCount(), rows + 1);
    const int32_t record = editor.GetRecordNumber();
    const TQuilMessage stored = Row(record);
    EXPECT_TRUE(stored.Body().IsType("multipart", "encrypted"));
    // The words must not be found anywhere in the stored body, which is kept as one
    // multipart/encrypted part.
    EXPECT_EQ(BodyOf(stored).find("Secret plans"), std::string::npos);

    // The key is asked for while the editor opens, so the answer is queued before Edit.
    prompter_.WillType("right key");
    TEMailEditDlg& opened = Edit(-1, record);
    // Deciphering comes before the signature is cut off, so the user gets back just the typed
    // words.
    EXPECT_EQ(opened.GetTextControl()->GetText(), "Secret plans");
    EXPECT_EQ(opened.Message().Properties().encryptionMethod, 1);

    prompter_.WillType("wrong key");
    TEMailEditDlg& refused = Edit(-1, record);
    EXPECT_EQ(prompter_.Prompts().back().text, "Decrypt Failed");
    Type(refused, "overwrite?");
    // An editor that could not decipher its message does not hold the real text. It refuses to
    // save, since saving would replace the enciphered body with whatever was typed.
    EXPECT_FALSE(refused.SaveMessage(true));
    EXPECT_TRUE(Row(record).Body().IsType("multipart", "encrypted"));

    prompter_.WillType(std::nullopt);
    TEMailEditDlg& cancelled = Edit(-1, record);
    EXPECT_FALSE(cancelled.SaveMessage(true));
    // Bytes are compared here, because a message enciphered anew would still have the right type.
    EXPECT_EQ(Row(record).Body().GetBytes(), stored.Body().GetBytes());
}

TEST_F(EditorTest, TheCommandLineFillsTheFirstNewMessageOnly)
{
    TCommandLineArgs& args = GetCommandLineArgs();
    // The arguments are global, and this flag marks them as not yet used.
    args.newMessage = true;
    args.to = "bob@example.com";
    args.subject = "From the command line";
    TEMailEditDlg& first = Edit(-1, -1);
    EXPECT_EQ(first.GetCaption(), "New EMail");
    EXPECT_EQ(first.window()->windowTitle(), "New EMail");
    EXPECT_EQ(Field(first, "to").GetText(), "bob@example.com");
    EXPECT_EQ(Field(first, "subject").GetText(), "From the command line");
    EXPECT_EQ(first.Message().GetHeaderValue("From"), "ann@example.org");
    // The first editor clears the flag as it takes the values, so the next new message starts with
    // an empty address.
    EXPECT_FALSE(args.newMessage);
    EXPECT_TRUE(Field(Edit(-1, -1), "to").GetText().empty());
    // Puts the global arguments back to their defaults for the tests that follow.
    args = TCommandLineArgs();
}

TEST_F(EditorTest, AReplyFindsTheEditorOpenForItsParentAndANewMessageIsNeverFound)
{
    const int32_t parent = AddIncoming("Plans", "bob@example.org");
    TEMailEditDlg& newMessage = Edit(-1, -1);
    TEMailEditDlg& reply = Edit(parent, -1);
    skeinChild* frame = nullptr;
    // The search goes by the parent's row and gives both the editor and the window around it.
    EXPECT_EQ(FindMailEditorForParent(nullptr, parent, &frame), &reply);
    EXPECT_EQ(frame, reply.window());
    // A new message has -1 as its parent, so a plain comparison would find it here. Such a search
    // must give nothing and also clear the frame left from the one before.
    EXPECT_EQ(FindMailEditorForParent(nullptr, -1, &frame), nullptr);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(FindMailEditorForParent(nullptr, 0, &frame), nullptr);
    EXPECT_EQ(newMessage.GetParentRecordNumber(), -1);

    reply.window()->close();
    // Closing only schedules the deletion, and no event loop runs here to carry it out, so it is
    // flushed by hand. After that the editor is no longer found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindMailEditorForParent(nullptr, parent, &frame), nullptr);
}

TEST_F(EditorTest, AnEditorComesBackWhereTheLastOneWasClosedAndAQueryAloneClosesNothing)
{
    QWidget* first = Edit(-1, -1).window();
    first->setGeometry(40, 50, 610, 470);
    QCloseEvent query;
    // A close event starts out accepted; it is set to ignored so that the check below proves that
    // the editor itself agreed.
    query.ignore();
    // Sending the event only asks; the window would be closed by close(). The editor must
    // therefore still be listed and must not treat the question as its end.
    QCoreApplication::sendEvent(first, &query);
    EXPECT_TRUE(query.isAccepted());
    EXPECT_EQ(GetOpenMailEditors().size(), 1u);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(GetOpenMailEditors().empty());

    QWidget* second = Edit(-1, -1).window();
    // The place of the window closed last is used for the next one, so the first had to be closed
    // and gone before this editor was made.
    EXPECT_EQ(second->geometry().size(), QSize(610, 470));
    EXPECT_EQ(second->geometry().topLeft(), QPoint(40, 50));
}

TEST(Rot13, TurnsLettersAloneAndTwiceGivesTheTextBack)
{
    // Digits, punctuation, blanks and the bytes of the non-ASCII letter pass through unchanged;
    // upper and lower case each turn within their own 26 letters.
    EXPECT_EQ(Rot13Text("Hello, World 42 ü"), "Uryyb, Jbeyq 42 ü");
    // Two turns of 13 make the full 26, so the same function also undoes itself.
    EXPECT_EQ(Rot13Text(Rot13Text("Why did the chicken")), "Why did the chicken");
}

} // namespace quillet
