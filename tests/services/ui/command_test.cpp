/*
 * Drives commands by focus, keys, menus and right clicks, and checks which handler runs and how
 * the matching action shows. A command goes to the focused widget first and then up through its
 * parents; menus keep to the window they belong to even when the focus is elsewhere. All but the
 * last test start from a fixture with one window, two panels and the focus in the left one; many
 * handlers append to a shared list, whose order is then compared. The last test covers the choice
 * of icon theme.
 */
#include "services/ui/command_actions.h"
#include "services/ui/command_table.h"
#include "services/ui/icons.h"
#include "services/ui/speed_menu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gmock/gmock.h>

namespace quillet {
namespace {

constexpr Command kCopy = static_cast<Command>(24323);
constexpr Command kDelete = static_cast<Command>(24340);
constexpr Command kFind = static_cast<Command>(24341);
constexpr Command kWrap = static_cast<Command>(24342);

/// A panel with an edit line inside a window; both answer commands.
class TPanel : public QWidget, public TCommandTarget {
public:
    explicit TPanel(QWidget* parent) : QWidget(parent), edit(new QLineEdit(this))
    {
        (new QVBoxLayout(this))->addWidget(edit);
    }
    TCommandTable& Commands() { return commands_; }

    QLineEdit* edit;
};

// Holds two panels side by side, which gives a test three places to register a command: the
// focused panel, its neighbour and the window above both.
class TWindow : public QWidget, public TCommandTarget {
public:
    TWindow() : left(new TPanel(this)), right(new TPanel(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(left);
        layout->addWidget(right);
    }
    TCommandTable& Commands() { return commands_; }

    TPanel* left;
    TPanel* right;
};

class CommandRouting : public testing::Test {
protected:
    // The window has to be active before setFocus() gives the application a focus widget. The wait
    // uses EXPECT because ASSERT macros return from the function and cannot stand in a
    // constructor.
    CommandRouting()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        window.left->edit->setFocus();
    }

    TWindow window;
    std::vector<std::string> ran;
};

TEST_F(CommandRouting, TheFocusedWindowAnswersBeforeItsParentsAndNeighboursAreNotAsked)
{
    window.Commands().Add(kCopy, [this] { ran.push_back("window copy"); });
    window.Commands().Add(kDelete, [this] { ran.push_back("window delete"); });
    window.left->Commands().Add(kCopy, [this] { ran.push_back("left copy"); });
    window.right->Commands().Add(kFind, [this] { ran.push_back("right find"); });

    // With the focus on the left, copy stops at the left panel, delete climbs to the window, and
    // find is known only to the right panel and so stays unanswered. With the focus on the right,
    // find is answered there and copy climbs to the window.
    EXPECT_TRUE(DispatchCommand(kCopy));
    EXPECT_TRUE(DispatchCommand(kDelete));
    EXPECT_FALSE(DispatchCommand(kFind));
    window.right->edit->setFocus();
    EXPECT_TRUE(DispatchCommand(kFind));
    EXPECT_TRUE(DispatchCommand(kCopy));
    EXPECT_THAT(ran, testing::ElementsAre("left copy", "window delete", "right find", "window copy"));
}

TEST_F(CommandRouting, EnablersDecideWhetherTheCommandRunsAndHowItShows)
{
    bool selection = false;
    bool wrapped = true;
    window.left->Commands().Add(kDelete, [this] { ran.push_back("delete"); }).EnabledIf([&] { return selection; });
    window.left->Commands().Add(kWrap, [&] { wrapped = !wrapped; }).CheckedIf([&] { return wrapped; });

    EXPECT_FALSE(QueryCommand(kDelete).enabled);
    EXPECT_FALSE(DispatchCommand(kDelete));
    selection = true;
    EXPECT_TRUE(QueryCommand(kDelete).enabled);
    EXPECT_TRUE(DispatchCommand(kDelete));
    EXPECT_THAT(ran, testing::ElementsAre("delete"));

    EXPECT_EQ(QueryCommand(kWrap).checked, true);
    EXPECT_TRUE(DispatchCommand(kWrap));
    EXPECT_EQ(QueryCommand(kWrap).checked, false);
    EXPECT_FALSE(QueryCommand(kFind).enabled) << "a command that no window answers is disabled";
}

TEST_F(CommandRouting, OneActionPerCommandFollowsTheFocusAndItsKeysRunIt)
{
    window.left->Commands().Add(kCopy, [this] { ran.push_back("left"); });
    window.right->Commands().Add(kCopy, [this] { ran.push_back("right"); }).EnabledIf([] { return false; });
    const TMenuItem items[] = {{kCopy, "&Copy", "Ctrl+Shift+K", "edit-copy"}};
    AddShortcuts(window, items);
    QAction* action = TCommandActions::Get().Action(kCopy);
    EXPECT_EQ(action, TCommandActions::Get().Action(items[0])) << "one action for the id";
    EXPECT_EQ(action->text(), "&Copy");

    QTest::keyClick(window.left->edit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_THAT(ran, testing::ElementsAre("left"));

    window.right->edit->setFocus();
    // This update is asked for directly; the switch back to the left panel below relies on the
    // event loop to bring it.
    TCommandActions::Get().UpdateAll();
    EXPECT_FALSE(action->isEnabled());
    window.left->edit->setFocus();
    QTest::qWait(1); // the update that a change of focus asks for
    EXPECT_TRUE(action->isEnabled());
}

TEST_F(CommandRouting, MenusFromTablesShowTheStatesOfTheirCommandsWhenTheyOpen)
{
    bool wrapped = false;
    window.left->Commands().Add(kWrap, [&] { wrapped = !wrapped; }).CheckedIf([&] { return wrapped; });
    window.left->Commands().Add(kFind, [] {}).Updates([](TCommandState& state) { state.text = "Find Again"; });
    // The empty entry becomes a separator and still takes an index: Wrap is 0, the separator 1,
    // Find 2 and Delete 3. No window answers Delete, so it must come out disabled.
    const TMenuItem items[] = {{kWrap, "&Wrap"}, {}, {kFind, "&Find"}, {kDelete, "&Delete"}};
    QMenu menu;
    AddMenuItems(menu, items);
    ASSERT_EQ(menu.actions().size(), 4);
    EXPECT_TRUE(menu.actions()[1]->isSeparator());

    wrapped = true;
    // The flag changed after the menu was filled, so the check mark can only be right if the
    // signal makes the menu ask again. Emitting it by hand does this without opening a popup.
    Q_EMIT menu.aboutToShow();
    EXPECT_TRUE(menu.actions()[0]->isChecked());
    EXPECT_EQ(menu.actions()[2]->text(), "Find Again");
    EXPECT_FALSE(menu.actions()[3]->isEnabled());
    menu.actions()[0]->trigger();
    EXPECT_FALSE(wrapped);

    // A desktop that hands the focus to the open menu leaves the command to the window the menu was shown for.
    Q_EMIT menu.aboutToShow();
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(GetCommandFocus(), nullptr);
    // Nothing has the focus now, so a search from the focus would find no handler; wrapped turning
    // from false back to true shows that the left panel was reached all the same.
    menu.actions()[0]->trigger();
    EXPECT_TRUE(wrapped);
}

TEST_F(CommandRouting, AMenuWalkedWithTheKeyboardRunsTheCommandsOfTheWindowBefore)
{
    window.right->Commands().Add(kFind, [this] { ran.push_back("right find"); });
    auto* bar = new QMenuBar(&window);
    window.layout()->setMenuBar(bar);
    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    const TMenuItem items[] = {{kFind, "&Find"}, {kWrap, "&Wrap"}};
    AddMenuItems(*tools, items);
    window.right->edit->setFocus();
    GetCommandFocus();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tools->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tools));
    QTest::keyClick(tools, Qt::Key_Down);
    QTest::qWait(1);
    EXPECT_EQ(GetCommandFocus(), window.right->edit);
    EXPECT_TRUE(tools->actions()[0]->isEnabled()) << "the menu shows the states of the menu bar's window";
    tools->actions()[0]->trigger();
    EXPECT_THAT(ran, testing::ElementsAre("right find"));
    tools->close();
}

TEST_F(CommandRouting, AWindowsAltKeysWinOverMnemonicsOfTheSameLetter)
{
    QMainWindow frame;
    auto* central = new QWidget;
    auto* vcard = new QCheckBox(QStringLiteral("&Attach vCard"), central);
    auto* edit = new QLineEdit(central);
    (new QVBoxLayout(central))->addWidget(edit);
    central->layout()->addWidget(vcard);
    frame.setCentralWidget(central);
    constexpr Command kAttachments = static_cast<Command>(8003);
    constexpr Command kInsertTemplate = static_cast<Command>(8008);
    const TMenuItem message[] = {{kAttachments, "&Attachments", "Alt+A"},
                                 {kInsertTemplate, "Insert Template", "Alt+I"}};
    AddMenuItems(*frame.menuBar()->addMenu(QStringLiteral("&Message")), message);
    frame.menuBar()->addMenu(QStringLiteral("&Insert"));
    auto* target = new TPanel(central);
    target->Commands().Add(kAttachments, [this] { ran.push_back("attachments"); });
    target->Commands().Add(kInsertTemplate, [this] { ran.push_back("template"); });
    central->layout()->addWidget(target);
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    target->edit->setFocus();
    // A shortcut of a disabled action does not fire, so the states are brought up to date for the
    // new focus before the keys are sent.
    TCommandActions::Get().UpdateAll();

    QTest::keyClick(target->edit, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(target->edit, Qt::Key_I, Qt::AltModifier);
    EXPECT_THAT(ran, testing::ElementsAre("attachments", "template"));
    // Had a mnemonic won, the check box would have the focus or the Insert menu would be active.
    EXPECT_FALSE(vcard->hasFocus());
    EXPECT_EQ(frame.menuBar()->activeAction(), nullptr);
}

TEST_F(CommandRouting, AnOpenMenuAndItsSubmenusShowTheStatesOfTheWindowBelowThem)
{
    window.left->Commands().Add(kFind, [] {});
    QMenu menu(&window);
    QMenu* submenu = menu.addMenu("&Rules");
    const TMenuItem items[] = {{kFind, "&Find"}};
    AddMenuItems(*submenu, items);
    menu.popup(window.mapToGlobal(QPoint(0, 0)));
    QTest::qWait(1);
    submenu->popup(window.mapToGlobal(QPoint(20, 20)));
    // The submenu takes the Qt focus for itself, yet the command focus must still be the edit line
    // of the window under both menus.
    submenu->setFocus();
    QTest::qWait(1);
    Q_EMIT submenu->aboutToShow();
    EXPECT_EQ(GetCommandFocus(), window.left->edit);
    EXPECT_TRUE(submenu->actions()[0]->isEnabled());

    QApplication::setActiveWindow(nullptr); // no window manager made the window active again
    submenu->clearFocus();
    EXPECT_EQ(GetCommandFocus(), window.left->edit) << "the menu still belongs to the window";
}

TEST_F(CommandRouting, AMenuOfAWindowThatIsNotActiveShowsThatWindowsStates)
{
    window.Commands().Add(kWrap, [] {});
    // This widget is no command target, so the state of Wrap has to be found further up, in the
    // window that contains it.
    auto* bar = new QWidget(&window);
    QMenu menu(bar);
    const TMenuItem items[] = {{kWrap, "&Wrap"}};
    AddMenuItems(menu, items);
    QApplication::setActiveWindow(nullptr);
    window.left->edit->clearFocus();
    ASSERT_EQ(GetCommandFocus(), nullptr);
    Q_EMIT menu.aboutToShow();
    EXPECT_TRUE(menu.actions()[0]->isEnabled());
}

TEST_F(CommandRouting, TheRightClickMenuRunsItsCommandsInItsWindow)
{
    window.right->Commands().Add(kDelete, [this] { ran.push_back("right delete"); });
    TMixInSpeedMenu speedMenu(*window.right);
    speedMenu.AddItem(kDelete, "Delete");
    speedMenu.AddSeparator();
    speedMenu.AddItem(kFind, "Find");
    std::unique_ptr<QMenu> menu(speedMenu.BuildMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions()[0]->isEnabled());
    EXPECT_FALSE(menu->actions()[2]->isEnabled());
    menu->actions()[0]->trigger();
    EXPECT_THAT(ran, testing::ElementsAre("right delete")) << "although the focus is in the left panel";
}

TEST_F(CommandRouting, ASubMenuOfTheRightClickMenuHoldsTheItemsBetweenItsEnds)
{
    window.right->Commands().Add(kDelete, [this] { ran.push_back("right delete"); });
    TMixInSpeedMenu speedMenu(*window.right);
    speedMenu.AddItem(kFind, "Find");
    speedMenu.BeginSubMenu("More");
    speedMenu.AddItem(kDelete, "Delete");
    speedMenu.EndSubMenu();
    speedMenu.AddItem(kWrap, "Wrap");
    std::unique_ptr<QMenu> menu(speedMenu.BuildMenu(nullptr));
    // Only three entries count at the top level, Find, More and Wrap, because Delete was added
    // between the begin and end calls and sits inside More.
    ASSERT_EQ(menu->actions().size(), 3);
    QMenu* more = menu->actions()[1]->menu();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->title(), "More");
    ASSERT_EQ(more->actions().size(), 1);
    EXPECT_TRUE(more->actions()[0]->isEnabled());
    more->actions()[0]->trigger();
    EXPECT_THAT(ran, testing::ElementsAre("right delete"));
    EXPECT_EQ(menu->actions()[2]->text(), "Wrap");
}

TEST_F(CommandRouting, TheRightClickMenuOfAListWithHeadersOpensWhereTheMouseIs)
{
    QTableWidget table(3, 2);
    table.setGeometry(100, 100, 300, 200);
    table.show();
    TMixInSpeedMenu speedMenu(table);
    speedMenu.AddItem(kFind, "Find");
    const QPoint click(10, 10);
    QPoint shownAt;
    // The timer is armed before the event is sent, since shownAt must be filled by the time
    // sendEvent() returns. If no popup appears, it stays at (0, 0).
    QTimer::singleShot(0, [&shownAt] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shownAt = popup->pos();
            popup->close();
        }
    });
    // The click is in viewport coordinates, which start right of and below the headers; mapping it
    // through the table instead would miss by their size.
    QContextMenuEvent event(QContextMenuEvent::Mouse, click, table.viewport()->mapToGlobal(click));
    QApplication::sendEvent(table.viewport(), &event);
    EXPECT_EQ(shownAt, table.viewport()->mapToGlobal(click)) << "not shifted by the headers";
}

TEST_F(CommandRouting, ACommandOfTheRightClickMenuMayRunADialogWhileTheMenuWaits)
{
    // A QPointer turns null when its widget is deleted, so it can tell whether the menu still
    // exists without keeping it alive.
    QPointer<QWidget> shown;
    bool menuLivedThroughTheDialog = false;
    window.right->Commands().Add(kDelete, [&] {
        QDialog dialog(window.right);
        QTimer::singleShot(0, &dialog, &QDialog::accept);
        dialog.exec();
        // Carries out deletions posted with deleteLater() while the command is still running, so
        // that a menu already given up for deletion would be gone before the next line looks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        menuLivedThroughTheDialog = !shown.isNull();
    });
    TMixInSpeedMenu speedMenu(*window.right);
    speedMenu.AddItem(kDelete, "Delete");
    // Armed ahead of Popup(), because the outcome is checked as soon as that call returns. Down
    // selects Delete and Return runs it.
    QTimer::singleShot(0, [&shown] {
        shown = QApplication::activePopupWidget();
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Return);
    });
    speedMenu.Popup(QPoint(5, 5));
    EXPECT_TRUE(menuLivedThroughTheDialog) << "a menu freed under its own signal corrupts the heap";
    EXPECT_TRUE(shown.isNull()) << "the menu goes once its command is over";
}

} // namespace
} // namespace quillet

namespace quillet {
namespace {

TEST(Icons, ThemeIconsAreFoundWithBreezeBehindTheDesktopsTheme)
{
    for (const char* name : {"edit-copy", "mail-receive", "document-print", "edit-find"}) {
        const QIcon icon = GetIcon(name);
        EXPECT_FALSE(icon.isNull()) << name;
        EXPECT_FALSE(icon.pixmap(QSize(22, 22), 2.0).isNull()) << name << " at 200 %";
    }
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    QApplication::setPalette(dark);
    // The theme is chosen from the palette in force at the time of the call, so each palette
    // change has to come before it. The dark window colour gives breeze-dark, the default palette
    // breeze.
    InitializeIconTheme();
    EXPECT_EQ(QIcon::themeName(), "breeze-dark");
    EXPECT_FALSE(GetIcon("edit-copy").isNull());
    QApplication::setPalette(QPalette());
    InitializeIconTheme();
    EXPECT_EQ(QIcon::themeName(), "breeze");
}

} // namespace
} // namespace quillet
