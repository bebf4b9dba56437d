#pragma once

#include "fhtool/ui/vlistbox2.h"
#include "rules/rules.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quillet {

class Data4Mess;

/// One formatted row of a message list: what painting it needs that is not in the table's columns.
struct TMessListCacheItem {
    static constexpr int kTextColumns = 3;
    /// What the list's highlight rules do to the row.
    TMessAction action;
    std::string texts[kTextColumns];
    std::string fitted[kTextColumns];
    int widths[kTextColumns] = {-1, -1, -1};
    /// Attachments that are not pictures inside the text.
    int attachments = 0;
};

/// The rows of every message list, by record number, built on the first paint of a row so that painting never
/// loads a message again. The store drops a row when its message changes.
class TMessListCache {
public:
    static TMessListCache& Get();

    /// Null when the row is not cached.
    TMessListCacheItem* Find(int32_t record);
    TMessListCacheItem& Add(int32_t record, TMessListCacheItem item);
    void Invalidate(int32_t record) { items_.erase(record); }
    void Flush() { items_.clear(); }
    size_t GetSize() const { return items_.size(); }

private:
    std::map<int32_t, TMessListCacheItem> items_;
};

/// Connects the store's notices of written, deleted and dropped rows to the cache.
void ConnectMessListCache();

/// What the rows of a message list show, from any source of message records: the cell texts and their painting,
/// with unread rows in red, held rows struck through and the attachment mark.
class TVMessDB2 : public TVDB2 {
public:
    /// The columns: state, attachment, subject, sender or recipient, date.
    enum Column { StateColumn = 0, AttachmentColumn = 1, SubjectColumn = 2, PartnerColumn = 3, DateColumn = 4 };

    explicit TVMessDB2(Data4Mess& table) : table_(&table) {}

    /// Of the current record: 0 subject, 1 sender or recipient, 2 date.
    std::string CellText(int column) override;
    bool CellPaint(int column, QPainter& painter, const QRect& cell, bool selected, bool focused) override;

    /// This list's own copy of the highlight rules; empty for none.
    TMessClassManager& GetHighlightRules() { return highlightRules_; }
    /// Loads the highlight rules when the cabinet's rows are highlighted, else empties them.
    void SetHighlighting(bool on);

protected:
    Data4Mess* table_;
    TMessClassManager highlightRules_;

private:
    TMessListCacheItem& CurrentItem();
};

/// The message rows of one view: the records of an index tag whose keys begin with a prefix, or with either of two
/// prefixes, walked in the tag's order. Without a prefix, the whole tag.
class TVMessData4DB2 : public TVMessDB2 {
public:
    explicit TVMessData4DB2(Data4Mess& table) : TVMessDB2(table) {}

    /// Set before `SetRange`; empty for one range only.
    bool SetSecondPrefix(std::string_view prefix);
    /// Leaves the table on the view's first record.
    bool SetRange(std::string_view prefix, std::string_view tag);

    int32_t CurrentId() override;
    int ScrollPos() override;
    int32_t Contains(int32_t id) override;
    int32_t GoRecord(int32_t id) override;
    int32_t Next() override { return Step(1); }
    int32_t Previous() override { return Step(-1); }
    int32_t SetScrollPos(int thousandths) override;
    int32_t First() override;
    int32_t Last() override;

    const std::string& GetFirstPrefix() const { return first_; }
    const std::string& GetSecondPrefix() const { return second_; }

private:
    bool IsCurrentInView();
    int32_t CurrentOrNone();
    int32_t Step(int count);
    /// Seeks just past the keys that begin with the prefix and steps back onto the last of them.
    void SeekLastOf(const std::string& prefix);
    std::string PrefixBound(const std::string& prefix) const;

    int minimum_ = 0;
    int maximum_ = 999;
    bool rangeOn_ = false;
    std::string tag_;
    std::string first_;
    std::string second_;
    bool descending_ = false;
};

/// The message rows of a list of records, in the order they were added: the results of a search.
class TVDBMessArray : public TVMessDB2 {
public:
    explicit TVDBMessArray(Data4Mess& table) : TVMessDB2(table) {}

    /// Appends the record; the first one added becomes the current one.
    void AddRecord(int32_t record);
    size_t GetCount() const { return ids_.size(); }
    const std::vector<int32_t>& GetIds() const { return ids_; }

    int32_t CurrentId() override;
    int ScrollPos() override;
    int32_t GoRecord(int32_t id) override;
    int32_t Next() override { return Move(1); }
    int32_t Previous() override { return Move(-1); }
    int32_t SetScrollPos(int thousandths) override;
    int32_t First() override;
    int32_t Last() override;
    /// Steps through the list by the delta; the record reached, -1 past either end.
    int32_t Move(int delta);

private:
    /// Makes the entry current and puts the table on its record; an index outside the list leaves none current.
    void SetCurrent(int64_t index);

    std::vector<int32_t> ids_;
    int current_ = 0;
};

} // namespace quillet
