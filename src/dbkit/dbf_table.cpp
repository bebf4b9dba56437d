/*
 * Keeps one record of a .DBF table in hand: a move loads its bytes into buffer_ with a copy in
 * stored_, assignments alter buffer_ and set changed_, and Commit writes the result. Moves call
 * Commit first, so leaving a record is what saves it. Commit compares the tag keys of stored_ and
 * buffer_ to decide which index entries to change, and marks the index unclean before it touches
 * the table. Memo bytes wait in a queue that goes out ahead of the record naming their block.
 * Packing, zapping and memo compression write new files beside the old, swap them by rename and go
 * through OpenFiles again.
 */
#include "dbkit/dbf_table.h"

#include "dbkit/kit_error.h"
#include "platform/bytes.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

namespace quillet {
namespace {

constexpr size_t kFileHeader = 32;
constexpr size_t kFieldEntry = 32;
constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
constexpr char kDeletedMark = '*';
constexpr uint8_t kVersionPlain = 0x03;
constexpr uint8_t kVersionWithMemo = 0xF5;
constexpr size_t kProductionIndexAt = 28;
constexpr int kMaxFields = 254;
constexpr size_t kFieldNameLength = 10;
// A memo column holds a block number as decimal text, right-aligned in ten bytes; all blanks mean
// no memo.
constexpr int kMemoWidth = 10;
constexpr uint32_t kMemoHeader = 512;
// The block size of new memo files. The header then fills 512 / 64 = 8 blocks, so the first memo
// goes to block 8. A file opened later uses the size in its own header.
constexpr uint32_t kMemoBlockSize = 64;
constexpr uint32_t kMemoTypeText = 1;
constexpr size_t kMemoEntryHeader = 8;
/// How many bytes of records a pass over the table reads at once.
constexpr size_t kChunkBytes = 256 * 1024;

// Strips a .dbf extension in any case and keeps any other: "orders.dbf" with ".CDX" gives
// "orders.CDX", while "orders.old" gives "orders.old.CDX".
Path WithExtension(const Path& path, std::string_view extension)
{
    Path base = path;
    if (EqualsNoCase(path.extension().native(), ".dbf"))
        base.replace_extension();
    return Concat(base.native(), extension);
}

[[noreturn]] void Damaged(const Path& path, std::string_view what)
{
    ThrowKitError(kit::kDataCorrupt, Concat("The table is damaged (", what, ")"), path.native());
}

/// One record's bytes as a view for expressions.
class TBufferView : public TRecordView {
public:
    // Copies nothing, so the column list and the bytes must outlive the view.
    TBufferView(const std::vector<TFieldInfo>& fields, std::string_view bytes, uint32_t record)
        : fields_(fields), bytes_(bytes), record_(record)
    {
    }
    std::string_view FieldBytes(int column) const override
    {
        // Offsets count from the start of the record, whose byte 0 is the deletion mark; the first
        // column is therefore at 1.
        const TFieldInfo& field = fields_[static_cast<size_t>(column)];
        return bytes_.substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.width));
    }
    bool IsDeleted() const override { return !bytes_.empty() && bytes_[0] == kDeletedMark; }
    uint32_t RecordNumber() const override { return record_; }

private:
    const std::vector<TFieldInfo>& fields_;
    std::string_view bytes_;
    uint32_t record_;
};

// Checks the columns, sets their offsets and fixed widths in place and returns the bytes of the
// header. Columns of widths 10 and 5 get offsets 1 and 11, a record length of 16 and a header of
// 32 + 2 * 32 + 1 = 97 bytes.
std::string FieldHeader(std::vector<TFieldInfo>& fields, bool withIndex)
{
    if (fields.empty() || fields.size() > static_cast<size_t>(kMaxFields))
        ThrowKitError(kit::kCreate, "A table has 1 to 254 columns", {});
    bool memo = false;
    int offset = 1;
    for (TFieldInfo& field : fields) {
        field.name = ToUpper(field.name.substr(0, kFieldNameLength));
        const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(field.type)));
        field.type = type;
        // Types M, D and L have one possible width each. It replaces whatever the caller gave
        // before the width is checked, so a width of 0 passes for them.
        if (type == 'M')
            field.width = kMemoWidth, memo = true;
        if (type == 'D')
            field.width = 8;
        if (type == 'L')
            field.width = 1;
        if (std::string_view("CNFDLM").find(type) == std::string_view::npos || field.width < 1 || field.width > 254 ||
            field.name.empty())
            ThrowKitError(kit::kCreate, "A column has an unknown type or a wrong width", field.name);
        field.offset = offset;
        offset += field.width;
    }
    std::string header(kFileHeader + kFieldEntry * fields.size() + 1, '\0');
    header[0] = static_cast<char>(memo ? kVersionWithMemo : kVersionPlain);
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    // tm_year counts from 1900 and tm_mon from 0: for 2024 the byte is 124 % 100 = 24, and January
    // is stored as 1.
    header[1] = static_cast<char>(today.tm_year % 100);
    header[2] = static_cast<char>(today.tm_mon + 1);
    header[3] = static_cast<char>(today.tm_mday);
    // Both lengths fit in 16 bits under the limits above: 254 columns make a header of 8161 bytes,
    // and at 254 bytes each a record of 64517.
    StoreLittle<uint16_t>(header.data() + 8, static_cast<uint16_t>(header.size()));
    StoreLittle<uint16_t>(header.data() + 10, static_cast<uint16_t>(offset));
    header[kProductionIndexAt] = withIndex ? 1 : 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        char* entry = header.data() + kFileHeader + kFieldEntry * i;
        // The name takes at most 10 of its 11 bytes, and the header is zeroed, so it ends in a zero.
        std::memcpy(entry, fields[i].name.data(), fields[i].name.size()); // NOLINT(bugprone-not-null-terminated-result)
        entry[11] = fields[i].type;
        StoreLittle<uint32_t>(entry + 12, static_cast<uint32_t>(fields[i].offset));
        entry[16] = static_cast<char>(fields[i].width);
        entry[17] = static_cast<char>(fields[i].decimals);
    }
    header.back() = kHeaderEnd;
    return header;
}

/// A memo as its blocks hold it: type, length and bytes, padded to whole blocks.
std::string MemoEntry(std::string_view bytes, uint32_t blockSize)
{
    // Rounds up to whole blocks: 100 bytes in blocks of 64 take (8 + 100 + 63) / 64 = 2 blocks, or
    // 128 bytes.
    const uint64_t blocks = (kMemoEntryHeader + bytes.size() + blockSize - 1) / blockSize;
    std::string entry(kMemoEntryHeader, '\0');
    StoreBig<uint32_t>(entry.data(), kMemoTypeText);
    // The length without the padding, by which a reader knows where the text ends.
    StoreBig<uint32_t>(entry.data() + 4, static_cast<uint32_t>(bytes.size()));
    entry += bytes;
    entry.resize(blocks * blockSize, '\0');
    return entry;
}

/// Bytes for a new file, written in large pieces.
class TChunkedWriter {
public:
    // Writes from the start of the file onward. The caller must finish with Spill, as Add leaves a
    // last piece of less than kChunkBytes in memory.
    explicit TChunkedWriter(TFile& file) : file_(file) {}
    void Add(std::string_view bytes)
    {
        pending_ += bytes;
        if (pending_.size() >= kChunkBytes)
            Spill();
    }
    void Spill()
    {
        file_.WriteAt(written_, pending_);
        written_ += pending_.size();
        pending_.clear();
    }

private:
    TFile& file_;
    std::string pending_;
    uint64_t written_ = 0;
};

// Blocks are numbered from the start of the file, header included, so nextBlock for an empty memo
// file is 8 and not 0.
std::string MemoFileHeader(uint64_t nextBlock)
{
    std::string header(kMemoHeader, '\0');
    StoreBig<uint32_t>(header.data(), static_cast<uint32_t>(nextBlock));
    StoreBig<uint16_t>(header.data() + 6, static_cast<uint16_t>(kMemoBlockSize));
    return header;
}

} // namespace

// A path that ends in .dbf is kept with the case it was written in; any other gets ".DBF" added.
Path TDbfTable::DataPath(const Path& path)
{
    return EqualsNoCase(path.extension().native(), ".dbf") ? path : WithExtension(path, ".DBF");
}

void TDbfTable::Create(const Path& path, const std::vector<TFieldInfo>& fields, const std::vector<TTagDef>& tags,
                       bool replace)
{
    std::vector<TFieldInfo> laid = fields;
    // Works on a copy, since laying out the columns changes them, and refuses bad columns before a
    // file is touched. The index needs the offsets set here.
    const std::string header = FieldHeader(laid, !tags.empty());
    const Path dataPath = DataPath(path);
    if (!replace && FileExists(dataPath))
        ThrowKitError(kit::kCreate, "The table exists already", dataPath.native());
    // Without tags an index file of the same name is removed, or the next open would attach it to
    // the new table.
    if (!tags.empty())
        TCdxIndex::Create(WithExtension(path, ".CDX"), tags, laid);
    else
        RemoveFile(WithExtension(path, ".CDX"));
    if (std::ranges::any_of(laid, [](const TFieldInfo& f) { return f.type == 'M'; }))
        TFile(WithExtension(path, ".FPT"), TFile::Mode::Create)
            .WriteAt(0, MemoFileHeader(kMemoHeader / kMemoBlockSize));
    // The data file is written last, so a tag that cannot be built stops the work before an
    // existing table is overwritten. The zeroed header already gives a count of 0.
    TFile(dataPath, TFile::Mode::Create).WriteAt(0, header + kFileEnd);
}

// Settles what an interrupted CompressMemo left behind. It must run before the files are opened,
// as it may replace them.
void TDbfTable::Recover(const Path& path)
{
    const Path marker = WithExtension(path, ".SWP");
    const Path newData = Concat(DataPath(path).native(), ".new");
    const Path newMemo = Concat(WithExtension(path, ".FPT").native(), ".new");
    // The marker is made once both new files are complete, so with it the renames are finished;
    // each file is looked for because one may have been renamed already. Without it the new files
    // may be half written and are thrown away.
    if (FileExists(marker)) {
        if (FileExists(newData))
            RenameFile(newData, DataPath(path));
        if (FileExists(newMemo))
            RenameFile(newMemo, WithExtension(path, ".FPT"));
        // Goes last, so that a recovery which is itself interrupted is taken up again at the next
        // open.
        RemoveFile(marker);
    } else {
        RemoveFile(newData);
        RemoveFile(newMemo);
    }
}

TDbfTable::TDbfTable(const Path& path, TOptions options)
    : dataPath_(DataPath(path)), alias_(Path(dataPath_).stem().native()), options_(options)
{
    if (!FileExists(dataPath_))
        ThrowKitError(kit::kOpen, "No such table", dataPath_.native());
    // Recovery renames and removes files, which a read-only table must not do.
    if (!options_.readOnly)
        Recover(path);
    OpenFiles();
}

TDbfTable::~TDbfTable()
{
    try {
        Flush();
    } catch (...) {
        // A record that cannot be written here was reported by the last write; the index is rebuilt next time.
    }
}

// Also runs after Rewrite and CompressMemo have swapped the files. The header comes first because
// the memo file and the index depend on the columns it gives.
void TDbfTable::OpenFiles()
{
    try {
        data_ = TFile(dataPath_, options_.readOnly ? TFile::Mode::Read : TFile::Mode::ReadWrite);
    } catch (const TFileError& error) {
        ThrowKitError(kit::kOpen, error.what(), {});
    }
    if (options_.exclusive && !data_.TryLock())
        ThrowKitError(kit::kOpen, "The table is in use by another program", dataPath_.native());
    ReadHeader();
    if (std::ranges::any_of(fields_, [](const TFieldInfo& f) { return f.type == 'M'; })) {
        const Path memoPath = WithExtension(dataPath_, ".FPT");
        if (!FileExists(memoPath))
            ThrowKitError(kit::kOpen, "The memo file is missing", memoPath.native());
        memo_.emplace(memoPath, options_.readOnly ? TFile::Mode::Read : TFile::Mode::ReadWrite);
        char header[8] = {};
        if (memo_->ReadAt(0, header) < sizeof header)
            ThrowKitError(kit::kMemoCorrupt, "The memo file is too short", memoPath.native());
        blockSize_ = LoadBig<uint16_t>(header + 6);
        nextBlock_ = LoadBig<uint32_t>(header);
        if (blockSize_ == 0)
            ThrowKitError(kit::kMemoCorrupt, "The memo file has no block size", memoPath.native());
        // Keeps the next free block between the end of the header and the end of the file. With
        // blocks of 64 and a file of 1000 bytes the limits are 8 and (1000 + 63) / 64 = 16, so a
        // stored count of 5000 becomes 16.
        nextBlock_ = std::max<uint64_t>(nextBlock_, (kMemoHeader + blockSize_ - 1) / blockSize_);
        // Blocks past the end of the file were never written.
        nextBlock_ = std::min<uint64_t>(nextBlock_, (memo_->Size() + blockSize_ - 1) / blockSize_);
        // A file shorter than its header would have pulled the number below the header again: 100
        // bytes give 2, which is raised to 8.
        nextBlock_ = std::max<uint64_t>(nextBlock_, (kMemoHeader + blockSize_ - 1) / blockSize_);
    }
    ReopenIndex();
}

void TDbfTable::ReopenIndex()
{
    index_.reset();
    const Path indexPath = WithExtension(dataPath_, ".CDX");
    if (!options_.openIndex || !FileExists(indexPath))
        return;
    index_ = std::make_unique<TCdxIndex>(indexPath, fields_, options_.readOnly, options_.cachePages);
    // An unclean index may differ from the table, so it is rebuilt from the records; Reindex comes
    // back here through CreateIndex with the new file. Rebuilding writes files, so a read-only
    // table takes the index as it is.
    if (index_->WasLeftUnclean() && !options_.readOnly)
        Reindex();
}

// Reads the columns and lengths, checks them against each other and the file size, and leaves the
// table with no current record.
void TDbfTable::ReadHeader()
{
    char fixed[kFileHeader];
    const uint64_t size = data_.Size();
    if (data_.ReadAt(0, fixed) < kFileHeader)
        Damaged(dataPath_, "its header is cut short");
    count_ = LoadLittle<uint32_t>(fixed + 4);
    headerLength_ = LoadLittle<uint16_t>(fixed + 8);
    recordLength_ = LoadLittle<uint16_t>(fixed + 10);
    // The least that makes sense is one column entry with the end mark, 32 + 32 + 1 = 65 bytes,
    // and a record of the deletion mark and one byte.
    if (headerLength_ < kFileHeader + kFieldEntry + 1 || headerLength_ > size || recordLength_ < 2)
        Damaged(dataPath_, "its header has wrong lengths");
    header_.assign(headerLength_, '\0');
    data_.ReadAt(0, header_);
    fields_.clear();
    int offset = 1;
    for (size_t at = kFileHeader; at + kFieldEntry <= headerLength_ && header_[at] != kHeaderEnd; at += kFieldEntry) {
        const char* entry = header_.data() + at;
        TFieldInfo field;
        field.name = std::string(entry, strnlen(entry, 11));
        field.type = entry[11];
        // Goes through uint8_t because a plain char may be signed, which would turn widths above
        // 127 negative.
        field.width = static_cast<uint8_t>(entry[16]);
        field.decimals = static_cast<uint8_t>(entry[17]);
        // The offset is summed from the widths, not taken from the entry. The check after the loop
        // holds the sum against the record length, so every column lies inside the record.
        field.offset = offset;
        if (std::string_view("CNFDLM").find(field.type) == std::string_view::npos || field.width < 1)
            Damaged(dataPath_, Concat("column ", field.name, " has an unknown type or no width"));
        offset += field.width;
        fields_.push_back(std::move(field));
    }
    if (fields_.empty() || static_cast<uint32_t>(offset) != recordLength_)
        Damaged(dataPath_, "its columns do not make up its records");
    // Computed in 64 bits, as count times length can pass 32. A longer file is accepted: the end
    // mark follows the last record.
    if (size < headerLength_ + uint64_t{count_} * recordLength_)
        Damaged(dataPath_, "it is shorter than its records");
    // Record 0 stands for no record: Skip answers kNoRecord until some move has set a position.
    record_ = 0;
    buffer_.assign(recordLength_, ' ');
    stored_ = buffer_;
    changed_ = appending_ = false;
}

// Gives the index of the first column with this name, ignoring case and surrounding blanks, or -1.
int TDbfTable::FieldNumber(std::string_view name) const
{
    const std::string_view wanted = Trim(name);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (EqualsNoCase(fields_[i].name, wanted))
            return static_cast<int>(i);
    return -1;
}

// Records count from 1, and 0 must not be passed, since the subtraction would wrap. With a header
// of 97 bytes and records of 16, record 3 is at 97 + 2 * 16 = 129.
uint64_t TDbfTable::RecordOffset(uint32_t record) const
{
    return headerLength_ + uint64_t{record - 1} * recordLength_;
}

// Overwrites buffer_ without saving it, so callers commit first; they also see to it that the
// record lies in 1 to count_.
void TDbfTable::Load(uint32_t record)
{
    standing_.reset();
    buffer_.assign(recordLength_, ' ');
    const uint64_t offset = RecordOffset(record);
    // A walk along a tag reads rows near each other: a table that only this handle writes reads them a block at
    // a time once two rows in a row lie side by side, a block around the row asked for, so that walks in either
    // direction find their next rows in it. Rows asked for here and there are read one by one.
    const auto inBlock = [&] {
        return offset >= readAheadAt_ && offset + recordLength_ <= readAheadAt_ + readAhead_.size();
    };
    // Written with sums, because an unsigned difference would wrap when the earlier record has the
    // higher number.
    const bool nearLast = lastLoaded_ != 0 && record + 2 >= lastLoaded_ && record <= lastLoaded_ + 2;
    // Another writer could change rows behind a block held in memory, hence the need for exclusive
    // use. The length test ensures that a block holds at least eight records.
    if (options_.exclusive && recordLength_ <= kReadAhead / 8 && (inBlock() || nearLast)) {
        if (!inBlock()) {
            readAheadAt_ = offset > kReadAhead / 2 ? offset - kReadAhead / 2 : 0;
            readAhead_.resize(kReadAhead);
            // Shrinks the block to the bytes the file really gave, so that a row beyond its end
            // fails the inBlock test below.
            readAhead_.resize(data_.ReadAt(readAheadAt_, readAhead_));
        }
        if (!inBlock())
            Damaged(dataPath_, "a record is cut short");
        buffer_.assign(readAhead_, offset - readAheadAt_, recordLength_);
    } else if (data_.ReadAt(offset, buffer_) < recordLength_) {
        Damaged(dataPath_, "a record is cut short");
    }
    lastLoaded_ = record;
    stored_ = buffer_;
    record_ = record;
    bof_ = eof_ = false;
}

// The position after the last record, with a blank buffer. It leaves bof_ alone, so callers that
// need it set it afterwards.
void TDbfTable::PositionAtEof()
{
    standing_.reset();
    record_ = count_ + 1;
    buffer_.assign(recordLength_, ' ');
    stored_ = buffer_;
    eof_ = true;
}

// A number outside the table gives kEntry and loads nothing, but the pending change has been
// committed by then.
int TDbfTable::Go(uint32_t record)
{
    Commit();
    if (record < 1 || record > count_)
        return kit::kEntry;
    Load(record);
    return kit::kSuccess;
}

// Loads the record an index entry names; no entry means end of file. `atEnd` is passed by Top and
// Bottom, for which no entry means an empty tag, so that bof_ is set as well.
void TDbfTable::StandOn(const std::optional<TIndexEntry>& entry, bool atEnd)
{
    if (!entry) {
        PositionAtEof();
        bof_ = atEnd;
        return;
    }
    if (entry->record < 1 || entry->record > count_)
        ThrowKitError(kit::kIndexCorrupt, "The index names a record that the table does not have",
                      index_->GetPath().native());
    Load(entry->record);
    // Must follow Load, which clears standing_.
    standing_ = entry;
}

// Tags are stored ascending, so the top of a descending one is its last entry. With nothing to
// stand on, bof_ and eof_ are both set and the result is kEof.
int TDbfTable::Top()
{
    Commit();
    if (tag_) {
        StandOn(tag_->IsDescending() ? tag_->Last() : tag_->First(), true);
    } else if (count_ > 0) {
        Load(1);
    } else {
        PositionAtEof();
        bof_ = true;
    }
    return eof_ ? kit::kEof : kit::kSuccess;
}

int TDbfTable::Bottom()
{
    Commit();
    if (tag_) {
        StandOn(tag_->IsDescending() ? tag_->First() : tag_->Last(), true);
    } else if (count_ > 0) {
        Load(count_);
    } else {
        PositionAtEof();
        bof_ = true;
    }
    return eof_ ? kit::kEof : kit::kSuccess;
}

// Uses stored_ and not buffer_, as the tag holds the key of the record as last written. The tag's
// filter is not asked, so the entry may be one the tag does not hold. A tag must be selected.
std::optional<TIndexEntry> TDbfTable::EntryOfCurrent() const
{
    return TIndexEntry{tag_->KeyExpression().Key(TBufferView(fields_, stored_, record_)), record_};
}

int TDbfTable::Skip(int64_t count)
{
    Commit();
    if (record_ == 0)
        return kit::kNoRecord;
    if (tag_)
        return SkipInTag(count);
    // End of file counts as record count_ + 1. In a table of 10, skipping -1 from there loads
    // record 10; skipping -5 from record 3 gives -2 and stops at record 1 with kBof; skipping 5
    // from record 8 gives 13 and ends at end of file.
    int64_t target = (eof_ ? int64_t{count_} + 1 : int64_t{record_}) + count;
    if (count == 0 && eof_)
        return kit::kEof;
    if (target < 1) {
        if (count_ == 0) {
            PositionAtEof();
            bof_ = true;
            return kit::kBof;
        }
        Load(1);
        // Set after Load, which clears both flags.
        bof_ = true;
        return kit::kBof;
    }
    if (target > count_) {
        PositionAtEof();
        return kit::kEof;
    }
    Load(static_cast<uint32_t>(target));
    return kit::kSuccess;
}

// Walks entry by entry through the tag and loads a record just once, at the end of the walk.
int TDbfTable::SkipInTag(int64_t count)
{
    if (count == 0)
        return eof_ ? kit::kEof : kit::kSuccess;
    // A descending tag is walked against the tree's order: a count of 1 goes to the entry before,
    // a count of -1 to the one after.
    const bool forward = (count > 0) != tag_->IsDescending();
    uint64_t steps = static_cast<uint64_t>(count > 0 ? count : -count);
    std::optional<TIndexEntry> at;
    if (eof_) {
        if (count > 0)
            return kit::kEof;
        // From end of file the first step back lands on the last entry in the tag's order, which
        // uses up one step.
        at = tag_->IsDescending() ? tag_->First() : tag_->Last();
        --steps;
        if (!at) {
            bof_ = true;
            return kit::kBof;
        }
    } else {
        // The entry the last move ended on saves evaluating the key expression; Load and key
        // changes clear it.
        at = standing_ ? standing_ : EntryOfCurrent();
    }
    for (; steps > 0; --steps) {
        std::optional<TIndexEntry> next = forward ? tag_->After(*at) : tag_->Before(*at);
        // A damaged tree could lead a walk in circles.
        if (next && (forward ? !(*at < *next) : !(*next < *at)))
            ThrowKitError(kit::kIndexCorrupt, "The index lists its keys out of order", index_->GetPath().native());
        if (!next) {
            if (count > 0) {
                PositionAtEof();
                return kit::kEof;
            }
            // Running off the front stands on the first entry. Top clears bof_ when it loads a
            // record, so the flag is set after it.
            Top();
            bof_ = true;
            return kit::kBof;
        }
        at = std::move(next);
    }
    StandOn(at, false);
    return kit::kSuccess;
}

// Finds the first entry, in the tag's order, that matches the key or comes after it. A key longer
// than the tag's is cut, a shorter one works as a prefix. In an ascending tag with ADAMS, BAKER
// and CLARK, "B" finds BAKER with kSuccess, "BB" stands on CLARK with kAfter, and "D" gives kEof.
int TDbfTable::Seek(std::string_view key)
{
    Commit();
    if (!tag_)
        ThrowKitError(kit::kTagName, "A seek needs a selected tag", dataPath_.native());
    const std::string wanted(key.substr(0, static_cast<size_t>(tag_->KeyLength())));
    const std::optional<TIndexEntry> found =
        tag_->IsDescending() ? tag_->LastAtOrBelow(wanted) : tag_->LowerBound(wanted);
    StandOn(found, false);
    if (!found)
        return kit::kEof;
    return found->key.starts_with(wanted) ? kit::kSuccess : kit::kAfter;
}

// The place of the current record as a fraction from 0 to 1, mirrored for a descending tag.
// Without a tag, record 6 of 11 is at 5 / 10 = 0.5.
double TDbfTable::Position()
{
    Commit();
    if (eof_)
        return 1.0;
    if (record_ == 0)
        return 0.0;
    if (tag_) {
        const double fraction = tag_->Fraction(*EntryOfCurrent());
        return tag_->IsDescending() ? 1.0 - fraction : fraction;
    }
    return count_ <= 1 ? 0.0 : static_cast<double>(record_ - 1) / static_cast<double>(count_ - 1);
}

void TDbfTable::SetPosition(double position)
{
    Commit();
    position = std::clamp(position, 0.0, 1.0);
    if (tag_) {
        StandOn(tag_->AtFraction(tag_->IsDescending() ? 1.0 - position : position), false);
    } else if (count_ == 0) {
        // Taken apart from the case below, where count_ - 1 would wrap for an empty table.
        PositionAtEof();
    } else {
        // The reverse of Position: in a table of 11, 0.5 gives 1 + 5 = record 6. The clamp above
        // keeps the result within the table.
        Load(1 + static_cast<uint32_t>(std::lround(position * (count_ - 1))));
    }
}

// Nothing reaches the file yet and count_ stays as it is; Commit does both. changed_ is set at
// once so that a record left blank is written too.
void TDbfTable::AppendBlank()
{
    Commit();
    if (options_.readOnly)
        ThrowKitError(kit::kWrite, "The table is open for reading only", dataPath_.native());
    if (count_ == UINT32_MAX)
        ThrowKitError(kit::kWrite, "The table is full", dataPath_.native());
    record_ = count_ + 1;
    buffer_.assign(recordLength_, ' ');
    stored_ = buffer_;
    appending_ = changed_ = true;
    bof_ = eof_ = false;
}

// Sets the mark in the buffer; the record stays in the file until Pack. A mark already there
// leaves changed_ alone and so causes no write.
void TDbfTable::Delete()
{
    if (record_ >= 1 && record_ <= RecordCount() && buffer_[0] != kDeletedMark)
        buffer_[0] = kDeletedMark, changed_ = true;
}

void TDbfTable::Recall()
{
    if (record_ >= 1 && record_ <= RecordCount() && buffer_[0] != ' ')
        buffer_[0] = ' ', changed_ = true;
}

bool TDbfTable::IsDeleted() const
{
    return buffer_[0] == kDeletedMark;
}

// Shows the buffer with changes not yet committed. The view points into buffer_, so a move or an
// assignment may change what it shows.
std::string_view TDbfTable::FieldBytes(int column) const
{
    return TBufferView(fields_, buffer_, record_).FieldBytes(column);
}

// Puts the text at the left of the column and fills the rest with blanks, whatever the type, so a
// caller that wants a number right-aligned must pass it that way. Index entries follow at Commit.
void TDbfTable::Assign(int column, std::string_view text)
{
    if (record_ < 1 || record_ > RecordCount())
        ThrowKitError(kit::kNoRecord, "There is no current record to change", dataPath_.native());
    if (options_.readOnly)
        ThrowKitError(kit::kWrite, "The table is open for reading only", dataPath_.native());
    const TFieldInfo& field = fields_.at(static_cast<size_t>(column));
    const std::string_view cut = CutToBytes(text, static_cast<size_t>(field.width));
    char* at = buffer_.data() + field.offset;
    std::memset(at, ' ', static_cast<size_t>(field.width));
    std::memcpy(at, cut.data(), cut.size());
    changed_ = true;
}

// Gives 0 for a blank column, which stands for no memo.
uint64_t TDbfTable::MemoBlock(int column) const
{
    const std::string_view digits = Trim(FieldBytes(column));
    if (digits.empty())
        return 0;
    if (!std::ranges::all_of(digits, IsAsciiDigit))
        ThrowKitError(kit::kMemoCorrupt, "A memo column holds no block number", dataPath_.native());
    return static_cast<uint64_t>(ParseLong(digits));
}

std::optional<TMemoLocation> TDbfTable::MemoLocation(int column)
{
    if (fields_.at(static_cast<size_t>(column)).type != 'M' || !memo_)
        return std::nullopt;
    // A location is read from the file, by this table or by a stream of its own.
    WritePendingMemos();
    const uint64_t block = MemoBlock(column);
    if (block == 0)
        return std::nullopt;
    // With blocks of 64, block 9 starts at byte 576 and its text at 584.
    const uint64_t offset = block * blockSize_;
    char header[kMemoEntryHeader];
    const uint64_t size = memo_->Size();
    if (offset < kMemoHeader || memo_->ReadAt(offset, header) < sizeof header)
        ThrowKitError(kit::kMemoCorrupt, "A memo lies outside the memo file", memo_->GetPath().native());
    const uint64_t length = LoadBig<uint32_t>(header + 4);
    // The entry's header was read in full, so the file reaches past it and the subtraction does
    // not wrap.
    if (length > size - offset - kMemoEntryHeader)
        ThrowKitError(kit::kMemoCorrupt, "A memo runs past the end of the memo file", memo_->GetPath().native());
    return TMemoLocation{memo_->GetPath(), offset + kMemoEntryHeader, length};
}

// A column that is not a memo gives its own text without trailing blanks; a memo column without a
// memo gives an empty string.
std::string TDbfTable::MemoText(int column)
{
    const std::optional<TMemoLocation> location = MemoLocation(column);
    if (!location)
        return fields_.at(static_cast<size_t>(column)).type == 'M' ? "" : std::string(TrimRight(FieldBytes(column)));
    std::string bytes(location->length, '\0');
    if (memo_->ReadAt(location->offset, bytes) < bytes.size())
        ThrowKitError(kit::kMemoCorrupt, "A memo is cut short", memo_->GetPath().native());
    return bytes;
}

// Takes fresh blocks at the end and queues the bytes. A changed memo thus gets a new place, and
// its former blocks stay unused until CompressMemo. From next block 8, a text of 100 bytes takes
// two blocks and leaves 10.
uint64_t TDbfTable::WriteMemo(std::string_view bytes)
{
    const uint64_t block = nextBlock_;
    if (bytes.size() > UINT32_MAX - kMemoEntryHeader)
        ThrowKitError(kit::kMemoWrite, "A memo is too large", memo_->GetPath().native());
    const std::string entry = MemoEntry(bytes, blockSize_);
    const uint64_t blocks = entry.size() / blockSize_;
    if (block + blocks > UINT32_MAX)
        ThrowKitError(kit::kMemoWrite, "The memo file is full", memo_->GetPath().native());
    // The queue is written in one piece from pendingMemoAt_, so it must stay one unbroken run; an
    // entry that would not follow directly sends the queue out first.
    if (!pendingMemos_.empty() && pendingMemoAt_ + pendingMemos_.size() != block * blockSize_)
        WritePendingMemos();
    if (pendingMemos_.empty())
        pendingMemoAt_ = block * blockSize_;
    pendingMemos_ += entry;
    nextBlock_ = block + blocks;
    return block;
}

void TDbfTable::WritePendingMemos()
{
    if (pendingMemos_.empty() || !memo_)
        return;
    // Blocks past the header's count are free to the next writer: the entries go out first, the count after them.
    memo_->WriteAt(pendingMemoAt_, pendingMemos_);
    // Cleared after the write, so the entries are still queued if it throws.
    pendingMemos_.clear();
    char next[4];
    StoreBig<uint32_t>(next, static_cast<uint32_t>(nextBlock_));
    memo_->WriteAt(0, std::string_view(next, sizeof next));
}

void TDbfTable::AssignMemo(int column, std::string_view bytes)
{
    const TFieldInfo& field = fields_.at(static_cast<size_t>(column));
    if (field.type != 'M' || !memo_) {
        Assign(column, bytes);
        return;
    }
    // Checked here as well as in Assign, so that no blocks are taken when there is no record to
    // name them.
    if (record_ < 1 || record_ > RecordCount())
        ThrowKitError(kit::kNoRecord, "There is no current record to change", dataPath_.native());
    // An empty text takes no block and blanks the column.
    const uint64_t block = bytes.empty() ? 0 : WriteMemo(bytes);
    Assign(column, block == 0 ? std::string() : Format("%*llu", kMemoWidth, static_cast<unsigned long long>(block)));
}

std::vector<TTagDef> TDbfTable::TagDefinitions() const
{
    return index_ ? index_->Definitions() : std::vector<TTagDef>{};
}

TCdxTag* TDbfTable::FindTag(std::string_view name) const
{
    return index_ ? index_->FindTag(name) : nullptr;
}

std::string TDbfTable::CurrentKey() const
{
    if (!tag_ || record_ < 1 || record_ > RecordCount())
        return {};
    // Standing on an entry of the tag, with the row unchanged since: the key is the one the tag holds.
    if (standing_ && standing_->record == record_ && !changed_)
        return standing_->key;
    // Evaluated on the buffer, changes not yet committed included, unlike EntryOfCurrent.
    return tag_->KeyExpression().Key(*this);
}

void TDbfTable::WriteCount(uint32_t count)
{
    char bytes[4];
    StoreLittle<uint32_t>(bytes, count);
    data_.WriteAt(4, std::string_view(bytes, sizeof bytes));
}

// Writes the current record if it has changed and brings the tags in line. Keys are worked out and
// checked first, then the memos, the record and the tags are written.
int TDbfTable::Commit()
{
    if (!changed_)
        return kit::kSuccess;
    // A tag's key for the record before and after the change; no value means that the record has
    // no entry in the tag.
    struct TChange {
        TCdxTag* tag;
        std::optional<std::string> before;
        std::optional<std::string> after;
    };
    std::vector<TChange> changes;
    const TBufferView now(fields_, buffer_, record_);
    const TBufferView before(fields_, stored_, record_);
    // Puts back the record as it was loaded. A record being appended disappears, and the table
    // stands at end of file.
    const auto discard = [this] {
        buffer_ = stored_;
        changed_ = false;
        if (appending_) {
            appending_ = false;
            PositionAtEof();
        }
    };
    // Every tag is checked before anything is written, so a key refused by a later tag leaves the
    // file and the earlier tags as they were.
    if (index_) {
        for (auto& tag : index_->Tags()) {
            TChange change{tag.get(), appending_ ? std::nullopt : tag->KeyOf(before), tag->KeyOf(now)};
            // An unchanged key is not looked up, as it brings no new duplicate.
            if (change.after && change.after != change.before && tag->UniqueMode() != 0) {
                const uint32_t other = tag->FindKey(*change.after);
                if (other != 0 && other != record_) {
                    // The modes differ in their answer to a duplicate: kUnique drops the change
                    // and returns a code, kDuplicate drops it and throws, and any other nonzero
                    // mode saves the record but leaves it out of this tag.
                    if (tag->UniqueMode() == kit::kUnique) {
                        discard();
                        return kit::kUnique;
                    }
                    if (tag->UniqueMode() == kit::kDuplicate) {
                        discard();
                        ThrowKitError(kit::kDuplicate, Concat("A key is already in unique tag ", tag->Name()),
                                      dataPath_.native());
                    }
                    change.after.reset();
                }
            }
            if (change.before != change.after)
                changes.push_back(std::move(change));
        }
    }
    // If the program stops between the table's change and the index's, the mark makes the next
    // writable open rebuild the tags. When no key changes, it is not needed.
    if (index_ && !changes.empty())
        index_->MarkUnclean();
    WritePendingMemos();
    // The block read ahead may hold the old bytes of this record.
    ForgetReadAhead();
    if (appending_) {
        // The new record overwrites the old end mark and brings its own. The count follows, so
        // that it does not cover a record not yet written.
        data_.WriteAt(RecordOffset(record_), buffer_ + kFileEnd);
        WriteCount(count_ + 1);
        ++count_;
        appending_ = false;
    } else {
        data_.WriteAt(RecordOffset(record_), buffer_);
    }
    // `before` looks at stored_, so its keys had to be taken as strings before this line.
    stored_ = buffer_;
    changed_ = false;
    // The entry stood on may be the one removed below.
    if (!changes.empty())
        standing_.reset();
    for (const TChange& change : changes) {
        if (change.before)
            change.tag->Remove({*change.before, record_});
        if (change.after)
            change.tag->Insert({*change.after, record_});
    }
    return kit::kSuccess;
}

void TDbfTable::Flush()
{
    Commit();
    // Commit returns early when nothing has changed, yet memos can still be queued, for instance
    // after a refused key dropped the change that named them.
    WritePendingMemos();
    if (index_)
        index_->Flush();
}

void TDbfTable::Sync()
{
    Flush();
    data_.Sync();
    if (memo_)
        memo_->Sync();
    if (index_)
        index_->Sync();
}

// Reads the file and not the buffer, so callers commit first; the current position does not move.
// The views point into a reused chunk and hold only during the call to `visit`.
void TDbfTable::ForEachRecord(const std::function<void(const TRecordView&)>& visit)
{
    // Records of 100 bytes go 2621 to a chunk. A table of 6000 is then read from records 1, 2622
    // and 5243, the last time 758 records.
    const uint32_t perChunk = std::max<uint32_t>(1, static_cast<uint32_t>(kChunkBytes / recordLength_));
    std::string chunk;
    for (uint32_t first = 1; first <= count_; first += perChunk) {
        const uint32_t records = std::min(perChunk, count_ - first + 1);
        chunk.resize(size_t{records} * recordLength_);
        if (data_.ReadAt(RecordOffset(first), chunk) < chunk.size())
            Damaged(dataPath_, "a record is cut short");
        for (uint32_t i = 0; i < records; ++i)
            visit(TBufferView(fields_, std::string_view(chunk).substr(size_t{i} * recordLength_, recordLength_),
                              first + i));
        // Leaves before `first` is raised past the last record, where it could wrap for a table
        // near the 32-bit limit and start over.
        if (count_ - first + 1 <= perChunk)
            break;
    }
}

// Replaces the whole set of tags; an empty list removes the index file.
void TDbfTable::CreateIndex(const std::vector<TTagDef>& tags)
{
    Commit();
    const std::string selected = tag_ ? tag_->Name() : "";
    // tag_ points into index_, so it is cleared before the index closes. The tag is found again by
    // name at the end.
    tag_ = nullptr;
    standing_.reset();
    index_.reset();
    const Path indexPath = WithExtension(dataPath_, ".CDX");
    if (tags.empty()) {
        RemoveFile(indexPath);
    } else {
        TCdxIndex::Build(indexPath, tags, fields_, [this](const auto& visit) { ForEachRecord(visit); });
    }
    if (static_cast<bool>(header_[kProductionIndexAt]) != !tags.empty()) {
        header_[kProductionIndexAt] = tags.empty() ? 0 : 1;
        data_.WriteAt(kProductionIndexAt, std::string_view(&header_[kProductionIndexAt], 1));
    }
    // The new index is opened even when the options say to leave indexes closed; the option is
    // restored for later opens.
    const bool open = options_.openIndex;
    options_.openIndex = true;
    ReopenIndex();
    options_.openIndex = open;
    if (!selected.empty())
        tag_ = FindTag(selected);
}

void TDbfTable::Reindex()
{
    // Definitions returns a list of its own, which outlives the index that CreateIndex closes.
    if (index_)
        CreateIndex(index_->Definitions());
}

// Copies the records that `keep` accepts to a new file and puts it in the table's place. Records
// are renumbered: when record 2 of 4 goes, 3 and 4 become 2 and 3. Afterwards no record is current
// and no tag selected.
void TDbfTable::Rewrite(const std::function<bool(uint32_t, bool)>& keep)
{
    Commit();
    const Path packing = Concat(dataPath_.native(), ".packing");
    uint32_t kept = 0;
    {
        TFile file(packing, TFile::Mode::Create);
        TChunkedWriter out(file);
        out.Add(header_);
        ForEachRecord([&](const TRecordView& record) {
            if (!keep(record.RecordNumber(), record.IsDeleted()))
                return;
            // Steps back from the first column to the start of the record, so that the deletion
            // mark is copied too.
            const char* start = record.FieldBytes(0).data() - fields_[0].offset;
            out.Add(std::string_view(start, recordLength_));
            ++kept;
        });
        out.Add(std::string_view(&kFileEnd, 1));
        out.Spill();
        char countBytes[4];
        StoreLittle<uint32_t>(countBytes, kept);
        // The header was copied with the old count, as the number kept is known just now.
        file.WriteAt(4, std::string_view(countBytes, sizeof countBytes));
        // The new file must be on the disk before the rename gives it the table's name.
        file.Sync();
    }
    const bool indexed = index_ != nullptr;
    index_.reset();
    tag_ = nullptr;
    // The records move: until the index is made again, it must not be trusted.
    if (indexed)
        TCdxIndex::MarkUnclean(WithExtension(dataPath_, ".CDX"));
    data_ = TFile();
    ForgetReadAhead();
    RenameFile(packing, dataPath_);
    SyncDirectory(dataPath_.parent_path());
    OpenFiles();
    Reindex();
}

void TDbfTable::Pack()
{
    Rewrite([](uint32_t, bool deleted) { return !deleted; });
}

// Drops the records from first to last, both included: 3 to 5 out of 10 leaves 7.
void TDbfTable::Zap(uint32_t first, uint32_t last)
{
    Rewrite([first, last](uint32_t record, bool) { return record < first || record > last; });
}

// Copies the memos still named by a record to a new memo file and the records, with their new
// block numbers, to a new data file. Records keep their numbers, so the index is reopened and not
// rebuilt.
void TDbfTable::CompressMemo()
{
    Flush();
    if (!memo_ || options_.readOnly)
        return;
    const std::string selected = tag_ ? tag_->Name() : "";
    const Path memoPath = memo_->GetPath();
    const Path newData = Concat(dataPath_.native(), ".new");
    const Path newMemo = Concat(memoPath.native(), ".new");
    {
        TFile data(newData, TFile::Mode::Create);
        TFile memo(newMemo, TFile::Mode::Create);
        uint64_t next = kMemoHeader / kMemoBlockSize;
        std::string header = header_;
        StoreLittle<uint32_t>(header.data() + 4, count_);
        TChunkedWriter out(data);
        out.Add(header);
        for (uint32_t record = 1; record <= count_; ++record) {
            // MemoText works on the current record. Its buffer is patched below without setting
            // changed_, so no Commit writes the new block numbers into the old file.
            Load(record);
            for (size_t column = 0; column < fields_.size(); ++column) {
                if (fields_[column].type != 'M')
                    continue;
                const std::string bytes = MemoText(static_cast<int>(column));
                std::string number;
                if (!bytes.empty()) {
                    const std::string entry = MemoEntry(bytes, kMemoBlockSize);
                    memo.WriteAt(next * kMemoBlockSize, entry);
                    number = Format("%*llu", kMemoWidth, static_cast<unsigned long long>(next));
                    next += entry.size() / kMemoBlockSize;
                }
                std::memcpy(buffer_.data() + fields_[column].offset, PadRight(number, kMemoWidth).data(), kMemoWidth);
            }
            out.Add(buffer_);
        }
        out.Add(std::string_view(&kFileEnd, 1));
        out.Spill();
        memo.WriteAt(0, MemoFileHeader(next));
        // Both files must be complete on the disk before the marker exists, because Recover takes
        // it as leave to put them in place.
        data.Sync();
        memo.Sync();
    }
    // The marker makes the two renames one step: after a kill, the next open finishes them.
    const Path marker = WithExtension(dataPath_, ".SWP");
    TFile(marker, TFile::Mode::Create).Sync();
    // Makes the marker's directory entry lasting before the first rename.
    SyncDirectory(dataPath_.parent_path());
    index_.reset();
    tag_ = nullptr;
    memo_.reset();
    data_ = TFile();
    ForgetReadAhead();
    RenameFile(newData, dataPath_);
    RenameFile(newMemo, memoPath);
    // Removed after both renames; earlier, a stop between them would leave new records with old
    // memos.
    RemoveFile(marker);
    SyncDirectory(dataPath_.parent_path());
    OpenFiles();
    if (!selected.empty())
        tag_ = FindTag(selected);
}

} // namespace quillet
