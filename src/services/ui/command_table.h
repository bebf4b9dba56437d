#pragma once

#include "platform/commands.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// Each window lists its commands in one table; the router asks the window with the focus, then its parents.

namespace quillet {

/// How a command shows in menus and tool bars at this moment.
struct TCommandState {
    bool enabled = true;
    /// Empty for a command that is not a check item.
    std::optional<bool> checked;
    /// Empty keeps the text of the menu table.
    std::optional<std::string> text;
    bool visible = true;
};

/// One command of a window: its handler and what tells whether it is available.
class TCommandEntry {
public:
    TCommandEntry(Command id, std::function<void()> handler) : id_(id), handler_(std::move(handler)) {}

    TCommandEntry& EnabledIf(std::function<bool()> enabler);
    TCommandEntry& CheckedIf(std::function<bool()> checker);
    /// For a command whose text or visibility changes.
    TCommandEntry& Updates(std::function<void(TCommandState&)> updater);

    Command GetId() const { return id_; }
    TCommandState Query() const;
    /// Runs the handler when the command is available, and tells whether it ran.
    bool Run() const;

private:
    Command id_;
    std::function<void()> handler_;
    std::function<bool()> enabler_;
    std::function<bool()> checker_;
    std::function<void(TCommandState&)> updater_;
};

class TCommandTable {
public:
    TCommandEntry& Add(Command id, std::function<void()> handler);

    template <class Window>
    TCommandEntry& Add(Command id, Window* window, void (Window::*handler)())
    {
        return Add(id, [window, handler] { (window->*handler)(); });
    }

    /// Null when the table has no entry for the command.
    const TCommandEntry* Find(Command id) const;
    bool IsEmpty() const { return entries_.empty(); }

private:
    std::vector<std::unique_ptr<TCommandEntry>> entries_;
};

/// A window that answers commands. The router finds it among the widgets from the focus upward.
class TCommandTarget {
public:
    TCommandTarget() = default;
    TCommandTarget(const TCommandTarget&) = delete;
    TCommandTarget& operator=(const TCommandTarget&) = delete;
    virtual ~TCommandTarget() = default;

    /// The entry that handles the command here, or null. A window that hands commands on to others overrides this.
    virtual const TCommandEntry* FindCommand(Command id) const { return commands_.Find(id); }

protected:
    TCommandTable commands_;
};

/// The help commands, which the application answers in every window.
bool IsApplicationCommand(Command id);

/// The widget with the keyboard focus, else the active window; under an open menu, the focus of the window that the
/// menu was opened over. Null when the program is not active.
QWidget* GetCommandFocus();
/// The focus of the window that a menu, or the menu that opened it, belongs to.
QWidget* GetMenuCommandFocus(QWidget* menu);

/// Looks from `start` (by default the command focus) through its parents up to its window, then for the
/// application's commands in the main window.
const TCommandEntry* FindCommand(Command id, QWidget* start = nullptr);
/// A command that no window answers is disabled.
TCommandState QueryCommand(Command id, QWidget* start = nullptr);
/// Runs the command in the first window that answers it, when it is available there. Tells whether it ran.
bool DispatchCommand(Command id, QWidget* start = nullptr);

} // namespace quillet
