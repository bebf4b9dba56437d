/*
 * Checks a window that splits its area among two or three panes: how it arranges, zooms, resizes
 * and swaps them, and how commands find their way to a pane. The fixture shows a window of 600 by
 * 400 with both percentages at 33, and expected rectangles are worked out from these numbers and
 * the thickness of a divider. Commands are dispatched from the edit line of a pane, as if it had
 * the focus. Layout work that follows a mouse action is given a moment of event processing before
 * it is checked.
 */
#include "fhtool/ui/split_window.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>

namespace quillet {
namespace {

constexpr Command kMarkRead = static_cast<Command>(7070);

/// A pane that holds an edit line and answers one command.
class TPane : public QWidget, public TCommandTarget {
public:
    // The handler copies the name but refers to `ran`, so that vector must be alive whenever the
    // command is dispatched.
    TPane(const std::string& name, std::vector<std::string>& ran) : edit(new QLineEdit(this))
    {
        (new QVBoxLayout(this))->addWidget(edit);
        commands_.Add(kMarkRead, [&ran, name] { ran.push_back(name); });
    }
    TCommandTable& Commands() { return commands_; }

    QLineEdit* edit;
};

class SplitWindow : public testing::Test {
protected:
    // GoogleTest builds a fixture without arguments, so the default gives three panes, and a
    // derived fixture passes another number.
    explicit SplitWindow(int panes = 3) : split(nullptr, true, 33, 33)
    {
        const char* names[] = {"Cabinets", "Messages", "Current Message"};
        for (int index = 0; index < panes; ++index) {
            auto* pane = new TPane(names[index], ran);
            split.AddPane(pane, names[index]);
            // The parameter hides the member of the same name, hence the explicit this.
            this->panes.push_back(pane);
        }
        split.resize(600, 400);
        split.show();
        QApplication::setActiveWindow(&split);
        // The focus checks need an active window, because a widget in an inactive one does not
        // report having the focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&split));
    }

    // Measures the client that surrounds the pane, in coordinates of the split window, and not the
    // pane itself.
    QRect Frame(int index) const { return split.GetPaneClient(index)->geometry(); }
    bool Run(Command id) { return DispatchCommand(id, panes[0]->edit); }

    TSplitWindow split;
    std::vector<TPane*> panes;
    std::vector<std::string> ran;
};

class TwoPaneSplitWindow : public SplitWindow {
protected:
    TwoPaneSplitWindow() : SplitWindow(2) {}
};

TEST_F(SplitWindow, EachModeArrangesThePanesAroundItsDividers)
{
    // The window starts in mode 3, where the first divider stands upright, so its width is its
    // thickness.
    const int t = split.GetDivider1()->width();
    struct Case {
        Command mode;
        QRect first, second, third;
    };
    // 33 percent of 600 is 198 and of 400 is 132, which leaves 402 and 268 less the divider. Mode
    // 1 stacks the first two panes on the left beside a full-height third. Mode 2 puts them side
    // by side above a full-width third. Mode 3 gives the first the full height and stacks the
    // other two on its right.
    const Case cases[] = {
        {Command::SplitMode1, QRect(0, 0, 198, 132), QRect(0, 132 + t, 198, 268 - t), QRect(198 + t, 0, 402 - t, 400)},
        {Command::SplitMode2, QRect(0, 0, 198, 132), QRect(198 + t, 0, 402 - t, 132), QRect(0, 132 + t, 600, 268 - t)},
        {Command::SplitMode3, QRect(0, 0, 198, 400), QRect(198 + t, 0, 402 - t, 132),
         QRect(198 + t, 132 + t, 402 - t, 268 - t)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Run(c.mode));
        EXPECT_EQ(QueryCommand(c.mode, panes[0]->edit).checked, true);
        EXPECT_EQ(Frame(0), c.first) << static_cast<int>(c.mode);
        EXPECT_EQ(Frame(1), c.second) << static_cast<int>(c.mode);
        EXPECT_EQ(Frame(2), c.third) << static_cast<int>(c.mode);
        EXPECT_EQ(split.GetDivider1()->IsVertical(), c.mode != Command::SplitMode2);
        EXPECT_EQ(split.GetDivider2()->IsVertical(), c.mode == Command::SplitMode2);
        Snapshot(split, "split-mode-" + std::to_string(split.GetSplitMode()));
    }
}

TEST_F(SplitWindow, PercentagesAreKeptWithinTheWindow)
{
    // The order of the cases matters. Percentages are held between 2 and 98, so 1 and 120 are
    // stored as 2 and 98. The next case passes -1 twice, which keeps what is stored: clamping
    // alone would turn the second value into 2, not 98.
    const std::tuple<int, int, int, int> cases[] = {{1, 120, 2, 98}, {-1, -1, 2, 98}, {0, 50, 2, 50}, {40, 60, 40, 60}};
    for (const auto& [given1, given2, stored1, stored2] : cases) {
        split.Layout(0, given1, given2);
        EXPECT_EQ(split.GetPercent1(), stored1);
        EXPECT_EQ(split.GetPercent2(), stored2);
    }
    TSplitWindow empty(nullptr, true, 33, 33);
    // Without panes the call has no effect: the mode stays 3 although 1 was asked for.
    empty.Layout(1, 50, 50);
    EXPECT_FALSE(empty.IsLaidOut());
    EXPECT_EQ(empty.GetSplitMode(), 3);
    empty.AddPane(new QWidget, "Only");
    empty.show();
    EXPECT_TRUE(empty.IsLaidOut()) << "its first showing lays it out";
}

TEST_F(SplitWindow, ZoomingTheMessageViewHidesTheOthersAsStripsOrNotAtAll)
{
    // With strips off, the hidden panes disappear and the zoomed one gets the whole window. With
    // strips on, the two hidden panes share a row at the top, 300 pixels each, and the zoomed pane
    // gets the height below it.
    for (const bool strips : {false, true}) {
        split.SetHiddenPaneStrips(strips);
        EXPECT_TRUE(Run(Command::ZoomPane3));
        EXPECT_TRUE(split.GetPaneClient(2)->IsZoomed());
        EXPECT_TRUE(split.IsPaneRestorable(0) && split.IsPaneRestorable(1) && split.IsPaneRestorable(2));
        const int strip = strips ? TSplitWindowClient::StripHeight() : 0;
        EXPECT_EQ(Frame(2), QRect(0, strip, 600, 400 - strip));
        EXPECT_EQ(split.GetPaneClient(0)->isVisible(), strips);
        if (strips) {
            EXPECT_EQ(Frame(0), QRect(0, 0, 300, strip));
            EXPECT_EQ(Frame(1), QRect(300, 0, 300, strip));
            Snapshot(split, "split-zoomed-strips");
        }
        // No divider exists while a pane is zoomed, so a pointer taken earlier must not be used
        // here.
        EXPECT_EQ(split.GetDivider1(), nullptr);
        // The same command again restores the former arrangement.
        EXPECT_TRUE(Run(Command::ZoomPane3));
        EXPECT_EQ(split.GetVisiblePaneCount(), 3);
        EXPECT_FALSE(split.IsPaneRestorable(2));
    }
}

TEST_F(TwoPaneSplitWindow, TheLastZoomCommandActsOnTheSecondPaneAndModeThreeStacksThem)
{
    // With two panes the divider lies flat, so its thickness is its height, and the first pane
    // gets 33 percent of the 400, which is 132.
    split.Layout();
    const int t = split.GetDivider1()->height();
    EXPECT_FALSE(split.GetDivider1()->IsVertical());
    EXPECT_EQ(Frame(0), QRect(0, 0, 600, 132));
    EXPECT_EQ(Frame(1), QRect(0, 132 + t, 600, 268 - t));
    EXPECT_TRUE(Run(Command::ZoomPane3));
    EXPECT_TRUE(split.GetPaneClient(1)->IsZoomed());
    EXPECT_TRUE(split.GetPaneClient(0)->IsHidden());
}

TEST_F(SplitWindow, DraggingADividerStoresItsNewPlace)
{
    split.Layout(1, 33, 33);
    TDivWindow* divider = split.GetDivider1();
    const QPoint grip(divider->width() / 2, 200);
    QTest::mousePress(divider, Qt::LeftButton, {}, grip);
    QTest::mouseRelease(divider, Qt::LeftButton, {}, grip);
    // The new layout comes after the release, once events are processed; without this wait the
    // check could pass before anything happened.
    QTest::qWait(1);
    EXPECT_EQ(split.GetPercent1(), 33) << "a release without a move changes nothing";

    // Asked for again, so that the test does not depend on the old divider outliving a new layout.
    divider = split.GetDivider1();
    QTest::mousePress(divider, Qt::LeftButton, {}, grip);
    // The event is built by hand to carry the left button as held. The target (150, 200) is a
    // place in the split window and is mapped to the divider, which takes positions of its own.
    QMouseEvent move(QEvent::MouseMove, divider->mapFromParent(QPoint(150, 200)), divider->mapToGlobal(QPoint()),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(divider, &move);
    QTest::mouseRelease(divider, Qt::LeftButton, {}, divider->mapFromParent(QPoint(150, 200)));
    // 150 of 600 pixels is 25 percent. The percentage is stored at the release, while the panes
    // follow only after the wait.
    EXPECT_EQ(split.GetPercent1(), 25);
    QTest::qWait(1);
    EXPECT_EQ(Frame(2).left(), 150 + split.GetDivider1()->width());
}

TEST_F(SplitWindow, ARightClickOnADividerSwapsItsNeighboursAndASecondSwapsThemBack)
{
    split.Layout(1, 33, 33);
    TSplitWindowClient* cabinets = split.GetPaneClient(0);
    TSplitWindowClient* view = split.GetPaneClient(2);
    for (int click = 1; click <= 2; ++click) {
        // In mode 1 the first divider stands between pane 0 on the left and pane 2 on the right,
        // so these two change places. The clients stay the same objects and only their indexes
        // change, which is why pointers are compared. The divider is fetched anew for each click.
        TDivWindow* divider = split.GetDivider1();
        QTest::mouseClick(divider, Qt::RightButton, {}, QPoint(divider->width() / 2, 50));
        QTest::qWait(1);
        EXPECT_EQ(split.GetPaneClient(0), click == 1 ? view : cabinets);
        EXPECT_EQ(split.GetPaneClient(2), click == 1 ? cabinets : view);
    }
}

TEST_F(SplitWindow, CommandsReachEveryPaneAndTheActivePaneStaysActive)
{
    EXPECT_EQ(split.ActivatePaneAt(1), 1);
    EXPECT_TRUE(panes[1]->edit->hasFocus());
    EXPECT_TRUE(DispatchCommand(kMarkRead, panes[1]->edit));
    panes[1]->Commands().Add(static_cast<Command>(7071), [] {});
    // Pane 0 loses its handler, so the next command sent from it has to be answered elsewhere. It
    // goes to the active pane, "Messages", and not also to the third, as the two entries in `ran`
    // show.
    panes[0]->Commands() = {};
    EXPECT_TRUE(DispatchCommand(kMarkRead, panes[0]->edit)) << "a pane that has no handler leaves it to the others";
    EXPECT_THAT(ran, testing::ElementsAre("Messages", "Messages"));

    // ZoomPane1 comes twice, to zoom and to restore. The active pane must stay the same even while
    // another pane hides it.
    for (const Command id : {Command::SplitMode2, Command::ToggleHiddenPaneStrips, Command::ZoomPane1,
                             Command::ZoomPane1, Command::SplitMode1}) {
        EXPECT_TRUE(DispatchCommand(id, panes[1]->edit));
        EXPECT_EQ(split.GetActivePaneIndex(), 1) << static_cast<int>(id);
    }
    EXPECT_TRUE(split.GetHiddenPaneStrips());

    panes[2]->edit->setFocus();
    EXPECT_EQ(split.GetActivePaneIndex(), 2) << "the focus makes its pane the active one";
    EXPECT_EQ(split.ActivatePaneAt(0), 0);
    EXPECT_TRUE(panes[0]->edit->hasFocus());
    // Pane 2 gets the focus on its edit line although only the pane was named, because its last
    // focus was there.
    EXPECT_EQ(split.ActivatePaneAt(2), 2);
    EXPECT_TRUE(panes[2]->edit->hasFocus()) << "the focus goes back where it last was in the pane";
    EXPECT_EQ(split.ActivatePane(nullptr), -1);

    // A label takes no focus, so the change of pane has to come from the click itself.
    auto* label = new QLabel("From: Ada", panes[1]);
    label->show();
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(split.GetActivePaneIndex(), 1) << "a click on a control without focus still activates its pane";
}

TEST_F(SplitWindow, ZoomCommandsNameTheirPanes)
{
    TCommandState state;
    // Panes are counted from 0 here, so 1 is "Messages". The text turns to "Restore" when another
    // pane is zoomed, since this pane is then hidden.
    split.QueryZoomPane(1, state);
    EXPECT_EQ(state.text, "Zoom Messages");
    split.ZoomPane(split.GetPaneClient(0));
    split.QueryZoomPane(1, state);
    EXPECT_EQ(state.text, "Restore Messages");
    TCommandState missing;
    // There is no pane 3, so its command is hidden instead of shown with an empty name.
    split.QueryZoomPane(3, missing);
    EXPECT_FALSE(missing.visible);
    EXPECT_EQ(split.GetPaneName(5), "");
    EXPECT_FALSE(split.SwapPanes(split.GetPaneClient(0), nullptr));
}

} // namespace
} // namespace quillet
