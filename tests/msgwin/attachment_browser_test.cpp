/*
 * Drives the attachment browser with simulated mouse input and checks the outcome in the files on
 * disk, the rows of the list and the message read back from the store. The fixture writes three
 * files, appends a message that names them, and hands the attachments with their record number to
 * the dialog. Tests queue the answers for prompts and file dialogs before the click that needs
 * them, because that click opens its question at once. The shared changed_ gathers the value of
 * RowChanged notices, so an empty changed_ shows that no rewritten row was announced. The last
 * test works without the fixture and covers the one shared browser instance.
 */
#include "msgwin/attachment_browser.h"
#include "msgwin/desktop_fixture.h"
#include "msgwin/mm_player.h"
#include "services/notifier.h"
#include "store/skein_fixture.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <sys/stat.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<std::string> Rows(const QListWidget& list)
{
    std::vector<std::string> rows;
    for (int row = 0; row < list.count(); ++row)
        rows.push_back(list.item(row)->text().toStdString());
    return rows;
}

// Drops type and description; tests that care about those read a single entry of Stored().
std::vector<std::string> Files(const TQuilAttachments& attachments)
{
    std::vector<std::string> files;
    for (const TQuilAttachment& attachment : attachments)
        files.push_back(attachment.file);
    return files;
}

/// Answers the next file dialog with a path.
void WillChooseFile(const Path& path, std::string* title = nullptr)
{
    // The lambda runs later, inside the click that opens the dialog, so this must be called before
    // that click. The path is captured by value, but title is a bare pointer: its string has to
    // live until the dialog has been answered.
    WhenModal([path, title](QWidget& chooser) {
        auto& files = dynamic_cast<QFileDialog&>(chooser);
        if (title)
            *title = files.windowTitle().toStdString();
        // The dialog selects the attachment's own file once its directory is read; the name is typed after that,
        // as a user would, so that the selection cannot win over it.
        auto* view = files.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        // Both object names belong to Qt's own file dialog. A failed ASSERT_TRUE leaves this
        // lambda only, not the test that queued it.
        auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(view && name);
        // Waits at most 200 times 10 ms, about two seconds, and goes on without a failure if no
        // selection appears.
        for (int wait = 0; wait < 200 && !view->selectionModel()->hasSelection(); ++wait)
            QTest::qWait(10);
        view->clearSelection();
        name->setText(QString::fromStdString(path.string()));
        // QFileDialog declares accept() protected while QDialog has it public. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog&>(files).accept();
    });
}

/// A stored message with three attachments in the browser: a document, a sound with a comment, and a text.
class AttachBrowserTest : public DataObjectTest {
protected:
    // The order matters: the store is opened before Mess() is used, and the message is appended
    // before the browser is given its record number.
    AttachBrowserTest()
    {
        Open();
        report_ = home_.Write("Report.PDF", "%PDF-1.4 the report");
        song_ = home_.Write("song.wav", "RIFF not really a sound");
        notes_ = home_.Write("notes.txt", "some notes");
        TQuilMessage message;
        message.SetHeaderValue("Subject", "Files");
        message.Properties().cabinetCode = std::string(kInBoxCode);
        message.Attachments().Add(TQuilAttachment(report_.string(), ""));
        // The one entry with a description and an audio type. The tests use it for the ", our
        // song" suffix in the list and for the Play label.
        TQuilAttachment sound(song_.string(), "our song");
        sound.type = "audio";
        sound.subtype = "x-wav";
        message.Attachments().Add(sound);
        message.Attachments().Add(TQuilAttachment(notes_.string(), ""));
        record_ = Mess().AppendMessage(message, true);
        // Registered after the append, so that changed_ holds nothing from the set-up itself. The
        // callback captures this and is filed under the address of listener_, which the destructor
        // needs to take it out again.
        TDBWin::AddNoticeWindow(&listener_, Audience::Messages, [this](const TNotice& notice) {
            if (notice.notice == Notice::RowChanged)
                changed_.push_back(notice.value);
        });
        browser_.show();
        browser_.SetAttachments(message.Attachments(), record_);
    }
    // The body runs before the members are destroyed, so no notice can reach changed_ once it is
    // gone.
    ~AttachBrowserTest() override { TDBWin::RemoveNoticeWindow(&listener_, Audience::Messages); }

    // Reads the message afresh from the store, so it shows what was written and not what the
    // dialog holds. It also moves the table to record_.
    TQuilAttachments Stored()
    {
        TQuilMessage message;
        Mess().Go(record_);
        EXPECT_TRUE(Mess().ReadMessage(message));
        return message.Attachments();
    }

    // The result of the lookup is dereferenced unchecked, so the name has to be that of an
    // existing button.
    QPushButton& Button(const char* name) { return *browser_.findChild<QPushButton*>(QString::fromLatin1(name)); }
    void Click(const char* name) { QTest::mouseClick(&Button(name), Qt::LeftButton); }
    QListWidget& List() { return browser_.GetList(); }
    // Waits for the Launch button, because its state may follow the selection only after events
    // have run. If the button is enabled already, the wait ends at once.
    void Select(int row)
    {
        List().setCurrentRow(row);
        QTRY_VERIFY(Button("launch").isEnabled());
    }

    TTestDesktop desktop_;
    Path report_, song_, notes_;
    int32_t record_ = -1;
    QObject listener_;
    std::vector<int32_t> changed_;
    // Declared last and so destroyed first, while the desktop and the other members still exist.
    TAttachBrowseDlg browser_{nullptr};
};

TEST_F(AttachBrowserTest, ListsPathsWithTheirCommentsAndLaunchesWithTheCaseKept)
{
    EXPECT_THAT(Rows(List()), ElementsAre(report_.string(), song_.string() + ", our song", notes_.string()));
    EXPECT_EQ(List().currentRow(), 0);
    EXPECT_EQ(browser_.findChild<QLabel*>(QStringLiteral("baseObject"))->text(), QString());
    EXPECT_EQ(Button("launch").text(), QStringLiteral("Launch"));
    Snapshot(browser_, "attachment-browser");

    // The rectangle is in viewport coordinates, so the events go to the viewport. The press comes
    // first because an item view accepts a double click only on the item that was pressed before
    // it.
    const QPoint point = List().visualItemRect(List().item(0)).center();
    QTest::mousePress(List().viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, point);
    EXPECT_THAT(desktop_.opened, ElementsAre(report_.string()));

    // From here the desktop refuses files. The notes are still handed to it and recorded, the
    // removed report is not, so opened ends with two entries: the report from the double click and
    // the notes.
    desktop_.opens = false;
    Select(2);
    Click("launch");
    std::filesystem::remove(report_);
    Select(0);
    Click("launch");
    ASSERT_EQ(prompter_.Prompts().size(), 2u);
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Launch <" + notes_.string() + ">");
    EXPECT_THAT(prompter_.TakeTexts(),
                ElementsAre("There is no application associated with the given filename extension.",
                            HasSubstr("was not found")));
    EXPECT_EQ(desktop_.opened.size(), 2u) << "a missing file is not handed on";
}

TEST_F(AttachBrowserTest, SoundsAreLaunchedByPlayingThem)
{
    Select(1);
    EXPECT_EQ(Button("launch").text(), QStringLiteral("Play"));
    Click("launch");
    ASSERT_NE(browser_.GetPlayer(), nullptr);
    EXPECT_TRUE(browser_.GetPlayer()->IsOpen());
    std::string playing;
    EXPECT_EQ(browser_.GetPlayer()->Info(TMMPlayer::kInfoFile, playing), TMMPlayer::kNoError);
    EXPECT_EQ(playing, song_.string());
    // The player took the sound, so nothing went to the desktop.
    EXPECT_THAT(desktop_.opened, IsEmpty());
    Select(0);
    EXPECT_EQ(Button("launch").text(), QStringLiteral("Launch"));
    // Selection and current row are separate states in an item view, so both are emptied.
    List().clearSelection();
    List().setCurrentRow(-1);
    QTRY_VERIFY(!Button("launch").isEnabled());
    EXPECT_FALSE(Button("view").isEnabled());
}

TEST_F(AttachBrowserTest, RenameKeepsTheDirectoryAndRewritesTheStoredMessage)
{
    // Only the new file name is typed; the directory comes from the attachment's present path.
    prompter_.WillType("Final.PDF");
    Click("rename");
    ASSERT_EQ(prompter_.Prompts().size(), 0u) << "a text prompt is no box";
    const Path renamed = home_ / "Final.PDF";
    EXPECT_TRUE(FileExists(renamed));
    EXPECT_FALSE(FileExists(report_));
    EXPECT_EQ(Rows(List())[0], renamed.string());
    EXPECT_EQ(List().currentRow(), 0);
    EXPECT_THAT(Files(Stored()), ElementsAre(renamed.string(), song_.string(), notes_.string()));
    EXPECT_EQ(Stored().At(1).description, "our song");
    // One rename gives exactly one notice, with the record number as its value.
    EXPECT_THAT(changed_, ElementsAre(record_));

    // Onto a name that exists: No leaves both files, Yes replaces the other.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        // After No the first row still names Final.PDF, so the second round starts from the same
        // state and asks the same question.
        prompter_.WillType("notes.txt");
        prompter_.WillAnswer(answer);
        Select(0);
        Click("rename");
    }
    ASSERT_EQ(prompter_.Prompts().size(), 2u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "File <" + notes_.string() + "> already exists\r\nOverwrite ?");
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Rename File");
    EXPECT_FALSE(FileExists(renamed));
    EXPECT_EQ(ReadFile(notes_), "%PDF-1.4 the report");
    // After Yes the first and third entries name the same file, which now has the report's
    // contents. The third entry is neither dropped nor changed.
    EXPECT_THAT(Files(Stored()), ElementsAre(notes_.string(), song_.string(), notes_.string()));
}

TEST_F(AttachBrowserTest, RenameTakesANameAndNeverAPath)
{
    // The directory exists, so the first answer is turned down for having a directory part and not
    // for want of a target.
    std::filesystem::create_directory(home_ / "elsewhere");
    // The first three answers each give an error box. The last is the file's present name, which
    // changes nothing and gives no box, hence three errors for four answers.
    for (const char* answer : {"elsewhere/Report.PDF", "../Report.PDF", "..", "Report.PDF"}) {
        SCOPED_TRACE(answer);
        prompter_.WillType(std::string(answer));
        Select(0);
        Click("rename");
        EXPECT_TRUE(FileExists(report_));
    }
    // No text at all, as opposed to an empty one: it adds no fourth error.
    prompter_.WillType(std::nullopt);
    Click("rename");
    EXPECT_THAT(prompter_.TakeTexts(),
                ElementsAre("File Management error", "File Management error", "File Management error"));
    EXPECT_THAT(changed_, IsEmpty());
    EXPECT_EQ(Files(Stored())[0], report_.string());
}

TEST_F(AttachBrowserTest, CopyLeavesTheAttachmentAndMakesNoRunnableFile)
{
    // Gives the source its execute bit; without it the mode check on the copy would prove nothing.
    std::filesystem::permissions(report_, std::filesystem::perms::owner_all);
    const Path copy = home_ / "copy.pdf";
    std::string title;
    WillChooseFile(copy, &title);
    Click("copy");
    EXPECT_EQ(title, "Copy file As:");
    EXPECT_EQ(ReadFile(copy), "%PDF-1.4 the report");
    struct stat status = {};
    ASSERT_EQ(stat(copy.c_str(), &status), 0);
    // Octal 0111 covers the execute bits of owner, group and others.
    EXPECT_EQ(status.st_mode & 0111, 0u);
    EXPECT_EQ(Rows(List())[0], report_.string());
    EXPECT_THAT(changed_, IsEmpty());

    // Opening the target for writing would empty the source here, as they are the same file.
    WillChooseFile(report_);
    Click("copy");
    EXPECT_EQ(ReadFile(report_), "%PDF-1.4 the report") << "a copy onto itself leaves the file whole";
    EXPECT_THAT(prompter_.TakeTexts(), IsEmpty());

    // Created after the copies that must succeed and in force to the end of the test. The next
    // copy has to report one error and leave no partial target behind.
    const TFullDisk full;
    WillChooseFile(home_ / "again.pdf");
    Click("copy");
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "File Management error");
    EXPECT_EQ(prompter_.Prompts()[0].caption,
              "Copy <" + report_.string() + "> to <" + (home_ / "again.pdf").string() + ">");
    EXPECT_FALSE(FileExists(home_ / "again.pdf"));
}

TEST_F(AttachBrowserTest, MoveGivesTheAttachmentItsNewPlace)
{
    std::filesystem::create_directory(home_ / "kept");
    const Path moved = home_ / "kept" / "song.wav";
    std::string title;
    Select(1);
    WillChooseFile(moved, &title);
    Click("move");
    EXPECT_EQ(title, "Move file As:");
    EXPECT_TRUE(FileExists(moved));
    EXPECT_FALSE(FileExists(song_));
    EXPECT_EQ(Rows(List())[1], moved.string() + ", our song");
    // Unlike a copy, a move rewrites the stored entry, but only its path: the type checked below
    // stays as it was.
    EXPECT_THAT(Files(Stored()), ElementsAre(report_.string(), moved.string(), notes_.string()));
    EXPECT_EQ(Stored().At(1).type, "audio");
}

TEST_F(AttachBrowserTest, DeleteAsksFirstAndDeletingAllLeavesNothingToDo)
{
    prompter_.WillAnswer(Answer::No);
    Click("delete");
    EXPECT_TRUE(FileExists(report_));
    EXPECT_EQ(prompter_.Prompts()[0].text, "Really delete <" + report_.string() + "> ?");
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Delete Attachment");

    // Goes from the last row to the first: left = 3 selects row 2, then rows 1 and 0, so the row
    // asked for is there each time.
    for (int left = 3; left > 0; --left) {
        prompter_.WillAnswer(Answer::Yes);
        Select(left - 1);
        Click("delete");
    }
    EXPECT_FALSE(FileExists(report_));
    EXPECT_FALSE(FileExists(song_));
    EXPECT_FALSE(FileExists(notes_));
    EXPECT_EQ(List().count(), 0);
    EXPECT_EQ(Stored().GetCount(), 0u);
    // One notice for each deletion and none for the refused one.
    EXPECT_EQ(changed_.size(), 3u);
    for (const char* name : {"launch", "view", "rename", "copy", "move", "delete"})
        QTRY_VERIFY2(!Button(name).isEnabled(), name);
}

TEST_F(AttachBrowserTest, ARowThatNowHoldsAnotherMessageIsNotWrittenOver)
{
    // Gives the stored row another ID while the browser still holds its number, as if a different
    // message had come to lie there.
    Mess().Go(record_);
    Mess().FieldByName("ID").Assign("77777777");
    Mess().Flush();
    prompter_.WillAnswer(Answer::Yes);
    Select(2);
    Click("delete");
    // The file and its row in the list go all the same. Only the write to the store is held back,
    // so the stored message keeps three entries and a second box tells the user.
    EXPECT_FALSE(FileExists(notes_));
    EXPECT_EQ(List().count(), 2);
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre(HasSubstr("Really delete"), HasSubstr("has moved")));
    EXPECT_EQ(Stored().GetCount(), 3u);
    EXPECT_THAT(changed_, IsEmpty());
}

TEST_F(AttachBrowserTest, AnEncipheredMessageKeepsItsAttachmentsInsideTheCipher)
{
    TQuilMessage sealed;
    Mess().Go(record_);
    ASSERT_TRUE(Mess().ReadMessage(sealed));
    // Replaces the stored message by one marked as encrypted, with an empty attachment list, while
    // the browser still shows its three rows.
    sealed.Properties().encryptionMethod = 1;
    sealed.Body().SetBytes("sealed", 6);
    sealed.Body().SetType("multipart", "encrypted");
    sealed.Attachments().Clear();
    ASSERT_TRUE(Mess().WriteMessage(sealed));
    prompter_.WillAnswer(Answer::Yes);
    // Row 0 has been current since the fixture filled the list, so no Select is needed.
    Click("delete");
    EXPECT_FALSE(FileExists(report_));
    EXPECT_EQ(Stored().GetCount(), 0u) << "no list in the clear beside the cipher";
    EXPECT_THAT(changed_, IsEmpty());
}

TEST_F(AttachBrowserTest, AnyFreePointDragsTheWindow)
{
    browser_.move(100, 100);
    QTRY_COMPARE(browser_.pos(), QPoint(100, 100));
    // A point 3 pixels above the lower edge; the assertion below makes sure that no child widget
    // lies there to take the press.
    const QPoint free(browser_.width() / 2, browser_.height() - 3);
    ASSERT_EQ(browser_.childAt(free), nullptr);
    QTest::mousePress(&browser_, Qt::LeftButton, {}, free);
    QTest::mouseMove(&browser_, free + QPoint(40, 25));
    QTest::mouseRelease(&browser_, Qt::LeftButton, {}, free + QPoint(40, 25));
    // The window follows the pointer by (40, 25), so (100, 100) becomes (140, 125). Moves may take
    // effect late, hence the polling.
    QTRY_COMPARE(browser_.pos(), QPoint(140, 125));
}

TEST(AttachBrowser, OneBrowserAtATimeWhichGoesWhenClosed)
{
    TQuilAttachments attachments;
    attachments.Add(TQuilAttachment("/tmp/one", ""));
    // The record number -1 stands for no stored row; this test opens no store.
    TAttachBrowseDlg& first = ShowAttachBrowser(attachments, -1);
    TAttachBrowseDlg& second = ShowAttachBrowser(attachments, -1);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(GetAttachBrowser(), &first);
    // The second call showed the same list again without doubling its row.
    EXPECT_EQ(first.GetList().count(), 1);
    QTest::mouseClick(first.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // Polls, since the dialog may go only when events are run. After the click neither reference
    // may be used again.
    QTRY_COMPARE(GetAttachBrowser(), nullptr);
}

} // namespace
} // namespace quillet
