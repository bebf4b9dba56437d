#include "shell/panes.h"

#include "fhtool/ui/split_window.h"
#include "msgwin/mess_dlg.h"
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

constexpr int kFilterLength = 255;

std::unique_ptr<TTBTreeItem> CabinetRoot()
{
    return std::make_unique<TTBTreeItem>(-1);
}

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
    viewport()->setAcceptDrops(true);
    setItemDelegate(new TCabinetRowDelegate(*this));
    ListenForNotices(Audience::Cabinets);
}

bool TListBoxFCTB::AcceptsRecord(const TTreeSerialStreamRecord& record) const
{
    const auto* cabinet = dynamic_cast<const TFilingCabinet*>(&record);
    if (!cabinet)
        return true;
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
        if (cabinet && (cabinet->GetCode() == kInBoxCode || IsNumberedCode(cabinet->GetCode())))
            return row;
    }
    return -1;
}

bool TListBoxFCTB::IsRowBold(int row) const
{
    static constexpr std::string_view kUncounted[] = {"0", "2", "3"};
    const TFilingCabinet* cabinet = GetCabinetAt(row);
    return cabinet && cabinet->GetUnreadCount() > 0 &&
           std::ranges::find(kUncounted, cabinet->GetOrderKey()) == std::end(kUncounted);
}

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
    takingDrop_ = true;
    rowBeforeDrop_ = GetCurrentRow();
    hoveredRow_ = -1;
    event->acceptProposedAction();
}

void TListBoxFCTB::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (!DraggedFrom(*event) || !DropTargetAt(point)) {
        event->ignore();
        return;
    }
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
    const std::string code = target ? target->GetCode() : std::string();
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
    if (rowBeforeDrop_ >= 0)
        SelectRow(rowBeforeDrop_);
    takingDrop_ = false;
}

TFCListWin::TFCListWin(QWidget* parent, TFilingCabinetTable& cabinets)
    : QWidget(parent), tree_(new TListBoxFCTB(this, cabinets))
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
}

TFCListWin::~TFCListWin()
{
    // The tree's order and expanded state live in the cabinet records.
    if (tree_->StoreTree())
        static_cast<TFilingCabinetTable&>(tree_->GetTable()).SaveIfChanged();
}

void TFCListWin::AnnounceSelection()
{
    const int32_t id = tree_->GetCurrentRecordId();
    if (tree_->IsTakingDrop() || id == lastAnnounced_ || id < 0)
        return;
    lastAnnounced_ = id;
    Q_EMIT CabinetChosen(id);
}

TMessListWin::TMessListWin(QWidget* parent, TSkein& skein, std::string cabinetCode)
    : QWidget(parent),
      skein_(skein),
      list_(new TVDragListBox2(this, nullptr, true)),
      cabinetCode_(std::move(cabinetCode))
{
    setObjectName("messageListPane");
    list_->setObjectName("messageList");
    list_->setFrameShape(QFrame::NoFrame);
    list_->SetOwnsSource(true);
    list_->setFont(GetListFont());
    list_->InsertColumn(18, -1, "!");
    list_->InsertColumn(20, -1, "");
    list_->InsertColumn(225, -1, "Subject");
    list_->InsertColumn(170, -1, "From/To");
    list_->InsertColumn(64, -1, "Date");
    list_->SetColumnWidthsText(TQuilletConfig::GetString("ColWidths", kColumnWidthsKey));
    FillWith(*this, list_);
    connect(list_, &TVListBox2::CurrentRecordChanged, this, &TMessListWin::CurrentMessageChanged);
    connect(list_->model(), &QAbstractItemModel::rowsInserted, this, &TMessListWin::TakeFirstRow);
    connect(list_, &TVListBox2::CurrentRecordChanged, this, [] { RequestCommandUpdate(); });
    if (QHeaderView* header = list_->header()) {
        header->setSectionsClickable(true);
        connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
            static constexpr int kOrderOfColumn[] = {Unsorted, -1, BySubject, BySender, Unsorted};
            if (section >= 0 && section < static_cast<int>(std::size(kOrderOfColumn)) && kOrderOfColumn[section] >= 0)
                SetView(kOrderOfColumn[section]);
        });
    }
    AddCommands();
    connect(&skein_.Signals(), &TSkeinSignals::ListFontChanged, this, [this] { list_->setFont(GetListFont()); });
    TWindowNotifier::AddWindow(this, Notice::RaiseForRecord, [this](const TNotice& notice) {
        if (notice.audience != Audience::None)
            ShowRecord(notice.value);
    });
    TWindowNotifier::AddWindow(this, Notice::UpdateHighlight, [this](const TNotice&) {
        TMessListCache::Get().Flush();
        list_->viewport()->update();
    });
    if (!cabinetCode_.empty())
        SetView(order_);
}

TMessListWin::~TMessListWin()
{
    TWindowNotifier::RemoveWindow(this, Notice::RaiseForRecord);
    TWindowNotifier::RemoveWindow(this, Notice::UpdateHighlight);
    TQuilletConfig::WriteString("ColWidths", kColumnWidthsKey, list_->GetColumnWidthsText());
}

void TMessListWin::AddCommands()
{
    commands_
        .Add(Command::NextMessage,
             [this] {
                 if (list_->MoveNext() > 0)
                     list_->NotifyCurrentChanged();
             })
        .EnabledIf([this] {
            const int caret = list_->GetCaretIndex();
            return caret >= 0 && caret + 1 < list_->GetCount();
        });
    commands_
        .Add(Command::PreviousMessage,
             [this] {
                 list_->MovePrevious();
                 list_->NotifyCurrentChanged();
             })
        .EnabledIf([this] { return list_->GetCaretIndex() > 0; });
    struct TSortCommand {
        Command id;
        Order order;
    };
    static constexpr TSortCommand kSorts[] = {{Command::SortUnsorted, Unsorted},
                                              {Command::SortSubject, BySubject},
                                              {Command::SortFrom, BySender},
                                              {Command::SortTo, ByRecipient}};
    for (const auto& sort : kSorts) {
        const Order order = sort.order;
        commands_
            .Add(sort.id,
                 [this, order] {
                     filter_.clear();
                     SetView(order);
                 })
            .CheckedIf([this, order] { return order_ == order; });
    }
    commands_.Add(Command::Print, this, &TMessListWin::CmPrint).EnabledIf([this] {
        return IsPrinterUsable() && list_->GetCurrentRecordId() > 0;
    });
    commands_.Add(Command::SetFilter, this, &TMessListWin::CmSetFilter)
        .EnabledIf([this] { return order_ != Unsorted; })
        .Updates([this](TCommandState& state) {
            state.checked = !filter_.empty();
            state.text = filter_.empty() ? "Set Filter" : "Set Filter - (" + filter_ + ")";
        });
}

void TMessListWin::CabinetChanged(int32_t cabinetId)
{
    const TFilingCabinet* cabinet = skein_.GetCabinets().Find(cabinetId);
    if (!cabinet)
        return;
    cabinetCode_ = cabinet->GetCode();
    SetView(order_);
}

void TMessListWin::SetView(int order)
{
    if (order < Unsorted || order > ByRecipient)
        return;
    order_ = static_cast<Order>(order);
    std::string prefix;
    std::string tag;
    if (cabinetCode_ == kAllCode) {
        tag = order_ == Unsorted ? "All" : "";
    } else {
        tag = "FC";
        prefix = cabinetCode_;
    }
    if (order_ != Unsorted)
        tag += "Key" + std::to_string(order_);
    list_->clearSelection();
    firstRowPending_ = true;
    ApplyView(prefix, tag);
    TakeFirstRow();
    if (list_->GetCount() == 0)
        Q_EMIT CurrentMessageChanged(-1);
    RequestCommandUpdate();
}

void TMessListWin::TakeFirstRow()
{
    if (!firstRowPending_ || list_->GetCount() == 0)
        return;
    firstRowPending_ = false;
    list_->SetCaretIndex(0, true);
    list_->SetRowSelected(0, true);
    list_->NotifyCurrentChanged();
}

void TMessListWin::ApplyView(const std::string& prefix, const std::string& tag)
{
    if (list_->IsFrozen())
        return;
    std::string first = prefix;
    std::string second = prefix;
    if (!filter_.empty() && ToUpper(tag) != "ALL" && order_ != Unsorted) {
        // The keys carry "1" for unread and "0" for read between the cabinet and the sorted text.
        first = prefix + "1" + filter_;
        second = prefix + "0" + filter_;
    }
    auto* source = new TVMessData4DB2(skein_.GetMessageTable());
    source->SetSecondPrefix(second);
    source->SetRange(first, tag);
    list_->ListenForNotices(cabinetCode_ == kTrashCode ? Audience::Trash : Audience::Messages);
    list_->SetDataSource(source);
}

void TMessListWin::SetFilter(std::string_view filter)
{
    filter_ = ToUpper(filter);
    SetView(order_);
}

void TMessListWin::CmPrint()
{
    std::vector<int32_t> records;
    list_->GetSelectedRecordIds(records);
    Data4Mess& table = skein_.GetMessageTable();
    std::vector<std::unique_ptr<TQuilMessage>> messages;
    for (const int32_t record : records) {
        auto message = std::make_unique<TQuilMessage>();
        if (table.Go(record) == 0 && table.ReadMessage(*message))
            messages.push_back(std::move(message));
    }
    if (messages.empty())
        return;
    std::vector<const TQuilMessage*> printed;
    for (const auto& message : messages)
        printed.push_back(message.get());
    PrintMessages(printed, kPrintMessagesTitle, true);
}

void TMessListWin::MoveSelectedTo(std::string_view code)
{
    if (code.empty() || code == cabinetCode_)
        return;
    std::vector<int32_t> records;
    list_->GetSelectedRecordIds(records);
    ForEachMessageRecord(
        skein_.GetMessageTable(),
        [this, code](int32_t record, int32_t) { skein_.GetMessageTable().MoveToCabinet(record, code); }, records,
        "Moving Messages");
}

bool TMessListWin::ShowRecord(int32_t record)
{
    if (record != list_->GetCurrentRecordId()) {
        TVDB2* source = list_->GetDataSource();
        if (!source || source->Contains(record) != record)
            return false;
        list_->clearSelection();
        list_->SelectRecord(record);
        list_->NotifyCurrentChanged();
    }
    window()->raise();
    window()->activateWindow();
    return true;
}

void TMessListWin::CmSetFilter()
{
    TTextPrompt prompt;
    prompt.caption = "Set Filter";
    prompt.label = "Enter a appropriate filter for the current sort order";
    prompt.initial = filter_;
    prompt.maxLength = kFilterLength;
    if (const std::optional<std::string> text = GetPrompter().AskText(prompt))
        SetFilter(*text);
}

void AddBrowsePanes(TSplitWindow& split, TSkein& skein)
{
    auto* cabinets = new TFCListWin(&split, skein.GetCabinets());
    auto* messages = new TMessListWin(&split, skein);
    auto* pane = new TMessDlg(&split, skein);
    pane->SetCompact(TQuilletConfig::GetInt("Windows", "FCBrowse_Compact", 0) != 0);
    QObject::connect(cabinets, &TFCListWin::CabinetChosen, messages, &TMessListWin::CabinetChanged);
    QObject::connect(&skein.Signals(), &TSkeinSignals::ListFontChanged, cabinets,
                     [cabinets] { cabinets->GetTree().setFont(GetListFont()); });
    QObject::connect(&cabinets->GetTree(), &TListBoxFCTB::MessagesDropped, messages,
                     [](QWidget* listWindow, const std::string& code) {
                         if (auto* list = qobject_cast<TMessListWin*>(listWindow))
                             list->MoveSelectedTo(code);
                     });
    QObject::connect(messages, &TMessListWin::CurrentMessageChanged, pane, [pane, messages](int32_t record) {
        pane->ShowMessage(record);
        messages->GetList().viewport()->update();
    });
    split.AddPane(cabinets, "Cabinets");
    split.AddPane(messages, "Messages");
    split.AddPane(pane, "Current Message");
    cabinets->AnnounceSelection();
}

} // namespace quillet
