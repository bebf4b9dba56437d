/*
 * Lets the user add, change or delete one cabinet and applies the answer to the cabinet table.
 * Table entries are looked up again by id once a dialog has closed, since the table can change
 * while it is open. Deleting moves the messages out first, then lifts the nested cabinets, and
 * only then removes the record. Both operations finish in Announce, which either saves and
 * notifies every window or leaves that to the open tree dialog.
 */
#include "fhtool/ui/edit_box.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/notifier.h"
#include "services/ui/control_id.h"
#include "store/skein.h"
#include "store/store_utilities.h"
#include "store/ui/cabinet_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quillet {
namespace {

constexpr int kCabinetHelpTopic = 20;
// Shared by every edit dialog run. It is how a caller learns the id of an added cabinet, because
// the dialog function returns only confirmed or cancelled.
int32_t lastCabinetId = -1;

// Decides which cabinets may be deleted or offered as refile targets. New cabinets are created
// with exactly this order key, so they pass.
bool IsUserCabinet(const TFilingCabinet& cabinet)
{
    return cabinet.GetOrderKey() >= TFilingCabinet::kUserOrderKey;
}

/// Saves the table and tells every window at once, or, inside the tree dialog, tells only its tree.
void Announce(TFilingCabinetTable& cabinets, QWidget* window, Notice notice, int32_t id)
{
    // The cast gives null for any other window and for no window at all. Inside the tree dialog
    // nothing is saved here, so that its Cancel can still take the change back.
    if (auto* dialog = qobject_cast<TFCListDlg*>(window)) {
        dialog->SetModified();
        dialog->NotifyTree(notice, id);
        return;
    }
    cabinets.Save();
    TDBWin::NotifyChange(notice, Audience::Cabinets, id);
}

/// Files every message of the cabinet by the code; the rows that could not be filed stay where they are.
std::vector<int32_t> MoveCabinetMessages(std::string_view code, std::string_view target)
{
    TSkein* skein = TSkein::Instance();
    if (!skein || !skein->GetMessageTable().IsOpen())
        return {};
    Data4Mess& mess = skein->GetMessageTable();
    TQuilletConfig::BeginProgress("Moving Messages");
    {
        const TCabinetSaveBatch batch(skein->GetCabinets());
        // The record numbers are collected before the first move, so filing rows elsewhere does
        // not disturb the loop.
        for (const int32_t record : RowsOfCabinet(mess, code)) {
            if (target == kTrashCode) {
                // The toggle takes no record number and works on the current row, so the row has
                // to be made current first.
                mess.Go(record);
                ToggleDeleteCurrentMessage();
            } else {
                MoveMessageToCabinet(record, target);
            }
        }
    }
    TQuilletConfig::EndProgress();
    // Scans the table again for rows that still name the cabinet. The caller deletes the cabinet
    // only when this is empty.
    return RowsOfCabinet(mess, code);
}

} // namespace

// --- Add or change ---

TFCDlg::TFCDlg(QWidget* parent) : TDialog(parent, "Add File Cabinet")
{
    setObjectName("addFilingCabinet");
    SetHelpTopic(kCabinetHelpTopic);
    auto* name = new TEditBox(this, kNameLimit);
    SetControlId(*name, IdName);
    auto* purge = new TEditBox(this, kNameLimit);
    SetControlId(*purge, IdPurgeDays);
    auto* purgeRow = new QWidget(this);
    auto* purgeLayout = new QHBoxLayout(purgeRow);
    purgeLayout->setContentsMargins(0, 0, 0, 0);
    purgeLayout->addWidget(new QLabel("Purge Messages Every", purgeRow));
    purgeLayout->addWidget(purge);
    purgeLayout->addWidget(new QLabel("Days", purgeRow));
    purgeRow->hide();
    auto* highlight = new QCheckBox("Highlight messages using message highlighting rules", this);
    SetControlId(*highlight, IdHighlight);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("Description", name);
    layout->addLayout(form);
    layout->addWidget(purgeRow);
    layout->addWidget(highlight);
    layout->addStretch();
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
    // RunFilingCabinetEditDialog finds both controls by these ids and uses the results without a
    // null check, so the two entries must stay.
    GetTransferArray().Add(IdName);
    GetTransferArray().Add(IdHighlight);
    resize(400, sizeHint().height());
}

int RunFilingCabinetEditDialog(TFilingCabinetTable& cabinets, QWidget* parent, int32_t id, int32_t parentId)
{
    // For a new cabinet this is -1 until the table has given it an id.
    lastCabinetId = id;
    // A new cabinet is edited as a local object, so cancelling leaves the table untouched.
    TFilingCabinet fresh(0, std::string(TFilingCabinet::kUserOrderKey), {});
    TFilingCabinet* existing = id >= 0 ? cabinets.Find(id) : nullptr;
    // A cabinet that is gone has nothing left to change.
    if (id >= 0 && !existing)
        return kCabinetEditCancelled;
    TFilingCabinet& cabinet = existing ? *existing : fresh;

    TFCDlg dialog(parent);
    TTransferArray& transfer = dialog.GetTransferArray();
    transfer.Find(TFCDlg::IdName)->SetString(cabinet.GetName());
    transfer.Find(TFCDlg::IdHighlight)->SetCheck(cabinet.IsHighlighted() ? 1 : 0);
    if (dialog.exec() != QDialog::Accepted)
        return kCabinetEditCancelled;
    // The dialog may have let the event loop change the table; look the cabinet up again.
    TFilingCabinet* target = existing ? cabinets.Find(id) : &fresh;
    // Null when the cabinet being changed was removed while the dialog was open; a new one always
    // has its local object.
    if (!target)
        return kCabinetEditCancelled;
    target->SetHighlight(transfer.Find(TFCDlg::IdHighlight)->GetCheck() == 1);
    target->SetName(std::string(TrimRight(transfer.Find(TFCDlg::IdName)->GetText())));

    // Only tells a change from an addition. The pointer dates from before the dialog, so it must
    // not be dereferenced here; the fresh lookup is used instead.
    if (existing) {
        Announce(cabinets, parent, Notice::RowChanged, id);
        return kCabinetEditConfirmed;
    }
    if (fresh.GetCode().empty())
        fresh.SetCode(cabinets.NewCode());
    fresh.SetParentID(parentId);
    // The local object is moved into the table and not used afterwards; from here on the returned
    // id identifies the cabinet.
    lastCabinetId = cabinets.Add(std::move(fresh));
    Announce(cabinets, parent, Notice::RowAdded, lastCabinetId);
    return kCabinetEditConfirmed;
}

int32_t GetLastFilingCabinetId()
{
    return lastCabinetId;
}

// --- Delete ---

TDelFCDlg::TDelFCDlg(QWidget* parent, const TFilingCabinetTable& cabinets, int32_t deletedId)
    : TDialog(parent, "Delete File Cabinet"), targets_(new QComboBox(this))
{
    setObjectName("deleteFilingCabinet");
    SetHelpTopic(kCabinetHelpTopic);
    auto* box = new QGroupBox("Disposition of Messages", this);
    auto* group = new QButtonGroup(this);
    auto* boxLayout = new QVBoxLayout(box);
    const std::pair<int, const char*> choices[] = {
        {IdToSystemBoxes, "InBox/Sent"}, {IdToTrash, "Trash"}, {IdRefile, "Refile"}};
    for (const auto& [choiceId, text] : choices) {
        auto* radio = new QRadioButton(text, box);
        // One number serves as control id, group id and transfer id, and DispositionCode receives
        // it as the disposition.
        SetControlId(*radio, choiceId);
        group->addButton(radio, choiceId);
        boxLayout->addWidget(radio);
    }
    SetControlId(*targets_, IdTargets);
    // The blank first entry carries -1, so no target counts as chosen until the user picks one.
    targets_->addItem(QString(), -1);
    for (const TFilingCabinet& cabinet : cabinets) {
        // The cabinet being deleted cannot take its own messages, and system cabinets are not
        // offered.
        if (cabinet.GetID() != deletedId && IsUserCabinet(cabinet))
            targets_->addItem(ToQ(cabinet.GetName()), cabinet.GetID());
    }
    boxLayout->addWidget(targets_);
    // Choosing a target means refiling into it.
    connect(targets_, &QComboBox::activated, this, [this] {
        // The signal comes from the user's choice, not from changes made in code. Going back to
        // the blank entry leaves the radio buttons as they are.
        if (GetChosenTargetId() >= 0)
            FindControlAs<QRadioButton>(*this, IdRefile)->setChecked(true);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
    TTransferArray& transfer = GetTransferArray();
    transfer.Add(IdToSystemBoxes).SetCheck(1);
    transfer.Add(IdToTrash);
    transfer.Add(IdRefile);
}

int32_t TDelFCDlg::GetChosenTargetId() const
{
    return targets_->currentIndex() < 0 ? -1 : targets_->currentData().toInt();
}

std::string DispositionCode(const TFilingCabinetTable& cabinets, int disposition, int32_t targetId)
{
    // Refiling needs a target that still exists. Both a target that has since vanished and no
    // chosen target (-1) end at the system boxes.
    if (disposition == TDelFCDlg::IdRefile && targetId >= 0) {
        const TFilingCabinet* target = cabinets.Find(targetId);
        return target ? target->GetCode() : std::string(kSystemBoxCode);
    }
    if (disposition == TDelFCDlg::IdToTrash)
        return std::string(kTrashCode);
    return std::string(kSystemBoxCode);
}

bool RunRemoveFilingCabinetDialog(TFilingCabinetTable& cabinets, QWidget* parent, int32_t id)
{
    const TFilingCabinet* cabinet = cabinets.Find(id);
    if (!cabinet || !IsUserCabinet(*cabinet))
        return false;
    TDelFCDlg dialog(parent, cabinets, id);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    TTransferArray& transfer = dialog.GetTransferArray();
    // The system boxes apply unless one of the other two buttons is checked.
    int disposition = TDelFCDlg::IdToSystemBoxes;
    for (const int choice : {TDelFCDlg::IdToTrash, TDelFCDlg::IdRefile})
        if (transfer.Find(choice)->GetCheck() == 1)
            disposition = choice;
    // The table may have changed while the dialog was open.
    cabinet = cabinets.Find(id);
    if (!cabinet)
        return false;
    const std::string code = cabinet->GetCode();
    const std::string target = DispositionCode(cabinets, disposition, dialog.GetChosenTargetId());
    // Filing a cabinet's messages into itself would leave every row where it is, so the deletion
    // stops here.
    if (target == code)
        return false;
    // The messages go first: removing the cabinet while rows still name it would leave them with a
    // code that no cabinet has.
    if (!MoveCabinetMessages(code, target).empty()) {
        ShowWarning("Some messages of this cabinet could not be moved, so the cabinet is kept.", "Delete File Cabinet");
        return false;
    }
    // The cabinets inside it move up to its place.
    const int32_t parentId = cabinet->GetParentID();
    bool hadChildren = false;
    // When cabinet 7 under parent 3 is deleted, each cabinet whose parent is 7 gets parent 3. This
    // precedes the removal so that none is left pointing at a missing parent.
    for (TFilingCabinet& child : cabinets) {
        if (child.GetParentID() == id) {
            child.SetParentID(parentId);
            hadChildren = true;
        }
    }
    cabinets.Remove(id);
    // Lifting children changes more than one row, so the whole tree is reloaded; otherwise a
    // notice for the one removed row is enough.
    if (hadChildren)
        Announce(cabinets, parent, Notice::CabinetsReloaded, 0);
    else
        Announce(cabinets, parent, Notice::RowRemoved, id);
    return true;
}

} // namespace quillet
