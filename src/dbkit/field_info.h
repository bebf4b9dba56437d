#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// One column of a table as its file stores it.
struct TFieldInfo {
    std::string name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
    /// Where the column starts in a record, after the deletion mark.
    int offset = 0;
};

/// One tag of a compound index as a table is created with it.
struct TTagDef {
    std::string name;
    std::string expression;
    /// Empty indexes every record.
    std::string filter;
    /// 0 allows duplicates; kit::kUnique refuses a duplicate and says so, 25 refuses it silently, kit::kDuplicate
    /// raises an error.
    int unique = 0;
    bool descending = false;
};

/// What an expression reads: the columns of one record.
class TRecordView {
public:
    virtual ~TRecordView() = default;
    virtual std::string_view FieldBytes(int column) const = 0;
    virtual bool IsDeleted() const = 0;
    virtual uint32_t RecordNumber() const = 0;
};

} // namespace quillet
