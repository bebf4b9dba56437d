/*
 * Exercises the window that lists headers of messages left on the server, from the stored list
 * through marking to the mail session that acts on the marks. Tests put headers into the store
 * before they build the window, then select rows and run commands on it as a menu would. Saved
 * marks are checked by loading the store again, not by asking the window. The main frame receives
 * Check Mail and merely counts it, so a session runs only where a test starts one itself.
 */
#include "online/get_mail.h"
#include "online/session_fixture.h"
#include "online/ui/pending_headers_window.h"
#include "platform/qt_text.h"
#include "services/config.h"
#include "services/ui/main_window.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;
using testing_modules::SpinUntil;
using testing_modules::TDovecot;

TEST(PendingMark, ShowsTheMarkAndTheSizeInTenthsOfAKilobyte)
{
    struct TCase {
        THeaderDisposition disposition;
        int32_t size;
        const char* shown;
    };
    // Sizes are cut, not rounded, to tenths of 1024 bytes: 1536 gives 1.5, 1049088 gives 1024.5
    // and 1023 stays at 0.9. A negative size shows as 0.0, and a disposition outside the known
    // values, such as 7, shows as DL.
    for (const TCase& c : {TCase{THeaderDisposition::Hold, 1536, "Hold  :    1.5K:"},
                           TCase{THeaderDisposition::Download, 0, "DL    :    0.0K:"},
                           TCase{THeaderDisposition::Delete, 1049088, "Delete: 1024.5K:"},
                           TCase{THeaderDisposition(7), 1023, "DL    :    0.9K:"},
                           TCase{THeaderDisposition::Hold, -5, "Hold  :    0.0K:"}})
        EXPECT_EQ(FormatPendingMark(c.disposition, c.size), c.shown);
}

// Delivers only the posted deletions, so a closed window is gone before the next check while other
// queued events still wait.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// A main frame that takes the Check Mail command.
class TFrame : public QMainWindow, public TCommandTarget {
public:
    TFrame()
    {
        commands_.Add(Command::CheckMail, [this] { ++checks; });
    }
    int checks = 0;
};

class PendingHeadersWindow : public SessionTest {
protected:
    PendingHeadersWindow() { SetMainWindow(&frame_); }
    ~PendingHeadersWindow() override
    {
        // A window that a test left open goes first, while the main window is still set; with none
        // open the delete gets null and does nothing. The pointer to frame_ is cleared before that
        // member is destroyed.
        delete TViewHeaderList::GetOpen();
        SetMainWindow(nullptr);
    }

    // Each entry starts out as Hold. The subject also makes up the Message-ID, so different
    // subjects keep the IDs distinct. The function returns void because ASSERT_TRUE leaves with a
    // plain return.
    static void SavePending(std::initializer_list<std::tuple<const char*, int16_t, int32_t>> entries)
    {
        TMessHeaderList pending;
        for (const auto& [subject, number, size] : entries) {
            TMessFields fields;
            fields.SetValue("Subject", subject);
            fields.SetValue("From", "bob@example.com");
            fields.SetValue("To", "ann@example.org");
            fields.SetValue("Message-ID", Concat("<", subject, "@example.com>"));
            pending.AddHeader(fields, THeaderDisposition::Hold, size, number);
        }
        ASSERT_TRUE(pending.Save());
    }
    // Reads the marks from a fresh list, so it shows what was saved and not what a window holds.
    static std::vector<THeaderDisposition> SavedMarks()
    {
        TMessHeaderList pending;
        pending.Load();
        std::vector<THeaderDisposition> marks;
        for (const auto& entry : pending.Entries())
            marks.push_back(entry.disposition);
        return marks;
    }
    static void SelectRows(TViewHeaderList& window, std::initializer_list<int> rows)
    {
        window.List().clearSelection();
        for (const int row : rows)
            window.List().item(row)->setSelected(true);
    }
    static TCommandState State(TViewHeaderList& window, Command id) { return window.FindCommand(id)->Query(); }
    static bool Run(TViewHeaderList& window, Command id) { return window.FindCommand(id)->Run(); }

    TFrame frame_;
};

TEST_F(PendingHeadersWindow, ListsTheHeadersByServerNumberWithTheHighlightRules)
{
    // The saving order 3, 1, 2 differs from the server numbers, so the rows show whether the list
    // was sorted.
    SavePending({{"third", 3, 100}, {"first", 1, 1536}, {"second", 2, 2048}});
    TMessClassManager rules;
    TMessClassification prefix("prefix");
    prefix.condition = TMessRule(RuleFields, "second", "Subject");
    prefix.action.flags = ActPrefix;
    prefix.action.prefix = "[big] ";
    rules.AppendRule(prefix);
    TMessClassification colour("colour");
    colour.condition = TMessRule(RuleFields, "third", "Subject");
    colour.action.flags = ActHighlight;
    colour.action.colour = 0x0000FF;
    rules.AppendRule(colour);
    // The window gets no rules passed in, so they must be saved before it is built.
    ASSERT_TRUE(rules.SaveHighlightRules());

    TViewHeaderList window(nullptr);
    EXPECT_EQ(TViewHeaderList::GetOpen(), &window);
    EXPECT_EQ(FromQ(window.windowTitle()), "Pending Mail Headers");
    ASSERT_EQ(window.List().count(), 3);
    std::vector<std::string> lines;
    // A row is not an entry index: the item carries its entry under kEntryRole, and LineText and
    // LineAction take that.
    for (int row = 0; row < 3; ++row)
        lines.push_back(window.LineText(window.List().item(row)->data(TSMListBox::kEntryRole).toInt()));
    EXPECT_THAT(lines,
                ElementsAre("first, bob@example.com, ann@example.org", "[big] second, bob@example.com, ann@example.org",
                            "third, bob@example.com, ann@example.org"));
    const int third = window.List().item(2)->data(TSMListBox::kEntryRole).toInt();
    EXPECT_EQ(window.LineAction(third).flags, ActHighlight);
    window.show();
    Snapshot(window, "pending-headers");
}

TEST_F(PendingHeadersWindow, MarksTheSelectedLinesAndSavesThemOnClosingWithoutGettingMail)
{
    SavePending({{"one", 1, 10}, {"two", 2, 20}, {"three", 3, 30}});
    // On the heap, because closing destroys the window; the QPointer turns null when that happens.
    QPointer<TViewHeaderList> window = new TViewHeaderList(nullptr);
    EXPECT_FALSE(State(*window, Command::HeaderHold).enabled) << "nothing is selected";

    SelectRows(*window, {0});
    EXPECT_EQ(State(*window, Command::HeaderHold).checked, true);
    EXPECT_EQ(State(*window, Command::HeaderDownload).checked, false);
    EXPECT_TRUE(Run(*window, Command::HeaderDelete));
    EXPECT_EQ(State(*window, Command::HeaderDelete).checked, true);

    // Two lines with different marks: every mark may be set, none is checked.
    SelectRows(*window, {0, 1});
    for (const Command id : {Command::HeaderDownload, Command::HeaderHold, Command::HeaderDelete}) {
        EXPECT_TRUE(State(*window, id).enabled);
        EXPECT_EQ(State(*window, id).checked, false);
    }
    // The rows now stand at Delete, Hold, Hold; this run changes the last two, which gives the
    // three marks expected below.
    SelectRows(*window, {1, 2});
    EXPECT_TRUE(Run(*window, Command::HeaderDownload));

    window->close();
    FlushDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(TViewHeaderList::GetOpen(), nullptr);
    EXPECT_THAT(SavedMarks(),
                ElementsAre(THeaderDisposition::Delete, THeaderDisposition::Download, THeaderDisposition::Download));
    EXPECT_EQ(frame_.checks, 0) << "closing the window started Get Mail";
}

TEST_F(PendingHeadersWindow, DoActionsClosesTheWindowAndGetsMailOnlyWhenHeadersWait)
{
    // The empty store has to come first: the count in frame_ is not reset, so the passes expect 0
    // and then 1.
    for (const bool anyWaiting : {false, true}) {
        if (anyWaiting)
            SavePending({{"one", 1, 10}});
        QPointer<TViewHeaderList> window = new TViewHeaderList(nullptr);
        EXPECT_TRUE(Run(*window, Command::DoActions));
        FlushDeletes();
        // Gives a Check Mail that was queued instead of run at once its turn, so a count of 0 is a
        // real result.
        QApplication::processEvents();
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(frame_.checks, anyWaiting ? 1 : 0);
    }
}

TEST_F(PendingHeadersWindow, TheRightClickMenuOffersTheThreeMarks)
{
    SavePending({{"one", 1, 10}});
    TViewHeaderList window(nullptr);
    SelectRows(window, {0});
    std::unique_ptr<QMenu> menu(window.SpeedMenu().BuildMenu(&window));
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList({"Default - download", "Hold", "Delete"}));
    // Hold is ticked because SavePending stores that mark and row 0 is selected.
    EXPECT_TRUE(menu->actions()[1]->isChecked());
}

TEST_F(PendingHeadersWindow, MessagesOverTheLimitAreDownloadedHeldAndDeletedAsMarked)
{
    TDovecot dovecot;
    // The filler puts letters 1 to 3 over the limit of 2 set below, while letter 4 stays under it.
    const std::string filler(3000, 'x');
    for (int i = 1; i <= 3; ++i)
        dovecot.Deliver(Letter(i, Concat("\n", filler)));
    dovecot.Deliver(Letter(4));
    SetAccount(dovecot.Address(), "", TDovecot::kPassword);
    TQuilletConfig::WriteInt("Config", "QueryDLSize", 2);

    qlGetMail first(Mess(), -1, false);
    ASSERT_TRUE(RunToEnd(first));
    EXPECT_THAT(SubjectsIn(kInBoxCode), ElementsAre("Letter 4"));
    EXPECT_EQ(first.GetHeaderCount(), 3);

    // The user marks the three held messages in the window and has the actions done.
    QPointer<TViewHeaderList> window = new TViewHeaderList(nullptr);
    ASSERT_EQ(window->List().count(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_THAT(FromQ(window->List().item(row)->text()), StartsWith(Concat("Letter ", std::to_string(row + 1))));
    const std::pair<int, Command> marks[] = {
        {0, Command::HeaderDownload}, {1, Command::HeaderHold}, {2, Command::HeaderDelete}};
    for (const auto& [row, command] : marks) {
        SelectRows(*window, {row});
        ASSERT_TRUE(Run(*window, command));
    }
    ASSERT_TRUE(Run(*window, Command::DoActions));
    ASSERT_TRUE(SpinUntil([&] { return frame_.checks == 1; }, 2000));
    FlushDeletes();
    EXPECT_TRUE(window.isNull());

    // The frame only counted the command, so the session that carries out the marks is started by
    // hand.
    qlGetMail second(Mess(), -1, false);
    ASSERT_TRUE(RunToEnd(second));
    EXPECT_THAT(second.GetWarningsText(), ::testing::IsEmpty());
    EXPECT_THAT(SubjectsIn(kInBoxCode), ElementsAre("Letter 4", "Letter 1"));
    // Four letters were delivered and only letter 3 is deleted: fetching 1 and 4 leaves them on
    // the server, and 2 is still held.
    EXPECT_EQ(dovecot.Count(), 3u) << "the message marked to delete is still on the server";
    TMessHeaderList pending;
    pending.Load();
    ASSERT_EQ(pending.Entries().size(), 1u);
    EXPECT_EQ(pending.Entries()[0].fields.GetValue("Subject"), "Letter 2");
    EXPECT_EQ(pending.Entries()[0].disposition, THeaderDisposition::Hold);
}

} // namespace
} // namespace quillet
