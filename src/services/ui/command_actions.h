#pragma once

#include "platform/commands.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>
#include <span>
#include <string_view>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace quillet {

/// One line of a menu or tool bar table; `Command::None` is a separator.
struct TMenuItem {
    Command id = Command::None;
    std::string_view text;
    /// In the form of QKeySequence, "Ctrl+C".
    std::string_view shortcut = {};
    /// A name of the icon theme.
    std::string_view icon = {};
};

/// The property of each action that holds its command id.
constexpr char kCommandProperty[] = "command";

/// The one action of each command id. It runs the command in whichever window has the focus, and shows whether that
/// window can run it now.
class TCommandActions : public QObject {
    Q_OBJECT

public:
    static TCommandActions& Get();

    /// Made on first use; the first table that names the command gives its text, keys and icon.
    QAction* Action(Command id);
    QAction* Action(const TMenuItem& item);

    /// Asks every action's command for its state now, from the widget given, else from the focus.
    void UpdateAll(QWidget* start = nullptr);
    /// Asks soon, once for many requests: a window calls this when its selection or contents change.
    void RequestUpdate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCommandActions();
    /// The enabled action of the window that the key runs, or null.
    QAction* KeyOwner(const QKeySequence& key, const QWidget& window) const;

    std::map<Command, QAction*> actions_;
    /// The window whose states the actions show: a menu that took the focus away still runs its command there.
    QPointer<QWidget> shownFor_;
    bool updateQueued_ = false;
};

inline void RequestCommandUpdate()
{
    TCommandActions::Get().RequestUpdate();
}

/// Fills a menu from a table. The states of its commands are asked each time it opens.
void AddMenuItems(QMenu& menu, std::span<const TMenuItem> items);
void AddToolItems(QToolBar& bar, std::span<const TMenuItem> items);
/// Lets the keys of the actions work in a window that has no menu bar.
void AddShortcuts(QWidget& window, std::span<const TMenuItem> items);

} // namespace quillet
