/*
 * Turns a cabinet, an order and a filter into a list of messages, and announces the caret row's
 * record to the message pane. Cabinet changes, sort commands, header clicks and filters all end in
 * SetView, which picks an index tag and a key prefix; ApplyView then builds a row source from
 * them. The first row becomes current at once or, if the rows arrive later, on the model's
 * rowsInserted signal. A list given its own source is frozen and skips ApplyView, but still takes
 * its first row.
 */
#include "shell/mess_list_win.h"

#include "platform/prompt.h"
#include "platform/text.h"
#include "services/notifier.h"
#include "services/ui/fonts.h"
#include "services/ui/icons.h"
#include "shell/find_dialog.h"
#include "shell/mess_list_source.h"
#include "store/filing_cabinet.h"
#include "store/skein.h"
#include "store/store_utilities.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace quillet {

namespace {

constexpr int kFilterLength = 255;

} // namespace

// The menu's constructor takes the list by reference, so list_ has to stay declared ahead of
// speedMenu_ in the class.
TMessListWin::TMessListWin(QWidget* parent, TSkein& skein, std::string cabinetCode, TVDB2* source)
    : QWidget(parent),
      skein_(skein),
      list_(new TVDragListBox2(this, source, true)),
      speedMenu_(*list_),
      cabinetCode_(std::move(cabinetCode))
{
    setObjectName("messageListPane");
    list_->setObjectName("messageList");
    list_->setFrameShape(QFrame::NoFrame);
    // The list owns whatever source it is given, which is why ApplyView can hand over a new object
    // and keep no pointer to it.
    list_->SetOwnsSource(true);
    // This must precede the SetView at the end of the constructor, which would otherwise replace
    // the caller's rows with a view of the table.
    if (source)
        list_->Freeze();
    list_->setFont(GetListFont());
    // The insertions follow the order of TVMessDB2::Column; the icon index here, the header clicks
    // below and the cell painting count on it.
    list_->InsertColumn(18, -1, "!");
    list_->InsertColumn(20, -1, "");
    list_->SetColumnIcon(1, GetIcon("mail-attachment"));
    list_->InsertColumn(225, -1, "Subject");
    list_->InsertColumn(170, -1, "From/To");
    list_->InsertColumn(64, -1, "Date");
    speedMenu_.AddCommand(Command::NextMessage);
    speedMenu_.AddSeparator();
    speedMenu_.AddItem(Command::Print, "Print");
    speedMenu_.AddSeparator();
    speedMenu_.AddItem(Command::ToggleHiddenPaneStrips, "Show Buttons");
    speedMenu_.AddCommand(Command::RichText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    connect(list_, &TVListBox2::CurrentRecordChanged, this, &TMessListWin::CurrentMessageChanged);
    connect(list_, &TVListBox2::RecordDoubleClicked, this, [this](int32_t record) {
        if (record > 0)
            Q_EMIT RowActivated(record);
    });
    connect(list_->model(), &QAbstractItemModel::rowsInserted, this, &TMessListWin::TakeFirstRow);
    connect(list_, &TVListBox2::CurrentRecordChanged, this, [] { RequestCommandUpdate(); });
    if (QHeaderView* header = list_->header()) {
        header->setSectionsClickable(true);
        connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
            // The filter stays in force when the order is chosen by its column.
            static constexpr int kOrderOfColumn[] = {Unsorted, -1, BySubject, BySender, Unsorted};
            // A click on section 3 gives SetView(BySender); section 1 maps to -1 and does nothing.
            // ByRecipient has no column and is reached by its command alone.
            if (section >= 0 && section < static_cast<int>(std::size(kOrderOfColumn)) && kOrderOfColumn[section] >= 0)
                SetView(kOrderOfColumn[section]);
        });
    }
    AddCommands();
    AddMessageCommands();
    connect(&skein_.Signals(), &TSkeinSignals::ListFontChanged, this, [this] { list_->setFont(GetListFont()); });
    TWindowNotifier::AddWindow(this, Notice::RaiseForRecord, [this](const TNotice& notice) {
        if (notice.audience != Audience::None)
            ShowRecord(notice.value);
    });
    // Cached rows carry the outcome of the old rules, so the cache is emptied before the repaint.
    // A source that is not a TVMessDB2 has no rules to reload.
    TWindowNotifier::AddWindow(this, Notice::UpdateHighlight, [this](const TNotice&) {
        TMessListCache::Get().Flush();
        if (auto* rows = dynamic_cast<TVMessDB2*>(list_->GetDataSource()))
            rows->SetHighlighting(GetCabinetHighlight(cabinetCode_));
        list_->viewport()->update();
    });
    // After a purge the record numbers are new: the rows are listed again from the table.
    TWindowNotifier::AddWindow(this, Notice::ShowRowsAgain, [this](const TNotice&) {
        // For a frozen list SetView would fetch no rows, yet it would still clear the selection
        // and move the caret to the top.
        if (!list_->IsFrozen())
            SetView(order_);
    });
    // With neither a cabinet nor a source the pane stays empty until CabinetChanged names one.
    if (!cabinetCode_.empty() || source)
        SetView(order_);
}

TMessListWin::~TMessListWin()
{
    // The handlers capture this pane, so they are removed before its members are destroyed.
    TWindowNotifier::RemoveWindow(this, Notice::RaiseForRecord);
    TWindowNotifier::RemoveWindow(this, Notice::UpdateHighlight);
    TWindowNotifier::RemoveWindow(this, Notice::ShowRowsAgain);
    if (findDialog_)
        findDialog_->deleteLater();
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
            // With 5 rows, caret 3 enables the command and caret 4, the last row, disables it; so
            // does a caret of -1.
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
                     // A sort command starts without a filter, whereas a click on a column header
                     // keeps the one in force.
                     filter_.clear();
                     SetView(order);
                 })
            .CheckedIf([this, order] { return order_ == order; });
    }
    // ApplyView ignores the filter in the unsorted order, so the command is disabled there. After
    // the user enters "smith" the menu reads "Set Filter - (SMITH)".
    commands_.Add(Command::SetFilter, this, &TMessListWin::CmSetFilter)
        .EnabledIf([this] { return order_ != Unsorted; })
        .Updates([this](TCommandState& state) {
            state.checked = !filter_.empty();
            state.text = filter_.empty() ? "Set Filter" : "Set Filter - (" + filter_ + ")";
        });
}

TMessFindDialog* TMessListWin::GetFindDialog() const
{
    return findDialog_;
}

bool TMessListWin::HasSelection() const
{
    return list_->GetSelCount() > 0;
}

std::vector<int32_t> TMessListWin::GetSelectedRecordIds() const
{
    std::vector<int32_t> records;
    list_->GetSelectedRecordIds(records);
    return records;
}

void TMessListWin::CabinetChanged(int32_t cabinetId)
{
    const TFilingCabinet* cabinet = skein_.GetCabinets().Find(cabinetId);
    if (!cabinet)
        return;
    // Order and filter carry over to the new cabinet; its code, not its id, becomes the key
    // prefix.
    previousCode_ = cabinetCode_;
    cabinetCode_ = cabinet->GetCode();
    SetView(order_);
}

void TMessListWin::ListenForCabinetNotices()
{
    const bool trash = cabinetCode_ == kTrashCode;
    // Going from one ordinary cabinet to another keeps the registration. Only entering or leaving
    // the Trash swaps it, and the old one is removed first so that the list never follows both
    // audiences.
    if (listening_ && trash == listeningToTrash_)
        return;
    if (listening_)
        TDBWin::RemoveNoticeWindow(list_, listeningToTrash_ ? Audience::Trash : Audience::Messages);
    list_->ListenForNotices(trash ? Audience::Trash : Audience::Messages);
    listening_ = true;
    listeningToTrash_ = trash;
}

void TMessListWin::SetView(int order)
{
    ListenForCabinetNotices();
    if (order < Unsorted || order > ByRecipient)
        return;
    order_ = static_cast<Order>(order);
    std::string prefix;
    std::string tag;
    // Cabinet "5" by subject gives tag "FCKey1" with prefix "5"; unsorted it is "FC". The All
    // cabinet has no prefix and uses "All" unsorted or "Key2" by sender.
    if (cabinetCode_ == kAllCode) {
        tag = order_ == Unsorted ? "All" : "";
    } else {
        tag = "FC";
        prefix = cabinetCode_;
    }
    if (order_ != Unsorted)
        tag += "Key" + std::to_string(order_);
    list_->clearSelection();
    // Set before ApplyView because rows may be inserted while the source is being attached, and
    // TakeFirstRow ignores them unless this is set.
    firstRowPending_ = true;
    // A frozen list keeps its rows; its first row becomes the current one all the same.
    if (!list_->IsFrozen())
        ApplyView(prefix, tag);
    TakeFirstRow();
    // TakeFirstRow announces nothing for an empty list, so -1 is sent to keep listeners from
    // holding on to the previous message.
    if (list_->GetCount() == 0)
        Q_EMIT CurrentMessageChanged(-1);
    RequestCommandUpdate();
}

void TMessListWin::TakeFirstRow()
{
    if (!firstRowPending_ || list_->GetCount() == 0)
        return;
    // Cleared before the caret moves, so rows inserted later do not pull the user back to the top.
    firstRowPending_ = false;
    list_->SetCaretIndex(0, true);
    list_->SetRowSelected(0, true);
    list_->NotifyCurrentChanged();
}

void TMessListWin::ApplyView(const std::string& prefix, const std::string& tag)
{
    // Without a filter both ranges are the plain prefix. With cabinet "5" and filter "RE" they
    // become "51RE" and "50RE", so unread and read matches are both listed.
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
    source->SetHighlighting(GetCabinetHighlight(cabinetCode_));
    // The source gets its range and highlight rules before the list receives it and starts reading
    // rows.
    list_->SetDataSource(source);
}

void TMessListWin::SetFilter(std::string_view filter)
{
    // Upper case makes "smith" and "Smith" select the same range.
    filter_ = ToUpper(filter);
    SetView(order_);
}

void TMessListWin::NotifyMessagePane()
{
    // Helps a listener connected after construction, since the constructor's own SetView has
    // already sent its signal by then.
    list_->NotifyCurrentChanged();
}

bool TMessListWin::ShowRecord(int32_t record)
{
    if (record != list_->GetCurrentRecordId()) {
        TVDB2* source = list_->GetDataSource();
        // Contains returns the record it found; any other result means this view does not hold it,
        // and the window is then left where it is.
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
    // No value leaves the current filter alone, while an empty text removes it.
    if (const std::optional<std::string> text = GetPrompter().AskText(prompt))
        SetFilter(*text);
}

} // namespace quillet
