/*
 * Turns the text of electronic business cards into property lists and answers look-ups on them.
 * `Read` clears the old card, lets `FindStart` consume the stream up to the BEGIN line, then takes
 * one line at a time, joins its folded continuations and splits it into name, parameters and value
 * until END. The stream is left behind the card, so calling `Read` again goes on to the next one.
 * Names pass through `NormalName` both when they are stored and when they are looked up, which is
 * why plain equality is enough to find them.
 */
#include "addrbook/vcard.h"

#include "platform/text.h"

#include <algorithm>
#include <sstream>

namespace quillet {
namespace {

constexpr std::string_view kCStyleWhiteSpace = " \t\n\v\f\r";
// A folded line goes on after a blank or a tab, neither of which belongs to the value.
constexpr std::string_view kFoldBlanks = " \t";

bool IsWhiteSpace(int c)
{
    // The end marker is ruled out first because it is no character; this also ends the loops that
    // skip white space at the end of the input.
    return c != std::char_traits<char>::eof() && kCStyleWhiteSpace.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string NormalName(std::string_view name)
{
    return ToUpper(Trim(name));
}

void SkipWhitespace(std::istream& stream)
{
    while (IsWhiteSpace(stream.peek()))
        stream.get();
}

/// Characters up to white space or a delimiter; what follows up to the next delimiter is passed over, and the
/// delimiter stays in the stream.
std::string ReadVCardToken(std::istream& stream, std::string_view delimiters)
{
    SkipWhitespace(stream);
    const auto isDelimiter = [&](int c) {
        return c != std::char_traits<char>::eof() && delimiters.find(static_cast<char>(c)) != std::string_view::npos;
    };
    std::string token;
    for (int c = stream.peek(); c != std::char_traits<char>::eof() && !IsWhiteSpace(c) && !isDelimiter(c);
         c = stream.peek()) {
        // Characters past the limit are still consumed but no longer kept, so an endless token
        // moves the stream on without filling memory.
        if (token.size() < kMaxImportLine)
            token.push_back(static_cast<char>(c));
        stream.get();
    }
    for (int c = stream.peek(); c != std::char_traits<char>::eof() && !isDelimiter(c); c = stream.peek())
        stream.get();
    return token;
}

/// The same over the rest of a line.
class TLineReader {
public:
    explicit TLineReader(std::string_view line) : rest_(line) {}

    int Peek() const { return rest_.empty() ? std::char_traits<char>::eof() : rest_.front(); }
    void Consume() { rest_.remove_prefix(rest_.empty() ? 0 : 1); }
    std::string_view Rest() const { return rest_; }
    void SkipWhite()
    {
        while (IsWhiteSpace(Peek()))
            Consume();
    }

    std::string Token(std::string_view delimiters)
    {
        SkipWhite();
        // The token ends at white space or a delimiter, whichever comes first; `npos` is the
        // largest value, so one that is missing loses the comparison. The rest is then cut up to
        // the delimiter itself: "TEL x:5" with ":" gives "TEL" and leaves ":5".
        const size_t end = std::min(rest_.find_first_of(kCStyleWhiteSpace), rest_.find_first_of(delimiters));
        std::string token(rest_.substr(0, end));
        rest_.remove_prefix(std::min(rest_.find_first_of(delimiters), rest_.size()));
        return token;
    }

    /// The text up to the delimiter, which stays.
    std::string_view UpTo(char delimiter)
    {
        const std::string_view taken = rest_.substr(0, rest_.find(delimiter));
        rest_.remove_prefix(taken.size());
        return taken;
    }

private:
    std::string_view rest_;
};

std::string WithoutCarriageReturn(std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

bool ReadBoundedLine(std::istream& stream, std::string& line, size_t limit)
{
    line.clear();
    std::streambuf* buffer = stream.rdbuf();
    // Bytes come straight from the buffer, so the end of the stream has to be flagged by hand
    // below. A last line without LF still counts: "a\nb" gives "a", then "b", then false. A limit
    // of 0 just skips a line.
    if (!buffer || !stream.good())
        return false;
    bool any = false;
    for (int c = buffer->sbumpc(); c != std::char_traits<char>::eof(); c = buffer->sbumpc()) {
        any = true;
        if (c == '\n')
            return true;
        if (line.size() < limit)
            line.push_back(static_cast<char>(c));
    }
    stream.setstate(std::ios::eofbit);
    return any;
}

TVCard::TProp::TProp(std::string_view propertyName) : name(NormalName(propertyName)) {}

bool TVCard::TProp::ParseParam(std::string_view text)
{
    const size_t equals = text.find('=');
    TParam param{NormalName(text.substr(0, equals)), {}};
    if (param.name.empty())
        return false;
    if (equals != std::string_view::npos) {
        // A backslash makes the next character plain, so `X=a\;b;c` gives the value "a;b"; a
        // backslash at the very end is dropped. Without an equals sign the value stays empty.
        for (size_t i = equals + 1; i < text.size() && text[i] != ';'; ++i) {
            if (text[i] == '\\' && ++i == text.size())
                break;
            param.value.push_back(text[i]);
        }
    }
    params.push_back(std::move(param));
    return true;
}

const TVCard::TParam* TVCard::TProp::FindParam(std::string_view wanted) const
{
    const std::string normal = NormalName(wanted);
    // With several parameters of one name the first one wins.
    const auto found = std::ranges::find(params, normal, &TParam::name);
    return found == params.end() ? nullptr : &*found;
}

std::string TVCard::TProp::GetParamValue(std::string_view wanted) const
{
    const TParam* param = FindParam(wanted);
    return param ? param->value : std::string();
}

bool TVCard::FindStart(std::istream& stream)
{
    std::string rest;
    while (stream.good() && stream.peek() != std::char_traits<char>::eof()) {
        const std::string token(Trim(ReadVCardToken(stream, ":\n")));
        if (EqualsNoCase(token, "BEGIN")) {
            // Takes the delimiter that the token left in the stream. After a match the stream
            // stands before the LF of the BEGIN line, and `Read` skips the empty remainder as a
            // blank line.
            stream.get();
            if (EqualsNoCase(Trim(ReadVCardToken(stream, "\n")), "VCARD"))
                return true;
        }
        ReadBoundedLine(stream, rest, 0);
    }
    return false;
}

bool TVCard::Read(std::istream& stream)
{
    Clear();
    if (!FindStart(stream))
        return false;
    std::string line;
    std::string next;
    while (ReadBoundedLine(stream, line, kMaxImportLine)) {
        line = std::string(Trim(WithoutCarriageReturn(std::move(line))));
        if (line.empty())
            continue;
        // A next line that starts with white space continues this one, and each fold becomes a
        // single blank: "NOTE:ab" followed by " cd" reads as "ab cd". This must happen before the
        // line is split, since a fold may fall anywhere in it.
        while (IsWhiteSpace(stream.peek()) && ReadBoundedLine(stream, next, kMaxImportLine)) {
            if (line.size() < kMaxImportLine)
                line.append(" ").append(Trim(WithoutCarriageReturn(std::move(next)), kFoldBlanks));
        }
        TLineReader reader(line);
        std::string name = reader.Token(";:.");
        // A name may have a group before it: for "item1.TEL:5" the first token is "item1", which
        // is dropped in favour of "TEL".
        if (reader.Peek() == '.') {
            reader.Consume();
            name = reader.Token(";:");
        }
        name = NormalName(name);
        if (name.empty())
            continue;
        // END closes the card whatever its value. A stream that runs out without it also gives
        // true, with the properties read so far.
        if (name == "END")
            return true;
        TProp prop(name);
        if (reader.Peek() == ';') {
            reader.Consume();
            const std::string_view params = Trim(reader.UpTo(':'));
            // The parameters end at the first colon of the line and are split at each semicolon.
            // Empty items, as in ";;", are passed over.
            TLineReader items(params);
            while (items.Peek() != std::char_traits<char>::eof()) {
                const std::string item(Trim(items.Token(";")));
                if (!item.empty())
                    prop.ParseParam(item);
                items.Consume();
            }
        }
        // A line without a colon is kept as a property with an empty value.
        if (reader.Peek() == ':') {
            reader.Consume();
            reader.SkipWhite();
            prop.value = std::string(Trim(reader.Rest()));
        }
        props_.push_back(std::move(prop));
    }
    return true;
}

bool TVCard::ReadFromString(std::string_view text)
{
    std::istringstream stream{std::string(text)};
    return Read(stream);
}

const TVCard::TProp* TVCard::FindProperty(std::string_view name) const
{
    const std::string normal = NormalName(name);
    // The first property of that name in text order; later ones are reached through `Properties`.
    const auto found = std::ranges::find(props_, normal, &TProp::name);
    return found == props_.end() ? nullptr : &*found;
}

std::string TVCard::GetValue(std::string_view name) const
{
    const TProp* prop = FindProperty(name);
    // A missing property and one with an empty value both give an empty string; `HasProperty`
    // tells them apart.
    return prop ? prop->value : std::string();
}

const TVCard::TParam* TVCard::FindParam(std::string_view property, std::string_view param) const
{
    const TProp* prop = FindProperty(property);
    return prop ? prop->FindParam(param) : nullptr;
}

bool TVCard::HasPropertyParam(std::string_view property, std::string_view param) const
{
    return FindParam(property, param) != nullptr;
}

std::string TVCard::GetParamValue(std::string_view property, std::string_view param) const
{
    const TParam* found = FindParam(property, param);
    return found ? found->value : std::string();
}

} // namespace quillet
