#pragma once

#include "dbkit/expression.h"
#include "dbkit/page_cache.h"
#include "platform/file.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillet {

/// One key of a tag and the record it belongs to.
struct TIndexEntry {
    std::string key;
    uint32_t record = 0;

    // The check takes the defaulted comparison's own 0 for a null pointer.
    auto operator<=>(const TIndexEntry&) const = default; // NOLINT(modernize-use-nullptr)
};

class TCdxIndex;

/// One tag of a compound index: a B+ tree of fixed-length keys in 512-byte pages, stored in ascending order.
class TCdxTag {
public:
    const std::string& Name() const { return name_; }
    const TExpression& KeyExpression() const { return key_; }
    const TExpression* Filter() const { return filter_ ? &*filter_ : nullptr; }
    bool IsDescending() const { return descending_; }
    int UniqueMode() const { return unique_; }
    int KeyLength() const { return keyLength_; }

    /// Whether a record belongs in the tag, and its key there.
    std::optional<std::string> KeyOf(const TRecordView& record) const;

    void Insert(const TIndexEntry& entry);
    /// False when the entry was not there.
    bool Remove(const TIndexEntry& entry);
    /// A record that has this key, or 0.
    uint32_t FindKey(const std::string& key);

    // In ascending order. The bounds compare keys over the length of the prefix.
    std::optional<TIndexEntry> First();
    std::optional<TIndexEntry> Last();
    /// The first entry whose key, cut to the prefix's length, is not below the prefix.
    std::optional<TIndexEntry> LowerBound(std::string_view prefix);
    /// The last entry whose key, cut to the prefix's length, is not above the prefix.
    std::optional<TIndexEntry> LastAtOrBelow(std::string_view prefix);
    std::optional<TIndexEntry> After(const TIndexEntry& entry);
    std::optional<TIndexEntry> Before(const TIndexEntry& entry);

    /// Where an entry stands, from 0 to 1, as the tree's shape tells it.
    double Fraction(const TIndexEntry& entry);
    std::optional<TIndexEntry> AtFraction(double fraction);

    struct TNode;

private:
    friend class TCdxIndex;
    enum class Bound { Exact, Lower, Upper };

    TCdxTag(TCdxIndex& index, uint32_t header, std::string name, TExpression key, std::optional<TExpression> filter,
            bool descending, int unique);

    /// The node as it stands; the next change to the file may replace it.
    std::shared_ptr<const TNode> Node(uint32_t offset) const;
    /// A copy to change and store.
    TNode Load(uint32_t offset) const;
    /// The leaf to take an entry, taken out of the cache of decoded nodes.
    TNode TakeLeaf(uint32_t offset);
    void Store(TNode node);
    /// Stores the node when it fits in one page; otherwise leaves it as it is and gives false.
    bool StoreIfFits(TNode& node);
    /// Keeps the decoded form of a node just written; `packed` when its counts are those it was written with.
    void Remember(TNode node, bool packed = false);
    /// Whether entries begin to end of the node fit in one page.
    bool RangeFits(const TNode& node, size_t begin, size_t end) const;
    uint32_t Root() const;
    void SetRoot(uint32_t offset);
    /// The leaf where the search ends, the inner nodes and child positions on the way, and the position in the leaf.
    struct TPath {
        std::vector<std::pair<uint32_t, size_t>> inner;
        uint32_t leaf = 0;
        size_t index = 0;
    };
    TPath Find(const TIndexEntry& target, Bound bound);
    std::optional<TIndexEntry> EntryAt(TPath path);
    /// Stores a changed node and carries the change up. `atEnd` tells that an entry was added at the end of the
    /// tag, where a full page splits off only its last entry, so that a tag growing at its end keeps full pages.
    void Rise(TPath& path, TNode node, bool atEnd = false);
    void Unlink(TPath& path, TNode node);

    TCdxIndex& index_;
    uint32_t header_;
    std::string name_;
    TExpression key_;
    std::optional<TExpression> filter_;
    bool descending_;
    int unique_;
    int keyLength_;
};

/// A compound index file (.CDX): a directory tag naming the tags and where their headers are.
class TCdxIndex {
public:
    /// Makes the file anew with empty tags. Throws TDbKitError for a tag that cannot be built.
    static void Create(const Path& path, const std::vector<TTagDef>& tags, const std::vector<TFieldInfo>& fields);
    /// Makes the file anew with every tag filled from the records; `records` calls back for each record in order.
    using TRecordSource = std::function<void(const std::function<void(const TRecordView&)>&)>;
    static void Build(const Path& path, const std::vector<TTagDef>& tags, const std::vector<TFieldInfo>& fields,
                      const TRecordSource& records);

    TCdxIndex(const Path& path, const std::vector<TFieldInfo>& fields, bool readOnly, size_t cachePages);
    ~TCdxIndex();

    const Path& GetPath() const { return file_.GetPath(); }
    std::vector<std::unique_ptr<TCdxTag>>& Tags() { return tags_; }
    TCdxTag* FindTag(std::string_view name);
    std::vector<TTagDef> Definitions() const;

    /// Whether the last writer left without a flush, so that the tags may be wrong.
    bool WasLeftUnclean() const { return leftUnclean_; }
    /// Marks the file as differing from the table until the next Flush. Comes before the table's change.
    void MarkUnclean();
    /// The same for an index file that is not open.
    static void MarkUnclean(const Path& path);
    void Flush();
    /// Flushes and forces the file to the disk.
    void Sync();
    size_t CacheBytes() const { return cache_.Bytes(); }

private:
    friend class TCdxTag;

    TIndexPage& WritePage(uint32_t offset);
    const TIndexPage& ReadPage(uint32_t offset);
    uint32_t Allocate();
    void Release(uint32_t offset);
    void CheckOffset(uint32_t offset) const;

    TFile file_;
    TPageCache cache_;
    std::vector<std::unique_ptr<TCdxTag>> tags_;
    std::unique_ptr<TCdxTag> directory_;
    uint64_t size_ = 0;
    bool readOnly_;
    bool dirty_ = false;
    bool leftUnclean_ = false;
};

} // namespace quillet
