#pragma once

#include "services/ui/command_actions.h"

#include <span>
#include <string_view>

class QMenu;

namespace quillet {

/// One drop-down of the main menu, or a sub-menu inside one.
struct TMenuTable {
    std::string_view title;
    std::span<const TMenuItem> items;
    /// Sub-menus. An item without a command whose text is a sub-menu's title stands for it; the others follow the
    /// items, in order.
    std::span<const TMenuTable> subMenus = {};
};

/// Fills a drop-down, with its sub-menus, from its table.
void FillMenu(QMenu& menu, const TMenuTable& table);

/// The main menu, from File to Help.
std::span<const TMenuTable> GetMainMenu();
/// The menu of a search-results window.
std::span<const TMenuTable> GetMessListMenu();
/// The menu of the tray icon.
std::span<const TMenuItem> GetTaskBarMenu();

/// One of the frame's four tool bars: its settings key, caption, buttons, and the buttons that take dropped
/// messages or that stay pressed while on.
struct TToolBarTable {
    std::string_view key;
    std::string_view caption;
    std::span<const TMenuItem> items;
    std::span<const Command> dropTargets = {};
};
std::span<const TToolBarTable> GetToolBars();
/// The three tool bars of a search-results window.
std::span<const TToolBarTable> GetSearchToolBars();
/// The settings section of the tool bars' placements.
constexpr std::string_view kToolBarSection = "FCWinTools3";

/// Further keys of commands that have one in their menu already.
struct TExtraKey {
    Command id;
    std::string_view key;
};
std::span<const TExtraKey> GetExtraKeys();

} // namespace quillet
