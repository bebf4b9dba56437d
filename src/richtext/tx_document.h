#pragma once

#include "richtext/tx_format.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The document as a reader builds it: blocks of text that take text, format changes, paragraph breaks, pictures
// and fields at their end, and are then written in the native layout.

namespace quillet {

/// A hyperlink or a named anchor.
struct TQLField {
    uint16_t number = 0;
    uint16_t type = kTXHyperlink;
    std::string name;
};

/// Records kept once each, in the order first added, and found by their stored bytes in logarithmic time.
template <class Record>
class TTXRecordSet {
public:
    /// The index of the record.
    size_t AddOrFind(const Record& record)
    {
        // A block uses few fonts and formats as a rule: those are looked at directly.
        constexpr size_t kFew = 8;
        if (last_ < records_.size() && records_[last_] == record)
            return last_;
        for (size_t i = 0; i < records_.size() && i < kFew; ++i)
            if (records_[i] == record)
                return last_ = i;
        std::string key;
        record.Encode(key);
        const auto [found, added] = index_.try_emplace(std::move(key), records_.size());
        if (added)
            records_.push_back(record);
        return last_ = found->second;
    }
    const std::vector<Record>& Records() const { return records_; }
    const Record& operator[](size_t index) const { return records_[index]; }
    size_t size() const { return records_.size(); }

private:
    std::vector<Record> records_;
    std::map<std::string, size_t, std::less<>> index_;
    size_t last_ = 0;
};

class TTXTextBlock {
public:
    struct TImage {
        std::string path;
        /// The file extension, such as "bmp".
        std::string type;
        uint16_t width = 0; // pixels, 0 when unknown
        uint16_t height = 0;
        /// The picture itself, when no file holds it.
        std::string data;
    };

    struct TRun {
        size_t font = 0; // index into the block's fonts
        uint16_t start = 0;
        uint16_t length = 0;
        int16_t baseline = 0;
        uint32_t colour = kTXDefaultColour;
        uint16_t field = 0;
        uint8_t fieldFlag = 0;
        uint8_t extra = 0;
        uint32_t background = kTXDefaultColour;

        bool SameLook(const TRun& other) const;
    };

    TTXTextBlock();

    void SetLogFont(const TTXLogFont& font) { font_ = font; }
    void SetFaceName(std::string_view face) { font_.SetFaceName(face); }
    void SetSize(int points);
    void SetBold(bool on) { font_.lfWeight = on ? 700 : 400; }
    void SetItalic(bool on) { font_.lfItalic = on; }
    void SetUnderline(bool on) { font_.lfUnderline = on; }
    void SetStrikeOut(bool on) { font_.lfStrikeOut = on; }
    void SetColour(uint32_t colour) { template_.colour = colour; }
    void SetBackground(uint32_t colour) { template_.background = colour; }
    void SetSubscript(bool on) { template_.baseline = on ? -kTXRaised : 0; }
    void SetSuperscript(bool on) { template_.baseline = on ? kTXRaised : 0; }
    void AlignLeft() { paragraph_.alignment = kTXAlignLeft; }
    void AlignRight() { paragraph_.alignment = kTXAlignRight; }
    void AlignCentre() { paragraph_.alignment = kTXAlignCentre; }
    void AlignJustify() { paragraph_.alignment = kTXAlignJustify; }
    int16_t& LeftIndent() { return paragraph_.leftIndent; }
    int16_t& RightIndent() { return paragraph_.rightIndent; }
    int16_t& FirstLineIndent() { return paragraph_.firstIndent; }
    void SetRule(uint16_t rule, uint16_t rule2);

    const TTXLogFont& LogFont() const { return font_; }
    const TRun& RunTemplate() const { return template_; }
    TTXParagraph& Paragraph() { return paragraph_; }

    void AddText(std::string_view text);
    void NewParagraph();
    /// Records the paragraph that ends at the current end of the text.
    void AddParagraph(bool last);
    void AddImage(std::string_view path, std::string_view type, int width, int height, std::string data = {});
    void BeginField();
    /// The number of the field when text was appended since it began, else 0.
    uint16_t EndField();
    void AddField(uint16_t number, uint16_t type, std::string_view name);
    /// The index of the run that holds the 1-based position, or -1.
    int RunIndexAt(size_t position) const;
    size_t AddOrFindFont(const TTXLogFont& font);

    bool HasOpenField() const { return currentField_ != 0; }
    const std::string& Text() const { return text_; }
    const std::vector<TRun>& Runs() const { return runs_; }
    const std::vector<TTXLogFont>& Fonts() const { return fonts_.Records(); }
    const std::vector<TTXPgBlock>& ParagraphRuns() const { return paragraphs_; }
    const std::vector<TQLField>& Fields() const { return fields_; }
    const std::vector<TImage>& Images() const { return images_; }

    /// Starts a block that goes on where this one stops: same font, paragraph format and field numbering.
    std::unique_ptr<TTXTextBlock> Continuation();

    void Write(std::string& out) const;
    size_t ImagesSize() const;
    size_t FieldsSize() const;

private:
    void ScanWebAddress(std::string_view added, size_t before);
    void LinkWebAddress();
    void ResetScan();
    /// Makes a run begin at the 0-based index; false when no run holds it.
    bool SplitRunAt(size_t index);
    size_t AddOrFindFormat(const TTXParagraph& format);
    void WriteImages(std::string& out) const;
    void WriteFields(std::string& out) const;

    std::string text_;
    int64_t scanStart_ = -1;
    int64_t scanEnd_ = -1;
    int scanState_ = 0;
    std::vector<TRun> runs_;
    TTXRecordSet<TTXLogFont> fonts_;
    std::vector<TTXPgBlock> paragraphs_;
    TTXRecordSet<TTXParagraph> formats_;
    std::vector<TImage> images_;
    std::vector<TQLField> fields_;
    TTXLogFont font_;
    TRun template_;
    TTXParagraph paragraph_;
    uint16_t committedFields_ = 0;
    uint16_t currentField_ = 0;
    size_t fieldStart_ = 0;
};

class TTXDoc {
public:
    /// The most text that one block takes: its positions are 16-bit and the last must stay below 65,535.
    static constexpr size_t kMaxBlockText = 65000;
    /// A paragraph break after this much text in the block starts the next block.
    static constexpr size_t kBlockSplit = 15359;

    TTXDoc();

    TTXTextBlock& Current() { return *blocks_.back(); }
    const std::vector<std::unique_ptr<TTXTextBlock>>& Blocks() const { return blocks_; }
    size_t BlockCount() const { return blocks_.size(); }

    /// Appends text to the current block, and to new ones when it would overflow.
    void AddText(std::string_view text);
    void NewParagraph();
    void AddImage(std::string_view path, std::string_view type, int width, int height, std::string data = {});
    /// A field that a block boundary interrupts ends there and goes on, as a new field of the same kind and name,
    /// in the next block.
    void BeginField(uint16_t type, std::string_view name);
    uint16_t EndField();
    void AddField(uint16_t number, uint16_t type, std::string_view name) { Current().AddField(number, type, name); }
    void CloseDocument();

    bool HasText() const;
    /// Writes the header and every block; gives the number of blocks. Throws `TTXWriteError`.
    size_t Write(std::string& out) const;
    size_t SizeEstimate() const;

private:
    void MakeRoom(size_t bytes);
    void StartBlock();

    std::vector<std::unique_ptr<TTXTextBlock>> blocks_;
    bool splitPending_ = false;
    uint16_t openType_ = 0;
    std::string openName_;
};

/// An indent as the paragraph format stores it, in signed 16 bits.
int16_t ClampTwips(int twips);

/// Twips for pixels on the screen, and back.
int PixelsToTwips(int pixels);
int TwipsToPixels(int twips);

} // namespace quillet
