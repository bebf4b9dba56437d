/*
 * Turns the native document's bytes into checked blocks, and writes single records back to bytes.
 * DecodeTXDocument runs one TDecoder over the input: the cursor walks forward, lengths are tested
 * before bytes are taken, and a block's runs and paragraphs are then compared with its text and
 * tables. Texts and picture data stay views into the caller's bytes. The first fault stops the
 * walk and travels out in the result, where CheckTXDocument packs it into one number. A record's
 * Encode and Decode must agree on every offset.
 */
#include "richtext/tx_format.h"

#include "platform/bytes.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <algorithm>
#include <set>

namespace quillet {
namespace {

void AppendByte(std::string& out, uint8_t value)
{
    out += static_cast<char>(value);
}

// The pointer carries no length, so nothing is checked here: the caller must already know that the
// offset plus the size of T lies inside the bytes.
template <class T>
T Field(const char* bytes, size_t offset)
{
    return LoadLittle<T>(bytes + offset);
}

/// Reads a document front to back; every read says whether the bytes were there.
class TCursor {
public:
    explicit TCursor(std::string_view bytes) : bytes_(bytes) {}

    size_t Position() const { return position_; }
    size_t Remaining() const { return bytes_.size() - position_; }
    bool Has(uint64_t count) const { return count <= Remaining(); }

    // Moves on without a check. A Has for at least this many bytes must come first, or the
    // position runs past the end and Remaining wraps to a huge number.
    const char* Take(size_t count)
    {
        const char* at = bytes_.data() + position_;
        position_ += count;
        return at;
    }
    std::string_view TakeView(size_t count) { return {Take(count), count}; }
    bool Seek(uint64_t position)
    {
        if (position > bytes_.size())
            return false;
        position_ = position;
        return true;
    }

private:
    std::string_view bytes_;
    size_t position_ = 0;
};

// Reads one document once: Finish moves the result out, so Decode must not be called again on the
// same object.
class TDecoder {
public:
    explicit TDecoder(std::string_view bytes) : cursor_(bytes) {}

    TTXDecodedDocument Decode()
    {
        if (!cursor_.Has(kTXDocHeaderSize))
            return Fail(TTXFault::Truncated, 0);
        const char* header = cursor_.Take(kTXDocHeaderSize);
        const uint16_t blocks = Field<uint16_t>(header, 2);
        const uint32_t first = Field<uint32_t>(header, 4);
        // The first block may lie beyond the header, and the bytes between are then skipped, but
        // it may not begin inside the header.
        if (first < kTXDocHeaderSize || !cursor_.Seek(first))
            return Fail(TTXFault::BadOffset, 4);
        for (uint16_t number = 1; number <= blocks; ++number) {
            module_ = number;
            TTXDecodedBlock block;
            // DecodeBlock has already noted its fault; the unfinished block is dropped.
            if (!DecodeBlock(block))
                return Finish();
            result_.blocks.push_back(std::move(block));
            result_.length = static_cast<uint32_t>(cursor_.Position());
        }
        if (blocks == 0)
            result_.length = static_cast<uint32_t>(cursor_.Position());
        // Waits until the last block is read, because a run may name a field whose record comes in
        // a later block.
        CheckFieldNumbers();
        return Finish();
    }

private:
    void Note(uint16_t code, size_t offset)
    {
        if (result_.fault.code == TTXFault::None)
            result_.fault = {code, module_, static_cast<uint32_t>(offset)};
    }
    TTXDecodedDocument Fail(uint16_t code, size_t offset)
    {
        Note(code, offset);
        return Finish();
    }
    bool Refuse(uint16_t code, size_t offset)
    {
        Note(code, offset);
        return false;
    }
    TTXDecodedDocument Finish() { return std::move(result_); }

    template <class Record>
    bool Records(uint32_t count, size_t size, std::vector<Record>& records)
    {
        // Testing the total before reserving keeps a large count from allocating memory for
        // records that are not there: 3 font blocks need 60 bytes left.
        if (!cursor_.Has(uint64_t{count} * size))
            return Refuse(TTXFault::BadCount, cursor_.Position());
        records.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            records.push_back(Record::Decode(cursor_.Take(size)));
        return true;
    }

    bool DecodeBlock(TTXDecodedBlock& block)
    {
        if (!cursor_.Has(4))
            return Refuse(TTXFault::Truncated, cursor_.Position());
        const uint32_t length = Field<uint32_t>(cursor_.Take(4), 0);
        // One test covers the text, the byte after it and the block header, so the next three
        // takes need none. The upper limit keeps the position one past the text within 16 bits:
        // 0xFFFE + 1 = 0xFFFF.
        if (length > kTXMaxText || !cursor_.Has(uint64_t{length} + 1 + kTXBlockHeaderSize))
            return Refuse(TTXFault::BadLength, cursor_.Position() - 4);
        block.text = cursor_.TakeView(length);
        cursor_.Take(1);
        const size_t headerAt = cursor_.Position();
        block.header = TTXBlockHeader::Decode(cursor_.Take(kTXBlockHeaderSize));
        const TTXBlockHeader& header = block.header;
        // The chain follows the layout of the bytes: each call starts where the one before it
        // stopped, so the order must not change.
        if (!Records(header.wFontBlocks, kTXFontBlockSize, block.runs) ||
            !Records(header.wLogFonts, kTXLogFontSize, block.fonts) ||
            !Records(header.wPgBlocks, kTXPgBlockSize, block.paragraphs) ||
            !Records(header.wParagraphs, kTXParagraphSize, block.formats) || !DecodeImages(block) ||
            !SkipTables(header) || !DecodeFields(block))
            return false;
        // The size leaves out its own 4 bytes and counts the other 18 of the header. A block with
        // one run, one font and nothing else has 18 + 20 + 50 = 88.
        if (cursor_.Position() != headerAt + 4 + header.size)
            return Refuse(TTXFault::BadLength, headerAt);
        return CheckRuns(block, headerAt) && CheckParagraphs(block, headerAt);
    }

    bool DecodeImages(TTXDecodedBlock& block)
    {
        for (uint16_t i = 0; i < block.header.images; ++i) {
            const size_t at = cursor_.Position();
            if (!cursor_.Has(kTXObjectHeaderSize))
                return Refuse(TTXFault::Truncated, at);
            const char* header = cursor_.Take(kTXObjectHeaderSize);
            TTXDecodedImage image{Field<uint16_t>(header, 4), Field<uint16_t>(header, 10), Field<uint16_t>(header, 12),
                                  Field<uint32_t>(header, 16)};
            if (!cursor_.Has(image.byteCount))
                return Refuse(TTXFault::BadLength, at + 16);
            const std::string_view body = cursor_.TakeView(image.byteCount);
            // An OLE object needs at least 12 bytes, an object of kind nothing is taken as it is,
            // and any other kind must decode as a picture.
            if (image.kind == kTXObjectOle ? body.size() < 12
                                           : image.kind != kTXObjectNothing && !DecodePicture(image, body))
                return Refuse(TTXFault::BadLength, at + kTXObjectHeaderSize);
            block.images.push_back(std::move(image));
        }
        return true;
    }

    static bool DecodePicture(TTXDecodedImage& image, std::string_view body)
    {
        if (body.size() < kTXImageInfoSize)
            return false;
        // The 2 is for the zero byte after each name. With lengths 0 and 10 the names take 12
        // bytes, so the body must hold at least 24 + 12 = 36.
        const uint64_t names = uint64_t{Field<uint16_t>(body.data(), 16)} + Field<uint16_t>(body.data(), 18) + 2;
        if (names > body.size() - kTXImageInfoSize)
            return false;
        image.info.emplace(body);
        // The names were read up to their zero bytes, so they must match the stored lengths. This
        // also keeps DataOffset inside the body; substr throws when the start lies past the end.
        if (image.info->FileName().size() != Field<uint16_t>(body.data(), 16) ||
            image.info->FilterName().size() != Field<uint16_t>(body.data(), 18))
            return false;
        image.data = body.substr(image.info->DataOffset());
        return true;
    }

    // Tables and extra records leave nothing in the block; they are measured only to reach the
    // fields behind them. A table with counts 2 and 3 takes 12 + 6 * 18 = 120 bytes.
    bool SkipTables(const TTXBlockHeader& header)
    {
        for (uint16_t i = 0; i < header.tables; ++i) {
            if (!cursor_.Has(kTXTableSize))
                return Refuse(TTXFault::Truncated, cursor_.Position());
            const char* table = cursor_.Take(kTXTableSize);
            const uint64_t cells = uint64_t{Field<uint16_t>(table, 0)} * Field<uint16_t>(table, 2);
            if (!cursor_.Has(cells * kTXTableCellSize))
                return Refuse(TTXFault::BadCount, cursor_.Position() - kTXTableSize);
            cursor_.Take(cells * kTXTableCellSize);
        }
        if (!cursor_.Has(uint64_t{header.extraRecords} * kTXExtraRecordSize))
            return Refuse(TTXFault::BadCount, cursor_.Position());
        cursor_.Take(header.extraRecords * kTXExtraRecordSize);
        return true;
    }

    bool DecodeFields(TTXDecodedBlock& block)
    {
        for (uint16_t i = 0; i < block.header.fields; ++i) {
            const size_t at = cursor_.Position();
            if (!cursor_.Has(kTXFieldRecordSize))
                return Refuse(TTXFault::Truncated, at);
            const char* record = cursor_.Take(kTXFieldRecordSize);
            const uint32_t count = Field<uint32_t>(record, 10);
            if (!cursor_.Has(count))
                return Refuse(TTXFault::BadLength, at + 10);
            const std::string_view rest = cursor_.TakeView(count);
            // Four bytes come before the name, so with fewer than 5 there is no name to keep. The
            // number is not entered either, and a run that uses it is refused unless another
            // record carries it.
            if (count < 5)
                continue;
            const std::string_view name = rest.substr(4);
            block.fields.push_back({Field<uint16_t>(record, 0), Field<uint16_t>(rest.data(), 2),
                                    std::string(name.substr(0, name.find('\0')))});
            fieldNumbers_.insert(block.fields.back().number);
        }
        return true;
    }

    bool CheckRuns(const TTXDecodedBlock& block, size_t at)
    {
        // A run may end just past the text: in 5 bytes, start 1 with length 5 gives 6, the limit,
        // and start 6 passes only with length 0.
        const size_t end = block.text.size() + 1;
        for (const TTXFontBlock& run : block.runs) {
            if (run.wFntNum == 0 || run.wFntNum > block.fonts.size())
                return Refuse(TTXFault::BadIndex, at);
            if (run.start == 0 || size_t{run.start} + run.length > end)
                return Refuse(TTXFault::BadPosition, at);
            if (run.field != 0)
                runFields_.push_back({run.field, at});
        }
        return true;
    }

    bool CheckParagraphs(const TTXDecodedBlock& block, size_t at)
    {
        for (const TTXPgBlock& paragraph : block.paragraphs) {
            if (paragraph.wPgNum == 0 || paragraph.wPgNum > block.formats.size())
                return Refuse(TTXFault::BadIndex, at);
            // An empty paragraph has its stop one below its start, such as start 4 and stop 3. The
            // sum is computed as int, so a stop of 65535 does not wrap to 0.
            if (paragraph.wPgStart == 0 || paragraph.wPgStart > paragraph.wPgStop + 1 ||
                paragraph.wPgStop > block.text.size() + 1)
                return Refuse(TTXFault::BadPosition, at);
        }
        return true;
    }

    void CheckFieldNumbers()
    {
        for (const auto& [number, at] : runFields_)
            if (!fieldNumbers_.contains(number)) {
                Note(TTXFault::BadIndex, at);
                return;
            }
    }

    TCursor cursor_;
    TTXDecodedDocument result_;
    uint16_t module_ = 0;
    std::set<uint16_t> fieldNumbers_;
    std::vector<std::pair<uint16_t, size_t>> runFields_;
};

} // namespace

void TTXLogFont::SetFaceName(std::string_view face)
{
    // Clearing first pads the tail with zeros, so equal faces also compare equal byte by byte.
    lfFaceName.fill(0);
    const std::string_view kept = CutToBytes(face.substr(0, face.find('\0')), kTXFaceNameSize - 1);
    std::ranges::copy(kept, lfFaceName.begin());
}

std::string TTXLogFont::FaceName() const
{
    // A decoded face may fill all 32 bytes with no zero; the search then fails and the whole array
    // is the name.
    const std::string_view all(lfFaceName.data(), lfFaceName.size());
    return std::string(all.substr(0, all.find('\0')));
}

void TTXLogFont::Encode(std::string& out) const
{
    for (const int16_t value : {lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight})
        AppendLittle(out, value);
    for (const uint8_t value :
         {lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily})
        AppendByte(out, value);
    out.append(lfFaceName.data(), lfFaceName.size());
}

TTXLogFont TTXLogFont::Decode(const char* bytes)
{
    TTXLogFont font;
    font.lfHeight = Field<int16_t>(bytes, 0);
    font.lfWidth = Field<int16_t>(bytes, 2);
    font.lfEscapement = Field<int16_t>(bytes, 4);
    font.lfOrientation = Field<int16_t>(bytes, 6);
    font.lfWeight = Field<int16_t>(bytes, 8);
    uint8_t* flags[] = {&font.lfItalic,       &font.lfUnderline,     &font.lfStrikeOut, &font.lfCharSet,
                        &font.lfOutPrecision, &font.lfClipPrecision, &font.lfQuality,   &font.lfPitchAndFamily};
    for (size_t i = 0; i < std::size(flags); ++i)
        *flags[i] = static_cast<uint8_t>(bytes[10 + i]);
    std::copy_n(bytes + 18, kTXFaceNameSize, font.lfFaceName.begin());
    return font;
}

void TTXFontBlock::Encode(std::string& out) const
{
    AppendLittle(out, wFntNum);
    AppendLittle(out, start);
    AppendLittle(out, length);
    AppendLittle(out, baseline);
    AppendLittle(out, colour);
    AppendLittle(out, field);
    AppendByte(out, fieldFlag);
    AppendByte(out, extra);
    AppendLittle(out, background);
}

TTXFontBlock TTXFontBlock::Decode(const char* bytes)
{
    // Values go to the members in declaration order, so reordering the struct would misplace them.
    // The other Decodes that return a braced list depend on this too.
    return {Field<uint16_t>(bytes, 0),       Field<uint16_t>(bytes, 2),       Field<uint16_t>(bytes, 4),
            Field<int16_t>(bytes, 6),        Field<uint32_t>(bytes, 8),       Field<uint16_t>(bytes, 12),
            static_cast<uint8_t>(bytes[14]), static_cast<uint8_t>(bytes[15]), Field<uint32_t>(bytes, 16)};
}

void TTXPgBlock::Encode(std::string& out) const
{
    AppendLittle(out, wPgNum);
    AppendLittle(out, wPgStart);
    AppendLittle(out, wPgStop);
}

TTXPgBlock TTXPgBlock::Decode(const char* bytes)
{
    return {Field<uint16_t>(bytes, 0), Field<uint16_t>(bytes, 2), Field<uint16_t>(bytes, 4)};
}

void TTXParagraph::SetStandardTabs()
{
    for (int k = 0; k < kTXTabStops; ++k)
        tabs[k] = {1, static_cast<uint16_t>(kTXTabSpacing * (k + 1))};
}

// The fixed fields take 20 bytes and the 14 stops 3 bytes each: 20 + 42 = 62, which is
// kTXParagraphSize.
void TTXParagraph::Encode(std::string& out) const
{
    AppendLittle(out, alignment);
    AppendLittle(out, leftIndent);
    AppendLittle(out, rightIndent);
    AppendLittle(out, firstIndent);
    AppendLittle(out, reserved);
    AppendLittle(out, wLSpace);
    AppendLittle(out, rule);
    AppendLittle(out, rule2);
    AppendLittle(out, reserved2);
    for (const TTXTabStop& tab : tabs) {
        AppendByte(out, tab.type);
        AppendLittle(out, tab.position);
    }
}

TTXParagraph TTXParagraph::Decode(const char* bytes)
{
    TTXParagraph format;
    format.alignment = Field<uint16_t>(bytes, 0);
    format.leftIndent = Field<int16_t>(bytes, 2);
    format.rightIndent = Field<int16_t>(bytes, 4);
    format.firstIndent = Field<int16_t>(bytes, 6);
    format.reserved = Field<uint32_t>(bytes, 8);
    format.wLSpace = Field<uint16_t>(bytes, 12);
    format.rule = Field<uint16_t>(bytes, 14);
    format.rule2 = Field<uint16_t>(bytes, 16);
    format.reserved2 = Field<uint16_t>(bytes, 18);
    for (int k = 0; k < kTXTabStops; ++k)
        format.tabs[k] = {static_cast<uint8_t>(bytes[20 + 3 * k]), Field<uint16_t>(bytes, 21 + 3 * k)};
    return format;
}

void TTXBlockHeader::Encode(std::string& out) const
{
    AppendLittle(out, size);
    for (const uint16_t value : {wFontBlocks, wLogFonts, wPgBlocks, wParagraphs, images, tables, extraRecords, fields})
        AppendLittle(out, value);
    // Two closing bytes bring the header to 4 + 8 * 2 + 2 = 22; Decode does not read them.
    AppendLittle(out, uint16_t{0});
}

TTXBlockHeader TTXBlockHeader::Decode(const char* bytes)
{
    return {Field<uint32_t>(bytes, 0),  Field<uint16_t>(bytes, 4),  Field<uint16_t>(bytes, 6),
            Field<uint16_t>(bytes, 8),  Field<uint16_t>(bytes, 10), Field<uint16_t>(bytes, 12),
            Field<uint16_t>(bytes, 14), Field<uint16_t>(bytes, 16), Field<uint16_t>(bytes, 18)};
}

TTXObjectImageInfo::TTXObjectImageInfo(std::string_view bytes)
{
    if (bytes.size() < kTXImageInfoSize)
        return;
    const char* info = bytes.data();
    byteCount_ = Field<uint32_t>(info, 4);
    inline_ = Field<uint16_t>(info, 16) == 0;
    const std::string_view type(info + 20, 3);
    type_ = std::string(type.substr(0, type.find('\0')));
    std::string_view names = bytes.substr(kTXImageInfoSize);
    // Takes the text up to a zero byte and steps over both. With no zero left it takes all the
    // rest, and the next call gets an empty name.
    const auto takeName = [&names] {
        const size_t end = std::min(names.find('\0'), names.size());
        std::string name(names.substr(0, end));
        names.remove_prefix(std::min(end + 1, names.size()));
        return name;
    };
    fileName_ = takeName();
    filterName_ = takeName();
    const uint64_t used = kTXImageInfoSize + fileName_.size() + filterName_.size() + 2;
    // With a count of 100, no file name and a filter name of 10 bytes, 24 + 0 + 10 + 2 = 36 are
    // used and 64 are data. A count that is too small gives 0 instead of wrapping.
    dataSize_ = byteCount_ > used ? static_cast<uint32_t>(byteCount_ - used) : 0;
}

TTXDecodedDocument DecodeTXDocument(std::string_view bytes)
{
    return TDecoder(bytes).Decode();
}

uint32_t CheckTXDocument(std::string_view bytes, uint32_t& value)
{
    const TTXDecodedDocument document = DecodeTXDocument(bytes);
    if (document.IsValid() && !document.blocks.empty()) {
        value = document.length;
        return 0;
    }
    // A document without blocks decodes without a fault but is refused here, as a bad count at
    // offset 2, where the header holds the number of blocks.
    const TTXFault fault = document.IsValid() ? TTXFault{TTXFault::BadCount, 0, 2} : document.fault;
    value = fault.offset;
    // A bad position (5) in block 2 gives 0x20005. The code of a refusal is not 0, so a result of
    // 0 can only mean accepted.
    return uint32_t{fault.module} << 16 | fault.code;
}

uint32_t ValidateTXData(std::string_view bytes)
{
    uint32_t value = 0;
    return CheckTXDocument(bytes, value) == 0 ? value : 0;
}

std::string FilterNameForType(std::string_view type)
{
    static constexpr std::pair<std::string_view, std::string_view> kFilters[] = {
        {"bmp", "tx_bmp"}, {"wmf", "tx_wmf"}, {"gif", "tx_gif"}, {"tif", "tx_tif"}, {"tiff", "tx_tif"}};
    for (const auto& [extension, filter] : kFilters)
        if (EqualsNoCase(type, extension))
            return Concat(filter, ".flt");
    return {};
}

void TTXDecodedImage::GetPictureSource(std::string& type, std::string& bytes, std::string& path) const
{
    if (!info)
        return;
    type = info->Type();
    // Data counted in the information wins over a file name. Whichever of bytes and path is not
    // chosen keeps the value the caller gave it.
    if (info->DataSize() != 0 || info->FileName().empty())
        bytes = std::string(data);
    else
        path = info->FileName();
}

} // namespace quillet
