#include "services/ui/command_actions.h"

#include "platform/qt_text.h"
#include "services/ui/command_table.h"
#include "services/ui/icons.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

namespace quillet {

TCommandActions::TCommandActions() : QObject(QCoreApplication::instance())
{
    connect(qApp, &QApplication::focusChanged, this, &TCommandActions::RequestUpdate);
}

TCommandActions& TCommandActions::Get()
{
    static QPointer<TCommandActions> actions;
    if (!actions)
        actions = new TCommandActions; // the application owns it
    return *actions;
}

QAction* TCommandActions::Action(Command id)
{
    QAction*& action = actions_[id];
    if (!action) {
        action = new QAction(this);
        action->setProperty(kCommandProperty, static_cast<int>(id));
        connect(action, &QAction::triggered, this, [this, id] {
            DispatchCommand(id);
            RequestUpdate();
        });
    }
    return action;
}

QAction* TCommandActions::Action(const TMenuItem& item)
{
    const bool fresh = !actions_.contains(item.id);
    QAction* action = Action(item.id);
    if (fresh || action->text().isEmpty()) {
        action->setText(ToQ(item.text));
        action->setProperty("tableText", action->text());
        if (!item.shortcut.empty())
            action->setShortcut(QKeySequence(ToQ(item.shortcut)));
        if (!item.icon.empty())
            action->setIcon(GetIcon(item.icon));
        const TCommandState state = QueryCommand(item.id);
        action->setEnabled(state.enabled);
    }
    return action;
}

void TCommandActions::UpdateAll(QWidget* start)
{
    // While the program is in the background its buttons keep the states they had.
    if (!start)
        start = GetCommandFocus();
    if (!start)
        return;
    for (const auto& [id, action] : actions_) {
        const TCommandState state = QueryCommand(id, start);
        action->setEnabled(state.enabled);
        action->setVisible(state.visible);
        action->setCheckable(state.checked.has_value());
        if (state.checked)
            action->setChecked(*state.checked);
        action->setText(state.text ? ToQ(*state.text) : action->property("tableText").toString());
    }
}

void TCommandActions::RequestUpdate()
{
    if (std::exchange(updateQueued_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        updateQueued_ = false;
        UpdateAll();
    });
}

void AddMenuItems(QMenu& menu, std::span<const TMenuItem> items)
{
    for (const TMenuItem& item : items) {
        if (item.id == Command::None)
            menu.addSeparator();
        else
            menu.addAction(TCommandActions::Get().Action(item));
    }
    // A menu that opens shows the states of its window's commands, even when no window is active.
    if (menu.property("commandStates").toBool())
        return;
    menu.setProperty("commandStates", true);
    QObject::connect(&menu, &QMenu::aboutToShow, &TCommandActions::Get(), [menu = &menu] {
        QWidget* focus = GetCommandFocus();
        TCommandActions::Get().UpdateAll(focus ? focus : GetMenuCommandFocus(menu));
    });
}

void AddToolItems(QToolBar& bar, std::span<const TMenuItem> items)
{
    for (const TMenuItem& item : items) {
        if (item.id == Command::None)
            bar.addSeparator();
        else
            bar.addAction(TCommandActions::Get().Action(item));
    }
}

void AddShortcuts(QWidget& window, std::span<const TMenuItem> items)
{
    for (const TMenuItem& item : items) {
        if (item.id != Command::None)
            window.addAction(TCommandActions::Get().Action(item));
    }
}

} // namespace quillet
