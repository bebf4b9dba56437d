/*
 * Lists the headers of messages waiting on the server and lets the user mark each for download,
 * hold or deletion. The constructor loads the entries and the highlight rules, and LoadLines
 * prepares a text and a rule action per entry and fills the list in server order. Commands change
 * the disposition in the entries themselves, and the delegate reads it from there at each paint.
 * Cleanup saves the marks when the window goes and, if Do Actions was chosen, queues a mail check
 * that runs after the save.
 */
#include "online/ui/pending_headers_window.h"

#include "addrbook/recipients.h"
#include "fhtool/ui/open_windows.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/ui/command_actions.h"
#include "services/ui/control_id.h"
#include "services/ui/fonts.h"
#include "services/ui/main_window.h"
#include "store/quil_message.h"
#include "store/skein.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>

namespace quillet {
namespace {

// Backs GetOpen. The constructor sets it and Cleanup clears it, so it is already null between the
// closing of a window and its deferred deletion.
TViewHeaderList* openWindow = nullptr;

constexpr int kBytesPerKilobyte = 1024;
/// Between the mark and the text, so that the two do not run together.
constexpr int kTextGap = 4;

bool IsAddressName(std::string_view name)
{
    return EqualsNoCase(name, "to") || EqualsNoCase(name, "cc") || EqualsNoCase(name, "bcc");
}

/// A message that has only the header, for the highlight rules.
TQuilMessage HeaderOnlyMessage(const TMessFields& fields)
{
    // The copy keeps the order of the fields. To, Cc and Bcc, in any letter case, go through
    // SetHeaderValue and the others through AppendValue.
    TQuilMessage message;
    for (TFieldListIterator field(fields); field.HasMore(); field.Next()) {
        if (IsAddressName(field.GetName()))
            message.SetHeaderValue(field.GetName(), field.GetValue());
        else
            message.AppendValue(field.GetName(), field.GetValue());
    }
    return message;
}

/// Subject, From and To of the header, then the address-book recipients it names.
std::string HeaderLineText(const TMessFields& fields)
{
    std::string text = Concat(fields.GetValue("Subject"), ", ", fields.GetValue("From"), ", ", fields.GetValue("To"));
    const std::string entries = fields.GetValue("_To");
    if (entries.empty())
        return text;
    // Without an open skein there are no address tables to resolve the entries with, so the line
    // stays at subject, sender and To.
    if (TSkein* skein = TSkein::Instance()) {
        TAddressTables tables{skein->GetAddressTable(), skein->GetGroupTable()};
        std::string resolved;
        ResolveRecipientList(tables, entries, resolved, false);
        text += Concat(", ", resolved);
    }
    return text;
}

// The lowest byte is red, the next green, the third blue, and the top byte is ignored: 0x0080FF
// gives red 255, green 128, blue 0.
QColor RuleColour(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

/// Draws a line as the disposition column, then the text, with the highlight rule's square or prefix.
class TPendingLineDelegate : public QStyledItemDelegate {
public:
    TPendingLineDelegate(TViewHeaderList& window) : QStyledItemDelegate(&window), window_(window) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), QFontMetrics(window_.List().font()).height() + 1);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int entry = index.data(TSMListBox::kEntryRole).toInt();
        const auto& entries = window_.Headers().Entries();
        // This check also covers LineAction and LineText below, which index without one; it holds
        // for them because LoadLines makes exactly one line per entry.
        if (entry < 0 || size_t(entry) >= entries.size())
            return;
        const TPendingHeader& header = entries[size_t(entry)];
        const TMessAction& action = window_.LineAction(entry);
        const QPalette& palette = option.palette;
        const QFontMetrics metrics(option.font);
        painter->save();
        painter->setFont(option.font);

        const QString mark = ToQ(FormatPendingMark(header.disposition, header.size));
        QRect markRect = option.rect;
        // The mark takes just the width of its text and keeps the base colour even in a selected
        // row; only the rest of the row shows the highlight.
        markRect.setWidth(metrics.horizontalAdvance(mark));
        painter->fillRect(markRect, palette.color(QPalette::Base));
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(markRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, mark);

        QRect textRect = option.rect;
        // QRect::right() is the last column inside the rectangle, so the text begins one further
        // on: a mark at 0 with width 80 ends at 79 and the text starts at 80.
        textRect.setLeft(markRect.right() + 1);
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(textRect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
        if (action.flags == ActHighlight) {
            // The square is as wide as the row is high and is filled one pixel short on each side.
            // With a height of 16 and a start of 80 it spans 80 to 95, the colour fills 81 to 94,
            // and the text begins at 100 after the gap.
            const QRect square(textRect.left(), textRect.top(), textRect.height(), textRect.height());
            painter->fillRect(square.adjusted(1, 1, -1, -1), RuleColour(action.colour));
            textRect.setLeft(square.right() + 1);
        }
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        textRect.setLeft(textRect.left() + kTextGap);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(ToQ(window_.LineText(entry)), Qt::ElideRight, textRect.width()));
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(palette.color(QPalette::Text), 1, Qt::DotLine));
            // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so
            // the rectangle is shrunk to keep the focus frame inside its row.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

private:
    TViewHeaderList& window_;
};

struct TMarkCommand {
    Command id;
    THeaderDisposition disposition;
    const char* menuText;
    const char* speedText;
};

constexpr TMarkCommand kMarkCommands[] = {
    {Command::HeaderDownload, THeaderDisposition::Download, "&Download", "Default - download"},
    {Command::HeaderHold, THeaderDisposition::Hold, "&Hold", "Hold"},
    {Command::HeaderDelete, THeaderDisposition::Delete, "&Delete", "Delete"},
};

} // namespace

// "Delete" is the longest mark and fills the six columns, so with a fixed-width font the sizes
// line up. A size of 1536 with Download gives "DL    :    1.5K:".
std::string FormatPendingMark(THeaderDisposition disposition, int32_t size)
{
    const char* text = disposition == THeaderDisposition::Hold     ? "Hold"
                       : disposition == THeaderDisposition::Delete ? "Delete"
                                                                   : "DL";
    // A negative size counts as zero; otherwise both the quotient and the remainder would print
    // with a minus sign.
    const int64_t bytes = std::max<int64_t>(size, 0);
    // The tenth is cut off, not rounded, so it stays between 0 and 9: 1023 bytes give 1023 * 10 /
    // 1024 = 9 and show as 0.9K, never as a tenth of 10.
    return Format("%-6s:%5lld.%1dK:", text, static_cast<long long>(bytes / kBytesPerKilobyte),
                  static_cast<int>((bytes % kBytesPerKilobyte) * 10 / kBytesPerKilobyte));
}

TSMListBox::TSMListBox(QWidget* parent) : QListWidget(parent)
{
    setObjectName("headerList");
    SetControlId(*this, kControlId);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
}

// Walks the rows from top to bottom, so the result follows the list and not the order in which the
// user selected. The values are entry indexes, which differ from row numbers once the list is
// sorted.
std::vector<int> TSMListBox::SelectedEntries() const
{
    std::vector<int> entries;
    for (int row = 0; row < count(); ++row)
        if (item(row)->isSelected())
            entries.push_back(item(row)->data(kEntryRole).toInt());
    return entries;
}

TViewHeaderList::TViewHeaderList(QWidget* parent, std::string_view title)
    : QMainWindow(parent, Qt::Window), list_(new TSMListBox(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("pendingHeadersWindow");
    setWindowTitle(ToQ(title));
    setCentralWidget(list_);
    list_->setItemDelegate(new TPendingLineDelegate(*this));
    speedMenu_ = std::make_unique<TMixInSpeedMenu>(*list_);
    for (const TMarkCommand& command : kMarkCommands)
        speedMenu_->AddItem(command.id, command.speedText);
    BuildMenus();
    AddCommands();
    AddOpenWindow(this);
    openWindow = this;
    doActions_ = false;
    headers_.Load();
    highlightRules_.LoadHighlightRules();
    // The font is in place before LoadLines adds rows, because the delegate measures the row
    // height from the list's font.
    list_->setFont(GetListFont());
    LoadLines();
    connect(list_, &QListWidget::itemSelectionChanged, this, [] { RequestCommandUpdate(); });
    resize(640, 320);
}

TViewHeaderList::~TViewHeaderList()
{
    Cleanup();
}

TViewHeaderList* TViewHeaderList::GetOpen()
{
    return openWindow;
}

void TViewHeaderList::BuildMenus()
{
    struct TItem {
        Command id;
        const char* text;
        const char* keys;
    };
    const auto addMenu = [this](const char* title, std::initializer_list<TItem> items) {
        QMenu* menu = menuBar()->addMenu(title);
        for (const TItem& item : items) {
            QAction* action = menu->addAction(item.text);
            action->setShortcut(QKeySequence(item.keys));
            action->setShortcutContext(Qt::WindowShortcut);
            const Command id = item.id;
            connect(action, &QAction::triggered, this, [this, id] {
                if (const TCommandEntry* entry = commands_.Find(id))
                    entry->Run();
            });
            // The window's own commands decide; the rest stays grayed.
            connect(menu, &QMenu::aboutToShow, action, [this, action, id] {
                // The state is queried each time the menu opens, since it depends on the current
                // selection. A command without an entry in the table gets a disabled state, and
                // one that reports no checked value is not checkable.
                const TCommandEntry* entry = commands_.Find(id);
                const TCommandState state = entry ? entry->Query() : TCommandState{false};
                action->setEnabled(state.enabled);
                action->setCheckable(state.checked.has_value());
                action->setChecked(state.checked.value_or(false));
            });
            // The constructor calls this before AddCommands, so the table does not hold this
            // window's commands yet. Do Actions is enabled by name because a disabled action
            // ignores its shortcut, and F2 has to work before the menu was ever opened.
            action->setEnabled(commands_.Find(id) != nullptr || id == Command::DoActions);
        }
    };
    addMenu("&Search", {{Command::EditFind, "&Find", "Ctrl+F"}, {Command::EditFindNext, "&Next", "F3"}});
    addMenu("&Actions", {{Command::HeaderDownload, "&Download", ""},
                         {Command::HeaderHold, "&Hold", ""},
                         {Command::HeaderDelete, "&Delete", ""}});
    addMenu("&Online", {{Command::DoActions, "Do &Actions", "F2"}});
}

void TViewHeaderList::AddCommands()
{
    for (const TMarkCommand& command : kMarkCommands) {
        const THeaderDisposition disposition = command.disposition;
        // The disposition is captured by value, so each command keeps its own after the loop ends.
        commands_.Add(command.id, [this, disposition] { Mark(disposition); })
            .EnabledIf([this] { return !list_->selectedItems().isEmpty(); })
            .CheckedIf([this, disposition] { return IsMarked(disposition); });
    }
    commands_.Add(Command::DoActions, this, &TViewHeaderList::DoActions);
}

// lines_ keeps the order of the entries, while the rows are sorted; the entry index stored in each
// item connects the two. Sorting lines_ as well would make LineText and LineAction return the data
// of another header.
void TViewHeaderList::LoadLines()
{
    const auto& entries = headers_.Entries();
    lines_.clear();
    lines_.reserve(entries.size());
    for (const TPendingHeader& entry : entries) {
        const TMessAction& action = FindHeaderAction(highlightRules_, HeaderOnlyMessage(entry.fields));
        std::string text = HeaderLineText(entry.fields);
        if (action.flags == ActPrefix)
            text.insert(0, action.prefix);
        lines_.push_back({std::move(text), action});
    }
    std::vector<int> order(entries.size());
    for (size_t at = 0; at < order.size(); ++at)
        order[at] = int(at);
    // Indexes are sorted in place of the entries: numbers 7, 3, 5 give the order 1, 2, 0. The
    // stable sort leaves entries with equal numbers in their stored order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return entries[size_t(a)].number < entries[size_t(b)].number; });
    list_->clear();
    for (const int entry : order) {
        auto* item = new QListWidgetItem(ToQ(lines_[size_t(entry)].text), list_);
        item->setData(TSMListBox::kEntryRole, entry);
    }
}

void TViewHeaderList::Mark(THeaderDisposition disposition)
{
    auto& entries = headers_.Entries();
    for (const int entry : list_->SelectedEntries())
        if (entry >= 0 && size_t(entry) < entries.size())
            entries[size_t(entry)].disposition = disposition;
    // The items hold no disposition, so changing one sends no signal to the view; without this
    // repaint the old marks would stay on screen.
    list_->viewport()->update();
    RequestCommandUpdate();
}

// True only when exactly one line is selected, so with several selected no mark command shows a
// check, even if they all carry the same mark.
bool TViewHeaderList::IsMarked(THeaderDisposition disposition) const
{
    const std::vector<int> selected = list_->SelectedEntries();
    const auto& entries = headers_.Entries();
    if (selected.size() != 1 || selected.front() < 0 || size_t(selected.front()) >= entries.size())
        return false;
    return entries[size_t(selected.front())].disposition == disposition;
}

// The request is only noted here; Cleanup acts on it during the close, after it has saved the
// marks.
void TViewHeaderList::DoActions()
{
    doActions_ = true;
    close();
}

void TViewHeaderList::closeEvent(QCloseEvent* event)
{
    Cleanup();
    QMainWindow::closeEvent(event);
}

void TViewHeaderList::changeEvent(QEvent* event)
{
    // The event comes both when the window gains activation and when it loses it, hence the second
    // test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SetActiveChild(this);
    QMainWindow::changeEvent(event);
}

void TViewHeaderList::Cleanup()
{
    if (cleanedUp_)
        return;
    cleanedUp_ = true;
    RemoveOpenWindow(this);
    if (GetActiveChild() == this)
        SetActiveChild(nullptr);
    // Saving comes before the mail check is queued, so that the session can find the new marks.
    headers_.Save();
    if (openWindow == this)
        openWindow = nullptr;
    RequestCommandUpdate();
    // With no entries there is nothing to act on and no check follows. The timer lets the close
    // finish first, and since the frame is its context, the call is dropped if the frame is
    // destroyed before then.
    if (doActions_ && !headers_.Entries().empty())
        if (QWidget* frame = GetMainWindow())
            QTimer::singleShot(0, frame, [frame] { DispatchCommand(Command::CheckMail, frame); });
}

} // namespace quillet
