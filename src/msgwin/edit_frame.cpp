/*
 * Wraps a message editor in a top-level window and keeps the process-wide list of open editors.
 * The constructor builds the menus and keys; the first show event fills the editor and adds the
 * tool bars, so the message has to be prepared before the frame is shown. An accepted close saves
 * the placement and deletes the frame, whose destructor lets the editor clean up and then leaves
 * the window lists.
 */
#include "msgwin/edit_frame.h"

#include "fhtool/ui/open_windows.h"
#include "fhtool/ui/tool_bars.h"
#include "msgwin/edit_menu.h"
#include "msgwin/mail_edit_dlg.h"
#include "platform/qt_text.h"
#include "services/ui/command_actions.h"
#include "services/ui/icons.h"
#include "services/ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <set>

namespace quillet {

namespace {

// The pointers own nothing. An editor enters in its SetupWindow and leaves in CleanupWindow or its
// destructor.
std::vector<TEMailEditDlg*>& OpenEditors()
{
    static std::vector<TEMailEditDlg*> editors;
    return editors;
}

constexpr int kDefaultWidth = 760;
constexpr int kDefaultHeight = 620;

} // namespace

// Returns a copy, so a caller can close editors while walking the result.
std::vector<TEMailEditDlg*> GetOpenMailEditors()
{
    return OpenEditors();
}

void AddOpenMailEditor(TEMailEditDlg* editor)
{
    auto& editors = OpenEditors();
    if (std::find(editors.begin(), editors.end(), editor) == editors.end())
        editors.push_back(editor);
}

void RemoveOpenMailEditor(TEMailEditDlg* editor)
{
    std::erase(OpenEditors(), editor);
}

skeinChild::skeinChild(const QString& title, TEMailEditDlg* client)
    : client_(client), placement_("Windows", "EditMessage")
{
    setObjectName("skeinChild");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setWindowIcon(GetIcon("mail-message-new"));
    setCentralWidget(client_);
    AddOpenWindow(this);
    resize(kDefaultWidth, kDefaultHeight);
    placement_.Restore(*this);
    BuildMenus();
    // The close waits for the event loop, so the editor code that emits Finished returns first.
    // With the frame as the timer's context, nothing happens if the frame is gone by then.
    connect(client_, &TEMailEditDlg::Finished, this, [this] { QTimer::singleShot(0, this, &QWidget::close); });
}

skeinChild::~skeinChild()
{
    // The editor is a child widget that the base class destroys later, so it is still alive here.
    client_->CleanupWindow();
    RemoveOpenWindow(this);
    if (GetActiveChild() == this)
        SetActiveChild(nullptr);
}

const TCommandEntry* skeinChild::FindCommand(Command id) const
{
    if (const TCommandEntry* entry = client_->FindCommand(id))
        return entry;
    if (const TCommandEntry* entry = commands_.Find(id))
        return entry;
    return nullptr;
}

void skeinChild::BuildMenus()
{
    // Collects the sequences already bound. In Qt two shortcuts on one sequence in the same window
    // are ambiguous and neither fires normally, so a repeated sequence is skipped below.
    std::set<QKeySequence> taken;
    std::vector<TEditKey> keys;
    for (const TEditMenuTable& table : GetEditMenu()) {
        QMenu* menu = menuBar()->addMenu(ToQ(table.title));
        AddMenuItems(*menu, table.items);
        for (const TMenuItem& item : table.items) {
            if (item.id == Command::None)
                continue;
            // An action that another window named first may carry other keys; the editor's own keys still work.
            QAction* action = TCommandActions::Get().Action(item);
            addAction(action);
            for (const QKeySequence& key : action->shortcuts())
                taken.insert(key);
            if (!item.shortcut.empty())
                keys.push_back({item.id, item.shortcut});
        }
    }
    // The extra keys come after the menu's, so on a clash the menu's command keeps the sequence.
    for (const TEditKey& extra : GetEditExtraKeys())
        keys.push_back(extra);
    for (const TEditKey& key : keys) {
        const QKeySequence sequence(ToQ(key.key));
        if (!taken.insert(sequence).second)
            continue;
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        // The handler needs its own copy of the id, because the keys vector ends with this method.
        const Command id = key.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { DispatchCommand(id, client_); });
    }
    commands_.Add(Command::ToolBars, [this] {
        // The harbour is made on the first show; before that the command does nothing.
        if (harbour_)
            ShowToolBarDialog(*harbour_);
    });
}

void skeinChild::BuildToolBars()
{
    harbour_ = std::make_unique<TMemHarbor>(*this);
    TMemDockableControlBar* previous = nullptr;
    for (const TEditToolBarTable& table : GetEditToolBars()) {
        auto* bar = new TDTDockableControlBar(kEditToolBarSection, table.key, this, table.caption);
        bar->setObjectName(ToQ(std::string(table.key) + "ToolBar"));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(22, 22));
        AddToolItems(*bar, table.items);
        // The first bar has no neighbour and the later ones follow their predecessor: Message,
        // then Edit, then Find.
        harbour_->Insert(bar, DockLocation::Top, previous ? DockRelation::After : DockRelation::None, previous);
        previous = bar;
    }
}

void skeinChild::showEvent(QShowEvent* event)
{
    // Show events come again whenever the window is shown anew. A second setup would load the
    // message over what the user has typed and add the bars twice.
    if (!setUp_) {
        setUp_ = true;
        client_->SetupWindow();
        BuildToolBars();
        RequestCommandUpdate();
    }
    QMainWindow::showEvent(event);
}

void skeinChild::closeEvent(QCloseEvent* event)
{
    // The frame's close query asks too, without closing: what a real close ends is ended with the window.
    if (!client_->CanClose()) {
        event->ignore();
        return;
    }
    placement_.Save(*this);
    event->accept();
}

void skeinChild::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The same event arrives when the window loses activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SetActiveChild(this);
}

TEMailEditDlg* CreateMailEditWindow(QWidget* /*caller*/, skeinChild** frame)
{
    auto* editor = new TEMailEditDlg;
    auto* child = new skeinChild("Mail", editor);
    if (frame)
        *frame = child;
    return editor;
}

void OpenNewMailEditor(QWidget* caller)
{
    skeinChild* frame = nullptr;
    TEMailEditDlg* editor = CreateMailEditWindow(caller, &frame);
    // With -1 for both records SetupMessage takes its branch for a new message. It must run before
    // show, which fills the controls from the message.
    editor->SetupMessage(-1, -1, 0, false);
    frame->show();
    frame->raise();
    frame->activateWindow();
}

TEMailEditDlg* FindMailEditorForParent(QWidget* /*caller*/, int32_t parentRecord, skeinChild** frame)
{
    if (frame)
        *frame = nullptr;
    // New messages carry the parent record -1, so a search for -1 would otherwise find an
    // unrelated editor.
    if (parentRecord <= 0)
        return nullptr;
    for (TEMailEditDlg* editor : OpenEditors()) {
        if (editor->GetParentRecordNumber() == parentRecord) {
            if (frame)
                *frame = qobject_cast<skeinChild*>(editor->window());
            return editor;
        }
    }
    return nullptr;
}

} // namespace quillet
