/*
 * Tests the message list at two levels: the views that walk the tables, and the main window that
 * shows them. The first fixture makes views directly over the table; the second adds a frame,
 * which Build creates once the messages and settings it should start with are stored. From there
 * the tests drive the frame with commands, drag events and broadcasts, and read the result back
 * from the list, the configuration and the tables. Painted rows are kept in a cache shared by the
 * process, which is why several checks ask whether an entry is still there. Views and helpers move
 * the same table, so its current record has to be set again before it is used.
 */
#include "fhtool/ui/split_window.h"
#include "fhtool/ui/status_panes.h"
#include "msgwin/mess_dlg.h"
#include "online/get_mail.h"
#include "online/ui/pending_headers_window.h"
#include "platform/qt_text.h"
#include "rules/rules.h"
#include "services/notifier.h"
#include "services/ui/command_table.h"
#include "shell/frame.h"
#include "shell/mess_list_source.h"
#include "shell/panes.h"
#include "shell/shown_frame.h"
#include "store/command_line_args.h"
#include "store/mess_cache.h"
#include "store/skein_fixture.h"
#include "store/ui/cabinet_dialogs.h"
#include "support/ui/controls.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Opens the store and connects the row cache to it, without any window.
class MessListTest : public DataObjectTest {
protected:
    MessListTest()
    {
        Open();
        ConnectMessListCache();
    }
    // The cache outlives the test and finds rows by record number, so rows left in it could be
    // taken for those of the next store.
    ~MessListTest() override { TMessListCache::Get().Flush(); }

    // Moves the table to the record and leaves it there, which matters to a caller that is walking
    // a view.
    std::string Subject(int32_t record)
    {
        TQuilMessage message;
        Mess().Go(record);
        Mess().ReadMessage(message);
        return message.GetHeaderValue("Subject");
    }

    // Collects subjects until the view returns a record that is not positive, such as the -1 that
    // Next gives past the end. An empty range therefore yields an empty list.
    std::vector<std::string> Walk(TVDB2& source, bool backwards = false)
    {
        std::vector<std::string> subjects;
        for (int32_t record = backwards ? source.Last() : source.First(); record > 0;
             record = backwards ? source.Previous() : source.Next()) {
            subjects.push_back(Subject(record));
            // Subject has moved the table under the view, so the view is put back on the record
            // before it is asked for the next or previous one.
            source.GoRecord(record);
        }
        return subjects;
    }

    /// A view as the list window makes it: a tag, a cabinet, and an optional filter over both read states.
    std::unique_ptr<TVMessData4DB2> View(std::string_view tag, std::string_view prefix, std::string_view second = {})
    {
        auto source = std::make_unique<TVMessData4DB2>(Mess());
        // With the empty default the view has one range only.
        source->SetSecondPrefix(second);
        source->SetRange(prefix, tag);
        return source;
    }
};

TEST_F(MessListTest, AViewListsItsCabinetInTheTagsOrderBothWays)
{
    // The second argument stores a message as read and the third as outgoing, so "Sent one" goes
    // to the Sent cabinet and the other three to the InBox.
    Append("Cherry");
    Append("Apple", true);
    Append("Sent one", true, true);
    Append("Banana");
    const auto subjects = Walk(*View("FCKey1", "__IN"));
    // Unread ("1") keys come after read ("0") ones in an ascending tag.
    EXPECT_THAT(subjects, ElementsAre("Apple", "Banana", "Cherry"));
    // The backward walk is compared with the forward one turned round, so the two directions have
    // to visit the same records.
    std::vector<std::string> reversed(subjects.rbegin(), subjects.rend());
    EXPECT_THAT(Walk(*View("FCKey1", "__IN"), true), ElementsAreArray(reversed));
    EXPECT_THAT(Walk(*View("FCKey1", "SENT")), ElementsAre("Sent one"));
    EXPECT_THAT(Walk(*View("FCKey1", "TRSH")), IsEmpty());
}

// The prefixes are a cabinet code, a read digit and the start of the subject in capitals. "__IN1A"
// takes in the unread Apple and "__IN0A" the read Apricot and Avocado, while Banana falls outside
// both.
TEST_F(MessListTest, AFilterWalksBothReadStatesAsOneList)
{
    const int32_t apple = Append("Apple");
    const int32_t avocado = Append("Avocado", true);
    Append("Banana");
    const int32_t apricot = Append("Apricot", true);
    auto view = View("FCKey1", "__IN1A", "__IN0A");
    // The view swaps the two prefixes it was given, because "0" sorts before "1".
    EXPECT_EQ(view->GetFirstPrefix(), "__IN0A") << "the range met first in the tag comes first";
    EXPECT_THAT(Walk(*view), ElementsAre("Apricot", "Avocado", "Apple"));
    EXPECT_THAT(Walk(*view, true), ElementsAre("Apple", "Avocado", "Apricot"));

    // From the first of the second range back to the last of the first, and past the end to nothing.
    ASSERT_EQ(view->GoRecord(apple), apple);
    // Apple is the first row of the unread range, so the step back has to cross into the read
    // range and land on its last row.
    EXPECT_EQ(view->Previous(), avocado);
    ASSERT_EQ(view->GoRecord(apple), apple);
    EXPECT_EQ(view->Next(), -1);
    // Contains returns the record itself when it lies in either range, and -1 when it does not.
    EXPECT_EQ(view->Contains(apricot), apricot);
    EXPECT_EQ(view->Contains(999), -1);
}

// Every key that starts with "__IN1AB" also starts with "__IN1A". Kept as two ranges, the message
// "Ab" would be met twice, so the view keeps the longer prefix alone.
TEST_F(MessListTest, PrefixesThatNestMakeOneRange)
{
    Append("Ab");
    auto view = View("FCKey1", "__IN1A", "__IN1AB");
    EXPECT_EQ(view->GetFirstPrefix(), "__IN1AB");
    EXPECT_THAT(view->GetSecondPrefix(), IsEmpty());
    EXPECT_THAT(Walk(*view), ElementsAre("Ab"));
}

TEST_F(MessListTest, CellsShowTheSubjectOrItsAbsenceAndFollowRewrites)
{
    // A subject made of blanks counts as no subject.
    const int32_t blank = Append("   ");
    auto view = View("FC", "__IN");
    ASSERT_EQ(view->GoRecord(blank), blank);
    EXPECT_EQ(view->CellText(0), "<no subject>");
    EXPECT_EQ(view->CellText(1), "Ann Example <ann@example.org>");

    QImage image(200, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    // Painting is what puts the row into the cache, so the lookups below depend on this call.
    view->CellPaint(TVMessDB2::SubjectColumn, painter, QRect(0, 0, 200, 20), false, false);
    ASSERT_NE(TMessListCache::Get().Find(blank), nullptr);
    EXPECT_EQ(TMessListCache::Get().Find(blank)->texts[0], "<no subject>");

    TMessCacheRef ref(blank, true);
    ref.Get().SetHeaderValue("Subject", "Named at last");
    // WriteMessage is given no record number and writes to the current record, so the table is
    // placed on the row first.
    Mess().Go(blank);
    Mess().WriteMessage(ref.Get());
    EXPECT_EQ(TMessListCache::Get().Find(blank), nullptr) << "a rewritten row is built again";
}

/// The main window over a data directory with messages in it.
class FrameTest : public MessListTest {
protected:
    // Both accessors dereference the frame and the child they find, so they can be used only after
    // Build.
    TMessListWin& List() { return *frame_->findChild<TMessListWin*>(); }
    TFCListWin& Cabinets() { return *frame_->findChild<TFCListWin*>(); }

    // Gives the subjects in the order of the rows on screen. It moves the table's current record
    // with each row.
    std::vector<std::string> ListedSubjects()
    {
        std::vector<std::string> subjects;
        TVDragListBox2& list = List().GetList();
        for (int row = 0; row < list.GetCount(); ++row)
            subjects.push_back(Subject(list.GetRecordIdAt(row)));
        return subjects;
    }

    // Call it after storing the messages and settings the frame should start with. On a second
    // call the new frame would be made before the old one is destroyed, so a test that builds
    // twice resets the pointer in between.
    void Build() { frame_ = ShowFrame(skein_); }

    std::unique_ptr<TSkeinSDIFrame> frame_;
};

TEST_F(FrameTest, ShowsTheMenuTheToolBarsAndTheInBox)
{
    Append("Welcome to Quillet");
    Append("Lunch on Friday?", true);
    // Unsent outgoing mail belongs to the OutBox, so this message must not show up among the InBox
    // rows.
    Append("Draft", false, true);
    Build();

    std::vector<std::string> menus;
    for (QAction* action : frame_->menuBar()->actions())
        menus.push_back(action->text().toStdString());
    EXPECT_THAT(menus,
                ElementsAre("&File", "&Edit", "&Search", "&View", "&Online", "&Mail", "Messa&ge", "&Window", "&Help"));
    EXPECT_EQ(frame_->findChildren<QToolBar*>().size(), 4u);
    EXPECT_EQ(frame_->windowTitle(), "Quillet");

    // The mail commands follow the sessions: check and send while none runs, the stop commands only while one does.
    EXPECT_TRUE(QueryCommand(Command::CheckMail, frame_.get()).enabled);
    EXPECT_TRUE(QueryCommand(Command::SendMail, frame_.get()).enabled);
    for (const Command stop : {Command::StopMailCheck, Command::StopMailSend, Command::StopAll})
        EXPECT_FALSE(QueryCommand(stop, frame_.get()).enabled) << static_cast<int>(stop);
    EXPECT_TRUE(QueryCommand(Command::Preferences, frame_.get()).enabled);
    EXPECT_TRUE(QueryCommand(Command::AddressBook, frame_.get()).enabled);
    const TCommandState statusBar = QueryCommand(Command::StatusBar, frame_.get());
    EXPECT_TRUE(statusBar.enabled);
    // The check state is optional, so this comparison also fails for a command that reports no
    // check state at all.
    EXPECT_EQ(statusBar.checked, std::optional<bool>(true));

    EXPECT_THAT(ListedSubjects(), ElementsAre("Lunch on Friday?", "Welcome to Quillet"));
    Snapshot(*frame_, "main-frame");
}

TEST_F(FrameTest, SortingAndTheFilterChangeTheRows)
{
    Append("beta");
    Append("Alpha", true);
    Append("alps");
    Build();
    TMessListWin& list = List();
    list.SetView(TMessListWin::BySubject);
    // Capitals and small letters sort together: ALPHA, ALPS, BETA.
    EXPECT_THAT(ListedSubjects(), ElementsAre("Alpha", "alps", "beta"));
    list.SetFilter("al");
    // The filter is kept in capitals like the subjects in the index keys, so "al" finds both
    // "Alpha" and "alps".
    EXPECT_EQ(list.GetFilter(), "AL");
    EXPECT_THAT(ListedSubjects(), ElementsAre("Alpha", "alps"));
    ASSERT_TRUE(DispatchCommand(Command::SortSubject, &list.GetList()));
    EXPECT_THAT(list.GetFilter(), IsEmpty()) << "choosing an order clears the filter";
    EXPECT_EQ(ListedSubjects().size(), 3u);
}

/// Drags the records over the cabinet's row and drops them there; whether the tree took them.
bool DropOnCabinet(TListBoxFCTB& tree, QWidget* listWindow, const std::vector<int32_t>& records, std::string_view code)
{
    // The code has to belong to a cabinet the tree shows, since the search otherwise ends one past
    // the last row.
    int row = 0;
    while (row < tree.GetCount() && tree.GetCabinetAt(row)->GetCode() != code)
        ++row;
    const QPoint at = tree.GetItemRect(row).center();
    // The data and the events live on the stack. That works because sendEvent delivers at once and
    // takes no ownership.
    TMessageDragData data(listWindow, records);
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &move);
    // A drag that is refused over the row ends with a leave event instead of a drop, which gives
    // the tree its chance to restore the chosen cabinet.
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(tree.viewport(), &leave);
        return false;
    }
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &drop);
    return drop.isAccepted();
}

TEST_F(FrameTest, DraggingMessagesOntoACabinetMovesThem)
{
    const int32_t first = Append("First");
    const int32_t second = Append("Second");
    Append("Stays");
    Build();
    TVDragListBox2& list = List().GetList();
    // Building the frame already makes a row current, so the selection starts again from nothing.
    list.clearSelection();
    for (int row = 0; row < list.GetCount(); ++row)
        list.SetRowSelected(row, list.GetRecordIdAt(row) == first || list.GetRecordIdAt(row) == second);
    TListBoxFCTB& tree = Cabinets().GetTree();
    const int inBoxRow = tree.GetCurrentRow();
    // Taken after Build, because showing a message can mark it as read; from here on only the
    // drops should change the count.
    const int32_t unread = Unread(kInBoxCode);

    // Sent and OutBox refuse the InBox messages, and a refused drag must change neither the counts
    // nor the chosen cabinet.
    for (const std::string_view refused : {kSentCode, kOutBoxCode}) {
        EXPECT_FALSE(DropOnCabinet(tree, &List(), {first, second}, refused)) << refused;
        EXPECT_EQ(tree.GetCurrentRow(), inBoxRow) << "the chosen cabinet comes back";
    }
    EXPECT_EQ(Unread(kInBoxCode), unread);

    ASSERT_TRUE(DropOnCabinet(tree, &List(), {first, second}, kTrashCode));
    QApplication::processEvents();
    EXPECT_EQ(tree.GetCurrentRow(), inBoxRow);
    EXPECT_EQ(List().GetCabinetCode(), kInBoxCode) << "showing the target chose nothing";
    EXPECT_THAT(ListedSubjects(), ElementsAre("Stays"));
    EXPECT_EQ(Unread(kInBoxCode), unread - 2) << "both moved messages were unread";
    // The counters kept with the cabinets have to match a fresh count of the rows after the move.
    EXPECT_THAT(RecountRows(), testing::ContainerEq(StoredCounts()));
}

TEST_F(FrameTest, TheListFollowsTheStoresNotices)
{
    const int32_t old = Append("Old news");
    Build();
    TQuilMessage message;
    message.SetHeaderValue("Subject", "Fresh mail");
    // Without the InBox code the new message would not be certain to fall in the cabinet that the
    // list shows.
    message.Properties().cabinetCode = std::string(kInBoxCode);
    ASSERT_GT(Mess().AppendMessage(message, false), 0);
    QApplication::processEvents();
    EXPECT_THAT(ListedSubjects(), testing::UnorderedElementsAre("Fresh mail", "Old news"));

    Mess().Go(old);
    // Deleting takes the message out of the InBox range, so the row has to disappear without a
    // command to the list.
    Mess().ToggleDeleted();
    QApplication::processEvents();
    EXPECT_THAT(ListedSubjects(), ElementsAre("Fresh mail"));
}

TEST_F(FrameTest, ABroadcastSelectsTheRecordWhereItIsListed)
{
    const int32_t older = Append("Older");
    Append("Newer");
    const int32_t sent = Append("Sent", true, true);
    Build();
    TVDragListBox2& list = List().GetList();
    // If the older message were already current, the broadcast below would prove nothing.
    ASSERT_NE(list.GetCurrentRecordId(), older);
    // The notice is handled during the call, so no event loop runs before the checks.
    TWindowNotifier::Broadcast(Notice::RaiseForRecord, Audience::Messages, older);
    EXPECT_EQ(list.GetCurrentRecordId(), older);
    EXPECT_EQ(frame_->findChild<TMessDlg*>()->GetRecord(), older);

    TWindowNotifier::Broadcast(Notice::RaiseForRecord, Audience::Messages, sent);
    EXPECT_EQ(list.GetCurrentRecordId(), older) << "a record of another cabinet leaves the list alone";
}

TEST_F(FrameTest, HighlightRulesPrefixTheRowsTheyMatchUntilTheRulesChange)
{
    // The lambda returns nothing because ASSERT_TRUE leaves with a plain return, which a function
    // with a result would not accept.
    const auto saveRule = [](std::string_view prefix) {
        TMessClassManager rules;
        TMessClassification rule("Urgent");
        // The rule looks for "urgent" in the Subject header and ignores case, since it has to
        // match "Urgent reply".
        rule.condition = TMessRule(RuleFields, "urgent", "Subject");
        rule.action.flags = ActPrefix;
        rule.action.prefix = prefix;
        rules.AppendRule(rule);
        ASSERT_TRUE(rules.SaveHighlightRules());
    };
    saveRule("[!] ");
    const int32_t urgent = Append("Urgent reply");
    const int32_t calm = Append("Calm news");
    Build();
    // Paints the row for its side effect: the painted text, prefix included, is then read from the
    // cache. A row that is already cached keeps its text, so changes show only once its entry is
    // gone.
    const auto paintedSubject = [this](int32_t record) {
        TVDB2& rows = *List().GetList().GetDataSource();
        rows.GoRecord(record);
        QImage image(200, 20, QImage::Format_RGB32);
        QPainter painter(&image);
        rows.CellPaint(TVMessDB2::SubjectColumn, painter, QRect(0, 0, 200, 20), false, false);
        return TMessListCache::Get().Find(record)->texts[0];
    };
    EXPECT_EQ(paintedSubject(urgent), "[!] Urgent reply");
    EXPECT_EQ(paintedSubject(calm), "Calm news");

    saveRule("(!) ");
    // Saving the rules does not touch the rows already cached; this notice discards them.
    TWindowNotifier::Broadcast(Notice::UpdateHighlight);
    EXPECT_EQ(TMessListCache::Get().Find(urgent), nullptr) << "every row is built again";
    EXPECT_EQ(paintedSubject(urgent), "(!) Urgent reply");

    // The highlight setting is switched off for this cabinet alone while the rule stays saved, so
    // the prefix has to go although the subject still matches.
    TQuilletConfig::WriteInt("Config", "FCHighInBox", 0);
    TWindowNotifier::Broadcast(Notice::UpdateHighlight);
    EXPECT_EQ(paintedSubject(urgent), "Urgent reply") << "the InBox is no longer highlighted";
}

TEST_F(FrameTest, AColourRuleMarksTheRowsItMatchesUnlessHighlightRulesAreSwitchedOff)
{
    TMessClassManager rules;
    TMessClassification rule("From Bob");
    rule.condition = TMessRule(RuleBody, "invoice", "");
    rule.action.flags = ActHighlight;
    // The low byte CC is red, 66 is green and the high byte 33 is blue, which gives the
    // QColor(0xCC, 0x66, 0x33) expected below.
    rule.action.colour = 0x3366CC; // red in the low byte
    rules.AppendRule(rule);
    ASSERT_TRUE(rules.SaveHighlightRules());
    const int32_t invoice = Append("Invoice 12");
    const int32_t other = Append("Hello");
    const auto markAt = [this](int32_t record) {
        TVDB2& rows = *List().GetList().GetDataSource();
        rows.GoRecord(record);
        QImage image(200, 20, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled before the unmarked row is
        // compared.
        image.fill(Qt::white);
        QPainter painter(&image);
        rows.CellPaint(TVMessDB2::SubjectColumn, painter, QRect(0, 0, 200, 20), false, false);
        // Painting has to be finished before the image is read.
        painter.end();
        // Samples a point near the left edge, halfway down the 20 pixel row, where the coloured
        // square is drawn.
        return image.pixelColor(3, 10);
    };
    Build();
    EXPECT_EQ(markAt(invoice), QColor(0xCC, 0x66, 0x33)) << "the body matched: the square has the rule's colour";
    EXPECT_NE(markAt(other), QColor(0xCC, 0x66, 0x33));
    EXPECT_EQ(TMessListCache::Get().Find(invoice)->texts[0], "Invoice 12") << "a colour rule adds no prefix";

    GetCommandLineArgs().noHighlightRules = true;
    TWindowNotifier::Broadcast(Notice::UpdateHighlight);
    EXPECT_NE(markAt(invoice), QColor(0xCC, 0x66, 0x33)) << "started with /nohighrules";
    // The arguments are global to the process, so the switch is put back for the tests that
    // follow. The check above is an EXPECT so that this line is still reached if it fails.
    GetCommandLineArgs().noHighlightRules = false;
}

TEST_F(FrameTest, TheNewMailFlashOffersItsCommandsUntilStopped)
{
    Build();
    // Outside a flash the command is hidden, not just disabled.
    EXPECT_FALSE(QueryCommand(Command::ViewNewMail, frame_.get()).visible);
    frame_->StartNewMailFlash();
    EXPECT_TRUE(frame_->IsFlashing());
    for (const Command id : {Command::ViewNewMail, Command::StopNewMailFlash}) {
        const TCommandState state = QueryCommand(id, frame_.get());
        EXPECT_TRUE(state.visible && state.enabled);
    }
    ASSERT_TRUE(DispatchCommand(Command::StopNewMailFlash, frame_.get()));
    EXPECT_FALSE(frame_->IsFlashing());
    EXPECT_FALSE(QueryCommand(Command::StopNewMailFlash, frame_.get()).visible);

    // Starts a second flash from a minimised window, because viewing the mail has to end the flash
    // and restore the window as well.
    frame_->showMinimized();
    frame_->StartNewMailFlash();
    ASSERT_TRUE(DispatchCommand(Command::ViewNewMail, frame_.get()));
    EXPECT_FALSE(frame_->IsFlashing());
    EXPECT_FALSE(frame_->isMinimized()) << "viewing the new mail brings the frame back";
}

TEST_F(FrameTest, AutoCheckCountsDownTheMinutesItIsGiven)
{
    // The switch and the interval are separate entries, so turning the check off can keep the 15
    // minutes.
    TQuilletConfig::WriteInt("LastEntry", "AutoCheckOn", 1);
    TQuilletConfig::WriteString("LastEntry", "AutoCheck", "15");
    Build();
    EXPECT_TRUE(frame_->IsAutoCheckOn());
    EXPECT_EQ(frame_->GetMailCheckCountdown(), 15) << "the first check comes after the whole interval";

    ASSERT_TRUE(DispatchCommand(Command::AutoCheck, frame_.get()));
    EXPECT_FALSE(frame_->IsAutoCheckOn());
    EXPECT_EQ(TQuilletConfig::GetInt("LastEntry", "AutoCheckOn", 1), 0);
    EXPECT_EQ(TQuilletConfig::GetString("LastEntry", "AutoCheck"), "15") << "the interval is kept";

    // Turning the check on asks for the minutes. Zero and text that is no number are refused, and
    // the check stays off.
    for (const char* refused : {"0", "soon"}) {
        prompter_.WillType(refused);
        DispatchCommand(Command::AutoCheck, frame_.get());
        EXPECT_FALSE(frame_->IsAutoCheckOn()) << refused;
    }
    prompter_.WillType("1");
    DispatchCommand(Command::AutoCheck, frame_.get());
    EXPECT_TRUE(frame_->IsAutoCheckOn());
    // The countdown starts from the typed interval, not from the 15 minutes used before.
    EXPECT_EQ(frame_->GetMailCheckCountdown(), 1);
    EXPECT_EQ(TQuilletConfig::GetString("LastEntry", "AutoCheck"), "1");
    EXPECT_EQ(TQuilletConfig::GetInt("LastEntry", "AutoCheckOn", 0), 1);
}

TEST_F(FrameTest, CabinetsWithUnreadMailAreBold)
{
    Append("Unread");
    Append("Unsent", false, true);
    Append("Sent", true, true);
    // Gives Sent a count above zero, so the check below shows that its row stays plain in spite of
    // unread mail.
    skein_.GetCabinets().FindByCode(kSentCode)->SetUnreadCount(4);
    Build();
    TListBoxFCTB& tree = Cabinets().GetTree();
    std::map<std::string, bool> bold;
    for (int row = 0; row < tree.GetCount(); ++row)
        bold[tree.GetCabinetAt(row)->GetCode()] = tree.IsRowBold(row);
    EXPECT_TRUE(bold[std::string(kOutBoxCode)]);
    EXPECT_FALSE(bold[std::string(kSentCode)]) << "its count is never shown";
    EXPECT_FALSE(bold[std::string(kTrashCode)]);
    // Indexing the map would add a missing code as false, so an absent row has to be looked up
    // with contains.
    EXPECT_FALSE(bold.contains(std::string(kAllCode))) << "hidden unless the settings show it";
    // The InBox's only message is read once the list shows it.
    EXPECT_FALSE(bold[std::string(kInBoxCode)]);
}

TEST_F(FrameTest, TheRightClickMenusOfThePanesOfferTheirCommands)
{
    Build();
    const auto texts = [](const QMenu& menu) {
        std::vector<std::string> result;
        for (const QAction* action : menu.actions())
            result.push_back(FromQ(action->text()));
        return result;
    };
    // The Trash is selected before the menu is built, because the state of the cabinet commands
    // depends on the current row.
    TListBoxFCTB& tree = Cabinets().GetTree();
    for (int row = 0; row < tree.GetCount(); ++row)
        if (tree.GetCabinetAt(row)->GetCode() == kTrashCode)
            tree.SelectRow(row);
    std::unique_ptr<QMenu> menu(Cabinets().SpeedMenu().BuildMenu(nullptr));
    EXPECT_THAT(texts(*menu), testing::ElementsAre("Zoom", "Show Buttons", "Filing Cabinet"));
    // Entry 2 is the "Filing Cabinet" sub-menu, whose entry 3 is the remove command checked below.
    const QMenu* cabinet = menu->actions()[2]->menu();
    ASSERT_NE(cabinet, nullptr);
    EXPECT_THAT(texts(*cabinet), testing::ElementsAre("New Filing Cabinet", "New Sub Filing Cabinet",
                                                      "Filing Cabinet Properties", "Remove Filing Cabinet"));
    EXPECT_TRUE(cabinet->actions()[0]->isEnabled());
    EXPECT_FALSE(cabinet->actions()[3]->isEnabled()) << "the Trash is not removed";

    std::unique_ptr<QMenu> listMenu(List().SpeedMenu().BuildMenu(nullptr));
    const std::vector<std::string> listTexts = texts(*listMenu);
    // Stops the test here if the menu is shorter, before the entries are read by index.
    ASSERT_EQ(listTexts.size(), 6U);
    EXPECT_EQ(listTexts[2], "Print");
    EXPECT_EQ(listTexts[4], "Show Buttons");
}

TEST_F(FrameTest, TheCabinetPaneAddsAndChangesOnlyTheUsersCabinets)
{
    Build();
    TFCListWin& pane = Cabinets();
    TListBoxFCTB& tree = pane.GetTree();
    // Asks the pane itself for the command, so the answer does not depend on which widget has the
    // focus.
    const auto enabled = [&pane](Command id) { return pane.FindCommand(id)->Query().enabled; };
    const auto select = [&tree](std::string_view code) {
        for (int row = 0; row < tree.GetCount(); ++row)
            if (tree.GetCabinetAt(row)->GetCode() == code)
                tree.SelectRow(row);
    };
    select(kTrashCode);
    EXPECT_FALSE(enabled(Command::NewSubCabinet)) << "the Trash takes no children";
    EXPECT_FALSE(enabled(Command::CabinetProperties));
    EXPECT_FALSE(enabled(Command::RemoveCabinet));
    EXPECT_TRUE(enabled(Command::NewCabinet));

    // Has to be arranged before the command runs, since Run does not return until the dialog is
    // closed.
    WhenModal([](QWidget& shown) {
        Retype(shown, TFCDlg::IdName, "Projects");
        Find<QPushButton>(shown, IdOk).click();
    });
    ASSERT_TRUE(pane.FindCommand(Command::NewCabinet)->Run());
    const TFilingCabinet* added = tree.GetCabinetAt(tree.GetCurrentRow());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetName(), "Projects") << "the new cabinet is the current row";
    EXPECT_TRUE(enabled(Command::CabinetProperties));
    EXPECT_TRUE(enabled(Command::RemoveCabinet));
    // The frame is still open at this point, so the cabinet is written when it is added and not
    // only on closing.
    EXPECT_NE(ReadFile(skein_.GetDataDirectory() / "fc.dat").find("Projects"), std::string::npos) << "saved";
}

TEST_F(FrameTest, AHiddenFrameKeepsTheStatusBarSetting)
{
    Build();
    // Qt reports a child of a hidden window as not visible, so visibility alone cannot tell
    // whether the user switched the bar off.
    frame_->hide();
    frame_->close();
    EXPECT_EQ(TQuilletConfig::GetInt("Show", "StatusBar", 0), 1) << "a status bar hidden with its frame is still on";
}

TEST_F(FrameTest, ThePanesComeBackAsTheyWereLaidOut)
{
    Build();
    EXPECT_EQ(frame_->SaveLayout(), "1 33 33 0") << "the built-in layout";
    frame_->RestoreLayout("3 40 25 1");
    EXPECT_EQ(frame_->SaveLayout(), "3 40 25 1");
    // An empty text, a first number out of range, a letter in place of a number and a text with
    // too few fields are each refused as a whole, and none of their values is applied.
    for (const char* damaged : {"", "4 40 25 1", "2 x 25 1", "2 40"})
        frame_->RestoreLayout(damaged);
    EXPECT_EQ(frame_->SaveLayout(), "3 40 25 1") << "a damaged text changes nothing";
    // Closing stores the layout, and the reset destroys the old frame before the new one reads it
    // back.
    frame_->close();
    frame_.reset();
    Build();
    EXPECT_EQ(frame_->SaveLayout(), "3 40 25 1");
}

TEST_F(FrameTest, ClosingSavesTheLayout)
{
    Build();
    frame_->resize(900, 600);
    // The command toggles a bar that starts switched on, so closing has to store 0.
    ASSERT_TRUE(DispatchCommand(Command::StatusBar, frame_.get()));
    frame_->close();
    // The default given here is 1, so a missing entry fails the check instead of passing for a
    // stored 0.
    EXPECT_EQ(TQuilletConfig::GetInt("Show", "StatusBar", 1), 0);
    EXPECT_THAT(TQuilletConfig::GetString("Windows", TFCBrowseChild::kPlacementKey), testing::Not(IsEmpty()));
    EXPECT_THAT(TQuilletConfig::GetString("FCWinTools3", "Messages"), testing::StartsWith("1 "));
    EXPECT_THAT(TQuilletConfig::GetString("ColWidths", TFCBrowseChild::kColumnWidthsKey),
                testing::StartsWith("19 21 "));
}

TEST_F(FrameTest, SendingWithAnEmptyOutBoxSaysSoAndStartsNothing)
{
    Append("Read me");
    Build();
    for (const Command send : {Command::SendMail, Command::SendToMailBox}) {
        // Clears the pane each time, so the text left by the first command cannot satisfy the
        // check for the second.
        GetStatusPane(1)->clear();
        ASSERT_TRUE(DispatchCommand(send, frame_.get())) << static_cast<int>(send);
        EXPECT_EQ(GetStatusPane(1)->text().toStdString(), "No mail to send!");
        EXPECT_TRUE(QueryCommand(Command::SendMail, frame_.get()).enabled) << "a send session was left running";
    }
}

TEST_F(FrameTest, MailIsNotFetchedWhileThePendingHeadersAreOpen)
{
    Build();
    // Opens the window and checks that its command is disabled while it stands, so a second list
    // cannot be opened.
    const auto openPending = [this] {
        EXPECT_TRUE(DispatchCommand(Command::PendingHeaders, frame_.get()));
        QApplication::processEvents();
        EXPECT_NE(TViewHeaderList::GetOpen(), nullptr);
        EXPECT_FALSE(QueryCommand(Command::PendingHeaders, frame_.get()).enabled) << "one window at a time";
    };
    const auto checkMail = [this] {
        ASSERT_TRUE(DispatchCommand(Command::CheckMail, frame_.get()));
        QApplication::processEvents();
        // No session starts whichever answer is given: No keeps the list open, Yes closes it, and
        // the mail is fetched only when the command is given again.
        EXPECT_EQ(qlGetMail::GetRunning(), nullptr) << "the check waits for the next command";
    };
    openPending();
    prompter_.WillAnswer(Answer::No);
    checkMail();
    EXPECT_NE(TViewHeaderList::GetOpen(), nullptr);
    prompter_.WillAnswer(Answer::Yes);
    checkMail();
    EXPECT_EQ(TViewHeaderList::GetOpen(), nullptr);
    // Taking the texts also empties them, so the check at the end sees only prompts from the
    // command line case.
    EXPECT_THAT(prompter_.TakeTexts(), testing::Each(testing::StartsWith("Pending Message Headers List is open.")));

    // Asked on the command line to close the list, the check asks nothing.
    openPending();
    GetCommandLineArgs().closePending = true;
    checkMail();
    // Put back at once, because the arguments are shared with every later test in the process.
    GetCommandLineArgs().closePending = false;
    EXPECT_EQ(TViewHeaderList::GetOpen(), nullptr);
    EXPECT_THAT(prompter_.TakeTexts(), IsEmpty());
}

// The panes follow each other as cabinets, message list, message. The walk starts at the last one,
// so the first step in each direction has to wrap round.
TEST_F(FrameTest, TabWalksThePanesRoundInBothDirections)
{
    Build();
    TSplitWindow& split = frame_->GetSplitWindow();
    ASSERT_TRUE(DispatchCommand(Command::FocusMessagePane, frame_.get()));
    EXPECT_EQ(split.GetActivePaneIndex(), TSkeinSDIFrame::MessagePane);
    ASSERT_TRUE(DispatchCommand(Command::NextPane, frame_.get()));
    EXPECT_EQ(split.GetActivePaneIndex(), TSkeinSDIFrame::CabinetPane) << "after the last pane comes the first";
    ASSERT_TRUE(DispatchCommand(Command::PreviousPane, frame_.get()));
    EXPECT_EQ(split.GetActivePaneIndex(), TSkeinSDIFrame::MessagePane) << "before the first pane comes the last";
    ASSERT_TRUE(DispatchCommand(Command::PreviousPane, frame_.get()));
    EXPECT_EQ(split.GetActivePaneIndex(), TSkeinSDIFrame::MessageListPane);
}

TEST_F(FrameTest, AMessageShownInAMinimisedFrameStaysUnreadUntilTheFrameIsSeen)
{
    Build();
    frame_->showMinimized();
    // Lets the window take in its minimised state before a message is shown in it.
    QApplication::processEvents();
    const int32_t record = Append("Unseen");
    auto* pane = frame_->findChild<TMessDlg*>();
    ASSERT_NE(pane, nullptr);
    pane->ShowMessage(record);
    QApplication::processEvents();
    // Go returns 0 when it reaches the record, and GetRead then answers for that record.
    ASSERT_EQ(Mess().Go(record), 0);
    EXPECT_FALSE(Mess().GetRead()) << "a message nobody could see was marked read";

    frame_->showNormal();
    // Handling one event can post others, so several passes give the restored window time to mark
    // the message.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The table is placed again, since the panes may have moved it while the events ran.
    ASSERT_EQ(Mess().Go(record), 0);
    EXPECT_TRUE(Mess().GetRead());
}

} // namespace
} // namespace quillet
