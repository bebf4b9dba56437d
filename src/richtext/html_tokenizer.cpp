/*
 * Splits HTML into runs of text and tags, and holds the entity table and the colour parser. Parse
 * alternates ReadText and ReadTag over one shared position: ReadText stops at "<" or at the end,
 * Parse steps over the "<", and ReadTag leaves the position behind the ">". A run that is not
 * empty goes to Text, a tag through Dispatch to the handler of its upper-case name. Two depth
 * counters keep the contents of elements that are not shown out of the result. The entity table is
 * shared by all parsers and guarded by a lock, while the other state belongs to one parser.
 */
#include "richtext/html_tokenizer.h"

#include "platform/utf8.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace quillet {
namespace {

// Lies above the 24 colour bits, so it equals no colour that can be parsed, black included.
constexpr uint32_t kNoColour = 0x40000000;
constexpr std::string_view kHtmlWhiteSpace = " \t\n\v\f\r";
constexpr char32_t kLastCharacter = 0x10FFFF;

/// The characters of `kHtmlWhiteSpace`; tested for each character of a text, so without a search.
bool IsHtmlWhiteSpace(char c)
{
    // The range from tab to carriage return covers "\t", "\n", "\v", "\f" and "\r", which have the
    // adjacent codes 9 to 13.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsAsciiAlphanumeric(char c)
{
    return IsAsciiLetter(c) || IsAsciiDigit(c);
}

// Changes only a to z, so the bytes of other UTF-8 characters stay intact. Handler names, tag
// names and attribute names all go through here, which is what makes them comparable.
std::string AsciiUpper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

/// The named entities. The table is replaced whole, and read by conversions that may run at the same time.
class TEntityTable {
public:
    // Takes the lock alone, so a reader sees either the old table or the new one and never a
    // mixture.
    void Replace(std::map<std::string, uint16_t, std::less<>> entries)
    {
        std::unique_lock lock(mutex_);
        entries_ = std::move(entries);
    }
    // Gives -1 for an unknown name. The code is returned by value, so nothing refers to the map
    // once the lock is released.
    int Lookup(std::string_view name) const
    {
        std::shared_lock lock(mutex_);
        const auto found = entries_.find(name);
        return found == entries_.end() ? -1 : found->second;
    }

private:
    mutable std::shared_mutex mutex_;
    std::map<std::string, uint16_t, std::less<>> entries_;
};

TEntityTable& Entities()
{
    // Created on first use; C++ guarantees that this happens once, even when several threads
    // arrive together.
    static TEntityTable table;
    return table;
}

/// The characters that the tokenizer knows without the table.
std::optional<std::string_view> BuiltInEntity(std::string_view name)
{
    static constexpr std::pair<std::string_view, std::string_view> kBuiltIn[] = {
        {"nbsp", " "}, {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"ht", "\t"}};
    for (const auto& [entity, text] : kBuiltIn)
        if (entity == name)
            return text;
    return std::nullopt;
}

// The name must be in lower case already. Red is in the lowest byte, so "red" is 0x0000FF and
// "blue" 0xFF0000.
uint32_t NamedColour(std::string_view name)
{
    static constexpr std::pair<std::string_view, uint32_t> kColours[] = {
        {"red", 0x0000FF},     {"blue", 0xFF0000}, {"green", 0x00FF00}, {"yellow", 0x00FFFF}, {"cyan", 0xFFFF00},
        {"magenta", 0xFF00FF}, {"black", 0},       {"white", 0xFFFFFF}, {"maroon", 128}};
    for (const auto& [colourName, colour] : kColours)
        if (colourName == name)
            return colour;
    return kNoColour;
}

} // namespace

// Keeps the list sorted by name, as Find requires. An attribute with a name that is already there
// goes behind the earlier one, so Find still gives the first. The name must be in upper case.
void THTMLTag::AddAttribute(THTMLAttribute attribute)
{
    const auto at = std::ranges::upper_bound(attributes, attribute.name, {}, &THTMLAttribute::name);
    attributes.insert(at, std::move(attribute));
}

// A binary search that gives the first of several equal names. The pointer refers into the
// attribute list and does not outlast a change to it.
const THTMLAttribute* THTMLTag::Find(std::string_view name) const
{
    const std::string wanted = AsciiUpper(Trim(name));
    const auto found = std::ranges::lower_bound(attributes, wanted, {}, &THTMLAttribute::name);
    return found != attributes.end() && found->name == wanted ? &*found : nullptr;
}

// A missing attribute and an empty one look the same here; where the difference matters, callers
// need HasAttribute.
std::string THTMLTag::GetAttribute(std::string_view name) const
{
    const THTMLAttribute* found = Find(name);
    return found ? found->value : std::string();
}

// Reads lines of the form "name,code". A missing or unreadable file gives false and leaves the
// current table as it was; a file that can be read replaces it, even if no line was usable.
bool LoadHTMLEntities(const Path& file)
{
    std::optional<std::string> contents;
    try {
        contents = ReadFileIfExists(file);
    } catch (const TFileError&) {
    }
    if (!contents)
        return false;
    std::map<std::string, uint16_t, std::less<>> entries;
    for (std::string_view line : SplitLines(*contents)) {
        line = Trim(TrimRight(line, "\r"));
        const size_t comma = line.find(',');
        if (line.empty() || comma == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, comma);
        const int64_t code = ParseLong(line.substr(comma + 1));
        // Codes outside 1 to 255 are skipped, and emplace keeps the first of two entries with the
        // same name.
        if (!name.empty() && code >= 1 && code <= 255)
            entries.emplace(std::string(name), static_cast<uint16_t>(code));
    }
    Entities().Replace(std::move(entries));
    return true;
}

int LookupHTMLEntity(std::string_view name)
{
    return Entities().Lookup(name);
}

// HTML writes red first while the result has it in the lowest byte, so the pairs swap ends:
// "#FF8000" becomes 0x0080FF. After "#" exactly six digits are required; whatever cannot be read
// gives kNoColour.
uint32_t HTMLColour(std::string_view value)
{
    if (value.empty())
        return kNoColour;
    if (value.front() == '#') {
        const std::string_view digits = value.substr(1);
        if (digits.size() != 6 || !std::ranges::all_of(digits, [](char c) { return HexDigitValue(c) >= 0; }))
            return kNoColour;
        const auto pair = [&digits](size_t at) {
            return static_cast<uint32_t>(HexDigitValue(digits[at]) * 16 + HexDigitValue(digits[at + 1]));
        };
        return pair(0) | pair(2) << 8 | pair(4) << 16;
    }
    return NamedColour(ToLower(Trim(value)));
}

THTMLParser::THTMLParser()
{
    AddHandler("BASEFONT", [this](const THTMLTag& tag) { return BaseFont(tag); });
}

void THTMLParser::AddHandler(std::string_view name, THandler handler)
{
    handlers_[AsciiUpper(name)] = std::move(handler);
}

bool THTMLParser::BaseFont(const THTMLTag& tag)
{
    baseFontSize_ = ParseInt(tag.GetAttribute("SIZE"));
    baseColour_ = HTMLColour(tag.GetAttribute("COLOR"));
    return true;
}

// Keeps only a view of the text, which must live until the call returns. All text between two tags
// is gathered into one run, so Text is called at most once for each stretch.
void THTMLParser::Parse(std::string_view html)
{
    html_ = html;
    position_ = 0;
    hiddenDepth_ = scriptDepth_ = 0;
    std::string run;
    // Text before the first tag is kept: the source is not stored, so what is dropped here is lost.
    while (true) {
        run.clear();
        ReadText(run);
        if (!run.empty()) {
            // Set before the call and outside Text, so that a subclass gets the flag without any
            // work in its override.
            lineHasText_ = true;
            Text(run);
        }
        if (position_ >= html_.size())
            break;
        ++position_;
        if (const std::optional<THTMLTag> tag = ReadTag())
            Dispatch(*tag);
    }
}

// Text is dropped in all four elements, but tags only inside SCRIPT and STYLE, so a BASE tag in
// the HEAD still reaches its handler. The depth stops at 0, since a stray closing tag would
// otherwise cancel the next opening one. A handler that returns false passes its tag on to
// UnknownTag.
void THTMLParser::Dispatch(const THTMLTag& tag)
{
    const int step = tag.closing ? -1 : 1;
    const bool hides = tag.name == "TITLE" || tag.name == "HEAD";
    const bool script = tag.name == "SCRIPT" || tag.name == "STYLE";
    if (hides || script)
        hiddenDepth_ = std::max(0, hiddenDepth_ + step);
    if (script)
        scriptDepth_ = std::max(0, scriptDepth_ + step);
    if (scriptDepth_ > 0)
        return;
    const auto handler = handlers_.find(tag.name);
    if (handler == handlers_.end() || !handler->second(tag))
        UnknownTag(tag);
}

void THTMLParser::AppendPiece(std::string& run, std::string_view piece)
{
    if (hiddenDepth_ > 0 || piece.empty())
        return;
    // Drops the space at the start of a line. The run has to be tested too, because the flag is
    // set only after the whole run has been read.
    if (piece == " " && run.empty() && !lineHasText_)
        return;
    run += piece;
}

// White space of any length becomes one space. Each branch moves at least one byte ahead, so the
// loop ends.
void THTMLParser::ReadText(std::string& run)
{
    const size_t size = html_.size();
    while (position_ < size) {
        const char c = html_[position_];
        if (c == '<')
            return;
        if (IsHtmlWhiteSpace(c)) {
            while (position_ < size && IsHtmlWhiteSpace(html_[position_]))
                ++position_;
            AppendPiece(run, " ");
        } else if (c == '&') {
            ReadReference(run);
        } else {
            const size_t start = position_;
            while (position_ < size && html_[position_] != '<' && html_[position_] != '&' &&
                   !IsHtmlWhiteSpace(html_[position_]))
                ++position_;
            AppendPiece(run, html_.substr(start, position_ - start));
        }
    }
}

// Reads what follows "&". A reference counts only if ";" or white space ends it; otherwise its
// source is kept as text. The ";" is swallowed, while white space stays for ReadText to turn into
// a space.
void THTMLParser::ReadReference(std::string& run)
{
    const size_t size = html_.size();
    const size_t start = position_++;
    const auto endsReference = [&] {
        return position_ < size && (html_[position_] == ';' || IsHtmlWhiteSpace(html_[position_]));
    };
    // Only called after endsReference has returned true, which ensures that there is a character
    // to look at.
    const auto consumeSemicolon = [&] {
        if (html_[position_] == ';')
            ++position_;
    };
    if (position_ < size && html_[position_] == '#') {
        ++position_;
        const bool hex = position_ < size && (html_[position_] == 'x' || html_[position_] == 'X');
        if (hex)
            ++position_;
        const size_t digitsStart = position_;
        char32_t code = 0;
        while (position_ < size && (hex ? HexDigitValue(html_[position_]) >= 0 : IsAsciiDigit(html_[position_]))) {
            // Stops growing at one past the last Unicode character, so a long row of digits cannot
            // overflow; AppendCharacter then writes the replacement character. For "&#65;" the
            // code goes from 6 to 65, an "A".
            code = std::min<char32_t>(code * (hex ? 16 : 10) + HexDigitValue(html_[position_]), kLastCharacter + 1);
            ++position_;
        }
        if (position_ == digitsStart || !endsReference()) {
            AppendPiece(run, html_.substr(start, position_ - start));
            return;
        }
        consumeSemicolon();
        std::string character;
        // Codes 128 to 159 are read as Windows-1252, so "&#150;" becomes an en dash and not a
        // control character.
        AppendCharacter(character, code == 0 ? kReplacementCharacter : FromWindows1252(code));
        AppendPiece(run, character);
        return;
    }
    if (position_ >= size || !IsAsciiLetter(html_[position_])) {
        AppendPiece(run, "&");
        return;
    }
    const size_t nameStart = position_;
    while (position_ < size && IsAsciiAlphanumeric(html_[position_]))
        ++position_;
    const std::string_view name = html_.substr(nameStart, position_ - nameStart);
    if (!endsReference()) {
        AppendPiece(run, html_.substr(start, position_ - start));
        return;
    }
    const bool closed = html_[position_] == ';';
    // The built-in names come first, so the loaded table cannot change their meaning.
    if (const auto builtIn = BuiltInEntity(name)) {
        consumeSemicolon();
        AppendPiece(run, *builtIn);
    } else if (const int code = LookupHTMLEntity(name); code > 0) {
        consumeSemicolon();
        std::string character;
        AppendCharacter(character, FromWindows1252(static_cast<char32_t>(code)));
        AppendPiece(run, character);
    } else if (closed) {
        // A name that nobody knows but that ";" closes is dropped from the text whole.
        ++position_;
    } else {
        // "R&D budget": an ampersand that no entity names and no ";" closes is text.
        AppendPiece(run, html_.substr(start, position_ - start));
    }
}

// Expects the position just behind "<". The tag runs to the first ">" or, without one, to the end
// of the text. "<>" and "</>" give nothing, and a closing tag returns without its attributes being
// read.
std::optional<THTMLTag> THTMLParser::ReadTag()
{
    const size_t end = std::min(html_.find('>', position_), html_.size());
    std::string_view text = Trim(html_.substr(position_, end - position_), kHtmlWhiteSpace);
    position_ = std::min(end + 1, html_.size());
    if (text.empty())
        return std::nullopt;
    THTMLTag tag;
    if (text.front() == '/') {
        tag.closing = true;
        text = TrimLeft(text.substr(1), kHtmlWhiteSpace);
    }
    const size_t nameEnd = std::min(text.find_first_of(kHtmlWhiteSpace), text.size());
    tag.name = AsciiUpper(text.substr(0, nameEnd));
    if (tag.name.empty())
        return std::nullopt;
    if (tag.closing)
        return tag;
    std::string_view rest = text.substr(nameEnd);
    while (!(rest = TrimLeft(rest, kHtmlWhiteSpace)).empty()) {
        // A stray "=" gives an empty name here; it is consumed below together with its value, so
        // the loop moves on, and the attribute is then left out.
        const size_t nameStop = std::min(rest.find_first_of(" \t\n\v\f\r="), rest.size());
        THTMLAttribute attribute{AsciiUpper(Trim(rest.substr(0, nameStop))), {}, false};
        rest = TrimLeft(rest.substr(nameStop), kHtmlWhiteSpace);
        if (!rest.empty() && rest.front() == '=') {
            rest = TrimLeft(rest.substr(1), kHtmlWhiteSpace);
            if (!rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
                // Without a closing quote the value takes the rest of the tag, and the limits keep
                // both cuts inside the text. For "a b" in quotes, close is 4 and the value is the
                // three characters from 1.
                const size_t close = std::min(rest.find(rest.front(), 1), rest.size());
                attribute.value = std::string(Trim(rest.substr(1, close - 1)));
                attribute.quoted = true;
                rest = rest.substr(std::min(close + 1, rest.size()));
            } else {
                const size_t valueEnd = std::min(rest.find_first_of(kHtmlWhiteSpace), rest.size());
                attribute.value = ToUpper(Trim(rest.substr(0, valueEnd)));
                rest = rest.substr(valueEnd);
            }
        }
        if (!attribute.name.empty())
            tag.attributes.push_back(std::move(attribute));
    }
    // Sorted once: a tag may hold very many attributes.
    std::ranges::stable_sort(tag.attributes, {}, &THTMLAttribute::name);
    return tag;
}

} // namespace quillet
