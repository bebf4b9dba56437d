/*
 * Drives a tree list box with key presses, mouse events and commands, and compares its rows,
 * current item and scroll position after the steps. The items form a tree under a root that has no
 * row itself; an item has a row only while its ancestors are expanded, so row numbers shift with
 * every change. Tests build the tree, hand it to the box through Open and read the result back
 * with Rows and Current. The last tests work on items without a box: expansion state, images and
 * moving items between parents.
 */
#include "fhtool/ui/tree_list_box.h"
#include "fhtool/ui/tree_tool_tip.h"
#include "support/ui/snapshot.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;

/// Alpha (Apple, Avocado (Arugula)), Cherry, Citrus; all collapsed.
std::unique_ptr<TTreeItem> MakeFruit()
{
    auto root = std::make_unique<TTreeItem>();
    TTreeItem& alpha = root->Emplace("Alpha");
    alpha.Emplace("Apple");
    // Emplace returns the new child, so the chained call puts Arugula below Avocado, at level 2.
    alpha.Emplace("Avocado").Emplace("Arugula");
    root->Emplace("Cherry");
    root->Emplace("Citrus");
    return root;
}

class TreeListBox : public testing::Test {
protected:
    // The box takes over the root, but the items themselves do not move, so references to them
    // taken before the call stay usable.
    void Open(std::unique_ptr<TTreeItem> root, QWidget* parent = nullptr, QSize size = {240, 200})
    {
        box_ = new TTreeListBox(parent, std::move(root));
        // A box with a parent is deleted by that parent. Owning it here as well would delete it
        // twice, so owned_ stays empty in that case.
        owned_.reset(parent ? nullptr : box_);
        box_->resize(size);
        QWidget* top = parent ? parent->window() : box_;
        top->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
        box_->setFocus();
    }

    // Goes by the row count, so rows scrolled out of view are included while children of collapsed
    // items are not.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> texts;
        for (int row = 0; row < box_->GetCount(); ++row)
            texts.push_back(box_->GetItemAt(row)->GetText());
        return texts;
    }

    std::string Current() const { return box_->GetCurrentItem() ? box_->GetCurrentItem()->GetText() : "(none)"; }

    // Asks the item where its text starts and goes five pixels further in, so the point is on the
    // text and not on the button or the lines before it.
    QPoint OnText(int row) const
    {
        const int left = box_->GetItemAt(row)->TextLeft(box_->MakeRowPaint(nullptr, {}), false);
        return {box_->GetItemRect(row).left() + left + 5, box_->GetItemRect(row).center().y()};
    }

    // The button sits in the middle of the indent column of the item's level. With an indent of
    // 20, level 0 gives x 10 and level 2 gives 2 * 20 + 10 = 50.
    QPoint OnButton(int row) const
    {
        const int level = box_->GetItemAt(row)->GetLevel();
        return {level * box_->GetIndent() + box_->GetIndent() / 2, box_->GetItemRect(row).center().y()};
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const { QTest::keyClick(box_, key, modifiers); }

    // Used by the tests whoever owns the box; owned_ holds it only when Open was given no parent.
    TTreeListBox* box_ = nullptr;
    std::unique_ptr<TTreeListBox> owned_;
};

// Expansion set on the items before the box exists is honoured when it opens, and no row is
// selected at the start.
TEST_F(TreeListBox, ShowsTopLevelItemsAndTheChildrenOfExpandedOnes)
{
    auto root = MakeFruit();
    root->GetFirstChild()->Expand(TTreeItem::kItemOnly);
    Open(std::move(root));
    EXPECT_THAT(Rows(), ElementsAre("Alpha", "Apple", "Avocado", "Cherry", "Citrus"));
    EXPECT_EQ(box_->GetCurrentItem(), nullptr);
}

// The search starts after the current row and ignores case. From Cherry, 'c' finds Citrus, and 'C'
// wraps round to Cherry. 'x' and '1' match nothing and leave the selection alone; the second 'a'
// comes back to Alpha, the only row with that letter.
TEST_F(TreeListBox, TypingALetterSelectsTheNextRowThatBeginsWithItAndWraps)
{
    Open(MakeFruit());
    QSignalSpy changed(box_, &TTreeListBox::SelectionChanged);
    box_->SelectRow(1);
    struct TCase {
        char typed;
        const char* selected;
    };
    for (const auto& [typed, selected] : {TCase{'c', "Citrus"}, TCase{'C', "Cherry"}, TCase{'x', "Cherry"},
                                          TCase{'1', "Cherry"}, TCase{'a', "Alpha"}, TCase{'a', "Alpha"}}) {
        QTest::keyClicks(box_, QString(QChar(typed)));
        EXPECT_EQ(Current(), selected) << typed;
    }
    // The four signals are SelectRow(1), Citrus, Cherry and Alpha. Keys that leave the selection
    // where it was add none.
    EXPECT_EQ(changed.count(), 4);
}

TEST_F(TreeListBox, EnterExpandsACollapsedItemAndSelectsItsFirstChild)
{
    Open(MakeFruit());
    box_->SelectRow(0);
    Press(Qt::Key_Return);
    EXPECT_THAT(Rows(), ElementsAre("Alpha", "Apple", "Avocado", "Cherry", "Citrus"));
    EXPECT_EQ(Current(), "Apple");
    box_->SelectRow(0);
    Press(Qt::Key_Return);
    EXPECT_THAT(Rows(), ElementsAre("Alpha", "Cherry", "Citrus")) << "Enter collapses an expanded item";
    Press(Qt::Key_Space);
    EXPECT_EQ(Current(), "Alpha") << "Space expands without moving";
    Press(Qt::Key_Right);
    EXPECT_EQ(Current(), "Alpha") << "Right leaves an expanded item as it is";
    // Collapses Alpha again, because Right expands and steps to the first child only from a
    // collapsed item.
    Press(Qt::Key_Space);
    Press(Qt::Key_Right);
    EXPECT_EQ(Current(), "Apple");
}

// Citrus has no children, so Enter has nothing to expand and goes to the dialog's default button
// instead.
TEST_F(TreeListBox, EnterOnALeafInADialogPressesItsOkButton)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // A button box does not close its dialog by itself; without this connection the spy would
    // count nothing.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    Open(MakeFruit(), &dialog);
    layout->addWidget(box_);
    layout->addWidget(buttons);
    box_->SelectRow(2);
    Press(Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
}

TEST_F(TreeListBox, LeftOnAChildSelectsItsParentAndCollapsesIt)
{
    auto root = MakeFruit();
    root->Expand(TTreeItem::kWholeSubtree);
    Open(std::move(root));
    EXPECT_THAT(Rows(), ElementsAre("Alpha", "Apple", "Avocado", "Arugula", "Cherry", "Citrus"));
    // Row 3 is Arugula. Left moves to Avocado and collapses it, which removes Arugula's row.
    box_->SelectRow(3);
    Press(Qt::Key_Left);
    EXPECT_EQ(Current(), "Avocado");
    EXPECT_THAT(Rows(), ElementsAre("Alpha", "Apple", "Avocado", "Cherry", "Citrus"));
    Press(Qt::Key_Left);
    Press(Qt::Key_Left);
    EXPECT_EQ(Current(), "Alpha") << "a top-level item has no parent to go to";
    EXPECT_THAT(Rows(), ElementsAre("Alpha", "Cherry", "Citrus"));

    // Expanding again brings back what was expanded below.
    Press(Qt::Key_Space);
    EXPECT_THAT(Rows(), ElementsAre("Alpha", "Apple", "Avocado", "Cherry", "Citrus"));
    // This time Avocado is left expanded and merely hidden by collapsing Alpha, so its own state
    // survives and the next Space shows Arugula again.
    box_->GetItemAt(2)->Expand(TTreeItem::kItemOnly);
    box_->CollapseRows(*box_->GetItemAt(0), 0);
    Press(Qt::Key_Space);
    EXPECT_THAT(Rows(), ElementsAre("Alpha", "Apple", "Avocado", "Arugula", "Cherry", "Citrus"));
    Press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_THAT(Rows(), ElementsAre("Alpha", "Cherry", "Citrus"));
}

TEST_F(TreeListBox, AClickOnTheButtonExpandsAndOnTheTextOnlySelects)
{
    Open(MakeFruit());
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, OnText(0));
    EXPECT_EQ(Current(), "Alpha");
    EXPECT_EQ(box_->GetCount(), 3);
    // Selecting Citrus first shows that the click on Alpha's button moves the selection as well as
    // expanding.
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, OnText(2));
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, OnButton(0));
    EXPECT_EQ(Current(), "Alpha");
    EXPECT_EQ(box_->GetCount(), 5);
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, QPoint(box_->viewport()->width() - 3, OnText(3).y()));
    EXPECT_EQ(Current(), "Alpha") << "a click right of the text selects nothing";
    QTest::mouseDClick(box_->viewport(), Qt::LeftButton, {}, OnText(0));
    EXPECT_EQ(box_->GetCount(), 3) << "a double click on the selected row collapses it";
    // Starts at 0 so that the -1 checked below must have been written by HitTest.
    int row = 0;
    EXPECT_EQ(box_->HitTest(QPoint(5, box_->viewport()->height() - 2), row), TTreeListBox::kOnNoRow);
    EXPECT_EQ(box_->HitTest(QPoint(-3, 3), row), TTreeListBox::kOutside);
    EXPECT_EQ(row, -1);
}

// The rows are Top 0 to Top 2, then Few at 3 and Many at 4. Expanding Few adds rows 4 and 5, which
// still fit in a view of six, and pushes Many to row 6.
TEST_F(TreeListBox, ExpandingScrollsTheNewRowsInButKeepsTheItemInView)
{
    auto root = std::make_unique<TTreeItem>();
    for (int i = 0; i < 3; ++i)
        root->Emplace("Top " + std::to_string(i));
    TTreeItem& few = root->Emplace("Few");
    for (int i = 0; i < 2; ++i)
        few.Emplace("Child " + std::to_string(i));
    TTreeItem& many = root->Emplace("Many");
    for (int i = 0; i < 40; ++i)
        many.Emplace("Leaf " + std::to_string(i));
    Open(std::move(root), nullptr, {240, 100});
    // The frame takes its width at the top and bottom, so it is added twice to leave a viewport
    // exactly six rows high.
    box_->resize(240, box_->GetRowHeight() * 6 + 2 * box_->frameWidth());
    const int visible = (box_->viewport()->height() + 1) / box_->GetRowHeight();
    // The scroll positions expected below hold only for six visible rows, so the test stops here
    // if the style gives another number.
    ASSERT_EQ(visible, 6);

    EXPECT_EQ(box_->ExpandItem(few, 3), 2);
    EXPECT_EQ(box_->GetTopIndex(), 0) << "the two new rows fit";
    box_->SelectRow(6);
    Press(Qt::Key_Space);
    EXPECT_EQ(box_->GetTopIndex(), 6) << "forty rows do not fit: the item goes to the top";
}

TEST_F(TreeListBox, OffersTheCommandsThatTheCurrentItemAllows)
{
    auto root = MakeFruit();
    Open(std::move(root));
    // The states come in the order expand, expand down, collapse, collapse up.
    const auto enabled = [this] {
        std::vector<bool> states;
        for (const Command command :
             {Command::TreeExpand, Command::TreeExpandDown, Command::TreeCollapse, Command::TreeCollapseUp})
            states.push_back(QueryCommand(command, box_).enabled);
        return states;
    };
    EXPECT_THAT(enabled(), ElementsAre(false, false, false, false)) << "no current item";
    box_->SelectRow(0);
    EXPECT_THAT(enabled(), ElementsAre(true, true, false, false));
    EXPECT_TRUE(DispatchCommand(Command::TreeExpandDown, box_));
    EXPECT_THAT(Rows(), ElementsAre("Alpha", "Apple", "Avocado", "Arugula", "Cherry", "Citrus"));
    // The whole subtree is open, so neither way of expanding has anything left to do.
    EXPECT_THAT(enabled(), ElementsAre(false, false, true, true));
    EXPECT_TRUE(DispatchCommand(Command::TreeCollapse, box_));
    EXPECT_THAT(enabled(), ElementsAre(true, true, false, true)) << "Avocado below is still expanded";
    EXPECT_TRUE(DispatchCommand(Command::TreeCollapseUp, box_));
    EXPECT_THAT(enabled(), ElementsAre(true, true, false, false));
    // With Alpha collapsed, row 1 is Cherry. It has no children, so all four commands are off and
    // dispatching one reports false.
    box_->SelectRow(1);
    EXPECT_THAT(enabled(), ElementsAre(false, false, false, false)) << "a leaf";
    EXPECT_FALSE(DispatchCommand(Command::TreeExpand, box_));
}

TEST_F(TreeListBox, OffersTheCommandsInAMenuToo)
{
    Open(MakeFruit());
    box_->SelectRow(0);
    std::vector<std::pair<std::string, bool>> offered;
    // The timer is started before ShowExpandMenu, which returns only after the menu is done, so
    // the callback has to run while the menu is open. If no menu is up, offered stays empty and
    // the comparison below fails.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            offered.emplace_back(action->text().toStdString(), action->isEnabled());
        menu->actions().front()->trigger();
        // Triggering an action from code does not close the popup, so it is closed explicitly to
        // let ShowExpandMenu return.
        menu->close();
    });
    EXPECT_TRUE(box_->ShowExpandMenu(box_->mapToGlobal(QPoint(10, 10))));
    EXPECT_THAT(offered,
                ElementsAre(std::pair{std::string("&Expand"), true}, std::pair{std::string("Expand &down"), true},
                            std::pair{std::string("&Collapse"), false}, std::pair{std::string("Collapse &up"), false}));
    EXPECT_THAT(Rows(), ElementsAre("Alpha", "Apple", "Avocado", "Cherry", "Citrus"));
}

TEST_F(TreeListBox, ShowsTheWholeTextOfACutItemInTheSharedTip)
{
    TTreeViewToolTip tip;
    // The box has no tip of its own and reaches this one through the shared pointer, so it is
    // registered before the mouse moves.
    TTreeViewToolTip::SetShared(&tip);
    auto root = std::make_unique<TTreeItem>();
    root->Emplace("Short");
    root->Emplace("A cabinet with a name far too long for this narrow tree");
    Open(std::move(root), nullptr, {120, 100});
    QTest::mouseMove(box_->viewport(), OnText(0));
    EXPECT_EQ(tip.GetTipText(), "") << "a text that fits needs no tip";
    QTest::mouseMove(box_->viewport(), OnText(1));
    EXPECT_EQ(tip.GetTipText().toStdString(), "A cabinet with a name far too long for this narrow tree");
    // The text is set at once, but the tip is still waiting out its show delay.
    EXPECT_EQ(tip.GetPendingDelay(), TTreeViewToolTip::kShowDelayMs);
    QTest::mouseClick(box_->viewport(), Qt::LeftButton, {}, OnText(1));
    EXPECT_EQ(tip.GetTipText(), "") << "a click hides the tip";
    // The tip is local to this test while the box lives until the fixture is destroyed, so the
    // pointer is cleared before the tip goes.
    TTreeViewToolTip::SetShared(nullptr);
}

TEST_F(TreeListBox, LooksRight)
{
    auto root = MakeFruit();
    // Expanding the whole subtree gives six rows; the long item added next makes seven.
    root->Expand(TTreeItem::kWholeSubtree);
    root->Emplace("A cabinet with a long name that is cut");
    Open(std::move(root), nullptr, {220, 200});
    box_->SelectRow(2);
    Snapshot(*box_, "tree_list_box");
    EXPECT_EQ(box_->GetCount(), 7);
}

TEST(TreeItem, KnowsItsLinesAndHowFarItIsExpanded)
{
    auto root = MakeFruit();
    TTreeItem& alpha = *root->GetFirstChild();
    TTreeItem& avocado = *alpha.GetLastChild();
    TTreeItem& arugula = *avocado.GetFirstChild();
    EXPECT_EQ(arugula.GetLevel(), 2);
    EXPECT_EQ(root->GetLevel(), -1);
    // Alpha has a next sibling, Avocado and Arugula have none.
    EXPECT_EQ(arugula.GetLineMask(), 0b001U);
    EXPECT_EQ(alpha.GetFirstChild()->GetLineMask(), 0b011U);
    EXPECT_TRUE(arugula.IsExpandedTo(TTreeItem::kWholeSubtree)) << "a leaf counts as expanded and collapsed";
    EXPECT_TRUE(arugula.IsCollapsedTo(TTreeItem::kWholeSubtree));
    alpha.Expand(TTreeItem::kItemOnly);
    EXPECT_TRUE(alpha.IsExpandedTo(TTreeItem::kItemOnly));
    // Avocado below is still collapsed, so the subtree as a whole is neither fully expanded nor
    // fully collapsed.
    EXPECT_FALSE(alpha.IsExpandedTo(TTreeItem::kWholeSubtree));
    EXPECT_FALSE(alpha.IsCollapsedTo(TTreeItem::kWholeSubtree));
    alpha.Collapse(TTreeItem::kItemOnly);
    // Now the states are reversed: Alpha is collapsed while Avocado below is expanded, so Alpha
    // counts as collapsed only when looked at alone.
    avocado.Expand(TTreeItem::kItemOnly);
    EXPECT_TRUE(alpha.IsCollapsedTo(TTreeItem::kItemOnly));
    EXPECT_FALSE(alpha.IsCollapsedTo(TTreeItem::kWholeSubtree));
}

// The first number is the normal image, the second the one for a selected or open item. With
// kNoImage as the second, the first serves for both, so Same gives 3 even when selected.
TEST(TreeItem, ChoosesItsImageBySelectionExpansionAndToggle)
{
    TTreeItem root;
    TTreeItem& folder = root.Emplace(std::string("Folder"), 1, 2);
    TTreeItem& same = root.Emplace(std::string("Same"), 3, TTreeItem::kNoImage);
    TTreeItem& toggle = root.Emplace(std::string("Toggle"), 4, 5, true);
    EXPECT_EQ(folder.GetImage(false), 1);
    EXPECT_EQ(folder.GetImage(true), 2);
    // The child is needed for an open folder: without children, Folder showed image 1 while
    // unselected.
    folder.Emplace("Inside");
    folder.Expand(TTreeItem::kItemOnly);
    EXPECT_EQ(folder.GetImage(false), 2) << "an open folder";
    EXPECT_EQ(same.GetImage(true), 3);
    EXPECT_EQ(toggle.GetImage(true), 4) << "a toggle item follows its state, not the selection";
    toggle.SetToggle();
    EXPECT_EQ(toggle.GetImage(false), 5);
    folder.SetToggle();
    EXPECT_FALSE(folder.GetToggleState()) << "only toggle items switch on";
}

TEST(TreeItem, MovesBetweenParentsAndSiblings)
{
    auto root = MakeFruit();
    TTreeItem& alpha = *root->GetFirstChild();
    TTreeItem& cherry = *alpha.GetNextSibling();
    // Unlink hands ownership to the caller, so the item lives on without a parent. For an item
    // that is not a direct child it returns null.
    std::unique_ptr<TTreeItem> apple = alpha.Unlink(*alpha.GetFirstChild());
    ASSERT_TRUE(apple);
    EXPECT_EQ(apple->GetParent(), nullptr);
    EXPECT_EQ(alpha.Unlink(cherry), nullptr) << "not a child of Alpha";
    // InsertAfter makes Apple a sibling of Cherry, not a child, so the top level becomes Alpha,
    // Cherry, Apple, Citrus.
    TTreeItem& moved = cherry.InsertAfter(std::move(apple));
    EXPECT_EQ(moved.GetParent(), root.get());
    EXPECT_EQ(cherry.GetNextSibling(), &moved);
    EXPECT_EQ(moved.GetNextSibling()->GetText(), "Citrus");
    EXPECT_EQ(moved.GetPreviousSibling(), &cherry);
    // Apple is a child of the root by now, so it must be unlinked there before Cherry can own it.
    // Its level is then 1, one below Cherry.
    cherry.PrependChild(root->Unlink(moved));
    EXPECT_EQ(cherry.GetFirstChild()->GetText(), "Apple");
    EXPECT_EQ(cherry.GetFirstChild()->GetLevel(), 1);
    EXPECT_TRUE(cherry.GetFirstChild()->IsDescendantOf(*root));
    EXPECT_FALSE(cherry.IsDescendantOf(alpha));
}

} // namespace
} // namespace quillet
