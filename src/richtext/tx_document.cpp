#include "richtext/tx_document.h"

#include "platform/bytes.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace quillet {
namespace {

/// The logical resolution of a desktop screen; the twips stored for a picture do not depend on the monitor.
constexpr int kScreenDpi = 96;
constexpr int kTwipsPerInch = 1440;
constexpr uint16_t kFieldStartMark = 1;

bool IsAddressEnd(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r') || c == ')' || c == '>' || c == '}';
}

uint16_t ClampWord(int value)
{
    return static_cast<uint16_t>(std::clamp(value, 0, 0xFFFF));
}

void Require(bool condition, const char* check)
{
    if (!condition)
        throw TTXWriteError(Concat(check, " failed"));
}

/// The size in pixels that a picture's own header gives; empty when it cannot be read.
std::pair<int, int> MeasurePicture(const TTXTextBlock::TImage& image)
{
    QSize size;
    if (!image.data.empty()) {
        QByteArray bytes = QByteArray::fromRawData(image.data.data(), static_cast<qsizetype>(image.data.size()));
        QBuffer buffer(&bytes);
        size = QImageReader(&buffer).size();
    } else if (!image.path.empty()) {
        size = QImageReader(QString::fromStdString(image.path)).size();
    }
    return size.isValid() ? std::pair{size.width(), size.height()} : std::pair<int, int>{image.width, image.height};
}

} // namespace

int16_t ClampTwips(int twips)
{
    return static_cast<int16_t>(std::clamp(twips, -32768, 32767));
}

int PixelsToTwips(int pixels)
{
    return static_cast<int>((int64_t{pixels} * kTwipsPerInch + kScreenDpi / 2) / kScreenDpi);
}

int TwipsToPixels(int twips)
{
    return static_cast<int>((int64_t{twips} * kScreenDpi + kTwipsPerInch / 2) / kTwipsPerInch);
}

bool TTXTextBlock::TRun::SameLook(const TRun& other) const
{
    return font == other.font && baseline == other.baseline && colour == other.colour && field == other.field &&
           fieldFlag == other.fieldFlag && extra == other.extra && background == other.background;
}

TTXTextBlock::TTXTextBlock()
{
    font_.SetFaceName("Arial");
}

void TTXTextBlock::SetSize(int points)
{
    font_.lfHeight = static_cast<int16_t>(-20 * std::clamp(std::abs(points), 0, 1638));
}

void TTXTextBlock::SetRule(uint16_t rule, uint16_t rule2)
{
    paragraph_.rule = rule;
    paragraph_.rule2 = rule2;
}

void TTXTextBlock::AddText(std::string_view added)
{
    if (added.empty())
        return;
    const size_t before = text_.size();
    ScanWebAddress(added, before);
    TRun candidate = template_;
    candidate.font = AddOrFindFont(font_);
    candidate.field = currentField_;
    candidate.fieldFlag = currentField_ > 0 ? kTXFieldRunFlag : 0;
    if (runs_.empty() || !runs_.back().SameLook(candidate)) {
        candidate.start = static_cast<uint16_t>(before + 1);
        candidate.length = 0;
        runs_.push_back(candidate);
    }
    text_.append(added);
    runs_.back().length = static_cast<uint16_t>(text_.size() - runs_.back().start + 1);
    if (scanState_ == 5)
        LinkWebAddress();
}

void TTXTextBlock::ScanWebAddress(std::string_view added, size_t before)
{
    for (size_t i = 0; i < added.size() && scanState_ != 5; ++i) {
        const char c = added[i];
        switch (scanState_) {
        case 0:
            if (IsAsciiLetter(c)) {
                scanState_ = 1;
                scanStart_ = static_cast<int64_t>(before + i);
            }
            break;
        case 1: scanState_ = c == ':' ? 2 : IsAsciiLetter(c) ? 1 : 0; break;
        case 2: scanState_ = c == '/' ? 3 : 0; break;
        case 3: scanState_ = c == '/' ? 4 : 0; break;
        case 4:
            if (IsAddressEnd(c)) {
                scanEnd_ = static_cast<int64_t>(before + i) - 1;
                scanState_ = 5;
            }
            break;
        }
    }
}

void TTXTextBlock::ResetScan()
{
    scanState_ = 0;
    scanStart_ = scanEnd_ = -1;
}

bool TTXTextBlock::SplitRunAt(size_t index)
{
    const int found = RunIndexAt(index + 1);
    if (found < 0)
        return false;
    TRun& run = runs_[found];
    if (run.start == index + 1)
        return true;
    TRun rest = run;
    rest.start = static_cast<uint16_t>(index + 1);
    rest.length = static_cast<uint16_t>(run.start + run.length - rest.start);
    run.length = static_cast<uint16_t>(rest.start - run.start);
    runs_.insert(runs_.begin() + found + 1, rest);
    return true;
}

void TTXTextBlock::LinkWebAddress()
{
    const size_t start = static_cast<size_t>(scanStart_);
    const size_t end = static_cast<size_t>(scanEnd_);
    ResetScan();
    const std::string address = text_.substr(start, end + 1 - start);
    // A field that a reader holds open keeps its number; an address inside it is not linked again.
    if (Trim(address).empty() || currentField_ != 0)
        return;
    const int first = RunIndexAt(start + 1);
    const int last = RunIndexAt(end + 1);
    if (first < 0 || last < 0 || RunIndexAt(end + 2) < 0)
        return;
    for (int i = first; i <= last; ++i)
        if (runs_[i].field != 0)
            return;
    SplitRunAt(start);
    SplitRunAt(end + 1);
    BeginField();
    const int from = RunIndexAt(start + 1);
    const int to = RunIndexAt(end + 1);
    fieldStart_ = runs_[from].start;
    for (int i = from; i <= to; ++i) {
        TTXLogFont underlined = fonts_[runs_[i].font];
        underlined.lfUnderline = 1;
        runs_[i].colour = kTXLinkColour;
        runs_[i].font = AddOrFindFont(underlined);
        runs_[i].field = currentField_;
        runs_[i].fieldFlag = kTXFieldRunFlag;
    }
    if (const uint16_t number = EndField())
        AddField(number, kTXHyperlink, address);
}

void TTXTextBlock::NewParagraph()
{
    AddText(std::string_view(&kTXParagraphEnd, 1));
    AddParagraph(false);
}

size_t TTXTextBlock::AddOrFindFormat(const TTXParagraph& format)
{
    return formats_.AddOrFind(format);
}

void TTXTextBlock::AddParagraph(bool last)
{
    TTXPgBlock paragraph;
    paragraph.wPgNum = static_cast<uint16_t>(AddOrFindFormat(paragraph_) + 1);
    paragraph.wPgStart = paragraphs_.empty() ? 1 : static_cast<uint16_t>(paragraphs_.back().wPgStop + 1);
    const bool endsWithBreak = !text_.empty() && text_.back() == kTXParagraphEnd;
    paragraph.wPgStop = static_cast<uint16_t>(endsWithBreak && !last ? text_.size() : text_.size() + 1);
    paragraphs_.push_back(paragraph);
}

void TTXTextBlock::AddImage(std::string_view path, std::string_view type, int width, int height, std::string data)
{
    const std::string_view trimmed = Trim(path);
    if (trimmed.empty() && data.empty())
        return;
    AddText(std::string_view(&kTXPicture, 1));
    images_.push_back({std::string(trimmed), std::string(type), ClampWord(width), ClampWord(height), std::move(data)});
}

void TTXTextBlock::BeginField()
{
    currentField_ = static_cast<uint16_t>(committedFields_ + 1);
    fieldStart_ = text_.size() + 1;
}

uint16_t TTXTextBlock::EndField()
{
    const uint16_t number = currentField_;
    currentField_ = 0;
    if (number == 0 || text_.size() < fieldStart_)
        return 0;
    ++committedFields_;
    return number;
}

void TTXTextBlock::AddField(uint16_t number, uint16_t type, std::string_view name)
{
    if (number != 0)
        fields_.push_back({number, type, std::string(name)});
}

int TTXTextBlock::RunIndexAt(size_t position) const
{
    if (runs_.empty() || position < 1 || position > text_.size())
        return -1;
    const auto after = std::ranges::upper_bound(runs_, position, {}, [](const TRun& run) { return size_t{run.start}; });
    if (after == runs_.begin())
        return -1;
    const auto found = std::prev(after);
    return position < size_t{found->start} + found->length ? static_cast<int>(found - runs_.begin()) : -1;
}

size_t TTXTextBlock::AddOrFindFont(const TTXLogFont& font)
{
    return fonts_.AddOrFind(font);
}

std::unique_ptr<TTXTextBlock> TTXTextBlock::Continuation()
{
    // Field numbers go on across blocks; they start again long before the 16-bit number could overflow, since a
    // field is found in the block that holds it.
    constexpr uint16_t kRestartFields = 0x7FFF;
    auto next = std::make_unique<TTXTextBlock>();
    next->font_ = font_;
    next->paragraph_ = paragraph_;
    next->committedFields_ = committedFields_ > kRestartFields ? 0 : committedFields_;
    return next;
}

size_t TTXTextBlock::ImagesSize() const
{
    size_t size = 0;
    for (const TImage& image : images_)
        size += kTXObjectHeaderSize + kTXImageInfoSize + image.path.size() + 1 + FilterNameForType(image.type).size() +
                1 + image.data.size();
    return size;
}

size_t TTXTextBlock::FieldsSize() const
{
    size_t size = 0;
    for (const TQLField& field : fields_)
        size += kTXFieldRecordSize + 4 + field.name.size() + 1;
    return size;
}

void TTXTextBlock::Write(std::string& out) const
{
    std::vector<TTXFontBlock> records;
    TTXRecordSet<TTXLogFont> used;
    const TRun* previous = nullptr;
    for (const TRun& run : runs_) {
        if (previous && previous->SameLook(run)) {
            records.back().length = static_cast<uint16_t>(records.back().length + run.length);
            continue;
        }
        previous = &run;
        const size_t font = used.AddOrFind(fonts_[run.font]);
        records.push_back({static_cast<uint16_t>(font + 1), run.start, run.length, run.baseline, run.colour, run.field,
                           run.field != 0 ? kTXWrittenFieldFlag : uint8_t{0}, run.extra, run.background});
    }
    Require(text_.size() <= kTXMaxText && records.size() <= 0xFFFF && paragraphs_.size() <= 0xFFFF &&
                images_.size() <= 0xFFFF && fields_.size() <= 0xFFFF,
            "tlen");

    const uint32_t length = static_cast<uint32_t>(text_.size());
    AppendLittle(out, length);
    out.append(text_);
    out += '\0';
    TTXBlockHeader header;
    header.wFontBlocks = static_cast<uint16_t>(records.size());
    header.wLogFonts = static_cast<uint16_t>(used.size());
    header.wPgBlocks = static_cast<uint16_t>(paragraphs_.size());
    header.wParagraphs = static_cast<uint16_t>(formats_.size());
    header.images = static_cast<uint16_t>(images_.size());
    header.fields = static_cast<uint16_t>(fields_.size());
    header.size = static_cast<uint32_t>(18 + kTXFontBlockSize * records.size() + kTXLogFontSize * used.size() +
                                        kTXPgBlockSize * paragraphs_.size() + kTXParagraphSize * formats_.size() +
                                        ImagesSize() + FieldsSize());
    header.Encode(out);

    Require(header.wFontBlocks != 0, "tb.wFontBlocks");
    Require(header.wLogFonts != 0, "tb.wLogFonts");
    Require(header.wPgBlocks != 0, "tb.wPgBlocks");
    Require(header.wParagraphs != 0, "tb.wParagraphs");
    for (const TTXFontBlock& record : records) {
        Require(record.wFntNum > 0, "f->wFntNum > 0");
        Require(record.wFntNum <= header.wLogFonts, "f->wFntNum <= tb.wLogFonts");
        record.Encode(out);
    }
    for (const TTXLogFont& font : used.Records())
        font.Encode(out);
    for (const TTXPgBlock& paragraph : paragraphs_) {
        Require(paragraph.wPgNum > 0, "pg->wPgNum > 0");
        Require(paragraph.wPgNum <= header.wParagraphs, "pg->wPgNum <= tb.wParagraphs");
        Require(paragraph.wPgStart > 0, "pg->wPgStart > 0");
        Require(paragraph.wPgStop <= length + 1, "pg->wPgStop <= tlen + 1");
        paragraph.Encode(out);
    }
    for (TTXParagraph format : formats_.Records()) {
        Require(format.wLSpace == 100, "p->wLSpace == 100");
        format.SetStandardTabs();
        format.Encode(out);
    }
    WriteImages(out);
    WriteFields(out);
}

void TTXTextBlock::WriteImages(std::string& out) const
{
    for (const TImage& image : images_) {
        auto [width, height] = image.width < 1 || image.height < 1 ? MeasurePicture(image)
                                                                   : std::pair<int, int>{image.width, image.height};
        const uint16_t twipsWide = ClampWord(PixelsToTwips(width));
        const uint16_t twipsHigh = ClampWord(PixelsToTwips(height));
        const std::string filter = FilterNameForType(image.type);
        const uint32_t count =
            static_cast<uint32_t>(kTXImageInfoSize + image.path.size() + 1 + filter.size() + 1 + image.data.size());
        AppendLittle(out, uint32_t{0});
        for (const uint16_t value :
             {uint16_t{kTXObjectPicture}, uint16_t{100}, uint16_t{100}, twipsWide, twipsHigh, uint16_t{0}})
            AppendLittle(out, value);
        AppendLittle(out, count);
        AppendLittle(out, uint16_t{0});
        AppendLittle(out, uint16_t{120});
        AppendLittle(out, count);
        for (const uint16_t value :
             {uint16_t{0}, uint16_t{0}, twipsWide, twipsHigh, ClampWord(image.path.size()), ClampWord(filter.size())})
            AppendLittle(out, value);
        std::string type = image.type.substr(0, 3);
        type.resize(4, '\0');
        out += type;
        out.append(image.path).append(1, '\0').append(filter).append(1, '\0').append(image.data);
    }
}

void TTXTextBlock::WriteFields(std::string& out) const
{
    for (const TQLField& field : fields_) {
        AppendLittle(out, field.number);
        out.append(8, '\0');
        AppendLittle(out, static_cast<uint32_t>(4 + field.name.size() + 1));
        AppendLittle(out, kFieldStartMark);
        AppendLittle(out, field.type);
        out.append(field.name).append(1, '\0');
    }
}

TTXDoc::TTXDoc()
{
    blocks_.push_back(std::make_unique<TTXTextBlock>());
}

void TTXDoc::StartBlock()
{
    splitPending_ = false;
    const bool fieldOpen = Current().HasOpenField();
    if (fieldOpen)
        if (const uint16_t number = Current().EndField())
            Current().AddField(number, openType_, openName_);
    blocks_.push_back(Current().Continuation());
    if (fieldOpen)
        Current().BeginField();
}

void TTXDoc::MakeRoom(size_t bytes)
{
    if (splitPending_)
        StartBlock();
    if (Current().Text().size() + bytes > kMaxBlockText) {
        Current().AddParagraph(true);
        StartBlock();
    }
}

void TTXDoc::AddText(std::string_view text)
{
    while (!text.empty()) {
        if (splitPending_)
            StartBlock();
        const std::string_view piece = CutToBytes(text, kMaxBlockText - Current().Text().size());
        Current().AddText(piece);
        text.remove_prefix(piece.size());
        if (!text.empty()) {
            Current().AddParagraph(true);
            splitPending_ = true;
        }
    }
}

void TTXDoc::NewParagraph()
{
    if (splitPending_)
        StartBlock();
    if (Current().Text().size() > kBlockSplit) {
        Current().AddParagraph(true);
        splitPending_ = true;
    } else {
        Current().NewParagraph();
    }
}

void TTXDoc::AddImage(std::string_view path, std::string_view type, int width, int height, std::string data)
{
    MakeRoom(1);
    Current().AddImage(path, type, width, height, std::move(data));
}

void TTXDoc::BeginField(uint16_t type, std::string_view name)
{
    openType_ = type;
    openName_ = name;
    Current().BeginField();
}

uint16_t TTXDoc::EndField()
{
    openType_ = 0;
    openName_.clear();
    return Current().EndField();
}

void TTXDoc::CloseDocument()
{
    if (!splitPending_)
        Current().AddParagraph(true);
}

bool TTXDoc::HasText() const
{
    // Blanks and breaks alone are no text.
    return std::ranges::any_of(
        blocks_, [](const auto& block) { return block->Text().find_first_not_of(" \t\n\v") != std::string::npos; });
}

size_t TTXDoc::Write(std::string& out) const
{
    Require(blocks_.size() <= 0xFFFF, "tb");
    AppendLittle(out, kTXIdentifier);
    AppendLittle(out, static_cast<uint16_t>(blocks_.size()));
    AppendLittle(out, static_cast<uint32_t>(kTXDocHeaderSize));
    AppendLittle(out, uint16_t{0});
    AppendLittle(out, uint32_t{0});
    for (const auto& block : blocks_)
        block->Write(out);
    return blocks_.size();
}

size_t TTXDoc::SizeEstimate() const
{
    std::string block;
    blocks_.front()->Write(block);
    return kTXDocHeaderSize + block.size();
}

} // namespace quillet
