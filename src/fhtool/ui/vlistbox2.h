#pragma once

#include "fhtool/ui/col_list_box.h"
#include "fhtool/ui/id_set.h"
#include "fhtool/ui/record_notices.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

/// What a virtual list box shows: a walk over records. The box keeps only their ids and has the source position
/// itself on a record to paint it. An id of 0 or less means that there is no record.
class TVDB2 {
public:
    virtual ~TVDB2() = default;

    /// The record the source stands on.
    virtual int32_t CurrentId() = 0;
    /// Where the current record stands, in thousandths of the whole.
    virtual int ScrollPos() = 0;
    virtual std::string CellText(int column) = 0;
    /// Greater than 0 when the record belongs to the rows this source shows.
    virtual int32_t Contains(int32_t id) { return GoRecord(id); }
    /// Gives the id, or 0 or less when the record is not there.
    virtual int32_t GoRecord(int32_t id) = 0;
    virtual int32_t Next() = 0;
    virtual int32_t Previous() = 0;
    virtual int32_t SetScrollPos(int thousandths) = 0;
    virtual int32_t First() = 0;
    virtual int32_t Last() = 0;
    /// Paints a cell of the current record; false when it leaves the cell to the box, which writes `CellText`.
    virtual bool CellPaint(int /*column*/, QPainter& /*painter*/, const QRect& /*cell*/, bool /*selected*/,
                           bool /*focused*/)
    {
        return false;
    }
};

/// A column list box whose rows are the records of a row source, in the source's order, with the record id as
/// each row's data. It fills without blocking, follows the store's notices and tells of the current record.
class TVListBox2 : public TColListBox {
    Q_OBJECT

public:
    static constexpr int32_t kNoRecord = -1;
    /// Rows added before a fill first lets the user interface run; the 100th row is shown at once.
    static constexpr int kRowsBeforeYield = 99;

    /// The box fills from the source when it is set up, on being shown first or by `SetupWindow`.
    explicit TVListBox2(QWidget* parent = nullptr, TVDB2* source = nullptr, bool withHeader = false);
    ~TVListBox2() override;
    TVListBox2(const TVListBox2&) = delete;
    TVListBox2& operator=(const TVListBox2&) = delete;

    /// An owning box deletes each source it lets go of, and its source when it is destroyed.
    void SetOwnsSource(bool owns) { ownsSource_ = owns; }
    bool OwnsSource() const { return ownsSource_; }
    TVDB2* GetDataSource() const { return source_; }
    bool IsSetUp() const { return setUp_; }
    bool IsFilling() const { return fillDepth_ > 0 || fillQueued_; }

    void SetupWindow();
    /// While frozen the box keeps its rows and source and ignores new sources (an owning box deletes them).
    void Freeze() { frozen_ = true; }
    void Thaw() { frozen_ = false; }
    bool IsFrozen() const { return frozen_; }

    /// Binds a source and fills the rows from it. Called while a fill runs (from an event that the fill let
    /// through), it makes that fill start over with the new source.
    void SetDataSource(TVDB2* source);

    /// The record of the caret row, -1 when none.
    virtual int32_t GetCurrentRecordId() const;
    /// Replaces the ids with those of the selected rows, in row order, and gives their count.
    virtual int GetSelectedRecordIds(std::vector<int32_t>& ids) const;
    /// -1 for a row outside the list.
    virtual int32_t GetRecordIdAt(int row) const;
    /// The first row with the record, `kNoRow` when none.
    int RowOfRecord(int32_t id) const;
    /// Moves the caret to the record's row, keeping the selection and the scroll position.
    virtual int32_t LocateRecord(int32_t id);
    /// Makes the record's row the caret row and the only one selected, without telling anyone.
    int32_t SelectRecord(int32_t id);
    /// Makes the row the caret row and the only one selected, and tells of the current record.
    virtual int32_t SetCurrentRow(int row);
    virtual int32_t MoveNext();
    virtual int32_t MovePrevious();
    /// Whether the record's row follows the row of the record that the source puts before it. `kNoRow` looks the
    /// row up.
    virtual bool IsRowInOrder(int32_t id, int row = kNoRow);
    int32_t GetFirstSelectedRecordId() const;

    // The store's notices; each gives 1 when it acted or the box has a source, else 0.
    virtual int32_t OnRecordAdded(int32_t id);
    virtual int32_t OnRecordChanged(int32_t id);
    virtual int32_t OnRecordDeleted(int32_t id);
    /// Hands a notice to its handler above; 0 for notices the box does not follow.
    int32_t HandleNotice(const TNotice& notice);
    /// Subscribes the box to the notices of the audience for as long as it lives.
    void ListenForNotices(Audience audience);

    /// Tells of the current record unless it was the last one told of.
    void NotifyCurrentChanged();
    void NotifyDoubleClick();

    void DrawCell(QPainter& painter, int row, int column, const QRect& cell, bool selected, bool focused) override;
    QString CellText(int row, int column) const override;

Q_SIGNALS:
    void CurrentRecordChanged(int32_t id);
    void RecordDoubleClicked(int32_t id);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// The caret that the view puts on the first row when it gets the focus is not the user's choice.
    void focusInEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    /// Rows of records have no text to search by typing.
    void keyboardSearch(const QString& /*search*/) override {}

private:
    TRecordNoticeHandlers NoticeHandlers();
    void Fill();
    /// Fills from the source the box was given, frozen or not.
    void FillFromOwnSource();
    /// Gives false when the box was destroyed meanwhile.
    static bool LetEventsThrough(const QPointer<TVListBox2>& box);
    void Release(TVDB2* source) const;
    void InsertAtTop(int32_t id);
    void OnRowsInserted(int first, int last);
    void OnRowsRemoved(int first, int last);

    int32_t lastNotified_ = kNoRecord;
    bool restart_ = false;
    int fillDepth_ = 0;
    TVDB2* pending_ = nullptr;
    bool hasPending_ = false;
    TVDB2* source_ = nullptr;
    bool ownsSource_ = false;
    bool frozen_ = false;
    bool setUp_ = false;
    bool fillQueued_ = false;
    TIdSet shown_;
};

} // namespace quillet
