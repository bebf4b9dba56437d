#include "shell/maintenance_commands.h"

#include "fhtool/ui/open_windows.h"
#include "online/get_mail.h"
#include "online/send_mail.h"
#include "platform/prompt.h"
#include "services/notifier.h"
#include "services/ui/main_window.h"
#include "shell/panes.h"
#include "store/mess_cache.h"
#include "store/open_databases.h"
#include "store/rebuild.h"
#include "store/skein.h"
#include "store/ui/cabinet_dialogs.h"
#include "store/ui/rebuild_dialog.h"

#include <QApplication>
#include <QPointer>

#include <exception>

namespace quillet {
namespace {

constexpr char kPackCaption[] = "Pack Data";

/// While it lives the frame's message list shows nothing and holds no row source, and the message pane no
/// message; afterwards both show the current cabinet again from the tables as they are then.
class TListPause {
public:
    TListPause(QWidget& frame, TSkein& skein) : skein_(skein), list_(frame.findChild<TMessListWin*>())
    {
        if (!list_)
            return;
        TVDragListBox2& list = list_->GetList();
        list.SetDataSource(nullptr);
        // Without rows the list tells the message pane that there is no current message.
        list.NotifyCurrentChanged();
        list.Freeze();
    }

    TListPause(const TListPause&) = delete;
    TListPause& operator=(const TListPause&) = delete;

    ~TListPause()
    {
        // The cabinets were read from their file again.
        TDBWin::NotifyChange(Notice::CabinetsReloaded, Audience::Cabinets, 0);
        if (!list_)
            return;
        list_->GetList().Thaw();
        // Tables that could not be opened again have no rows to show.
        if (skein_.GetMessageTable().IsOpen())
            list_->SetView(list_->GetOrder());
    }

private:
    TSkein& skein_;
    QPointer<TMessListWin> list_;
};

/// Shows the wait cursor while it lives.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

/// Runs a step of the kit; a failure is shown and gives false. The kit writes a new file and swaps it in, so the
/// old one is whole after a failure.
template <class Step>
bool RunKitStep(Step step)
{
    try {
        return step() == 0;
    } catch (const std::exception& error) {
        ShowError(error.what(), kPackCaption);
        return false;
    }
}

/// Closes the tables, marking the files clean, and opens them again. When they cannot be opened the program
/// cannot go on, and the frame closes.
void ReopenDatabases(QWidget& frame, TSkein& skein, bool reindex)
{
    CloseMessCache();
    MarkCleanExit(skein);
    const bool opened = OpenDatabases(skein, reindex);
    CloseMessCache();
    if (!opened) {
        ShowError("The message files cannot be opened again. Quillet closes.", kPackCaption);
        frame.close();
    }
}

/// Before the tables close: the tree's state goes into the cabinet file and every window closes.
void PrepareForMaintenance()
{
    SaveCabinetTree();
    CloseOpenWindows();
}

} // namespace

bool MayMaintainStore()
{
    if (!HasOpenWindows() && !qlGetMail::GetRunning() && !qlSendMail::GetRunning())
        return true;
    ShowInformation("All open Quillet windows must be closed before message files can be packed", kPackCaption);
    return false;
}

void ReindexNow(QWidget& frame, TSkein& skein)
{
    if (!MayMaintainStore())
        return;
    PrepareForMaintenance();
    const TListPause pause(frame, skein);
    const TWaitCursor wait;
    ReopenDatabases(frame, skein, true);
}

void RebuildNow(QWidget& frame, TSkein& skein)
{
    if (!MayMaintainStore())
        return;
    PrepareForMaintenance();
    const TListPause pause(frame, skein);
    CloseMessCache();
    if (!AskYesNo("Really rebuild message database ?\nthis may take a few minutes", "Rebuild Message Totals ?"))
        return;
    RebuildDatabases(skein, false);
    CloseMessCache();
}

void PurgeNow(QWidget& frame, TSkein& skein)
{
    if (!MayMaintainStore())
        return;
    if (!AskYesNo("Really pack message files\nthis will empty the trash", kPackCaption))
        return;
    PrepareForMaintenance();
    const TListPause pause(frame, skein);
    bool packed = false;
    {
        const TWaitCursor wait;
        CloseMessCache();
        packed = RunKitStep([&skein] { return skein.GetMessageTable().PackMessages(); });
    }
    if (packed && AskYesNo("Compress Memo Fields (advisable)", kPackCaption)) {
        const TWaitCursor wait;
        CloseMessCache();
        RunKitStep([&skein] { return skein.GetMessageTable().CompressMemo(); });
    }
    const TWaitCursor wait;
    ReopenDatabases(frame, skein, false);
}

void AddStoreCommands(TCommandTable& commands, QWidget& frame, TSkein& skein)
{
    QPointer<QWidget> watched(&frame);
    SetSaveCabinetTreeHook([watched, &skein] {
        TFCListWin* pane = watched ? watched->findChild<TFCListWin*>() : nullptr;
        if (pane && pane->GetTree().StoreTree())
            skein.GetCabinets().Save();
    });
    SetRebuildChooser([] { return RunRebuildDialog(GetDialogParent()); });
    SetRebuildWindowCloser(&CloseOpenWindows);
    commands.Add(Command::SetupCabinets, [] { BrowseForFilingCabinet("Setup Filing Cabinets"); });
    commands.Add(Command::PurgeNow, [&frame, &skein] { PurgeNow(frame, skein); });
    commands.Add(Command::ReindexNow, [&frame, &skein] { ReindexNow(frame, skein); });
    commands.Add(Command::RebuildNow, [&frame, &skein] { RebuildNow(frame, skein); });
}

} // namespace quillet
