/*
 * Checks a balanced search tree, its ownership of elements and its range iterator. TItem counts
 * its living instances, and the fixture expects none after each test, so every test also checks
 * that elements are destroyed exactly once. ExpectSound walks the nodes and recomputes order,
 * heights and count, which the tree's own answers could not prove by themselves. The last test
 * runs random operations on the tree and on a std::set side by side and compares the two after
 * each step.
 */
#include "fhtool/balanced_tree.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

/// Counts the items alive, so that a test sees which the tree destroyed.
struct TItem {
    explicit TItem(int k) : key(k) { ++alive; }
    // Without copies, each living item is one that a test made on purpose, so the count can be
    // compared with the tree's.
    TItem(const TItem&) = delete;
    TItem& operator=(const TItem&) = delete;
    ~TItem() { --alive; }

    // Only the key counts for equality and order. Two items at different addresses can thus be
    // equal, which the test with the twin relies on.
    bool operator==(const TItem& other) const { return key == other.key; }
    bool operator<(const TItem& other) const { return key < other.key; }

    int key;
    static inline int alive = 0;
};

using TTree = TIBPlusTree<TItem>;
using TNode = TTree::Node;

class BalancedTreeTest : public testing::Test {
protected:
    void SetUp() override { TItem::alive = 0; }
    // Trees local to a test body are gone by now. A count above zero means that an item was left
    // over, one below zero that an item was destroyed twice.
    void TearDown() override { EXPECT_EQ(TItem::alive, 0); }

    // Adds the keys in the order given, which decides the shape of the tree; several tests choose
    // the order for that reason. The tree owns the items, as an accepted Add takes them out of the
    // pointer.
    static TTree Build(const std::vector<int>& keys)
    {
        TTree tree;
        for (const int key : keys) {
            auto item = std::make_unique<TItem>(key);
            EXPECT_TRUE(tree.Add(item)) << key;
        }
        return tree;
    }
};

/// The height of the subtree; checks its balances and order on the way.
int CheckedHeight(const TNode* node, const TItem* above, const TItem* below, size_t& count)
{
    if (!node)
        return 0;
    ++count;
    // Despite their names, `above` is the item that this node must exceed and `below` the one it
    // must stay under; null means no limit. Both come from the nearest ancestors on either side,
    // so a key that is right for its parent but wrong for a node higher up is found too. The right
    // child of 3 under a root 5 has to lie between 3 and 5.
    if (above) {
        EXPECT_LT(above->key, node->element->key);
    }
    if (below) {
        EXPECT_LT(node->element->key, below->key);
    }
    const int left = CheckedHeight(node->left, above, node->element, count);
    const int right = CheckedHeight(node->right, node->element, below, count);
    // The balance is the right height minus the left one. Adding 2, 1, 3, 4 gives a root with
    // heights 1 and 2, and so a balance of 1.
    EXPECT_EQ(node->balance, right - left) << "at " << node->element->key;
    EXPECT_LE(std::abs(right - left), 1) << "at " << node->element->key;
    return 1 + std::max(left, right);
}

void ExpectSound(const TTree& tree)
{
    size_t count = 0;
    CheckedHeight(tree.GetRoot(), nullptr, nullptr, count);
    // A node that a rotation or removal lost is not reached by the walk, and then the two counts
    // differ.
    EXPECT_EQ(count, tree.GetCount());
}

std::vector<int> Keys(const TTree& tree)
{
    std::vector<int> keys;
    tree.ForEach([&](const TItem& item) { keys.push_back(item.key); });
    return keys;
}

std::vector<int> Walk(TIBPlusTreeIterator<TItem>& iterator)
{
    std::vector<int> keys;
    // Advance returns the current item and then moves on, so IsValid has to be asked first: past
    // the end, Advance returns null.
    while (iterator.IsValid())
        keys.push_back(iterator.Advance()->key);
    return keys;
}

// Lists the keys from `lower` to `upper`, both included. An absent bound leaves that end open and
// reaches the iterator as null.
std::vector<int> WalkRange(const TTree& tree, std::optional<int> lower, std::optional<int> upper)
{
    // TItem can be neither copied nor moved, so the key is built in place inside the optional.
    const std::optional<TItem> lowerKey = lower ? std::optional<TItem>(std::in_place, *lower) : std::nullopt;
    const std::optional<TItem> upperKey = upper ? std::optional<TItem>(std::in_place, *upper) : std::nullopt;
    // The iterator is given the addresses of the two keys, so they are kept alive until the walk
    // is done.
    TIBPlusTreeIterator<TItem> iterator(tree, lowerKey ? &*lowerKey : nullptr, upperKey ? &*upperKey : nullptr);
    return Walk(iterator);
}

TEST_F(BalancedTreeTest, InsertionsRotateIntoShape)
{
    // The first two orders need a single rotation, one to each side, and the last two a double
    // one. All four must end with 2 at the root.
    for (const std::vector<int>& order : {std::vector{1, 2, 3}, {3, 2, 1}, {1, 3, 2}, {3, 1, 2}}) {
        const TTree tree = Build(order);
        const TNode* root = tree.GetRoot();
        EXPECT_EQ(root->element->key, 2);
        EXPECT_EQ(root->left->element->key, 1);
        EXPECT_EQ(root->right->element->key, 3);
        ExpectSound(tree);
    }
    const TTree single = Build({7});
    EXPECT_EQ(single.GetRoot()->balance, 0);
    EXPECT_EQ(single.GetCount(), 1U);
}

TEST_F(BalancedTreeTest, AddingAnEqualElementChangesNothing)
{
    TTree tree = Build({2, 1, 3});
    auto twin = std::make_unique<TItem>(3);
    const TNode* rootBefore = tree.GetRoot();
    // A refused element stays with the caller in both forms of Add, and the tree keeps the equal
    // one it already had. After an accepted Add, further down, the caller's pointer is null.
    EXPECT_FALSE(tree.Add(twin));
    ASSERT_NE(twin, nullptr) << "the caller keeps what was refused";
    EXPECT_FALSE(tree.Add(twin.get()));
    EXPECT_EQ(tree.GetCount(), 3U);
    EXPECT_EQ(tree.GetRoot(), rootBefore);
    EXPECT_NE(tree.Find(TItem(3)), twin.get());

    auto fresh = std::make_unique<TItem>(4);
    EXPECT_TRUE(tree.Add(fresh));
    EXPECT_EQ(fresh, nullptr);
    EXPECT_THAT(Keys(tree), ElementsAre(1, 2, 3, 4));
}

TEST_F(BalancedTreeTest, DetachingANodeWithTwoChildrenTakesFromItsTallerSide)
{
    struct Case {
        std::vector<int> keys;
        int balance;
        int replacement;
    };
    // With balance 1 the right side is taller and its smallest key, 3, moves up. With balance 0 or
    // -1 the largest key of the left side does, which is 1 in both cases.
    for (const Case& c : {Case{{2, 1, 3, 4}, 1, 3}, Case{{2, 1, 3}, 0, 1}, Case{{2, 1, 3, 0}, -1, 1}}) {
        TTree tree = Build(c.keys);
        const TNode* root = tree.GetRoot();
        ASSERT_EQ(root->balance, c.balance);
        // The tree owns its items, so IfOwned destroys item 2. If it did not, TearDown would count
        // it.
        EXPECT_TRUE(tree.Detach(TItem(2), TDeleteMode::IfOwned));
        EXPECT_EQ(tree.GetRoot(), root) << "the node stays and takes another's element";
        EXPECT_EQ(root->element->key, c.replacement);
        EXPECT_EQ(tree.Find(TItem(2)), nullptr);
        ExpectSound(tree);
    }
}

TEST_F(BalancedTreeTest, DetachingTheEndsAndTheLast)
{
    TTree tree = Build({2, 1});
    // The last key, 2, is the root itself here, so its left child has to take its place.
    EXPECT_TRUE(tree.DetachLast());
    EXPECT_EQ(tree.GetRoot()->element->key, 1);
    ExpectSound(tree);
    EXPECT_TRUE(tree.Detach(TItem(1)));
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_EQ(tree.GetCount(), 0U);
    // Detaching from an empty tree returns false and does nothing else.
    EXPECT_FALSE(tree.Detach(TItem(1)));
    EXPECT_FALSE(tree.DetachFirst());
    EXPECT_FALSE(tree.DetachLast());

    TTree more = Build({5, 3, 8, 1, 4, 9});
    EXPECT_TRUE(more.DetachFirst());
    EXPECT_TRUE(more.DetachLast());
    EXPECT_THAT(Keys(more), ElementsAre(3, 4, 5, 8));
    ExpectSound(more);
}

TEST_F(BalancedTreeTest, DeleteModesDecideWhatIsDestroyed)
{
    struct Case {
        TDeleteMode mode;
        bool owns;
        bool destroyed;
    };
    // Never and Always override the tree's ownership flag, and IfOwned follows it, so the four
    // cases cover each way to an outcome.
    for (const Case& c : {Case{TDeleteMode::Never, true, false}, Case{TDeleteMode::IfOwned, true, true},
                          Case{TDeleteMode::IfOwned, false, false}, Case{TDeleteMode::Always, false, true}}) {
        // Declared outside the block, so that the items the tree does not destroy outlive it.
        std::vector<std::unique_ptr<TItem>> held;
        {
            TTree tree;
            tree.OwnsElements(c.owns);
            for (int key = 0; key < 4; ++key) {
                held.push_back(std::make_unique<TItem>(key));
                // Added by plain pointer: `held` still owns the item as well, and only the delete
                // mode decides who frees it.
                tree.Add(held.back().get());
            }
            EXPECT_TRUE(tree.Detach(TItem(0), c.mode));
            // One item went through Detach and the other three go through Flush, so both have to
            // obey the mode. The tree is empty afterwards, and its destructor finds nothing left
            // to destroy.
            tree.Flush(c.mode);
            EXPECT_TRUE(tree.IsEmpty());
            EXPECT_EQ(TItem::alive, c.destroyed ? 0 : 4);
        }
        // Those that the tree destroyed are no longer the test's to free.
        if (c.destroyed) {
            for (auto& item : held)
                (void)item.release();
        }
    }
    {
        TTree tree = Build({1, 2, 3});
    }
    EXPECT_EQ(TItem::alive, 0) << "a tree destroys what it owns when it dies";
}

TEST_F(BalancedTreeTest, SearchesByPredicateAndComparison)
{
    const TTree tree = Build({10, 20, 30, 40, 50});
    EXPECT_EQ(tree.FirstThat([](const TItem& item) { return item.key > 25; })->key, 30);
    EXPECT_EQ(tree.LastThat([](const TItem& item) { return item.key < 45; })->key, 40);
    EXPECT_EQ(tree.FirstThat([](const TItem& item) { return item.key > 99; }), nullptr);
    // The function compares the sought key with the item: positive where the item is too small,
    // zero where it is found. At 20 it gives 20, at 40 it gives 0.
    EXPECT_EQ(tree.FindBy([](const TItem& item) { return 40 - item.key; })->key, 40);
    EXPECT_EQ(tree.FindBy([](const TItem&) { return 1; }), nullptr);
    EXPECT_EQ(tree.First()->key, 10);
    EXPECT_EQ(tree.Last()->key, 50);

    const TTree empty;
    int calls = 0;
    empty.ForEach([&](const TItem&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(empty.FirstThat([](const TItem&) { return true; }), nullptr);
    EXPECT_EQ(empty.First(), nullptr);
}

TEST_F(BalancedTreeTest, IteratorsWalkARange)
{
    const TTree tree = Build({10, 20, 30, 40, 50});
    TIBPlusTreeIterator<TItem> whole(tree);
    EXPECT_THAT(Walk(whole), ElementsAre(10, 20, 30, 40, 50));
    whole.Restart();
    EXPECT_EQ(whole.Current()->key, 10);

    // The bounds need not be in the tree: 15 starts the walk at 20, while 40 is present and
    // included.
    EXPECT_THAT(WalkRange(tree, 15, 40), ElementsAre(20, 30, 40));
    EXPECT_THAT(WalkRange(tree, std::nullopt, 25), ElementsAre(10, 20));
    EXPECT_THAT(WalkRange(tree, 45, std::nullopt), ElementsAre(50));
    EXPECT_THAT(WalkRange(tree, 51, std::nullopt), IsEmpty());
    EXPECT_THAT(WalkRange(tree, 21, 29), IsEmpty());
    EXPECT_THAT(WalkRange(tree, 30, 30), ElementsAre(30));
    EXPECT_THAT(WalkRange(tree, 35, 12), ElementsAre(30)) << "descending keys start at the last not above the first";

    // Here the two ends are found on different sides of the gap: the range still holds nothing.
    const TTree leaning = Build({10, 1});
    // The first key not below 3 is 10 and the last not above 7 is 1, so the start lies behind the
    // end.
    EXPECT_THAT(WalkRange(leaning, 3, 7), IsEmpty());
    EXPECT_THAT(WalkRange(leaning, 5, 5), IsEmpty());

    const TTree empty;
    TIBPlusTreeIterator<TItem> none(empty);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Advance(), nullptr);
}

/// Every operation, at random, against the standard set; the tree is checked whole after each.
TEST_F(BalancedTreeTest, AgreesWithTheStandardSet)
{
    std::mt19937 random(20261229);
    // 6000 steps share only 401 keys, so that equal keys, removals that hit and removals that miss
    // all come up often.
    std::uniform_int_distribution<int> keyOf(0, 400);
    std::uniform_int_distribution<int> operationOf(0, 9);
    TTree tree;
    std::set<int> model;
    for (int step = 0; step < 6000; ++step) {
        const int key = keyOf(random);
        switch (operationOf(random)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            auto item = std::make_unique<TItem>(key);
            // The insertion into the model happens inside the comparison. A refused item stays in
            // the pointer and is freed at the end of this case, so it does not disturb the count
            // of living items.
            EXPECT_EQ(tree.Add(item), model.insert(key).second);
            break;
        }
        case 4:
        case 5: EXPECT_EQ(tree.Detach(TItem(key), TDeleteMode::Always), model.erase(key) == 1); break;
        case 6:
            // The tree answers before the model changes, so both sides speak of the same state.
            // The check for an empty model is needed because erasing begin() or the element before
            // end() would be undefined there.
            EXPECT_EQ(tree.DetachFirst(), !model.empty());
            if (!model.empty())
                model.erase(model.begin());
            break;
        case 7:
            EXPECT_EQ(tree.DetachLast(), !model.empty());
            if (!model.empty())
                model.erase(std::prev(model.end()));
            break;
        case 8: {
            const TItem* found = tree.Find(TItem(key));
            EXPECT_EQ(found != nullptr, model.contains(key));
            if (found) {
                EXPECT_EQ(found->key, key);
            }
            break;
        }
        default: {
            const int other = keyOf(random);
            std::vector<int> expected;
            // upper_bound gives the position after `other`, so the upper key itself is part of the
            // range.
            if (key <= other) {
                expected.assign(model.lower_bound(key), model.upper_bound(other));
            } else if (model.lower_bound(other) != model.upper_bound(key)) {
                // With descending keys the iterator yields one item, the last not above `key`,
                // provided that some key lies between the two. Among 10 to 50, the range from 35
                // to 12 gives 30.
                expected.push_back(*std::prev(model.upper_bound(key)));
            }
            EXPECT_THAT(WalkRange(tree, key, other), ElementsAreArray(expected)) << key << " to " << other;
        }
        }
        ExpectSound(tree);
        ASSERT_EQ(tree.GetCount(), model.size());
        // The search keys were temporaries and are gone, so every living item must be in the tree.
        ASSERT_EQ(TItem::alive, static_cast<int>(model.size()));
    }
    EXPECT_THAT(Keys(tree), ElementsAreArray(model));
}

} // namespace
} // namespace quillet
