/*
 * Fills a column list with the ids of the records that a TVDB2 source walks through, and moves the
 * source back to a record whenever one of its cells is drawn. Fill adds rows in batches and lets
 * events run in between, so a new source, a store notice or the destruction of the box can arrive
 * in the middle of the walk. The set shown_ follows the row model and tells whether a record has a
 * row. Changes of the current record go out through NotifyCurrentChanged, which drops repeats and
 * which some methods hold back with TQuietly.
 */
#include "fhtool/ui/vlistbox2.h"

#include "platform/qt_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace quillet {
namespace {

/// How long a fill adds rows before it lets the user interface run again.
constexpr qint64 kFillSliceMs = 15;
/// How many rows a fill adds between looks at the clock.
constexpr int kRowsBetweenClockChecks = 256;

} // namespace

TVListBox2::TVListBox2(QWidget* parent, TVDB2* source, bool withHeader) : TColListBox(parent, withHeader)
{
    setSelectionMode(ExtendedSelection);
    // Before set-up this only stores the source; the rows come with SetupWindow or the first show.
    SetDataSource(source);
    // shown_ is kept from the model's own signals, so rows put in by a fill and by a notice are
    // entered alike.
    connect(&Rows(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { OnRowsInserted(first, last); });
    // The removal is caught before it happens because OnRowsRemoved still has to read the ids out
    // of the rows.
    connect(&Rows(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { OnRowsRemoved(first, last); });
    connect(&Rows(), &QAbstractItemModel::modelReset, this, [this] { shown_.Clear(); });
    // One click can raise both signals below; for a real record the second finds the id already
    // told of and stays silent.
    const auto userChanged = [this] {
        if (!IsChangingQuietly())
            NotifyCurrentChanged();
    };
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, userChanged);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, userChanged);
}

TVListBox2::~TVListBox2()
{
    if (hasPending_)
        Release(pending_);
    Release(source_);
}

void TVListBox2::SetupWindow()
{
    if (setUp_)
        return;
    // Set before filling, since SetDataSource fills nothing while this flag is false.
    setUp_ = true;
    FillFromOwnSource();
}

void TVListBox2::FillFromOwnSource()
{
    if (source_ && frozen_) {
        // A box frozen over its first source still shows that source's rows.
        Fill();
    } else if (source_) {
        // The same source again: nothing is let go of.
        SetDataSource(source_);
    }
}

void TVListBox2::SetDataSource(TVDB2* source)
{
    // An owning box takes a source over by this call, so a refused one is deleted unless the box
    // already holds it.
    if (frozen_) {
        if (source != source_ && source != pending_)
            Release(source);
        return;
    }
    // A fill further up the call stack is still walking source_, so the swap is left to it:
    // restart_ stops its walk and its outer loop takes pending_ over. hasPending_ is a flag of its
    // own because a null source may be waiting too.
    if (fillDepth_ > 0) {
        restart_ = true;
        if (hasPending_ && pending_ != source)
            Release(pending_);
        pending_ = source;
        hasPending_ = true;
        return;
    }
    if (source_ != source)
        Release(source_);
    source_ = source;
    if (!source_ || !setUp_)
        return;
    Fill();
}

// The outer loop runs once for each source taken over, the inner one once for each record. With
// 1000 records and no notices, the first 100 rows are appended and painted at once; after that the
// clock is read at rows 256, 512 and 768, and events run there only if 15 ms have passed. The rest
// is appended at the end.
void TVListBox2::Fill()
{
    // A fill started by another route makes the one queued in showEvent needless.
    fillQueued_ = false;
    const QPointer<TVListBox2> alive(this);
    ++fillDepth_;
    do {
        if (hasPending_) {
            if (pending_ != source_)
                Release(source_);
            source_ = pending_;
            pending_ = nullptr;
            hasPending_ = false;
        }
        ResetContent();
        restart_ = false;
        if (!source_)
            continue;
        int32_t id = source_->First();
        int added = 0;
        int sinceClock = 0;
        bool firstRowsShown = false;
        std::vector<TItemData> batch;
        QElapsedTimer slice;
        slice.start();
        while (!restart_ && id > 0) {
            // A notice that came in while the fill let events through may have shown the record already.
            if (!shown_.Contains(id)) {
                batch.push_back(id);
                ++added;
                ++sinceClock;
            }
            const bool showFirstRows = !firstRowsShown && added > kRowsBeforeYield;
            bool sliceDone = false;
            if (firstRowsShown && sinceClock >= kRowsBetweenClockChecks) {
                sinceClock = 0;
                sliceDone = slice.elapsed() >= kFillSliceMs;
            }
            if (showFirstRows || sliceDone) {
                // The rows go into the model before events run, so that a notice handled meanwhile
                // finds them through shown_ and adds no second row.
                Rows().Append(batch);
                batch.clear();
                if (showFirstRows) {
                    firstRowsShown = true;
                    viewport()->repaint();
                }
                // False means that the box is gone: no member may be touched any more, not even
                // fillDepth_.
                if (!LetEventsThrough(alive))
                    return;
                slice.restart();
                if (restart_)
                    break;
                // Painting and the events let through may have moved the source: the walk goes on from this row.
                source_->GoRecord(id);
            }
            id = source_->Next();
        }
        // After a restart the batch belongs to the abandoned walk and is dropped.
        if (!restart_)
            Rows().Append(batch);
    } while (hasPending_);
    --fillDepth_;
}

bool TVListBox2::LetEventsThrough(const QPointer<TVListBox2>& box)
{
    QCoreApplication::processEvents();
    return !box.isNull();
}

void TVListBox2::Release(TVDB2* source) const
{
    if (ownsSource_)
        delete source;
}

int32_t TVListBox2::GetCurrentRecordId() const
{
    const int caret = GetCaretIndex();
    return caret < 0 ? kNoRecord : GetRecordIdAt(caret);
}

int TVListBox2::GetSelectedRecordIds(std::vector<int32_t>& ids) const
{
    ids.clear();
    for (const int row : GetSelectedRows())
        ids.push_back(GetRecordIdAt(row));
    return static_cast<int>(ids.size());
}

int32_t TVListBox2::GetRecordIdAt(int row) const
{
    return row < 0 || row >= GetCount() ? kNoRecord : static_cast<int32_t>(GetItemData(row));
}

// For real ids shown_ settles the common miss without a search through the rows. Ids of 0 or less
// bypass it and go straight to the search.
int TVListBox2::RowOfRecord(int32_t id) const
{
    if (id > 0 && !shown_.Contains(id))
        return kNoRow;
    const int row = Rows().Find(id);
    return row < 0 ? kNoRow : row;
}

// A record without a row leaves the caret alone, so the caller learns of the miss by comparing
// ids: with the caret on record 4, asking for an absent 7 gives 4.
int32_t TVListBox2::LocateRecord(int32_t id)
{
    if (const int row = RowOfRecord(id); row != kNoRow)
        SetCaretIndex(row);
    return GetCurrentRecordId();
}

// lastNotified_ stays as it was, so a later NotifyCurrentChanged still tells of the record
// selected here if it differs from the last one told of.
int32_t TVListBox2::SelectRecord(int32_t id)
{
    if (const int row = RowOfRecord(id); row != kNoRow) {
        const TQuietly quietly(*this);
        selectionModel()->setCurrentIndex(Rows().index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    return GetCurrentRecordId();
}

int32_t TVListBox2::SetCurrentRow(int row)
{
    if (row < 0 || row >= GetCount())
        return GetCurrentRecordId();
    {
        // Caret and selection change under TQuietly, so listeners hear of the move once, from the
        // call after this block, when the row has been scrolled into view.
        const TQuietly quietly(*this);
        selectionModel()->setCurrentIndex(Rows().index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(Rows().index(row, 0));
    }
    NotifyCurrentChanged();
    return GetCurrentRecordId();
}

int32_t TVListBox2::MoveNext()
{
    if (const int caret = GetCaretIndex(); caret >= 0 && caret + 1 < GetCount())
        SetCurrentRow(caret + 1);
    return GetCurrentRecordId();
}

int32_t TVListBox2::MovePrevious()
{
    if (const int caret = GetCaretIndex(); caret > 0)
        SetCurrentRow(caret - 1);
    return GetCurrentRecordId();
}

// Moves the source. If the source runs 9, 5, 3, then record 5 in row 1 is in order only when row 0
// holds 9; record 9, which has nothing before it, must be in row 0.
bool TVListBox2::IsRowInOrder(int32_t id, int row)
{
    if (!source_)
        return false;
    if (row == kNoRow)
        row = RowOfRecord(id);
    if (row < 0 || row >= GetCount() || GetRecordIdAt(row) != id)
        return false;
    source_->GoRecord(id);
    if (const int32_t previous = source_->Previous(); previous > 0)
        return row > 0 && GetRecordIdAt(row - 1) == previous;
    return row == 0;
}

int32_t TVListBox2::GetFirstSelectedRecordId() const
{
    const std::vector<int> rows = GetSelectedRows();
    return rows.empty() ? kNoRecord : GetRecordIdAt(rows.front());
}

void TVListBox2::InsertAtTop(int32_t id)
{
    // The caret and the selection keep to their records as the rows below them move down.
    {
        const TQuietly quietly(*this);
        InsertRow(0, id);
    }
    // The first row of an empty list becomes current, and this time listeners are told.
    if (GetCount() == 1)
        SetCurrentRow(0);
}

int32_t TVListBox2::OnRecordAdded(int32_t id)
{
    if (!source_ || id < 1)
        return 0;
    // A notice can name a record that already has a row, for instance one that a running fill has
    // appended.
    if (source_->Contains(id) > 0 && RowOfRecord(id) == kNoRow)
        InsertAtTop(id);
    return 1;
}

// Whether the record has a row and whether the source contains it decide the outcome: a record
// that now belongs gets a row at the top, one that still belongs is repainted in place, and one
// that no longer belongs loses its row. A repainted row is not moved, even if its place in the
// source has changed.
int32_t TVListBox2::OnRecordChanged(int32_t id)
{
    if (!source_ || id < 1)
        return 0;
    const int row = RowOfRecord(id);
    const bool inside = source_->Contains(id) > 0;
    if (row == kNoRow) {
        if (inside)
            InsertAtTop(id);
    } else if (inside) {
        viewport()->update(GetItemRect(row));
    } else {
        // Read before the deletion, after which the caret index no longer speaks of this row.
        const bool wasCaret = row == GetCaretIndex();
        // Forgetting the last id lets the next notification through even if it names the same
        // record as before.
        lastNotified_ = kNoRecord;
        DeleteRow(row);
        if (GetCount() == 0 || wasCaret)
            NotifyCurrentChanged();
    }
    return 1;
}

int32_t TVListBox2::OnRecordDeleted(int32_t id)
{
    if (!source_)
        return 0;
    if (const int row = RowOfRecord(id); row != kNoRow) {
        DeleteRow(row);
        lastNotified_ = kNoRecord;
        if (GetCount() == 0)
            NotifyCurrentChanged();
    }
    return 1;
}

// The handlers are virtual and called through this, so an override in a derived box is reached
// both from HandleNotice and from a subscription.
TRecordNoticeHandlers TVListBox2::NoticeHandlers()
{
    TRecordNoticeHandlers handlers;
    handlers.added = [this](int32_t id) { return OnRecordAdded(id); };
    handlers.changed = [this](int32_t id) { return OnRecordChanged(id); };
    handlers.removed = [this](int32_t id) { return OnRecordDeleted(id); };
    return handlers;
}

int32_t TVListBox2::HandleNotice(const TNotice& notice)
{
    return DispatchRecordNotice(notice, NoticeHandlers());
}

void TVListBox2::ListenForNotices(Audience audience)
{
    ListenForRecordNotices(*this, audience, NoticeHandlers());
}

void TVListBox2::NotifyCurrentChanged()
{
    const int32_t current = GetCurrentRecordId();
    // Only real records are held back as repeats: with 7 told of last, 7 is silent and 8 is
    // emitted, while "no record" is emitted each time.
    if (lastNotified_ > 0 && lastNotified_ == current)
        return;
    lastNotified_ = current;
    Q_EMIT CurrentRecordChanged(current);
}

void TVListBox2::NotifyDoubleClick()
{
    Q_EMIT RecordDoubleClicked(GetCurrentRecordId());
}

void TVListBox2::DrawCell(QPainter& painter, int row, int column, const QRect& cell, bool selected, bool focused)
{
    const int32_t id = GetRecordIdAt(row);
    // A record that has gone from the source leaves its row blank rather than showing another record.
    if (!source_ || id <= 0 || source_->GoRecord(id) <= 0)
        return;
    // GoRecord has just made this row's record the current one, which is what CellPaint and
    // CellText work on.
    if (!source_->CellPaint(column, painter, cell, selected, focused))
        DrawCellText(painter, cell, source_->CellText(column));
}

QString TVListBox2::CellText(int row, int column) const
{
    const int32_t id = GetRecordIdAt(row);
    if (!source_ || id <= 0 || source_->GoRecord(id) <= 0)
        return {};
    return ToQ(source_->CellText(column));
}

void TVListBox2::showEvent(QShowEvent* event)
{
    TColListBox::showEvent(event);
    if (setUp_)
        return;
    // A fill lets events through, and while a window is being shown Qt walks copies of its widgets' child lists, whose
    // entries a deferred deletion run then would leave dangling. The first fill therefore starts once the show is done.
    setUp_ = true;
    if (!source_)
        return;
    // IsFilling gives true from here on. Whichever fill starts first clears the flag, and the
    // timer then finds nothing to do; with the box as its context, the call is dropped if the box
    // dies before it.
    fillQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        if (std::exchange(fillQueued_, false))
            FillFromOwnSource();
    });
}

void TVListBox2::keyPressEvent(QKeyEvent* event)
{
    // Enter opens the current record, as a double click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && GetCaretIndex() >= 0) {
        NotifyDoubleClick();
        return;
    }
    TColListBox::keyPressEvent(event);
}

void TVListBox2::focusInEvent(QFocusEvent* event)
{
    const TQuietly quietly(*this);
    TColListBox::focusInEvent(event);
}

void TVListBox2::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (const int row = RowAt(event->position().toPoint()); event->button() == Qt::LeftButton && row >= 0) {
        // The record opened is the one clicked on, whatever the presses before did.
        if (GetCaretIndex() != row || !IsRowSelected(row))
            SetCurrentRow(row);
        NotifyDoubleClick();
        return;
    }
    TColListBox::mouseDoubleClickEvent(event);
}

void TVListBox2::OnRowsInserted(int first, int last)
{
    for (int row = first; row <= last; ++row)
        shown_.Add(static_cast<int32_t>(Rows().At(row)));
}

void TVListBox2::OnRowsRemoved(int first, int last)
{
    for (int row = first; row <= last; ++row)
        shown_.Remove(static_cast<int32_t>(Rows().At(row)));
}

} // namespace quillet
