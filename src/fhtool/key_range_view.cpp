/*
 * Moves a table's cursor within the keys of one tag that begin with one of two prefixes.
 * SetHighKey has to come before SetRange, which puts both keys in order, then visits the last and
 * the first record to measure where the range lies in the table. These bounds turn the table's
 * position into a scroll position within the range and back. The moves end in an InRange test and
 * give a record number, or -1 outside the range. The cursor belongs to the table, so each move
 * shows to its other users too.
 */
#include "fhtool/key_range_view.h"

#include <cmath>

namespace quillet {
namespace {

constexpr int kScale = 1000;

bool PrefixOfEachOther(const std::string& a, const std::string& b)
{
    const size_t length = std::min(a.size(), b.size());
    return a.compare(0, length, b, 0, length) == 0;
}

} // namespace

// "AB" gives "AC", or "AA" for a descending tag: a key beyond those that begin with "AB". An empty
// key has no successor and stays empty.
std::string TVDB::KeyAfter(const std::string& key) const
{
    if (key.empty())
        return {};
    std::string after = key;
    after.back() = static_cast<char>(after.back() + (descending_ ? -1 : 1));
    return after;
}

bool TVDB::SetRange(const char* lowKey, const char* tagName)
{
    // Null keeps the key or tag of the previous call, whereas an empty string clears it.
    if (lowKey)
        lowKey_ = lowKey;
    if (tagName)
        tagName_ = tagName;
    // Without both a low key and a tag the view is unrestricted.
    rangeActive_ = !lowKey_.empty() && !tagName_.empty();
    return true;
}

bool TVDBData4::SetRange(const char* lowKey, const char* tagName)
{
    TVDB::SetRange(lowKey, tagName);
    table_->SelectTag(tagName_.c_str());
    if (lowKey_.empty()) {
        // A high key alone makes no range, so it is dropped.
        highKey_.clear();
    } else if (!highKey_.empty() && PrefixOfEachOther(lowKey_, highKey_)) {
        // When one key begins with the other, the longer one alone remains: low "AB" with high
        // "ABC" becomes the single range "ABC".
        if (highKey_.size() > lowKey_.size())
            lowKey_ = highKey_;
        highKey_.clear();
    }
    // Must be known before the keys are ordered and before Last, which relies on KeyAfter to step
    // in the tag's direction.
    descending_ = table_->IsTagDescending(tagName_);
    if (!highKey_.empty() && (descending_ ? lowKey_ < highKey_ : lowKey_ > highKey_))
        std::swap(lowKey_, highKey_);
    // Last goes before First so that the table is left at the start of the range. A table position
    // of 0.75 becomes the bound 750.
    Last();
    highBound_ = static_cast<int>(std::lround(table_->GetPosition() * kScale));
    First();
    lowBound_ = static_cast<int>(std::lround(table_->GetPosition() * kScale));
    if (highBound_ < lowBound_) {
        lowBound_ = 0;
        highBound_ = kScale;
    }
    return true;
}

bool TVDBData4::InRange()
{
    const int32_t record = table_->RecordNumber();
    if (record <= 0 || record > table_->RecordCount() || table_->IsEof())
        return false;
    if (!rangeActive_)
        return true;
    // The tag may have been changed through the table since the last call, so the view's own is
    // selected before keys are compared.
    table_->SelectTag(tagName_.c_str());
    return table_->KeyStartsWith(lowKey_) || (!highKey_.empty() && table_->KeyStartsWith(highKey_));
}

bool TVDBData4::SelectViewTag()
{
    const int32_t record = table_->RecordNumber();
    if (record < 1 || record > table_->RecordCount())
        return false;
    table_->SelectTag(tagName_.c_str());
    return true;
}

int32_t TVDBData4::RecordNumberInRange()
{
    return InRange() ? table_->RecordNumber() : -1;
}

bool TVDBData4::SeekInRange(const std::string& key)
{
    // The result of the seek is not needed: landing on a longer key that begins with this one is
    // enough.
    table_->Seek(key);
    return InRange();
}

int32_t TVDBData4::First()
{
    if (!rangeActive_) {
        table_->GoTop();
        return RecordNumberInRange();
    }
    if (SeekInRange(lowKey_) || (!highKey_.empty() && SeekInRange(highKey_)))
        return table_->RecordNumber();
    return -1;
}

int32_t TVDBData4::LastFrom(const std::string& key)
{
    // Just past every key that begins with the prefix, then one back.
    if (table_->Seek(KeyAfter(key)) != 0 && table_->IsEof())
        table_->GoBottom();
    else
        table_->Skip(-1);
    // For "AB" the seek goes to "AC", and the record before it is the last "AB..." if there is
    // one. Otherwise the step back lands on a foreign key and the range test gives -1.
    return InRange() ? table_->RecordNumber() : -1;
}

int32_t TVDBData4::Last()
{
    if (!rangeActive_) {
        table_->GoBottom();
        return RecordNumberInRange();
    }
    const std::string& last = highKey_.empty() ? lowKey_ : highKey_;
    // The high range comes last in tag order; the low one is tried only when the high one holds no
    // record.
    if (const int32_t record = LastFrom(last); record > 0)
        return record;
    return highKey_.empty() ? -1 : LastFrom(lowKey_);
}

int TVDBData4::GetPosition()
{
    // An empty span would divide by zero, so the full scale stands in.
    const int span = highBound_ - lowBound_ > 0 ? highBound_ - lowBound_ : kScale;
    // With bounds 200 and 600, a table position of 0.4 is 400, which lies 200 into a span of 400
    // and gives 500. SetPosition reverses this: 500 leads back to 0.4.
    const double position = (table_->GetPosition() * kScale - lowBound_) / span * kScale;
    return std::clamp(static_cast<int>(std::lround(position)), 0, kScale);
}

int32_t TVDBData4::SetPosition(int position)
{
    table_->SetPosition((static_cast<double>(highBound_ - lowBound_) * position / kScale + lowBound_) / kScale);
    return RecordNumberInRange();
}

int32_t TVDBData4::GoRecord(int32_t record)
{
    if (record <= 0 || record > table_->RecordCount())
        return -1;
    table_->Go(record);
    return RecordNumberInRange();
}

int32_t TVDBData4::Skip(int32_t count)
{
    if (!rangeActive_ || count == 0) {
        if (table_->Skip(count) != 0)
            return -1;
        return RecordNumberInRange();
    }
    // Remembered because the skip may leave the range, and the record's key then tells which of
    // the two ranges it came from.
    const int32_t before = RecordNumberInRange();
    const int result = table_->Skip(count);
    if (result == 0 && InRange())
        return table_->RecordNumber();
    if (highKey_.empty() || before <= 0)
        return -1;
    // Out of one range: the other may follow in the direction of the skip.
    table_->Go(before);
    const std::string key = table_->CurrentKey();
    const bool inLow = key.starts_with(lowKey_);
    // The rest of the count is not carried over: Skip(5) from two records before the end of the
    // low range lands on the first record of the high one. Backwards, it lands on the last record
    // of the low range.
    if (count > 0 && inLow)
        return SeekInRange(highKey_) ? table_->RecordNumber() : -1;
    if (count < 0 && !inLow) {
        table_->Go(before);
        return LastFrom(lowKey_);
    }
    // No range follows in this direction, so the cursor returns to where it was although the
    // result is -1.
    table_->Go(before);
    return -1;
}

} // namespace quillet
