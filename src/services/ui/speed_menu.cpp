/*
 * Keeps a flat list of menu entries and turns it into a new QMenu at each request. The constructor
 * ties the window's context-menu signal to Popup, which has BuildMenu walk the list; AddAction
 * then asks for each command's state at one target and wires the action to that same target.
 * Sub-menus are marked by begin and end entries, so the order of the calls that add items decides
 * the nesting.
 */
#include "services/ui/speed_menu.h"

#include "platform/qt_text.h"
#include "services/ui/command_actions.h"
#include "services/ui/command_table.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QMenu>
#include <QWidget>

namespace quillet {

TMixInSpeedMenu::TMixInSpeedMenu(QWidget& window) : window_(&window)
{
    // Qt emits customContextMenuRequested only under this policy; without it the connection below
    // would stay silent.
    window.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&window, &QWidget::customContextMenuRequested, &window, [this](const QPoint& at) { Popup(at); });
}

void TMixInSpeedMenu::AddItem(Command id, std::string_view text)
{
    items_.push_back({id, std::string(text)});
}

void TMixInSpeedMenu::AddSeparator()
{
    items_.push_back({Command::None, {}, false, TKind::Separator});
}

void TMixInSpeedMenu::BeginSubMenu(std::string_view title)
{
    items_.push_back({Command::None, std::string(title), false, TKind::BeginSub});
}

void TMixInSpeedMenu::EndSubMenu()
{
    items_.push_back({Command::None, {}, false, TKind::EndSub});
}

void TMixInSpeedMenu::AddCommand(Command id)
{
    items_.push_back({id, {}, true});
}

void TMixInSpeedMenu::Clear()
{
    items_.clear();
}

QMenu* TMixInSpeedMenu::BuildMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    QWidget* focus = GetCommandFocus();
    // A focused widget inside the window gets the commands first. Otherwise, also when the window
    // itself has the focus, the target is the window.
    QWidget* target = focus && window_->isAncestorOf(focus) ? focus : window_.data();
    // The stack of menus being filled; its back takes the next entry. The entries A, BeginSub, B,
    // EndSub, C put A and C in the top menu and B in the sub-menu. A surplus EndSub is ignored, so
    // the top menu is never popped.
    std::vector<QMenu*> open{menu};
    for (const TItem& item : items_) {
        switch (item.kind) {
        case TKind::Separator: open.back()->addSeparator(); break;
        case TKind::BeginSub: open.push_back(open.back()->addMenu(ToQ(item.text))); break;
        case TKind::EndSub:
            if (open.size() > 1)
                open.pop_back();
            break;
        case TKind::Command: AddAction(*open.back(), item, target); break;
        }
    }
    return menu;
}

void TMixInSpeedMenu::AddAction(QMenu& menu, const TItem& item, QWidget* target) const
{
    const TCommandState state = QueryCommand(item.id, target);
    QAction* action = nullptr;
    // Icon and keys are copied onto a new action, because the states set below hold for this
    // target and must not change the shared action.
    if (item.fromMenu) {
        const QAction* shared = TCommandActions::Get().Action(item.id);
        action = menu.addAction(shared->icon(), state.text ? ToQ(*state.text) : shared->text());
        action->setShortcut(shared->shortcut());
    } else {
        action = menu.addAction(ToQ(state.text.value_or(item.text)));
    }
    action->setEnabled(state.enabled);
    action->setVisible(state.visible);
    if (state.checked) {
        action->setCheckable(true);
        action->setChecked(*state.checked);
    }
    // The id is copied because the lambda runs later and should not depend on the item list. With
    // the menu as context, the connection ends when the menu is destroyed.
    const Command id = item.id;
    QObject::connect(action, &QAction::triggered, &menu, [id, target] { DispatchCommand(id, target); });
}

void TMixInSpeedMenu::Popup(const QPoint& at) const
{
    if (!window_ || items_.empty())
        return;
    // A scroll area tells where it was clicked in the coordinates of its viewport.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(window_.data());
    const QWidget* origin = area ? area->viewport() : window_.data();
    // The chosen command may run dialogs of its own, and a menu deleted by their event loops would be freed under its
    // own signal: it stays until the command is over. The command may close the window, and the menu with it.
    const QPointer<QMenu> menu = BuildMenu(window_);
    menu->exec(origin->mapToGlobal(at));
    delete menu.data();
}

} // namespace quillet
