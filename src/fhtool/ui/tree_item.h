#pragma once

#include <QFontMetrics>
#include <QIcon>
#include <QStyleOptionViewItem>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QWidget;

namespace quillet {

/// The pictures that tree rows show, by index.
struct TTreeImages {
    std::vector<QIcon> icons;
    /// The room of one picture in a row.
    QSize size{16, 16};

    bool IsEmpty() const { return icons.empty(); }
    /// Cuts a strip of equal pictures laid side by side into its pictures.
    static TTreeImages FromStrip(const QPixmap& strip, QSize size);
};

/// What a tree row is painted with.
struct TTreeRowPaint {
    QPainter* painter = nullptr;
    /// The row's rectangle and state (selected, focused, active) and the palette.
    QStyleOptionViewItem option;
    const QWidget* widget = nullptr;
    int indent = 16;
    bool linesAtRoot = true;
    bool buttons = true;
    bool lines = true;
    const TTreeImages* images = nullptr;
    /// The pixel height of the font's line.
    int fontHeight = 0;
};

/// One item of a tree held in memory. An item owns its children; the invisible root of a tree has no parent.
class TTreeItem {
public:
    static constexpr int kNoImage = -1;
    /// Ask about the item alone, or about its whole subtree.
    static constexpr int kItemOnly = 0;
    static constexpr int kWholeSubtree = -1;

    /// A selected image of -1 is the image.
    explicit TTreeItem(std::string text = {}, int image = kNoImage, int selectedImage = kNoImage,
                       bool toggleItem = false);
    virtual ~TTreeItem();
    TTreeItem(const TTreeItem&) = delete;
    TTreeItem& operator=(const TTreeItem&) = delete;

    /// Makes an item as the last child of this one.
    template <class Item = TTreeItem, class... Arguments>
    Item& Emplace(Arguments&&... arguments)
    {
        return static_cast<Item&>(AppendChild(std::make_unique<Item>(std::forward<Arguments>(arguments)...)));
    }
    TTreeItem& AppendChild(std::unique_ptr<TTreeItem> item);
    TTreeItem& PrependChild(std::unique_ptr<TTreeItem> item);
    /// Links the item as the next sibling of this one, under the same parent, which this item must have.
    TTreeItem& InsertAfter(std::unique_ptr<TTreeItem> item);
    /// Takes a child out of the tree; null when it is not a child of this item.
    std::unique_ptr<TTreeItem> Unlink(TTreeItem& child);
    void DeleteChildren() { children_.clear(); }

    TTreeItem* GetParent() const { return parent_; }
    TTreeItem* GetFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TTreeItem* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    TTreeItem* GetNextSibling() const;
    TTreeItem* GetPreviousSibling() const;
    bool HasChildren() const { return !children_.empty(); }
    bool HasNextSibling() const { return GetNextSibling() != nullptr; }
    const std::vector<std::unique_ptr<TTreeItem>>& GetChildren() const { return children_; }
    bool IsDescendantOf(const TTreeItem& item) const;

    /// The parent's level + 1; -1 for an item without parent.
    int GetLevel() const;
    /// Bit k is set when the item's ancestor at level k, or the item itself at its own level, has a next sibling:
    /// the levels whose lines go on below the item's row.
    uint32_t GetLineMask() const;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    /// The text's width in the font it was last painted in; 0 until then.
    int GetTextWidth() const { return textWidth_; }
    void ResetTextWidth() { textWidth_ = 0; }
    /// The text's width in the font, measured once.
    int MeasureTextWidth(const QFontMetrics& metrics) const;

    bool IsExpanded() const { return expanded_; }
    bool IsToggleItem() const { return toggleItem_; }
    bool GetToggleState() const { return toggleState_; }
    /// True when the item has no children or is collapsed, and for the whole subtree no item below is expanded.
    bool IsCollapsedTo(int depth) const;
    /// True when the item has no children or is expanded, and for the whole subtree every item below is.
    bool IsExpandedTo(int depth) const;

    virtual void Collapse(int depth);
    virtual bool Expand(int depth);
    virtual int GetImage(bool selected) const;
    /// Switches a toggle item on; other items stay off.
    virtual void SetToggle() { toggleState_ = toggleItem_; }
    virtual void ClearToggle() { toggleState_ = false; }
    virtual void PaintRow(const TTreeRowPaint& paint) const;

    /// Where the row's text begins, from the row's left edge.
    int TextLeft(const TTreeRowPaint& paint, bool selected) const;
    /// The width of the text's highlight.
    int TextRoom(const QFontMetrics& metrics) const;

private:
    void SetFlag(int depth, bool expanded);

    TTreeItem* parent_ = nullptr;
    std::vector<std::unique_ptr<TTreeItem>> children_;
    std::string text_;
    int image_;
    int selectedImage_;
    bool toggleState_ = false;
    bool toggleItem_;
    bool expanded_ = false;
    mutable int textWidth_ = 0;
};

} // namespace quillet
