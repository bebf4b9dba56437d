/*
 * Turns an index or filter expression into a tree of closures once, then runs that tree against
 * one record after another. TParser descends one method per level of binding, from Or through And,
 * Not, Comparison, Sum and Unary down to Primary, and checks operand types on the way, so
 * evaluation reads values without testing them again. Each level wraps the nodes it got from below
 * in a new Node whose eval calls theirs. TExpression keeps the root: Key turns its value into text
 * of the fixed length that Width gives, with numbers coded so that byte order is numeric order,
 * and IsTrue reads it as a condition.
 */
#include "dbkit/expression.h"

#include "dbkit/kit_error.h"
#include "platform/bytes.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace quillet {
namespace {

using Type = TExpression::Type;

// The node's type decides which member holds the result: text for Character and Date, number for
// Numeric, logical for Logical. The type in here is less exact, since a date column hands out a
// value still marked Character; Key therefore switches on the root node's type.
struct TValue {
    Type type = Type::Character;
    std::string text;
    double number = 0;
    bool logical = false;
};

// Levels are used up faster than brackets are. The outermost Or and And take two, and a bracket or
// argument list takes three more: its own, Or and And. Twenty nested brackets reach 2 + 20 * 3 =
// 62; the twenty-first needs 65 and is refused.
constexpr size_t kMaxDepth = 64;

} // namespace

// Type and width are settled while parsing and hold for every record; eval alone depends on the
// record.
struct TExpression::Node {
    Type type = Type::Character;
    // Bytes a text result fills. For numbers it is only the width of the source digits and has no
    // part in the key: a numeric column 10 wide still gives a key of 8 bytes.
    int width = 0;
    std::function<TValue(const TRecordView&)> eval;
};

namespace {

using NodePtr = std::unique_ptr<TExpression::Node>;

// Pads or cuts to exactly `width` bytes; a negative width counts as 0.
std::string Fit(std::string text, int width)
{
    text.resize(static_cast<size_t>(std::max(width, 0)), ' ');
    return text;
}

std::string FormatNumber(double value, int width, int decimals)
{
    // The width given to the format is only a minimum, so a number too long comes back longer and
    // is replaced by asterisks: 1234 in width 3 gives "***", while 2.5 in width 6 with 2 decimals
    // gives "  2.50".
    std::string text = Format("%*.*f", width, decimals, value);
    return static_cast<int>(text.size()) > width ? std::string(static_cast<size_t>(width), '*') : text;
}

class TParser {
public:
    // Both arguments are only referred to and must outlive the parser, but not the tree: literals
    // own their text and column nodes keep just a column number.
    TParser(std::string_view text, const std::vector<TFieldInfo>& fields) : text_(text), fields_(fields) {}

    NodePtr Parse()
    {
        NodePtr node = Or();
        SkipBlanks();
        // The grammar stops at the first thing it cannot use, so whatever is left over is an error
        // here. This is what refuses "A = B = C", as Comparison takes one operator only.
        if (at_ != text_.size())
            Fail("unexpected text");
        return node;
    }

private:
    [[noreturn]] void Fail(std::string_view what, int code = kit::kExpression) const
    {
        // The position is 1-based and is where parsing stands, which for a type error is behind
        // the operands already read.
        ThrowKitError(code, Concat("Expression ", what, " at ", std::to_string(at_ + 1)), text_);
    }

    void SkipBlanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'))
            ++at_;
    }

    // Ignores case, and skips leading blanks even when the token is not there. It matches a bare
    // prefix, so callers must try a longer token before a shorter one that begins it.
    bool Take(std::string_view token)
    {
        SkipBlanks();
        if (!StartsWithNoCase(text_.substr(at_), token))
            return false;
        at_ += token.size();
        return true;
    }

    void Expect(std::string_view token)
    {
        if (!Take(token))
            Fail(Concat("needs \"", token, "\""));
    }

    // Called before a recursive descent; the caller lowers depth_ again afterwards. A failure in
    // between needs no undoing, because the exception ends the whole parse.
    void Guard()
    {
        if (++depth_ > kMaxDepth)
            Fail("nests too deeply");
    }

    static NodePtr Make(Type type, int width, std::function<TValue(const TRecordView&)> eval)
    {
        auto node = std::make_unique<TExpression::Node>();
        node->type = type;
        node->width = width;
        node->eval = std::move(eval);
        return node;
    }

    void Require(const NodePtr& node, Type type, std::string_view what)
    {
        if (node->type != type)
            Fail(Concat(what, " has the wrong type"));
    }

    /// One of .OR. and .AND., whose operands are the next tighter level.
    NodePtr Logic(std::string_view op, NodePtr (TParser::*operand)())
    {
        // Held until the chain is read, so operands count as nested in it, while further operators
        // of the same chain are taken by the loop and cost no level.
        Guard();
        NodePtr left = (this->*operand)();
        while (Take(op)) {
            NodePtr right = (this->*operand)();
            Require(left, Type::Logical, op);
            Require(right, Type::Logical, op);
            const bool isOr = op == ".OR.";
            // std::function needs a copyable closure, which a captured unique_ptr would prevent;
            // hence the operands move into shared_ptr here and in the other nodes. The right
            // operand is evaluated only when the left one does not settle the result.
            left = Make(Type::Logical, 1,
                        [l = std::shared_ptr(std::move(left)), r = std::shared_ptr(std::move(right)),
                         isOr](const TRecordView& record) {
                            TValue v{Type::Logical};
                            v.logical = isOr ? l->eval(record).logical || r->eval(record).logical
                                             : l->eval(record).logical && r->eval(record).logical;
                            return v;
                        });
        }
        --depth_;
        return left;
    }

    NodePtr Or() { return Logic(".OR.", &TParser::And); }
    NodePtr And() { return Logic(".AND.", &TParser::Not); }

    NodePtr Not()
    {
        if (Take(".NOT.") || Take("!")) {
            Guard();
            // The operand is a further Not or a whole comparison, so .NOT. A = B means .NOT. (A =
            // B).
            NodePtr operand = Not();
            --depth_;
            Require(operand, Type::Logical, ".NOT.");
            return Make(Type::Logical, 1, [o = std::shared_ptr(std::move(operand))](const TRecordView& record) {
                TValue v{Type::Logical};
                v.logical = !o->eval(record).logical;
                return v;
            });
        }
        return Comparison();
    }

    NodePtr Comparison()
    {
        NodePtr left = Sum();
        // Longer operators stand before their own prefixes. Were "<" tried before "<=", the "="
        // would be left for Sum, which cannot start with it. The closures may keep `op` as a view
        // because it points to literals.
        static constexpr std::string_view kOperators[] = {"==", "<>", "!=", "<=", ">=", "=", "#", "<", ">", "$"};
        for (std::string_view op : kOperators) {
            if (!Take(op))
                continue;
            NodePtr right = Sum();
            // Dates are held as text, so they compare freely with texts. All other pairs must be
            // of one type, and "$" takes texts only.
            const bool bothText = (left->type == Type::Character || left->type == Type::Date) &&
                                  (right->type == Type::Character || right->type == Type::Date);
            if (!bothText && (left->type != right->type || (op == "$")))
                Fail(Concat("compares values of different types with ", op));
            const bool exact = op == "==";
            return Make(Type::Logical, 1,
                        [l = std::shared_ptr(std::move(left)), r = std::shared_ptr(std::move(right)), op, exact,
                         bothText](const TRecordView& record) {
                            const TValue a = l->eval(record);
                            const TValue b = r->eval(record);
                            int order = 0;
                            if (op == "$") {
                                TValue v{Type::Logical};
                                // The blanks that pad the left text are dropped, so a column wider
                                // than its content can still be found. A left side of nothing but
                                // blanks becomes empty and is found in every text.
                                v.logical = b.text.find(std::string(TrimRight(a.text))) != std::string::npos;
                                return v;
                            }
                            if (bothText) {
                                // Like dBASE, "=" compares over the length of the right side.
                                std::string_view left = a.text;
                                std::string_view right = b.text;
                                // The cut serves every operator but "==": "SMITH" = "SM" is true
                                // and "SMITH" <> "SM" is false. A shorter left side is not padded,
                                // so "SM" = "SMITH" is false. With "==" trailing blanks count, and
                                // a padded "SM  " differs from "SM".
                                if (!exact && left.size() > right.size())
                                    left = left.substr(0, right.size());
                                order = left.compare(right);
                            } else if (a.type == Type::Numeric) {
                                order = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
                            } else {
                                // False orders before true, as "F" does before "T" in keys.
                                order = int(a.logical) - int(b.logical);
                            }
                            TValue v{Type::Logical};
                            v.logical = op == "=" || op == "=="                 ? order == 0
                                        : op == "<>" || op == "#" || op == "!=" ? order != 0
                                        : op == "<"                             ? order < 0
                                        : op == ">"                             ? order > 0
                                        : op == "<="                            ? order <= 0
                                                                                : order >= 0;
                            return v;
                        });
        }
        return left;
    }

    NodePtr Sum()
    {
        NodePtr left = Unary();
        for (;;) {
            SkipBlanks();
            const bool plus = Take("+");
            if (!plus && !Take("-"))
                return left;
            NodePtr right = Unary();
            // Read before the operands are moved into the closure, which leaves both pointers
            // null.
            const int width = left->width + right->width;
            // The operator's meaning follows from the operand types: two numbers are calculated,
            // while texts and dates in any pairing are joined into a Character result, even two
            // dates with "-".
            if (left->type == Type::Numeric && right->type == Type::Numeric) {
                left = Make(Type::Numeric, width,
                            [l = std::shared_ptr(std::move(left)), r = std::shared_ptr(std::move(right)),
                             plus](const TRecordView& record) {
                                TValue v{Type::Numeric};
                                const double a = l->eval(record).number;
                                const double b = r->eval(record).number;
                                v.number = plus ? a + b : a - b;
                                return v;
                            });
            } else if (left->type != Type::Logical && right->type != Type::Logical && left->type != Type::Numeric &&
                       right->type != Type::Numeric) {
                // "-" joins texts too, moving the blanks that end the left one to the end.
                left = Make(Type::Character, width,
                            [l = std::shared_ptr(std::move(left)), r = std::shared_ptr(std::move(right)), plus,
                             width](const TRecordView& record) {
                                TValue v;
                                v.text = l->eval(record).text;
                                if (!plus)
                                    v.text.resize(TrimRight(v.text).size());
                                v.text += r->eval(record).text;
                                // Restores the full width, so that the key's length does not vary
                                // with the content: "AB  " - "CD" becomes "ABCD" and then "ABCD
                                // ", 6 bytes.
                                if (!plus)
                                    v.text.resize(static_cast<size_t>(width), ' ');
                                return v;
                            });
            } else {
                Fail("adds values of different types");
            }
        }
    }

    NodePtr Unary()
    {
        SkipBlanks();
        // Binds tighter than the operators of Sum and may repeat, so 2 - -3 is 5.
        if (Take("-")) {
            Guard();
            NodePtr operand = Unary();
            --depth_;
            Require(operand, Type::Numeric, "\"-\"");
            const int width = operand->width;
            return Make(Type::Numeric, width, [o = std::shared_ptr(std::move(operand))](const TRecordView& r) {
                TValue v{Type::Numeric};
                v.number = -o->eval(r).number;
                return v;
            });
        }
        return Primary();
    }

    NodePtr Literal(Type type, TValue value, int width)
    {
        // Callers fill in only the member that holds the value; the type is set here.
        value.type = type;
        return Make(type, width, [value](const TRecordView&) { return value; });
    }

    NodePtr Primary()
    {
        SkipBlanks();
        if (at_ >= text_.size())
            Fail("ends too soon");
        const char c = text_[at_];
        if (c == '(') {
            ++at_;
            Guard();
            NodePtr inner = Or();
            --depth_;
            Expect(")");
            return inner;
        }
        if (c == '"' || c == '\'') {
            // There is no escape: the text runs to the next quote of the same kind. The other kind
            // may stand inside, and an empty text is allowed with width 0.
            const size_t end = text_.find(c, at_ + 1);
            if (end == std::string_view::npos)
                Fail("has an unclosed text");
            TValue value;
            value.text = std::string(text_.substr(at_ + 1, end - at_ - 1));
            at_ = end + 1;
            const int width = static_cast<int>(value.text.size());
            return Literal(Type::Character, std::move(value), width);
        }
        if (IsAsciiDigit(c) || c == '.') {
            // Tried before numbers, because a dot may begin either .T. or .5.
            if (Take(".T.") || Take(".Y.") || Take(".F.") || Take(".N.")) {
                TValue value;
                // at_ is already behind the closing dot, so the letter lies two back: for ".T." at
                // the start at_ is 3 and the letter is at 1.
                value.logical = ToAsciiLower(text_[at_ - 2]) == 't' || ToAsciiLower(text_[at_ - 2]) == 'y';
                return Literal(Type::Logical, value, 1);
            }
            const size_t start = at_;
            while (at_ < text_.size() && (IsAsciiDigit(text_[at_]) || text_[at_] == '.'))
                ++at_;
            TValue value;
            value.number = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
            return Literal(Type::Numeric, value, static_cast<int>(at_ - start));
        }
        if (!IsAsciiLetter(c) && c != '_')
            Fail("has an unexpected character");
        const size_t start = at_;
        while (at_ < text_.size() && (IsAsciiLetter(text_[at_]) || IsAsciiDigit(text_[at_]) || text_[at_] == '_'))
            ++at_;
        // Upper case lets Function compare names directly. The bracket decides between function
        // and column, so a column that shares a function's name is still reachable without one.
        const std::string name = ToUpper(text_.substr(start, at_ - start));
        if (Take("("))
            return Function(name);
        // A name may carry its table's alias: "MESS->ID".
        if (Take("->"))
            return Primary();
        return Column(name);
    }

    // Finds the column while parsing and captures its number, so evaluation does no search by
    // name. The first of several equal names wins.
    NodePtr Column(const std::string& name)
    {
        for (size_t i = 0; i < fields_.size(); ++i) {
            const TFieldInfo& field = fields_[i];
            if (!EqualsNoCase(field.name, name))
                continue;
            const int column = static_cast<int>(i);
            switch (field.type) {
            case 'N':
            case 'F':
                return Make(Type::Numeric, field.width, [column](const TRecordView& r) {
                    TValue v{Type::Numeric};
                    // The copy gives strtod the terminating zero that a view lacks. A blank field
                    // yields 0 and so has the same key as a stored zero.
                    v.number = std::strtod(std::string(Trim(r.FieldBytes(column))).c_str(), nullptr);
                    return v;
                });
            case 'L':
                return Make(Type::Logical, 1, [column](const TRecordView& r) {
                    TValue v{Type::Logical};
                    const char flag = ToAsciiLower(r.FieldBytes(column).empty() ? ' ' : r.FieldBytes(column)[0]);
                    v.logical = flag == 't' || flag == 'y';
                    return v;
                });
            // A memo column is refused while parsing; Fail does not return, so nothing falls
            // through to the next case.
            case 'M': Fail(Concat("cannot index the memo ", name));
            default:
                // Other types hand out their bytes as stored. A dBASE date is stored as YYYYMMDD,
                // so comparing the text orders by time.
                return Make(field.type == 'D' ? Type::Date : Type::Character, field.width,
                            [column](const TRecordView& r) {
                                TValue v;
                                v.text = std::string(r.FieldBytes(column));
                                return v;
                            });
            }
        }
        Fail(Concat("names no column ", name), kit::kFieldName);
    }

    std::vector<NodePtr> Arguments()
    {
        std::vector<NodePtr> arguments;
        if (Take(")"))
            return arguments;
        Guard();
        do
            arguments.push_back(Or());
        while (Take(","));
        --depth_;
        Expect(")");
        return arguments;
    }

    // Widths and positions must be known while parsing, before there is a record, so the argument
    // is evaluated against an empty one. In it a numeric column reads as 0, as does RECNO().
    static double Constant(const NodePtr& node)
    {
        static const struct TNoRecord : TRecordView {
            std::string_view FieldBytes(int) const override { return {}; }
            bool IsDeleted() const override { return false; }
            uint32_t RecordNumber() const override { return 0; }
        } none;
        return node->eval(none).number;
    }

    // Applies a text change and fits the result to `width`, whatever length `apply` returns. It
    // moves the first argument out of `args`, so callers work out everything they need from that
    // argument beforehand.
    NodePtr TextFunction(std::vector<NodePtr>& args, int width, std::function<std::string(std::string)> apply)
    {
        return Make(Type::Character, width,
                    [a = std::shared_ptr(std::move(args[0])), apply = std::move(apply), width](const TRecordView& r) {
                        TValue v;
                        v.text = Fit(apply(a->eval(r).text), width);
                        return v;
                    });
    }

    NodePtr Function(const std::string& name)
    {
        std::vector<NodePtr> args = Arguments();
        // Must come first in each branch, since `text`, `number` and the uses of args[i] index
        // without a check.
        const auto count = [&](size_t least, size_t most) {
            if (args.size() < least || args.size() > most)
                Fail(Concat(name, " takes another count of arguments"));
        };
        const auto text = [&](size_t i) {
            if (args[i]->type != Type::Character && args[i]->type != Type::Date)
                Fail(Concat(name, " needs a text"));
        };
        const auto number = [&](size_t i) {
            Require(args[i], Type::Numeric, name);
            return static_cast<int>(Constant(args[i]));
        };
        if (name == "UPPER" || name == "LOWER") {
            count(1, 1);
            text(0);
            const bool upper = name == "UPPER";
            return TextFunction(args, args[0]->width, [upper](std::string s) {
                // Keys are mostly ASCII, which needs no tables.
                if (!IsAscii(s))
                    return upper ? ToUpper(s) : ToLower(s);
                for (char& c : s)
                    c = upper ? (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) : ToAsciiLower(c);
                return s;
            });
        }
        if (name == "TRIM" || name == "RTRIM" || name == "LTRIM" || name == "ALLTRIM") {
            count(1, 1);
            text(0);
            const bool left = name != "TRIM" && name != "RTRIM";
            const bool right = name != "LTRIM";
            // A key has one width: the trimmed text is padded again, so only the blanks in front move.
            return TextFunction(args, args[0]->width, [left, right](const std::string& s) {
                std::string_view view = s;
                if (left)
                    view = TrimLeft(view);
                if (right)
                    view = TrimRight(view);
                return std::string(view);
            });
        }
        if (name == "SUBSTR" || name == "LEFT" || name == "RIGHT") {
            const bool substr = name == "SUBSTR";
            count(2, substr ? 3 : 2);
            text(0);
            // Positions count from 1 and anything lower is taken as 1. For a column 10 wide,
            // SUBSTR(NAME, 3) starts at offset 2 with length 8.
            const int from = substr ? std::max(number(1), 1) - 1 : 0;
            int length = substr ? (args.size() == 3 ? number(2) : args[0]->width - from) : number(1);
            // Keeps the result within the argument's width, as it also becomes the width of the
            // key: SUBSTR(NAME, 8, 5) on 10 bytes starts at offset 7 and is cut to 3.
            length = std::clamp(length, 0, std::max(args[0]->width - from, 0));
            const bool right = name == "RIGHT";
            return TextFunction(args, length, [from, length, right](const std::string& s) {
                if (right) {
                    // Counts from the last non-blank, as the padding would otherwise be all that
                    // is returned: RIGHT of "AB   " with 3 takes "AB", which is padded to "AB ".
                    const std::string_view trimmed = TrimRight(s);
                    return std::string(trimmed.substr(trimmed.size() - std::min<size_t>(trimmed.size(), length)));
                }
                return from < static_cast<int>(s.size()) ? s.substr(static_cast<size_t>(from), length) : "";
            });
        }
        if (name == "DTOS") {
            count(1, 1);
            Require(args[0], Type::Date, name);
            // A date already is text in sortable form, so only the node's type changes, from Date
            // to Character.
            return TextFunction(args, 8, [](std::string s) { return s; });
        }
        if (name == "STR") {
            count(1, 3);
            Require(args[0], Type::Numeric, name);
            // Without further arguments the result is 10 wide with no decimals. Both are clamped,
            // which keeps the key width between 1 and 255.
            const int width = args.size() > 1 ? std::clamp(number(1), 1, 255) : 10;
            const int decimals = args.size() > 2 ? std::clamp(number(2), 0, 15) : 0;
            return Make(Type::Character, width,
                        [a = std::shared_ptr(std::move(args[0])), width, decimals](const TRecordView& r) {
                            TValue v;
                            v.text = FormatNumber(a->eval(r).number, width, decimals);
                            return v;
                        });
        }
        if (name == "VAL") {
            count(1, 1);
            text(0);
            return Make(Type::Numeric, 10, [a = std::shared_ptr(std::move(args[0]))](const TRecordView& r) {
                TValue v{Type::Numeric};
                // strtod reads the number that leads the text and ignores the rest: "12AB" gives
                // 12, and a text without a number gives 0.
                v.number = std::strtod(std::string(Trim(a->eval(r).text)).c_str(), nullptr);
                return v;
            });
        }
        if (name == "IIF") {
            count(3, 3);
            Require(args[0], Type::Logical, name);
            if (args[1]->type != args[2]->type)
                Fail("IIF has branches of different types");
            // The wider branch sets the width so that keys have one length whichever is chosen:
            // IIF(DELETED(), "X", "ABC") gives "X  " or "ABC".
            const int width = std::max(args[1]->width, args[2]->width);
            const Type type = args[1]->type;
            return Make(type, width,
                        [c = std::shared_ptr(std::move(args[0])), a = std::shared_ptr(std::move(args[1])),
                         b = std::shared_ptr(std::move(args[2])), width](const TRecordView& r) {
                            TValue v = c->eval(r).logical ? a->eval(r) : b->eval(r);
                            // This reaches date columns too, as their values are marked Character.
                            if (v.type == Type::Character)
                                v.text = Fit(std::move(v.text), width);
                            return v;
                        });
        }
        if (name == "DELETED") {
            count(0, 0);
            return Make(Type::Logical, 1, [](const TRecordView& r) {
                TValue v{Type::Logical};
                v.logical = r.IsDeleted();
                return v;
            });
        }
        if (name == "RECNO") {
            count(0, 0);
            return Make(Type::Numeric, 10, [](const TRecordView& r) {
                TValue v{Type::Numeric};
                v.number = r.RecordNumber();
                return v;
            });
        }
        Fail(Concat("names no function ", name));
    }

    std::string_view text_;
    const std::vector<TFieldInfo>& fields_;
    size_t at_ = 0;
    size_t depth_ = 0;
};

/// Doubles as 8 bytes whose order as text is their order as numbers.
std::string SortableNumber(double value)
{
    // Negative zero equals 0 and is replaced by plain zero, so that both get one key.
    uint64_t bits = std::bit_cast<uint64_t>(value == 0 ? 0.0 : value);
    // Positive numbers get the sign bit set, which puts them above all negatives. Negatives have
    // every bit turned over, since a larger magnitude must sort lower: -2 becomes
    // 3FFFFFFFFFFFFFFF, -1 becomes 400FFFFFFFFFFFFF and 1 becomes BFF0000000000000.
    bits = (bits & (uint64_t{1} << 63)) ? ~bits : bits | (uint64_t{1} << 63);
    std::string key(8, '\0');
    // The highest byte goes first, so a comparison byte by byte meets the most significant bits
    // first.
    StoreBig(key.data(), bits);
    return key;
}

} // namespace

// Parses at once and throws on any error, so a constructed expression has a complete tree.
TExpression::TExpression(std::string_view text, const std::vector<TFieldInfo>& fields)
    : text_(text), root_(TParser(text, fields).Parse())
{
}

// Node is defined only in this source, so the members that may destroy a tree are defaulted here,
// after its definition.
TExpression::TExpression(TExpression&&) noexcept = default;
TExpression& TExpression::operator=(TExpression&&) noexcept = default;
TExpression::~TExpression() = default;

TExpression::Type TExpression::ResultType() const
{
    return root_->type;
}

// The length of every key that Key returns; the two must change together. Only Character results
// use the width worked out while parsing.
int TExpression::Width() const
{
    switch (root_->type) {
    case Type::Numeric: return 8;
    case Type::Logical: return 1;
    case Type::Date: return 8;
    case Type::Character: break;
    }
    return root_->width;
}

std::string TExpression::Key(const TRecordView& record) const
{
    TValue value = root_->eval(record);
    switch (root_->type) {
    case Type::Numeric: return SortableNumber(value.number);
    case Type::Logical: return value.logical ? "T" : "F";
    case Type::Date:
    case Type::Character: break;
    }
    // Fitting happens here once more because a text may come out shorter or longer than its node's
    // width, and index keys need one length.
    return Fit(std::move(value.text), Width());
}

bool TExpression::IsTrue(const TRecordView& record) const
{
    // An expression of another type is false for every record and is not evaluated.
    return root_->type == Type::Logical && root_->eval(record).logical;
}

} // namespace quillet
