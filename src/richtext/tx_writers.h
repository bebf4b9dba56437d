#pragma once

#include "richtext/tx_walker.h"

#include <string>

namespace quillet {

/// Writes text/enriched. Tags left open at the end stay open.
class TTXParser_ETF : public TTXParser {
public:
    TTXParser_ETF(std::string& out, TTXDocExternals& externals) : TTXParser(externals), out_(out) {}

    void EmitChar(char32_t character) override;
    void EmitLineBreak() override;
    void EmitParagraphEnd(uint16_t alignment) override;
    void EmitAlignment(uint16_t alignment, bool open) override;
    void EmitFace(const std::string& face) override;
    void EmitSize(int size) override;
    void EmitColour(uint32_t colour) override;
    void EmitBaseline(int offset, bool on) override;
    void EmitUnderline(bool on) override { Toggle("underline>", on); }
    void EmitBold(bool on) override { Toggle("bold>", on); }
    void EmitItalic(bool on) override { Toggle("italic>", on); }
    void EmitStrikeOut(bool on) override { Toggle("strikeout>", on); }
    bool EmitLinkStart(const std::string& target) override;
    void EmitLinkEnd() override { out_ += "</x-anchor>"; }

private:
    void Toggle(std::string_view tag, bool on);

    std::string& out_;
    bool firstFace_ = true;
    bool firstColour_ = true;
    int size_ = 240;
    bool paragraphHasCharacter_ = true;
};

/// Writes a fragment of inline HTML.
class TTXParser_HTML : public TTXParser {
public:
    TTXParser_HTML(std::string& out, TTXDocExternals& externals) : TTXParser(externals), out_(out) {}

    void EmitChar(char32_t character) override;
    void EmitLineBreak() override;
    void EmitParagraphEnd(uint16_t alignment) override;
    void EmitRule() override;
    void EmitParagraphStart(uint16_t alignment) override;
    void EmitBaseline(int offset, bool on) override;
    void EmitUnderline(bool on) override { Toggle("U>", on); }
    void EmitBold(bool on) override { Toggle("B>", on); }
    void EmitItalic(bool on) override { Toggle("I>", on); }
    void EmitStrikeOut(bool on) override { Toggle("STRIKE>", on); }
    void EmitFont(const std::string& face, int size, uint32_t colour) override;
    bool EmitLinkStart(const std::string& target) override;
    void EmitLinkEnd() override { out_ += "</A>"; }
    bool EmitAnchor(const std::string& name) override;
    void EmitImage(const std::string& name, int width, int height) override;

    bool FontOpen() const { return !firstFont_; }

private:
    void Toggle(std::string_view tag, bool on);
    void LineEnd();

    std::string& out_;
    bool firstFont_ = true;
    int blanks_ = 0;
    uint16_t alignment_ = kTXAlignLeft;
    std::string face_;
    int htmlSize_ = 0;
    uint32_t colour_ = 0;
};

/// The HTML size, 1 to 7, of a size value in twentieths of a point.
int HTMLSizeOf(int size);
/// The text fit to stand in a double-quoted HTML attribute.
std::string EscapeHTMLAttribute(std::string_view text);

} // namespace quillet
