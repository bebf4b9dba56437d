#include "services/ui/command_table.h"

#include "services/ui/main_window.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace quillet {

TCommandEntry& TCommandEntry::EnabledIf(std::function<bool()> enabler)
{
    enabler_ = std::move(enabler);
    return *this;
}

TCommandEntry& TCommandEntry::CheckedIf(std::function<bool()> checker)
{
    checker_ = std::move(checker);
    return *this;
}

TCommandEntry& TCommandEntry::Updates(std::function<void(TCommandState&)> updater)
{
    updater_ = std::move(updater);
    return *this;
}

TCommandState TCommandEntry::Query() const
{
    TCommandState state;
    if (enabler_)
        state.enabled = enabler_();
    if (checker_)
        state.checked = checker_();
    if (updater_)
        updater_(state);
    return state;
}

bool TCommandEntry::Run() const
{
    const TCommandState state = Query();
    if (!state.enabled || !state.visible || !handler_)
        return false;
    handler_();
    return true;
}

TCommandEntry& TCommandTable::Add(Command id, std::function<void()> handler)
{
    const auto same = [id](const auto& entry) { return entry->GetId() == id; };
    std::erase_if(entries_, same);
    return *entries_.emplace_back(std::make_unique<TCommandEntry>(id, std::move(handler)));
}

const TCommandEntry* TCommandTable::Find(Command id) const
{
    const auto found = std::ranges::find_if(entries_, [id](const auto& entry) { return entry->GetId() == id; });
    return found == entries_.end() ? nullptr : found->get();
}

namespace {

bool IsMenu(const QWidget* widget)
{
    return qobject_cast<const QMenu*>(widget) || qobject_cast<const QMenuBar*>(widget);
}

/// The widget that had the focus before a menu took it for the keyboard.
QPointer<QWidget>& FocusBeforeMenu()
{
    static QPointer<QWidget> before;
    static const bool watching = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget* old, QWidget* now) {
            if (IsMenu(now) && !IsMenu(old))
                before = old;
        });
        return true;
    }();
    (void)watching;
    return before;
}

} // namespace

bool IsApplicationCommand(Command id)
{
    switch (id) {
    case Command::HelpContents:
    case Command::HelpUsing:
    case Command::HelpKeywordSearch:
    case Command::HelpAbout:
    case Command::HelpContext:
    case Command::HowTo:
    case Command::WhatIs: return true;
    default: return false;
    }
}

QWidget* GetMenuCommandFocus(QWidget* menu)
{
    for (QWidget* opener = menu; opener; opener = opener->parentWidget()) {
        opener = opener->window();
        if (opener->windowType() != Qt::Popup)
            return opener->focusWidget() ? opener->focusWidget() : opener;
    }
    return nullptr;
}

QWidget* GetCommandFocus()
{
    QWidget* focus = QApplication::focusWidget();
    // A menu bar that the keyboard walks takes the focus; its commands are those of the widget the user was in.
    if (qobject_cast<QMenuBar*>(focus)) {
        if (QWidget* before = FocusBeforeMenu())
            return before;
    }
    if (focus && focus->window()->windowType() != Qt::Popup)
        return focus;
    if (QWidget* window = QApplication::activeWindow())
        return window->focusWidget() ? window->focusWidget() : window;
    // An open menu has the keyboard, but its commands are those of the window it was opened over.
    return GetMenuCommandFocus(focus ? focus->window() : QApplication::activePopupWidget());
}

const TCommandEntry* FindCommand(Command id, QWidget* start)
{
    for (QWidget* widget = start ? start : GetCommandFocus(); widget; widget = widget->parentWidget()) {
        if (const auto* target = dynamic_cast<const TCommandTarget*>(widget)) {
            if (const TCommandEntry* entry = target->FindCommand(id))
                return entry;
        }
        if (widget->isWindow())
            break;
    }
    // Help belongs to the application, which answers it for every window through the main window.
    if (IsApplicationCommand(id)) {
        if (const auto* application = dynamic_cast<const TCommandTarget*>(GetMainWindow()))
            return application->FindCommand(id);
    }
    return nullptr;
}

TCommandState QueryCommand(Command id, QWidget* start)
{
    if (const TCommandEntry* entry = FindCommand(id, start))
        return entry->Query();
    return {.enabled = false};
}

bool DispatchCommand(Command id, QWidget* start)
{
    const TCommandEntry* entry = FindCommand(id, start);
    return entry && entry->Run();
}

} // namespace quillet
