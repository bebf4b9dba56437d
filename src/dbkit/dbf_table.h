#pragma once

#include "dbkit/cdx_index.h"
#include "dbkit/field_info.h"
#include "platform/file.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

/// Where the bytes of one memo lie, for reading them straight from the memo file.
struct TMemoLocation {
    Path file;
    uint64_t offset = 0;
    uint64_t length = 0;
};

/// An open dBASE table: the .DBF, its .FPT memo file and its production .CDX index, beside each other under one
/// name. Records are read and written one at a time; only index pages are cached, at most `cachePages` of them.
///
/// Durability: a memo goes to fresh blocks before the record that points to it, the record before the table's count,
/// so that a writer killed at any write leaves every earlier record readable. The index is marked while it differs
/// from what is on disk, and rebuilt on the next open when a writer died with it so marked.
///
/// Failures throw TDbKitError; a move returns a kit status (kit::kEof and so on).
class TDbfTable : public TRecordView {
public:
    struct TOptions {
        bool readOnly = false;
        /// Takes the files for this opener alone.
        bool exclusive = true;
        bool openIndex = true;
        size_t cachePages = 16384;
    };

    /// Makes the files of a new table; a table already there is replaced only when `replace` is set.
    static void Create(const Path& path, const std::vector<TFieldInfo>& fields, const std::vector<TTagDef>& tags,
                       bool replace = true);
    /// The .DBF of a path that names a table with or without its extension.
    static Path DataPath(const Path& path);
    /// Finishes or forgets a swap of files that a killed writer left half done.
    static void Recover(const Path& path);

    TDbfTable(const Path& path, TOptions options);
    TDbfTable(const Path& path) : TDbfTable(path, TOptions{}) {}
    ~TDbfTable() override;

    /// The file name without folder and extension.
    const std::string& Alias() const { return alias_; }
    const Path& GetPath() const { return dataPath_; }
    const std::vector<TFieldInfo>& Fields() const { return fields_; }
    /// 0-based, or -1.
    int FieldNumber(std::string_view name) const;
    bool IsReadOnly() const { return options_.readOnly; }

    uint32_t RecordCount() const { return count_ + (appending_ ? 1 : 0); }
    /// 0 before the first move; past the count at end of file.
    uint32_t RecordNumber() const override { return record_; }
    bool IsBof() const { return bof_; }
    bool IsEof() const { return eof_; }

    int Go(uint32_t record);
    int Top();
    int Bottom();
    int Skip(int64_t count);
    /// In the selected tag; a shorter key matches as a prefix. 0 found, kit::kAfter on the next key, kit::kEof.
    int Seek(std::string_view key);
    double Position();
    void SetPosition(double position);

    /// A blank record that becomes current; it is written with the next move or flush.
    void AppendBlank();
    void Delete();
    void Recall();
    bool IsDeleted() const override;
    bool IsChanged() const { return changed_; }

    std::string_view FieldBytes(int column) const override;
    /// Blank-padded or cut to the column's width.
    void Assign(int column, std::string_view text);
    std::string MemoText(int column);
    /// Writes the memo to fresh blocks at once; the record keeps the new block number.
    void AssignMemo(int column, std::string_view bytes);
    std::optional<TMemoLocation> MemoLocation(int column);
    uint32_t MemoBlockSize() const { return blockSize_; }

    // Tags.
    std::vector<TTagDef> TagDefinitions() const;
    bool HasIndex() const { return index_ != nullptr; }
    TCdxTag* FindTag(std::string_view name) const;
    /// Null for record order.
    void SelectTag(TCdxTag* tag) { Commit(), tag_ = tag, standing_.reset(); }
    TCdxTag* SelectedTag() const { return tag_; }
    /// The selected tag's key of the current record, or empty.
    std::string CurrentKey() const;

    /// Writes the current record if it changed. Returns kit::kUnique when a unique tag refused it.
    int Commit();
    /// Record, header and index to the system.
    void Flush();
    /// Forces everything written to the disk.
    void Sync();
    /// Makes the production index anew from these definitions, or from the tags it has.
    void CreateIndex(const std::vector<TTagDef>& tags);
    void Reindex();
    /// Removes the records marked deleted, then reindexes.
    void Pack();
    /// Removes records first to last.
    void Zap(uint32_t first, uint32_t last);
    /// Rewrites the memo file with only the memos that records point to.
    void CompressMemo();
    /// What the table keeps of its files in memory.
    size_t CacheBytes() const
    {
        return (index_ ? index_->CacheBytes() : 0) + buffer_.capacity() + stored_.capacity() + readAhead_.capacity();
    }

private:
    struct TBuffer;
    void OpenFiles();
    void ReadHeader();
    void Load(uint32_t record);
    void PositionAtEof();
    int SkipInTag(int64_t count);
    std::optional<TIndexEntry> EntryOfCurrent() const;
    void StandOn(const std::optional<TIndexEntry>& entry, bool descendingEnd);
    void WriteCount(uint32_t count);
    uint64_t RecordOffset(uint32_t record) const;
    void ForEachRecord(const std::function<void(const TRecordView&)>& visit);
    void Rewrite(const std::function<bool(uint32_t, bool deleted)>& keep);
    uint64_t WriteMemo(std::string_view bytes);
    /// Writes the memo entries made since the last time, then the header that counts them.
    void WritePendingMemos();
    uint64_t MemoBlock(int column) const;
    void ReopenIndex();

    Path dataPath_;
    std::string alias_;
    TOptions options_;
    TFile data_;
    std::optional<TFile> memo_;
    std::unique_ptr<TCdxIndex> index_;
    std::vector<TFieldInfo> fields_;
    std::string header_;
    uint32_t headerLength_ = 0;
    uint32_t recordLength_ = 0;
    uint32_t count_ = 0;
    uint32_t blockSize_ = 64;
    uint64_t nextBlock_ = 0;
    /// Memo entries not yet written, one run of blocks from `pendingMemoAt_`: a row's memos go out in one write,
    /// before the row that points at them.
    std::string pendingMemos_;
    uint64_t pendingMemoAt_ = 0;
    /// Rows read ahead, from `readAheadAt_` in the data file; dropped at every write of a row.
    static constexpr size_t kReadAhead = 32 * 1024;
    std::string readAhead_;
    uint64_t readAheadAt_ = 0;
    uint32_t lastLoaded_ = 0;
    void ForgetReadAhead() { readAhead_.clear(), readAheadAt_ = 0; }

    uint32_t record_ = 0;
    std::string buffer_;
    /// The current record as the file has it.
    std::string stored_;
    bool changed_ = false;
    bool appending_ = false;
    bool bof_ = false;
    bool eof_ = false;
    TCdxTag* tag_ = nullptr;
    /// The entry of the selected tag that the table stands on, so that walks follow the index itself.
    std::optional<TIndexEntry> standing_;
};

} // namespace quillet
