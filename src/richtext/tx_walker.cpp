/*
 * Decodes a native document and turns it into a sequence of emit calls, made only where something
 * differs from what was last reported. For each block it first collects pictures and fields, then
 * steps through the text while one index follows the paragraphs and another the runs. The previous
 * values live in the object and carry over from block to block, so a look that continues is not
 * reported again. Fields are the exception: they are closed at the end of each block.
 */
#include "richtext/tx_walker.h"

#include "platform/text.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cstdlib>

namespace quillet {
namespace {

// The default colour and explicit black give the same value, so a switch between them is not
// reported as a change.
uint32_t PlainColour(uint32_t colour)
{
    return colour == kTXDefaultColour ? 0 : colour;
}

// The sign of the height is dropped: 240 and -240 both give 245. The argument is widened to int
// first, so even -32768 has an absolute value.
int SizeValue(int16_t height)
{
    return std::abs(height) + 5;
}

} // namespace

void TTXParser::AddField(uint16_t number, uint16_t type, std::string_view name)
{
    fields_[number] = {number, type, std::string(name)};
}

bool TTXParser::FindField(uint16_t number, TQLField& field) const
{
    const auto found = fields_.find(number);
    if (found == fields_.end())
        return false;
    field = found->second;
    return true;
}

// Outside a walk there is no font, and the name is empty.
std::string TTXParser::CurrentFaceName() const
{
    return font_ ? font_->FaceName() : std::string();
}

int TTXParser::CurrentSize() const
{
    return font_ ? SizeValue(font_->lfHeight) : 0;
}

uint32_t TTXParser::CurrentColour() const
{
    return run_ ? run_->colour : 0;
}

bool TTXParser::Walk(std::string_view document)
{
    const TTXDecodedDocument decoded = DecodeTXDocument(document);
    // The externals may already hold objects, so the document's own pictures are counted from
    // here.
    firstPicture_ = externals_.GetObjectCount();
    for (size_t i = 0; i < decoded.blocks.size(); ++i) {
        const TTXDecodedBlock& block = decoded.blocks[i];
        ReadPictures(block);
        // Fields have to be known before the block is walked, because its runs refer to them by
        // number.
        for (const TTXDecodedField& field : block.fields)
            AddField(field.number, field.type, field.name);
        WalkBlock(block, i + 1 == decoded.blocks.size());
    }
    // These point into `decoded`, which ends with this function, and would dangle if they were
    // kept.
    run_ = nullptr;
    font_ = nullptr;
    paragraph_ = nullptr;
    return true;
}

void TTXParser::ReadPictures(const TTXDecodedBlock& block)
{
    for (const TTXDecodedImage& image : block.images) {
        // An image without bytes ends the list; those after it are not read.
        if (image.byteCount == 0)
            break;
        TTXDocExternals::TObjectData object;
        object.width = static_cast<uint16_t>(TwipsToPixels(image.width));
        object.height = static_cast<uint16_t>(TwipsToPixels(image.height));
        image.GetPictureSource(object.type, object.data, object.path);
        externals_.Add(std::move(object));
    }
}

void TTXParser::WalkBlock(const TTXDecodedBlock& block, bool last)
{
    const std::string_view text = block.text;
    size_t paragraph = 0;
    // No index equals SIZE_MAX, so paragraph 0 and run 0 are also seen as new when they are
    // reached.
    size_t started = SIZE_MAX;
    size_t run = 0;
    size_t applied = SIZE_MAX;
    for (size_t l = 0; l < text.size();) {
        // Paragraph and run positions count from 1 and `l` from 0. A paragraph with stop 5 holds
        // offsets 0 to 4 and is left at offset 5, where 5 < 6.
        while (paragraph < block.paragraphs.size() && block.paragraphs[paragraph].wPgStop < l + 1)
            ++paragraph;
        if (paragraph < block.paragraphs.size() && paragraph != started &&
            block.paragraphs[paragraph].wPgStart <= l + 1) {
            started = paragraph;
            StartParagraph(block.FormatOf(block.paragraphs[paragraph]));
        }
        // A run with start 1 and length 3 covers offsets 0 to 2; at offset 3, 1 + 3 <= 4 moves on
        // to the next. Runs of length 0 are skipped in the same way.
        while (run < block.runs.size() && size_t{block.runs[run].start} + block.runs[run].length <= l + 1)
            ++run;
        if (run < block.runs.size() && run != applied && block.runs[run].start <= l + 1) {
            applied = run;
            ApplyRun(block, block.runs[run]);
        }
        // The loop has no step of its own: `NextCharacter` moves `l` past the bytes it read.
        EmitSpecial(NextCharacter(text, l));
    }
    // The next block may use the same number for another field, so an open one must not reach into
    // it.
    CloseField();
    // A paragraph that ends with its block ends in the output too.
    if (!last && !text.empty() && text.back() != kTXParagraphEnd)
        EmitParagraphEnd(paragraph_ ? paragraph_->alignment : kTXAlignLeft);
}

void TTXParser::EmitSpecial(char32_t character)
{
    switch (character) {
    case kTXLineBreak: EmitLineBreak(); break;
    case kTXParagraphEnd: EmitParagraphEnd(paragraph_ ? paragraph_->alignment : kTXAlignLeft); break;
    case kTXRule: EmitRule(); break;
    case kTXPicture: {
        // `picture_` counts from 1: with two objects there before the walk, the first picture
        // character takes index 2. An object without content emits nothing but still uses up its
        // number, which keeps the names in step with the objects.
        const size_t index = firstPicture_ + picture_ - 1;
        if (index < externals_.GetObjectCount()) {
            const TTXDocExternals::TObjectData& object = externals_.Object(index);
            if (object.HasContent())
                EmitImage(Concat("Image", std::to_string(picture_)), object.width, object.height);
            ++picture_;
        }
        break;
    }
    default: EmitChar(character);
    }
}

void TTXParser::StartParagraph(const TTXParagraph& format)
{
    paragraph_ = &format;
    EmitParagraphStart(format.alignment);
    if (format.alignment != previousParagraph_.alignment) {
        // Nothing was opened for the initial format, so the first change has no alignment to
        // close.
        if (alignmentChanged_)
            EmitAlignment(previousParagraph_.alignment, false);
        alignmentChanged_ = true;
        EmitAlignment(format.alignment, true);
    }
    if (format.leftIndent != previousParagraph_.leftIndent || format.rightIndent != previousParagraph_.rightIndent ||
        format.firstIndent != previousParagraph_.firstIndent)
        EmitIndents(format.leftIndent, format.rightIndent, format.firstIndent);
    previousParagraph_ = format;
}

void TTXParser::CloseField()
{
    if (openField_ == 0)
        return;
    EmitLinkEnd();
    openField_ = 0;
    linkOpen_ = false;
}

void TTXParser::ApplyField(uint16_t number)
{
    // Neighbouring runs with the same field share one link. If the emit operation declines,
    // `openField_` stays 0 and no link end will be emitted.
    if (number == openField_)
        return;
    TQLField field;
    if (number == 0 || !FindField(number, field))
        return;
    if (field.type == kTXHyperlink && EmitLinkStart(field.name)) {
        openField_ = number;
        linkOpen_ = true;
    } else if (field.type == kTXAnchor && EmitAnchor(field.name)) {
        openField_ = number;
    }
}

void TTXParser::ApplyRun(const TTXDecodedBlock& block, const TTXFontBlock& run)
{
    run_ = &run;
    font_ = &block.FontOf(run);
    // A field closes before the look changes and opens after, so that markup nests.
    if (run.field != openField_)
        CloseField();
    TQLField field;
    // The field is opened only at the end of this function, so for a run that starts a link the
    // answer comes from its field. An anchor does not count, and its colour and underline are
    // reported as usual.
    const bool inLink = openField_ != 0 ? linkOpen_
                                        : run.field != 0 && FindField(run.field, field) && field.type == kTXHyperlink &&
                                              !field.name.empty();

    // Inside a hyperlink its blue and its underline are the link's markup, not a change of the text's look.
    const uint32_t colour =
        inLink && PlainColour(run.colour) == kTXLinkColour ? previousColour_ : PlainColour(run.colour);
    // Taking over the previous value makes the comparisons below find no change: plain text
    // followed by an underlined link emits no underline.
    const bool underline = inLink && font_->lfUnderline ? previousUnderline_ : font_->lfUnderline != 0;
    const bool bold = font_->lfWeight == 700;
    const bool italic = font_->lfItalic != 0;
    const bool strikeOut = font_->lfStrikeOut != 0;

    // What ends is closed before the font changes, and what begins is opened after it.
    if (run.baseline != previousBaseline_ && previousBaseline_ != 0)
        EmitBaseline(previousBaseline_, false);
    // The assignment inside the call records the new state and passes it on in one step; the other
    // styles do the same.
    if (!underline && previousUnderline_)
        EmitUnderline(previousUnderline_ = false);
    if (!strikeOut && previousStrikeOut_)
        EmitStrikeOut(previousStrikeOut_ = false);
    if (!italic && previousItalic_)
        EmitItalic(previousItalic_ = false);
    if (!bold && previousBold_)
        EmitBold(previousBold_ = false);

    // Face, size and colour are reported one by one, then once more together, which serves output
    // formats with a tag for each as well as those with a single font tag.
    bool fontChanged = false;
    const std::string face = font_->FaceName();
    if (!EqualsNoCase(face, previousFace_)) {
        EmitFace(face);
        fontChanged = true;
    }
    if (font_->lfHeight != previousHeight_) {
        EmitSize(SizeValue(font_->lfHeight));
        fontChanged = true;
    }
    if (colour != previousColour_) {
        EmitColour(colour);
        fontChanged = true;
    }
    previousFace_ = face;
    previousHeight_ = font_->lfHeight;
    previousColour_ = colour;
    if (fontChanged)
        EmitFont(face, SizeValue(font_->lfHeight), colour);

    if (bold && !previousBold_)
        EmitBold(previousBold_ = true);
    if (italic && !previousItalic_)
        EmitItalic(previousItalic_ = true);
    if (strikeOut && !previousStrikeOut_)
        EmitStrikeOut(previousStrikeOut_ = true);
    // The closing step above leaves `previousBaseline_` alone so that the change is still visible
    // here. Going from 60 to -60 closes the superscript there and opens the subscript here.
    if (run.baseline != previousBaseline_) {
        if (run.baseline != 0)
            EmitBaseline(run.baseline, true);
        previousBaseline_ = run.baseline;
    }
    if (underline && !previousUnderline_)
        EmitUnderline(previousUnderline_ = true);
    ApplyField(run.field);
}

} // namespace quillet
