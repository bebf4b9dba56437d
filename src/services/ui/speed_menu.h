#pragma once

#include "platform/commands.h"

#include <QPointer>

#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QPoint;
class QWidget;

namespace quillet {

/// The right-click menu of a window. Its commands go to that window, through the router.
class TMixInSpeedMenu {
public:
    explicit TMixInSpeedMenu(QWidget& window);
    TMixInSpeedMenu(const TMixInSpeedMenu&) = delete;
    TMixInSpeedMenu& operator=(const TMixInSpeedMenu&) = delete;

    void AddItem(Command id, std::string_view text);
    void AddSeparator();
    /// The command with the text, keys and icon of its menu action.
    void AddCommand(Command id);
    /// The items added until EndSubMenu go into a sub-menu of that title.
    void BeginSubMenu(std::string_view title);
    void EndSubMenu();
    void Clear();
    bool IsEmpty() const { return items_.empty(); }

    /// Builds the menu with the states of its commands at this moment; the caller owns it.
    QMenu* BuildMenu(QWidget* parent) const;
    /// Shows the menu at a point of the window and runs the chosen command; returns once that command is over.
    void Popup(const QPoint& at) const;

private:
    enum class TKind { Command, Separator, BeginSub, EndSub };
    struct TItem {
        Command id;
        std::string text;
        bool fromMenu = false;
        TKind kind = TKind::Command;
    };

    void AddAction(QMenu& menu, const TItem& item, QWidget* target) const;

    QPointer<QWidget> window_;
    std::vector<TItem> items_;
};

} // namespace quillet
