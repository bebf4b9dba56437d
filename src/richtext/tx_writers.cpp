/*
 * Writes the events of a document walk as text/enriched or as HTML, appending to the output as
 * they arrive. Both writers remember what they last wrote, since the walker reports changes and
 * the markup needs matching closing tags. Escaping happens where characters and attribute values
 * are written, so the walker passes plain text. The two conversion functions at the end create a
 * writer, run the walk and give 0.
 */
#include "richtext/tx_writers.h"

#include "platform/text.h"
#include "platform/utf8.h"

namespace quillet {

void TTXParser_ETF::EmitChar(char32_t character)
{
    // A doubled "<" stands for the character itself in enriched text: "a<b" becomes "a<<b".
    if (character == '<')
        out_ += '<';
    AppendCharacter(out_, character);
    paragraphHasCharacter_ = true;
}

void TTXParser_ETF::EmitLineBreak()
{
    // Two line ends are the one break inside a paragraph that enriched text knows.
    out_ += "\n\n";
}

void TTXParser_ETF::EmitParagraphEnd(uint16_t)
{
    // Enriched text reads a single line end as a blank and each further one as a break. A
    // paragraph with text therefore needs two, while an empty one adds just one to those already
    // there.
    out_ += '\n';
    if (paragraphHasCharacter_)
        out_ += '\n';
    paragraphHasCharacter_ = false;
}

void TTXParser_ETF::EmitAlignment(uint16_t alignment, bool open)
{
    out_ += open ? "<" : "</";
    out_ += alignment == kTXAlignCentre    ? "center>"
            : alignment == kTXAlignRight   ? "FlushRight>"
            : alignment == kTXAlignJustify ? "FlushBoth>"
                                           : "FlushLeft>";
}

void TTXParser_ETF::EmitFace(const std::string& face)
{
    // The previous family is closed before the next opens, so they do not pile up.
    if (!firstFace_)
        out_ += "</fontfamily>";
    firstFace_ = false;
    out_ += Concat("<fontfamily><param>", face, "</param>");
}

void TTXParser_ETF::EmitSize(int size)
{
    constexpr int kStep = 40;
    constexpr int kBase = 240;
    // Each tag stands for 40 units, and the side of the base decides whether a step opens a tag or
    // closes one. From 240 to 285 it writes "<bigger>" twice and reaches 320; a later 245 writes
    // "</bigger>" twice and returns to 240.
    if (size_ < size) {
        for (; size_ < size; size_ += kStep)
            out_ += size_ < kBase ? "</smaller>" : "<bigger>";
    } else {
        for (; size_ > size; size_ -= kStep)
            out_ += size_ > kBase ? "</bigger>" : "<smaller>";
    }
}

void TTXParser_ETF::EmitColour(uint32_t colour)
{
    if (!firstColour_)
        out_ += "</color>";
    firstColour_ = false;
    out_ += Format("<color><param>%04X,%04X,%04X</param>", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
}

void TTXParser_ETF::EmitBaseline(int offset, bool on)
{
    Toggle(offset > 0 ? "x-superscript>" : "x-subscript>", on);
}

bool TTXParser_ETF::EmitLinkStart(const std::string& target)
{
    // Giving false tells the walker that no link is open, so it will not ask for its end.
    if (target.empty())
        return false;
    // The parameter ends at the next "<"; written twice it is kept.
    out_ += Concat("<x-anchor><param>", ReplaceAll(target, "<", "<<"), "</param>");
    return true;
}

void TTXParser_ETF::Toggle(std::string_view tag, bool on)
{
    out_ += on ? "<" : "</";
    out_ += tag;
}

int HTMLSizeOf(int size)
{
    // The division drops the 5 that the walker adds: 245 / 20 is 12 points, which gives HTML size
    // 3.
    const int points = size / 20;
    return points <= 9    ? 1
           : points <= 11 ? 2
           : points <= 13 ? 3
           : points <= 17 ? 4
           : points <= 21 ? 5
           : points <= 25 ? 6
                          : 7;
}

// The result fits between double quotes. Comparing single bytes is enough, as no byte of a
// multi-byte UTF-8 character equals one of these four.
std::string EscapeHTMLAttribute(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

void TTXParser_HTML::LineEnd()
{
    out_ += '\n';
    blanks_ = 0;
}

void TTXParser_HTML::EmitChar(char32_t character)
{
    if (character == ' ') {
        // HTML folds a row of blanks into one, so only the first is plain: three blanks become "
        // &nbsp;&nbsp;".
        out_ += blanks_++ == 0 ? " " : "&nbsp;";
        return;
    }
    blanks_ = 0;
    switch (character) {
    case '\t': out_ += "&#009;"; break;
    case '<': out_ += "&lt;"; break;
    case '>': out_ += "&gt;"; break;
    case '&': out_ += "&amp;"; break;
    case '"': out_ += "&quot;"; break;
    default:
        // Anything outside this range becomes a numeric reference, so the text does not depend on
        // the encoding of the page: character 233 is written "&#233;".
        if (character >= 32 && character <= 127)
            out_ += static_cast<char>(character);
        else
            out_ += Format("&#%03u;", static_cast<unsigned>(character));
    }
}

void TTXParser_HTML::EmitLineBreak()
{
    out_ += "<BR>";
    LineEnd();
}

void TTXParser_HTML::EmitParagraphEnd(uint16_t alignment)
{
    out_ += "<BR>";
    LineEnd();
    // `EmitParagraphStart` compares the next paragraph with this value to decide whether it needs
    // a tag.
    alignment_ = alignment;
}

void TTXParser_HTML::EmitRule()
{
    out_ += "<HR>";
    LineEnd();
}

void TTXParser_HTML::EmitParagraphStart(uint16_t alignment)
{
    if (alignment == alignment_)
        return;
    // "</CENTER>" itself leads back to the left, so a left paragraph gets a tag of its own only
    // after a right one.
    if (alignment_ == kTXAlignCentre) {
        out_ += "</CENTER>";
        LineEnd();
    }
    if (alignment == kTXAlignLeft && alignment_ == kTXAlignRight)
        out_ += "<P align=left>";
    else if (alignment == kTXAlignCentre)
        out_ += "<CENTER>";
    else if (alignment == kTXAlignRight)
        out_ += "<P align=right>";
    alignment_ = alignment;
}

void TTXParser_HTML::EmitBaseline(int offset, bool on)
{
    Toggle(offset > 0 ? "SUP>" : "SUB>", on);
}

void TTXParser_HTML::EmitFont(const std::string& face, int size, uint32_t colour)
{
    // One FONT element is open at a time; a new one replaces it instead of nesting inside it.
    if (!firstFont_)
        out_ += "</FONT>";
    firstFont_ = false;
    out_ += "<FONT ";
    if (face != face_) {
        out_ += Concat("FACE=\"", EscapeHTMLAttribute(face), "\" ");
        face_ = face;
    }
    if (const int htmlSize = HTMLSizeOf(size); htmlSize != htmlSize_) {
        out_ += Format("SIZE=%d ", htmlSize);
        htmlSize_ = htmlSize;
    }
    if (colour != colour_) {
        // Red is in the lowest byte, so 0x0000FF is written as #FF0000.
        out_ += Format("COLOR=#%02X%02X%02X", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
        colour_ = colour;
    }
    out_ += '>';
}

bool TTXParser_HTML::EmitLinkStart(const std::string& target)
{
    if (target.empty())
        return false;
    out_ += Concat("<A HREF = \"", EscapeHTMLAttribute(target), "\">");
    return true;
}

bool TTXParser_HTML::EmitAnchor(const std::string& name)
{
    if (name.empty())
        return false;
    out_ += Concat("<A name = \"", EscapeHTMLAttribute(name), "\">");
    return true;
}

void TTXParser_HTML::EmitImage(const std::string& name, int width, int height)
{
    // The walker's first picture arrives as "Image1" and refers to the message part
    // "cid:partImage1". A dimension of 0 is left out, and the browser then takes it from the
    // picture.
    out_ += Concat("<IMG SRC=\"cid:part", name, "\"");
    if (height > 0)
        out_ += Format(" HEIGHT=%d", height);
    if (width > 0)
        out_ += Format(" WIDTH=%d", width);
    out_ += Concat(" ALT=\"IMAGE ", name, "\">");
}

// The tag brings its own ">", so "SUP>" becomes "<SUP>" or "</SUP>".
void TTXParser_HTML::Toggle(std::string_view tag, bool on)
{
    out_ += on ? "<" : "</";
    out_ += tag;
}

int ConvertTXToEnriched(std::string& out, std::string_view document, TTXDocExternals& externals)
{
    TTXParser_ETF writer(out, externals);
    writer.Walk(document);
    return 0;
}

int ConvertTXToHTML(std::string& out, std::string_view document, TTXDocExternals& externals)
{
    TTXParser_HTML writer(out, externals);
    writer.Walk(document);
    // The walker reports no end of a font, so the last element is closed here.
    if (writer.FontOpen())
        out += "</FONT>";
    return 0;
}

} // namespace quillet
