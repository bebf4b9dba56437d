/*
 * Runs the message list's commands in a real main window over a scratch message store. A test
 * appends messages, builds the frame, selects rows by record number and dispatches a command from
 * the list; it then compares the rows, the stored records and the prompts with what it expects.
 * Questions, cabinets and templates are answered from scripts, which must be in place before the
 * command runs. Reads through Mess() work on the table's current record, so Go comes before them.
 * The later tests cover the find dialog, the window with search results and the record array
 * beneath it.
 */
#include "fhtool/ui/edit_box.h"
#include "fhtool/ui/open_windows.h"
#include "fhtool/ui/split_window.h"
#include "msgwin/edit_frame.h"
#include "msgwin/mail_edit_dlg.h"
#include "msgwin/mess_dlg.h"
#include "platform/file.h"
#include "rules/rules.h"
#include "services/notifier.h"
#include "services/ui/command_table.h"
#include "services/ui/control_id.h"
#include "services/ui/help.h"
#include "shell/browse_child.h"
#include "shell/find_dialog.h"
#include "shell/frame.h"
#include "shell/frame_menu.h"
#include "shell/help_topics.h"
#include "shell/mess_list_source.h"
#include "shell/mess_list_win.h"
#include "shell/panes.h"
#include "shell/shown_frame.h"
#include "store/mailbox_import.h"
#include "store/mess_cache.h"
#include "store/skein_fixture.h"
#include "store/templates.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QToolBar>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// The main window over messages, with the list's commands run as the user would.
class ListCommandsTest : public DataObjectTest {
protected:
    // The frame is not built here: tests append their messages first and then call Build, so that
    // the list has them from the start.
    ListCommandsTest()
    {
        Open();
        ConnectMessListCache();
    }
    ~ListCommandsTest() override
    {
        // Windows go first and the cache last, so no list is left to ask for rows while it is
        // flushed. The choosers hold lambdas that refer to a test's own variables and must not
        // stay for the next test.
        CloseOpenWindows();
        frame_.reset();
        TMessListCache::Get().Flush();
        SetCabinetChooser(nullptr);
        SetTemplateChooser(nullptr);
    }

    void Build() { frame_ = ShowFrame(skein_); }

    TMessListWin& List() { return *frame_->GetMessageList(); }

    // Leaves the table on this record, so a caller that wants the flags of another one has to call
    // Go again.
    std::string Subject(int32_t record)
    {
        TQuilMessage message;
        Mess().Go(record);
        Mess().ReadMessage(message);
        return message.GetHeaderValue("Subject");
    }

    // Lists the record numbers from the top row down, so one comparison checks both which messages
    // are shown and their order.
    static std::vector<int32_t> Rows(const TMessListWin& list)
    {
        std::vector<int32_t> records;
        for (int row = 0; row < list.GetList().GetCount(); ++row)
            records.push_back(list.GetList().GetRecordIdAt(row));
        return records;
    }

    std::vector<std::string> Subjects(const TMessListWin& list)
    {
        std::vector<std::string> subjects;
        for (const int32_t record : Rows(list))
            subjects.push_back(Subject(record));
        return subjects;
    }

    // Selects by record because row numbers shift when messages come or go. The caret ends on the
    // lowest selected row, whatever the order of the arguments: with rows third, second, first,
    // Select({second, first}) selects rows 1 and 2 and leaves the caret on 2. A record that is not
    // listed is passed over without a word.
    void Select(std::initializer_list<int32_t> records)
    {
        TVDragListBox2& list = List().GetList();
        list.clearSelection();
        for (int row = 0; row < list.GetCount(); ++row) {
            const int32_t record = list.GetRecordIdAt(row);
            if (std::find(records.begin(), records.end(), record) != records.end()) {
                list.SetRowSelected(row, true);
                list.SetCaretIndex(row);
            }
        }
    }

    bool Run(Command id) { return DispatchCommand(id, &List().GetList()); }

    void ShowCabinet(std::string_view code)
    {
        // The code must name an existing cabinet, since the result of the lookup is used without a
        // check. Pending events are run afterwards so that the rows are up to date when a test
        // reads them.
        List().CabinetChanged(skein_.GetCabinets().FindByCode(code)->GetID());
        QApplication::processEvents();
    }

    int32_t AppendWithBody(std::string_view subject, std::string_view body)
    {
        TQuilMessage message;
        message.SetHeaderValue("Subject", subject);
        message.SetHeaderValue("From", "Ann Example <ann@example.org>");
        message.SetTo("bob@example.org");
        // The cabinet is set by hand so that the message lands in the In Box, where the tests look
        // for it.
        message.Properties().cabinetCode = std::string(kInBoxCode);
        message.SetBodyString(body);
        return Mess().AppendMessage(message, true);
    }

    std::string Body(int32_t record)
    {
        TQuilMessage message;
        Mess().Go(record);
        Mess().ReadMessage(message);
        // The stored text ends in a zero that the wire leaves off.
        std::string text = message.Body().GetBytes();
        while (text.ends_with('\0'))
            text.pop_back();
        return text;
    }

    std::unique_ptr<TSkeinSDIFrame> frame_;
};

TEST_F(ListCommandsTest, DeleteMovesTheSelectionToTheTrashAndUndeleteBringsItBack)
{
    const int32_t first = Append("First");
    const int32_t second = Append("Second");
    const int32_t third = Append("Third");
    Build();
    // The newest record comes first. The expected rows of the other tests rest on this order too.
    ASSERT_THAT(Rows(List()), ElementsAre(third, second, first));

    Select({first});
    prompter_.WillAnswer(Answer::No);
    // True means that the command was handled, not that anything was deleted; the rows tell that.
    ASSERT_TRUE(Run(Command::DeleteMessages));
    EXPECT_EQ(Rows(List()).size(), 3u) << "No deletes nothing";

    Select({second, first});
    prompter_.WillAnswer(Answer::Yes);
    ASSERT_TRUE(Run(Command::DeleteMessages));
    // Two questions are expected because the texts of the refused run above have not been taken
    // yet.
    EXPECT_THAT(prompter_.TakeTexts(),
                ElementsAre("Really delete selected messages", "Really delete selected messages"));
    EXPECT_THAT(Rows(List()), ElementsAre(third));
    // The caret was on row 2. With rows 1 and 2 gone only row 0 is left, so the caret moves there
    // and the message pane follows it.
    EXPECT_EQ(List().GetList().GetCaretIndex(), 0) << "the caret stays on the new last row";
    EXPECT_EQ(frame_->GetMessagePane()->GetRecord(), third);

    ShowCabinet(kTrashCode);
    // In the Trash the same command works the other way round and changes its text to match.
    EXPECT_EQ(QueryCommand(Command::DeleteMessages, &List().GetList()).text, std::optional<std::string>("Undelete"));
    EXPECT_FALSE(QueryCommand(Command::MoveMessages, &List().GetList()).enabled);
    Select({first});
    prompter_.WillAnswer(Answer::Yes);
    ASSERT_TRUE(Run(Command::DeleteMessages));
    EXPECT_THAT(prompter_.TakeTexts(),
                ElementsAre("Really Undelete selected messages\r\nto their respective InBox/Sent cabinets"));
    EXPECT_THAT(Rows(List()), ElementsAre(second));
    ShowCabinet(kInBoxCode);
    EXPECT_THAT(Subjects(List()), testing::UnorderedElementsAre("First", "Third"));
    // Deleting and undeleting move messages between cabinets, so the stored counts must still
    // agree with a fresh count over the records.
    EXPECT_THAT(RecountRows(), testing::ContainerEq(StoredCounts()));
}

TEST_F(ListCommandsTest, TheCommandsOfTheSelectionFollowTheCabinet)
{
    const int32_t incoming = Append("Incoming");
    // The last argument makes the message outgoing, which is why the second case finds it in the
    // Out Box.
    const int32_t outgoing = Append("Outgoing", false, true);
    const int32_t trashed = Append("Trashed");
    // ToggleDeleted acts on the current record, so the table has to stand on the right one first.
    // This happens before Build, so the window opens with the message already in the Trash.
    ASSERT_EQ(Mess().Go(trashed), 0);
    Mess().ToggleDeleted();
    Build();
    struct TCase {
        std::string_view cabinet;
        int32_t selected;
        std::string_view deleteText;
        std::string_view keepText;
        // Whether moving, replying with a template and decoding are to be enabled; in the Trash
        // they are not.
        bool outsideTrash;
    };
    const TCase cases[] = {
        {kInBoxCode, incoming, "Delete", "Keep Unread", true},
        {kOutBoxCode, outgoing, "Delete", "Hold", true},
        {kTrashCode, trashed, "Undelete", "Keep Unread", false},
    };
    const auto state = [this](Command id) { return QueryCommand(id, &List().GetList()); };
    for (const TCase& c : cases) {
        ShowCabinet(c.cabinet);
        Select({c.selected});
        EXPECT_EQ(state(Command::DeleteMessages).text, std::optional<std::string>(c.deleteText)) << c.cabinet;
        EXPECT_EQ(state(Command::KeepUnread).text, std::optional<std::string>(c.keepText)) << c.cabinet;
        EXPECT_EQ(state(Command::Resend).text, std::optional<std::string>("Resend/Unsend/Read/Unread"));
        for (const Command id : {Command::DeleteMessages, Command::Print, Command::Export, Command::Resend})
            EXPECT_TRUE(state(id).enabled) << c.cabinet << " " << static_cast<int>(id);
        for (const Command id : {Command::MoveMessages, Command::ReplyWithTemplate, Command::DecodeUUE})
            EXPECT_EQ(state(id).enabled, c.outsideTrash) << c.cabinet << " " << static_cast<int>(id);
    }
    // Without a selection only Keep Unread and finding are left.
    List().GetList().clearSelection();
    for (const Command id : {Command::DeleteMessages, Command::MoveMessages, Command::Print, Command::Export,
                             Command::Resend, Command::ReplyWithTemplate, Command::DecodeUUE})
        EXPECT_FALSE(state(id).enabled) << static_cast<int>(id);
    for (const Command id : {Command::KeepUnread, Command::EditFind, Command::EditFindNext})
        EXPECT_TRUE(state(id).enabled) << static_cast<int>(id);
}

TEST_F(ListCommandsTest, MoveTakesTheChosenCabinetAndRefusesTheListedOne)
{
    const int32_t first = Append("First");
    const int32_t second = Append("Second");
    Build();
    // One answer for each time the command asks: nothing chosen, the cabinet already listed, then
    // the Trash. The blanks after the last code must not keep it from being found. There have to
    // be as many answers as questions, because the chooser takes the front one without looking
    // whether any is left.
    std::vector<std::string> answers = {"", std::string(kInBoxCode), "TRSH  "};
    SetCabinetChooser([&answers](std::string_view caption) {
        EXPECT_EQ(caption, "Move Messages to Cabinet ?");
        std::string answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    // Selected once for all the attempts, so the last move works only if the ones that move
    // nothing leave the selection alone.
    Select({first});
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Run(Command::MoveMessages));
        EXPECT_EQ(Rows(List()).size(), 2u) << "nothing chosen, or the list's own cabinet";
    }
    // This call goes past the chooser and uses up no answer, so the Trash is still next in line.
    EXPECT_FALSE(List().MoveSelectedTo("   ")) << "a code of blanks moves nothing";
    ASSERT_TRUE(Run(Command::MoveMessages));
    EXPECT_THAT(Rows(List()), ElementsAre(second));
    ShowCabinet(kTrashCode);
    EXPECT_THAT(Rows(List()), ElementsAre(first));
}

TEST_F(ListCommandsTest, ExportWritesEachMessageSoThatItImportsWithTheSameText)
{
    const std::string longLine(300, 'x');
    // Two hard cases in one body: a line that begins with a dot, while a lone dot closes each
    // message in the file, and a line of 601 characters, far over the limit for a line of the
    // export.
    const std::string body = ".starts with a dot\n" + longLine + " " + longLine + "\nlast line\n";
    const int32_t dotted = AppendWithBody("Dotted", body);
    const int32_t plain = AppendWithBody("Plain", "Short and plain.\n");
    Build();
    Select({dotted, plain});
    const Path file = home_ / "export.txt";
    ASSERT_TRUE(List().ExportSelectedTo(file.string()));

    const std::string text = ReadFile(file);
    EXPECT_THAT(text, HasSubstr("\r\n.\r\n\r\n"));
    for (const std::string_view line : Split(text, '\n'))
        EXPECT_LE(line.size(), 78u) << "a long line is carried in pieces";
    // This shows only that the long run was broken up. That the pieces join again without loss is
    // shown by comparing the imported bodies below.
    EXPECT_THAT(text, testing::Not(HasSubstr(longLine))) << "and none is cut";

    const int32_t before = Mess().RecordCount();
    ASSERT_EQ(ImportRfc822File(Mess(), file, true), 2);
    std::vector<std::string> imported;
    // Imported messages are added at the end of the table, so the new ones are those after the old
    // count.
    for (int32_t record = before + 1; record <= Mess().RecordCount(); ++record)
        imported.push_back(Subject(record) + ":" + Body(record));
    std::vector<std::string> exported = {"Dotted:" + Body(dotted), "Plain:" + Body(plain)};
    EXPECT_THAT(imported, testing::UnorderedElementsAreArray(exported));

    // Drops whatever was said so far, so that only the message of the failed export is compared.
    prompter_.TakeTexts();
    EXPECT_FALSE(List().ExportSelectedTo(home_.GetPath().string())) << "a directory cannot be written";
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre("Could not open file"));
}

TEST_F(ListCommandsTest, KeepUnreadAndResendToggleTheSelectedMessages)
{
    const int32_t record = Append("Read it", true);
    Build();
    Select({record});
    // The first run sets the flag and makes a read message unread; the second clears it and makes
    // it read again. The flag has the value 4 among the record's flags, and the menu's check mark
    // follows it.
    ASSERT_TRUE(Run(Command::KeepUnread));
    ASSERT_EQ(Mess().Go(record), 0);
    EXPECT_FALSE(Mess().GetRead());
    EXPECT_EQ(Mess().GetFlags() & 4, 4);
    EXPECT_EQ(QueryCommand(Command::KeepUnread, &List().GetList()).checked, std::optional<bool>(true));
    ASSERT_TRUE(Run(Command::KeepUnread));
    ASSERT_EQ(Mess().Go(record), 0);
    EXPECT_TRUE(Mess().GetRead()) << "clearing the flag marks the message read again";
    EXPECT_EQ(Mess().GetFlags() & 4, 0);

    prompter_.WillAnswer(Answer::Yes);
    ASSERT_TRUE(Run(Command::Resend));
    ASSERT_EQ(Mess().Go(record), 0);
    // Resend turns the read state round, and the message was read just before, so it is unread
    // now. The counts must have followed each of these changes.
    EXPECT_FALSE(Mess().GetRead());
    EXPECT_THAT(RecountRows(), testing::ContainerEq(StoredCounts()));
}

TEST_F(ListCommandsTest, DecodeUueAttachesTheFilesItFinds)
{
    const int32_t plain = Append("Nothing encoded");
    // The body holds a whole uuencoded file: the begin line with mode and name, a line of data,
    // the line of length zero and the end line.
    const int32_t encoded = AppendWithBody("Encoded", "See the file:\nbegin 644 hello.txt\n&:&5L;&\\*\n`\nend\n");
    Build();
    Select({plain});
    ASSERT_TRUE(Run(Command::DecodeUUE));
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre("No files found"));

    // The message without a file adds nothing to the count and does not bring back the text about
    // no files.
    Select({encoded, plain});
    ASSERT_TRUE(Run(Command::DecodeUUE));
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre("Decoded 1 files"));
    TQuilMessage message;
    // Read again from the table, so this proves that the attachment was stored and not just
    // decoded in memory.
    ASSERT_EQ(Mess().Go(encoded), 0);
    ASSERT_TRUE(Mess().ReadMessage(message));
    EXPECT_EQ(message.GetAttachmentCount(), 1u);
}

TEST_F(ListCommandsTest, ReplyWithTemplateOpensAnEditorForEachSelectedMessage)
{
    const int32_t first = Append("Question one");
    const int32_t second = Append("Question two");
    Build();
    TMessTemplate canned;
    canned.SetDescription("Thanks");
    canned.SetSubject("Thanks");
    canned.SetBody("Thank you for writing.");
    const Path file = home_ / "THANKS.TPL";
    ASSERT_TRUE(canned.WriteFile(file));
    // The first answer stands for a chooser closed without a choice. Two answers are enough for
    // two runs, since the template is asked for once per command and not once per selected
    // message.
    std::vector<std::string> chosen = {"", file.string()};
    SetTemplateChooser([&chosen](QWidget*) {
        std::string next = chosen.front();
        chosen.erase(chosen.begin());
        return next;
    });
    Select({first, second});
    ASSERT_TRUE(Run(Command::ReplyWithTemplate));
    EXPECT_THAT(GetOpenMailEditors(), IsEmpty()) << "no template, no reply";

    Select({first, second});
    ASSERT_TRUE(Run(Command::ReplyWithTemplate));
    QApplication::processEvents();
    const std::vector<TEMailEditDlg*> editors = GetOpenMailEditors();
    ASSERT_EQ(editors.size(), 2u);
    std::vector<int32_t> parents;
    for (TEMailEditDlg* editor : editors) {
        // The parent record ties an editor to the message it answers; together they show that each
        // selected message got its own reply.
        parents.push_back(editor->GetParentRecordNumber());
        EXPECT_THAT(editor->Message().Body().GetBytes(), HasSubstr("Thank you for writing."));
    }
    EXPECT_THAT(parents, testing::UnorderedElementsAre(first, second));
    for (const int32_t record : {first, second}) {
        ASSERT_EQ(Mess().Go(record), 0);
        EXPECT_EQ(Mess().GetFlags() & 1, 1) << "marked replied";
    }
    for (TEMailEditDlg* editor : editors)
        editor->window()->deleteLater();
    // processEvents does not carry out deleteLater when no event loop is running. Sending the
    // deferred deletes here makes the editors go while the store is still open.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// The find dialog of the list, set up as the user leaves it.
class FindTest : public ListCommandsTest {
protected:
    // The list keeps the dialog and lets go of it when it closes, as after a batch search, so the
    // reference must not be used after that.
    TMessFindDialog& OpenFind()
    {
        EXPECT_TRUE(Run(Command::EditFind));
        TMessFindDialog* dialog = List().GetFindDialog();
        dialog->show();
        QApplication::processEvents();
        return *dialog;
    }

    // Clicks at least once, so the dialog's reaction to a click runs even if the box already stood
    // as wanted. A box that is off and should be on takes one click; one that is already on goes
    // off and needs a second click.
    static void Check(TMessFindDialog& dialog, int id, bool checked = true)
    {
        dialog.GetCheck(id).click();
        if (dialog.GetCheck(id).isChecked() != checked)
            dialog.GetCheck(id).click();
    }
};

TEST_F(FindTest, StepModeMovesToEachMatchAndSaysWhenThereIsNoMore)
{
    const int32_t older = AppendWithBody("Older", "the lunch menu");
    Append("Middle");
    const int32_t newer = AppendWithBody("Newer", "about Lunch");
    Build();
    TMessFindDialog& dialog = OpenFind();
    Snapshot(dialog, "find-dialog");
    EXPECT_TRUE(dialog.GetCheck(TMessFindDialog::IdAll).isChecked());
    EXPECT_FALSE(dialog.GetFindNextButton().isEnabled());

    dialog.CmFind();
    QApplication::processEvents();
    // The newest message is in the first row, where the search begins. An empty text matches it at
    // once, so the row does not change.
    EXPECT_EQ(List().GetList().GetCurrentRecordId(), newer) << "an empty text stops on the current row";

    dialog.GetTextEdit().SetText("LUNCH");
    Check(dialog, TMessFindDialog::IdBody);
    // Choosing a single field switches All off, and only the body is searched from here on.
    EXPECT_FALSE(dialog.GetCheck(TMessFindDialog::IdAll).isChecked());
    // Find looks at the current row first and stops on the newest message, whose body has "Lunch":
    // case does not count. Find Next starts after it, passes over the middle message and stops on
    // the oldest; one more finds nothing.
    dialog.CmFind();
    ASSERT_TRUE(Run(Command::EditFindNext));
    QApplication::processEvents();
    EXPECT_EQ(List().GetList().GetCurrentRecordId(), older);
    EXPECT_EQ(frame_->GetMessagePane()->GetRecord(), older);
    ASSERT_TRUE(Run(Command::EditFindNext));
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre("No messages match criterion"));

    // Other fields without names: a criterion that matches nothing.
    Check(dialog, TMessFindDialog::IdBody, false);
    Check(dialog, TMessFindDialog::IdOtherFields);
    dialog.CmFind();
    // The body was switched off again and All stays off, so the other fields are the only thing
    // left to search.
    EXPECT_EQ(GetFindCriterion().flags, RuleFields);
    EXPECT_THAT(GetFindCriterion().fieldNames, IsEmpty());
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre("No messages match criterion"));

    // Closing writes the dialog's state to the configuration. The defaults given for All and Other
    // are the opposite of the expected values, so an entry that was never written fails the test.
    dialog.close();
    EXPECT_EQ(TQuilletConfig::GetString("Find", "Text"), "LUNCH");
    EXPECT_EQ(TQuilletConfig::GetInt("Find", "All", 1), 0);
    EXPECT_EQ(TQuilletConfig::GetInt("Find", "Other", 0), 1);
}

TEST_F(FindTest, HelpOpensThePageOnFinding)
{
    std::vector<int> shown;
    // Notes the topics asked for in place of opening a window. It refers to a local variable and
    // so is taken away before the test ends.
    SetHelpHandler([&shown](QWidget*, int topic) { shown.push_back(topic); });
    Build();
    TMessFindDialog& dialog = OpenFind();
    auto* help = FindControlAs<QPushButton>(dialog, IdHelp);
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isEnabled());
    help->click();
    EXPECT_THAT(shown, ElementsAre(kHelpFind));
    SetHelpHandler({});
    dialog.close();
}

TEST_F(FindTest, BatchModeOpensTheMatchesInASearchWindow)
{
    const int32_t alpha = Append("Alpha meeting");
    Append("Beta");
    const int32_t gamma = Append("Gamma meeting");
    Build();
    TMessFindDialog& dialog = OpenFind();
    Check(dialog, TMessFindDialog::IdBatchMode);
    // Batch mode collects all the matches at once, so the button takes another text and there is
    // nothing for a next step to do.
    EXPECT_EQ(dialog.GetFindButton().text(), "&Generate");
    EXPECT_TRUE(dialog.GetFindNextButton().isHidden());
    dialog.GetTextEdit().SetText("meeting");
    Check(dialog, TMessFindDialog::IdSubject);
    dialog.CmFind();
    QApplication::processEvents();
    // The dialog is deleted later and not at once; without this the list could still hold it when
    // it is asked for below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The window opened last is at the back. With none open the cast gets a null pointer and the
    // assertion reports it, in place of reading the back of an empty list.
    auto* results = qobject_cast<TCabinetBrowseChild*>(GetOpenWindows().empty() ? nullptr : GetOpenWindows().back());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->windowTitle(), "Search Results");
    EXPECT_EQ(results->findChildren<QToolBar*>().size(), 3u);
    TMessListWin& found = *results->GetMessageList();
    found.GetList().SetupWindow();
    EXPECT_THAT(Rows(found), ElementsAre(gamma, alpha)) << "in the order of the list searched";
    EXPECT_EQ(results->GetMessagePane()->GetRecord(), gamma) << "the first result is shown";
    EXPECT_EQ(List().GetFindDialog(), nullptr) << "the dialog closes once the results are open";

    ASSERT_TRUE(DispatchCommand(Command::SortSubject, &found.GetList()));
    // The sort command is accepted and shown as checked, yet the rows come from a fixed array of
    // records and keep their order.
    EXPECT_EQ(QueryCommand(Command::SortSubject, &found.GetList()).checked, std::optional<bool>(true));
    EXPECT_THAT(Rows(found), ElementsAre(gamma, alpha)) << "the rows of a search stay as they are";

    TWindowNotifier::Broadcast(Notice::ShowRowsAgain, Audience::Messages, 0);
    QApplication::processEvents();
    EXPECT_FALSE(HasOpenWindows()) << "a purge closes the window over the old record numbers";
}

TEST_F(FindTest, ACancelledBatchSearchStillShowsWhatItFound)
{
    for (int i = 0; i < 30; ++i)
        Append("Match " + std::to_string(i));
    Build();
    // Sets the criterion directly, without the dialog. All thirty subjects match it, so a smaller
    // result can only come from the cancelling.
    GetFindCriterion() = TMessRule(RuleAll, "match", {});
    prompter_.WillCancelProgressAt(500);
    const int found = FindAllMatches(List(), List().GetList());
    // Only a range is checked, so the test does not depend on the exact row at which the search
    // notices the cancelling.
    EXPECT_GT(found, 0);
    EXPECT_LT(found, 30);
    EXPECT_TRUE(HasOpenWindows());
}

TEST(MessArrayTest, WalksItsRecordsAndScrollsSteadily)
{
    Data4Mess table;
    TVDBMessArray rows(table);
    // An empty array has no current record and answers -1, but its scroll position is 0.
    EXPECT_EQ(rows.First(), -1);
    EXPECT_EQ(rows.ScrollPos(), 0);
    for (int32_t record = 101; record <= 140; ++record)
        rows.AddRecord(record);
    EXPECT_EQ(rows.CurrentId(), 101);
    EXPECT_EQ(rows.Last(), 140);
    EXPECT_EQ(rows.Next(), -1);
    EXPECT_EQ(rows.Previous(), -1) << "past the end nothing is current";
    // Finding a record by number makes it current again, so stepping works from there. A record
    // that the array does not hold gives -1.
    EXPECT_EQ(rows.GoRecord(120), 120);
    EXPECT_EQ(rows.Previous(), 119);
    EXPECT_EQ(rows.GoRecord(7), -1);
    int last = -1;
    // Record numbers are positive, so the -1 after the last one ends the loop.
    for (int32_t record = rows.First(); record > 0; record = rows.Next()) {
        EXPECT_GT(rows.ScrollPos(), last);
        last = rows.ScrollPos();
    }
    // The position is the index in thousandths of the count: the last of 40 records has index 39,
    // and 39 * 1000 / 40 is 975.
    EXPECT_EQ(last, 975);
    EXPECT_EQ(rows.SetScrollPos(500), 500);
    // The same sum backwards: 500 * 40 / 1000 is index 20, and counting from 101 that is record
    // 121.
    EXPECT_EQ(rows.CurrentId(), 121);
}

TEST_F(ListCommandsTest, BrowseWindowsKeepTheirPanesAndFocus)
{
    Append("Only");
    Build();
    TSplitWindow& split = frame_->GetSplitWindow();
    EXPECT_EQ(split.GetPaneName(0), "Cabinets");
    EXPECT_EQ(split.GetPaneName(2), "Current Message");
    EXPECT_EQ(QueryCommand(Command::ZoomPane3, frame_.get()).checked, std::optional<bool>(false));
    ASSERT_TRUE(DispatchCommand(Command::ZoomPane3, frame_.get()));
    EXPECT_EQ(QueryCommand(Command::ZoomPane3, frame_.get()).checked, std::optional<bool>(true));

    auto* rows = new TVDBMessArray(Mess());
    rows->AddRecord(1);
    auto* results = new TCabinetBrowseChild(nullptr, skein_, rows, "Search Results");
    results->show();
    QApplication::processEvents();
    EXPECT_THAT(GetOpenWindows(), ElementsAre(results));
    // Every entry of the search window's menu has a handler there.
    const auto walk = [&](std::span<const TMenuItem> items) {
        for (const TMenuItem& item : items) {
            if (item.id != Command::None) {
                EXPECT_NE(FindCommand(item.id, &results->GetMessageList()->GetList()), nullptr) << item.text;
            }
        }
    };
    for (const TMenuTable& menu : GetMessListMenu()) {
        walk(menu.items);
        for (const TMenuTable& sub : menu.subMenus)
            walk(sub.items);
    }
    ASSERT_TRUE(DispatchCommand(Command::NextPane, results));
    ASSERT_TRUE(DispatchCommand(Command::FocusCabinets, results));
    // Gives the list a known size before closing, so that the column widths written on closing can
    // be compared with fixed numbers.
    results->GetMessageList()->GetList().resize(300, 200);
    results->close();
    QApplication::processEvents();
    EXPECT_FALSE(HasOpenWindows());
    // Widths and placement are read only after the window has closed, because closing is what
    // stores them.
    EXPECT_THAT(TQuilletConfig::GetString("ColWidths", TCabinetBrowseChild::kColumnWidthsKey),
                testing::StartsWith("19 21 226"));
    EXPECT_THAT(TQuilletConfig::GetString("Windows", TCabinetBrowseChild::kPlacementKey), testing::Not(IsEmpty()));
}

} // namespace
} // namespace quillet
