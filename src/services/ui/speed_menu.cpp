#include "services/ui/speed_menu.h"

#include "platform/qt_text.h"
#include "services/ui/command_actions.h"
#include "services/ui/command_table.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace quillet {

TMixInSpeedMenu::TMixInSpeedMenu(QWidget& window) : window_(&window)
{
    window.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&window, &QWidget::customContextMenuRequested, &window, [this](const QPoint& at) { Popup(at); });
}

void TMixInSpeedMenu::AddItem(Command id, std::string_view text)
{
    items_.push_back({id, std::string(text)});
}

void TMixInSpeedMenu::AddSeparator()
{
    items_.push_back({Command::None, {}});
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
    QWidget* target = focus && window_->isAncestorOf(focus) ? focus : window_.data();
    for (const TItem& item : items_) {
        if (item.id == Command::None) {
            menu->addSeparator();
            continue;
        }
        const TCommandState state = QueryCommand(item.id, target);
        QAction* action = nullptr;
        if (item.fromMenu) {
            const QAction* shared = TCommandActions::Get().Action(item.id);
            action = menu->addAction(shared->icon(), state.text ? ToQ(*state.text) : shared->text());
            action->setShortcut(shared->shortcut());
        } else {
            action = menu->addAction(ToQ(state.text.value_or(item.text)));
        }
        action->setEnabled(state.enabled);
        action->setVisible(state.visible);
        if (state.checked) {
            action->setCheckable(true);
            action->setChecked(*state.checked);
        }
        const Command id = item.id;
        QObject::connect(action, &QAction::triggered, menu, [id, target] { DispatchCommand(id, target); });
    }
    return menu;
}

void TMixInSpeedMenu::Popup(const QPoint& at) const
{
    if (!window_ || items_.empty())
        return;
    QMenu* menu = BuildMenu(window_);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(window_->mapToGlobal(at));
}

} // namespace quillet
