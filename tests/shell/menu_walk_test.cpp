#include "msgwin/edit_menu.h"
#include "msgwin/editor_fixture.h"
#include "msgwin/mess_dlg.h"
#include "services/ui/command_actions.h"
#include "services/ui/command_table.h"
#include "shell/browse_child.h"
#include "shell/frame.h"
#include "shell/frame_menu.h"
#include "shell/mess_list_source.h"
#include "shell/mess_list_win.h"
#include "shell/panes.h"
#include "shell/shown_frame.h"
#include "store/mess_cache.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <vector>

// Every entry of a menu, every tool-bar button and every key of the main window, the search window and the editor
// reaches a handler
// through the router, from the window part that has the focus. The few that the program leaves without an action
// are named below, each with its reason.

namespace quillet {
namespace {

/// An entry that has no action in that window.
struct TUnhandled {
    Command id;
    const char* reason;
};

constexpr TUnhandled kMainWindowUnhandled[] = {
    {Command::EditUndo, "the panes of the main window show their text read-only: there is nothing to undo"},
    {Command::EditCut, "nothing can be cut from a read-only pane; Copy copies"},
    {Command::EditPaste, "no pane of the main window takes text"},
    {Command::EditDelete, "a message is deleted with Delete in the Message menu, not as text"},
    {Command::EditClearAll, "no pane of the main window has text to clear"},
};

/// The search window shows the same panes, and has the main window's Edit tool bar.
constexpr TUnhandled kSearchWindowUnhandled[] = {
    {Command::EditUndo, "the search window's panes show their text read-only: there is nothing to undo"},
    {Command::EditCut, "nothing can be cut from a read-only pane; Copy copies"},
    {Command::EditPaste, "no pane of the search window takes text"},
};

constexpr TUnhandled kEditorUnhandled[] = {
    {Command::FrameFormat, "the editor leaves the Frame entry of its Format menu without a handler"},
};

/// Where a command is offered: its menu path, its tool bar, or its key.
using TOffers = std::map<Command, std::vector<std::string>>;

std::string Label(const QAction& action)
{
    return action.property("tableText").toString().toStdString();
}

void AddActions(TOffers& offers, const QList<QAction*>& actions, const std::string& where)
{
    for (QAction* action : actions) {
        if (QMenu* menu = action->menu()) {
            AddActions(offers, menu->actions(), where + " > " + action->text().toStdString());
            continue;
        }
        const QVariant id = action->property(kCommandProperty);
        if (id.isValid())
            offers[static_cast<Command>(id.toInt())].push_back(where + " > " + Label(*action));
    }
}

/// The commands of a window's real menu bar, its tool bars and the actions it holds for keys.
TOffers OffersOf(QWidget& window)
{
    TOffers offers;
    if (auto* bar = window.findChild<QMenuBar*>())
        AddActions(offers, bar->actions(), "menu");
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        AddActions(offers, bar->actions(), "tool bar " + bar->windowTitle().toStdString());
    AddActions(offers, window.actions(), "keys");
    return offers;
}

template <class Key>
void AddKeys(TOffers& offers, std::span<const Key> keys)
{
    for (const Key& key : keys)
        offers[key.id].push_back("key " + std::string(key.key));
}

const TUnhandled* FindUnhandled(std::span<const TUnhandled> unhandled, Command id)
{
    const auto found = std::ranges::find(unhandled, id, &TUnhandled::id);
    return found == unhandled.end() ? nullptr : &*found;
}

/// Gives each place the focus in turn and asks the router which commands the focused widget or its parents
/// answer there. A command is handled when one place answers it.
std::vector<Command> AnsweredFromFocus(QWidget& window, std::span<QWidget* const> places, const TOffers& offers)
{
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    std::vector<Command> answered;
    for (QWidget* place : places) {
        place->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(GetCommandFocus(), place) << place->objectName().toStdString();
        for (const auto& [id, where] : offers) {
            if (FindCommand(id) != nullptr)
                answered.push_back(id);
        }
    }
    return answered;
}

void ExpectEveryEntryHandled(const TOffers& offers, const std::vector<Command>& answered,
                             std::span<const TUnhandled> unhandled)
{
    for (const auto& [id, where] : offers) {
        const bool handled = std::ranges::find(answered, id) != answered.end();
        if (const TUnhandled* exception = FindUnhandled(unhandled, id))
            EXPECT_FALSE(handled) << where.front() << " is named as unhandled (" << exception->reason
                                  << ") but has a handler";
        else
            EXPECT_TRUE(handled) << where.front() << " (command " << static_cast<int>(id) << ") has no handler";
    }
}

class MenuWalkTest : public EditorTest {
protected:
    MenuWalkTest() { ConnectMessListCache(); }
    ~MenuWalkTest() override { TMessListCache::Get().Flush(); }

    TSkeinSDIFrame& Frame()
    {
        if (!frame_)
            frame_ = ShowFrame(skein_, false);
        return *frame_;
    }

    std::unique_ptr<TSkeinSDIFrame> frame_;
};

TEST_F(MenuWalkTest, EveryEntryOfTheMainWindowHasAHandler)
{
    AddIncoming("Lunch on Friday?", "bob@example.org");
    TSkeinSDIFrame& frame = Frame();
    TOffers offers = OffersOf(frame);
    AddKeys(offers, GetExtraKeys());
    for (const TMenuItem& item : GetTaskBarMenu()) {
        if (item.id != Command::None)
            offers[item.id].push_back("task bar > " + std::string(item.text));
    }
    // The walk finds the whole menu: File's sub-menus, the Message menu's last entry, and a tool bar.
    EXPECT_TRUE(offers.contains(Command::ImportMessages));
    EXPECT_TRUE(offers.contains(Command::CabinetProperties));
    EXPECT_TRUE(offers.contains(Command::HelpContext));

    QWidget* const places[] = {&frame.findChild<TFCListWin*>()->GetTree(), &frame.findChild<TMessListWin*>()->GetList(),
                               dynamic_cast<QWidget*>(frame.findChild<TMessDlg*>()->GetCurrentViewer())};
    ExpectEveryEntryHandled(offers, AnsweredFromFocus(frame, places, offers), kMainWindowUnhandled);
}

TEST_F(MenuWalkTest, EveryEntryOfTheSearchWindowHasAHandler)
{
    const int32_t found = AddIncoming("Lunch on Friday?", "bob@example.org");
    Frame();
    auto* rows = new TVDBMessArray(Mess());
    rows->AddRecord(found);
    auto* results = new TCabinetBrowseChild(nullptr, skein_, rows, "Search Results");
    results->setAttribute(Qt::WA_DeleteOnClose);
    results->show();
    QApplication::processEvents();
    TOffers offers = OffersOf(*results);
    EXPECT_TRUE(offers.contains(Command::Export));

    QWidget* const places[] = {&results->GetMessageList()->GetList(),
                               dynamic_cast<QWidget*>(results->GetMessagePane()->GetCurrentViewer())};
    ExpectEveryEntryHandled(offers, AnsweredFromFocus(*results, places, offers), kSearchWindowUnhandled);
    results->close();
    QApplication::processEvents();
}

TEST_F(MenuWalkTest, EveryEntryOfTheEditorHasAHandler)
{
    Frame();
    TEMailEditDlg& editor = Edit(-1, -1);
    QWidget& window = *editor.window();
    TOffers offers = OffersOf(window);
    AddKeys(offers, GetEditExtraKeys());
    EXPECT_TRUE(offers.contains(Command::InsertFile));
    EXPECT_TRUE(offers.contains(Command::HelpAbout));

    QWidget* const places[] = {editor.GetTextControl()};
    ExpectEveryEntryHandled(offers, AnsweredFromFocus(window, places, offers), kEditorUnhandled);
}

} // namespace
} // namespace quillet
