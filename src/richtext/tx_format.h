#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The native document: a 14-byte header, then text blocks, each with its text and the tables that format it.
// Numbers are little-endian; positions inside a block are 1-based; lengths and indents are in twips.
//
// The text of a block is UTF-8, and its positions and lengths count bytes. The layout was made for one byte per
// character in Windows-1252, which cannot carry Cyrillic or Japanese mail; UTF-8 keeps every layout width, keeps the
// control bytes below 32 (paragraph end 10, line break 11, rule 12, picture 1) unambiguous, and a document written
// in Windows-1252 still reads, since a byte that is not valid UTF-8 is read as Windows-1252. Runs and blocks are cut
// only between characters.

namespace quillet {

constexpr uint16_t kTXIdentifier = 430;
constexpr size_t kTXDocHeaderSize = 14;
constexpr size_t kTXBlockHeaderSize = 22;
constexpr size_t kTXFontBlockSize = 20;
constexpr size_t kTXLogFontSize = 50;
constexpr size_t kTXPgBlockSize = 6;
constexpr size_t kTXParagraphSize = 62;
constexpr size_t kTXObjectHeaderSize = 20;
constexpr size_t kTXImageInfoSize = 24;
constexpr size_t kTXTableSize = 12;
constexpr size_t kTXTableCellSize = 18;
constexpr size_t kTXExtraRecordSize = 28;
constexpr size_t kTXFieldRecordSize = 14;
constexpr size_t kTXFaceNameSize = 32;
constexpr int kTXTabStops = 14;
/// The longest text of a block: its positions, up to one past the text, are 16-bit.
constexpr size_t kTXMaxText = 0xFFFE;
constexpr int kTXTabSpacing = 360;

constexpr uint32_t kTXDefaultColour = 0x40000000;
constexpr uint32_t kTXLinkColour = 0x00FF0000; // pure blue: red is the low byte
constexpr int16_t kTXRaised = 60;
constexpr uint8_t kTXFieldRunFlag = 16;
/// The two words of a paragraph format that draw a horizontal rule.
constexpr uint16_t kTXRuleWord = 68;
constexpr uint16_t kTXRuleWord2 = 10;
constexpr uint8_t kTXWrittenFieldFlag = 144;

constexpr uint16_t kTXAlignLeft = 0;
constexpr uint16_t kTXAlignRight = 0x4000;
constexpr uint16_t kTXAlignCentre = 0x8000;
constexpr uint16_t kTXAlignJustify = 0xC000;

constexpr uint16_t kTXHyperlink = 1;
constexpr uint16_t kTXAnchor = 2;

constexpr uint16_t kTXObjectPicture = 0;
constexpr uint16_t kTXObjectOle = 768;
constexpr uint16_t kTXObjectNothing = 0x4000;

// Control bytes of the text.
constexpr char kTXPicture = 1;
constexpr char kTXTab = 9;
constexpr char kTXParagraphEnd = 10;
constexpr char kTXLineBreak = 11;
constexpr char kTXRule = 12;

/// What a writer check raises, with the text of the check that failed.
class TTXWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TTXLogFont {
    int16_t lfHeight = 240;
    int16_t lfWidth = 0;
    int16_t lfEscapement = 0;
    int16_t lfOrientation = 0;
    int16_t lfWeight = 400;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 1;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    std::array<char, kTXFaceNameSize> lfFaceName{};

    /// Up to 31 bytes of the face, cut between characters, zero-padded.
    void SetFaceName(std::string_view face);
    std::string FaceName() const;

    void Encode(std::string& out) const;
    static TTXLogFont Decode(const char* bytes);
    bool operator==(const TTXLogFont&) const = default;
};

struct TTXFontBlock {
    uint16_t wFntNum = 0;
    uint16_t start = 0;
    uint16_t length = 0;
    int16_t baseline = 0;
    uint32_t colour = kTXDefaultColour;
    uint16_t field = 0;
    uint8_t fieldFlag = 0;
    uint8_t extra = 0;
    uint32_t background = kTXDefaultColour;

    void Encode(std::string& out) const;
    static TTXFontBlock Decode(const char* bytes);
};

struct TTXPgBlock {
    uint16_t wPgNum = 0;
    uint16_t wPgStart = 0;
    uint16_t wPgStop = 0;

    void Encode(std::string& out) const;
    static TTXPgBlock Decode(const char* bytes);
};

struct TTXTabStop {
    uint8_t type = 1;
    uint16_t position = 0;
    bool operator==(const TTXTabStop&) const = default;
};

struct TTXParagraph {
    uint16_t alignment = kTXAlignLeft;
    int16_t leftIndent = 0;
    int16_t rightIndent = 0;
    int16_t firstIndent = 0;
    uint32_t reserved = 0;
    uint16_t wLSpace = 100;
    uint16_t rule = 0;
    uint16_t rule2 = 0;
    uint16_t reserved2 = 0;
    std::array<TTXTabStop, kTXTabStops> tabs{};

    /// The stops that every written format carries: 360, 720, … 5040.
    void SetStandardTabs();
    void Encode(std::string& out) const;
    static TTXParagraph Decode(const char* bytes);
    bool operator==(const TTXParagraph&) const = default;
};

struct TTXBlockHeader {
    uint32_t size = 0;
    uint16_t wFontBlocks = 0;
    uint16_t wLogFonts = 0;
    uint16_t wPgBlocks = 0;
    uint16_t wParagraphs = 0;
    uint16_t images = 0;
    uint16_t tables = 0;
    uint16_t extraRecords = 0;
    uint16_t fields = 0;

    void Encode(std::string& out) const;
    static TTXBlockHeader Decode(const char* bytes);
};

/// The 24-byte information of a picture object and the two names after it.
class TTXObjectImageInfo {
public:
    TTXObjectImageInfo() = default;
    /// Reads from the start of the bytes, which stand just after the object's 20-byte header. Too few bytes leave
    /// the strings empty and both numbers 0.
    explicit TTXObjectImageInfo(std::string_view bytes);

    /// The picture's data is in the document: the information names no file.
    bool IsInline() const { return inline_; }
    const std::string& Type() const { return type_; }
    const std::string& FileName() const { return fileName_; }
    const std::string& FilterName() const { return filterName_; }
    uint32_t ByteCount() const { return byteCount_; }
    /// The bytes of picture data that follow the two names.
    uint32_t DataSize() const { return dataSize_; }
    /// Where the picture data begins, counted from the start of the information.
    size_t DataOffset() const { return kTXImageInfoSize + fileName_.size() + filterName_.size() + 2; }

private:
    bool inline_ = false;
    std::string type_;
    std::string fileName_;
    std::string filterName_;
    uint32_t byteCount_ = 0;
    uint32_t dataSize_ = 0;
};

struct TTXDecodedImage {
    uint16_t kind = kTXObjectPicture;
    uint16_t width = 0;  // twips
    uint16_t height = 0; // twips
    uint32_t byteCount = 0;
    /// Set for a picture object.
    std::optional<TTXObjectImageInfo> info;
    std::string_view data;

    /// A picture's type, and its bytes when the document holds them or else the file that does; all three are left
    /// as they are for an object that is no picture.
    void GetPictureSource(std::string& type, std::string& bytes, std::string& path) const;
};

struct TTXDecodedField {
    uint16_t number = 0;
    uint16_t type = 0;
    std::string name;
};

struct TTXDecodedBlock {
    std::string_view text;
    TTXBlockHeader header;
    std::vector<TTXFontBlock> runs;
    std::vector<TTXLogFont> fonts;
    std::vector<TTXPgBlock> paragraphs;
    std::vector<TTXParagraph> formats;
    std::vector<TTXDecodedImage> images;
    std::vector<TTXDecodedField> fields;

    /// The font of a run, whose number the decoder has checked.
    const TTXLogFont& FontOf(const TTXFontBlock& run) const { return fonts[run.wFntNum - 1]; }
    const TTXParagraph& FormatOf(const TTXPgBlock& paragraph) const { return formats[paragraph.wPgNum - 1]; }
};

/// Why a document was refused: the error word, the module word (0 for the document header, else the 1-based block)
/// and the offset of the fault.
struct TTXFault {
    enum Code : uint16_t {
        None = 0,
        Truncated = 1,
        BadOffset = 2,
        BadCount = 3,
        BadIndex = 4,
        BadPosition = 5,
        BadLength = 6
    };
    uint16_t code = None;
    uint16_t module = 0;
    uint32_t offset = 0;
};

/// A document read with every count, index, position and length checked against its bounds. A fault ends the
/// reading; the blocks before it are kept.
struct TTXDecodedDocument {
    std::vector<TTXDecodedBlock> blocks;
    TTXFault fault;
    /// The offset just past the last whole block.
    uint32_t length = 0;

    bool IsValid() const { return fault.code == TTXFault::None; }
};

/// The bytes must outlive the result, whose texts and picture data point into them.
TTXDecodedDocument DecodeTXDocument(std::string_view bytes);
TTXDecodedDocument DecodeTXDocument(std::string&& bytes) = delete;

/// The document check: 0 when accepted, else the error word in the low half and the module word in the high half;
/// `value` receives the document's length when accepted and the fault's offset when not.
uint32_t CheckTXDocument(std::string_view bytes, uint32_t& value);
/// The document's length in bytes when it is accepted, else 0.
uint32_t ValidateTXData(std::string_view bytes);

/// "tx_bmp.flt" and the like for the types that have a filter, else empty.
std::string FilterNameForType(std::string_view type);

} // namespace quillet
