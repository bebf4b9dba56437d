#pragma once

#include "fhtool/ui/tbtree.h"
#include "services/ui/dialog.h"
#include "services/ui/window_placement.h"
#include "store/filing_cabinet.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QWidget;

namespace quillet {

class TEditBox;

/// The answers of the add-or-change dialog.
enum : int { kCabinetEditConfirmed = 1, kCabinetEditCancelled = 2 };

/// Runs the cabinet tree dialog over the table, where the user adds, changes and deletes cabinets and chooses one.
/// A non-empty caption replaces the dialog's own. Gives the chosen cabinet's code, "_SYS" for the top row, and the
/// empty string when the dialog was cancelled; Cancel takes back what was changed in it.
std::string RunFilingCabinetDialog(QWidget* parent, TFilingCabinetTable& cabinets, std::string_view caption = {});

/// Lets the open cabinet tree write its state back first, then runs the cabinet tree dialog over the global cabinet
/// table and the window the user works in. The chosen code, empty when cancelled.
std::string BrowseForFilingCabinet(std::string_view caption);

/// Adds a cabinet (id -1; under the parent id, or at the top for -1) or changes the one with the id.
/// `kCabinetEditConfirmed` or `kCabinetEditCancelled`.
int RunFilingCabinetEditDialog(TFilingCabinetTable& cabinets, QWidget* parent, int32_t id, int32_t parentId);

/// Asks what becomes of the messages of a user cabinet, files them accordingly and deletes the cabinet. False, and
/// nothing changed, for a system cabinet, a cabinet that does not exist, or when the user cancels.
bool RunRemoveFilingCabinetDialog(TFilingCabinetTable& cabinets, QWidget* parent, int32_t id);

/// The id of the cabinet last added or changed through `RunFilingCabinetEditDialog`; -1 before.
int32_t GetLastFilingCabinetId();

/// The tree of the user's cabinets and the InBox, all under one top row that stands for the system boxes. The top
/// row's record id is 0.
class TFCListBoxTB : public TTBTreeListBox {
    Q_OBJECT

public:
    static constexpr int32_t kTopRecordId = 0;

    TFCListBoxTB(QWidget* parent, TFilingCabinetTable& cabinets);

    bool AcceptsRecord(const TTreeSerialStreamRecord& record) const override;
    void Reload() override;
    int32_t GetRecordIdAt(int row) const override;

Q_SIGNALS:
    void RowDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

/// The cabinet tree dialog. Its changes stay in the table and its notices in its own tree while it is open; OK
/// saves and announces them, Cancel takes back what can be taken back.
class TFCListDlg : public TDialog {
    Q_OBJECT

public:
    enum : int { IdAdd = 101, IdEdit = 102, IdDelete = 103, IdTree = 104, IdAddSub = 105 };

    TFCListDlg(QWidget* parent, TFilingCabinetTable& cabinets);
    ~TFCListDlg() override;

    TFCListBoxTB& GetTree() const { return *tree_; }
    TFilingCabinetTable& GetCabinets() const { return cabinets_; }
    /// "_SYS" for the top row, else the chosen cabinet's code; empty until OK.
    const std::string& GetResultCode() const { return result_; }
    /// A cabinet was added, changed or deleted while the dialog is open.
    void SetModified() { modified_ = true; }
    /// Hands a cabinet notice to the dialog's own tree.
    void NotifyTree(Notice notice, int32_t id);

    void CmAdd();
    void CmAddSub();
    void CmEdit();
    void CmDelete();
    void accept() override;
    void reject() override;

protected:
    void SetupWindow() override;
    void done(int result) override;

private:
    int32_t SelectedId() const { return tree_->GetCurrentRecordId(); }
    /// Puts back the names, places and flags the cabinets had when the dialog opened, and removes the cabinets it
    /// added that hold no message. Counts stay as they are now, and what was deleted stays deleted.
    void Revert();

    TFilingCabinetTable& cabinets_;
    TFCListBoxTB* tree_;
    TWindowPlacement placement_{"Windows", "FCListDlg2"};
    std::vector<TFilingCabinet> before_;
    std::string result_;
    bool modified_ = false;
};

/// Asks for a cabinet's name and whether the highlighting rules apply in it.
class TFCDlg : public TDialog {
    Q_OBJECT

public:
    enum : int { IdName = 101, IdPurgeDays = 102, IdHighlight = 103 };
    static constexpr int kNameLimit = 255;

    explicit TFCDlg(QWidget* parent);
};

/// Asks what becomes of the messages of a cabinet that is deleted.
class TDelFCDlg : public TDialog {
    Q_OBJECT

public:
    enum : int { IdToSystemBoxes = 101, IdToTrash = 102, IdRefile = 103, IdTargets = 104 };

    /// Offers the user cabinets other than the one deleted as targets.
    TDelFCDlg(QWidget* parent, const TFilingCabinetTable& cabinets, int32_t deletedId);

    /// The record id of the target chosen in the list, -1 for none.
    int32_t GetChosenTargetId() const;

private:
    QComboBox* targets_;
};

/// The code that the messages of a deleted cabinet go to: the refile target while it exists, the Trash, or "_SYS".
std::string DispositionCode(const TFilingCabinetTable& cabinets, int disposition, int32_t targetId);

/// Has the open cabinet tree write its order, nesting and expanded state into the cabinet records and save the
/// table; does nothing while no tree is open. The window that shows the tree installs the step.
void SaveCabinetTree();
void SetSaveCabinetTreeHook(std::function<void()> save);

} // namespace quillet
