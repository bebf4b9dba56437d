#pragma once

#include "fhtool/ui/tbtree.h"
#include "fhtool/ui/vdraglistbox2.h"
#include "services/ui/command_table.h"
#include "services/ui/speed_menu.h"
#include "shell/mess_list_win.h"

#include <QWidget>

#include <cstdint>
#include <string>

namespace quillet {

class TSplitWindow;
class TFilingCabinetTable;
class TFilingCabinet;
class TSkein;

/// The tree of filing cabinets: the user's cabinets and the system ones that are in use.
class TListBoxFCTB : public TTBTreeListBox {
    Q_OBJECT

public:
    TListBoxFCTB(QWidget* parent, TFilingCabinetTable& cabinets);

    /// The All cabinet shows only when the settings ask for it, the Spam cabinet only while the filter is on.
    bool AcceptsRecord(const TTreeSerialStreamRecord& record) const override;
    /// Where the tree starts: the first InBox or numbered cabinet, -1 when none.
    int StartingRow() const;
    /// The cabinet of a row; null when none.
    TFilingCabinet* GetCabinetAt(int row) const;
    /// Cabinets that hold unread messages stand out in bold; the Trash, All and Sent cabinets never do.
    bool IsRowBold(int row) const;
    /// The cabinet under a point of the viewport that takes dropped messages; null for none, or for the All, Sent
    /// and OutBox cabinets.
    TFilingCabinet* DropTargetAt(QPoint point) const;
    /// While messages are dragged over the tree, the rows it selects show the target and choose nothing.
    bool IsTakingDrop() const { return takingDrop_; }

Q_SIGNALS:
    /// Messages of a list window were dropped on a cabinet.
    void MessagesDropped(QWidget* listWindow, std::string code);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void EndDrop();

    bool takingDrop_ = false;
    int rowBeforeDrop_ = -1;
    int hoveredRow_ = -1;
};

/// The "Cabinets" pane: tells the message list which cabinet the user chose.
class TFCListWin : public QWidget, public TCommandTarget {
    Q_OBJECT

public:
    TFCListWin(QWidget* parent, TFilingCabinetTable& cabinets);
    ~TFCListWin() override;

    TListBoxFCTB& GetTree() const { return *tree_; }
    const TMixInSpeedMenu& SpeedMenu() const { return speedMenu_; }
    /// Tells of the selected cabinet unless it was the last one told of.
    void AnnounceSelection();

Q_SIGNALS:
    void CabinetChosen(int32_t cabinetId);

private:
    void AddCommands();
    TFilingCabinetTable& Cabinets() const;
    /// The selected cabinet, null when none is.
    TFilingCabinet* SelectedCabinet() const;
    void CmNewCabinet(bool below);
    void CmCabinetProperties();
    void CmRemoveCabinet();
    /// Writes the tree's order back into the cabinets and saves them.
    void StoreTree();

    TListBoxFCTB* tree_;
    TMixInSpeedMenu speedMenu_;
    int32_t lastAnnounced_ = -1;
};

/// Lets the cabinet pane choose what the list shows, and take the messages dragged from a list.
void ConnectCabinetPane(TFCListWin& cabinets, TMessListWin& messages, TSkein& skein);

} // namespace quillet
