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
    // Rich text views: zoom, pictures and objects, formats and editing.
    Zoom100 = 5000,
    Zoom30 = 5001,
    Zoom50 = 5002,
    Zoom75 = 5003,
    Zoom150 = 5004,
    Zoom200 = 5005,
    Zoom400 = 5006,
    ZoomFactor = 5007,
    CopyObject = 8101,
    SaveObjectAs = 8102,
    ConvertObject = 8103,
    ParagraphFormat = 8012,
    CharacterFormat = 8013,
    WebLink = 8014,
    TextColour = 2500,
    Bullet = 2501,
    EditUndo = 24321,
    EditCut = 24322,
    EditCopy = 24323,
    EditPaste = 24324,
    EditDelete = 24325,
    EditClearAll = 24326,
    EditRedo = 24329,
    EditFind = 24351,
    EditReplace = 24352,
    EditFindNext = 24353,
};

} // namespace quillet
