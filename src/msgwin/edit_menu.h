#pragma once

#include "services/ui/command_actions.h"

#include <span>
#include <string_view>

// The editor's menu bar "editMess_Menu", its further keys and its tool bars, as tables.

namespace quillet {

struct TEditMenuTable {
    std::string_view title;
    std::span<const TMenuItem> items;
};

std::span<const TEditMenuTable> GetEditMenu();

struct TEditKey {
    Command id;
    std::string_view key;
};
/// Keys of commands beside the one their menu entry shows.
std::span<const TEditKey> GetEditExtraKeys();

struct TEditToolBarTable {
    std::string_view key;
    std::string_view caption;
    std::span<const TMenuItem> items;
};
std::span<const TEditToolBarTable> GetEditToolBars();
/// The settings section of the editor's tool bar placements.
constexpr std::string_view kEditToolBarSection = "EditMessTools3";

} // namespace quillet
