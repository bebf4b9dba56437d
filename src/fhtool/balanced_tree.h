#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// An ordered set of pointers to elements, kept in a height-balanced (AVL) tree without parent links. Elements are
// ordered by their `operator<` and matched by their `operator==`; a probe that carries only the key serves for
// searches. Operations that climb back up record the links they went down in a path.

namespace quillet {

/// Whether an operation that removes elements destroys them.
enum class TDeleteMode {
    Never = 0,
    /// When the tree owns its elements.
    IfOwned = 1,
    Always = 2,
};

template <class T>
struct TINode {
    explicit TINode(T* item) : element(item) {}

    TINode* left = nullptr;
    TINode* right = nullptr;
    /// The height of the right subtree less that of the left: -1, 0 or +1 between operations.
    int16_t balance = 0;
    /// Never owned by the node.
    T* element;
};

/// The leftmost node of a subtree.
template <class Node>
Node* TIBPlusTreeNodeFirst(Node* node)
{
    while (node && node->left)
        node = node->left;
    return node;
}

/// The rightmost node of a subtree.
template <class Node>
Node* TIBPlusTreeNodeLast(Node* node)
{
    while (node && node->right)
        node = node->right;
    return node;
}

template <class T>
class TIBPlusTreeIterator;

template <class T>
class TIBPlusTree {
public:
    using Node = TINode<T>;

    TIBPlusTree() { path_.reserve(kPathRoom); }
    TIBPlusTree(const TIBPlusTree&) = delete;
    TIBPlusTree& operator=(const TIBPlusTree&) = delete;
    TIBPlusTree(TIBPlusTree&& other) noexcept
        : root_(std::exchange(other.root_, nullptr)), count_(std::exchange(other.count_, 0)), owns_(other.owns_)
    {
        path_.reserve(kPathRoom);
    }
    TIBPlusTree& operator=(TIBPlusTree&& other) noexcept
    {
        if (this != &other) {
            Flush(TDeleteMode::IfOwned);
            root_ = std::exchange(other.root_, nullptr);
            count_ = std::exchange(other.count_, 0);
            owns_ = other.owns_;
        }
        return *this;
    }
    ~TIBPlusTree() { Flush(TDeleteMode::IfOwned); }

    /// A new tree owns its elements.
    bool OwnsElements() const { return owns_; }
    void OwnsElements(bool owns) { owns_ = owns; }
    size_t GetCount() const { return count_; }
    bool IsEmpty() const { return root_ == nullptr; }
    const Node* GetRoot() const { return root_; }

    /// Takes the element; false, and the caller keeps it, when an equal one is there.
    bool Add(T* element);
    /// Takes the element unless an equal one is there.
    bool Add(std::unique_ptr<T>& element)
    {
        const bool added = Add(element.get());
        if (added)
            (void)element.release();
        return added;
    }
    /// Removes the element equal to the probe; false when there is none.
    bool Detach(const T& probe, TDeleteMode mode = TDeleteMode::IfOwned);
    bool DetachFirst(TDeleteMode mode = TDeleteMode::IfOwned) { return DetachExtreme(&Node::left, mode); }
    bool DetachLast(TDeleteMode mode = TDeleteMode::IfOwned) { return DetachExtreme(&Node::right, mode); }
    void Flush(TDeleteMode mode = TDeleteMode::IfOwned);

    const Node* FindNode(const T& probe) const;
    T* Find(const T& probe) const
    {
        const Node* node = FindNode(probe);
        return node ? node->element : nullptr;
    }
    T* First() const { return root_ ? TIBPlusTreeNodeFirst(root_)->element : nullptr; }
    T* Last() const { return root_ ? TIBPlusTreeNodeLast(root_)->element : nullptr; }

    /// Calls `function(element)` for every element in ascending order.
    template <class Function>
    void ForEach(Function&& function) const
    {
        Walk(&Node::left, &Node::right, [&](T& element) {
            function(element);
            return false;
        });
    }
    /// The first element in ascending order that meets the condition, or null.
    template <class Condition>
    T* FirstThat(Condition&& condition) const
    {
        return Walk(&Node::left, &Node::right, condition);
    }
    /// The first element in descending order that meets the condition, or null.
    template <class Condition>
    T* LastThat(Condition&& condition) const
    {
        return Walk(&Node::right, &Node::left, condition);
    }
    /// Descends from the root: `compare(element)` is 0 for the one wanted, negative to go left, positive to go right.
    template <class Compare>
    T* FindBy(Compare&& compare) const
    {
        for (const Node* node = root_; node;) {
            const int result = compare(*node->element);
            if (result == 0)
                return node->element;
            node = result < 0 ? node->left : node->right;
        }
        return nullptr;
    }

private:
    friend class TIBPlusTreeIterator<T>;

    using Link = Node**;
    using Path = std::vector<Link>;
    using Side = Node* Node::*;

    /// Serves every tree of fewer than 17,710 elements without growing; taller trees grow it.
    static constexpr size_t kPathRoom = 20;

    Link RootLink() const { return const_cast<Link>(&root_); }
    bool ShouldDelete(TDeleteMode mode) const
    {
        return mode == TDeleteMode::Always || (mode == TDeleteMode::IfOwned && owns_);
    }

    /// The node equal to the probe, or null; the path ends with the link of the last node visited.
    Node* FindWithPath(const T& probe, Path& path) const;
    /// Pushes the links from `link` down the `side` links to the extreme node.
    static void Descend(Link link, Side side, Path& path);
    /// Steps the path to the next node in the order that `towards` goes: right for ascending. Empties it at the end.
    static Node* PathStep(Path& path, Side towards);
    template <class Condition>
    T* Walk(Side from, Side towards, Condition&& condition) const;

    bool DetachExtreme(Side side, TDeleteMode mode);
    /// The node is the one on top of the path.
    void DetachNode(Node* node, TDeleteMode mode);
    void UnlinkNode(Node* node);
    void RebalanceAfterInsert(Node* node);
    /// Rotates the subtree at the link when its root leans by two; tells whether it did.
    static bool Rebalance(Link link);
    static Side Opposite(Side side) { return side == &Node::right ? &Node::left : &Node::right; }
    /// Lifts the child on the heavy side into the node's place.
    static void RotateSingle(Link link, Side heavy);
    /// Lifts the heavy child's inner child into the node's place.
    static void RotateDouble(Link link, Side heavy);
    static void FlushNodes(Node* node, bool destroy);

    Node* root_ = nullptr;
    size_t count_ = 0;
    bool owns_ = true;
    /// Reused by the changing operations, which empty it first.
    Path path_;
};

/// Walks a tree in ascending order over a range of keys. It is valid only while the tree does not change.
template <class T>
class TIBPlusTreeIterator {
public:
    using Tree = TIBPlusTree<T>;
    using Node = typename Tree::Node;

    /// Over the whole tree.
    explicit TIBPlusTreeIterator(const Tree& tree)
        : tree_(&tree),
          start_(TIBPlusTreeNodeFirst(tree.root_)),
          lower_(start_),
          upper_(TIBPlusTreeNodeLast(tree.root_))
    {
        path_.reserve(Tree::kPathRoom);
        Restart();
    }
    /// Over the keys from `lower` to `upper`; a null key leaves that end open.
    TIBPlusTreeIterator(const Tree& tree, const T* lower, const T* upper) : tree_(&tree)
    {
        path_.reserve(Tree::kPathRoom);
        Restart(lower, upper);
    }

    /// Starts the walk again at the start of the range.
    void Restart();
    /// Sets a new range: from the first element not below `lower` to the last not above `upper`. Keys given in
    /// descending order start, and end, at the last element not above `lower`; a range without elements walks none.
    void Restart(const T* lower, const T* upper);

    bool IsValid() const { return !path_.empty(); }
    T* Current() const { return IsValid() ? (*path_.back())->element : nullptr; }
    /// Gives the current element and steps past it.
    T* Advance();
    T* operator++(int) { return Advance(); }

private:
    /// Makes the node for the key current, or its neighbour towards `ascending`'s side.
    void Position(const T& key, bool ascending);
    Node* Top() const { return path_.empty() ? nullptr : *path_.back(); }

    const Tree* tree_;
    typename Tree::Path path_;
    Node* start_ = nullptr;
    Node* lower_ = nullptr;
    Node* upper_ = nullptr;
};

template <class T>
typename TIBPlusTree<T>::Node* TIBPlusTree<T>::FindWithPath(const T& probe, Path& path) const
{
    for (Link link = RootLink(); *link;) {
        path.push_back(link);
        Node* node = *link;
        if (*node->element == probe)
            return node;
        link = probe < *node->element ? &node->left : &node->right;
    }
    return nullptr;
}

template <class T>
void TIBPlusTree<T>::Descend(Link link, Side side, Path& path)
{
    path.push_back(link);
    while ((*link)->*side) {
        link = &((*link)->*side);
        path.push_back(link);
    }
}

template <class T>
typename TIBPlusTree<T>::Node* TIBPlusTree<T>::PathStep(Path& path, Side towards)
{
    const Side back = Opposite(towards);
    const Node* previous = nullptr;
    while (!path.empty()) {
        Node* node = *path.back();
        if (previous && previous == node->*back)
            return node;
        if (node->*towards && node->*towards != previous) {
            Descend(&(node->*towards), back, path);
            return *path.back();
        }
        previous = node;
        path.pop_back();
    }
    return nullptr;
}

template <class T>
template <class Condition>
T* TIBPlusTree<T>::Walk(Side from, Side towards, Condition&& condition) const
{
    if (!root_)
        return nullptr;
    Path path;
    path.reserve(kPathRoom);
    Descend(RootLink(), from, path);
    for (Node* node = *path.back(); node; node = PathStep(path, towards)) {
        if (condition(*node->element))
            return node->element;
    }
    return nullptr;
}

template <class T>
bool TIBPlusTree<T>::Add(T* element)
{
    path_.clear();
    if (FindWithPath(*element, path_))
        return false;
    auto node = std::make_unique<Node>(element);
    if (path_.empty()) {
        root_ = node.release();
    } else {
        Node* parent = *path_.back();
        const Link link = *element < *parent->element ? &parent->left : &parent->right;
        *link = node.release();
        path_.push_back(link);
        RebalanceAfterInsert(*link);
    }
    ++count_;
    return true;
}

template <class T>
void TIBPlusTree<T>::RebalanceAfterInsert(Node* node)
{
    path_.pop_back();
    const Node* child = node;
    while (!path_.empty()) {
        const Link link = path_.back();
        path_.pop_back();
        Node* parent = *link;
        parent->balance += child == parent->left ? -1 : 1;
        if (Rebalance(link) || parent->balance == 0)
            return;
        child = parent;
    }
}

template <class T>
bool TIBPlusTree<T>::Rebalance(Link link)
{
    Node* node = *link;
    if (node->balance == 2) {
        node->right->balance == -1 ? RotateDouble(link, &Node::right) : RotateSingle(link, &Node::right);
        return true;
    }
    if (node->balance == -2) {
        node->left->balance == 1 ? RotateDouble(link, &Node::left) : RotateSingle(link, &Node::left);
        return true;
    }
    return false;
}

template <class T>
void TIBPlusTree<T>::RotateSingle(Link link, Side heavy)
{
    const Side light = Opposite(heavy);
    const int16_t lean = heavy == &Node::right ? 1 : -1;
    Node* x = *link;
    Node* child = x->*heavy;
    x->*heavy = child->*light;
    child->*light = x;
    *link = child;
    // A child that stood level, which happens only after a removal, leaves the pair leaning.
    const bool level = child->balance != lean;
    x->balance = level ? lean : 0;
    child->balance = level ? static_cast<int16_t>(-lean) : 0;
}

template <class T>
void TIBPlusTree<T>::RotateDouble(Link link, Side heavy)
{
    const Side light = Opposite(heavy);
    const int16_t lean = heavy == &Node::right ? 1 : -1;
    Node* x = *link;
    Node* child = x->*heavy;
    Node* grandchild = child->*light;
    child->*light = grandchild->*heavy;
    grandchild->*heavy = child;
    x->*heavy = grandchild->*light;
    grandchild->*light = x;
    *link = grandchild;
    child->balance = grandchild->balance == -lean ? lean : 0;
    x->balance = grandchild->balance == lean ? static_cast<int16_t>(-lean) : 0;
    grandchild->balance = 0;
}

template <class T>
bool TIBPlusTree<T>::Detach(const T& probe, TDeleteMode mode)
{
    path_.clear();
    Node* node = FindWithPath(probe, path_);
    if (!node)
        return false;
    DetachNode(node, mode);
    return true;
}

template <class T>
bool TIBPlusTree<T>::DetachExtreme(Side side, TDeleteMode mode)
{
    if (!root_)
        return false;
    path_.clear();
    Descend(RootLink(), side, path_);
    DetachNode(*path_.back(), mode);
    return true;
}

template <class T>
void TIBPlusTree<T>::DetachNode(Node* node, TDeleteMode mode)
{
    if (ShouldDelete(mode))
        std::default_delete<T>()(node->element);
    if (node->left && node->right) {
        // The taller side gives the element that takes this one's place.
        if (node->balance == 1)
            Descend(&node->right, &Node::left, path_);
        else
            Descend(&node->left, &Node::right, path_);
        Node* other = *path_.back();
        node->element = other->element;
        node = other;
    }
    UnlinkNode(node);
    --count_;
    std::default_delete<Node>()(node);
}

template <class T>
void TIBPlusTree<T>::UnlinkNode(Node* node)
{
    Node* child = node->left ? node->left : node->right;
    const Link own = path_.back();
    path_.pop_back();
    if (path_.empty()) {
        *own = child;
        return;
    }
    Link link = path_.back();
    path_.pop_back();
    Node* parent = *link;
    parent->balance += own == &parent->left ? 1 : -1;
    *own = child;
    Rebalance(link);
    // The subtree grew shorter; it goes on shortening its parents while its root ends balanced.
    while ((*link)->balance == 0 && !path_.empty()) {
        const Link upper = path_.back();
        path_.pop_back();
        Node* up = *upper;
        up->balance += link == &up->right ? -1 : 1;
        Rebalance(upper);
        link = upper;
    }
}

template <class T>
void TIBPlusTree<T>::Flush(TDeleteMode mode)
{
    FlushNodes(root_, ShouldDelete(mode));
    root_ = nullptr;
    count_ = 0;
}

template <class T>
void TIBPlusTree<T>::FlushNodes(Node* node, bool destroy)
{
    if (!node)
        return;
    FlushNodes(node->left, destroy);
    FlushNodes(node->right, destroy);
    if (destroy)
        std::default_delete<T>()(node->element);
    std::default_delete<Node>()(node);
}

template <class T>
const typename TIBPlusTree<T>::Node* TIBPlusTree<T>::FindNode(const T& probe) const
{
    for (const Node* node = root_; node; node = probe < *node->element ? node->left : node->right) {
        if (*node->element == probe)
            return node;
    }
    return nullptr;
}

template <class T>
void TIBPlusTreeIterator<T>::Restart()
{
    path_.clear();
    if (lower_ && upper_)
        tree_->FindWithPath(*start_->element, path_);
}

template <class T>
void TIBPlusTreeIterator<T>::Restart(const T* lower, const T* upper)
{
    path_.clear();
    start_ = lower_ = upper_ = nullptr;
    if (tree_->IsEmpty())
        return;
    const bool ascending = lower && upper ? *lower < *upper : true;
    if (lower)
        Position(*lower, ascending);
    else
        Tree::Descend(tree_->RootLink(), &Node::left, path_);
    start_ = lower_ = Top();
    path_.clear();
    if (upper)
        Position(*upper, !ascending);
    else
        Tree::Descend(tree_->RootLink(), &Node::right, path_);
    upper_ = Top();
    if (!ascending)
        std::swap(lower_, upper_);
    // Ends that cross hold nothing between them, whatever the shape of the tree.
    if (lower_ && upper_ && *upper_->element < *lower_->element)
        lower_ = upper_ = nullptr;
    Restart();
}

template <class T>
void TIBPlusTreeIterator<T>::Position(const T& key, bool ascending)
{
    if (tree_->FindWithPath(key, path_))
        return;
    Node* last = Top();
    if ((key < *last->element) == ascending)
        return;
    if (ascending && last != upper_)
        Tree::PathStep(path_, &Node::right);
    else if (!ascending && last != lower_)
        Tree::PathStep(path_, &Node::left);
    else
        path_.clear();
}

template <class T>
T* TIBPlusTreeIterator<T>::Advance()
{
    Node* current = Top();
    if (!current)
        return nullptr;
    if (current == upper_)
        path_.clear();
    else
        Tree::PathStep(path_, &Node::right);
    return current->element;
}

} // namespace quillet
