/*
 * Runs the purge, reindex and rebuild commands against a store shown in a frame, then checks that
 * the tables and the panes agree. The fixture stores three messages, puts the second in the trash
 * and selects a row, so the commands have to let go of tables that are in use and show them again.
 * Answers to the prompts are queued before a command starts, and a write hook stands in for a full
 * disk. The hook and the row cache are shared by the whole process, so they are cleared when a
 * test ends.
 */
#include "fhtool/ui/open_windows.h"
#include "msgwin/mess_dlg.h"
#include "shell/frame.h"
#include "shell/maintenance_commands.h"
#include "shell/mess_list_source.h"
#include "shell/panes.h"
#include "shell/shown_frame.h"
#include "shell/startup_hooks.h"
#include "store/mess_cache.h"
#include "store/skein_fixture.h"
#include "support/ui/modal.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::UnorderedElementsAre;

/// A frame with the three panes over the store, as the main window has them.
class MaintenanceTest : public DataObjectTest {
protected:
    MaintenanceTest()
    {
        Open();
        ConnectMessListCache();
        // What start-up connects uses the tables too, and must let them go.
        ConnectStartupHooks(skein_);
        // The records are numbered 1 to 3 in this order, and only "last" is stored as read.
        Append("first");
        trashed_ = Append("trashed");
        Append("last", true);
        // ToggleDeleted works on the table's current record, so Go has to come first.
        Mess().Go(trashed_);
        Mess().ToggleDeleted();
        frame_ = ShowFrame(skein_);
        // Rows count from 0 and the trashed message is not listed, so this is the second of two
        // rows.
        List().GetList().SetCurrentRow(1);
    }

    ~MaintenanceTest() override
    {
        // Clears the hook even when a failed assertion left the test early; otherwise the next
        // test's writes could fail.
        SetWriteHook({});
        TMessListCache::Get().Flush();
    }

    TMessListWin& List() { return *frame_->findChild<TMessListWin*>(); }
    TMessDlg& Pane() { return *frame_->findChild<TMessDlg*>(); }

    // Reads every record from 1 to RecordCount and leaves the table on the last one, so callers
    // cannot rely on the current record afterwards.
    std::vector<std::string> Subjects(bool deleted)
    {
        std::vector<std::string> subjects;
        for (int32_t record = 1; record <= Mess().RecordCount(); ++record) {
            Mess().Go(record);
            if (Mess().IsDeleted() != deleted)
                continue;
            TQuilMessage message;
            EXPECT_TRUE(Mess().ReadMessage(message)) << record;
            subjects.push_back(message.GetHeaderValue("Subject"));
        }
        return subjects;
    }

    /// The pane shows the list's current row, read from the tables as they are now.
    void ExpectPaneFollowsTheList()
    {
        QApplication::processEvents();
        const int32_t record = List().GetList().GetCurrentRecordId();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(Mess().IsValidRecord(record));
        EXPECT_EQ(Pane().GetRecord(), record);
        EXPECT_EQ(List().GetList().GetCount(), 2);
    }

    /// Fails the first write to a file whose name has the fragment, as a disk that fills up would; removing the
    /// file afterwards works, as it does on a full disk.
    static void FailWriteTo(const std::string& fragment)
    {
        // The flag lives in the mutable lambda, so one hook fails one write and lets the later
        // ones through.
        SetWriteHook([fragment, failed = false](const Path& path) mutable {
            if (!failed && path.native().find(fragment) != std::string::npos) {
                failed = true;
                throw TFileError("write", path, ENOSPC);
            }
        });
    }

    // Destroyed before the members of the base class, so the frame is gone before the store it
    // shows.
    std::unique_ptr<TSkeinSDIFrame> frame_;
    int32_t trashed_ = 0;
};

TEST_F(MaintenanceTest, PurgeEmptiesTheTrashAndKeepsEveryOtherMessage)
{
    for (const bool compress : {false, true}) {
        if (compress) {
            Append("again");
            // The first pass left two records, so the appended one is number 3, the last.
            Mess().Go(Mess().RecordCount());
            Mess().ToggleDeleted();
        }
        // The first answer agrees to the purge, the second decides whether the memos are
        // compressed as well.
        prompter_.WillAnswer(Answer::Yes);
        prompter_.WillAnswer(compress ? Answer::Yes : Answer::No);
        PurgeNow(*frame_, skein_);
        EXPECT_THAT(Subjects(false), UnorderedElementsAre("first", "last")) << compress;
        EXPECT_TRUE(Subjects(true).empty()) << compress;
        EXPECT_EQ(Unread(kTrashCode), 0);
        EXPECT_TRUE(skein_.GetAddressTable().IsOpen());
        EXPECT_EQ(StoredCounts(), RecountRows());
        ExpectPaneFollowsTheList();
    }
}

TEST_F(MaintenanceTest, AFullDiskDuringPurgeLosesNoMessage)
{
    struct TCase {
        const char* failing;
        int32_t records;
    };
    // The packed table is written beside the old one, the compressed memos too.
    const TCase cases[] = {{".packing", 3}, {".new", 2}};
    // Both cases use the same store, so their order matters: a failure at ".packing" leaves all 3
    // records for the second case, where packing succeeds and only the memo step fails, leaving 2.
    for (const TCase& test : cases) {
        FailWriteTo(test.failing);
        prompter_.WillAnswer(Answer::Yes);
        prompter_.WillAnswer(Answer::Yes);
        // Drops the texts of earlier prompts, so an error found below comes from this purge.
        prompter_.TakeTexts();
        PurgeNow(*frame_, skein_);
        SetWriteHook({});
        EXPECT_THAT(prompter_.TakeTexts(), Contains(HasSubstr("Error"))) << test.failing;
        EXPECT_EQ(Mess().RecordCount(), test.records) << test.failing;
        EXPECT_THAT(Subjects(false), UnorderedElementsAre("first", "last")) << test.failing;
        EXPECT_EQ(StoredCounts(), RecountRows()) << test.failing;
        ExpectPaneFollowsTheList();
    }
}

TEST_F(MaintenanceTest, ReindexAndRebuildShowTheCabinetAgainFromTheNewTables)
{
    ReindexNow(*frame_, skein_);
    ExpectPaneFollowsTheList();
    prompter_.WillAnswer(Answer::Yes);
    // Set up before the rebuild, because the modal dialog holds up the call until it is closed.
    WhenModal([](QWidget& shown) { shown.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); });
    RebuildNow(*frame_, skein_);
    ExpectPaneFollowsTheList();
    EXPECT_THAT(Subjects(true), UnorderedElementsAre("trashed"));
    EXPECT_EQ(StoredCounts(), RecountRows());
}

TEST_F(MaintenanceTest, NothingIsTouchedWhileAWindowIsOpen)
{
    QWidget reader;
    AddOpenWindow(&reader);
    prompter_.TakeTexts();
    const int32_t shown = Pane().GetRecord();
    // The frame's menu commands lead here.
    for (const Command command : {Command::PurgeNow, Command::ReindexNow, Command::RebuildNow})
        EXPECT_TRUE(DispatchCommand(command, frame_.get()));
    // The list of open windows was given the address of a local widget, so the widget is taken out
    // before it goes out of scope.
    RemoveOpenWindow(&reader);
    EXPECT_THAT(prompter_.TakeTexts(),
                testing::Each("All open Quillet windows must be closed before message files can be packed"));
    // The trashed message still counts, so nothing was packed.
    EXPECT_EQ(Mess().RecordCount(), 3);
    EXPECT_EQ(Pane().GetRecord(), shown);
}

} // namespace
} // namespace quillet
