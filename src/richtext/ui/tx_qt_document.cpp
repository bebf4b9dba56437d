/*
 * Converts between the stored form of a rich text document and the text that Qt edits. Loading
 * decodes the bytes into blocks, and TLoader inserts them at a cursor as pieces of equal look;
 * saving walks the Qt paragraphs and their fragments, and TWriter builds the stored form again.
 * Pictures and fields live outside the text: a picture is known by its image name in the picture
 * store, a field by an id kept as a character property. Saving looks both up again, so it needs
 * the same store and table that loading filled. Lengths are twips in the stored form and pixels in
 * Qt.
 */
#include "richtext/ui/tx_qt_document.h"

#include "platform/file.h"
#include "platform/qt_text.h"
#include "richtext/tx_document.h"
#include "richtext/tx_externals.h"
#include "richtext/tx_format.h"
#include "richtext/tx_reader.h"
#include "services/ui/icons.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <system_error>

namespace quillet {
namespace {

// Add puts this prefix before a number to name a picture, and IsPictureName recognises the name by
// it. The name also serves as the resource URL in the text document.
constexpr char kPictureScheme[] = "quillet-picture:";
constexpr int kPlaceholderSide = 48;
constexpr int kMaxPlaceholderSide = 400;
// The weight from which a loaded font counts as bold; anything lighter becomes normal, as Qt is
// given just these two weights.
constexpr int kBoldWeight = 700;
/// The two rule words of a paragraph that is a horizontal rule.
constexpr uint16_t kRuleWord = 68;
constexpr uint16_t kRuleWord2 = 10;
constexpr double kTwipsPerPoint = 20.0;
constexpr int kFullLineSpacing = 100;

// Red is in the lowest byte and blue in the third: 0x0000FF gives pure red, 0xFF0000 pure blue.
// The top byte is ignored.
QColor FromColourRef(uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// The reverse of FromColourRef. Transparency is dropped, and the top byte stays zero.
uint32_t ToColourRef(const QColor& colour)
{
    return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
           static_cast<uint32_t>(colour.blue()) << 16;
}

Qt::Alignment AlignmentOf(uint16_t alignment)
{
    switch (alignment) {
    case kTXAlignRight: return Qt::AlignRight;
    case kTXAlignCentre: return Qt::AlignHCenter;
    case kTXAlignJustify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

// Tests single flags because a Qt alignment can also carry vertical bits, which would defeat a
// plain comparison. Without one of these three flags the paragraph is left aligned.
uint16_t AlignmentWord(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return kTXAlignRight;
    if (alignment & Qt::AlignHCenter)
        return kTXAlignCentre;
    if (alignment & Qt::AlignJustify)
        return kTXAlignJustify;
    return kTXAlignLeft;
}

QTextBlockFormat BlockFormatOf(const TTXParagraph& paragraph)
{
    QTextBlockFormat format;
    format.setAlignment(AlignmentOf(paragraph.alignment));
    format.setLeftMargin(PixelsOfTwips(paragraph.leftIndent));
    format.setRightMargin(PixelsOfTwips(paragraph.rightIndent));
    format.setTextIndent(PixelsOfTwips(paragraph.firstIndent));
    // Full spacing, and a zero, leave the line height unset, so Qt uses its normal height.
    // ApplyBlockFormat then writes such a paragraph with 100.
    if (paragraph.wLSpace != kFullLineSpacing && paragraph.wLSpace > 0)
        format.setLineHeight(paragraph.wLSpace, QTextBlockFormat::ProportionalHeight);
    // Any nonzero rule word draws a line over the full width. Saving goes by the presence of this
    // property and not its value, so it must not be set on an ordinary paragraph.
    if (paragraph.rule != 0)
        format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                           QTextLength(QTextLength::PercentageLength, 100));
    return format;
}

QTextBlockFormat RuleFormat()
{
    QTextBlockFormat format;
    format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    return format;
}

QTextCharFormat CharFormatOf(const TTXFontBlock& run, const TTXLogFont& font)
{
    QTextCharFormat format;
    const std::string face = font.FaceName();
    if (!face.empty())
        format.setFontFamilies({ToQ(face)});
    // The height is in twips and its sign does not matter: 240 and -240 both give 12 points. Zero
    // leaves the size unset, so the document's default font supplies it.
    if (font.lfHeight != 0)
        format.setFontPointSize(std::abs(font.lfHeight) / kTwipsPerPoint);
    format.setFontWeight(font.lfWeight >= kBoldWeight ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.lfItalic != 0);
    format.setFontUnderline(font.lfUnderline != 0);
    format.setFontStrikeOut(font.lfStrikeOut != 0);
    // A default colour is left unset rather than turned into a fixed one: the text then follows
    // the palette, and ApplyCharFormat finds no brush and writes the default again.
    if (run.colour != kTXDefaultColour)
        format.setForeground(FromColourRef(run.colour));
    if (run.background != kTXDefaultColour)
        format.setBackground(FromColourRef(run.background));
    // Just the sign of the baseline is used; how far the text is raised or lowered is not carried
    // into Qt.
    if (run.baseline > 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (run.baseline < 0)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return format;
}

/// Puts the blocks of a decoded document into the text document, one run of equal look at a time.
class TLoader {
public:
    // Keeps references to all three arguments, so they must outlive the loader. One loader serves
    // all blocks of a document, because the character format and the waiting pictures carry over
    // from block to block.
    TLoader(QTextCursor& cursor, TTXPictureStore& pictures, TTXFieldTable& fields)
        : cursor_(cursor), pictures_(pictures), fields_(fields)
    {
    }

    // Walks the text in pieces that lie within one run and one paragraph. Offset l counts from 0,
    // while run and paragraph positions count from 1, hence the many l + 1 and - 1. The indices
    // for paragraph and run just move forward, which relies on both lists being in text order.
    void Load(const TTXDecodedBlock& block, bool last)
    {
        // Field numbers are local to the block, while table ids serve the whole document. This map
        // translates between them, so equal numbers in two blocks do not meet.
        std::map<uint16_t, int> fieldIds;
        for (const TTXDecodedField& field : block.fields)
            fieldIds[field.number] = fields_.Add(field.type, field.name);
        for (const TTXDecodedImage& image : block.images) {
            // The first entry without bytes ends the list; entries after it are not queued.
            if (image.byteCount == 0)
                break;
            images_.push_back(&image);
        }
        const std::string_view text = block.text;
        size_t paragraph = 0;
        // No paragraph has this index, so the first one, index 0, also gets its format applied.
        size_t started = SIZE_MAX;
        size_t run = 0;
        for (size_t l = 0; l < text.size();) {
            // wPgStop is the last character that belongs to the paragraph: with a stop of 5, l = 4
            // is still inside and l = 5 moves on.
            while (paragraph < block.paragraphs.size() && block.paragraphs[paragraph].wPgStop < l + 1)
                ++paragraph;
            // A paragraph may be cut into several pieces by its runs; its format is set just once,
            // before its first piece.
            if (paragraph < block.paragraphs.size() && paragraph != started &&
                block.paragraphs[paragraph].wPgStart <= l + 1) {
                started = paragraph;
                cursor_.setBlockFormat(BlockFormatOf(block.FormatOf(block.paragraphs[paragraph])));
            }
            // Passes over runs that ended before this character. A run with start 1 and length 5
            // covers offsets 0 to 4, so at l = 5 the sum 6 <= 6 skips it. Runs of length zero at
            // or before this point are skipped too.
            while (run < block.runs.size() && size_t{block.runs[run].start} + block.runs[run].length <= l + 1)
                ++run;
            size_t end = text.size();
            if (run < block.runs.size()) {
                const TTXFontBlock& current = block.runs[run];
                if (current.start <= l + 1) {
                    format_ = CharFormatOf(current, block.FontOf(current));
                    ApplyField(current.field, fieldIds);
                    // The standard blue of links shows in the palette's link colour, readable on dark too.
                    if (current.field != 0 && current.colour == kTXLinkColour) {
                        format_.setForeground(QGuiApplication::palette().color(QPalette::Link));
                        // Remembers the stored colour, since the foreground now holds a palette
                        // colour. ApplyCharFormat writes this number back, so a saved document
                        // does not depend on the palette in use.
                        format_.setProperty(kStoredColourProperty, static_cast<qlonglong>(kTXLinkColour));
                    }
                    end = std::min(end, size_t{current.start} - 1 + current.length);
                } else {
                    // Text before the next run forms a piece of its own and keeps the format that
                    // was set last.
                    end = std::min(end, size_t{current.start} - 1);
                }
            }
            // Cuts the piece where the next paragraph starts. The max with l + 1 keeps at least
            // one character in the piece, so the loop moves on even when that start lies at or
            // before l.
            if (paragraph + 1 < block.paragraphs.size())
                end = std::min(end, std::max(l + 1, size_t{block.paragraphs[paragraph + 1].wPgStart} - 1));
            InsertPiece(text.substr(l, end - l));
            l = end;
        }
        // A paragraph that ends with its block ends in the text too.
        if (!last && !text.empty() && text.back() != kTXParagraphEnd)
            cursor_.insertBlock();
    }

private:
    // Adds the link or anchor to the format just made for the run. Number 0 means no field, and a
    // number that the block does not list leaves plain text.
    void ApplyField(uint16_t number, const std::map<uint16_t, int>& fieldIds)
    {
        const auto found = fieldIds.find(number);
        if (number == 0 || found == fieldIds.end())
            return;
        const TTXFieldTable::TField* field = fields_.Find(found->second);
        format_.setAnchor(true);
        // This id, not the target or name, is what TWriter reads when saving. Two neighbouring
        // links to the same target therefore stay two links.
        format_.setProperty(kFieldIdProperty, found->second);
        if (field->kind == kTXAnchor)
            format_.setAnchorNames({ToQ(field->text)});
        else
            format_.setAnchorHref(ToQ(field->text));
    }

    // Inserts the text between control characters and carries out each control character on its
    // own. Unlisted ones become a space, so a character still stands in their place.
    void InsertPiece(std::string_view piece)
    {
        size_t from = 0;
        for (size_t i = 0; i < piece.size(); ++i) {
            const char c = piece[i];
            // The cast matters where char is signed: the bytes of a non-ASCII letter, 0xC3 for
            // instance, would be negative there and be taken for control characters.
            if (static_cast<unsigned char>(c) >= ' ' || c == kTXTab)
                continue;
            Insert(piece.substr(from, i - from));
            from = i + 1;
            switch (c) {
            case kTXParagraphEnd: cursor_.insertBlock(); break;
            case kTXLineBreak: cursor_.insertText(QString(QChar::LineSeparator), format_); break;
            case kTXRule: InsertRule(); break;
            case kTXPicture: InsertPicture(); break;
            default: cursor_.insertText(" ", format_);
            }
        }
        Insert(piece.substr(from));
    }

    void Insert(std::string_view text)
    {
        if (!text.empty())
            cursor_.insertText(ToQ(text), format_);
    }

    void InsertRule()
    {
        // Read before the rule is inserted, because the cursor then stands in the rule's block.
        // The text after the rule goes on in a third block with this format.
        const QTextBlockFormat before = cursor_.blockFormat();
        cursor_.insertBlock(RuleFormat());
        cursor_.insertBlock(before);
    }

    void InsertPicture()
    {
        if (images_.empty())
            return;
        // Picture characters carry no number, so they take the queued images in order. The entry
        // is removed even when it turns out to have neither data nor path, or each later character
        // would get the wrong picture.
        const TTXDecodedImage& image = *images_.front();
        images_.pop_front();
        TTXPicture picture;
        picture.width = TwipsToPixels(image.width);
        picture.height = TwipsToPixels(image.height);
        image.GetPictureSource(picture.type, picture.data, picture.path);
        if (picture.data.empty() && picture.path.empty())
            return;
        QTextImageFormat format;
        // Takes over the look and the field of the run, so a picture inside a link remains part of
        // that link when saved.
        format.merge(format_);
        const QString name = pictures_.Add(picture);
        // Registers the image under its name, which lets the layout draw it without asking for it
        // elsewhere.
        cursor_.document()->addResource(QTextDocument::ImageResource, QUrl(name), pictures_.Image(name));
        format.setName(name);
        const QImage shown = pictures_.Image(name);
        // A stored size of zero means the image's own size, or that of the placeholder when the
        // picture could not be decoded.
        format.setWidth(picture.width > 0 ? picture.width : shown.width());
        format.setHeight(picture.height > 0 ? picture.height : shown.height());
        cursor_.insertImage(format);
    }

    QTextCursor& cursor_;
    TTXPictureStore& pictures_;
    TTXFieldTable& fields_;
    QTextCharFormat format_;
    std::deque<const TTXDecodedImage*> images_;
};

/// Writes the look of the characters into the block being built.
void ApplyCharFormat(TParser_TX& writer, const QTextCharFormat& format, const QFont& base)
{
    // Fills in what the fragment leaves unset from the base font, since the stored form wants a
    // complete font for each run.
    const QFont font = format.font().resolve(base);
    TTXTextBlock& block = writer.Block();
    block.SetFaceName(FromQ(font.family()));
    // pointSizeF is -1 for a font sized in pixels; the base size is used then. The result is
    // rounded to whole points, so 10.5 is written as 11.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : base.pointSizeF();
    block.SetSize(static_cast<int>(std::lround(points)));
    block.SetBold(font.weight() >= QFont::DemiBold);
    block.SetItalic(font.italic());
    block.SetUnderline(font.underline());
    block.SetStrikeOut(font.strikeOut());
    // -1 stands for no remembered colour, because 0 is a valid one: black.
    const qlonglong stored =
        format.hasProperty(kStoredColourProperty) ? format.property(kStoredColourProperty).toLongLong() : -1;
    if (stored >= 0)
        block.SetColour(static_cast<uint32_t>(stored));
    else
        block.SetColour(format.foreground().style() == Qt::NoBrush ? kTXDefaultColour
                                                                   : ToColourRef(format.foreground().color()));
    block.SetBackground(format.background().style() == Qt::NoBrush ? kTXDefaultColour
                                                                   : ToColourRef(format.background().color()));
    block.SetSuperscript(format.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        block.SetSubscript(true);
}

void ApplyBlockFormat(TTXTextBlock& block, const QTextBlockFormat& format)
{
    TTXParagraph& paragraph = block.Paragraph();
    paragraph.alignment = AlignmentWord(format.alignment());
    paragraph.leftIndent = ClampTwips(TwipsOfPixels(format.leftMargin()));
    paragraph.rightIndent = ClampTwips(TwipsOfPixels(format.rightMargin()));
    paragraph.firstIndent = ClampTwips(TwipsOfPixels(format.textIndent()));
    // Other kinds of line height have no counterpart here and are written as 100. The clamp runs
    // before the cast, so the value fits the 16-bit word.
    paragraph.wLSpace = format.lineHeightType() == QTextBlockFormat::ProportionalHeight
                            ? static_cast<uint16_t>(std::clamp(format.lineHeight(), 1.0, 1000.0))
                            : kFullLineSpacing;
    const bool rule = format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    block.SetRule(rule ? kRuleWord : 0, rule ? kRuleWord2 : 0);
}

/// Builds the native document from fragments, opening and closing fields as their ids change.
class TWriter {
public:
    TWriter(const TTXPictureStore& pictures, const TTXFieldTable& fields, const QFont& base)
        : writer_(externals_), pictures_(pictures), fields_(fields), base_(base)
    {
    }

    // The paragraph break is written in front of each paragraph but the first, so the document
    // gets none after its last. An open field is not closed here and may run on across paragraphs.
    void StartParagraph(const QTextBlockFormat& format, bool first)
    {
        if (!first)
            writer_.NewParagraph();
        ApplyBlockFormat(writer_.Block(), format);
    }

    void AddFragment(const QTextCharFormat& format, const QString& text)
    {
        // A missing property reads as 0, which closes the open field. This comes before any text
        // or picture is added, so the content lands inside the right field.
        SetField(format.property(kFieldIdProperty).toInt());
        ApplyCharFormat(writer_, format, base_);
        if (format.isImageFormat()) {
            // Qt joins neighbouring characters of equal format into one fragment, so the same
            // picture twice in a row arrives as one fragment of two characters.
            for (qsizetype i = 0; i < text.size(); ++i)
                AddPicture(format.toImageFormat());
            return;
        }
        if (format.objectType() == kEmbeddedWindowObject)
            return;
        std::string bytes = FromQ(text);
        std::string out;
        out.reserve(bytes.size());
        for (size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (bytes.compare(i, 3, "\xE2\x80\xA8") == 0) { // the line separator
                out += kTXLineBreak;
                // Together with the loop's own step this passes the three bytes of the character;
                // the next branch does the same.
                i += 2;
            } else if (bytes.compare(i, 3, "\xEF\xBF\xBC") == 0) { // an object without a kind of its own
                i += 2;
            } else {
                // A raw control character would be read back as a paragraph end, a picture or
                // another mark, so all but the tab become spaces.
                out += static_cast<unsigned char>(c) < ' ' && c != kTXTab ? ' ' : c;
            }
        }
        writer_.Document().AddText(out);
    }

    std::string Finish()
    {
        SetField(0);
        return FinishConversion(writer_);
    }

private:
    // Closes the open field before opening the next, so fields never nest. An id that the table
    // does not know counts as no field, and its text is written plain.
    void SetField(int id)
    {
        if (id == field_)
            return;
        if (field_ != 0)
            writer_.EndLink();
        field_ = 0;
        const TTXFieldTable::TField* field = id != 0 ? fields_.Find(id) : nullptr;
        if (!field)
            return;
        field_ = id;
        if (field->kind == kTXAnchor)
            writer_.BeginAnchor(field->text);
        else
            writer_.BeginLink(field->text);
    }

    void AddPicture(const QTextImageFormat& format)
    {
        const TTXPicture* picture = pictures_.Find(format.name());
        if (!picture)
            return;
        // The size in the text wins over the one in the store, so a picture resized in the text is
        // saved as shown.
        const int width = format.width() > 0 ? static_cast<int>(format.width()) : picture->width;
        const int height = format.height() > 0 ? static_cast<int>(format.height()) : picture->height;
        writer_.Document().AddImage(picture->path, picture->type, width, height,
                                    picture->IsInline() ? picture->data : std::string());
    }

    // Must stay declared before writer_, which is constructed from it.
    TTXDocExternals externals_;
    TParser_TX writer_;
    const TTXPictureStore& pictures_;
    const TTXFieldTable& fields_;
    QFont base_;
    int field_ = 0;
};

} // namespace

// Qt lengths are taken at 96 pixels to the inch, and an inch has 1440 twips, so one pixel is 15
// twips: 720 twips give 48 pixels.
double PixelsOfTwips(int twips)
{
    return twips * 96.0 / 1440.0;
}

int TwipsOfPixels(double pixels)
{
    return static_cast<int>(std::lround(pixels * 1440.0 / 96.0));
}

// Returns the picture's own bytes, or else those of its file. Every failure gives an empty string,
// and that is what the callers below test for.
std::string PictureBytes(const TTXPicture& picture)
{
    if (!picture.data.empty() || picture.path.empty())
        return picture.data;
    // Only a local file is read, and only one that can be read at once: never a device, a pipe or the network.
    std::error_code error;
    const Path path(picture.path);
    if (!path.is_absolute() || !std::filesystem::is_regular_file(path, error))
        return {};
    const auto size = std::filesystem::file_size(path, error);
    // The size is checked before reading, so a huge file is not loaded into memory first.
    if (error || size > static_cast<uintmax_t>(kMaxPictureFileSize))
        return {};
    try {
        return ReadFile(path);
    } catch (const std::exception&) {
        return {};
    }
}

bool SavePictureTo(const TTXPicture& picture, const Path& file)
{
    const std::string bytes = PictureBytes(picture);
    // Stops before the target is touched, so a picture without bytes does not replace an existing
    // file with an empty one.
    if (bytes.empty())
        return false;
    try {
        ReplaceFile(file, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool MakePictureInline(TTXPicture& picture)
{
    if (picture.IsInline())
        return true;
    // The bytes are fetched before anything changes; on failure the picture still has its path and
    // can be tried again.
    std::string bytes = PictureBytes(picture);
    if (bytes.empty())
        return false;
    picture.data = std::move(bytes);
    picture.path.clear();
    return true;
}

QImage DecodePicture(const TTXPicture& picture)
{
    const std::string bytes = PictureBytes(picture);
    if (bytes.empty())
        return {};
    // The buffer reads from this array without a copy of its own, so the array has to outlive both
    // buffer and reader.
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, picture.type.empty() ? QByteArray() : QByteArray(picture.type.c_str()));
    // The format is decided by the bytes themselves, so a wrong type stored with the picture does
    // not keep it from being read.
    reader.setDecideFormatFromContent(true);
    // Many formats give their size in the header, so an oversized picture is refused before its
    // pixels are decoded. Where the size is not known beforehand, the check after reading catches
    // it.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide))
        return {};
    QImage image = reader.read();
    if (image.isNull() || image.width() > kMaxPictureSide || image.height() > kMaxPictureSide)
        return {};
    return image;
}

QImage PicturePlaceholder(int width, int height)
{
    // Each side is judged alone, and one that is unset or above the limit gets the standard
    // length: 600 by 100 becomes 48 by 100.
    const auto side = [](int value) { return value > 0 && value <= kMaxPlaceholderSide ? value : kPlaceholderSide; };
    QImage image(side(width), side(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // One pixel smaller on the right and bottom, as a one-pixel pen would otherwise draw those
    // edges outside the image.
    const QRect frame = image.rect().adjusted(0, 0, -1, -1);
    painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DashLine));
    painter.drawRect(frame);
    // Leaves room for the frame around the icon. With a side of 4 pixels or less nothing remains,
    // and a cross is drawn instead.
    const int iconSide = std::min({32, image.width() - 4, image.height() - 4});
    const QIcon icon = GetIcon("image-missing");
    if (!icon.isNull() && iconSide > 0)
        icon.paint(&painter, QRect(frame.center() - QPoint(iconSide / 2, iconSide / 2), QSize(iconSide, iconSide)));
    else {
        painter.drawLine(frame.topLeft(), frame.bottomRight());
        painter.drawLine(frame.topRight(), frame.bottomLeft());
    }
    return image;
}

QString TTXPictureStore::Add(TTXPicture picture)
{
    QString name = QString(kPictureScheme) + QString::number(next_++);
    pictures_.emplace(name, std::move(picture));
    return name;
}

const TTXPicture* TTXPictureStore::Find(const QString& name) const
{
    const auto found = pictures_.find(name);
    return found == pictures_.end() ? nullptr : &found->second;
}

TTXPicture* TTXPictureStore::Find(const QString& name)
{
    const auto found = pictures_.find(name);
    return found == pictures_.end() ? nullptr : &found->second;
}

// Gives an image in every case: a placeholder of standard size for an unknown name, and one in the
// picture's own size, within the limit, when it cannot be decoded.
QImage TTXPictureStore::Image(const QString& name) const
{
    const TTXPicture* picture = Find(name);
    if (!picture)
        return PicturePlaceholder(0, 0);
    QImage image = DecodePicture(*picture);
    return image.isNull() ? PicturePlaceholder(picture->width, picture->height) : image;
}

// Looks at the prefix alone; whether the store holds such a picture is for Find to tell.
bool TTXPictureStore::IsPictureName(const QString& name)
{
    return name.startsWith(kPictureScheme);
}

// Every call takes a new id, even for a text that is already in the table, which keeps equal
// fields apart.
int TTXFieldTable::Add(uint16_t kind, std::string_view text)
{
    const int id = next_++;
    Set(id, kind, text);
    return id;
}

const TTXFieldTable::TField* TTXFieldTable::Find(int id) const
{
    const auto found = fields_.find(id);
    return found == fields_.end() ? nullptr : &found->second;
}

bool InsertTXDocument(QTextCursor& cursor, std::string_view document, TTXPictureStore& pictures, TTXFieldTable& fields)
{
    const TTXDecodedDocument decoded = DecodeTXDocument(document);
    // Nothing has been inserted at this point, so the text is unchanged when the result is false.
    if (decoded.blocks.empty())
        return false;
    // The edit block makes the whole insertion one step for undo. The loader keeps pointers into
    // decoded, which therefore has to live until the last block is loaded.
    cursor.beginEditBlock();
    TLoader loader(cursor, pictures, fields);
    for (size_t i = 0; i < decoded.blocks.size(); ++i)
        loader.Load(decoded.blocks[i], i + 1 == decoded.blocks.size());
    cursor.endEditBlock();
    return true;
}

std::string WriteTXDocument(const QTextDocument& document, int from, int to, const TTXPictureStore& pictures,
                            const TTXFieldTable& fields)
{
    // A negative end means the whole document. Qt counts a separator after the last paragraph too,
    // so "abc" has a count of 4 and ends at 3.
    const int end = to < 0 ? document.characterCount() - 1 : to;
    TWriter writer(pictures, fields, document.defaultFont());
    bool first = true;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= end;
         block = block.next()) {
        // With the paragraphs "ab" and "cd", a selection from 0 to 3 ends right where "cd" begins,
        // and no empty paragraph is written for it. When the whole document is written, an empty
        // last paragraph starts at end as well but is kept, hence the test of to.
        if (!first && block.position() == end && to >= 0)
            break; // the selection stops before this paragraph
        writer.StartParagraph(block.blockFormat(), first);
        first = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Cuts the fragment to the range: one at 10 with length 5, in a range from 12 to 14,
            // yields two characters from its offset 2.
            const int start = std::max(fragment.position(), from);
            const int stop = std::min(fragment.position() + fragment.length(), end);
            if (start < stop)
                writer.AddFragment(fragment.charFormat(),
                                   fragment.text().mid(start - fragment.position(), stop - start));
        }
    }
    return writer.Finish();
}

} // namespace quillet
