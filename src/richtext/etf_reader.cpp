/*
 * Turns a text/enriched body into the native document. TETFParser moves one position through the
 * input, gathers the text between tags and passes text, line breaks and tags on; TETFParser_TX
 * registers a handler for each tag it knows and applies it to the document being built. The two
 * halves meet in lineHasText_: Text sets it, LineBreak clears it, and tags that format paragraphs
 * consult it before they change anything. A handler that pushes an attribute on the opening tag
 * pops it on the closing one, and a new handler must keep that balance.
 */
#include "richtext/etf_reader.h"

#include "richtext/html_tokenizer.h"

#include <algorithm>
#include <cstdlib>

namespace quillet {
namespace {

// In twips, so one step is a quarter of an inch.
constexpr int kIndentStep = 360;
constexpr int kSizeStep = 2;

} // namespace

// A known name goes through HTMLColour; anything else is read as up to three comma-separated
// hexadecimal parts, with red in the lowest byte. Missing parts count as 0, so the result is a
// plain 24-bit colour for any input.
uint32_t EnrichedColour(std::string_view parameter)
{
    const std::string name = ToLower(parameter);
    static constexpr std::string_view kNames[] = {"red",  "blue",    "green", "yellow",
                                                  "cyan", "magenta", "black", "white"};
    if (std::ranges::find(kNames, name) != std::end(kNames))
        return HTMLColour(name);
    uint32_t colour = 0;
    const std::vector<std::string_view> parts = Split(name, ',');
    for (size_t i = 0; i < 3 && i < parts.size(); ++i) {
        uint32_t value = 0;
        // Stops at the first character that is no hexadecimal digit, and the mask keeps the last
        // two digits read: "FFFF,0000,0000" gives 0xFF for red and 0x0000FF in all, the same as
        // "red".
        for (const char c : Trim(parts[i])) {
            if (HexDigitValue(c) < 0)
                break;
            value = (value << 4 | static_cast<uint32_t>(HexDigitValue(c))) & 0xFF;
        }
        colour |= value << (8 * i);
    }
    return colour;
}

void TETFParser::AddHandler(std::string_view name, THandler handler)
{
    handlers_[ToUpper(name)] = std::move(handler);
}

// Skips carriage returns, so that "\r\n" counts as one line end. The literal flag lets callers
// tell a doubled "<" from one that opens a tag.
std::optional<TETFParser::TCharacter> TETFParser::ReadCharacter()
{
    while (position_ < text_.size() && text_[position_] == '\r')
        ++position_;
    if (position_ >= text_.size())
        return std::nullopt;
    const char c = text_[position_++];
    if (c == '<' && position_ < text_.size() && text_[position_] == '<') {
        ++position_;
        return TCharacter{'<', true};
    }
    return TCharacter{c, false};
}

// Holds the text only as a view, so the caller's buffer must live until the call returns.
void TETFParser::Parse(std::string_view text)
{
    text_ = text;
    position_ = 0;
    std::string buffer;
    while (position_ < text_.size()) {
        buffer.clear();
        bool used = false;
        bool blankAllowed = true;
        std::optional<TCharacter> c;
        while ((c = ReadCharacter()) && !(c->value == '<' && !c->literal)) {
            // The first line end in a row becomes a space and each further one a break: "a\n\n\nb"
            // gives "a ", two breaks and then "b".
            if (c->value != '\n') {
                buffer += c->value;
                used = true;
                blankAllowed = true;
            } else if (blankAllowed) {
                buffer += ' ';
                used = true;
                blankAllowed = false;
            } else {
                // An empty buffer is passed on as well, so that a blank line inside an excerpt
                // still gets its quote marks.
                Text(buffer);
                buffer.clear();
                used = false;
                LineBreak();
            }
        }
        // An empty stretch between two tags must not reach Text, which would mark the line as
        // having text and make the next paragraph tag add a break.
        if (used)
            Text(buffer);
        if (!c)
            break;
        if (const std::optional<TETFTag> tag = ReadTag()) {
            const auto handler = handlers_.find(tag->name);
            if (handler == handlers_.end() || !handler->second(*tag))
                UnknownTag(*tag);
        }
    }
}

// Expects the position just after "<" and leaves it after the tag, or after the parameter if one
// follows. "<>" and "</>" give nothing, but the position still moves past them.
std::optional<TETFTag> TETFParser::ReadTag()
{
    const size_t end = std::min(text_.find('>', position_), text_.size());
    std::string_view body = Trim(text_.substr(position_, end - position_), kWhiteSpace);
    position_ = std::min(end + 1, text_.size());
    if (body.empty())
        return std::nullopt;
    TETFTag tag;
    if (body.front() == '/') {
        tag.closing = true;
        body = TrimLeft(body.substr(1), kWhiteSpace);
    }
    tag.name = ToUpper(Trim(body.substr(0, std::min(body.find_first_of(kWhiteSpace), body.size())), kWhiteSpace));
    if (tag.name.empty())
        return std::nullopt;
    if (tag.closing)
        return tag;
    // Looks ahead for a PARAM tag that follows at once. If anything else comes, the position goes
    // back, so that Parse reads that text or tag in its own turn.
    const size_t remembered = position_;
    const std::optional<TCharacter> next = ReadCharacter();
    if (next && next->value == '<' && !next->literal) {
        const std::optional<TETFTag> nested = ReadTag();
        if (nested && nested->name == "PARAM") {
            tag.parameter = ReadParameter();
            return tag;
        }
    }
    position_ = remembered;
    return tag;
}

// Reads up to the next "<" that opens a tag. A run of line ends adds one space, and "<<" adds a
// plain "<".
std::string TETFParser::ReadParameter()
{
    std::string parameter;
    std::optional<TCharacter> c;
    bool afterLineEnd = false;
    while ((c = ReadCharacter()) && !(c->value == '<' && !c->literal)) {
        if (c->value == '\n') {
            if (!afterLineEnd)
                parameter += ' ';
            afterLineEnd = true;
            continue;
        }
        afterLineEnd = false;
        parameter += c->value;
    }
    if (c)
        ReadTag(); // the "</param>", or whatever tag stands in its place
    return std::string(Trim(parameter));
}

TETFParser_TX::TETFParser_TX(TTXDocExternals& externals) : TParser_TX(externals)
{
    On("X-SUBSCRIPT", [this](const TETFTag& tag) { Block().SetSubscript(!tag.closing); });
    On("X-SUPERSCRIPT", [this](const TETFTag& tag) { Block().SetSuperscript(!tag.closing); });
    On("X-ANCHOR", [this](const TETFTag& tag) { tag.closing ? (void)EndLink() : BeginLink(tag.parameter); });
    On("EXCERPT", [this](const TETFTag& tag) { Excerpt(tag); });
    // The size tags use no stack: the closing tag takes the opposite step, so 12 goes to 10 and
    // back to 12.
    On("SMALLER",
       [this](const TETFTag& tag) { Size().Set(std::abs(Size().Get()) + (tag.closing ? kSizeStep : -kSizeStep)); });
    On("BIGGER",
       [this](const TETFTag& tag) { Size().Set(std::abs(Size().Get()) + (tag.closing ? -kSizeStep : kSizeStep)); });
    On("COLOR", [this](const TETFTag& tag) {
        tag.closing ? Colour().Pop() : Colour().PushAndSet(EnrichedColour(tag.parameter));
    });
    On("FONTFAMILY", [this](const TETFTag& tag) { tag.closing ? Face().Pop() : Face().PushAndSet(tag.parameter); });
    // The member pointer picks the attribute. Nested tags push again, so an inner closing tag
    // leaves the outer one in force.
    const auto style = [this](std::string_view name, TTXAttribute<bool>& (TParser_TX::*attribute)()) {
        On(name, [this, attribute](const TETFTag& tag) {
            auto& value = (this->*attribute)();
            tag.closing ? value.Pop() : value.PushAndSet(true);
        });
    };
    style("BOLD", &TParser_TX::Bold);
    style("ITALIC", &TParser_TX::Italic);
    style("UNDERLINE", &TParser_TX::Underline);
    for (const char* alignment : {"CENTER", "FLUSHLEFT", "FLUSHRIGHT", "FLUSHBOTH"})
        On(alignment, [this](const TETFTag& tag) { Alignment(tag); });
    On("PARAINDENT", [this](const TETFTag& tag) { ParaIndent(tag); });
}

// Wraps a handler that has no result so that it reports success; UnknownTag is then not called for
// its tag.
void TETFParser_TX::On(std::string_view name, std::function<void(const TETFTag&)> handler)
{
    AddHandler(name, [handler = std::move(handler)](const TETFTag& tag) {
        handler(tag);
        return true;
    });
}

void TETFParser_TX::Text(std::string_view text)
{
    // The quote marks of a line stop at a depth that mail reaches, so that nesting cannot multiply the text.
    constexpr int kMostQuoteMarks = 32;
    // At depth 2 the first text of a line gets ">>" in front. Later pieces of that line get none,
    // because the flag is set by then.
    if (!lineHasText_ && excerptDepth_ > 0)
        AddText(std::string(static_cast<size_t>(std::min(excerptDepth_, kMostQuoteMarks)), '>'));
    AddText(text);
    lineHasText_ = true;
}

void TETFParser_TX::LineBreak()
{
    NewParagraph();
    lineHasText_ = false;
}

void TETFParser_TX::BreakIfText()
{
    if (lineHasText_)
        LineBreak();
}

// Lets Excerpt borrow the effects of two other tags. Any name except COLOR is treated as
// PARAINDENT.
void TETFParser_TX::HandleTag(std::string_view name, bool closing, std::string_view parameter)
{
    const TETFTag tag{std::string(name), std::string(parameter), closing};
    if (name == "COLOR")
        closing ? Colour().Pop() : Colour().PushAndSet(EnrichedColour(parameter));
    else
        ParaIndent(tag);
}

// Each level indents by one step, but only the outermost one pushes and pops the colour, so the
// depth is tested before it rises and after it falls. A closing tag at depth 0 is ignored, which
// keeps the depth from going negative and the colour from being popped without a push.
void TETFParser_TX::Excerpt(const TETFTag& tag)
{
    if (!tag.closing) {
        if (excerptDepth_++ == 0)
            HandleTag("COLOR", false, "blue");
        HandleTag("PARAINDENT", false, "left");
        return;
    }
    if (excerptDepth_ == 0)
        return;
    if (--excerptDepth_ == 0)
        HandleTag("COLOR", true);
    HandleTag("PARAINDENT", true);
}

void TETFParser_TX::Alignment(const TETFTag& tag)
{
    // Ends a line that has text first, so that the new alignment starts with a paragraph of its
    // own.
    BreakIfText();
    if (!ScopeParagraph(tag.closing))
        return;
    if (tag.name == "CENTER")
        Block().AlignCentre();
    else if (tag.name == "FLUSHRIGHT")
        Block().AlignRight();
    else if (tag.name == "FLUSHBOTH")
        Block().AlignJustify();
    else
        Block().AlignLeft();
}

// Each word in the parameter adds its own step, so "left,left" moves the left indent by 720.
// Unknown words are skipped.
void TETFParser_TX::ParaIndent(const TETFTag& tag)
{
    BreakIfText();
    if (!ScopeParagraph(tag.closing))
        return;
    for (const std::string_view word : Split(tag.parameter, ',')) {
        const std::string lower = ToLower(Trim(word));
        if (lower == "left") {
            Block().LeftIndent() = ClampTwips(Block().LeftIndent() + kIndentStep);
        } else if (lower == "right") {
            Block().RightIndent() = ClampTwips(Block().RightIndent() + kIndentStep);
        } else if (lower == "in") {
            Block().FirstLineIndent() = ClampTwips(Block().FirstLineIndent() + kIndentStep);
        } else if (lower == "out") {
            // A hanging indent: the left margin gains what the first line gives up, so the first
            // line stays in place and the lines after it move in.
            Block().FirstLineIndent() = ClampTwips(Block().FirstLineIndent() - kIndentStep);
            Block().LeftIndent() = ClampTwips(Block().LeftIndent() + kIndentStep);
        }
    }
}

std::string ConvertEnrichedToTX(std::string_view text, TTXDocExternals& externals)
{
    TETFParser_TX reader(externals);
    reader.Parse(text);
    return FinishConversion(reader);
}

} // namespace quillet
