#pragma once

#include "services/ui/command_table.h"
#include "services/ui/window_placement.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <vector>

// The window of each message editor: its menu, keys, tool bars and remembered placement, and the list of the
// editors that are open.

namespace quillet {

class TEMailEditDlg;
class TMemHarbor;

/// The top-level window of one editor. Closing it asks the editor first and destroys it with the window.
class skeinChild : public QMainWindow, public TCommandTarget {
    Q_OBJECT

public:
    skeinChild(const QString& title, TEMailEditDlg* client);
    ~skeinChild() override;

    TEMailEditDlg* GetClient() const { return client_; }
    /// The editor's commands first, then the frame's own.
    const TCommandEntry* FindCommand(Command id) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBars();

    TEMailEditDlg* client_;
    TWindowPlacement placement_;
    std::unique_ptr<TMemHarbor> harbour_;
    bool setUp_ = false;
};

/// Makes an editor and its frame titled "Mail". The caller prepares the message (`TEMailEditDlg::SetupMessage`)
/// and then shows the frame, which fills the editor's controls as it first shows.
TEMailEditDlg* CreateMailEditWindow(QWidget* caller, skeinChild** frame);
/// A new empty message in a new editor, shown.
void OpenNewMailEditor(QWidget* caller);
/// The first open editor that answers the parent record, and its frame; null for a record of 0 or less.
TEMailEditDlg* FindMailEditorForParent(QWidget* caller, int32_t parentRecord, skeinChild** frame);

/// The editors whose windows exist, in the order they opened.
std::vector<TEMailEditDlg*> GetOpenMailEditors();
void AddOpenMailEditor(TEMailEditDlg* editor);
void RemoveOpenMailEditor(TEMailEditDlg* editor);

} // namespace quillet
