#include "modules/rtf/rtf_writer.h"

#include "platform/file.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "richtext/tx_document.h"
#include "richtext/tx_walker.h"

#include <algorithm>
#include <map>
#include <vector>

namespace quillet {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG";
constexpr std::string_view kJpegSignature = "\xFF\xD8";

/// Text as RTF: the specials escaped, other characters as "\uN" with a Windows-1252 fallback.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (size_t at = 0; at < text.size();) {
        const char32_t c = NextCharacter(text, at);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            const auto fallback = ToWindows1252(c);
            const std::string shown = fallback && *fallback >= 32 ? Format("\\'%02x", *fallback) : "?";
            if (c > 0xFFFF) {
                const char32_t value = c - 0x10000;
                out += Format("\\u%d?", static_cast<int16_t>(0xD800 + (value >> 10)));
                out += Format("\\u%d", static_cast<int16_t>(0xDC00 + (value & 0x3FF)));
            } else {
                out += Format("\\u%d", static_cast<int16_t>(c));
            }
            out += shown;
        }
    }
}

class TRtfWriter : public TTXParser {
public:
    explicit TRtfWriter(TTXDocExternals& externals) : TTXParser(externals) {}

    std::string Finish() const
    {
        std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (size_t i = 0; i < fonts_.size(); ++i) {
            rtf += Format("{\\f%zu\\fnil\\fcharset0 ", i);
            AppendEscaped(rtf, fonts_[i]);
            rtf += ";}";
        }
        if (fonts_.empty())
            rtf += "{\\f0\\fnil\\fcharset0 Arial;}";
        rtf += "}{\\colortbl;";
        for (const uint32_t colour : colours_)
            rtf += Format("\\red%u\\green%u\\blue%u;", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
        rtf += "}\n";
        return rtf + body_ + "}\n";
    }

    void EmitChar(char32_t character) override
    {
        std::string text;
        AppendCharacter(text, character);
        AppendEscaped(body_, text);
    }
    void EmitLineBreak() override { body_ += "\\line "; }
    void EmitParagraphEnd(uint16_t) override { body_ += "\\par\n"; }
    void EmitRule() override { body_ += "\\par\n"; }
    void EmitParagraphStart(uint16_t alignment) override
    {
        body_ += alignment == kTXAlignCentre    ? "\\pard\\qc"
                 : alignment == kTXAlignRight   ? "\\pard\\qr"
                 : alignment == kTXAlignJustify ? "\\pard\\qj"
                                                : "\\pard\\ql";
        if (const TTXParagraph* format = CurrentParagraph()) {
            body_ += Format("\\li%d\\ri%d\\fi%d", format->leftIndent, format->rightIndent, format->firstIndent);
            for (const TTXTabStop& tab : format->tabs)
                if (tab.position > 0)
                    body_ += Format("\\tx%u", tab.position);
            if (format->rule != 0 || format->rule2 != 0)
                body_ += "\\brdrb\\brdrs\\brdrw10\\brsp20";
        }
        body_ += ' ';
    }
    void EmitFont(const std::string& face, int size, uint32_t colour) override
    {
        face_ = FontIndex(face);
        halfPoints_ = (size - 5) / 10;
        colour_ = ColourIndex(colour);
        WriteFont();
    }
    void EmitBold(bool on) override { Toggle(bold_ = on, "\\b ", "\\b0 "); }
    void EmitItalic(bool on) override { Toggle(italic_ = on, "\\i ", "\\i0 "); }
    void EmitUnderline(bool on) override { Toggle(underline_ = on, "\\ul ", "\\ulnone "); }
    void EmitStrikeOut(bool on) override { Toggle(strikeOut_ = on, "\\strike ", "\\strike0 "); }
    void EmitBaseline(int offset, bool on) override
    {
        baseline_ = on ? offset : 0;
        body_ += baseline_ > 0 ? "\\super " : baseline_ < 0 ? "\\sub " : "\\nosupersub\\super0\\sub0 ";
    }
    bool EmitLinkStart(const std::string& target) override
    {
        if (target.empty())
            return false;
        body_ += "{\\field{\\*\\fldinst{HYPERLINK \"";
        AppendEscaped(body_, ReplaceAll(target, "\"", "%22"));
        body_ += "\"}}{\\fldrslt{";
        anchorOpen_ = false;
        return true;
    }
    bool EmitAnchor(const std::string& name) override
    {
        if (name.empty())
            return false;
        anchor_ = name;
        anchorOpen_ = true;
        body_ += "{\\*\\bkmkstart ";
        AppendEscaped(body_, name);
        body_ += '}';
        return true;
    }
    void EmitLinkEnd() override
    {
        if (anchorOpen_) {
            body_ += "{\\*\\bkmkend ";
            AppendEscaped(body_, anchor_);
            body_ += '}';
            anchorOpen_ = false;
            return;
        }
        // The field's groups end here, and with them what was set inside.
        body_ += "}}}";
        WriteFont();
        Toggle(bold_, "\\b ", "\\b0 ");
        Toggle(italic_, "\\i ", "\\i0 ");
        Toggle(underline_, "\\ul ", "\\ulnone ");
        Toggle(strikeOut_, "\\strike ", "\\strike0 ");
        body_ += baseline_ > 0 ? "\\super " : baseline_ < 0 ? "\\sub " : "\\nosupersub\\super0\\sub0 ";
    }
    void EmitImage(const std::string& name, int width, int height) override;

private:
    void Toggle(bool on, const char* onWord, const char* offWord) { body_ += on ? onWord : offWord; }
    void WriteFont() { body_ += Format("\\f%zu\\fs%d\\cf%zu ", face_, halfPoints_, colour_); }

    size_t FontIndex(const std::string& face)
    {
        const auto [found, added] = fontIndex_.try_emplace(FoldCase(face), fonts_.size());
        if (added)
            fonts_.push_back(face);
        return found->second;
    }
    /// 0 is the default colour; the table counts from 1.
    size_t ColourIndex(uint32_t colour)
    {
        if (colour == 0)
            return 0;
        const auto [found, added] = colourIndex_.try_emplace(colour, colours_.size() + 1);
        if (added)
            colours_.push_back(colour);
        return found->second;
    }

    std::string body_;
    std::vector<std::string> fonts_;
    std::map<std::string, size_t> fontIndex_;
    std::vector<uint32_t> colours_;
    std::map<uint32_t, size_t> colourIndex_;
    size_t face_ = 0;
    int halfPoints_ = 24;
    size_t colour_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    bool strikeOut_ = false;
    int baseline_ = 0;
    bool anchorOpen_ = false;
    std::string anchor_;
};

void TRtfWriter::EmitImage(const std::string& name, int width, int height)
{
    const size_t number = static_cast<size_t>(ParseLong(std::string_view(name).substr(5)));
    const TTXDocExternals::TObjectData& object = Externals().Object(FirstPicture() + number - 1);
    std::string bytes = object.data;
    if (bytes.empty() && !object.path.empty()) {
        try {
            bytes = ReadFileIfExists(object.path).value_or(std::string());
        } catch (const TFileError&) {
            bytes.clear();
        }
    }
    const char* blip = bytes.starts_with(kPngSignature)    ? "\\pngblip"
                       : bytes.starts_with(kJpegSignature) ? "\\jpegblip"
                                                           : nullptr;
    if (!blip)
        return;
    body_ += Format("{\\pict%s\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d\n", blip, width, height, PixelsToTwips(width),
                    PixelsToTwips(height));
    const std::string hex = ToHex(bytes);
    for (size_t at = 0; at < hex.size(); at += 128)
        body_.append(hex, at, 128).append(1, '\n');
    body_ += '}';
}

} // namespace

std::string WriteRtf(std::string_view document)
{
    TTXDocExternals externals;
    TRtfWriter writer(externals);
    writer.Walk(document);
    return writer.Finish();
}

} // namespace quillet
