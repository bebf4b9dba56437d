/*
 * Shows the filing cabinets as a tree, lets the user edit them and drop messages on them, and
 * tells the message list which one to show. A selection change in the tree reaches
 * AnnounceSelection, which emits the cabinet's id once per change. During a drag the tree selects
 * rows merely to mark the target, so announcements are held back until EndDrop has put the old row
 * back. Edits go through dialogs on the cabinet table, after which the tree is stored.
 * ConnectCabinetPane has to run before the starting cabinet is announced, or the list misses it.
 */
#include "shell/panes.h"

#include "fhtool/ui/split_window.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "richtext/ui/print_control.h"
#include "services/config.h"
#include "services/notifier.h"
#include "services/ui/fonts.h"
#include "shell/mess_list_source.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store/mess_cache.h"
#include "store/quil_message.h"
#include "store/skein.h"
#include "store/ui/cabinet_dialogs.h"
#include "store/ui/print_mess.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>

namespace quillet {

namespace {

std::unique_ptr<TTBTreeItem> CabinetRoot()
{
    return std::make_unique<TTBTreeItem>(-1);
}

// The whole trimmed text must be a number of at least 1: " 12 " passes, "12a" fails because
// parsing stops before the end, and "0", an empty code or a number too big for int fail too.
bool IsNumberedCode(std::string_view code)
{
    code = Trim(code);
    int value = 0;
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    return error == std::errc() && end == code.data() + code.size() && value >= 1;
}

/// Makes a pane fill its frame without a border of its own.
void FillWith(QWidget& pane, QWidget* child)
{
    auto* layout = new QVBoxLayout(&pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

// Lets each tree item paint itself, in bold where the tree says so. It is created as a child of
// the tree because setItemDelegate takes no ownership; the parent link is what deletes it.
class TCabinetRowDelegate : public QStyledItemDelegate {
public:
    explicit TCabinetRowDelegate(TListBoxFCTB& tree) : QStyledItemDelegate(&tree), tree_(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TTreeItem* item = tree_.GetItemAt(index.row());
        if (!item)
            return;
        QFont font = tree_.font();
        font.setBold(tree_.IsRowBold(index.row()));
        // The view uses one painter for many rows; without save and restore a bold font would
        // carry over to the next row.
        painter->save();
        painter->setFont(font);
        item->PaintRow(tree_.MakeRowPaint(painter, option));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const override
    {
        return {1, tree_.GetRowHeight()};
    }

private:
    TListBoxFCTB& tree_;
};

} // namespace

TListBoxFCTB::TListBoxFCTB(QWidget* parent, TFilingCabinetTable& cabinets)
    : TTBTreeListBox(parent, cabinets, CabinetRoot())
{
    setObjectName("cabinetTree");
    setFrameShape(QFrame::NoFrame);
    setAcceptDrops(true);
    // Drag events reach an item view through its viewport, so the viewport must accept drops as
    // well.
    viewport()->setAcceptDrops(true);
    setItemDelegate(new TCabinetRowDelegate(*this));
    ListenForNotices(Audience::Cabinets);
}

bool TListBoxFCTB::AcceptsRecord(const TTreeSerialStreamRecord& record) const
{
    const auto* cabinet = dynamic_cast<const TFilingCabinet*>(&record);
    // Records that are not cabinets are none of this filter's concern and pass.
    if (!cabinet)
        return true;
    // Both settings default to 0, so neither cabinet is listed until its setting is turned on.
    // They are read at each call, so a change counts the next time the tree asks.
    if (cabinet->GetCode() == kAllCode)
        return TQuilletConfig::GetInt("Config", "FCShowAll", 0) != 0;
    if (cabinet->GetCode() == kSpamCode)
        return TQuilletConfig::GetInt("Spam", "On", 0) != 0;
    return true;
}

TFilingCabinet* TListBoxFCTB::GetCabinetAt(int row) const
{
    return dynamic_cast<TFilingCabinet*>(GetRecordAt(row));
}

int TListBoxFCTB::StartingRow() const
{
    for (int row = 0; row < GetCount(); ++row) {
        const TFilingCabinet* cabinet = GetCabinetAt(row);
        // The first match in row order wins: with cabinet "7" in row 0 and the InBox in row 2, the
        // tree starts at row 0.
        if (cabinet && (cabinet->GetCode() == kInBoxCode || IsNumberedCode(cabinet->GetCode())))
            return row;
    }
    return -1;
}

bool TListBoxFCTB::IsRowBold(int row) const
{
    static constexpr std::string_view kUncounted[] = {"0", "2", "3"};
    const TFilingCabinet* cabinet = GetCabinetAt(row);
    // The test is on the order key, not the code, and needs an exact match: 4 unread with key "2"
    // stay plain, with key "20" they are bold.
    return cabinet && cabinet->GetUnreadCount() > 0 &&
           std::ranges::find(kUncounted, cabinet->GetOrderKey()) == std::end(kUncounted);
}

// Hovering and dropping both ask here, so a cabinet refused under the pointer is refused at the
// drop too.
TFilingCabinet* TListBoxFCTB::DropTargetAt(QPoint point) const
{
    TFilingCabinet* cabinet = GetCabinetAt(RowAtPoint(point));
    if (!cabinet || cabinet->GetCode() == kAllCode || cabinet->GetCode() == kSentCode ||
        cabinet->GetCode() == kOutBoxCode)
        return nullptr;
    return cabinet;
}

namespace {

/// The list window of messages dragged from this program; null for any other drag.
QWidget* DraggedFrom(const QDropEvent& event)
{
    const auto* data = qobject_cast<const TMessageDragData*>(event.mimeData());
    return data ? data->GetListWindow() : nullptr;
}

} // namespace

void TListBoxFCTB::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DraggedFrom(*event)) {
        event->ignore();
        return;
    }
    // Set before dragMoveEvent selects anything, since AnnounceSelection checks it to tell a hover
    // from a choice.
    takingDrop_ = true;
    rowBeforeDrop_ = GetCurrentRow();
    // Reset so that the first row hovered is selected even when it was the last one of an earlier
    // drag.
    hoveredRow_ = -1;
    event->acceptProposedAction();
}

void TListBoxFCTB::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Over a cabinet that takes no messages the highlight stays on the last row that did.
    if (!DraggedFrom(*event) || !DropTargetAt(point)) {
        event->ignore();
        return;
    }
    // Move events keep coming while the pointer stays within a row; the selection changes only
    // when the row does.
    if (const int row = RowAtPoint(point); row != hoveredRow_) {
        hoveredRow_ = row;
        SelectRow(row);
    }
    event->acceptProposedAction();
}

void TListBoxFCTB::dragLeaveEvent(QDragLeaveEvent* event)
{
    EndDrop();
    event->accept();
}

void TListBoxFCTB::dropEvent(QDropEvent* event)
{
    QWidget* listWindow = DraggedFrom(*event);
    const TFilingCabinet* target = DropTargetAt(event->position().toPoint());
    // The code is copied before the selection changes and the messages move, so nothing later
    // depends on the cabinet pointer.
    const std::string code = target ? target->GetCode() : std::string();
    // Runs for a refused drop as well, because no leave event follows a drop to restore the row.
    // It also comes before the signal, so the tree shows its old row while the messages move.
    EndDrop();
    if (!listWindow || code.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT MessagesDropped(listWindow, code);
}

void TListBoxFCTB::EndDrop()
{
    if (!takingDrop_)
        return;
    // The old row is selected while takingDrop_ is still true, so that going back to it is not
    // announced as a choice. Clearing the flag first would lose that.
    if (rowBeforeDrop_ >= 0)
        SelectRow(rowBeforeDrop_);
    takingDrop_ = false;
}

TFCListWin::TFCListWin(QWidget* parent, TFilingCabinetTable& cabinets)
    : QWidget(parent), tree_(new TListBoxFCTB(this, cabinets)), speedMenu_(*tree_)
{
    setObjectName("cabinetPane");
    FillWith(*this, tree_);
    tree_->setFont(GetListFont());
    tree_->Reload();
    tree_->SetupWindow();
    if (const int start = tree_->StartingRow(); start >= 0)
        tree_->SelectRow(start);
    tree_->SetTopIndex(0);
    // The owner announces the starting cabinet once it has connected the message list.
    connect(tree_, &TTreeListBox::SelectionChanged, this, &TFCListWin::AnnounceSelection);
    AddCommands();
    speedMenu_.AddItem(Command::ZoomPane1, "Zoom");
    speedMenu_.AddItem(Command::ToggleHiddenPaneStrips, "Show Buttons");
    speedMenu_.BeginSubMenu("Filing Cabinet");
    speedMenu_.AddItem(Command::NewCabinet, "New Filing Cabinet");
    speedMenu_.AddItem(Command::NewSubCabinet, "New Sub Filing Cabinet");
    speedMenu_.AddItem(Command::CabinetProperties, "Filing Cabinet Properties");
    speedMenu_.AddItem(Command::RemoveCabinet, "Remove Filing Cabinet");
    speedMenu_.EndSubMenu();
}

TFCListWin::~TFCListWin()
{
    // The tree still exists here: as a child widget it is deleted by the QWidget base destructor,
    // after this body. The cabinet table must outlive the pane.
    StoreTree();
}

void TFCListWin::AddCommands()
{
    // System cabinets are neither changed nor removed here, and the Trash and the All cabinet take no children.
    const auto editable = [this] {
        const TFilingCabinet* cabinet = SelectedCabinet();
        return cabinet && !cabinet->IsSystemCabinet();
    };
    const auto adopts = [this] {
        const TFilingCabinet* cabinet = SelectedCabinet();
        return cabinet && cabinet->CanAdopt();
    };
    // A top-level cabinet needs no selected row, hence no condition on this command.
    commands_.Add(Command::NewCabinet, [this] { CmNewCabinet(false); });
    commands_.Add(Command::NewSubCabinet, [this] { CmNewCabinet(true); }).EnabledIf(adopts);
    commands_.Add(Command::CabinetProperties, this, &TFCListWin::CmCabinetProperties).EnabledIf(editable);
    commands_.Add(Command::RemoveCabinet, this, &TFCListWin::CmRemoveCabinet).EnabledIf(editable);
}

TFilingCabinetTable& TFCListWin::Cabinets() const
{
    // The cast holds because the constructor gave the tree a TFilingCabinetTable.
    return static_cast<TFilingCabinetTable&>(tree_->GetTable());
}

TFilingCabinet* TFCListWin::SelectedCabinet() const
{
    const int32_t id = tree_->GetCurrentRecordId();
    return id > 0 ? Cabinets().Find(id) : nullptr;
}

// Works in two steps: the tree writes into the records in memory, and only if it returns true is
// the table asked to save them.
void TFCListWin::StoreTree()
{
    // The tree's order and expanded state live in the cabinet records.
    if (tree_->StoreTree())
        Cabinets().SaveIfChanged();
}

void TFCListWin::CmNewCabinet(bool below)
{
    const TFilingCabinet* parent = below ? SelectedCabinet() : nullptr;
    if (below && !parent)
        return;
    // The first -1 stands where CmCabinetProperties passes an existing cabinet's id; a parent of
    // -1 means the new cabinet goes under none.
    if (RunFilingCabinetEditDialog(Cabinets(), this, -1, parent ? parent->GetID() : -1) != kCabinetEditConfirmed)
        return;
    StoreTree();
    // The new cabinet's row came with the table's notice; it becomes the current one.
    if (const int row = tree_->RowOfRecordId(GetLastFilingCabinetId()); row >= 0)
        tree_->SelectRow(row);
    // SelectRow may already have announced the new cabinet; the check against lastAnnounced_ keeps
    // this call from doing it twice.
    AnnounceSelection();
}

void TFCListWin::CmCabinetProperties()
{
    if (const TFilingCabinet* cabinet = SelectedCabinet();
        cabinet && RunFilingCabinetEditDialog(Cabinets(), this, cabinet->GetID(), -1) == kCabinetEditConfirmed)
        StoreTree();
}

void TFCListWin::CmRemoveCabinet()
{
    // The cabinet pointer is not used after the dialog, which may have removed the record behind
    // it.
    if (const TFilingCabinet* cabinet = SelectedCabinet();
        cabinet && RunRemoveFilingCabinetDialog(Cabinets(), this, cabinet->GetID()))
        StoreTree();
}

void TFCListWin::AnnounceSelection()
{
    const int32_t id = tree_->GetCurrentRecordId();
    if (tree_->IsTakingDrop() || id == lastAnnounced_ || id < 0)
        return;
    // Recorded before the signal, so a slot that leads back here with the same id emits nothing.
    // After 7, selecting 7 again is silent and selecting 9 is announced.
    lastAnnounced_ = id;
    Q_EMIT CabinetChosen(id);
}

void ConnectCabinetPane(TFCListWin& cabinets, TMessListWin& messages, TSkein& skein)
{
    QObject::connect(&cabinets, &TFCListWin::CabinetChosen, &messages, &TMessListWin::CabinetChanged);
    QObject::connect(&skein.Signals(), &TSkeinSignals::ListFontChanged, &cabinets,
                     [&cabinets] { cabinets.GetTree().setFont(GetListFont()); });
    // The move runs in the list the drag came from, which need not be the connected one; that one
    // is the context object, and its destruction ends the connection.
    QObject::connect(&cabinets.GetTree(), &TListBoxFCTB::MessagesDropped, &messages,
                     [](QWidget* listWindow, const std::string& code) {
                         if (auto* list = qobject_cast<TMessListWin*>(listWindow))
                             list->MoveSelectedTo(code);
                     });
}

} // namespace quillet
