#pragma once

#include "fhtool/data4.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The address table ADDR holds every address and group, GRPITEM the members of groups. Both are opened with the
// other databases; what is here works on them as they stand and does not close them.

namespace quillet {

/// The two open address tables. Copies share the tables.
struct TAddressTables {
    Data4 addr;
    Data4 groupItems;
};

namespace addr {

// Columns of ADDR.
inline constexpr const char* kId = "ID";
inline constexpr const char* kType = "TYPE";
inline constexpr const char* kBookId = "BOOKID";
inline constexpr const char* kRealName = "REALNAME";
inline constexpr const char* kInternet = "INTERNET";
inline constexpr const char* kBareInternet = "PINTERNET";
inline constexpr const char* kCompuServe = "CSERVE";
inline constexpr const char* kWorkPhone = "WORKPHONE";
inline constexpr const char* kHomePhone = "HOMEPHONE";
inline constexpr const char* kFax = "FAX";
inline constexpr const char* kPager = "PAGER";
inline constexpr const char* kNotes = "NOTES";
inline constexpr const char* kNotesKey = "KEY3";

// Columns of GRPITEM.
inline constexpr const char* kGroupId = "GROUPID";
inline constexpr const char* kMemberId = "ADDRID";

// Tags of ADDR: by bare address, by ID, by type and name, by type and address, by type and notes.
inline constexpr const char* kTagBareAddress = "Key";
inline constexpr const char* kTagId = "Key2";
inline constexpr const char* kTagName = "Order";
inline constexpr const char* kTagAddress = "Order2";
inline constexpr const char* kTagNotes = "Order3";
// Tag of GRPITEM: group ID, then member ID.
inline constexpr const char* kTagMembers = "Key";

inline constexpr const char* kTypeGroup = "1";
inline constexpr const char* kTypeAddress = "2";

inline constexpr int kIdWidth = 8;
inline constexpr size_t kBareAddressWidth = 80;
inline constexpr size_t kNotesKeyLength = 20;

} // namespace addr

/// An ID as the column holds it: trailing blanks removed, then blank-padded on the left to 8 characters.
std::string NormalizeAddressId(std::string_view entry);

/// The key under which tag "Key" finds the row of an address: its bare form, trimmed and padded to 80.
std::string BareAddressKey(std::string_view internet);

/// The first 20 bytes of the notes, the width of their sort column; a character is never split.
std::string NotesKey(std::string_view notes);

/// The ID for a new row of ADDR, formatted as the column holds it. It is above every ID that a row has or had,
/// deleted rows included, so that no group or queued message that names a removed address reaches a new one.
std::string NextAddressId(Data4& addr);

/// New IDs for a run of rows that nothing else adds rows between, such as one import: the table is asked once.
class TAddressIdSequence {
public:
    explicit TAddressIdSequence(const Data4& addr) : addr_(addr) {}
    std::string Next();

private:
    Data4 addr_;
    int64_t last_ = 0;
};

/// The member IDs of a group, as GRPITEM lists them in its tag.
std::vector<std::string> GroupMemberIds(Data4& groupItems, const std::string& groupId);
/// Adds a row of GRPITEM that makes the member one of the group; with `once` not when that row is there already.
void AddGroupLink(Data4& groupItems, const std::string& groupId, const std::string& memberId, bool once);

class TAddressRecord;

/// Stores the name, CompuServe address, phones and notes of the record, and the notes' sort key, in the row the
/// table stands on.
void AssignAddressTexts(Data4& addr, const TAddressRecord& record);

/// One row of ADDR in memory. Its id for lists is the row's record number, 0 until it is stored.
class TAddressRecord {
public:
    explicit TAddressRecord(std::string name = {}) : realName(std::move(name)) {}

    int32_t GetID() const { return recordNumber_; }
    int32_t SetID(int32_t recordNumber) { return recordNumber_ = recordNumber; }
    /// The record number right-aligned in `width` characters.
    std::string GetIDText(int width) const;
    /// "*" and the name for a group; the name, or the Internet address when there is no name.
    std::string GetName() const;
    std::string SetName(std::string name);
    bool IsGroup() const { return type == addr::kTypeGroup; }

    int32_t bookId = 0;
    std::string realName;
    std::string internet;
    std::string compuServe;
    std::string homePhone;
    std::string workPhone;
    std::string fax;
    std::string pager;
    std::string notes;
    std::string type = addr::kTypeAddress;

private:
    int32_t recordNumber_ = 0;
};

class TAddressTableBaseIterator;

/// ADDR seen as a table of records found by record number. A found record lives in the table's buffer until the
/// next find or step.
class TAddressTableBase {
public:
    explicit TAddressTableBase(const Data4& addr) : addr_(addr) {}

    int32_t GetCount() const { return addr_.RecordCount(); }
    /// The numeric value of the next free ID.
    int32_t GetNewId();
    /// Stores a new record of that name and gives its record number.
    int32_t NewRecord(const std::string& name);
    /// Stores the record, as a new row when it has none, and gives its record number.
    int32_t Add(TAddressRecord& record) { return WriteRecord(record); }
    int32_t WriteRecord(TAddressRecord& record);

    /// Null for a number that names no row; the buffer is then unchanged.
    TAddressRecord* Find(int32_t recordNumber);
    bool FindInto(int32_t recordNumber, TAddressRecord& record);
    /// Reads the row the table stands on into the record, or into the buffer; false when it stands on none.
    bool ReadRecord(TAddressRecord* record = nullptr);
    /// Marks the row deleted. The members of groups that name it stay.
    void Remove(int32_t recordNumber);
    bool Delete(int32_t recordNumber);
    void RemoveRecord(const TAddressRecord& record) { Remove(record.GetID()); }

    /// Walks every row in name order.
    std::unique_ptr<TAddressTableBaseIterator> CreateIterator();

    TAddressRecord& Buffer() { return buffer_; }
    Data4& Table() { return addr_; }

private:
    Data4 addr_;
    TAddressRecord buffer_;
};

/// Walks the rows of a tag whose keys begin with a start key; an empty start key walks them all.
class TAddressTableBaseIterator {
public:
    TAddressTableBaseIterator(TAddressTableBase& table, std::string startKey = {},
                              std::string tagName = addr::kTagName);

    void Restart();
    void Prev();
    void Next();
    TAddressRecord& Current() { return table_.Buffer(); }
    bool IsValid();

private:
    void ReadCurrent();

    TAddressTableBase& table_;
    std::string startKey_;
    std::string tagName_;
};

} // namespace quillet
