/*
 * Keeps a tree of owned items and paints a single item as one row. A parent owns its children
 * through unique pointers while parent_ points back without owning, so the methods that link or
 * unlink an item set both sides. Level, line mask and siblings are not stored but worked out from
 * these links at each call. PaintRow() combines them with the expanded and toggle flags, and
 * TextLeft() and TextRoom() let callers find the same positions without painting.
 */
#include "fhtool/ui/tree_item.h"

#include "fhtool/ui/window_helpers.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace quillet {
namespace {

/// Room left and right of a text inside its highlight.
constexpr int kTextPadding = 3;

/// The index of an item among its parent's children.
template <class Children>
auto FindSlot(Children& children, const TTreeItem& item)
{
    // Compares addresses and returns an iterator, which is end() when the item is not among the
    // children.
    return std::find_if(children.begin(), children.end(), [&](const auto& child) { return child.get() == &item; });
}

} // namespace

TTreeImages TTreeImages::FromStrip(const QPixmap& strip, QSize size)
{
    TTreeImages images;
    images.size = size;
    // A strip without transparency shows through wherever it has the colour of its first stored pixel.
    QPixmap pictures = strip;
    if (!strip.hasAlphaChannel())
        pictures.setMask(CreateMaskBitmap(strip, GetBitmapBackgroundColor(strip.toImage())));
    // A remainder narrower than a picture is dropped: a strip 50 wide cut at 16 gives pictures at
    // 0, 16 and 32. A width of 0 would never advance x, hence the check.
    for (int x = 0; size.width() > 0 && x + size.width() <= pictures.width(); x += size.width())
        images.icons.emplace_back(pictures.copy(x, 0, size.width(), size.height()));
    return images;
}

TTreeItem::TTreeItem(std::string text, int image, int selectedImage, bool toggleItem)
    : text_(std::move(text)),
      image_(image),
      selectedImage_(selectedImage == kNoImage ? image : selectedImage),
      toggleItem_(toggleItem)
{
}

TTreeItem::~TTreeItem() = default;

TTreeItem& TTreeItem::AppendChild(std::unique_ptr<TTreeItem> item)
{
    // The back link has to be set before the move, which leaves the parameter empty.
    item->parent_ = this;
    return *children_.emplace_back(std::move(item));
}

TTreeItem& TTreeItem::PrependChild(std::unique_ptr<TTreeItem> item)
{
    item->parent_ = this;
    return **children_.insert(children_.begin(), std::move(item));
}

TTreeItem& TTreeItem::InsertAfter(std::unique_ptr<TTreeItem> item)
{
    // parent_ is used unchecked, so this must not be called on an item without a parent.
    auto& siblings = parent_->children_;
    item->parent_ = parent_;
    return **siblings.insert(FindSlot(siblings, *this) + 1, std::move(item));
}

std::unique_ptr<TTreeItem> TTreeItem::Unlink(TTreeItem& child)
{
    const auto slot = FindSlot(children_, child);
    if (slot == children_.end())
        return nullptr;
    // Moving the pointer out first keeps erase() from destroying the child; the caller becomes its
    // owner.
    std::unique_ptr<TTreeItem> item = std::move(*slot);
    children_.erase(slot);
    item->parent_ = nullptr;
    return item;
}

TTreeItem* TTreeItem::GetNextSibling() const
{
    if (!parent_)
        return nullptr;
    const auto& siblings = parent_->children_;
    const auto slot = FindSlot(siblings, *this);
    return slot + 1 < siblings.end() ? (slot + 1)->get() : nullptr;
}

TTreeItem* TTreeItem::GetPreviousSibling() const
{
    if (!parent_)
        return nullptr;
    const auto& siblings = parent_->children_;
    const auto slot = FindSlot(siblings, *this);
    return slot != siblings.begin() ? (slot - 1)->get() : nullptr;
}

bool TTreeItem::IsDescendantOf(const TTreeItem& item) const
{
    for (const TTreeItem* above = parent_; above; above = above->parent_) {
        if (above == &item)
            return true;
    }
    return false;
}

int TTreeItem::GetLevel() const
{
    // Starting at -1 gives the root -1, its children 0 and its grandchildren 1.
    int level = -1;
    for (const TTreeItem* above = parent_; above; above = above->parent_)
        ++level;
    return level;
}

uint32_t TTreeItem::GetLineMask() const
{
    uint32_t mask = 0;
    // For a last child at level 2 whose parent has a next sibling but whose level 0 ancestor has
    // none, only bit 1 is set and the mask is 2. The root has no parent and ends the loop.
    for (const TTreeItem* item = this; item && item->parent_; item = item->parent_) {
        const int level = item->GetLevel();
        // Shifting a 32-bit value by 32 or more is undefined, so deeper levels get no bit.
        if (level < 32 && item->HasNextSibling())
            mask |= uint32_t{1} << level;
    }
    return mask;
}

void TTreeItem::SetText(std::string text)
{
    text_ = std::move(text);
    textWidth_ = 0;
}

// A stored 0 means not measured yet. Once a width is stored the metrics are ignored, so
// ResetTextWidth() must come before measuring in another font.
int TTreeItem::MeasureTextWidth(const QFontMetrics& metrics) const
{
    if (textWidth_ == 0)
        textWidth_ = metrics.horizontalAdvance(ToQ(text_));
    return textWidth_;
}

bool TTreeItem::IsCollapsedTo(int depth) const
{
    if (!HasChildren())
        return true;
    if (expanded_)
        return false;
    // A collapsed item may hide descendants that are still flagged expanded; for the whole
    // subtree, one such descendant with children gives false.
    return depth != kWholeSubtree ||
           std::all_of(children_.begin(), children_.end(), [](const auto& child) { return child->IsCollapsedTo(-1); });
}

bool TTreeItem::IsExpandedTo(int depth) const
{
    if (!HasChildren())
        return true;
    if (!expanded_)
        return false;
    return depth != kWholeSubtree ||
           std::all_of(children_.begin(), children_.end(), [](const auto& child) { return child->IsExpandedTo(-1); });
}

// A depth other than kWholeSubtree changes this item alone. The recursion calls SetFlag() and not
// the virtual Expand() or Collapse(), so overrides in descendants do not run.
void TTreeItem::SetFlag(int depth, bool expanded)
{
    expanded_ = expanded;
    if (depth == kWholeSubtree) {
        for (const auto& child : children_)
            child->SetFlag(depth, expanded);
    }
}

void TTreeItem::Collapse(int depth)
{
    SetFlag(depth, false);
}

bool TTreeItem::Expand(int depth)
{
    SetFlag(depth, true);
    return true;
}

int TTreeItem::GetImage(bool selected) const
{
    // A toggle item goes by its toggle state alone. For the others expanded_ counts only with
    // children, since the flag can be set on a leaf too.
    if (toggleItem_)
        return toggleState_ ? selectedImage_ : image_;
    return selected || (expanded_ && HasChildren()) ? selectedImage_ : image_;
}

int TTreeItem::TextRoom(const QFontMetrics& metrics) const
{
    return MeasureTextWidth(metrics) + 2 * kTextPadding;
}

// Adds up columns one indent wide. With an indent of 20, an item at level 2 with a picture has its
// text at 40 + 20 + 20 = 80 when lines start at the root, and at 60 when they do not.
int TTreeItem::TextLeft(const TTreeRowPaint& paint, bool selected) const
{
    int left = std::max(0, GetLevel()) * paint.indent;
    if (paint.linesAtRoot && (paint.buttons || paint.lines))
        left += paint.indent;
    const int image = GetImage(selected);
    if (paint.images && image >= 0 && image < static_cast<int>(paint.images->icons.size()))
        left += paint.indent;
    return left;
}

// The painter must come with its font set, and its pen is left changed, so callers wrap the call
// in save() and restore().
void TTreeItem::PaintRow(const TTreeRowPaint& paint) const
{
    QPainter& painter = *paint.painter;
    const QStyleOptionViewItem& option = paint.option;
    const QRect row = option.rect;
    const QStyle* style = paint.widget ? paint.widget->style() : QApplication::style();
    const bool selected = option.state & QStyle::State_Selected;
    const int level = GetLevel();
    const int firstColumnLevel = paint.linesAtRoot ? 0 : 1;

    // The connecting lines and the button, in the style's own manner.
    if (paint.lines || paint.buttons) {
        const uint32_t mask = GetLineMask();
        // Draws one cell per level: the cells before the last continue the ancestors' vertical
        // lines, and the last holds the item's own line and button. Without lines at the root,
        // level 0 has no cell and level 1 moves to the left edge.
        for (int k = firstColumnLevel; k <= level; ++k) {
            QStyleOption branch;
            branch.initFrom(paint.widget);
            branch.palette = option.palette;
            branch.rect =
                QRect(row.left() + (k - firstColumnLevel) * paint.indent, row.top(), paint.indent, row.height());
            branch.state = QStyle::State_Enabled;
            if (paint.lines && k < level && (mask >> k & 1))
                branch.state |= QStyle::State_Sibling;
            if (k == level) {
                if (paint.lines)
                    branch.state |=
                        QStyle::State_Item | (HasNextSibling() ? QStyle::State_Sibling : QStyle::State_None);
                if (paint.buttons && HasChildren())
                    branch.state |= QStyle::State_Children | (expanded_ ? QStyle::State_Open : QStyle::State_None);
            }
            style->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, &painter, paint.widget);
        }
    }

    const int textLeft = row.left() + TextLeft(paint, selected);
    const int image = GetImage(selected);
    if (paint.images && image >= 0 && image < static_cast<int>(paint.images->icons.size())) {
        const QSize size = paint.images->size;
        const QRect room(textLeft - paint.indent, row.top(), paint.indent, row.height());
        const QRect at(room.left() + (room.width() - size.width()) / 2,
                       room.top() + (room.height() - size.height()) / 2, size.width(), size.height());
        paint.images->icons[static_cast<size_t>(image)].paint(&painter, at);
    }

    const QString text = ToQ(text_);
    const QFontMetrics metrics = painter.fontMetrics();
    // right() is the last pixel inside the row, hence the + 1. With 100 pixels left and a text 120
    // wide, the highlight gets min(100, 126) = 100 and the text 100 - 6 = 94, so it is shortened
    // below.
    QRect textRect(textLeft, row.top(), std::min(row.right() + 1 - textLeft, TextRoom(metrics)), row.height());
    if (textRect.width() <= 0)
        return;

    QStyleOptionViewItem highlight(option);
    highlight.rect = textRect;
    highlight.showDecorationSelected = true;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &highlight, &painter, paint.widget);
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    painter.setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect inner = textRect.adjusted(kTextPadding, 0, -kTextPadding, 0);
    const bool fits = MeasureTextWidth(metrics) <= inner.width();
    // A text that fits may also use the right padding, while a shortened one keeps to the width it
    // was cut for.
    painter.drawText(inner.adjusted(0, 0, fits ? kTextPadding : 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fits ? text : ToQ(FitTextWithEllipsis(text_, metrics, inner.width())));
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(paint.widget);
        focus.rect = textRect;
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor = option.palette.color(group, selected ? QPalette::Highlight : QPalette::Base);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, paint.widget);
    }
}

} // namespace quillet
