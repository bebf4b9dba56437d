/*
 * Builds the native document from HTML. Parse, inherited from the tokenizer, calls Text for each
 * run of text and a registered handler for each tag; the handlers change the paragraph format, the
 * character attributes or the links of the document. Both sides share lineHasText_: Parse sets it
 * when text arrives, LineBreak clears it, and block tags end a line only when it is set. Font,
 * table, cell and heading tags push attributes on opening and pop them on closing, so such a
 * handler must pop exactly what it pushed, whichever attributes the tag had.
 */
#include "richtext/html_reader.h"

#include "platform/file.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cstdint>

namespace quillet {
namespace {

constexpr int kIndentStep = 360;
// A Windows-1252 code, not a Unicode one, so it has to pass through FromWindows1252 before it is
// appended.
constexpr char32_t kBullet = 149;

/// Points for an HTML font size, relative to the default size.
int PointsForHtmlSize(int size, int base)
{
    // The first entry is for size 1, and size 3 is the default: with a base of 12, size 1 gives 8
    // points and size 5 gives 18.
    static constexpr int kOffsets[] = {-4, -2, 0, 2, 6, 10, 14};
    return size >= 1 && size <= 7 ? base + kOffsets[size - 1] : base;
}

// The low 16 bits of the result are the error and the high 16 bits the module: 0x00020005 is
// logged as error 0x5 in module 2. If the log cannot be written, the document's bytes are not
// written either.
void LogRefusedDocument(uint32_t result, uint32_t value, std::string_view bytes)
{
    try {
        ReplaceFile("tx.log",
                    Format("TX Format Error 0x%X, Module %u, offset 0x%X\n", result & 0xFFFF, result >> 16, value));
        ReplaceFile("debug.tx", bytes);
    } catch (const TFileError&) {
        // The conversion has failed already; the diagnosis is a courtesy.
    }
}

} // namespace

THTMLParser_TX::THTMLParser_TX(TTXDocExternals& externals) : TParser_TX(externals)
{
    On("TABLE", &THTMLParser_TX::Table);
    On("TD", &THTMLParser_TX::Cell);
    On("TH", &THTMLParser_TX::Cell);
    On("TR", &THTMLParser_TX::Row);
    On("BASE", &THTMLParser_TX::Base);
    On("BLOCKQUOTE", &THTMLParser_TX::BlockQuote);
    On("FONT", &THTMLParser_TX::Font);
    On("BR", [](THTMLParser_TX& self, const THTMLTag&) { self.LineBreak(); });
    const auto style = [this](std::string_view name, TTXAttribute<bool>& (TParser_TX::*attribute)()) {
        AddHandler(name, [this, attribute](const THTMLTag& tag) {
            auto& value = (this->*attribute)();
            tag.closing ? value.Pop() : value.PushAndSet(true);
            return true;
        });
    };
    style("B", &TParser_TX::Bold);
    style("I", &TParser_TX::Italic);
    style("U", &TParser_TX::Underline);
    style("STRIKE", &TParser_TX::StrikeOut);
    On("SUB", [](THTMLParser_TX& self, const THTMLTag& tag) { self.Block().SetSubscript(!tag.closing); });
    On("SUP", [](THTMLParser_TX& self, const THTMLTag& tag) { self.Block().SetSuperscript(!tag.closing); });
    On("IMG", &THTMLParser_TX::Image);
    On("A", &THTMLParser_TX::Anchor);
    On("P", &THTMLParser_TX::Paragraph);
    On("UL", &THTMLParser_TX::List);
    On("LI", &THTMLParser_TX::ListItem);
    On("DL", &THTMLParser_TX::DefinitionList);
    On("DT", [](THTMLParser_TX& self, const THTMLTag&) { self.BreakIfText(); });
    On("DD", [](THTMLParser_TX& self, const THTMLTag&) { self.BreakIfText(); });
    // An empty handler still counts the tag as handled, so it does not reach UnknownTag.
    On("SCRIPT", [](THTMLParser_TX&, const THTMLTag&) {});
    for (const char* heading : {"H1", "H2", "H3", "H4", "H5", "H6"})
        On(heading, &THTMLParser_TX::Heading);
    On("CENTER", &THTMLParser_TX::Centre);
    On("BODY", [](THTMLParser_TX&, const THTMLTag&) {});
    On("HR", [](THTMLParser_TX& self, const THTMLTag&) { self.Rule(); });
}

void THTMLParser_TX::On(std::string_view name, void (THTMLParser_TX::*handler)(const THTMLTag&))
{
    AddHandler(name, [this, handler](const THTMLTag& tag) {
        (this->*handler)(tag);
        return true;
    });
}

void THTMLParser_TX::LineBreak()
{
    NewParagraph();
    lineHasText_ = false;
}

void THTMLParser_TX::BreakIfText()
{
    if (lineHasText_)
        LineBreak();
}

// The three stacks move together, so each call needs one PopFont. FONT, TABLE and the headings
// share them.
void THTMLParser_TX::PushFont()
{
    Face().Push();
    Size().Push();
    Colour().Push();
}

void THTMLParser_TX::PopFont()
{
    Face().Pop();
    Size().Pop();
    Colour().Pop();
}

// Pushes even without a BGCOLOR, because the closing tag pops without knowing whether a colour was
// set. Table and Row rely on this for their own backgrounds.
void THTMLParser_TX::Cell(const THTMLTag& tag)
{
    if (tag.closing) {
        Background().Pop();
        return;
    }
    Background().Push();
    if (tag.HasAttribute("BGCOLOR"))
        Background().Set(HTMLColour(tag.GetAttribute("BGCOLOR")));
}

// A table starts with the default face and size and in black, so that fonts set around it do not
// reach inside; the closing tag brings them back.
void THTMLParser_TX::Table(const THTMLTag& tag)
{
    Cell(tag);
    if (tag.closing) {
        PopFont();
        return;
    }
    PushFont();
    Face().Set(Externals().defaultFace);
    Size().Set(Externals().defaultSize);
    Colour().Set(0);
}

void THTMLParser_TX::Row(const THTMLTag& tag)
{
    Cell(tag);
    // The end of a row breaks even when the row had no text, while its start only ends a line that
    // has some.
    tag.closing ? LineBreak() : BreakIfText();
}

void THTMLParser_TX::Base(const THTMLTag& tag)
{
    if (!tag.closing)
        baseUrl_ = std::string(Trim(Trim(tag.GetAttribute("HREF"), "\"")));
}

void THTMLParser_TX::BlockQuote(const THTMLTag& tag)
{
    BreakIfText();
    int step = kIndentStep;
    if (tag.closing) {
        // Together with the break above, a quote that ends in text gets two breaks, which leave an
        // empty paragraph behind it.
        LineBreak();
        step = -kIndentStep;
    }
    Block().LeftIndent() = ClampTwips(Block().LeftIndent() + step);
    Block().RightIndent() = ClampTwips(Block().RightIndent() + step);
}

void THTMLParser_TX::Font(const THTMLTag& tag)
{
    if (tag.closing) {
        PopFont();
        return;
    }
    PushFont();
    if (tag.HasAttribute("SIZE")) {
        const std::string value(Trim(tag.GetAttribute("SIZE"), "\"' "));
        // Wide enough for any two ints; sizes outside 1 to 7 all mean the base size.
        int64_t size = baseFontSize_;
        // A single character is an absolute size; a longer value counts from the base font size if
        // it starts with a sign. With a base font size of 3, "+2" gives 5, which is 18 points when
        // the default is 12.
        if (value.size() < 2)
            size = ParseInt(value);
        else if (value.front() == '+')
            size += ParseInt(value.substr(1));
        else if (value.front() == '-')
            size -= ParseInt(value.substr(1));
        // The clamp keeps 1 to 7 as they are and turns all else into 0 or 8, which both give the
        // default size; the value then fits the cast to int.
        Size().Set(PointsForHtmlSize(static_cast<int>(std::clamp<int64_t>(size, 0, 8)), Externals().defaultSize));
    }
    if (tag.HasAttribute("FACE")) {
        const std::string face(Trim(tag.GetAttribute("FACE"), "\""));
        // Keeps the first face of a list. Without a comma, find gives npos and the whole value
        // stays.
        Face().Set(face.substr(0, face.find(',')));
    }
    if (tag.HasAttribute("COLOR"))
        Colour().Set(HTMLColour(tag.GetAttribute("COLOR")));
}

void THTMLParser_TX::Anchor(const THTMLTag& tag)
{
    if (tag.closing) {
        EndLink();
        return;
    }
    std::string target = tag.GetAttribute("HREF");
    const std::string name = tag.GetAttribute("NAME");
    // An A tag with only a NAME marks a place to jump to and is no link.
    if (target.empty() && !name.empty()) {
        BeginAnchor(name);
        return;
    }
    // A target without "://" counts as relative: it loses its leading slashes and is put behind
    // the address from the BASE tag, or stays alone if there was none.
    if (target.find("://") == std::string::npos)
        target = Concat(baseUrl_, TrimLeft(target, "/"));
    BeginLink(target);
}

// Only a "cid:" source that the externals know becomes an image. Any other falls through to the
// ALT text in brackets, or to nothing when that is empty.
void THTMLParser_TX::Image(const THTMLTag& tag)
{
    const std::string alt = tag.GetAttribute("ALT");
    const std::string source = tag.GetAttribute("SRC");
    if (source.size() > 4 && source.starts_with("cid:")) {
        const std::string id(Trim(std::string_view(source).substr(4)));
        if (const TTXDocExternals::TObjectData* object = Externals().Find(id)) {
            Document().AddImage(object->path, object->type, ParseInt(tag.GetAttribute("WIDTH")),
                                ParseInt(tag.GetAttribute("HEIGHT")),
                                object->path.empty() ? object->data : std::string());
            return;
        }
    }
    if (!alt.empty())
        Text(Concat(" [", alt, "] "));
}

void THTMLParser_TX::Paragraph(const THTMLTag& tag)
{
    // The closing tag does nothing, as the next block tag ends the line if it has text.
    if (tag.closing)
        return;
    BreakIfText();
    const std::string align = tag.GetAttribute("ALIGN");
    if (align == "RIGHT")
        Block().AlignRight();
    else if (align == "CENTER")
        Block().AlignCentre();
    else
        Block().AlignLeft();
}

void THTMLParser_TX::List(const THTMLTag& tag)
{
    BreakIfText();
    if (!ScopeParagraph(tag.closing))
        return;
    // The first line goes back by as much as the left margin gains, so the bullet stands at the
    // old margin and wrapped lines at the new one: indents of 0 and 0 become 360 and -360.
    Block().LeftIndent() = ClampTwips(Block().LeftIndent() + kIndentStep);
    Block().FirstLineIndent() = ClampTwips(Block().FirstLineIndent() - kIndentStep);
}

void THTMLParser_TX::ListItem(const THTMLTag& tag)
{
    BreakIfText();
    if (tag.closing)
        return;
    std::string bullet;
    AppendCharacter(bullet, FromWindows1252(kBullet));
    Text(Concat(bullet, "\t"));
    // Text is called directly here and not by Parse, so the flag must be set by hand; otherwise
    // the item after an empty one would land on the same line.
    lineHasText_ = true;
}

void THTMLParser_TX::DefinitionList(const THTMLTag& tag)
{
    BreakIfText();
    if (!ScopeParagraph(tag.closing))
        return;
    // Counts from where the first line starts: inside a list with 360 and -360 the new left indent
    // is 360. The first-line indent is needed for this sum and may be cleared only afterwards.
    Block().LeftIndent() = ClampTwips(Block().LeftIndent() + Block().FirstLineIndent() + kIndentStep);
    Block().FirstLineIndent() = 0;
}

void THTMLParser_TX::Heading(const THTMLTag& tag)
{
    BreakIfText();
    if (tag.closing) {
        PopFont();
        Italic().Pop();
        Bold().Pop();
        return;
    }
    static constexpr int kPoints[] = {22, 18, 14, 12, 10, 10};
    // The constructor registers this handler for H1 to H6 only, so the digit is 1 to 6 and the
    // index stays inside the table.
    const int level = tag.name[1] - '0';
    Bold().PushAndSet(true);
    PushFont();
    // Pushed at every level, although only H4 to H6 set it, because the closing tag pops it
    // without looking at the level.
    Italic().Push();
    Size().Set(kPoints[level - 1]);
    if (level >= 4)
        Italic().Set(true);
}

void THTMLParser_TX::Centre(const THTMLTag& tag)
{
    BreakIfText();
    tag.closing ? Block().AlignLeft() : Block().AlignCentre();
}

// Breaks without testing for text, since the rule needs a paragraph to itself. The format is
// cleared after the second break, so that the text that follows is not marked as a rule too.
void THTMLParser_TX::Rule()
{
    // The rule is an empty paragraph whose format carries the two rule words.
    LineBreak();
    Block().SetRule(kTXRuleWord, kTXRuleWord2);
    LineBreak();
    Block().SetRule(0, 0);
}

// Passes the logging function along, which the text/enriched conversion does not.
std::string ConvertHTMLToTX(std::string_view html, TTXDocExternals& externals)
{
    THTMLParser_TX reader(externals);
    reader.Parse(html);
    return FinishConversion(reader, LogRefusedDocument);
}

} // namespace quillet
