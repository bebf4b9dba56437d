#pragma once

#include "dbkit/field_info.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// A parsed dBASE expression over the columns of a table: column names, string, number and logical literals, `+`
/// and `-` on texts and numbers, comparisons (= == <> # != < > <= >= $), .AND. .OR. .NOT. and the functions UPPER,
/// LOWER, DTOS, STR, VAL, SUBSTR, LEFT, RIGHT, TRIM, RTRIM, LTRIM, ALLTRIM, IIF, DELETED and RECNO.
class TExpression {
public:
    enum class Type { Character, Numeric, Date, Logical };
    struct Node;

    /// Throws TDbKitError (kit::kExpression, kit::kFieldName) with the text and where it fails.
    TExpression(std::string_view text, const std::vector<TFieldInfo>& fields);
    TExpression(TExpression&&) noexcept;
    TExpression& operator=(TExpression&&) noexcept;
    ~TExpression();

    Type ResultType() const;
    /// The width of a character or date result; every value is padded or cut to it.
    int Width() const;
    const std::string& Text() const { return text_; }

    /// The value as a key: texts padded to the width, dates as CCYYMMDD, numbers as a sortable text of 8 bytes,
    /// logicals "T" or "F".
    std::string Key(const TRecordView& record) const;
    bool IsTrue(const TRecordView& record) const;

private:
    std::string text_;
    std::unique_ptr<Node> root_;
};

} // namespace quillet
