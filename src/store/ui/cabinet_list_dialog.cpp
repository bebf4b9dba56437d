/*
 * Shows the filing cabinets as a tree in a modal dialog, where the user adds, edits, deletes and
 * finally picks one, and returns the code of the pick. The commands work directly on the table
 * passed in, so the constructor first copies its records, and Cancel puts the table back from that
 * copy. OK stores the tree's arrangement, saves the table and keeps the code for the entry
 * functions, which return an empty string after Cancel. Other windows are told to reload after the
 * dialog has closed.
 */
#include "services/notifier.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog_controls.h"
#include "services/ui/main_window.h"
#include "store/skein.h"
#include "store/store_utilities.h"
#include "store/ui/cabinet_dialogs.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {
namespace {

constexpr int kCabinetHelpTopic = 20;
/// The invisible root's id; the top row carries the id of "no parent", so that top-level cabinets go under it.
constexpr int32_t kRootItemId = -2;
constexpr std::string_view kTopRowText = "Filing Cabinets";

// Holds the one hook of the process, empty until it is set. A static inside a function is built on
// first use, so the hook can be set however early that happens.
std::function<void()>& SaveTreeHook()
{
    static std::function<void()> hook;
    return hook;
}

/// Whether any message row names the cabinet.
bool HoldsMessages(std::string_view code)
{
    // Without a skein or an open message table the answer is no, and Revert then removes a new
    // cabinet.
    TSkein* skein = TSkein::Instance();
    return skein && skein->GetMessageTable().IsOpen() && !RowsOfCabinet(skein->GetMessageTable(), code).empty();
}

} // namespace

// --- The tree ---

TFCListBoxTB::TFCListBoxTB(QWidget* parent, TFilingCabinetTable& cabinets)
    : TTBTreeListBox(parent, cabinets, std::make_unique<TTBTreeItem>(kRootItemId))
{
    setObjectName("cabinetChooserTree");
}

// Hides the cabinets whose order key lies below the user range, except the in box. Records that
// are not cabinets pass.
bool TFCListBoxTB::AcceptsRecord(const TTreeSerialStreamRecord& record) const
{
    const auto* cabinet = dynamic_cast<const TFilingCabinet*>(&record);
    return !cabinet || cabinet->GetOrderKey() >= TFilingCabinet::kUserOrderKey || cabinet->GetCode() == kInBoxCode;
}

// Puts one extra row above the cabinets: the base class fills the root, then everything under the
// root moves below the new top item.
void TFCListBoxTB::Reload()
{
    TTBTreeListBox::Reload();
    TTreeItem& root = GetRoot();
    auto top = std::make_unique<TTBTreeItem>(TTreeSerialStreamRecord::kNoParent, std::string(kTopRowText));
    // Unlinking takes the first child out of the root, so the loop ends when the root is empty and
    // the order is kept. The top item joins the root only afterwards, or the loop would meet it
    // too.
    while (TTreeItem* child = root.GetFirstChild())
        top->AppendChild(root.Unlink(*child));
    top->Expand(TTreeItem::kItemOnly);
    root.AppendChild(std::move(top));
    RefreshRows();
}

// The top row is recognised by its place directly under the root, because its item carries the id
// of "no parent". accept turns away negative ids before it tests for kTopRecordId, so that
// constant must not be negative.
int32_t TFCListBoxTB::GetRecordIdAt(int row) const
{
    const TTBTreeItem* item = GetRecordItemAt(row);
    if (!item)
        return -1;
    return item->GetParent() == &GetRoot() ? kTopRecordId : item->GetRecordId();
}

void TFCListBoxTB::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (const int row = RowAtPoint(event->position().toPoint()); event->button() == Qt::LeftButton && row >= 0) {
        // The row is selected before the signal goes out, because accept reads the selection.
        SelectRow(row);
        Q_EMIT RowDoubleClicked();
        return;
    }
    TTBTreeListBox::mouseDoubleClickEvent(event);
}

// --- The dialog ---

TFCListDlg::TFCListDlg(QWidget* parent, TFilingCabinetTable& cabinets)
    : TDialog(parent, "Filing Cabinet"), cabinets_(cabinets), tree_(new TFCListBoxTB(this, cabinets))
{
    setObjectName("browseFilingCabinets");
    SetHelpTopic(kCabinetHelpTopic);
    SetControlId(*tree_, IdTree);
    QPushButton* add = MakeDialogButton(this, "Add", IdAdd);
    QPushButton* addSub = MakeDialogButton(this, "Add &Sub", IdAddSub);
    QPushButton* edit = MakeDialogButton(this, "Edit", IdEdit);
    QPushButton* remove = MakeDialogButton(this, "Delete", IdDelete);
    edit->setDefault(true);
    QDialogButtonBox* buttons = MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    buttons->setOrientation(Qt::Vertical);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tree_, 1);
    auto* side = new QVBoxLayout;
    for (QPushButton* button : {add, addSub, edit, remove})
        side->addWidget(button);
    side->addStretch();
    side->addWidget(buttons);
    layout->addLayout(side);

    SetControlHelpText(*add, "Add a cabinet");
    SetControlHelpText(*edit, "Change the selected cabinet");
    SetControlHelpText(*remove, "Delete the selected cabinet");
    for (const int id : {IdOk, IdCancel})
        if (QWidget* button = FindControl(*this, id))
            SetControlHelpText(*button, "Finish");
    AddResizeRule(*tree_, kGrowWidth | kGrowHeight);

    connect(add, &QPushButton::clicked, this, &TFCListDlg::CmAdd);
    connect(addSub, &QPushButton::clicked, this, &TFCListDlg::CmAddSub);
    connect(edit, &QPushButton::clicked, this, &TFCListDlg::CmEdit);
    connect(remove, &QPushButton::clicked, this, &TFCListDlg::CmDelete);
    // A double-click takes the same path as OK, with the same checks.
    connect(tree_, &TFCListBoxTB::RowDoubleClicked, this, &TFCListDlg::accept);
    connect(tree_, &TTreeListBox::SelectionChanged, this, &TFCListDlg::UpdateControls);

    EnableIf(IdOk, [this] { return tree_->GetCount() > 0; });
    // Add is left out of this rule: it makes a cabinet without a parent and needs no selection.
    const auto cabinetSelected = [this] { return SelectedId() > 0; };
    for (const int id : {IdAddSub, IdEdit, IdDelete})
        EnableIf(id, cabinetSelected);

    // Copies by value, before any command can change the table. Revert and reject match these
    // records by id.
    before_.assign(cabinets_.begin(), cabinets_.end());
    resize(380, 320);
}

TFCListDlg::~TFCListDlg() = default;

// The tree is loaded before a row is selected. Row 0 is the "Filing Cabinets" row that Reload puts
// on top.
void TFCListDlg::SetupWindow()
{
    placement_.Restore(*this);
    tree_->ListenForNotices(Audience::Cabinets);
    tree_->Reload();
    tree_->SetupWindow();
    tree_->SelectRow(0);
}

// Reaches this dialog's own tree and no other window.
void TFCListDlg::NotifyTree(Notice notice, int32_t id)
{
    tree_->HandleNotice(TNotice{notice, Audience::Cabinets, id});
}

// In these calls the third argument is the cabinet to edit and the fourth the parent of a new one;
// -1 leaves either out.
void TFCListDlg::CmAdd()
{
    RunFilingCabinetEditDialog(cabinets_, this, -1, -1);
}

void TFCListDlg::CmAddSub()
{
    if (const int32_t id = SelectedId(); id > 0)
        RunFilingCabinetEditDialog(cabinets_, this, -1, id);
}

void TFCListDlg::CmEdit()
{
    if (const int32_t id = SelectedId(); id > 0)
        RunFilingCabinetEditDialog(cabinets_, this, id, -1);
}

void TFCListDlg::CmDelete()
{
    if (const int32_t id = SelectedId(); id > 0)
        RunRemoveFilingCabinetDialog(cabinets_, this, id);
}

void TFCListDlg::accept()
{
    // A double-click does not pass through the OK button, so its state is tested here.
    if (!IsOkAvailable())
        return;
    const int32_t id = SelectedId();
    if (id < 0)
        return;
    // The top row stands for no cabinet record and gives the system box's code instead. An id that
    // the table no longer holds leaves the dialog open.
    if (id == TFCListBoxTB::kTopRecordId) {
        result_ = std::string(kSystemBoxCode);
    } else if (const TFilingCabinet* cabinet = cabinets_.Find(id)) {
        result_ = cabinet->GetCode();
    } else {
        return;
    }
    tree_->StoreTree();
    cabinets_.Save();
    // Read before the moved flag is cleared, or a change made only by moving cabinets would go
    // unannounced.
    const bool announce = modified_ || tree_->IsMoved();
    tree_->SetMoved(false);
    TDialog::accept();
    if (announce)
        TDBWin::NotifyChange(Notice::CabinetsReloaded, Audience::Cabinets, 0);
}

// Drops the result and undoes the edits; an unmodified table is not written.
void TFCListDlg::reject()
{
    result_.clear();
    bool stands = false;
    if (modified_) {
        Revert();
        cabinets_.Save();
        // Comparing counts is not enough. With cabinets 1, 2 and 3, deleting 3 and adding 4, which
        // then receives messages, leaves three again, but 3 is not found, so the change is
        // announced.
        stands =
            cabinets_.GetCount() != before_.size() ||
            !std::ranges::all_of(before_, [this](const TFilingCabinet& old) { return cabinets_.Find(old.GetID()); });
    }
    TDialog::reject();
    // What was deleted, and new cabinets that received its messages, stand; the other windows have not seen them.
    if (stands)
        TDBWin::NotifyChange(Notice::CabinetsReloaded, Audience::Cabinets, 0);
}

// QDialog passes both accept and reject through here, so the placement is saved either way.
void TFCListDlg::done(int result)
{
    placement_.Save(*this);
    TDialog::done(result);
}

// Restores surviving records and removes new ones, but does not bring back deleted cabinets.
// Removal waits for a second pass, so that the table does not shrink while it is being walked.
void TFCListDlg::Revert()
{
    std::vector<int32_t> added;
    for (TFilingCabinet& cabinet : cabinets_) {
        const auto old = std::ranges::find(before_, cabinet.GetID(), &TFilingCabinet::GetID);
        if (old == before_.end()) {
            added.push_back(cabinet.GetID());
            continue;
        }
        // The unread count and the parent are read before the old record overwrites them. The
        // current count is put back, since the copy holds the one from when the dialog opened.
        const int32_t unread = cabinet.GetUnreadCount();
        const int32_t parentId = cabinet.GetParentID();
        cabinet = *old;
        cabinet.SetUnreadCount(unread);
        // A cabinet whose parent was deleted stays where the deletion put it.
        if (old->GetParentID() != TTreeSerialStreamRecord::kNoParent && !cabinets_.Find(old->GetParentID()))
            cabinet.SetParentID(parentId);
    }
    for (const int32_t id : added) {
        // A new cabinet that messages were refiled into stays, so that they are not lost.
        if (!HoldsMessages(cabinets_.Find(id)->GetCode()))
            cabinets_.Remove(id);
    }
}

// --- The entry points ---

std::string RunFilingCabinetDialog(QWidget* parent, TFilingCabinetTable& cabinets, std::string_view caption)
{
    TFCListDlg dialog(parent, cabinets);
    if (!caption.empty())
        dialog.SetCaption(caption);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.GetResultCode();
}

std::string BrowseForFilingCabinet(std::string_view caption)
{
    // Runs before the dialog copies the table, so whatever the hook changes there belongs to the
    // state that Cancel returns to.
    SaveCabinetTree();
    TSkein* skein = TSkein::Instance();
    // Gives the same empty result as Cancel.
    if (!skein)
        return {};
    QWidget* parent = GetActiveChild();
    return RunFilingCabinetDialog(parent ? parent : GetDialogParent(), skein->GetCabinets(), caption);
}

void SaveCabinetTree()
{
    if (SaveTreeHook())
        SaveTreeHook()();
}

// Replaces the earlier hook; an empty function turns SaveCabinetTree into a no-op.
void SetSaveCabinetTreeHook(std::function<void()> save)
{
    SaveTreeHook() = std::move(save);
}

} // namespace quillet
