/*
 * Builds the windows that show a message list beside the current message, and stores their place,
 * layout, column widths and compact flag in the settings. The base class owns the split window,
 * the shared commands and the save and restore steps; the derived constructors create the panes.
 * They call SetPanes first, then add the panes, then restore settings and placement, because those
 * last steps work on panes that must already exist. Changing the current row sends its record
 * number to the message pane. Tool bars wait for the first show, and closing runs the cleanup
 * once.
 */
#include "shell/browse_child.h"

#include "fhtool/ui/open_windows.h"
#include "fhtool/ui/split_window.h"
#include "fhtool/ui/tool_bars.h"
#include "msgwin/mess_dlg.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/ui/icons.h"
#include "services/ui/main_window.h"
#include "services/ui/window_placement.h"
#include "shell/frame_menu.h"
#include "shell/mess_list_win.h"
#include "shell/panes.h"
#include "shell/task_bar_icon.h"
#include "store/skein.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>

#include <charconv>

namespace quillet {

namespace {

// Both dividers start at this percentage; RestoreLayout replaces it when a saved layout is found.
constexpr int kSplitPercent = 33;
/// The cabinets above the messages on the left, the current message on the right.
constexpr int kDefaultArrangement = 1;
// Window places and compact flags share this section, so the keys of the derived classes must
// differ from one another.
constexpr char kWindowsSection[] = "Windows";
constexpr char kWidthsSection[] = "ColWidths";
constexpr QSize kDefaultSize(1100, 720);
constexpr QSize kResultsSize(900, 600);

} // namespace

TBrowseChild::TBrowseChild(QWidget* parent, std::string_view title, bool threePanes, std::string_view placementKey)
    : QMainWindow(parent),
      placementKey_(placementKey),
      split_(new TSplitWindow(this, threePanes, kSplitPercent, kSplitPercent))
{
    setWindowTitle(ToQ(title));
    setWindowIcon(GetProgramIcon());
    // This arrangement holds until RestoreLayout accepts a saved one, so a first start or an
    // unreadable layout text still gives a usable window.
    split_->SetSplitMode(kDefaultArrangement);
    split_->setObjectName("splitWindow");
    setCentralWidget(split_);
    // The handlers capture this window and look at the list and the pane when they run, so adding
    // them before SetPanes is fine.
    AddBrowseCommands();
}

TBrowseChild::~TBrowseChild()
{
    // The active child is a plain pointer held elsewhere, so it must be cleared before this window
    // is gone. Another window that has become active in the meantime keeps its place.
    if (GetActiveChild() == this)
        SetActiveChild(nullptr);
}

// The tail of the placement text is what SaveLayout wrote. The panes must have been added before
// this call, since restoring lays them out.
void TBrowseChild::RestorePlacement(QSize size)
{
    TWindowPlacement placement(kWindowsSection, placementKey_);
    if (placement.Restore(*this))
        RestoreLayout(placement.GetTail());
    else
        resize(size);
}

void TBrowseChild::SetPanes(TMessListWin* list, TMessDlg* pane)
{
    list_ = list;
    pane_ = pane;
    // The pane is the context object, so Qt drops the connection when either the list or the pane
    // is destroyed, and neither captured pointer is used after that. The viewport is repainted
    // after ShowMessage, so that the rows are drawn from the state the pane leaves behind.
    connect(list, &TMessListWin::CurrentMessageChanged, pane, [pane, list](int32_t record) {
        pane->ShowMessage(record);
        list->GetList().viewport()->update();
    });
    // A double click answers the message, or edits one of the user's own.
    connect(list, &TMessListWin::RowActivated, pane, [pane](int32_t record) {
        // The reply acts on the message in the pane, so it runs when the pane really shows the
        // activated record and not when that message failed to appear there.
        if (pane->GetRecord() == record)
            pane->CmReply();
    });
}

// SetPanes must come first, as both members are used here without a test.
void TBrowseChild::RestorePaneSettings(std::string_view widthsKey, std::string_view compactKey)
{
    pane_->SetCompact(TQuilletConfig::GetInt(kWindowsSection, std::string(compactKey), 0) != 0);
    list_->GetList().SetColumnWidthsText(TQuilletConfig::GetString(kWidthsSection, std::string(widthsKey)));
}

void TBrowseChild::SavePaneSettings(std::string_view widthsKey, std::string_view compactKey) const
{
    TQuilletConfig::WriteInt(kWindowsSection, std::string(compactKey), pane_->GetCompact() ? 1 : 0);
    TQuilletConfig::WriteString(kWidthsSection, std::string(widthsKey), list_->GetList().GetColumnWidthsText());
}

void TBrowseChild::AddBrowseCommands()
{
    browseCommands_.Add(Command::ToolBars, [this] {
        if (harbour_)
            ShowToolBarDialog(*harbour_);
    });
    // This entry hides the split window's own entry for the same command, because FindCommand
    // looks here first. It therefore passes the call on, and adds a check mark that follows the
    // last pane: index 2 of three panes, or 1 of two.
    browseCommands_
        .Add(Command::ZoomPane3,
             [this] {
                 if (const TCommandEntry* zoom = split_->FindCommand(Command::ZoomPane3))
                     zoom->Run();
             })
        .CheckedIf([this] {
            const int count = split_->GetPaneCount();
            return count > 0 && split_->IsPaneRestorable(count - 1);
        });
    // In a browse window the first two pane keys go to the list and to the message; the main window has a third.
    browseCommands_.Add(Command::FocusCabinets, [this] {
        if (list_)
            list_->GetList().setFocus(Qt::ShortcutFocusReason);
    });
    browseCommands_.Add(Command::FocusMessages, [this] {
        if (pane_)
            pane_->setFocus(Qt::ShortcutFocusReason);
    });
    browseCommands_.Add(Command::NextPane, [this] { FocusListOrPane(1); });
    browseCommands_.Add(Command::PreviousPane, [this] { FocusListOrPane(-1); });
}

void TBrowseChild::FocusListOrPane(int /*step*/)
{
    // With two panes to go between, forward and back are the same step.
    if (!list_ || !pane_)
        return;
    // The focus usually lies in a child of the list window, so ancestry is tested and not
    // equality. Focus anywhere else, or nowhere, counts as outside the list and leads to it.
    const bool inList = list_->isAncestorOf(QApplication::focusWidget());
    if (inList)
        pane_->setFocus(Qt::TabFocusReason);
    else
        list_->GetList().setFocus(Qt::TabFocusReason);
}

// The first table that knows the command wins. A derived window can thus replace a shared command
// by adding the same id to its own table, as the main frame does for the pane keys.
const TCommandEntry* TBrowseChild::FindCommand(Command id) const
{
    if (const TCommandEntry* entry = commands_.Find(id))
        return entry;
    if (const TCommandEntry* entry = browseCommands_.Find(id))
        return entry;
    return split_->FindCommand(id);
}

// The order of the four numbers is the one RestoreLayout reads by index. The starting layout with
// no strips for hidden panes gives "1 33 33 0".
std::string TBrowseChild::SaveLayout() const
{
    return Format("%d %d %d %d", split_->GetSplitMode(), split_->GetPercent1(), split_->GetPercent2(),
                  split_->GetHiddenPaneStrips() ? 1 : 0);
}

void TBrowseChild::RestoreLayout(std::string_view text)
{
    std::vector<int> values;
    for (const std::string_view word : Split(Trim(text), ' ')) {
        int value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The whole word must be a number: "33x" stops at the x and rejects the entire text.
        // Nothing has been applied to the split window yet, so a bad text leaves no half-restored
        // layout.
        if (error != std::errc() || end != word.data() + word.size())
            return;
        values.push_back(value);
    }
    // Numbers after the fourth are ignored, while a mode outside 1 to 3 rejects the text.
    if (values.size() < 4 || values[0] < 1 || values[0] > 3)
        return;
    split_->SetHiddenPaneStrips(values[3] != 0);
    split_->Layout(values[0], values[1], values[2]);
}

void TBrowseChild::setVisible(bool visible)
{
    // The harbour has to exist before BuildToolBars, which docks into it. The virtual call is made
    // here because one from the base constructor would not reach the derived class's version.
    // Later shows find the harbour and build nothing.
    if (visible && !harbour_) {
        harbour_ = std::make_unique<TMemHarbor>(*this);
        BuildToolBars();
    }
    QMainWindow::setVisible(visible);
}

void TBrowseChild::AddToolBars(std::string_view section, std::span<const TToolBarTable> tables)
{
    TMemDockableControlBar* previous = nullptr;
    for (const TToolBarTable& table : tables) {
        // The window is the bar's parent and owns it; the harbour is told where it docks.
        auto* bar = new TDTDockableControlBar(section, table.key, this, table.caption);
        bar->setObjectName(ToQ(std::string(table.key) + "ToolBar"));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(22, 22));
        AddToolItems(*bar, table.items);
        for (const Command id : table.dropTargets)
            bar->AddDropTarget(id);
        // The first bar has no neighbour to refer to; the later ones are placed after the bar
        // docked just before them, so the order of the tables is the order on screen.
        harbour_->Insert(bar, DockLocation::Top, previous ? DockRelation::After : DockRelation::None, previous);
        previous = bar;
    }
}

void TBrowseChild::AddMenus(std::span<const TMenuTable> menus)
{
    for (const TMenuTable& table : menus)
        FillMenu(*menuBar()->addMenu(ToQ(table.title)), table);
}

void TBrowseChild::CleanupWindow()
{
    TWindowPlacement(kWindowsSection, placementKey_).Save(*this, SaveLayout());
}

void TBrowseChild::RunCleanup()
{
    // The flag is set before the virtual call, so a second close event, or one raised during the
    // cleanup, does not save again.
    if (!std::exchange(cleanedUp_, true))
        CleanupWindow();
}

void TBrowseChild::closeEvent(QCloseEvent* event)
{
    RunCleanup();
    QMainWindow::closeEvent(event);
}

bool TBrowseChild::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // The active pane is noted as the window loses activation, so that Activated can give the
    // focus back later. The base class has handled the event by then.
    if (event->type() == QEvent::WindowDeactivate)
        activePane_ = split_->GetActivePane();
    else if (event->type() == QEvent::WindowActivate)
        Activated();
    return handled;
}

void TBrowseChild::Activated()
{
    SetActiveChild(this);
    // With no remembered pane, or one destroyed since, which the QPointer shows as null, the last
    // pane is taken: the current message in both derived windows.
    if (!activePane_ && split_->GetPaneCount() > 0)
        activePane_ = split_->GetPaneClient(split_->GetPaneCount() - 1);
    if (activePane_)
        split_->ActivatePane(activePane_);
}

TFCBrowseChild::TFCBrowseChild(QWidget* parent, TSkein& skein, std::string_view title)
    : TBrowseChild(parent, title, true, kPlacementKey)
{
    skein_ = &skein;
    TSplitWindow& split = GetSplitWindow();
    auto* pane = new TMessDlg(&split, skein);
    auto* list = new TMessListWin(&split, skein);
    cabinets_ = new TFCListWin(&split, skein.GetCabinets());
    SetPanes(list, pane);
    ConnectCabinetPane(*cabinets_, *list, skein);
    // The order fixes the pane indexes: cabinets 0, messages 1, current message 2. Code that takes
    // the last pane relies on the message coming last.
    split.AddPane(cabinets_, "Cabinets");
    split.AddPane(list, "Messages");
    split.AddPane(pane, "Current Message");
    RestorePaneSettings(kColumnWidthsKey, kCompactKey);
    RestorePlacement(kDefaultSize);
    // This waits until the panes are connected and restored, so that the first selection reaches a
    // list that is ready for it.
    cabinets_->AnnounceSelection();
}

void TFCBrowseChild::CleanupWindow()
{
    SavePaneSettings(kColumnWidthsKey, kCompactKey);
    TBrowseChild::CleanupWindow();
}

TCabinetBrowseChild::TCabinetBrowseChild(QWidget* parent, TSkein& skein, TVDB2* source, std::string_view title)
    : TBrowseChild(parent, title, false, kPlacementKey)
{
    skein_ = &skein;
    setObjectName("searchBrowse");
    setAttribute(Qt::WA_DeleteOnClose);
    AddMenus(GetMessListMenu());
    AddOpenWindow(this);
    TSplitWindow& split = GetSplitWindow();
    auto* pane = new TMessDlg(&split, skein);
    auto* list = new TMessListWin(&split, skein, {}, source);
    SetPanes(list, pane);
    split.AddPane(list, "Messages");
    split.AddPane(pane, "Current Message");
    RestorePaneSettings(kColumnWidthsKey, kCompactKey);
    RestorePlacement(kResultsSize);
    // The rows hold record numbers, which a purge changes: the window goes with them.
    TWindowNotifier::AddWindow(this, Notice::ShowRowsAgain, [this](const TNotice&) { close(); });
}

TCabinetBrowseChild::~TCabinetBrowseChild()
{
    TWindowNotifier::RemoveWindow(this, Notice::ShowRowsAgain);
    RemoveOpenWindow(this);
}

void TCabinetBrowseChild::BuildToolBars()
{
    AddToolBars(kToolBarSection, GetSearchToolBars());
}

void TCabinetBrowseChild::CleanupWindow()
{
    // Qt deletes the closed window in a later turn, so it leaves the open windows and gives up the
    // active place now. The destructor does the same for a window deleted without a close.
    RemoveOpenWindow(this);
    if (GetActiveChild() == this)
        SetActiveChild(nullptr);
    // The pane settings are read from the list and the pane while both still exist.
    SavePaneSettings(kColumnWidthsKey, kCompactKey);
    TBrowseChild::CleanupWindow();
}

} // namespace quillet
