/*
 * Turns keys and mouse events on the tree list into selecting, expanding, collapsing, toggling,
 * commands and tips. The actions work on the current row, so a click first selects the row it hit
 * and then goes through the same ExpandCurrent as Enter and Space. Row numbers hold only until
 * rows are added or removed, so the handlers look them up afresh for each event. Mouse moves
 * choose the cursor and hand texts to the shared tip, with lastUnderMouse_ remembering the item
 * already considered.
 */
#include "fhtool/ui/tree_list_box.h"
#include "fhtool/ui/tree_tool_tip.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/ui/command_actions.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <array>

namespace quillet {

// The result tells the caller whether the key or click is used up; Enter goes on to the default
// button on false. An expanded item gives true even when it is left open, and a leaf that is no
// toggle item gives false.
bool TTreeListBox::ExpandCurrent(bool collapseIfExpanded, bool moveToChild)
{
    const int row = GetCurrentRow();
    TTreeItem* item = GetItemAt(row);
    if (!item)
        return false;
    if (item->HasChildren() && item->IsExpanded()) {
        if (collapseIfExpanded)
            CollapseRows(*item, row);
        return true;
    }
    if (item->HasChildren()) {
        ExpandItem(*item, row);
        if (!moveToChild)
            return false;
        // The children's rows follow the item's row directly, so for an item on row 4 the first
        // child is on row 5.
        SelectRow(row + 1);
        return true;
    }
    if (!item->IsToggleItem())
        return false;
    if (item->GetToggleState())
        item->ClearToggle();
    else
        item->SetToggle();
    // A toggle changes the look of this row and leaves the list of rows as it is, so only its
    // rectangle is repainted.
    viewport()->update(GetItemRect(row));
    return true;
}

bool TTreeListBox::ShowExpandMenu(QPoint at)
{
    static constexpr std::array<TMenuItem, 4> kExpandMenu{{
        {Command::TreeExpand, "&Expand"},
        {Command::TreeExpandDown, "Expand &down"},
        {Command::TreeCollapse, "&Collapse"},
        {Command::TreeCollapseUp, "Collapse &up"},
    }};
    QMenu menu(this);
    AddMenuItems(menu, kExpandMenu);
    // The actions are refreshed before exec, which blocks until the menu closes; otherwise the
    // menu could open with states that belong to an earlier selection.
    TCommandActions::Get().UpdateAll();
    menu.exec(at);
    return true;
}

bool TTreeListBox::IsCommandEnabled(Command command) const
{
    const TTreeItem* item = GetCurrentItem();
    if (!item || !item->HasChildren())
        return false;
    const auto& children = item->GetChildren();
    // The two subtree commands need at least one grandchild; with a single level below the item
    // they would do no more than plain Expand and Collapse.
    const bool deeper =
        std::any_of(children.begin(), children.end(), [](const auto& child) { return child->HasChildren(); });
    switch (command) {
    case Command::TreeExpand: return !item->IsExpanded();
    case Command::TreeCollapse: return item->IsExpanded();
    case Command::TreeExpandDown: return deeper && !item->IsExpandedTo(TTreeItem::kWholeSubtree);
    case Command::TreeCollapseUp: return deeper && !item->IsCollapsedTo(TTreeItem::kWholeSubtree);
    default: return false;
    }
}

void TTreeListBox::RunCommand(Command command)
{
    const int row = GetCurrentRow();
    TTreeItem* item = GetItemAt(row);
    // The check is repeated here, so a command that does not fit the current item does nothing,
    // whichever way it arrives.
    if (!item || !IsCommandEnabled(command))
        return;
    switch (command) {
    case Command::TreeExpand: ExpandItem(*item, row); break;
    case Command::TreeExpandDown:
        // The rows now shown are taken out first, then the whole subtree is marked expanded, and
        // ExpandItem adds the rows in one go. An item with 2 children of 3 leaves each ends up
        // with 8 rows below it.
        CollapseRows(*item, row);
        item->Expand(TTreeItem::kWholeSubtree);
        ExpandItem(*item, row);
        break;
    case Command::TreeCollapse: CollapseRows(*item, row); break;
    case Command::TreeCollapseUp:
        // CollapseRows leaves the items below with their own expanded state, and they would come
        // back open at the next expanding, so the subtree's state is collapsed as well.
        item->Collapse(TTreeItem::kWholeSubtree);
        CollapseRows(*item, row);
        break;
    default: break;
    }
}

bool TTreeListBox::PressDefaultButton()
{
    QWidget* top = window();
    // A box that is its own window has no dialog around it and so no button to press.
    if (top == this)
        return false;
    // An enabled OK button in a button box wins over a default button elsewhere; the first one
    // found is clicked and the search ends.
    for (QDialogButtonBox* buttons : top->findChildren<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok); ok && ok->isEnabled()) {
            ok->click();
            return true;
        }
    }
    for (QPushButton* button : top->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

void TTreeListBox::HideTip()
{
    // A set lastUnderMouse_ is taken as the sign that the shared tip belongs to this box; without
    // it the tip may be another tree's and is left alone.
    if (TTreeViewToolTip* tip = TTreeViewToolTip::GetShared(); tip && lastUnderMouse_)
        tip->Hide();
}

void TTreeListBox::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The item gets the key first, then the default button. When neither takes it the event is
        // ignored, so that Qt offers it to the parent widget.
        if (!ExpandCurrent(true, true) && !PressDefaultButton())
            event->ignore();
        return;
    case Qt::Key_Space: ExpandCurrent(true, false); return;
    case Qt::Key_Left:
    case Qt::Key_Minus:
        if (ctrl)
            CollapseAll();
        else
            CollapseToParent();
        return;
    case Qt::Key_Right:
    // On an item that is already expanded this changes nothing, neither the rows nor the
    // selection.
    case Qt::Key_Plus: ExpandCurrent(false, true); return;
    default: break;
    }
    const QString typed = event->text();
    // A single printable character ends here even when it finds no row, so the view's own handling
    // sees the remaining keys, such as Up and Down, and combinations with Ctrl.
    if (!ctrl && typed.size() == 1 && typed[0].isPrint() && event->key() != Qt::Key_Delete) {
        SelectByLetter(typed[0]);
        return;
    }
    QListView::keyPressEvent(event);
}

// A parent's row lies above those of its children, so walking up meets it. The parent of a
// top-level item is the invisible root, which has no row; the loop then runs out and nothing
// changes.
void TTreeListBox::CollapseToParent()
{
    const int row = GetCurrentRow();
    const TTreeItem* item = GetItemAt(row);
    if (!item)
        return;
    for (int above = row - 1; above >= 0; --above) {
        if (GetItemAt(above) == item->GetParent()) {
            CollapseRows(*GetItemAt(above), above);
            // Only rows below the parent went away, so its row number is still right.
            SelectRow(above);
            return;
        }
    }
}

void TTreeListBox::SelectByLetter(QChar letter)
{
    // Only letters count; anything else typed is ignored.
    const char16_t code = letter.unicode();
    if (code > 0x7F || !IsAsciiLetter(static_cast<char>(code)))
        return;
    const QChar wanted = letter.toUpper();
    const int selected = GetCurrentRow();
    if (selected >= 0) {
        // The search starts below the selected row, wraps round at the end and stops before coming
        // back: with 5 rows and row 3 selected it looks at 4, 0, 1 and 2. A lone match that is
        // already selected therefore ends in the beep, as does a list without a selection.
        for (int step = 1; step < GetCount(); ++step) {
            const int row = (selected + step) % GetCount();
            const QString text = ToQ(GetItemAt(row)->GetText());
            if (!text.isEmpty() && text[0].toUpper() == wanted) {
                SelectRow(row);
                return;
            }
        }
    }
    QApplication::beep();
}

void TTreeListBox::focusInEvent(QFocusEvent* event)
{
    // Raises the quiet_ counter for the time of the base call, so that a row change made by the
    // view can be told from the user's.
    const TQuietly quietly(*this);
    QListView::focusInEvent(event);
}

void TTreeListBox::mousePressEvent(QMouseEvent* event)
{
    int row = -1;
    const int area = HitTest(event->position().toPoint(), row);
    if (area == kOutside) {
        QApplication::beep();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    HideTip();
    // The right button selects the row even beside its text, where a left click does nothing.
    if (event->button() == Qt::RightButton) {
        if (area != kOnNoRow)
            SelectRow(row);
        return;
    }
    if (event->button() != Qt::LeftButton || area == kOnNoRow || area == kOnRow)
        return;
    SelectRow(row);
    // The row had to be selected before this, since ExpandCurrent works on the current row and not
    // on the one that was hit.
    if (area == kOnButton || (area == kOnImage && GetItemAt(row)->IsToggleItem()))
        ExpandCurrent(true, false);
}

void TTreeListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && GetItemRect(GetCurrentRow()).contains(event->position().toPoint())) {
        if (!ExpandCurrent(true, false))
            PressDefaultButton();
        return;
    }
    // Qt sends a double click in place of the second press, so off the current row it is handled
    // as that press.
    mousePressEvent(event);
}

void TTreeListBox::mouseMoveEvent(QMouseEvent* event)
{
    int row = -1;
    const int area = HitTest(event->position().toPoint(), row);
    const TTreeItem* item = GetItemAt(row);
    const bool clickable = area == kOnButton || (area == kOnImage && item && item->IsToggleItem());
    viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (area != kOnNoRow && area != kOutside && item && item != lastUnderMouse_)
        ShowTipFor(row);
    // This is also set to null over empty space, so coming back to the same item counts as a new
    // visit.
    lastUnderMouse_ = item;
}

void TTreeListBox::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    ForgetItemUnderMouse();
}

void TTreeListBox::ShowTipFor(int row)
{
    TTreeViewToolTip* tip = TTreeViewToolTip::GetShared();
    const TTreeItem* item = GetItemAt(row);
    if (!tip || !item)
        return;
    const QRect local = GetItemRect(row);
    const QRect screen(viewport()->mapToGlobal(local.topLeft()), local.size());
    int x = screen.left() + item->TextLeft(MakeRowPaint(nullptr, QStyleOptionViewItem()), false);
    // A row starting at screen x 100 with a width of 200 has its right() at 299; a text that
    // starts at 140 and needs 160 reaches 300 and counts as truncated.
    const bool truncated = x + item->TextRoom(fontMetrics()) >= screen.right();
    if (tipsOnlyWhenTruncated_ && !truncated) {
        tip->Hide();
        return;
    }
    // In a deep, narrow tree the text may start beyond the row's right edge; the tip then starts 2
    // pixels inside it.
    x = std::min(x, screen.right() - 2);
    tip->SetPlacement(screen, QPoint(x, screen.top()), font());
    tip->SetTipText(ToQ(item->GetText()));
}

} // namespace quillet
