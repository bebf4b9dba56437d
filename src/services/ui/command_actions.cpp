#include "services/ui/command_actions.h"

#include "platform/qt_text.h"
#include "services/ui/command_table.h"
#include "services/ui/icons.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace quillet {

TCommandActions::TCommandActions() : QObject(QCoreApplication::instance())
{
    connect(qApp, &QApplication::focusChanged, this, &TCommandActions::RequestUpdate);
    qApp->installEventFilter(this);
}

namespace {

/// The window whose keys an action's widget carries: a menu belongs to the window of its menu bar.
const QWidget* OwnerWindow(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    while (widget && qobject_cast<const QMenu*>(widget))
        widget = widget->parentWidget();
    return widget ? widget->window() : nullptr;
}

} // namespace

QAction* TCommandActions::KeyOwner(const QKeySequence& key, const QWidget& window) const
{
    for (const auto& [id, action] : actions_) {
        if (!action->isEnabled() || !action->shortcuts().contains(key))
            continue;
        const QList<QObject*> owners = action->associatedObjects();
        if (std::ranges::any_of(owners, [&window](const QObject* owner) { return OwnerWindow(owner) == &window; }))
            return action;
    }
    return nullptr;
}

bool TCommandActions::eventFilter(QObject* watched, QEvent* event)
{
    // A window's Alt keys win over the mnemonics of its menu titles and controls that use the same letter.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || key->modifiers() != Qt::AltModifier || key->isAutoRepeat())
        return false;
    QAction* action = KeyOwner(QKeySequence(key->keyCombination()), *widget->window());
    if (!action)
        return false;
    if (event->type() == QEvent::ShortcutOverride)
        event->accept();
    else
        action->trigger();
    return true;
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
            QWidget* focus = GetCommandFocus();
            DispatchCommand(id, focus ? focus : shownFor_.data());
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
    shownFor_ = start;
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
