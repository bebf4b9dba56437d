#pragma once

#include "richtext/tx_format.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace quillet {

/// How one character of a document looks.
struct TLook {
    std::string face;
    int points = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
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
        const size_t at = block.text.find(marker);
        if (at == std::string_view::npos)
            continue;
        TLook look;
        for (const TTXFontBlock& run : block.runs) {
            if (at + 1 < run.start || at + 1 >= size_t{run.start} + run.length)
                continue;
            const TTXLogFont& font = block.FontOf(run);
            look.face = font.FaceName();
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
    return LookOf(DecodeTXDocument(document), marker);
}

} // namespace quillet
