#include "msgwin/edit_frame.h"

#include "fhtool/ui/open_windows.h"
#include "fhtool/ui/tool_bars.h"
#include "msgwin/mail_edit_dlg.h"

#include <QCloseEvent>

#include <algorithm>

namespace quillet {

namespace {

std::vector<TEMailEditDlg*>& OpenEditors()
{
    static std::vector<TEMailEditDlg*> editors;
    return editors;
}

} // namespace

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
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setCentralWidget(client_);
    AddOpenWindow(this);
}

skeinChild::~skeinChild()
{
    RemoveOpenWindow(this);
}

const TCommandEntry* skeinChild::FindCommand(Command id) const
{
    if (const TCommandEntry* entry = client_->FindCommand(id))
        return entry;
    return commands_.Find(id);
}

void skeinChild::showEvent(QShowEvent* event)
{
    if (!setUp_) {
        setUp_ = true;
        client_->SetupWindow();
    }
    QMainWindow::showEvent(event);
}

void skeinChild::closeEvent(QCloseEvent* event)
{
    if (!client_->CanClose()) {
        event->ignore();
        return;
    }
    client_->CleanupWindow();
    event->accept();
}

void skeinChild::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
}

void skeinChild::BuildMenus() {}

void skeinChild::BuildToolBars() {}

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
    editor->SetupMessage(-1, -1, 0, false);
    frame->show();
}

TEMailEditDlg* FindMailEditorForParent(QWidget* /*caller*/, int32_t parentRecord, skeinChild** frame)
{
    if (frame)
        *frame = nullptr;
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
