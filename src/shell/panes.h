#pragma once

#include "fhtool/ui/tbtree.h"
#include "fhtool/ui/vdraglistbox2.h"
#include "services/ui/command_table.h"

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
    /// Tells of the selected cabinet unless it was the last one told of.
    void AnnounceSelection();

Q_SIGNALS:
    void CabinetChosen(int32_t cabinetId);

private:
    TListBoxFCTB* tree_;
    int32_t lastAnnounced_ = -1;
};

/// The "Messages" pane: the messages of the chosen cabinet in the chosen order, narrowed by a filter.
class TMessListWin : public QWidget, public TCommandTarget {
    Q_OBJECT

public:
    /// The orders of the list: as stored, by subject, by sender, by recipient.
    enum Order { Unsorted = 0, BySubject = 1, BySender = 2, ByRecipient = 3 };
    static constexpr char kColumnWidthsKey[] = "FCBrowse_Cols2";

    TMessListWin(QWidget* parent, TSkein& skein, std::string cabinetCode = {});
    ~TMessListWin() override;

    TVDragListBox2& GetList() const { return *list_; }
    const std::string& GetCabinetCode() const { return cabinetCode_; }
    Order GetOrder() const { return order_; }
    const std::string& GetFilter() const { return filter_; }

    /// Lists another cabinet in the same order; an id no cabinet has changes nothing.
    void CabinetChanged(int32_t cabinetId);
    /// Lists the cabinet in that order again from the start.
    void SetView(int order);
    /// Narrows the current order to keys that begin with the text; empty lists all.
    void SetFilter(std::string_view filter);
    /// Moves the selected messages into the cabinet; nothing when it is the listed one.
    void MoveSelectedTo(std::string_view code);
    /// Selects the record and brings the window to the front when this list shows it; false when it does not.
    bool ShowRecord(int32_t record);

Q_SIGNALS:
    /// The message of the caret row, -1 when none.
    void CurrentMessageChanged(int32_t record);

private:
    void AddCommands();
    void ApplyView(const std::string& prefix, const std::string& tag);
    void CmSetFilter();
    /// Prints the selected messages as one document.
    void CmPrint();
    /// Makes the first row the current one once the list has it.
    void TakeFirstRow();

    TSkein& skein_;
    TVDragListBox2* list_;
    std::string cabinetCode_;
    Order order_ = Unsorted;
    std::string filter_;
    bool firstRowPending_ = false;
};

/// Puts the three panes into the split window and links them.
void AddBrowsePanes(TSplitWindow& split, TSkein& skein);

} // namespace quillet
