/*
 * Checks when a tree tip appears and where it is placed. The timing test takes one tip through its
 * delays with a real cursor and real waiting, and reads the pending delay after each step. The
 * placement test does not wait for the tip to show; it compares the tip's geometry with the item
 * and the screen.
 */
#include "fhtool/ui/tree_tool_tip.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gmock/gmock.h>

namespace quillet {
namespace {

class TreeViewToolTip : public testing::Test {
protected:
    QRect Screen() const { return QGuiApplication::primaryScreen()->geometry(); }

    TTreeViewToolTip tip_;
};

TEST_F(TreeViewToolTip, ShowsAfterTheDelayWhileTheMouseRestsOnTheItemAndComesQuickerForTheNext)
{
    const QRect item(100, 100, 80, 20);
    QCursor::setPos(item.center());
    tip_.SetPlacement(item, std::nullopt, QFont());
    tip_.SetTipText("Projects of the year");
    EXPECT_EQ(tip_.GetPendingDelay(), TTreeViewToolTip::kShowDelayMs);
    EXPECT_FALSE(tip_.isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return tip_.isVisible(); }, 2000));
    EXPECT_EQ(tip_.GetPendingDelay(), TTreeViewToolTip::kCheckMs);

    tip_.SetTipText("Projects of the year");
    EXPECT_TRUE(tip_.isVisible()) << "the same text changes nothing";
    EXPECT_EQ(tip_.GetPendingDelay(), TTreeViewToolTip::kCheckMs);

    tip_.SetTipText("Another folder");
    EXPECT_FALSE(tip_.isVisible());
    EXPECT_EQ(tip_.GetPendingDelay(), TTreeViewToolTip::kQuickDelayMs) << "the last tip went only just now";

    // The item covers x 100 to 179 and y 100 to 119, so this point is off it. A pending delay of
    // -1 means that no timer is left.
    QCursor::setPos(QPoint(400, 400));
    EXPECT_TRUE(QTest::qWaitFor([this] { return tip_.GetPendingDelay() == -1; }, 2000));
    EXPECT_FALSE(tip_.isVisible()) << "the mouse has left the item";
    tip_.Hide();
    EXPECT_EQ(tip_.GetPendingDelay(), -1);
}

TEST_F(TreeViewToolTip, GoesBelowTheItemOrAboveItAtTheBottomOfTheScreen)
{
    tip_.SetTipText("Tip");
    const QRect item(50, 100, 80, 20);
    tip_.SetPlacement(item, std::nullopt, QFont());
    // QRect::bottom() is top + height - 1, here 119, so the tip starts at 122.
    EXPECT_EQ(tip_.TipGeometry().top(), item.bottom() + 3);
    EXPECT_EQ(tip_.TipGeometry().left(), item.left());

    // This item ends one pixel above the last screen row, which leaves no room below it.
    const QRect low(50, Screen().bottom() - 20, 80, 20);
    tip_.SetPlacement(low, std::nullopt, QFont());
    EXPECT_LT(tip_.TipGeometry().bottom(), low.top());

    const QRect right(Screen().right() - 10, 100, 10, 20);
    tip_.SetPlacement(right, std::nullopt, QFont());
    EXPECT_EQ(tip_.TipGeometry().right(), right.right());

    tip_.SetPlacement(item, QPoint(70, 100), QFont());
    // A given point replaces the item's corner: x 70 gives 69, y stays.
    EXPECT_EQ(tip_.TipGeometry().topLeft(), QPoint(69, 100));
    tip_.Hide();
}

} // namespace
} // namespace quillet
