/*
 * Checks dockable tool bars in a real QMainWindow: how a placement is read from text, applied when
 * a bar enters the harbour and written back when the frame closes. Tests seed the configuration
 * first, then call Build and AddBar, since a saved entry has to exist before the bar that should
 * pick it up. The fixture keeps the frame, the harbour and the scratch home together, so after
 * closing the frame a test reads the same section to see what was saved. Later tests cover the
 * dialog that shows and hides bars, docking beside a split window, and messages dropped on a
 * button.
 */
#include "fhtool/ui/split_window.h"
#include "fhtool/ui/status_panes.h"
#include "fhtool/ui/tool_bars.h"
#include "fhtool/ui/vdraglistbox2.h"
#include "services/config.h"
#include "services/shell_state.h"
#include "services/ui/command_actions.h"
#include "services/ui/command_table.h"
#include "support/scratch.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <gmock/gmock.h>

namespace quillet {
namespace {

// AddBar puts these ids on its buttons; the drop test later finds the kPrint and kFind buttons
// again through their actions in TCommandActions.
constexpr Command kGetMail = static_cast<Command>(7001);
constexpr Command kPrint = static_cast<Command>(24337);
constexpr Command kFind = static_cast<Command>(7020);

constexpr std::string_view kSection = "FCWinTools3";

/// A frame with a harbour; the placements live in a scratch data directory.
class ToolBars : public testing::Test {
protected:
    // The flag outlives a single test, so it is reset here, where even a test that returned early
    // from a failed assertion passes through.
    ~ToolBars() override { IgnoreToolBarPlacement = false; }

    void Build()
    {
        frame = std::make_unique<QMainWindow>();
        frame->setCentralWidget(new QTextEdit);
        frame->resize(640, 400);
        harbour = new TMemHarbor(*frame);
        frame->show();
        QApplication::setActiveWindow(frame.get());
        // A failed ASSERT returns from Build only. The calling test still runs on, with frame and
        // harbour already set.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    // The location is only a default: a readable saved placement under the key wins unless
    // IgnoreToolBarPlacement is set. The key is passed twice, so the saved entry and the text
    // listed in the dialog are the same word.
    TMemDockableControlBar* AddBar(std::string_view key, DockLocation location = DockLocation::Top)
    {
        auto* bar = new TDTDockableControlBar(kSection, key, frame.get(), key);
        const TMenuItem items[] = {{kGetMail, "Get Mail", {}, "mail-receive"},
                                   {kPrint, "Print", {}, "document-print"},
                                   {},
                                   {kFind, "Find", {}, "edit-find"}};
        AddToolItems(*bar, items);
        harbour->Insert(bar, location);
        return bar;
    }

    std::string Saved(std::string_view key) const { return TQuilletConfig::GetString(kSection, key); }

    // Declared first, so it is destroyed last: the scratch directory is still there while the
    // frame goes away.
    TScratchHome home;
    std::unique_ptr<QMainWindow> frame;
    TMemHarbor* harbour = nullptr;
};

// The numbers are location, x, y, width, height and the shown flag. Blanks around them are
// accepted and ToText drops them. The refused texts are an empty one, one with five numbers,
// locations 7 and -1 outside the range, and a word in place of the location.
TEST(BarPlacement, TheTextHoldsSixNumbers)
{
    const auto read = TBarPlacement::Parse("  0 120 80 200 30 1 ");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->location, DockLocation::Floating);
    EXPECT_EQ(read->position, QPoint(120, 80));
    EXPECT_EQ(read->size, QSize(200, 30));
    EXPECT_TRUE(read->shown);
    EXPECT_EQ(read->ToText(), "0 120 80 200 30 1");
    for (const char* bad : {"", "1 0 42 300 28", "7 0 0 10 10 1", "-1 0 0 10 10 1", "top 0 0 10 10 1"})
        EXPECT_FALSE(TBarPlacement::Parse(bad)) << bad;
}

// An absent entry (Edit), a blank one (Find) and an unreadable one (Online) all count as no
// placement. Left differs from AddBar's own default, so the result shows that the argument was
// followed.
TEST_F(ToolBars, WithoutASavedPlacementABarDocksAtItsDefaultPlaceShown)
{
    TQuilletConfig::WriteString(kSection, "Find", "   ");
    TQuilletConfig::WriteString(kSection, "Online", "not a placement");
    Build();
    for (const char* key : {"Edit", "Find", "Online"}) {
        TMemDockableControlBar* bar = AddBar(key, DockLocation::Left);
        EXPECT_FALSE(bar->HasPlacement()) << key;
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(frame->toolBarArea(bar), Qt::LeftToolBarArea);
    }
}

// The first number picks the place: 2 is the bottom, 0 floating, 1 the top. Online ends in 0, so
// it comes back hidden, and a hidden bar does not count as docked.
TEST_F(ToolBars, ABarComesBackWhereItWasAndIsSavedWhenTheFrameCloses)
{
    TQuilletConfig::WriteString(kSection, "Edit", "2 0 0 300 28 1");
    TQuilletConfig::WriteString(kSection, "Find", "0 120 80 200 30 1");
    TQuilletConfig::WriteString(kSection, "Online", "1 0 0 300 28 0");
    Build();
    TMemDockableControlBar* edit = AddBar("Edit");
    TMemDockableControlBar* find = AddBar("Find");
    TMemDockableControlBar* online = AddBar("Online");
    EXPECT_EQ(frame->toolBarArea(edit), Qt::BottomToolBarArea);
    EXPECT_TRUE(find->isFloating());
    EXPECT_EQ(find->frameGeometry().topLeft(), QPoint(120, 80));
    // Width and height are each raised separately to the minimum size hint, so 200 by 30 holds
    // only where the buttons fit.
    EXPECT_EQ(find->size(), QSize(200, 30).expandedTo(find->minimumSizeHint())) << "no smaller than its buttons";
    EXPECT_FALSE(online->isVisible());
    EXPECT_FALSE(online->IsDocked());
    Snapshot(*frame, "tool-bars");

    frame->close();
    // Only the parts that layout cannot change are compared. Find's height is left out because it
    // may have grown, and Online keeps both its location 1 and its flag 0.
    EXPECT_THAT(Saved("Edit"), testing::StartsWith("2 "));
    EXPECT_THAT(Saved("Find"), testing::StartsWith("0 120 80 200 "));
    EXPECT_THAT(Saved("Online"), testing::StartsWith("1 "));
    EXPECT_THAT(Saved("Online"), testing::EndsWith(" 0"));
}

// Rows are told apart by the saved y. Edit and Find both have 19, and Find starts at x 140 where
// Edit's width of 140 ends. Online has 56, which is 19 plus the height 37, so a break belongs
// before Online and none before Find.
TEST_F(ToolBars, BarsRememberedOnOneRowComeBackOnOneRow)
{
    // A frame builds its bars either before it is shown or as it is shown; neither has laid them out yet.
    for (const bool shownFirst : {false, true}) {
        TQuilletConfig::WriteString(kSection, "Edit", "1 0 19 140 37 1");
        TQuilletConfig::WriteString(kSection, "Find", "1 140 19 78 37 1");
        TQuilletConfig::WriteString(kSection, "Online", "1 0 56 109 37 1");
        // The frame is set up by hand because Build would show it before the bars are added, which
        // is only one of the two cases.
        frame = std::make_unique<QMainWindow>();
        frame->setCentralWidget(new QTextEdit);
        harbour = new TMemHarbor(*frame);
        if (shownFirst)
            frame->show();
        AddBar("Edit");
        TMemDockableControlBar* find = AddBar("Find");
        TMemDockableControlBar* online = AddBar("Online");
        EXPECT_FALSE(frame->toolBarBreak(find)) << shownFirst;
        EXPECT_TRUE(frame->toolBarBreak(online)) << shownFirst;
    }
}

// The entry is still read, so HasPlacement is true, but it is not applied. Closing then replaces
// the saved location 2 with the default 1.
TEST_F(ToolBars, IgnoringPlacementsDocksAtTheDefaultsButStillSaves)
{
    TQuilletConfig::WriteString(kSection, "Edit", "2 0 0 300 28 1");
    IgnoreToolBarPlacement = true;
    Build();
    TMemDockableControlBar* edit = AddBar("Edit");
    EXPECT_TRUE(edit->HasPlacement());
    EXPECT_EQ(frame->toolBarArea(edit), Qt::TopToolBarArea);
    frame->close();
    EXPECT_THAT(Saved("Edit"), testing::StartsWith("1 "));
}

// The whole text is compared, not just its start, because closing a minimised frame must leave the
// entry untouched.
TEST_F(ToolBars, AMinimisedFrameKeepsTheLastSavedPlacements)
{
    TQuilletConfig::WriteString(kSection, "Edit", "2 0 0 300 28 1");
    Build();
    AddBar("Edit");
    frame->showMinimized();
    frame->setWindowState(Qt::WindowMinimized);
    frame->close();
    EXPECT_EQ(Saved("Edit"), "2 0 0 300 28 1");
}

TEST_F(ToolBars, TheDialogShowsAndHidesBars)
{
    TQuilletConfig::WriteString(kSection, "Online", "1 0 0 300 28 0");
    Build();
    TMemDockableControlBar* edit = AddBar("Edit");
    TMemDockableControlBar* online = AddBar("Online");
    // Cancel has to come first: it changes nothing, so the second round finds the same check
    // marks, and the same keys followed by Ok swap the two bars.
    for (const bool ok : {false, true}) {
        // The handler is set up before ShowToolBarDialog, because the next statement after that
        // call already expects the dialog to be finished.
        WhenModal([ok](QWidget& dialog) {
            auto* list = dialog.findChild<QListWidget*>("bars");
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(list->item(0)->text(), "Edit");
            EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
            EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
            Snapshot(dialog, "tool-bar-dialog");
            QTest::keyClick(list, Qt::Key_Space);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Space);
            auto* box = dialog.findChild<QDialogButtonBox*>();
            QTest::mouseClick(box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        ShowToolBarDialog(*harbour);
        EXPECT_EQ(edit->isVisible(), !ok);
        EXPECT_EQ(online->isVisible(), ok);
    }
    EXPECT_TRUE(online->IsDocked());
    EXPECT_FALSE(edit->IsShown());
    frame->close();
    EXPECT_THAT(Saved("Edit"), testing::EndsWith(" 0"));
}

TEST_F(ToolBars, BarsDockBesideTheSplitWindowOfTheFrame)
{
    Build();
    auto* split = new TSplitWindow(frame.get(), true, 33, 33);
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    for (const char* name : {"InBox", "OutBox", "Sent", "Trash", "Spam", "All"})
        new QTreeWidgetItem(tree, {name});
    auto* list = new QTreeWidget;
    list->setHeaderLabels({"From", "Subject", "Received"});
    new QTreeWidgetItem(list, {"Ada Lovelace", "Notes on the engine", "12/10/1843"});
    auto* view = new QTextEdit;
    view->setPlainText("Dear Charles,\n\nThe notes are done.");
    split->AddPane(tree, "Cabinets");
    split->AddPane(list, "Messages");
    split->AddPane(view, "Current Message");
    frame->setCentralWidget(split);
    AddStatusPanes(*frame->statusBar());
    // SetStatusPane0Text has no status bar argument, so the bar is registered before the text is
    // set.
    SetMainStatusBar(frame->statusBar());
    SetStatusPane0Text("Checking mail");
    TMemDockableControlBar* edit = AddBar("Edit");
    TMemDockableControlBar* online = AddBar("Online");
    harbour->Insert(new TMemDockableControlBar(kSection, "Find", frame.get(), "Find"), DockLocation::Top,
                    DockRelation::Below, online);
    frame->resize(800, 500);
    // Lets the event loop run once, so that the positions read below reflect the resize.
    QTest::qWait(1);
    EXPECT_EQ(frame->toolBarArea(edit), Qt::TopToolBarArea);
    EXPECT_EQ(edit->y(), online->y()) << "one row";
    // QRect::bottom is the last pixel row inside the rectangle, so the split window may start
    // right below the bar.
    EXPECT_GE(split->geometry().top(), edit->geometry().bottom());
    EXPECT_EQ(split->GetVisiblePaneCount(), 3);
    Snapshot(*frame, "frame");
    // The registered pointer would otherwise outlive the frame that owns the status bar.
    SetMainStatusBar(nullptr);
}

// A window that can run commands and notes each one it ran. It holds the vector by reference, so
// the vector must outlive it.
class TMessageList : public QWidget, public TCommandTarget {
public:
    explicit TMessageList(std::vector<Command>& ran)
    {
        for (const Command id : {kPrint, kFind})
            commands_.Add(id, [&ran, id] { ran.push_back(id); });
    }
};

TEST_F(ToolBars, MessagesDroppedOnADropTargetRunItsCommandInTheirWindow)
{
    Build();
    // The cast is valid because AddBar creates this derived type for every bar.
    auto* bar = static_cast<TDTDockableControlBar*>(AddBar("Messages"));
    bar->AddDropTarget(kPrint);
    std::vector<Command> ran;
    TMessageList list(ran);
    // The point is in the bar's own coordinates. It works only for a command that has a button on
    // this bar, since widgetForAction otherwise returns null.
    const auto centre = [bar](Command id) {
        return bar->widgetForAction(TCommandActions::Get().Action(id))->geometry().center();
    };
    EXPECT_EQ(bar->DropTargetAt(centre(kPrint)), kPrint);
    EXPECT_EQ(bar->DropTargetAt(centre(kFind)), Command::None);

    // The format is right, but plain QMimeData names no window, so even the drop on kPrint is
    // refused and nothing runs.
    QMimeData data;
    data.setData(kMessageDragMimeType, "17 18");
    for (const Command id : {kFind, kPrint}) {
        // A drop reaches a widget only after it was entered.
        QDragEnterEvent enter(centre(id), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &enter);
        EXPECT_FALSE(enter.isAccepted());
        QDropEvent drop(centre(id), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &drop);
        EXPECT_EQ(drop.isAccepted(), false) << "a drop from no window of the program is refused";
    }
    EXPECT_TRUE(ran.empty());

    EXPECT_FALSE(bar->DropMessages(centre(kFind), &list)) << "a plain button takes no messages";
    EXPECT_TRUE(bar->DropMessages(centre(kPrint), &list));
    EXPECT_THAT(ran, testing::ElementsAre(kPrint));

    // A list box that drags on its own sends events without a source; its data names the window.
    const TMessageDragData fromList(&list, {17, 18});
    QDragEnterEvent enter(centre(kPrint), Qt::MoveAction, &fromList, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(centre(kPrint), Qt::MoveAction, &fromList, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The second entry comes from the drop event, the first from the direct DropMessages call.
    EXPECT_THAT(ran, testing::ElementsAre(kPrint, kPrint));
}

} // namespace
} // namespace quillet
