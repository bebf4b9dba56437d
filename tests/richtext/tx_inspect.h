/*
 * Makes and reads TX documents for the rich text tests. Written turns a TTXDoc into bytes, and
 * LookOf decodes such bytes and gathers the font, field and paragraph format of one character into
 * a TLook. RichDocument builds a document with many looks, and kRichMarkers lists words from it to
 * look up, so those two have to change together.
 */
#pragma once

#include "richtext/tx_document.h"
#include "richtext/tx_format.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace quillet {

/// The document closed and written.
inline std::string Written(TTXDoc& doc)
{
    // Closing comes before writing. If a check in Write fails, its exception passes through and
    // the bytes written so far are lost.
    doc.CloseDocument();
    std::string bytes;
    doc.Write(bytes);
    return bytes;
}

/// How one character of a document looks.
struct TLook {
    std::string face;
    int points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    // 0 also stands for the default colour, so black text and text without a colour cannot be told
    // apart here.
    uint32_t colour = 0;
    int baseline = 0;
    std::string link;
    uint16_t alignment = 0;
    int leftIndent = 0;
    int firstIndent = 0;
};

/// The look of the first character `marker` of the text in a decoded document; the face is "?" when there is none.
inline TLook LookOf(const TTXDecodedDocument& document, std::string_view marker)
{
    for (const TTXDecodedBlock& block : document.blocks) {
        // The first block that holds the marker decides, and a marker split between two blocks is
        // not found.
        const size_t at = block.text.find(marker);
        if (at == std::string_view::npos)
            continue;
        TLook look;
        for (const TTXFontBlock& run : block.runs) {
            // `at` counts from 0 and positions from 1, hence at + 1. The end of a run is
            // exclusive, while the stop of a paragraph, further down, is inclusive.
            if (at + 1 < run.start || at + 1 >= size_t{run.start} + run.length)
                continue;
            const TTXLogFont& font = block.FontOf(run);
            look.face = font.FaceName();
            // Heights are in twentieths of a point, and the sign is dropped: 240 and -240 both
            // give 12.
            look.points = std::abs(font.lfHeight) / 20;
            look.bold = font.lfWeight == 700;
            look.italic = font.lfItalic;
            look.underline = font.lfUnderline;
            look.strikeOut = font.lfStrikeOut;
            look.colour = run.colour == kTXDefaultColour ? 0 : run.colour;
            look.baseline = run.baseline;
            for (const TTXDecodedField& field : block.fields)
                if (run.field != 0 && field.number == run.field)
                    look.link = field.name;
        }
        for (const TTXPgBlock& paragraph : block.paragraphs)
            if (paragraph.wPgStart <= at + 1 && at + 1 <= paragraph.wPgStop) {
                const TTXParagraph& format = block.FormatOf(paragraph);
                look.alignment = format.alignment;
                look.leftIndent = format.leftIndent;
                look.firstIndent = format.firstIndent;
                break;
            }
        return look;
    }
    return {"?"};
}

inline TLook LookOf(std::string_view document, std::string_view marker)
{
    // The look has strings of its own, so it may outlive the document it was read from.
    return LookOf(DecodeTXDocument(document), marker);
}

/// A document with every look that the formats carry, in three scripts, with the picture when there is one.
inline std::string RichDocument(std::string picture = {})
{
    TTXDoc doc;
    // Used for the first paragraph only. NewParagraph can begin another block, so after it
    // Current() is asked for again.
    TTXTextBlock& block = doc.Current();
    block.SetFaceName("Arial");
    block.SetSize(12);
    doc.AddText("plain {braces} \\ ");
    block.SetBold(true);
    doc.AddText("жирный ");
    block.SetBold(false);
    block.SetItalic(true);
    block.SetSize(18);
    doc.AddText("斜体 ");
    block.SetSize(12);
    block.SetItalic(false);
    block.SetUnderline(true);
    doc.AddText("under ");
    block.SetUnderline(false);
    block.SetStrikeOut(true);
    doc.AddText("struck ");
    block.SetStrikeOut(false);
    block.SetColour(0x00FF00);
    doc.AddText("green ");
    block.SetColour(kTXDefaultColour);
    block.SetSuperscript(true);
    doc.AddText("sup");
    block.SetSubscript(true);
    doc.AddText("sub");
    block.SetSubscript(false);
    doc.AddText("\tafter tab ");
    block.SetFaceName("Courier New");
    doc.AddText("mono 🙂 ");
    block.SetFaceName("Arial");
    doc.BeginField(kTXHyperlink, "http://example.org/путь?a=\"b\"");
    block.SetColour(kTXLinkColour);
    block.SetUnderline(true);
    block.SetBold(true);
    doc.AddText("ссылка");
    doc.AddField(doc.EndField(), kTXHyperlink, "http://example.org/путь?a=%22b%22");
    block.SetBold(false);
    block.SetColour(kTXDefaultColour);
    block.SetUnderline(false);
    doc.AddText(" tail");
    doc.NewParagraph();
    doc.Current().AlignCentre();
    doc.AddText("日本語の段落");
    doc.NewParagraph();
    doc.Current().AlignRight();
    doc.Current().LeftIndent() = 720;
    doc.Current().FirstLineIndent() = -360;
    // The escape ends at `0B`, because `l` is not a hex digit.
    doc.AddText("right\x0Bline");
    if (!picture.empty())
        doc.AddImage("", "png", 4, 3, std::move(picture));
    doc.NewParagraph();
    // Alignment and both indents are put back, so that `last` stands in a plain paragraph.
    doc.Current().AlignLeft();
    doc.Current().LeftIndent() = 0;
    doc.Current().FirstLineIndent() = 0;
    doc.AddText("last");
    return Written(doc);
}

// The order is that of the text. LookOf takes the first match, so text added to RichDocument must
// not hold one of these words ahead of its own passage.
inline constexpr std::string_view kRichMarkers[] = {"plain",  "жирный", "斜体",   "under", "struck",
                                                    "green",  "sup",    "sub",    "after", "mono",
                                                    "ссылка", "tail",   "日本語", "right", "last"};

} // namespace quillet
