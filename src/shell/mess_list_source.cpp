/*
 * Supplies the rows of the message list and paints their cells. TVMessData4DB2 walks the table's
 * index within one or two key prefixes, while TVDBMessArray walks a fixed list of record ids.
 * TVMessDB2 paints whatever record is current in the table, so a row must be made current before
 * its cells are drawn. What a row needs for painting is built once by CurrentItem and kept in
 * TMessListCache, which is shared by the whole program and emptied through the hooks set in
 * ConnectMessListCache.
 */
#include "shell/mess_list_source.h"

#include "addrbook/address_table.h"
#include "addrbook/recipients.h"
#include "fhtool/ui/window_helpers.h"
#include "platform/date_time.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/ui/icons.h"
#include "store/command_line_args.h"
#include "store/data4mess.h"
#include "store/mess_cache.h"
#include "store/quil_message.h"
#include "store/skein.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace quillet {

namespace {

constexpr int kHeldFlag = 4;
// Table positions are fractions of the whole and are handled here in thousandths: 0.25 becomes
// 250.
constexpr double kPerMille = 1000.0;

/// The To text of an outgoing message, followed by its address-book entries resolved without opening groups.
std::string RecipientText(const TQuilMessage& message)
{
    std::string text = message.GetHeaderValue("To");
    const std::string& entries = message.To().GetEntries();
    TSkein* skein = TSkein::Instance();
    // With no address-book entries, or before the store exists, the To header alone is shown.
    if (Trim(entries).empty() || !skein)
        return text;
    TAddressTables tables{skein->GetAddressTable(), skein->GetGroupTable()};
    std::string resolved;
    ResolveRecipientList(tables, entries, resolved, false);
    if (resolved.empty())
        return text;
    // The comma is added only between two texts, so an empty To header does not leave one in
    // front.
    return text.empty() ? resolved : text + ", " + resolved;
}

} // namespace

TMessListCache& TMessListCache::Get()
{
    static TMessListCache cache;
    return cache;
}

// Null means the record's cells have not been prepared yet. The pointer leads into the cache, so
// it must not be kept past a Flush or Invalidate.
TMessListCacheItem* TMessListCache::Find(int32_t record)
{
    const auto found = items_.find(record);
    return found == items_.end() ? nullptr : &found->second;
}

// Replaces an item already held for the record. The result refers to the stored item, so the
// widths and fitted texts that CellPaint writes to it are still there at the next paint.
TMessListCacheItem& TMessListCache::Add(int32_t record, TMessListCacheItem item)
{
    return items_.insert_or_assign(record, std::move(item)).first->second;
}

// Lets the store drop cached items when messages change. Until its item is dropped, a record is
// painted from the cache without its message being read again.
void ConnectMessListCache()
{
    SetMessListCacheHooks([] { TMessListCache::Get().Flush(); },
                          [](int32_t record) { TMessListCache::Get().Invalidate(record); });
}

// Counts text columns from 0, not list columns; CellPaint subtracts SubjectColumn to get there. A
// record without a message gives empty text.
std::string TVMessDB2::CellText(int column)
{
    const TMessCacheRef ref(table_->RecordNumber(), true);
    if (!ref)
        return {};
    const TQuilMessage& message = ref.Get();
    switch (column) {
    case 0: {
        const std::string subject(Trim(message.GetHeaderValue("Subject")));
        return subject.empty() ? "<no subject>" : subject;
    }
    case 1: return message.IsIncoming() ? message.GetHeaderValue("From") : RecipientText(message);
    // A message without a valid sent time leaves the date cell blank; otherwise the date is that
    // of the local time zone.
    case 2: {
        const TTime sent = message.GetSentTime();
        return sent.IsValid() ? FormatShortDate(sent.Local().date) : std::string();
    }
    default: return {};
    }
}

// Builds the item on the first request for a record and returns the cached one afterwards. This
// matters because CellPaint asks for it cell by cell.
TMessListCacheItem& TVMessDB2::CurrentItem()
{
    const int32_t record = table_->RecordNumber();
    if (TMessListCacheItem* item = TMessListCache::Get().Find(record))
        return *item;
    TMessListCacheItem item;
    const TMessCacheRef ref(record, true);
    if (ref) {
        const TQuilMessage& message = ref.Get();
        // Flagged attachments do not count: of 3 with 1 flagged, 2 remain, and with all 3 flagged
        // no paper clip is drawn.
        item.attachments = static_cast<int>(message.GetAttachmentCount()) - message.GetFlaggedAttachmentCount();
    }
    if (!GetCommandLineArgs().noHighlightRules && highlightRules_.Count() > 0)
        item.action = FindRecordAction(highlightRules_, *table_, record);
    for (int column = 0; column < TMessListCacheItem::kTextColumns; ++column)
        item.texts[column] = CellText(column);
    // The prefix becomes part of the cached subject, so it is added once and is included when the
    // text is fitted to the column.
    if (item.action.flags == ActPrefix)
        item.texts[0] = item.action.prefix + item.texts[0];
    return TMessListCache::Get().Add(record, std::move(item));
}

bool TVMessDB2::CellPaint(int column, QPainter& painter, const QRect& cell, bool selected, bool /*focused*/)
{
    const QPalette palette;
    const bool outgoing = table_->IsOutgoing();
    const bool unread = !table_->GetRead();
    const bool held = outgoing && (table_->GetFlags() & kHeldFlag) != 0;
    // The background comes first, as the columns without content return right after it and must
    // still show the selection.
    painter.fillRect(cell, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    if (column < AttachmentColumn)
        return true;
    TMessListCacheItem& item = CurrentItem();
    if (column == AttachmentColumn) {
        if (item.attachments > 0) {
            // The icon leaves a pixel free above and below and is at most 16 wide: a cell 20 high
            // gives 16, one 14 high gives 12.
            const int side = std::min(cell.height() - 2, 16);
            const QRect mark(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
            GetIcon("mail-attachment").paint(&painter, mark);
        }
        return true;
    }
    const int index = column - SubjectColumn;
    if (index >= TMessListCacheItem::kTextColumns)
        return true;
    QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // On a selected row plain red could be hard to read, so the highlight text colour has its red
    // bits inverted: white (FFFFFF) becomes cyan (00FFFF).
    if (unread)
        text = selected ? QColor(text.rgb() ^ QColor(Qt::red).rgb()) : QColor(Qt::red);
    QFont font = painter.font();
    // Set in both cases, so bold type does not carry over from the cell painted before. The font
    // has to be in place before the text is fitted, because its metrics decide how much fits.
    font.setBold(unread && !outgoing && column == SubjectColumn);
    painter.setFont(font);
    QRect area = cell.adjusted(4, 0, -2, 0);
    if (column == SubjectColumn && item.action.flags == ActHighlight) {
        // Red is in the lowest byte, the reverse of Qt's own order: 0xFF8000 gives red 0, green
        // 128 and blue 255.
        const uint32_t colour = item.action.colour;
        const QRect square(cell.left(), cell.top(), cell.height(), cell.height());
        painter.fillRect(square, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        area.setLeft(square.right() + 3);
    }
    // Shortening text is costly, so it is repeated only when the width differs from the one last
    // used, as after a column is resized or a colour square takes up room.
    if (item.widths[index] != area.width()) {
        item.fitted[index] = FitTextWithEllipsis(item.texts[index], painter.fontMetrics(), area.width());
        item.widths[index] = area.width();
    }
    painter.setPen(text);
    painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, ToQ(item.fitted[index]));
    // A held outgoing message is struck through across its whole subject cell.
    if (held && column == SubjectColumn) {
        const int middle = cell.center().y();
        painter.drawLine(cell.left(), middle, cell.right(), middle);
    }
    return true;
}

// Clearing first keeps the rules from being loaded twice when it is switched on again. The rules
// take effect for items that CurrentItem builds from then on.
void TVMessDB2::SetHighlighting(bool on)
{
    highlightRules_.Clear();
    if (on)
        highlightRules_.LoadHighlightRules();
}

// Only stores the prefix. It must be called before SetRange, which compares it with the first one
// and puts the two in order.
bool TVMessData4DB2::SetSecondPrefix(std::string_view prefix)
{
    second_ = prefix;
    return true;
}

// Limits the view to the keys with the given prefixes in the given index order. Without both a
// prefix and a tag there is no range, and the whole table is shown.
bool TVMessData4DB2::SetRange(std::string_view prefix, std::string_view tag)
{
    first_ = prefix;
    tag_ = tag;
    rangeOn_ = !first_.empty() && !tag_.empty();
    table_->SelectTag(tag_.empty() ? nullptr : tag_.c_str());
    if (first_.empty()) {
        second_.clear();
    } else if (!second_.empty()) {
        // When one prefix begins the other, the two ranges would overlap and rows could turn up
        // twice. The longer one alone is kept: "AB" and "ABC" leave "ABC".
        const size_t shorter = std::min(first_.size(), second_.size());
        if (first_.compare(0, shorter, second_, 0, shorter) == 0) {
            if (second_.size() > first_.size())
                first_ = second_;
            second_.clear();
        }
    }
    descending_ = !tag_.empty() && table_->IsTagDescending(tag_);
    // Puts the prefixes in the order of the index, since First begins at first_ and Last at
    // second_. In a descending index "A" and "B" are swapped, so that first_ is "B".
    if (!second_.empty() && (descending_ ? first_ < second_ : first_ > second_))
        std::swap(first_, second_);
    // The positions of the last and first rows become the ends of the scroll range. First runs
    // second, so the table is left at the start of the view.
    Last();
    maximum_ = static_cast<int>(table_->GetPosition() * kPerMille);
    First();
    minimum_ = static_cast<int>(table_->GetPosition() * kPerMille);
    // Ends that come out in the wrong order cannot be used as a range, so scrolling then covers
    // the whole table.
    if (maximum_ < minimum_) {
        minimum_ = 0;
        maximum_ = 1000;
    }
    return true;
}

// Decides whether the table's current record is a row of this view; the moving methods rely on it
// after a seek or skip. At the end of the table there is no such row.
bool TVMessData4DB2::IsCurrentInView()
{
    if (!table_->IsValidRecord(table_->RecordNumber()) || table_->IsEof())
        return false;
    if (!rangeOn_)
        return true;
    const std::string key = table_->CurrentKey();
    return key.starts_with(first_) || (!second_.empty() && key.starts_with(second_));
}

int32_t TVMessData4DB2::CurrentOrNone()
{
    return IsCurrentInView() ? table_->RecordNumber() : -1;
}

int32_t TVMessData4DB2::CurrentId()
{
    return table_->RecordNumber();
}

// Scales the table position to the view's part of it: with ends 200 and 600, position 0.5 gives
// (500 - 200) / 400 * 1000 = 750. Equal ends use a span of 1000, which avoids a division by zero.
int TVMessData4DB2::ScrollPos()
{
    const double span = maximum_ > minimum_ ? maximum_ - minimum_ : kPerMille;
    return static_cast<int>((table_->GetPosition() * kPerMille - minimum_) / span * kPerMille);
}

int32_t TVMessData4DB2::SetScrollPos(int thousandths)
{
    // The reverse of ScrollPos: with ends 200 and 600, 750 gives 400 * 750 / 1000 + 200 = 500,
    // thus position 0.5. The result is read back from the table, which may settle on a nearby
    // record.
    table_->SetPosition(((maximum_ - minimum_) * thousandths / kPerMille + minimum_) / kPerMille);
    return static_cast<int16_t>(ScrollPos());
}

int32_t TVMessData4DB2::GoRecord(int32_t id)
{
    if (!table_->IsValidRecord(id) || table_->Go(id) != 0)
        return -1;
    return id;
}

// Moves the table to the record even when the answer is -1, so a caller that needs the old
// position has to go back to it.
int32_t TVMessData4DB2::Contains(int32_t id)
{
    if (id < 1 || GoRecord(id) != id)
        return -1;
    return IsCurrentInView() ? id : -1;
}

// Gives a key just past those with the prefix, in index order: "AB" becomes "AC" in an ascending
// index and "AA" in a descending one.
std::string TVMessData4DB2::PrefixBound(const std::string& prefix) const
{
    std::string bound = prefix;
    if (!bound.empty())
        bound.back() = static_cast<char>(bound.back() + (descending_ ? -1 : 1));
    return bound;
}

// Steps back one from the bound, or takes the bottom record when no key lies beyond it. If no key
// has the prefix this lands on a neighbour, so callers check IsCurrentInView afterwards.
void TVMessData4DB2::SeekLastOf(const std::string& prefix)
{
    table_->Seek(PrefixBound(prefix));
    if (table_->IsEof())
        table_->GoBottom();
    else
        table_->Skip(-1);
}

int32_t TVMessData4DB2::First()
{
    if (!rangeOn_) {
        table_->GoTop();
        return CurrentOrNone();
    }
    table_->Seek(first_);
    // The seek may stop at a neighbouring key, so the record's own key decides. Only when the
    // first range is empty does the second one supply the first row.
    if (IsCurrentInView())
        return table_->RecordNumber();
    if (second_.empty() || table_->Seek(second_) != 0)
        return -1;
    return CurrentOrNone();
}

int32_t TVMessData4DB2::Last()
{
    if (!rangeOn_) {
        table_->GoBottom();
        return CurrentOrNone();
    }
    SeekLastOf(second_.empty() ? first_ : second_);
    if (IsCurrentInView())
        return table_->RecordNumber();
    // With a single range, First makes one more attempt by seeking the prefix itself, and gives -1
    // if there is no row at all.
    if (second_.empty())
        return First();
    SeekLastOf(first_);
    return CurrentOrNone();
}

// Moves by count rows and returns the new record, or -1 when there is none. After -1 the table may
// stand outside the view, so the caller must return to a known record before reading it.
int32_t TVMessData4DB2::Step(int count)
{
    if (!rangeOn_) {
        if (table_->Skip(count) != 0 || table_->IsEof() || table_->IsBof())
            return -1;
        return CurrentOrNone();
    }
    const int32_t before = table_->RecordNumber();
    // Taken before the skip, since afterwards the table no longer tells which of the two ranges
    // the move began in.
    const std::string beforeKey = table_->CurrentKey();
    if (table_->Skip(count) == 0 && !table_->IsEof() && !table_->IsBof()) {
        const int32_t after = table_->RecordNumber();
        if (after != before && IsCurrentInView())
            return after;
    }
    if (second_.empty() || before < 1)
        return -1;
    const bool inSecond = beforeKey.starts_with(second_);
    if (count > 0) {
        // Moving down out of the first range goes to the first row of the second, whatever the
        // count. Below the second range there is nothing more.
        if (inSecond || table_->Seek(second_) != 0)
            return -1;
        return CurrentOrNone();
    }
    if (!inSecond)
        return -1;
    // Moving up out of the second range goes to the last row of the first, which joins the two
    // ranges into one list.
    SeekLastOf(first_);
    return CurrentOrNone();
}

// The first id added becomes current, so a filled list has a current row without a call to First.
// Ids are not compared, so one added twice makes two rows.
void TVDBMessArray::AddRecord(int32_t record)
{
    ids_.push_back(record);
    if (ids_.size() == 1)
        SetCurrent(0);
}

// Keeps the entry and the table's record in step. An index outside the list leaves no current
// entry and the table where it was. The 64-bit index lets callers add and multiply without
// overflow.
void TVDBMessArray::SetCurrent(int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(ids_.size())) {
        current_ = -1;
        return;
    }
    current_ = static_cast<int>(index);
    const int32_t record = ids_[static_cast<size_t>(index)];
    if (table_->IsValidRecord(record))
        table_->Go(record);
}

int32_t TVDBMessArray::CurrentId()
{
    if (current_ < 0 || current_ >= static_cast<int>(ids_.size()))
        return -1;
    return ids_[static_cast<size_t>(current_)];
}

int TVDBMessArray::ScrollPos()
{
    if (ids_.empty() || current_ < 0)
        return 0;
    // The entry's share of the list in thousandths: the last of 4 entries gives 3 * 1000 / 4 =
    // 750. The product is formed in 64 bits, so long lists do not overflow.
    return static_cast<int>(static_cast<int64_t>(current_) * 1000 / static_cast<int64_t>(ids_.size()));
}

int32_t TVDBMessArray::GoRecord(int32_t id)
{
    // The rows ask in order, so the current entry and the one after it are looked at first.
    const size_t at = current_ >= 0 ? static_cast<size_t>(current_) : 0;
    for (const size_t near : {at, at + 1}) {
        if (near < ids_.size() && ids_[near] == id) {
            SetCurrent(static_cast<int64_t>(near));
            return CurrentId();
        }
    }
    // Any other jump searches the list from the start. An id that is not in it clears the current
    // entry and gives -1.
    const auto found = std::find(ids_.begin(), ids_.end(), id);
    SetCurrent(found == ids_.end() ? -1 : found - ids_.begin());
    return CurrentId();
}

int32_t TVDBMessArray::SetScrollPos(int thousandths)
{
    // Turns thousandths into an index, rounding down: 750 in a list of 4 gives entry 3.
    SetCurrent(static_cast<int64_t>(thousandths) * static_cast<int64_t>(ids_.size()) / 1000);
    return ScrollPos();
}

int32_t TVDBMessArray::First()
{
    SetCurrent(0);
    return CurrentId();
}

int32_t TVDBMessArray::Last()
{
    SetCurrent(static_cast<int64_t>(ids_.size()) - 1);
    return CurrentId();
}

// A move past either end clears the current entry and gives -1. Further moves then also give -1
// until First, Last or GoRecord sets an entry again.
int32_t TVDBMessArray::Move(int delta)
{
    if (current_ < 0)
        return -1;
    SetCurrent(static_cast<int64_t>(current_) + delta);
    return CurrentId();
}

} // namespace quillet
