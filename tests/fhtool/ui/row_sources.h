/*
 * Gives list box tests a row source in memory: a vector of ids and the index of the current row.
 * The moving methods set the index and return the id found there, with 0 for no row, and CellText
 * builds its text from that id. A test changes the contents through Drop and `others` while a list
 * box is using the source.
 */
#pragma once

#include "fhtool/ui/vlistbox2.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quillet {

/// A row source over a list of ids. `Contains` answers for ids in the list or in `others`.
class TTestSource : public TVDB2 {
public:
    // `destroyed`, when given, is set by the destructor, so a test can see when the owner deletes
    // the source. The flag must outlive the source.
    explicit TTestSource(std::vector<int32_t> ids, bool* destroyed = nullptr)
        : ids_(std::move(ids)), destroyed_(destroyed)
    {
    }
    ~TTestSource() override
    {
        if (destroyed_)
            *destroyed_ = true;
    }
    TTestSource(const TTestSource&) = delete;
    TTestSource& operator=(const TTestSource&) = delete;

    static std::vector<int32_t> Range(int32_t first, int32_t last)
    {
        std::vector<int32_t> ids;
        for (int32_t id = first; id <= last; ++id)
            ids.push_back(id);
        return ids;
    }

    /// Ids the source counts as its own without walking them (records that arrive later).
    std::vector<int32_t> others;

    /// The record leaves the source.
    void Drop(int32_t id) { std::erase(ids_, id); }

    int32_t CurrentId() override { return at_ < ids_.size() ? ids_[at_] : 0; }
    // The position in thousandths: index 3 of 10 rows gives 300.
    int ScrollPos() override { return ids_.empty() ? 0 : static_cast<int>(at_ * 1000 / ids_.size()); }
    std::string CellText(int column) override
    {
        return "Row " + std::to_string(CurrentId()) + "." + std::to_string(column);
    }
    int32_t Contains(int32_t id) override
    {
        return std::count(ids_.begin(), ids_.end(), id) || std::count(others.begin(), others.end(), id) ? id : 0;
    }
    int32_t GoRecord(int32_t id) override
    {
        // Already on the record: the search is spared and the index stays.
        if (id > 0 && CurrentId() == id)
            return id;
        const auto found = std::find(ids_.begin(), ids_.end(), id);
        // An unknown id leaves the current row as it was.
        if (found == ids_.end())
            return 0;
        at_ = static_cast<size_t>(found - ids_.begin());
        return id;
    }
    // Next on the last row moves past the end and returns 0; Previous then comes back to the last
    // row. Previous on the first row does not move.
    int32_t Next() override { return Reach(at_ + 1); }
    int32_t Previous() override { return at_ == 0 ? 0 : Reach(at_ - 1); }
    int32_t SetScrollPos(int thousandths) override { return Reach(ids_.size() * thousandths / 1000); }
    int32_t First() override { return Reach(0); }
    int32_t Last() override { return ids_.empty() ? 0 : Reach(ids_.size() - 1); }

private:
    int32_t Reach(size_t at)
    {
        at_ = at;
        return CurrentId();
    }

    std::vector<int32_t> ids_;
    // May lie past the end, which CurrentId reads as no row. Drop does not adjust it, so dropping
    // the current row makes the following one current.
    size_t at_ = 0;
    bool* destroyed_;
};

} // namespace quillet
