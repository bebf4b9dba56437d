#pragma once

#include "richtext/tx_document.h"
#include "richtext/tx_externals.h"
#include "richtext/tx_format.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// Walks a native document character by character and reports every change of paragraph, alignment, font, style,
/// colour and link, and every special character, to its emit operations, which do nothing here. It gathers the
/// document's pictures into the externals; the n-th is named "Image" and n.
class TTXParser {
public:
    explicit TTXParser(TTXDocExternals& externals) : externals_(externals) {}
    virtual ~TTXParser() = default;
    TTXParser(const TTXParser&) = delete;
    TTXParser& operator=(const TTXParser&) = delete;

    virtual void AddField(uint16_t number, uint16_t type, std::string_view name);
    virtual bool FindField(uint16_t number, TQLField& field) const;
    /// Walks the blocks that the document check accepts, up to the first fault.
    virtual bool Walk(std::string_view document);

    virtual void EmitChar(char32_t) {}
    virtual void EmitAlignment(uint16_t /*alignment*/, bool /*open*/) {}
    virtual void EmitIndents(int /*left*/, int /*right*/, int /*firstLine*/) {}
    virtual void EmitLineBreak() {}
    virtual void EmitParagraphStart(uint16_t /*alignment*/) {}
    virtual void EmitParagraphEnd(uint16_t /*alignment*/) {}
    virtual void EmitRule() {}
    virtual void EmitFace(const std::string& /*face*/) {}
    /// The size is |lfHeight| + 5: 245 for a 12-point font.
    virtual void EmitSize(int /*size*/) {}
    virtual void EmitColour(uint32_t /*colour*/) {}
    virtual void EmitBaseline(int /*offset*/, bool /*on*/) {}
    virtual void EmitFont(const std::string& /*face*/, int /*size*/, uint32_t /*colour*/) {}
    virtual void EmitUnderline(bool) {}
    virtual void EmitBold(bool) {}
    virtual void EmitItalic(bool) {}
    virtual void EmitStrikeOut(bool) {}
    /// Whether the link was opened.
    virtual bool EmitLinkStart(const std::string& /*target*/) { return false; }
    virtual void EmitLinkEnd() {}
    virtual bool EmitAnchor(const std::string& /*name*/) { return false; }
    virtual void EmitImage(const std::string& /*name*/, int /*width*/, int /*height*/) {}

    std::string CurrentFaceName() const;
    int CurrentSize() const;
    uint32_t CurrentColour() const;

protected:
    TTXDocExternals& Externals() { return externals_; }
    /// The format of the paragraph being walked; null outside one.
    const TTXParagraph* CurrentParagraph() const { return paragraph_; }
    /// The externals' index of the document's first picture.
    size_t FirstPicture() const { return firstPicture_; }

private:
    void ReadPictures(const TTXDecodedBlock& block);
    void WalkBlock(const TTXDecodedBlock& block, bool last);
    void StartParagraph(const TTXParagraph& format);
    void ApplyRun(const TTXDecodedBlock& block, const TTXFontBlock& run);
    void ApplyField(uint16_t number);
    void CloseField();
    void EmitSpecial(char32_t character);

    TTXDocExternals& externals_;
    /// By number; a later field of a number replaces an earlier one, since it belongs to the block being walked.
    std::map<uint16_t, TQLField> fields_;
    const TTXFontBlock* run_ = nullptr;
    const TTXLogFont* font_ = nullptr;
    const TTXParagraph* paragraph_ = nullptr;

    TTXParagraph previousParagraph_{0, 0, 0, 0, 0, 0, 0, 0, 0, {}};
    bool alignmentChanged_ = false;
    std::string previousFace_;
    int previousHeight_ = 240;
    bool previousBold_ = false;
    bool previousItalic_ = false;
    bool previousUnderline_ = false;
    bool previousStrikeOut_ = false;
    int previousBaseline_ = 0;
    uint32_t previousColour_ = 0;
    uint16_t openField_ = 0;
    bool linkOpen_ = false;
    size_t firstPicture_ = 0;
    size_t picture_ = 1;
};

/// Writes the document as text/enriched. Gives 0.
int ConvertTXToEnriched(std::string& out, std::string_view document, TTXDocExternals& externals);
/// Writes the document as a fragment of HTML. Gives 0.
int ConvertTXToHTML(std::string& out, std::string_view document, TTXDocExternals& externals);

} // namespace quillet
