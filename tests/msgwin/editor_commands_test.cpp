/*
 * Drives an open mail editor through its commands and direct calls, then checks what the user
 * would see and what the message or the stored row holds. A test opens editors with Edit, where -1
 * stands for a row that is not given, and finds the controls by object name. Work on the body goes
 * through the text control, and commands are looked up on the editor or dispatched with it as the
 * target. Answers to a modal dialog are arranged before the call that opens it, because that call
 * returns only after the dialog has closed.
 */
#include "addrbook/address_table.h"
#include "fhtool/ui/edit_box.h"
#include "mime/mime_object.h"
#include "msgwin/editor_fixture.h"
#include "msgwin/mess_properties_dlg.h"
#include "platform/file.h"
#include "platform/qt_text.h"
#include "richtext/tx_format.h"
#include "services/notifier.h"
#include "services/ui/command_table.h"
#include "store/message_to_mime.h"
#include "store/templates.h"
#include "store/text_macros.h"
#include "support/ui/controls.h"
#include "support/ui/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QUrl>

namespace quillet {

namespace {

// Adds one entry to the address book and gives its id as text, the form in which a message lists
// the book entries it is addressed to. The row number is taken from the record after Add, and the
// table is moved to that row before the id field is read; otherwise the id of some other row would
// come back.
std::string AddAddress(Data4& addr, const std::string& name, const std::string& internet)
{
    TAddressTableBase table(addr);
    TAddressRecord record(name);
    record.internet = internet;
    record.type = addr::kTypeAddress;
    table.Add(record);
    addr.Go(record.GetID());
    return addr.FieldByName(addr::kId).GetText();
}

} // namespace

TEST_F(EditorTest, ExpandingMovesKnownNamesIntoTheBookListAndLeavesAddressesAndUnknownNamesTyped)
{
    // The one known name is written in another case than its entry and with a space before the
    // comma, and the list ends in an empty piece. Expanding takes "carol" out, drops the empty
    // piece and joins the remaining two with ", ".
    const std::string carol = AddAddress(skein_.GetAddressTable(), "Carol", "carol@example.org");
    TEMailEditDlg& editor = Edit(-1, -1);
    TEditBox& to = *editor.findChild<TEditBox*>("to");
    to.SetText("bob@example.org, carol ,  nobody-known, ");
    ASSERT_NE(editor.FindCommand(Command::ExpandAddresses), nullptr);
    editor.FindCommand(Command::ExpandAddresses)->Run();
    EXPECT_EQ(to.GetText(), "bob@example.org, nobody-known");
    // The message has to agree with the box: the typed part and the book part are kept apart, and
    // the latter holds just Carol's id.
    EXPECT_EQ(editor.Message().To().GetLiteral(), "bob@example.org, nobody-known");
    EXPECT_EQ(editor.Message().To().GetEntries(), carol);
    // The box beside the field shows the entry by its address, not by its id.
    EXPECT_NE(editor.findChild<TStaticBox*>("toEntries")->GetText().find("carol@example.org"), std::string::npos);
}

TEST_F(EditorTest, ANameOfSeveralEntriesIsExpandedToTheOneChosenAndStaysTypedWhenNoneIs)
{
    // Two entries of the same name make "carol" ambiguous, so the command has to ask which one is
    // meant.
    AddAddress(skein_.GetAddressTable(), "Carol", "carol@work.example.org");
    AddAddress(skein_.GetAddressTable(), "Carol", "carol@home.example.org");
    TEMailEditDlg& editor = Edit(-1, -1);
    TEditBox& to = *editor.findChild<TEditBox*>("to");
    std::vector<std::string> offered;
    // Arms a handler for the next modal dialog, so it has to be called before each Run. The rows
    // seen are added to those of earlier runs: two after the first run, four after the second.
    const auto choose = [&offered](bool second) {
        WhenModal([&offered, second](QWidget& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Choose Address");
            for (QListWidget* list : dialog.findChildren<QListWidget*>()) {
                // The dialog can hold lists that are not on show; rows from those would upset the
                // counts, and a choice made in them would not be the user's.
                if (!list->isVisible())
                    continue;
                for (int row = 0; row < list->count(); ++row)
                    offered.push_back(list->item(row)->text().toStdString());
                list->setCurrentRow(second ? 1 : 0);
            }
            // The row is selected in both cases, so the first run shows that Cancel wins over a
            // selection.
            if (second)
                Click(dialog, IdOk);
            else
                Click(dialog, IdCancel);
        });
    };
    to.SetText("carol");
    choose(false);
    editor.FindCommand(Command::ExpandAddresses)->Run();
    EXPECT_EQ(to.GetText(), "carol") << "no choice leaves the name as typed";
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_THAT(offered, testing::Each(testing::StartsWith("Carol, carol@")));

    to.SetText("carol");
    choose(true);
    editor.FindCommand(Command::ExpandAddresses)->Run();
    // The chosen entry moves to the book list, which leaves nothing typed.
    EXPECT_EQ(to.GetText(), "");
    ASSERT_EQ(offered.size(), 4u);
    std::string shown = editor.findChild<TStaticBox*>("toEntries")->GetText();
    // Index 3 is the second row of the second run, the one chosen. The leading "Carol, " is cut
    // off so that only the address is looked for, which also tells the two entries apart.
    EXPECT_NE(shown.find(offered[3].substr(std::string_view("Carol, ").size())), std::string::npos) << shown;
}

TEST_F(EditorTest, LinksToAddressesAndPlacesShowAsLinksAndRemovingOneKeepsItsText)
{
    TEMailEditDlg& editor = Edit(-1, -1);
    TTX& body = *editor.GetTextControl();
    // Typed at the caret, as the user goes on after a link.
    body.ReplaceSel("See ");
    // The target comes first and the shown text second. The finished text has "our site" at 4 to
    // 11, "the top" at 16 to 22 and "here" at 29 to 32; the positions used below fall inside these
    // or just after them.
    editor.InsertLink("https://example.org/", "our site");
    body.ReplaceSel(" or ");
    editor.InsertLink("#top", "the top");
    body.ReplaceSel(" near ");
    editor.InsertLink("mark", "here");
    EXPECT_EQ(body.GetText(), "See our site or the top near here");

    const auto fieldAt = [&body](int64_t position) { return body.FieldAt(position); };
    // A cursor without a selection reports the format of the character before it, so the format of
    // the character at a position is read from one place further on.
    const auto formatAt = [&body](int64_t position) {
        QTextCursor cursor(body.document());
        cursor.setPosition(static_cast<int>(position + 1));
        return cursor.charFormat();
    };
    const int site = fieldAt(5);
    // Field number 0 means that no field covers the position.
    ASSERT_NE(site, 0);
    uint16_t kind = 0;
    EXPECT_EQ(body.GetFieldData(site, kind), "https://example.org/");
    EXPECT_EQ(kind, kTXHyperlink);
    EXPECT_TRUE(formatAt(5).fontUnderline());
    EXPECT_TRUE(formatAt(17).fontUnderline());
    // The target "mark" makes a field that is not underlined, unlike "#top" and the web address,
    // so a field has to be looked for by number and not by its look.
    EXPECT_FALSE(formatAt(30).fontUnderline());
    EXPECT_NE(fieldAt(30), 0);
    // What follows a link is plain again.
    EXPECT_FALSE(formatAt(13).fontUnderline());

    // Back at the end of a link after the caret went elsewhere, what is typed does not join it.
    body.SetSelection(0, 0);
    // Position 12 is just behind the last letter of "our site", where typed text could take on the
    // link's format and field.
    body.SetSelection(12, 12);
    body.ReplaceSel("!");
    EXPECT_EQ(body.FieldAt(12), 0);
    EXPECT_FALSE(formatAt(12).fontUnderline());
    EXPECT_EQ(body.GetFieldText(site), "our site");
    // Takes the "!" out again, so that the positions and the final text are those from before.
    body.SetSelection(12, 13);
    body.ReplaceSel("");

    // Only the field and its underline go; the words stay, and the whole text compares equal to
    // the one first built.
    editor.RemoveLink(site);
    EXPECT_EQ(body.FieldAt(5), 0);
    EXPECT_FALSE(formatAt(5).fontUnderline());
    EXPECT_EQ(body.GetText(), "See our site or the top near here");
}

TEST_F(EditorTest, TheBodyGoesToFilesAndComesBackInEveryFormat)
{
    using Format = TEMailEditDlg::TFileFormat;
    // This editor writes each file; its bold word makes the body rich, so a format that can carry
    // bold has something to show.
    TEMailEditDlg& editor = Edit(-1, -1);
    Type(editor, "Fat words");
    editor.GetTextControl()->SetSelection(0, 3);
    editor.GetTextControl()->SetSelStyle(kStyleBold, true);
    struct {
        Format format;
        const char* name;
        const char* sign;
    } const cases[] = {
        {Format::Html, "body.html", "<B>Fat</B>"},   {Format::Enriched, "body.etf", "<bold>"},
        {Format::Rtf, "body.rtf", "{\\rtf"},         {Format::Text, "body.txt", "Fat words"},
        {Format::Any, "body.anything", "Fat words"},
    };
    // Each file is written from the same body and read into a fresh editor, so nothing left by an
    // earlier format can satisfy the checks.
    for (const auto& [format, name, sign] : cases) {
        const Path file = home_ / name;
        ASSERT_TRUE(editor.SaveBodyAs(file, format)) << name;
        const std::string written = ReadFile(file);
        // The sign is a piece of text typical of the format: markup for the rich ones, the bare
        // words for Text and Any.
        EXPECT_NE(written.find(sign), std::string::npos) << name << ": " << written;

        TEMailEditDlg& reader = Edit(-1, -1);
        ASSERT_TRUE(reader.InsertBodyFile(file, format)) << name;
        EXPECT_NE(reader.GetTextControl()->GetText().find("Fat words"), std::string::npos) << name;
        // HTML, enriched text and RTF come back rich. Text and Any are written as plain words, so
        // the bold is lost on the way.
        EXPECT_EQ(reader.GetTextControl()->IsRichText(), format != Format::Text && format != Format::Any) << name;
    }

    EXPECT_FALSE(editor.InsertBodyFile(home_ / "missing.txt", Format::Text));
    EXPECT_EQ(prompter_.Prompts().back().caption, "Error opening file");
    // The directory does not exist, so the file cannot be created; a failed save is reported under
    // the same caption as a failed read.
    EXPECT_FALSE(editor.SaveBodyAs(home_ / "no-such-dir" / "x.txt", Format::Text));
    EXPECT_EQ(prompter_.Prompts().back().caption, "Error opening file");
}

TEST_F(EditorTest, APictureFileGoesInAtTheCaretAndOneThatCannotBeShownIsReported)
{
    TEMailEditDlg& editor = Edit(-1, -1);
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    const Path good = home_ / "dot.png";
    // The picture format follows from the ".png" ending of the name.
    ASSERT_TRUE(image.save(ToQ(good.string())));
    ReplaceFile(home_ / "notes.xyz", "no picture at all");
    ReplaceFile(home_ / "renamed.png", "no picture at all");
    // A picture cut short after its header.
    ReplaceFile(home_ / "broken.png", ReadFile(good).substr(0, 40));
    EXPECT_TRUE(editor.InsertPictureFile(good));
    EXPECT_TRUE(prompter_.TakeTexts().empty());
    EXPECT_FALSE(editor.GetTextControl()->GetTXDocument().empty());

    const struct {
        const char* name;
        const char* text;
    } failures[] = {
        {"missing.png", "The given file does not exist or cannot be opened."},
        {"notes.xyz", "The given file is of an unknown type."},
        {"renamed.png", "The given file is of an unknown type."},
        {"broken.png", "Unknown error"},
    };
    // A ".png" name does not make a picture: "renamed.png" holds text and is reported just like
    // "notes.xyz". The 40 bytes of "broken.png" cover the 8-byte PNG signature and the 25-byte
    // header chunk, so it is still recognised and fails later, with another text.
    for (const auto& [name, text] : failures) {
        EXPECT_FALSE(editor.InsertPictureFile(home_ / name)) << name;
        EXPECT_EQ(prompter_.Prompts().back().text, text) << name;
        // The caption names the file by its full path, so the user can tell which one failed.
        EXPECT_EQ(prompter_.Prompts().back().caption, (home_ / name).string()) << name;
        EXPECT_EQ(prompter_.Prompts().back().icon, PromptIcon::Warning) << name;
    }
}

TEST_F(EditorTest, ThePropertiesDialogChangesTheMessageOnlyAfterOk)
{
    TMessProperties properties;
    properties.sendAsHtml = true;
    {
        TMessPropertiesDlg dialog(nullptr, properties, skein_.GetCabinets());
        WhenModal([](QWidget& window) {
            // The cabinet list is the second combo box in the window; a box added before it would
            // shift this index here and in the second round.
            auto* cabinet = window.findChildren<QComboBox*>()[1];
            // No cabinet is set in the properties yet, so no entry is selected.
            EXPECT_EQ(cabinet->currentIndex(), -1);
            cabinet->setCurrentIndex(cabinet->findData(QString::fromLatin1(kSentCode.data(), kSentCode.size())));
            for (QCheckBox* box : window.findChildren<QCheckBox*>())
                if (box->text() == "Read Receipt")
                    box->setChecked(true);
            // Both controls have been changed by now, so the properties can stay as they were only
            // if the dialog writes them back on acceptance.
            static_cast<QDialog&>(window).reject();
        });
        dialog.exec();
    }
    EXPECT_TRUE(properties.cabinetCode.empty());
    EXPECT_FALSE(properties.readReceipt);
    {
        TMessPropertiesDlg dialog(nullptr, properties, skein_.GetCabinets());
        WhenModal([](QWidget& window) {
            auto* cabinet = window.findChildren<QComboBox*>()[1];
            cabinet->setCurrentIndex(cabinet->findData(QString::fromLatin1(kSentCode.data(), kSentCode.size())));
            // A click toggles. Read Receipt starts off and ends on, while HTML starts on from
            // sendAsHtml and ends off, so both directions are covered.
            for (QCheckBox* box : window.findChildren<QCheckBox*>())
                if (box->text() == "Read Receipt" || box->text() == "&HTML")
                    box->click();
            static_cast<QDialog&>(window).accept();
        });
        dialog.exec();
    }
    EXPECT_EQ(properties.cabinetCode, kSentCode);
    EXPECT_TRUE(properties.readReceipt);
    EXPECT_FALSE(properties.sendAsHtml);
}

TEST_F(EditorTest, TheFromListShowsOnlyWithSeveralAccountsAndChoosesTheSender)
{
    TEMailEditDlg& single = Edit(-1, -1);
    // The box exists even with one account and is merely hidden, so code may look it up without a
    // check.
    EXPECT_TRUE(single.findChild<QComboBox*>("from")->isHidden());

    TAccount& work = GetAccountTable().AddAccount("Work");
    work.user.emailAddress = "ann@work.example";
    // The trailing spaces are there to be trimmed; the stored Reply-To must come out without them.
    work.user.replyTo = "desk@work.example  ";
    ASSERT_TRUE(GetAccountTable().Save());
    const int32_t workId = work.GetID();
    TEMailEditDlg& editor = Edit(-1, -1);
    QComboBox& from = *editor.findChild<QComboBox*>("from");
    EXPECT_FALSE(from.isHidden());
    ASSERT_EQ(from.count(), 2);
    // The new account does not become the sender by being added; the list starts at the current
    // one.
    EXPECT_EQ(from.currentData().toInt(), GetAccountTable().GetCurrentAccountId());
    ASSERT_GE(from.findData(workId), 0);
    // Entries are found by account id, held as item data, and not by position or name.
    from.setCurrentIndex(from.findData(workId));
    Type(editor, "From work");
    ASSERT_TRUE(editor.SaveMessage(true));
    const TQuilMessage stored = Row(editor.GetRecordNumber());
    EXPECT_EQ(stored.GetHeaderValue("From"), "ann@work.example");
    EXPECT_EQ(stored.GetHeaderValue("Reply-To"), "desk@work.example");
    EXPECT_EQ(stored.GetAccountId(), workId);
}

TEST_F(EditorTest, ATemplateGoesInAtTheCaretAndFillsOnlyAnEmptySubject)
{
    TMessTemplate chosen;
    chosen.SetSubject("Weekly report");
    chosen.SetBody("Dear all,\r\n");
    TEMailEditDlg& empty = Edit(-1, -1);
    empty.InsertTemplate(chosen);
    EXPECT_EQ(empty.findChild<TEditBox*>("subject")->GetText(), "Weekly report");
    // The template's CR LF counts as a single line break in the control.
    EXPECT_EQ(empty.GetTextControl()->GetText(), "Dear all,\n");

    TEMailEditDlg& filled = Edit(-1, -1);
    filled.findChild<TEditBox*>("subject")->SetText("My own");
    Type(filled, "Hi. ");
    filled.InsertTemplate(chosen);
    EXPECT_EQ(filled.findChild<TEditBox*>("subject")->GetText(), "My own");
    // The text goes in behind what was typed, since typing leaves the caret at the end.
    EXPECT_EQ(filled.GetTextControl()->GetText(), "Hi. Dear all,\n");
}

TEST_F(EditorTest, AFormattedMessageWithALinkAPictureAndAnAttachmentGoesOutWithEveryPart)
{
    const int32_t record = QueueFormattedLetter("bob@example.com");
    ASSERT_GE(record, 1);

    TQuilMessage queued = Row(record);
    std::unique_ptr<TMimeObject> tree;
    BuildMimeParts(tree, queued, 4);
    ASSERT_TRUE(tree);
    std::string wire = "MIME-Version: 1.0\r\n";
    // The iterator hands out lines without their ends, so each gets the CR LF that mail needs on
    // the wire.
    for (TMimeObjectIterator lines(*tree); lines.HasMore();)
        wire += Concat(lines.Next(), "\r\n");
    // An independent parser reads the message and prints one line for each part that is not a
    // container: type, file name, whether it has the link and whether it has the bold word, with
    // "-" for what is absent.
    const std::string parts = RunTool("/usr/bin/python3", {"-c", R"(
import email, email.policy, sys
message = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
for part in message.walk():
    if part.is_multipart():
        continue
    content = part.get_content()
    print(part.get_content_type(), part.get_filename() or '-',
          'link' if isinstance(content, str) and 'https://example.org/' in content else '-',
          'bold' if isinstance(content, str) and ('<B>bold</B>' in content or '*bold*' in content) else '-')
)"},
                                      wire);
    // The three dashes single out the body, which has neither file name nor link address nor bold;
    // the attached text file would print its name in the first place.
    EXPECT_NE(parts.find("text/plain - - -"), std::string::npos) << parts;
    EXPECT_NE(parts.find("text/html - link bold"), std::string::npos) << parts;
    EXPECT_NE(parts.find("image/png"), std::string::npos) << parts;
    EXPECT_NE(parts.find("notes.txt"), std::string::npos) << parts;
}

TEST_F(EditorTest, RotThirteenNeedsASelectionAndTurnsOnlyIt)
{
    TEMailEditDlg& editor = Edit(-1, -1);
    Type(editor, "Keep Turn");
    const TCommandEntry* rot13 = editor.FindCommand(Command::Rot13);
    ASSERT_NE(rot13, nullptr);
    // Without a selection the command is greyed, yet it still gives its text.
    EXPECT_FALSE(rot13->Query().enabled);
    EXPECT_EQ(rot13->Query().text, "ROT-13");
    // Selects "Turn" and leaves "Keep " outside; 13 letters on, T, u, r and n become G, h, e and
    // a.
    editor.GetTextControl()->SetSelection(5, 9);
    EXPECT_TRUE(rot13->Query().enabled);
    rot13->Run();
    EXPECT_EQ(editor.GetTextControl()->GetText(), "Keep Ghea");
}

TEST_F(EditorTest, ParentMessageAsksForTheRepliedRowOnlyInAReply)
{
    const int32_t parent = AddIncoming("Plans", "bob@example.org");
    TEMailEditDlg& fresh = Edit(-1, -1);
    EXPECT_FALSE(QueryCommand(Command::ParentMessage, &fresh).enabled);
    TEMailEditDlg& reply = Edit(parent, -1);
    ASSERT_TRUE(QueryCommand(Command::ParentMessage, &reply).enabled);
    // Stands in for the message list: a window registered for the notice that the command sends.
    QWidget list;
    std::vector<int32_t> asked;
    TWindowNotifier::AddWindow(&list, Notice::RaiseForRecord,
                               [&asked](const TNotice& notice) { asked.push_back(notice.value); });
    EXPECT_TRUE(DispatchCommand(Command::ParentMessage, &reply));
    // The handler refers to a local vector, so it is taken off before that vector goes out of
    // scope.
    TWindowNotifier::RemoveWindow(&list, Notice::RaiseForRecord);
    EXPECT_THAT(asked, testing::ElementsAre(parent));
}

TEST_F(EditorTest, FilesDroppedOnTheEditorBecomeAttachments)
{
    const Path notes = home_.Write("notes.txt", "Attached text\n");
    TEMailEditDlg& editor = Edit(-1, -1);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(notes.string()))});
    // Both events only point to the data, which therefore has to outlive them. They are sent
    // straight to the editor, so the test itself checks that the drag was accepted before it
    // drops.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &drop);
    ASSERT_EQ(editor.Message().Attachments().GetCount(), 1u);
    EXPECT_EQ(editor.Message().Attachments().At(0).file, notes.string());
}

TEST_F(EditorTest, DateTimeGoesInAtTheCaret)
{
    TEMailEditDlg& editor = Edit(-1, -1);
    TTX& body = *editor.GetTextControl();
    body.ReplaceSel("Written ");
    // The clock may move on while the command runs, so the text is expanded before and after it,
    // and either result will do.
    const std::string before = ExpandTextMacros("$D $T", -1);
    ASSERT_TRUE(DispatchCommand(Command::InsertDateTime, &editor));
    const std::string after = ExpandTextMacros("$D $T", -1);
    EXPECT_THAT(body.GetText(), testing::AnyOf("Written " + before, "Written " + after));
    EXPECT_TRUE(editor.IsModified());
}

} // namespace quillet
