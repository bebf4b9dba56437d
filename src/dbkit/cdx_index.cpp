/*
 * Keeps sorted keys with their record numbers in page-based trees, several tags to one file. A
 * directory tree at the front maps each tag's name to its header, and the header points to the
 * root of the tag's own tree. `Find` walks down from the root and notes the path; `Insert` and
 * `Remove` change the leaf and climb that path through `Rise` or `Unlink` to keep the parents
 * true. Pages and their decoded nodes share one cache, and `WritePage` marks the file unclean
 * before the first change until `Flush` has written everything. `Build` makes a whole file at once
 * instead.
 */
#include "dbkit/cdx_index.h"

#include "dbkit/kit_error.h"
#include "platform/bytes.h"
#include "platform/text.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <numeric>

namespace quillet {
namespace {

// A tag's header takes two pages.
constexpr uint32_t kHeaderSize = 2 * kIndexPageSize;
// Byte places within a header. The free list and the unclean mark are used only in the header at
// offset 0, on behalf of the whole file; the other places are filled for each tag.
constexpr size_t kRootAt = 0;
constexpr size_t kFreeListAt = 4;
constexpr size_t kKeyLengthAt = 12;
constexpr size_t kOptionsAt = 14;
constexpr size_t kSignatureAt = 15;
constexpr size_t kUniqueModeAt = 16;
constexpr size_t kUncleanAt = 18;
constexpr size_t kDescendingAt = 502;
constexpr size_t kFilterLengthAt = 506;
constexpr size_t kKeyExpressionLengthAt = 510;
constexpr size_t kExpressionsAt = 512;

constexpr uint8_t kOptionsCompact = 0x60;
// Opening compares the directory's options byte for equality with this value, so the directory can
// carry neither the unique nor the filter bit.
constexpr uint8_t kOptionsDirectory = 0xE0;
constexpr uint8_t kOptionUnique = 0x01;
constexpr uint8_t kOptionFilter = 0x08;

// Counts of shared bytes and blanks go into `uint8_t`, and each count mask takes one byte of a
// leaf; a key length up to 240 keeps both within a byte.
constexpr int kMaxKeyLength = 240;
constexpr int kTagNameLength = 10;
// Attribute, entry count and the two neighbour links fill the first 12 bytes of each node page. A
// leaf adds 12 more that describe its packing.
constexpr size_t kNodeHeader = 12;
constexpr size_t kLeafHeader = 24;
constexpr uint16_t kAttributeRoot = 1;
constexpr uint16_t kAttributeLeaf = 2;
// Bounds the way down, so that damaged links which lead in a circle end in an error and not in an
// endless loop.
constexpr int kMaxDepth = 32;
// Bounds the walk along neighbour links in the same way; here running out counts as finding
// nothing.
constexpr int kMaxNeighbourSteps = 64;
constexpr int32_t kNone = -1;
/// What the decoded forms of the pages used last may take.
constexpr size_t kDecodedBudget = 3 << 20;

[[noreturn]] void Corrupt(const Path& path, std::string_view what)
{
    ThrowKitError(kit::kIndexCorrupt, Concat("The index is damaged (", what, ")"), path.native());
}

std::string TagKey(std::string_view name)
{
    // Names are cut to ten characters, upper-cased and padded, because all keys of one tree need
    // the same length.
    return PadRight(ToUpper(name.substr(0, kTagNameLength)), kTagNameLength);
}

/// How a leaf packs its entries: record number, shared prefix and trailing blanks in `bytes` bytes each.
struct TLeafLayout {
    // The width of each of the two counts, so an entry takes `recordBits` plus twice this many
    // bits.
    int countBits = 0;
    int recordBits = 0;
    int bytes = 0;
    size_t dataSize = 0;
    /// For each entry when worked out from the entries: the prefix it shares with the one before and its blanks.
    std::vector<std::pair<uint8_t, uint8_t>> counts;

    size_t Size(size_t count) const { return kLeafHeader + count * static_cast<size_t>(bytes) + dataSize; }
};

constexpr size_t kWord = sizeof(uint64_t);

uint64_t LoadWord(const char* at)
{
    uint64_t word;
    // Copying works at any address; reading through a cast pointer would need an aligned one.
    std::memcpy(&word, at, kWord);
    return word;
}

size_t TrailingBlanks(std::string_view key)
{
    constexpr uint64_t kBlanks = 0x2020202020202020;
    size_t end = key.size();
    // Takes off eight blanks at a time, then single ones. For "AB" and 9 blanks `end` goes from 11
    // to 3 and then to 2, which gives 9.
    while (end >= kWord && LoadWord(key.data() + end - kWord) == kBlanks)
        end -= kWord;
    while (end > 0 && key[end - 1] == ' ')
        --end;
    return key.size() - end;
}

/// Compares a word at a time; the lowest differing bit of the two words marks the first differing byte.
size_t SharedPrefix(std::string_view a, std::string_view b, size_t limit)
{
    const size_t length = std::min({limit, a.size(), b.size()});
    size_t i = 0;
    for (; i + kWord <= length; i += kWord) {
        if (const uint64_t differ = LoadWord(a.data() + i) ^ LoadWord(b.data() + i); differ != 0) {
            // The first byte in memory is the lowest of the word on a little-endian machine and
            // the highest on a big-endian one, hence the two ways to count. On the former, a
            // lowest differing bit of 26 means byte 3.
            const int bit =
                std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ);
            return i + static_cast<size_t>(bit) / 8;
        }
    }
    while (i < length && a[i] == b[i])
        ++i;
    return i;
}

/// What a key shares with the one before it and its trailing blanks, as a leaf packs them.
std::pair<size_t, size_t> PackedCounts(std::string_view previous, std::string_view key)
{
    const size_t trail = TrailingBlanks(key);
    // The prefix may not reach into the trailing blanks, or they would be counted twice and the
    // stored length would go below zero. For "AB" padded to 5 after the same key the trail is 3
    // and the prefix 2, so nothing is stored: repeated keys cost only their packed entry.
    return {SharedPrefix(previous, key, key.size() - trail), trail};
}

/// The bytes of a key that a leaf stores after the one before it.
size_t StoredBytes(std::string_view previous, std::string_view key)
{
    const auto [shared, trail] = PackedCounts(previous, key);
    return key.size() - trail - shared;
}

TLeafLayout LayoutFor(int keyLength, uint32_t highest, size_t dataSize)
{
    TLeafLayout layout;
    layout.countBits = std::bit_width(static_cast<unsigned>(keyLength));
    layout.dataSize = dataSize;
    // Whole bytes are used, at least three, and the bits left over go to the record number. Keys
    // of length 10 need 4 bits for each count: with a highest record of 1000 (10 bits) that makes
    // 18 bits, so 3 bytes and 16 record bits. A highest record of 70000 (17 bits) makes 25 bits,
    // so 4 bytes and 24 record bits.
    const int needed = std::bit_width(std::max<uint32_t>(highest, 1)) + 2 * layout.countBits;
    layout.bytes = std::max((needed + 7) / 8, 3);
    layout.recordBits = layout.bytes * 8 - 2 * layout.countBits;
    return layout;
}

template <class Entries>
TLeafLayout LeafLayout(const Entries& entries, int keyLength)
{
    uint32_t highest = 1;
    size_t dataSize = 0;
    std::vector<std::pair<uint8_t, uint8_t>> counts;
    counts.reserve(entries.size());
    // The first key of a page is measured against an empty one and so is stored whole but for its
    // blanks: each page can be decoded without its neighbour.
    std::string_view previous;
    for (const auto entry : entries) {
        highest = std::max(highest, entry.record);
        const auto [shared, trail] = PackedCounts(previous, entry.key);
        dataSize += entry.key.size() - trail - shared;
        counts.emplace_back(static_cast<uint8_t>(shared), static_cast<uint8_t>(trail));
        previous = entry.key;
    }
    TLeafLayout layout = LayoutFor(keyLength, highest, dataSize);
    layout.counts = std::move(counts);
    return layout;
}

} // namespace

/// The entries of one node, their keys side by side in one buffer. All keys of a list have one length.
class TEntryList {
public:
    // A view into the list's buffer, good only until the list changes. Converting it to
    // `TIndexEntry` makes a copy that outlives such a change.
    struct TRef {
        std::string_view key;
        uint32_t record;

        operator TIndexEntry() const { return {std::string(key), record}; }
        bool operator==(const TIndexEntry& other) const { return key == other.key && record == other.record; }
        bool operator<(const TIndexEntry& other) const
        {
            // Entries are ordered by key and then by record number, the order that `Find` relies
            // on with `Bound::Exact`.
            const int order = key.compare(other.key);
            return order < 0 || (order == 0 && record < other.record);
        }
    };

    class TIterator {
    public:
        TIterator(const TEntryList& list, size_t at) : list_(&list), at_(at) {}
        TRef operator*() const { return (*list_)[at_]; }
        TIterator& operator++() { return ++at_, *this; }
        bool operator!=(const TIterator& other) const { return at_ != other.at_; }

    private:
        const TEntryList* list_;
        size_t at_;
    };

    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // Key `i` starts at `i * length_`: with keys of length 10, key 2 covers bytes 20 to 29.
    TRef operator[](size_t i) const { return {std::string_view(keys_).substr(i * length_, length_), records_[i]}; }
    TRef back() const { return (*this)[size() - 1]; }
    TIterator begin() const { return {*this, 0}; }
    TIterator end() const { return {*this, size()}; }

    void insert(size_t i, TRef entry)
    {
        // The length is checked before anything is changed, so a refused key leaves the list as it
        // was.
        Adopt(entry.key);
        keys_.insert(i * length_, entry.key);
        records_.insert(records_.begin() + static_cast<ptrdiff_t>(i), entry.record);
    }
    void insert(size_t i, const TIndexEntry& entry) { insert(i, TRef{entry.key, entry.record}); }
    void push_back(TRef entry)
    {
        Adopt(entry.key);
        keys_.append(entry.key);
        records_.push_back(entry.record);
    }
    void push_back(const TIndexEntry& entry) { push_back(TRef{entry.key, entry.record}); }
    void reserve(size_t count, size_t length)
    {
        // The length is a parameter because an empty list does not know its own until the first
        // key arrives.
        keys_.reserve(count * length);
        records_.reserve(count);
    }
    void pop_back() { resize(size() - 1); }
    void erase(size_t i)
    {
        keys_.erase(i * length_, length_);
        records_.erase(records_.begin() + static_cast<ptrdiff_t>(i));
    }
    void set(size_t i, TRef entry)
    {
        // The new key must have the list's length, which is not checked here: another length would
        // shift the keys after it.
        keys_.replace(i * length_, length_, entry.key);
        records_[i] = entry.record;
    }
    void resize(size_t count)
    {
        // Meant for cutting the list short; a larger count would add keys of zero bytes.
        keys_.resize(count * length_);
        records_.resize(count);
    }
    /// The entries from `from` on.
    TEntryList Tail(size_t from) const
    {
        TEntryList tail;
        // The length is handed on as well, since the tail finds its keys by it.
        tail.length_ = length_;
        tail.keys_ = keys_.substr(from * length_);
        tail.records_.assign(records_.begin() + static_cast<ptrdiff_t>(from), records_.end());
        return tail;
    }
    // Counts what is allocated and not what is used, as the result goes into the budget for
    // decoded pages.
    size_t Bytes() const { return keys_.capacity() + records_.capacity() * sizeof(uint32_t); }

private:
    void Adopt(std::string_view key)
    {
        // The first key sets the length for the list, and a list that has become empty takes a new
        // one.
        if (empty())
            length_ = key.size();
        else if (key.size() != length_)
            throw std::logic_error("index keys of different lengths");
    }

    size_t length_ = 0;
    std::string keys_;
    std::vector<uint32_t> records_;
};

// A page in decoded form. In an inner node `children` runs parallel to `entries`, and entry `i`
// repeats the last entry of the page that child `i` points to. Whoever changes the end of a page
// must therefore correct its parent too, which is the work of `Rise`.
struct TCdxTag::TNode {
    uint32_t offset = 0;
    bool leaf = true;
    bool root = false;
    // Offsets of the neighbours on the same level, `kNone` at either end. Reading in order follows
    // them without going back through the parents.
    int32_t left = kNone;
    int32_t right = kNone;
    TEntryList entries;
    std::vector<uint32_t> children;
    /// For a leaf just stored, how it packed its entries: an insert then works out the next packing from the two
    /// neighbours alone. Any other change of the entries leaves `packed` false.
    bool packed = false;
    // Means something only while `packed` is set and there is one pair for each entry; `dataSize`
    // and `highest` then match the entries too.
    std::vector<std::pair<uint8_t, uint8_t>> counts;
    size_t dataSize = 0;
    uint32_t highest = 1;
};

namespace {

using TNode = TCdxTag::TNode;

/// What a decoded node takes in memory.
size_t NodeBytes(const TNode& node)
{
    return sizeof node + node.children.capacity() * sizeof(uint32_t) + node.entries.Bytes() +
           node.counts.capacity() * sizeof(node.counts[0]);
}

/// Inserts an entry into a packed leaf and brings its packing up to date: the entry's counts against the one
/// before it, and those of the entry after it, which now follows the new one.
void InsertPacked(TNode& node, size_t at, const TIndexEntry& entry)
{
    const auto stored = [](std::string_view key, std::pair<size_t, size_t> counts) {
        return key.size() - counts.second - counts.first;
    };
    // This view points into the node's own buffer, so the counts against it have to be worked out
    // before the insert, which may move the buffer.
    const std::string_view previous = at > 0 ? node.entries[at - 1].key : std::string_view();
    const bool hasNext = at < node.entries.size();
    // The next entry's stored bytes are taken out and counted anew below, because its prefix now
    // refers to the new key. With AAAA and AACC the data takes 4 + 2 bytes. Putting AACB between
    // them gives 6 - 2 + 2 + 1 = 7, as AACC then shares three bytes and not two.
    if (hasNext)
        node.dataSize -= stored(node.entries[at].key, node.counts[at]);
    const auto counts = PackedCounts(previous, entry.key);
    node.dataSize += stored(entry.key, counts);
    node.entries.insert(at, entry);
    node.counts.insert(node.counts.begin() + static_cast<ptrdiff_t>(at),
                       {static_cast<uint8_t>(counts.first), static_cast<uint8_t>(counts.second)});
    if (hasNext) {
        const std::string_view next = node.entries[at + 1].key;
        const auto after = PackedCounts(entry.key, next);
        node.dataSize += stored(next, after);
        node.counts[at + 1] = {static_cast<uint8_t>(after.first), static_cast<uint8_t>(after.second)};
    }
    node.highest = std::max(node.highest, entry.record);
}

/// Writes the node into the page; a leaf is packed by `layout` when the caller has worked it out already.
void EncodeNode(const TNode& node, int keyLength, TIndexPage& page, const TLeafLayout* known = nullptr)
{
    // Clearing first leaves zeros in the gap between the packed entries and the keys, and no
    // remains of what the page held before.
    page.fill(0);
    char* p = page.data();
    StoreLittle<uint16_t>(p,
                          static_cast<uint16_t>((node.root ? kAttributeRoot : 0) | (node.leaf ? kAttributeLeaf : 0)));
    StoreLittle<uint16_t>(p + 2, static_cast<uint16_t>(node.entries.size()));
    StoreLittle<int32_t>(p + 4, node.left);
    StoreLittle<int32_t>(p + 8, node.right);
    const auto length = static_cast<size_t>(keyLength);
    // Inner entries have a fixed size: the whole key, the record number and the child's offset.
    // These two numbers are big-endian, unlike those of the page header, and `Find` reads them in
    // the same places.
    if (!node.leaf) {
        char* at = p + kNodeHeader;
        for (size_t i = 0; i < node.entries.size(); ++i, at += length + 8) {
            std::memcpy(at, node.entries[i].key.data(), length);
            StoreBig<uint32_t>(at + length, node.entries[i].record);
            StoreBig<uint32_t>(at + length + 4, node.children[i]);
        }
        return;
    }
    TLeafLayout computed;
    const TLeafLayout& layout = known ? *known : (computed = LeafLayout(node.entries, keyLength));
    const uint64_t recordMask = (uint64_t{1} << layout.recordBits) - 1;
    const uint64_t countMask = (uint64_t{1} << layout.countBits) - 1;
    // The free bytes of the page. The entries must fit, or this difference would wrap round and
    // the keys would overwrite the packed entries; nothing here checks it.
    StoreLittle<uint16_t>(p + 12, static_cast<uint16_t>(kIndexPageSize - layout.Size(node.entries.size())));
    StoreLittle<uint32_t>(p + 14, static_cast<uint32_t>(std::min<uint64_t>(recordMask, UINT32_MAX)));
    p[18] = static_cast<char>(countMask);
    p[19] = static_cast<char>(countMask);
    p[20] = static_cast<char>(layout.recordBits);
    p[21] = static_cast<char>(layout.countBits);
    p[22] = static_cast<char>(layout.countBits);
    p[23] = static_cast<char>(layout.bytes);
    // Packed entries grow upwards from the leaf header while key bytes grow downwards from the
    // page's end, so the first key lies last.
    size_t top = kIndexPageSize;
    const bool counted = layout.counts.size() == node.entries.size();
    std::string_view previous;
    char* at = p + kLeafHeader;
    for (size_t i = 0; i < node.entries.size(); ++i) {
        const TEntryList::TRef entry = node.entries[i];
        const auto [shared, trail] =
            counted ? std::pair<size_t, size_t>(layout.counts[i]) : PackedCounts(previous, entry.key);
        const size_t rest = entry.key.size() - trail - shared;
        top -= rest;
        std::memcpy(p + top, entry.key.data() + shared, rest);
        // From the low end: record number, shared prefix, blanks. With 16 record bits and 4 count
        // bits, record 5 with prefix 2 and trail 3 gives 0x320005, stored as the bytes 05 00 32.
        const uint64_t packed = entry.record | (uint64_t{shared} << layout.recordBits) |
                                (uint64_t{trail} << (layout.recordBits + layout.countBits));
        for (int b = 0; b < layout.bytes; ++b)
            at[b] = static_cast<char>(packed >> (8 * b));
        at += layout.bytes;
        previous = entry.key;
    }
}

TNode DecodeNode(const TIndexPage& page, uint32_t offset, int keyLength, const Path& path)
{
    const char* p = page.data();
    TNode node;
    node.offset = offset;
    const auto attribute = LoadLittle<uint16_t>(p);
    const size_t count = LoadLittle<uint16_t>(p + 2);
    node.root = attribute & kAttributeRoot;
    node.leaf = attribute & kAttributeLeaf;
    node.left = LoadLittle<int32_t>(p + 4);
    node.right = LoadLittle<int32_t>(p + 8);
    // Only the root and leaf bits are known, so 3 is the highest value that makes sense.
    if (attribute > 3)
        Corrupt(path, "a page of unknown kind");
    const auto length = static_cast<size_t>(keyLength);
    node.entries.reserve(std::min<size_t>(count, kIndexPageSize), length);
    if (!node.leaf) {
        // Checked before the loop, since the count comes from the file and would otherwise lead
        // the reads past the page.
        if (kNodeHeader + count * (length + 8) > kIndexPageSize)
            Corrupt(path, "an inner page holds too many keys");
        const char* at = p + kNodeHeader;
        for (size_t i = 0; i < count; ++i, at += length + 8) {
            node.entries.push_back(TEntryList::TRef{std::string_view(at, length), LoadBig<uint32_t>(at + length)});
            node.children.push_back(LoadBig<uint32_t>(at + length + 4));
        }
        return node;
    }
    const int recordBits = static_cast<uint8_t>(p[20]);
    const int sharedBits = static_cast<uint8_t>(p[21]);
    const int trailBits = static_cast<uint8_t>(p[22]);
    const int bytes = static_cast<uint8_t>(p[23]);
    // An entry is gathered in 64 bits and its record number in 32, so a wider layout cannot be
    // read. The last condition keeps the packed entries themselves within the page.
    if (bytes < 1 || bytes > 8 || recordBits + sharedBits + trailBits > bytes * 8 || recordBits > 32 ||
        kLeafHeader + count * static_cast<size_t>(bytes) > kIndexPageSize)
        Corrupt(path, "a leaf page has a wrong layout");
    size_t top = kIndexPageSize;
    const size_t bottom = kLeafHeader + count * static_cast<size_t>(bytes);
    // Each key starts as the one before it, so the shared prefix is already in place.
    std::string key(length, ' ');
    const char* at = p + kLeafHeader;
    for (size_t i = 0; i < count; ++i, at += bytes) {
        uint64_t packed = 0;
        for (int b = 0; b < bytes; ++b)
            packed |= uint64_t{static_cast<uint8_t>(at[b])} << (8 * b);
        const auto record = static_cast<uint32_t>(packed & ((uint64_t{1} << recordBits) - 1));
        const size_t shared = (packed >> recordBits) & ((uint64_t{1} << sharedBits) - 1);
        const size_t trail = (packed >> (recordBits + sharedBits)) & ((uint64_t{1} << trailBits) - 1);
        // Both counts come from the file; without this test the copy below could run past the end
        // of `key`.
        if (shared + trail > length)
            Corrupt(path, "a key is longer than the tag's keys");
        const size_t rest = length - shared - trail;
        // The key bytes, which come down from the page's end, may not run into the packed entries.
        if (top < bottom + rest)
            Corrupt(path, "the keys of a leaf overlap");
        top -= rest;
        // Only the middle part is in the page. With a key length of 7, "SMILE" after "SMITH" has
        // prefix 3 and trail 2: "LE" goes behind "SMI", and the blanks are filled in.
        std::memcpy(key.data() + shared, p + top, rest);
        std::fill(key.begin() + static_cast<ptrdiff_t>(shared + rest), key.end(), ' ');
        node.entries.push_back(TEntryList::TRef{key, record});
    }
    return node;
}

/// Pages as a bulk build lays them out, one after another.
class TPageWriter {
public:
    explicit TPageWriter(uint32_t start) : next_(start) {}
    uint32_t Reserve()
    {
        const uint32_t offset = next_;
        next_ += kIndexPageSize;
        // Growing the buffer may move it, so a pointer from `At` is good only until the next page
        // is reserved.
        pages_.resize(pages_.size() + kIndexPageSize, '\0');
        return offset;
    }
    // Offsets count from the start of the file but the buffer begins at `start`, hence the
    // difference.
    char* At(uint32_t offset, uint32_t start) { return pages_.data() + (offset - start); }
    std::string& Bytes() { return pages_; }

private:
    uint32_t next_;
    std::string pages_;
};

/// A built tree leaves room in its pages, so that the changes that follow a reindex do not split nearly every page
/// they touch.
constexpr size_t kBuiltLeafBytes = kIndexPageSize * 9 / 10;
constexpr size_t kBuiltInnerPercent = 80;

/// Lays sorted entries out as a tree from `start` on, and gives the root's offset.
uint32_t BuildTree(const std::vector<TIndexEntry>& entries, int keyLength, TPageWriter& writer, uint32_t start)
{
    std::vector<TNode> level;
    TNode node;
    uint32_t highest = 0;
    size_t dataSize = 0;
    for (const TIndexEntry& entry : entries) {
        // What this key would take behind the last key of the open leaf; in a new leaf it has
        // nothing to share.
        const size_t stored =
            StoredBytes(node.entries.empty() ? std::string_view() : node.entries.back().key, entry.key);
        const uint32_t nextHighest = std::max(highest, entry.record);
        // The layout is tried with the entry included, because a higher record number can widen
        // the packed form of all entries in the leaf. The first entry of a leaf goes in without
        // this test.
        if (!node.entries.empty() &&
            LayoutFor(keyLength, nextHighest, dataSize + stored).Size(node.entries.size() + 1) > kBuiltLeafBytes) {
            level.push_back(std::move(node));
            node = TNode{};
            highest = entry.record;
            // The key opens a new leaf, so its size is counted again without the prefix it shared
            // in the old one.
            dataSize = StoredBytes("", entry.key);
        } else {
            highest = nextHighest;
            dataSize += stored;
        }
        node.entries.push_back(entry);
    }
    // Without any entries this is still one empty leaf, which becomes the root.
    level.push_back(std::move(node));
    // At least two children to a parent: with one, each level would be as large as the one below
    // and the loop would not end.
    const size_t innerCount = std::max<size_t>(2, (kIndexPageSize - kNodeHeader) / static_cast<size_t>(keyLength + 8) *
                                                      kBuiltInnerPercent / 100);
    for (;;) {
        // All pages of a level get their offsets before any is encoded, since each one holds the
        // offset of its right neighbour.
        for (TNode& page : level)
            page.offset = writer.Reserve();
        for (size_t i = 0; i < level.size(); ++i) {
            level[i].left = i > 0 ? static_cast<int32_t>(level[i - 1].offset) : kNone;
            level[i].right = i + 1 < level.size() ? static_cast<int32_t>(level[i + 1].offset) : kNone;
        }
        if (level.size() == 1)
            level[0].root = true;
        for (const TNode& page : level) {
            TIndexPage bytes;
            EncodeNode(page, keyLength, bytes);
            std::memcpy(writer.At(page.offset, start), bytes.data(), bytes.size());
        }
        if (level.size() == 1)
            return level[0].offset;
        std::vector<TNode> parents;
        TNode parent;
        parent.leaf = false;
        for (const TNode& child : level) {
            parent.entries.push_back(child.entries.back());
            parent.children.push_back(child.offset);
            // The child that is one too many is taken out again and opens the next parent. With
            // room for 3, seven children give parents of 3, 3 and 1.
            if (parent.entries.size() > innerCount) {
                parent.entries.pop_back();
                parent.children.pop_back();
                parents.push_back(std::move(parent));
                parent = TNode{};
                parent.leaf = false;
                parent.entries.push_back(child.entries.back());
                parent.children.push_back(child.offset);
            }
        }
        parents.push_back(std::move(parent));
        level = std::move(parents);
    }
}

void WriteHeader(char* header, uint32_t root, int keyLength, uint8_t options, int unique, bool descending,
                 std::string_view expression, std::string_view filter)
{
    StoreLittle<uint32_t>(header + kRootAt, root);
    StoreLittle<uint16_t>(header + kKeyLengthAt, static_cast<uint16_t>(keyLength));
    header[kOptionsAt] =
        static_cast<char>(options | (unique ? kOptionUnique : 0) | (filter.empty() ? 0 : kOptionFilter));
    header[kSignatureAt] = 1;
    StoreLittle<int16_t>(header + kUniqueModeAt, static_cast<int16_t>(unique));
    StoreLittle<uint16_t>(header + kDescendingAt, descending ? 1 : 0);
    // The lengths include a closing zero byte, except that a missing filter counts as 0. The key
    // expression "NAME" has length 5, so the filter starts at 512 + 5 = 517. The zero bytes are
    // not written here: the header must come in cleared.
    StoreLittle<uint16_t>(header + kFilterLengthAt, static_cast<uint16_t>(filter.empty() ? 0 : filter.size() + 1));
    StoreLittle<uint16_t>(header + kKeyExpressionLengthAt, static_cast<uint16_t>(expression.size() + 1));
    std::ranges::copy(expression, header + kExpressionsAt);
    std::ranges::copy(filter, header + kExpressionsAt + expression.size() + 1);
}

// Stands in for a record whose fields hold nothing but blanks. Opening an index evaluates each
// tag's key once against it, so an expression that cannot be evaluated throws there and not at a
// later change.
class TBlankRecord : public TRecordView {
public:
    explicit TBlankRecord(const std::vector<TFieldInfo>& fields)
    {
        for (const TFieldInfo& field : fields)
            blanks_.emplace_back(static_cast<size_t>(field.width), ' ');
    }
    std::string_view FieldBytes(int column) const override { return blanks_[static_cast<size_t>(column)]; }
    bool IsDeleted() const override { return false; }
    uint32_t RecordNumber() const override { return 0; }

private:
    std::vector<std::string> blanks_;
};

} // namespace

// The key length is read from the member `key_`, as the parameter has been moved from by then.
// Members are set up in the order of their declaration, so `key_` has to be declared before
// `keyLength_`.
TCdxTag::TCdxTag(TCdxIndex& index, uint32_t header, std::string name, TExpression key,
                 std::optional<TExpression> filter, bool descending, int unique)
    : index_(index),
      header_(header),
      name_(std::move(name)),
      key_(std::move(key)),
      filter_(std::move(filter)),
      descending_(descending),
      unique_(unique),
      keyLength_(key_.Width())
{
}

std::optional<std::string> TCdxTag::KeyOf(const TRecordView& record) const
{
    // No key means that the filter keeps the record out of this tag. `Build` applies the same
    // test, so both ways of filling a tag agree.
    if (filter_ && !filter_->IsTrue(record))
        return std::nullopt;
    return key_.Key(record);
}

std::shared_ptr<const TCdxTag::TNode> TCdxTag::Node(uint32_t offset) const
{
    // The offset may come from a damaged page, so it is checked before anything is looked up. The
    // shared pointer keeps the node alive for the caller even when the cache drops it.
    index_.CheckOffset(offset);
    if (auto decoded = index_.cache_.Decoded(offset))
        return std::static_pointer_cast<const TNode>(decoded);
    // Made as a changeable object: `TakeLeaf` may take it over once the cache has let it go.
    auto node = std::make_shared<TNode>(DecodeNode(index_.ReadPage(offset), offset, keyLength_, index_.GetPath()));
    index_.cache_.SetDecoded(offset, node, NodeBytes(*node));
    return node;
}

TCdxTag::TNode TCdxTag::Load(uint32_t offset) const
{
    // A copy of its own for a caller that wants to change the node; the one from `Node` is shared
    // with other readers.
    return *Node(offset);
}

TCdxTag::TNode TCdxTag::TakeLeaf(uint32_t offset)
{
    index_.CheckOffset(offset);
    // A leaf that takes an entry is always stored again: its decoded form leaves the cache, and when nothing else
    // holds it, it is moved rather than copied. Should storing fail, the page's bytes are decoded again.
    if (auto taken =
            std::const_pointer_cast<TNode>(std::static_pointer_cast<const TNode>(index_.cache_.TakeDecoded(offset)))) {
        if (taken.use_count() == 1)
            return std::move(*taken);
        return *taken;
    }
    return *Node(offset);
}

void TCdxTag::Store(TNode node)
{
    // The bytes are written first, as the node is moved into the cache afterwards. The caller has
    // to know that the entries fit.
    EncodeNode(node, keyLength_, index_.WritePage(node.offset));
    Remember(std::move(node));
}

void TCdxTag::Remember(TNode node, bool packed)
{
    node.packed = packed;
    if (!packed)
        node.counts.clear();
    // Read before the move below empties the node.
    const uint32_t offset = node.offset;
    auto stored = std::make_shared<TNode>(std::move(node));
    index_.cache_.SetDecoded(offset, stored, NodeBytes(*stored));
}

bool TCdxTag::StoreIfFits(TNode& node)
{
    // Inner entries have a fixed size, so counting them settles the matter. On success the node
    // has been moved into the cache and is spent; on failure it keeps its entries for `Rise` to
    // split.
    if (!node.leaf) {
        if (!RangeFits(node, 0, node.entries.size()))
            return false;
        Store(std::move(node));
        return true;
    }
    TLeafLayout layout;
    // A leaf that took its entry through `InsertPacked` brings its counts along and is not
    // measured again. Debug builds compare them with a full count.
    if (node.packed && node.counts.size() == node.entries.size()) {
        layout = LayoutFor(keyLength_, node.highest, node.dataSize);
        layout.counts = std::move(node.counts);
#ifndef NDEBUG
        const TLeafLayout worked = LeafLayout(node.entries, keyLength_);
        assert(worked.counts == layout.counts && worked.dataSize == layout.dataSize && worked.bytes == layout.bytes);
#endif
    } else {
        layout = LeafLayout(node.entries, keyLength_);
        // Counted from the start, because the entry with the highest record number may have been
        // removed.
        node.highest = 1;
        for (const auto entry : node.entries)
            node.highest = std::max(node.highest, entry.record);
        node.dataSize = layout.dataSize;
    }
    if (layout.Size(node.entries.size()) > kIndexPageSize) {
        // The counts were moved into `layout` above, so the node may no longer claim to be packed.
        node.packed = false;
        node.counts.clear();
        return false;
    }
    EncodeNode(node, keyLength_, index_.WritePage(node.offset), &layout);
    // The counts go back into the node once the page is written, so that the next insert into this
    // leaf can take the short way.
    node.counts = std::move(layout.counts);
    Remember(std::move(node), true);
    return true;
}

uint32_t TCdxTag::Root() const
{
    // Read from the header each time, so a root set a moment ago by `SetRoot` is seen at once.
    return LoadLittle<uint32_t>(index_.ReadPage(header_).data() + kRootAt);
}

void TCdxTag::SetRoot(uint32_t offset)
{
    StoreLittle<uint32_t>(index_.WritePage(header_).data() + kRootAt, offset);
}

TCdxTag::TPath TCdxTag::Find(const TIndexEntry& target, Bound bound)
{
    // Tells whether an entry lies before the place sought. `Exact` compares key and record; the
    // other two compare only as many bytes as the target has. Among AB1, AB2 and AC1 the target
    // "AB" gives place 0 with `Lower` and place 2, just behind the last match, with `Upper`.
    const auto less = [&](std::string_view key, uint32_t record) {
        switch (bound) {
        case Bound::Exact: {
            const int order = key.compare(target.key);
            return order < 0 || (order == 0 && record < target.record);
        }
        case Bound::Lower: return key.substr(0, target.key.size()).compare(target.key) < 0;
        case Bound::Upper: return key.substr(0, target.key.size()).compare(target.key) <= 0;
        }
        return false;
    };
    // The first of `count` entries that is not below the target; entries are sorted, so halving finds it.
    const auto search = [&](size_t count, const auto& entryAt) {
        size_t low = 0;
        size_t high = count;
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            const auto [key, record] = entryAt(middle);
            if (less(key, record))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    const auto length = static_cast<size_t>(keyLength_);
    TPath path;
    uint32_t offset = Root();
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            Corrupt(index_.GetPath(), "a tag's tree is too deep");
        index_.CheckOffset(offset);
        // This refers to a page in the cache; for an inner page nothing else is read until the
        // child's offset has been taken from it.
        const TIndexPage& page = index_.ReadPage(offset);
        const auto attribute = LoadLittle<uint16_t>(page.data());
        if (attribute > 3)
            Corrupt(index_.GetPath(), "a page of unknown kind");
        if (attribute & kAttributeLeaf) {
            const auto shared = Node(offset);
            const TEntryList& entries = shared->entries;
            path.leaf = offset;
            path.index = search(entries.size(), [&](size_t i) {
                const TEntryList::TRef entry = entries[i];
                return std::pair{entry.key, entry.record};
            });
            return path;
        }
        // Inner pages hold whole keys at fixed places, so they are searched as they lie in the cache.
        const size_t count = LoadLittle<uint16_t>(page.data() + 2);
        // With no entries there is no child to go to, and `count - 1` below would wrap round.
        if (count == 0)
            Corrupt(index_.GetPath(), "an inner page is empty");
        if (kNodeHeader + count * (length + 8) > kIndexPageSize)
            Corrupt(index_.GetPath(), "an inner page holds too many keys");
        const auto entryAt = [&](size_t i) {
            const char* at = page.data() + kNodeHeader + i * (length + 8);
            return std::pair{std::string_view(at, length), LoadBig<uint32_t>(at + length)};
        };
        // A target above all entries still goes to the last child. With last keys 10 and 20, a
        // search for 25 gives 2 and is held to 1, so a new highest key lands in the last leaf.
        const size_t child = std::min(search(count, entryAt), count - 1);
        // Page and child number are kept from the root down; `Rise` and `Unlink` take them off
        // from the back to find the parent.
        path.inner.emplace_back(offset, child);
        offset = LoadBig<uint32_t>(page.data() + kNodeHeader + child * (length + 8) + length + 4);
    }
}

std::optional<TIndexEntry> TCdxTag::EntryAt(TPath path)
{
    auto node = Node(path.leaf);
    // The place may be just behind the last entry of the leaf; the entry sought is then the first
    // one of the next page that is not empty.
    for (int step = 0; path.index >= node->entries.size(); ++step) {
        if (node->right == kNone || step > kMaxNeighbourSteps)
            return std::nullopt;
        node = Node(static_cast<uint32_t>(node->right));
        path.index = 0;
    }
    return node->entries[path.index];
}

namespace {

template <class Load>
std::optional<TIndexEntry> StepBack(uint32_t leaf, size_t index, Load load)
{
    auto node = load(leaf);
    // Place 0 has nothing before it in its own page, so the walk goes left and starts behind that
    // page's last entry. An empty page gives 0 again, and the walk goes on.
    for (int step = 0; index == 0; ++step) {
        if (node->left == kNone || step > kMaxNeighbourSteps)
            return std::nullopt;
        node = load(static_cast<uint32_t>(node->left));
        index = node->entries.size();
    }
    return node->entries[index - 1];
}

} // namespace

std::optional<TIndexEntry> TCdxTag::First()
{
    // An empty prefix is not above any key, so the lower bound is the very first entry.
    return LowerBound({});
}

std::optional<TIndexEntry> TCdxTag::Last()
{
    // No key of this length compares higher than one made of 0xff bytes, since bytes are compared
    // without sign.
    return LastAtOrBelow(std::string(static_cast<size_t>(keyLength_), '\xff'));
}

std::optional<TIndexEntry> TCdxTag::LowerBound(std::string_view prefix)
{
    return EntryAt(Find({std::string(prefix), 0}, Bound::Lower));
}

std::optional<TIndexEntry> TCdxTag::LastAtOrBelow(std::string_view prefix)
{
    // `Upper` gives the place behind the last entry whose start is at or below the prefix, so that
    // entry is one step back.
    const TPath path = Find({std::string(prefix), 0}, Bound::Upper);
    return StepBack(path.leaf, path.index, [this](uint32_t offset) { return Node(offset); });
}

std::optional<TIndexEntry> TCdxTag::After(const TIndexEntry& entry)
{
    // Adding 1 to the highest record number would wrap round to 0. The key with a zero byte added
    // is longer than any stored key, so all entries equal to the key count as below it and the
    // next higher key is found.
    if (entry.record == UINT32_MAX)
        return LowerBound(entry.key + '\0');
    return EntryAt(Find({entry.key, entry.record + 1}, Bound::Exact));
}

std::optional<TIndexEntry> TCdxTag::Before(const TIndexEntry& entry)
{
    // The entry need not be in the tag: its place is known all the same, and the one before it is
    // the answer.
    const TPath path = Find(entry, Bound::Exact);
    return StepBack(path.leaf, path.index, [this](uint32_t offset) { return Node(offset); });
}

uint32_t TCdxTag::FindKey(const std::string& key)
{
    // Record 0 sorts before any other record of the same key, so the match with the lowest record
    // number is found. A result of 0 means that there is none.
    const std::optional<TIndexEntry> found = EntryAt(Find({key, 0}, Bound::Exact));
    return found && found->key == key ? found->record : 0;
}

double TCdxTag::Fraction(const TIndexEntry& entry)
{
    const TPath path = Find(entry, Bound::Exact);
    double fraction = 0;
    double scale = 1;
    // Takes all children of a page as equally large, so the result is an estimate. For child 2 of
    // 4 and then entry 5 of 10 it is 2/4 + 1/4 * 5/10 = 0.625.
    for (const auto& [offset, child] : path.inner) {
        const size_t count = Node(offset)->entries.size();
        fraction += scale * static_cast<double>(child) / static_cast<double>(count);
        scale /= static_cast<double>(count);
    }
    const size_t count = Node(path.leaf)->entries.size();
    // An empty leaf adds nothing and must not be divided by. A place behind the last entry counts
    // as the last one.
    if (count > 0)
        fraction += scale * static_cast<double>(std::min(path.index, count - 1)) / static_cast<double>(count);
    return std::clamp(fraction, 0.0, 1.0);
}

std::optional<TIndexEntry> TCdxTag::AtFraction(double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    uint32_t offset = Root();
    for (int depth = 0; depth <= kMaxDepth; ++depth) {
        const auto shared = Node(offset);
        const TNode& node = *shared;
        if (node.entries.empty())
            return std::nullopt;
        // The way back from `Fraction`: 0.625 of 4 children is 2.5, so child 2 is taken with 0.5
        // left, and that picks entry 5 of 10. For 1.0 the index is held to the last entry on each
        // level.
        const double scaled = fraction * static_cast<double>(node.entries.size());
        const size_t index = std::min(static_cast<size_t>(scaled), node.entries.size() - 1);
        if (node.leaf)
            return node.entries[index];
        fraction = std::clamp(scaled - static_cast<double>(index), 0.0, 1.0);
        offset = node.children[index];
    }
    Corrupt(index_.GetPath(), "a tag's tree is too deep");
}

void TCdxTag::Insert(const TIndexEntry& entry)
{
    if (entry.key.size() != static_cast<size_t>(keyLength_))
        ThrowKitError(kit::kIndexCorrupt, "A key has the wrong length", name_);
    // Found before the leaf is taken, because `TakeLeaf` may remove the decoded form from the
    // cache.
    TPath path = Find(entry, Bound::Exact);
    TNode node = TakeLeaf(path.leaf);
    if (node.leaf && node.packed && node.counts.size() == node.entries.size() && path.index <= node.entries.size()) {
        InsertPacked(node, path.index, entry);
    } else {
        node.packed = false;
        node.entries.insert(path.index, entry);
    }
    // True when the new entry is the last of the whole tag. It has to be worked out here, before
    // the node is moved away.
    const bool atEnd = node.right == kNone && path.index + 1 == node.entries.size();
    Rise(path, std::move(node), atEnd);
}

bool TCdxTag::Remove(const TIndexEntry& entry)
{
    TPath path = Find(entry, Bound::Exact);
    const auto found = Node(path.leaf);
    // `Find` gives only the place where the entry belongs; it may be the end of the leaf or hold
    // another entry, and then nothing is changed.
    if (path.index >= found->entries.size() || !(found->entries[path.index] == entry))
        return false;
    // Changes are made to a copy, as the decoded node is shared through the cache.
    TNode node = *found;
    node.packed = false;
    node.entries.erase(path.index);
    // An empty page is taken out of the tree, but the root stays as an empty leaf so that the
    // header still points to a page.
    if (node.entries.empty() && !node.root)
        Unlink(path, std::move(node));
    else
        Rise(path, std::move(node));
    return true;
}

bool TCdxTag::RangeFits(const TNode& node, size_t begin, size_t end) const
{
    const size_t count = end - begin;
    if (!node.leaf)
        return kNodeHeader + count * static_cast<size_t>(keyLength_ + 8) <= kIndexPageSize;
    // Measured as a page of its own: the first key has no predecessor, and only the record numbers
    // of the range count. A part may therefore pack tighter than it did within the whole.
    uint32_t highest = 1;
    size_t dataSize = 0;
    std::string_view previous;
    for (size_t i = begin; i < end; ++i) {
        highest = std::max(highest, node.entries[i].record);
        dataSize += StoredBytes(previous, node.entries[i].key);
        previous = node.entries[i].key;
    }
    return LayoutFor(keyLength_, highest, dataSize).Size(count) <= kIndexPageSize;
}

void TCdxTag::Rise(TPath& path, TNode node, bool atEnd)
{
    for (;;) {
        std::optional<TIndexEntry> rightLast;
        uint32_t rightOffset = 0;
        std::optional<TIndexEntry> last;
        // Copied now, since storing moves the node away and the parent needs its last entry
        // afterwards.
        if (!node.entries.empty())
            last = node.entries.back();
        if (!StoreIfFits(node)) {
            // Halves of the entries; with packed keys a half may need one entry more or less to fit.
            const size_t count = node.entries.size();
            size_t middle = count / 2;
            // When keys arrive in rising order, halving would leave each page half empty behind
            // them. Only the newest entry goes to the new page then, and the old one stays full.
            if (atEnd && node.right == kNone && count > 1 && RangeFits(node, 0, count - 1))
                middle = count - 1;
            // Moves the split by one entry at a time towards the side that has room. If the first
            // 15 of 30 entries are too large, 14 are tried next.
            for (int tries = 0; tries < 2 * kMaxDepth && middle > 0 && middle < count; ++tries) {
                if (!RangeFits(node, 0, middle))
                    --middle;
                else if (!RangeFits(node, middle, count))
                    ++middle;
                else
                    break;
            }
            TNode right;
            right.leaf = node.leaf;
            right.offset = index_.Allocate();
            // The tail is copied before the node is cut, or its entries would be lost.
            right.entries = node.entries.Tail(middle);
            node.entries.resize(middle);
            node.packed = false;
            node.counts.clear();
            if (!node.leaf) {
                right.children.assign(node.children.begin() + static_cast<ptrdiff_t>(middle), node.children.end());
                node.children.resize(middle);
            }
            // The new page goes between this one and its old right neighbour. That neighbour's
            // link is changed first, while `node.right` still names it; byte 4 is where
            // `EncodeNode` puts the left link.
            right.right = node.right;
            right.left = static_cast<int32_t>(node.offset);
            if (node.right != kNone)
                StoreLittle<int32_t>(index_.WritePage(static_cast<uint32_t>(node.right)).data() + 4,
                                     static_cast<int32_t>(right.offset));
            node.right = static_cast<int32_t>(right.offset);
            const bool wasRoot = node.root;
            node.root = false;
            // The left part now ends earlier, so its last entry replaces the one noted before the
            // split.
            last = node.entries.back();
            const uint32_t leftOffset = node.offset;
            rightLast = right.entries.back();
            rightOffset = right.offset;
            Store(std::move(node));
            Store(std::move(right));
            // A split root has no parent to take the new page, so a fresh root over both halves is
            // made and the tree grows by one level. The header is turned to it only once its page
            // has been stored.
            if (wasRoot) {
                TNode root;
                root.leaf = false;
                root.root = true;
                root.offset = index_.Allocate();
                root.entries.push_back(*last);
                root.entries.push_back(*rightLast);
                root.children = {leftOffset, rightOffset};
                const uint32_t rootOffset = root.offset;
                Store(std::move(root));
                SetRoot(rootOffset);
                return;
            }
        }
        if (path.inner.empty())
            return;
        const auto [parentOffset, at] = path.inner.back();
        path.inner.pop_back();
        TNode parent = Load(parentOffset);
        if (at >= parent.entries.size())
            Corrupt(index_.GetPath(), "an inner page lost a child");
        // A parent needs writing after a split or when the page's last entry has changed. Adding
        // 15 to a page that ends in 20 changes nothing above it, and the climb ends here.
        const bool changed = rightLast || (last && !(parent.entries[at] == *last));
        if (last)
            parent.entries.set(at, TEntryList::TRef{last->key, last->record});
        // Asked before the second entry goes in, as `at + 1` is compared with the old count. The
        // tail split goes on upwards only along the right edge of the tree.
        atEnd = atEnd && at + 1 == parent.entries.size() && parent.right == kNone;
        if (rightLast) {
            // The new page's entry and its offset go in at the same position, which keeps
            // `entries` and `children` parallel.
            parent.entries.insert(at + 1, *rightLast);
            parent.children.insert(parent.children.begin() + static_cast<ptrdiff_t>(at) + 1, rightOffset);
        }
        if (!changed)
            return;
        node = std::move(parent);
    }
}

void TCdxTag::Unlink(TPath& path, TNode node)
{
    for (;;) {
        // Joins the two neighbours past the empty page; bytes 8 and 4 hold the right and the left
        // link. The page is given back only after nothing beside it leads there.
        if (node.left != kNone)
            StoreLittle<int32_t>(index_.WritePage(static_cast<uint32_t>(node.left)).data() + 8, node.right);
        if (node.right != kNone)
            StoreLittle<int32_t>(index_.WritePage(static_cast<uint32_t>(node.right)).data() + 4, node.left);
        index_.Release(node.offset);
        if (path.inner.empty())
            Corrupt(index_.GetPath(), "a page is not below the root");
        const auto [parentOffset, at] = path.inner.back();
        path.inner.pop_back();
        TNode parent = Load(parentOffset);
        if (at >= parent.entries.size())
            Corrupt(index_.GetPath(), "an inner page lost a child");
        parent.entries.erase(at);
        parent.children.erase(parent.children.begin() + static_cast<ptrdiff_t>(at));
        if (!parent.entries.empty()) {
            // After erasing, this means that the last child went, so the parent now ends in a
            // lower entry and those above it must learn of that. With 10, 20 and 30, losing 30
            // makes 20 the last; losing 20 leaves 30, and storing is enough.
            if (at == parent.entries.size())
                Rise(path, std::move(parent));
            else
                Store(parent);
            return;
        }
        // The tree has lost its last entry. The root turns into an empty leaf at the same offset,
        // so the header stays right.
        if (parent.root) {
            parent.leaf = true;
            parent.children.clear();
            parent.left = parent.right = kNone;
            Store(parent);
            return;
        }
        // An inner page without children goes the same way as the empty leaf did.
        node = std::move(parent);
    }
}

void TCdxIndex::Create(const Path& path, const std::vector<TTagDef>& tags, const std::vector<TFieldInfo>& fields)
{
    // The source hands over no records, so each tag gets an empty tree.
    Build(path, tags, fields, [](const auto&) {});
}

void TCdxIndex::Build(const Path& path, const std::vector<TTagDef>& tags, const std::vector<TFieldInfo>& fields,
                      const TRecordSource& records)
{
    struct TParsed {
        const TTagDef* definition;
        TExpression key;
        std::optional<TExpression> filter;
    };
    // All definitions are parsed and tested before anything is written, so a wrong one throws
    // while the old index file is still in place.
    std::vector<TParsed> parsed;
    std::vector<std::string> names;
    for (const TTagDef& tag : tags) {
        TParsed item{&tag, TExpression(tag.expression, fields), std::nullopt};
        if (!Trim(tag.filter).empty())
            item.filter.emplace(tag.filter, fields);
        if (item.key.Width() < 1 || item.key.Width() > kMaxKeyLength)
            ThrowKitError(kit::kExpression, Concat("The key of tag ", tag.name, " is not 1 to 240 bytes long"),
                          tag.expression);
        // The 2 stands for the zero byte behind each of the two expressions.
        if (kExpressionsAt + Trim(tag.expression).size() + Trim(tag.filter).size() + 2 > kHeaderSize)
            ThrowKitError(kit::kExpression, Concat("The expressions of tag ", tag.name, " are too long"),
                          tag.expression);
        if (item.filter && item.filter->ResultType() != TExpression::Type::Logical)
            ThrowKitError(kit::kExpression, Concat("The filter of tag ", tag.name, " is not logical"), tag.filter);
        // Names are compared in their cut form, so DESCRIPTION1 and DESCRIPTION2 clash: both
        // become DESCRIPTIO.
        if (std::ranges::find(names, TagKey(tag.name)) != names.end())
            ThrowKitError(kit::kTagName, "Two tags have one name", tag.name);
        names.push_back(TagKey(tag.name));
        parsed.push_back(std::move(item));
    }
    // The directory's header, then each tag's, then the directory's tree, then each tag's.
    const auto tagHeader = [](size_t i) { return static_cast<uint32_t>(kHeaderSize * (i + 1)); };
    // The trees begin behind all headers: with 2 tags that is behind three of them, the
    // directory's included.
    const uint32_t start = tagHeader(parsed.size());
    TPageWriter writer(start);
    std::string headers(start, '\0');
    // In the directory the key is the tag's name, and the place of the record number holds the
    // offset of its header.
    std::vector<TIndexEntry> directory;
    for (size_t i = 0; i < parsed.size(); ++i)
        directory.push_back({names[i], tagHeader(i)});
    std::ranges::sort(directory);
    const uint32_t directoryRoot = BuildTree(directory, kTagNameLength, writer, start);
    WriteHeader(headers.data(), directoryRoot, kTagNameLength, kOptionsDirectory, 0, false, {}, {});

    for (size_t i = 0; i < parsed.size(); ++i) {
        const TParsed& tag = parsed[i];
        std::vector<TIndexEntry> entries;
        // The source is run once for each tag, so it must be able to give the records again from
        // the start.
        records([&](const TRecordView& record) {
            if (!tag.filter || tag.filter->IsTrue(record))
                entries.push_back({tag.key.Key(record), record.RecordNumber()});
        });
        // `BuildTree` expects sorted entries. Sorting also brings equal keys together, which the
        // removal of duplicates below depends on; it keeps the first of each run.
        std::ranges::sort(entries);
        if (tag.definition->unique != 0) {
            const auto sameKey = [](const TIndexEntry& a, const TIndexEntry& b) { return a.key == b.key; };
            entries.erase(std::unique(entries.begin(), entries.end(), sameKey), entries.end());
        }
        const uint32_t root = BuildTree(entries, tag.key.Width(), writer, start);
        WriteHeader(headers.data() + tagHeader(i), root, tag.key.Width(), kOptionsCompact, tag.definition->unique,
                    tag.definition->descending, Trim(tag.definition->expression), Trim(tag.definition->filter));
    }
    // The new file is written beside the old one and takes its name only when complete, so a
    // failure on the way leaves the old index untouched. The inner block ends the file object
    // before the rename.
    const Path building = Concat(path.native(), ".building");
    {
        TFile file(building, TFile::Mode::Create);
        file.WriteAt(0, headers);
        file.WriteAt(start, writer.Bytes());
    }
    RenameFile(building, path);
}

TCdxIndex::TCdxIndex(const Path& path, const std::vector<TFieldInfo>& fields, bool readOnly, size_t cachePages)
    : file_(path, readOnly ? TFile::Mode::Read : TFile::Mode::ReadWrite),
      cache_(file_, cachePages, kDecodedBudget),
      size_(file_.Size()),
      readOnly_(readOnly)
{
    // The least there can be is the directory's header and one page for its tree.
    if (size_ < kHeaderSize + kIndexPageSize || size_ % kIndexPageSize != 0)
        Corrupt(path, "the file is too short or not whole pages");
    const TIndexPage& first = ReadPage(0);
    if (LoadLittle<uint16_t>(first.data() + kKeyLengthAt) != kTagNameLength ||
        static_cast<uint8_t>(first[kOptionsAt]) != kOptionsDirectory)
        Corrupt(path, "no directory of tags");
    leftUnclean_ = first[kUncleanAt] != 0;
    // The directory is read as a tag like the others, with its header at offset 0. Its key
    // expression is a literal of ten blanks, which serves only to give the key length.
    directory_.reset(new TCdxTag(*this, 0, {}, TExpression("\"" + std::string(kTagNameLength, ' ') + "\"", {}),
                                 std::nullopt, false, 0));
    const TBlankRecord blank(fields);
    for (auto entry = directory_->First(); entry; entry = directory_->After(*entry)) {
        // Ends the walk when a damaged directory would keep it going.
        if (tags_.size() > 1000)
            Corrupt(path, "too many tags");
        const uint32_t header = entry->record;
        if (header % kIndexPageSize != 0 || header < kHeaderSize || header + kHeaderSize > size_)
            Corrupt(path, "a tag's header is out of the file");
        // The header spans two pages that are read one by one, so they are put together here; an
        // expression may run across the border between them.
        std::array<char, kHeaderSize> bytes;
        std::memcpy(bytes.data(), ReadPage(header).data(), kIndexPageSize);
        std::memcpy(bytes.data() + kIndexPageSize, ReadPage(header + kIndexPageSize).data(), kIndexPageSize);
        const size_t keyLength = LoadLittle<uint16_t>(bytes.data() + kKeyExpressionLengthAt);
        const size_t filterLength = LoadLittle<uint16_t>(bytes.data() + kFilterLengthAt);
        // The length counts the closing zero byte, so 2 is the least for an expression of one
        // character.
        if (keyLength < 2 || kExpressionsAt + keyLength + filterLength > kHeaderSize)
            Corrupt(path, "a tag's expressions are out of its header");
        const std::string expression(bytes.data() + kExpressionsAt, keyLength - 1);
        const std::string filter =
            filterLength > 1 ? std::string(bytes.data() + kExpressionsAt + keyLength, filterLength - 1) : "";
        const std::string name(TrimRight(entry->key));
        std::optional<TExpression> parsedFilter;
        if (!filter.empty())
            parsedFilter.emplace(filter, fields);
        auto tag = std::unique_ptr<TCdxTag>(new TCdxTag(*this, header, name, TExpression(expression, fields),
                                                        std::move(parsedFilter),
                                                        LoadLittle<uint16_t>(bytes.data() + kDescendingAt) != 0,
                                                        LoadLittle<int16_t>(bytes.data() + kUniqueModeAt)));
        // All pages of the tag are decoded with the length that the expression gives, so a
        // different length in the header would make every key come out wrong.
        if (tag->KeyLength() != LoadLittle<uint16_t>(bytes.data() + kKeyLengthAt))
            Corrupt(path, Concat("the key length of tag ", name, " does not match its expression"));
        (void)tag->key_.Key(blank);
        tags_.push_back(std::move(tag));
    }
}

TCdxIndex::~TCdxIndex()
{
    try {
        Flush();
    } catch (...) {
        // What could not be written is rebuilt from the table on the next open.
    }
}

TCdxTag* TCdxIndex::FindTag(std::string_view name)
{
    // The name asked for is cut and padded as the stored ones were and then loses its blanks, so a
    // longer name finds the tag by its first ten characters.
    const std::string wanted(TrimRight(TagKey(name)));
    for (auto& tag : tags_)
        if (EqualsNoCase(tag->Name(), wanted))
            return tag.get();
    return nullptr;
}

std::vector<TTagDef> TCdxIndex::Definitions() const
{
    // In the form that `Build` takes, in the order of the directory, so the same tags can be made
    // again from it.
    std::vector<TTagDef> definitions;
    for (const auto& tag : tags_)
        definitions.push_back({tag->Name(), tag->KeyExpression().Text(), tag->Filter() ? tag->Filter()->Text() : "",
                               tag->UniqueMode(), tag->IsDescending()});
    return definitions;
}

void TCdxIndex::CheckOffset(uint32_t offset) const
{
    // The first header is not a page of any tree, so offsets below its end are refused as well.
    if (offset % kIndexPageSize != 0 || offset < kHeaderSize || offset + kIndexPageSize > size_)
        Corrupt(file_.GetPath(), "a page is out of the file");
}

const TIndexPage& TCdxIndex::ReadPage(uint32_t offset)
{
    return cache_.Read(offset);
}

TIndexPage& TCdxIndex::WritePage(uint32_t offset)
{
    if (readOnly_)
        ThrowKitError(kit::kWrite, "The index is open for reading only", file_.GetPath().native());
    // The mark is set before the page is handed out, so no change can come before it.
    MarkUnclean();
    return cache_.Write(offset);
}

void TCdxIndex::MarkUnclean(const Path& path)
{
    // Works on the file alone, without opening the index or reading its tags.
    TFile(path, TFile::Mode::ReadWrite).WriteAt(kUncleanAt, std::string_view("\1", 1));
}

void TCdxIndex::MarkUnclean()
{
    // One mark is enough until the next `Flush` resets `dirty_`.
    if (dirty_ || readOnly_)
        return;
    // Goes straight to the file and not through the cache, so that it gets there before any
    // changed page. The cached first page is given the mark too, or writing that page out later
    // would erase it.
    file_.WriteAt(kUncleanAt, std::string_view("\1", 1));
    cache_.Write(0)[kUncleanAt] = 1;
    dirty_ = true;
}

uint32_t TCdxIndex::Allocate()
{
    // Free pages form a chain: the first header names the first one, each holds the offset of the
    // next in its first four bytes, and 0 ends it. If the head is A and A names B, this gives A
    // and makes B the head. A reused page still holds that link until the caller stores a node
    // there.
    const uint32_t head = LoadLittle<uint32_t>(ReadPage(0).data() + kFreeListAt);
    if (head != 0) {
        CheckOffset(head);
        const uint32_t next = LoadLittle<uint32_t>(ReadPage(head).data());
        StoreLittle<uint32_t>(WritePage(0).data() + kFreeListAt, next);
        return head;
    }
    // Pages point to each other with 32-bit offsets, so the file cannot grow beyond them.
    if (size_ + kIndexPageSize > UINT32_MAX)
        ThrowKitError(kit::kWrite, "The index has grown past 4 GiB", file_.GetPath().native());
    const auto offset = static_cast<uint32_t>(size_);
    // Counted at once, so that `CheckOffset` accepts the new page from here on.
    size_ += kIndexPageSize;
    WritePage(offset).fill(0);
    return offset;
}

void TCdxIndex::Release(uint32_t offset)
{
    // The old head goes into the released page, which becomes the head itself, so the page
    // released last is the first to be used again.
    const uint32_t head = LoadLittle<uint32_t>(ReadPage(0).data() + kFreeListAt);
    TIndexPage& page = WritePage(offset);
    page.fill(0);
    StoreLittle<uint32_t>(page.data(), head);
    StoreLittle<uint32_t>(WritePage(0).data() + kFreeListAt, offset);
}

void TCdxIndex::Flush()
{
    if (!dirty_)
        return;
    // The changed pages go out while the mark is still set, and only then is the mark cleared and
    // written. If writing stops in between, the file still says unclean; if it throws, `dirty_`
    // stays set and a later call tries again.
    cache_.Flush();
    cache_.Write(0)[kUncleanAt] = 0;
    cache_.Flush();
    dirty_ = false;
}

void TCdxIndex::Sync()
{
    // The cache has to be emptied into the file first, as syncing reaches only what has been
    // written to it.
    Flush();
    file_.Sync();
}

} // namespace quillet
