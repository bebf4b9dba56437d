/*
 * Backs the readers of marked-up text, which feed it text, attribute changes and links while one
 * native document grows. Character attributes are read from and written to the current block
 * directly, so their stacks hold nothing but values to bring back. One link or anchor can be open
 * at a time, and its state ties together its beginning, its look and its end. Finishing closes the
 * document, writes it and hands out the bytes if the check accepts them.
 */
#include "richtext/tx_reader.h"

#include "platform/utf8.h"

#include <algorithm>

namespace quillet {
namespace {

bool IsControlByte(char c)
{
    // Where char is signed, bytes from 0x80 up would be negative without the cast, and UTF-8
    // sequences would count as control bytes.
    return static_cast<unsigned char>(c) < 32 && c != kTXTab;
}

} // namespace

// The accessors ask for the block at every call, so they follow the document to a new block.
// Heights are twentieths of a point: 240 reads as 12 and -240 as -12.
TParser_TX::TParser_TX(TTXDocExternals& externals)
    : externals_(externals),
      face_([this] { return Block().LogFont().FaceName(); }, [this](const std::string& v) { Block().SetFaceName(v); }),
      size_([this] { return Block().LogFont().lfHeight / 20; }, [this](const int& v) { Block().SetSize(v); }),
      colour_([this] { return Block().RunTemplate().colour; }, [this](const uint32_t& v) { Block().SetColour(v); }),
      underline_([this] { return Block().LogFont().lfUnderline != 0; },
                 [this](const bool& v) { Block().SetUnderline(v); }),
      bold_([this] { return Block().LogFont().lfWeight == 700; }, [this](const bool& v) { Block().SetBold(v); }),
      italic_([this] { return Block().LogFont().lfItalic != 0; }, [this](const bool& v) { Block().SetItalic(v); }),
      strikeOut_([this] { return Block().LogFont().lfStrikeOut != 0; },
                 [this](const bool& v) { Block().SetStrikeOut(v); }),
      background_([this] { return Block().RunTemplate().background; },
                  [this](const uint32_t& v) { Block().SetBackground(v); })
{
    Block().SetFaceName(externals.defaultFace);
    Block().SetSize(externals.defaultSize);
}

void TParser_TX::AddText(std::string_view text)
{
    // Line feeds count as control bytes and become blanks, so a reader has to call `NewParagraph`
    // to break the text.
    const bool clean = std::ranges::none_of(text, IsControlByte);
    if (clean && IsValidUtf8(text)) {
        doc_.AddText(text);
        return;
    }
    std::string kept = ToValidUtf8(text);
    // The bytes of a multi-byte character are 0x80 or above, so replacing after the conversion
    // cannot split one.
    std::ranges::replace_if(kept, IsControlByte, ' ');
    doc_.AddText(kept);
}

void TParser_TX::PopParagraph()
{
    if (paragraphs_.empty())
        return;
    Block().Paragraph() = paragraphs_.back();
    paragraphs_.pop_back();
}

void TParser_TX::BeginLink(std::string_view target)
{
    if (linkState_ != kNoLink)
        EndLink();
    linkState_ = kLinkOpen;
    linkName_ = target;
    doc_.BeginField(kTXHyperlink, target);
    underline_.SetTemporarily(true);
    colour_.SetTemporarily(kTXLinkColour);
}

void TParser_TX::BeginAnchor(std::string_view name)
{
    if (linkState_ != kNoLink)
        EndLink();
    linkState_ = kAnchorOpen;
    linkName_ = name;
    doc_.BeginField(kTXAnchor, name);
}

bool TParser_TX::EndLink()
{
    // An anchor left the look alone, so only a hyperlink has something to restore.
    if (linkState_ == kLinkOpen) {
        underline_.Restore();
        colour_.Restore();
    }
    const uint16_t number = doc_.EndField();
    const bool added = number != 0 && linkState_ != kNoLink;
    if (added)
        doc_.AddField(number, linkState_ == kLinkOpen ? kTXHyperlink : kTXAnchor, linkName_);
    linkState_ = kNoLink;
    linkName_.clear();
    return added;
}

void TParser_TX::WriteDocument(std::string& out)
{
    if (linkState_ != kNoLink)
        EndLink();
    doc_.Write(out);
}

std::string
FinishConversion(TParser_TX& reader,
                 const std::function<void(uint32_t result, uint32_t value, std::string_view bytes)>& onRefused)
{
    reader.CloseDocument();
    if (!reader.Document().HasText())
        return {};
    std::string bytes;
    reader.WriteDocument(bytes);
    uint32_t value = 0;
    // A nonzero result is a refusal. The callback must copy the bytes to keep them, since they are
    // local to this function.
    if (const uint32_t result = CheckTXDocument(bytes, value)) {
        if (onRefused)
            onRefused(result, value, bytes);
        return {};
    }
    return bytes;
}

} // namespace quillet
