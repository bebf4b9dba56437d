#pragma once

// The numbers of the commands that menus, tool bars and keys give to the windows. Each window floor adds its own
// here, so that one tool bar or menu can carry commands of windows on different floors.

namespace quillet {

enum class Command : int {
    None = 0,

    // The split window.
    ZoomPane1 = 1001,
    ZoomPane2 = 1002,
    ZoomPane3 = 1003,
    ToggleHiddenPaneStrips = 1004,
    SplitMode1 = 1005,
    SplitMode2 = 1006,
    SplitMode3 = 1007,

    ToolBars = 3001,

    // A tree list box, on its current item.
    TreeExpand = 20221,
    TreeExpandDown = 20222,
    TreeCollapse = 20223,
    TreeCollapseUp = 20224,
};

} // namespace quillet
