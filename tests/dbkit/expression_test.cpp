/*
 * Compiles short expression texts against a fixed field list and evaluates them on a fake record.
 * One test compares keys character by character, one the truth of filters, and one the error codes
 * of texts that must be refused. Refusal happens in the constructor, before any record is
 * involved.
 */
#include "dbkit/expression.h"
#include "dbkit/kit_error.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

// The last number of each entry is where the field starts: 1, 1+8=9, 9+8=17, 17+5=22. A changed
// width moves the entries after it.
const std::vector<TFieldInfo> kFields = {
    {"NAME", 'C', 8, 0, 1}, {"DAY", 'D', 8, 0, 9}, {"COUNT", 'N', 5, 0, 17}, {"SEEN", 'L', 1, 0, 22}};

// The values stand in the order of kFields and are padded to its widths, as the column number is
// used as a plain index. FieldBytes returns a view into them, so the record must outlive its use.
struct TFakeRecord : TRecordView {
    std::vector<std::string> values{"Smith   ", "20261231", "   42", "T"};
    bool deleted = false;
    std::string_view FieldBytes(int column) const override { return values[static_cast<size_t>(column)]; }
    bool IsDeleted() const override { return deleted; }
    uint32_t RecordNumber() const override { return 7; }
};

TEST(Expression, GivesKeysOfFixedWidth)
{
    const TFakeRecord record;
    // Results keep their padding. "-" moves the trailing blanks of NAME behind the "x", LTRIM
    // moves leading blanks to the end, and RIGHT takes its characters before the padding, so LEFT
    // and RIGHT give "Sm" and "th".
    const struct {
        const char* text;
        const char* key;
    } cases[] = {
        {"NAME", "Smith   "},
        {"UPPER(NAME)+\"!\"", "SMITH   !"},
        {"name - \"x\"", "Smithx   "},
        {"DTOS(DAY)", "20261231"},
        {"SUBSTR(NAME,2,3)", "mit"},
        {"LEFT(NAME,2)+RIGHT(NAME,2)", "Smth"},
        {"LTRIM(\"  ab\")", "ab  "},
        {"STR(COUNT,6)", "    42"},
        {"STR(COUNT+1,3)", " 43"},
        {"IIF(SEEN,\"0\",\"1\")+NAME", "0Smith   "},
        {"IIF(DELETED(),\"T\",\"F\")", "F"},
        {"MESS->NAME", "Smith   "},
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ(TExpression(text, kFields).Key(record), key) << text;
}

TEST(Expression, DecidesFilters)
{
    TFakeRecord record;
    // "=" is satisfied when NAME begins with the right-hand text, while "==" is not. "COUNT # 42"
    // is false here, so the part after .OR. decides that case.
    const struct {
        const char* text;
        bool value;
    } cases[] = {
        {".T.", true},
        {".NOT. DELETED()", true},
        {"!SEEN", false},
        {"NAME = \"Smi\"", true},
        {"NAME == \"Smi\"", false},
        {"COUNT > 40 .AND. COUNT <= 42", true},
        {"COUNT # 42 .OR. NAME <> \"Jones\"", true},
        {"\"mit\" $ NAME", true},
        {"RECNO() = 7", true},
        {"(SEEN .AND. .F.) .OR. .Y.", true},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TExpression(text, kFields).IsTrue(record), value) << text;
    // The same filter must now give the opposite result, which shows that the flag is read from
    // the record at evaluation.
    record.deleted = true;
    EXPECT_FALSE(TExpression(".NOT. DELETED()", kFields).IsTrue(record));
}

TEST(Expression, RefusesWhatItCannotRead)
{
    // An unknown field has its own code; broken syntax and mismatched types share the other. The
    // 10,000 nested parentheses must end in that error too, although they are balanced.
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {"NOSUCH", kit::kFieldName},
        {"NAME +", kit::kExpression},
        {"\"open", kit::kExpression},
        {"NAME + COUNT", kit::kExpression},
        {"UPPER(COUNT)", kit::kExpression},
        {"FROB(NAME)", kit::kExpression},
        {"NAME NAME", kit::kExpression},
        {std::string(10'000, '(') + "NAME" + std::string(10'000, ')'), kit::kExpression},
        {"IIF(SEEN, NAME, COUNT)", kit::kExpression},
        {"", kit::kExpression},
    };
    for (const auto& [text, code] : cases) {
        try {
            TExpression expression(text, kFields);
            // Reached only if the constructor did not throw. Cutting the text to 40 characters
            // keeps the 20,004-character case readable.
            ADD_FAILURE() << "read " << text.substr(0, 40);
        } catch (const TDbKitError& error) {
            EXPECT_EQ(error.Code(), code) << text.substr(0, 40);
        }
    }
}

} // namespace
} // namespace quillet
