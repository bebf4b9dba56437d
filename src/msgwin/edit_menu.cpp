/*
 * Holds the editor's menus, additional keys and tool bars as constant tables and hands them out as
 * spans over static storage. The frame walks them in order, so the order here is the order on
 * screen, and menu keys are bound before the additional ones. A command may stand in a menu and in
 * a tool bar; both lead to the same handler through its id.
 */
#include "msgwin/edit_menu.h"

namespace quillet {

namespace {

// An entry gives the command, label, key and icon, and trailing fields may be left out, as in
// ROT-13. An icon without a key needs the empty string between them, as in Save As. Note that
// Ctrl+P opens Properties here, while printing has Alt+P.
constexpr TMenuItem kMessage[] = {
    {Command::QueueMessage, "&Queue", "Alt+Q", "mail-send"},
    {Command::SaveMessage, "&Save", "Alt+S", "document-save"},
    {Command::SaveMessageAs, "&Save As", "", "document-save-as"},
    {Command::EditAttachments, "&Attachments", "Alt+A", "mail-attachment"},
    {Command::MessageProperties, "&Properties", "Ctrl+P", "document-properties"},
    {Command::SpellCheck, "&Spell Check", "F7", "tools-check-spelling"},
    {Command::Rot13, "ROT-13"},
    {Command::InsertTemplate, "Insert Template", "Alt+I", "document-new-from-template"},
    {Command::Print, "&Print...", "Alt+P", "document-print"},
    {Command::ParentMessage, "Parent Message", "Ctrl+O"},
    {Command::ExpandAddresses, "Expand Addresses", "F9"},
    {Command::CancelMessage, "&Cancel", "Esc", "dialog-cancel"},
};

// The letters after the ampersands differ within this menu: Cut has C, so Copy takes O and Clear
// All takes L.
constexpr TMenuItem kEdit[] = {
    {Command::EditUndo, "&Undo", "Ctrl+Z", "edit-undo"},    {Command::EditRedo, "&Redo", "", "edit-redo"},
    {Command::EditCut, "&Cut", "Ctrl+X", "edit-cut"},       {Command::EditCopy, "C&opy", "Ctrl+C", "edit-copy"},
    {Command::EditPaste, "&Paste", "Ctrl+V", "edit-paste"}, {Command::EditDelete, "&Delete"},
    {Command::EditClearAll, "C&lear All", "Ctrl+Del"},
};

constexpr TMenuItem kSearch[] = {
    {Command::EditFind, "&Find...", "Ctrl+F", "edit-find"},
    {Command::EditReplace, "&Replace...", "", "edit-find-replace"},
    {Command::EditFindNext, "&Next", "F3", "go-down-search"},
};

// The editor passes the zoom commands on to its body control, while Tool Bars is answered by the
// frame itself. The empty entry parts the two groups.
constexpr TMenuItem kView[] = {
    {Command::Zoom100, "100%"},       {Command::Zoom30, "30%"},        {Command::Zoom50, "50%"},
    {Command::Zoom75, "75%"},         {Command::Zoom150, "150%"},      {Command::Zoom200, "200%"},
    {Command::Zoom400, "400%"},       {Command::ZoomFactor, "Custom"}, {},
    {Command::ToolBars, "Tool Bars"},
};

constexpr TMenuItem kInsert[] = {
    {Command::InsertPicture, "Picture", "", "insert-image"},
    {Command::HorizontalLine, "Horizontail Line", "", "insert-horizontal-rule"},
    {Command::InsertDateTime, "Date/Time"},
    {Command::WebLink, "Web Link", "", "insert-link"},
    {Command::InsertFile, "&File", "", "insert-text"},
};

// Font and Paragraph reach the body control through the editor's FindCommand.
constexpr TMenuItem kFormat[] = {
    {Command::CharacterFormat, "&Font", "", "format-text-bold"},
    {Command::ParagraphFormat, "&Paragraph", "", "format-justify-left"},
    {Command::FrameFormat, "&Frame"},
};

constexpr TMenuItem kHelp[] = {
    {Command::HelpContents, "&Contents", "", "help-contents"},
    {Command::HelpKeywordSearch, "Keyword &Search", "F1"},
    {Command::HelpUsing, "&Using help"},
    {Command::WhatIs, "What Is..."},
    {Command::HowTo, "How To..."},
    {Command::HelpAbout, "&About...", "", "help-about"},
};

// The spans point into the arrays above, which therefore need static storage.
constexpr TEditMenuTable kMenu[] = {
    {"&Message", kMessage}, {"&Edit", kEdit},     {"&Search", kSearch}, {"&View", kView},
    {"&Insert", kInsert},   {"&Format", kFormat}, {"&Help", kHelp},
};

// These keys work without being shown in a menu. The frame skips a sequence that is already bound,
// so a new one has to be free to take effect.
constexpr TEditKey kExtraKeys[] = {
    {Command::EditCut, "Shift+Del"},      {Command::EditCopy, "Ctrl+Ins"}, {Command::EditPaste, "Shift+Ins"},
    {Command::EditUndo, "Alt+Backspace"}, {Command::HelpContext, "F1"},    {Command::HelpKeywordSearch, "Ctrl+F1"},
};

// The bars show icons alone, so an entry here needs its icon. The key stays empty because the menu
// entry of the same command supplies it.
constexpr TMenuItem kMessageBar[] = {
    {Command::QueueMessage, "Queue", "", "mail-send"},
    {Command::SaveMessage, "Save", "", "document-save"},
    {Command::EditAttachments, "Attachments", "", "mail-attachment"},
    {Command::InsertTemplate, "Insert Template", "", "document-new-from-template"},
    {Command::SpellCheck, "Spell Check", "", "tools-check-spelling"},
    {Command::Print, "Print", "", "document-print"},
    {Command::CancelMessage, "Cancel", "", "dialog-cancel"},
};

constexpr TMenuItem kEditBar[] = {
    {Command::EditCut, "Cut", "", "edit-cut"},
    {Command::EditCopy, "Copy", "", "edit-copy"},
    {Command::EditPaste, "Paste", "", "edit-paste"},
    {Command::EditUndo, "Undo", "", "edit-undo"},
};

constexpr TMenuItem kFindBar[] = {
    {Command::EditFind, "Find", "", "edit-find"},
    {Command::EditFindNext, "Next", "", "go-down-search"},
    {Command::HelpContext, "Help", "", "help-contextual"},
};

// The first string names the bar in the settings and forms its object name, so "Edit" gives
// "EditToolBar"; changing it parts the bar from its stored placement. The second is the caption.
constexpr TEditToolBarTable kToolBars[] = {
    {"Message", "Message", kMessageBar},
    {"Edit", "Edit", kEditBar},
    {"Find", "Find", kFindBar},
};

} // namespace

std::span<const TEditMenuTable> GetEditMenu()
{
    return kMenu;
}

std::span<const TEditKey> GetEditExtraKeys()
{
    return kExtraKeys;
}

std::span<const TEditToolBarTable> GetEditToolBars()
{
    return kToolBars;
}

} // namespace quillet
