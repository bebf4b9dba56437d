// Turning a received raw message into a stored message.

#include "store/mime_to_message.h"

#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "platform/text.h"
#include "richtext/etf_reader.h"
#include "richtext/html_reader.h"
#include "richtext/tx_format.h"
#include "richtext/tx_rtf.h"
#include "store/data4mess.h"
#include "store/encrypted_body.h"
#include "store/message_to_mime.h"
#include "store/quil_message.h"

#include <filesystem>

namespace quillet {
namespace {

constexpr uint64_t kPieceBytes = 4096;
constexpr int16_t kEncryptionMethodCipher = 1;
constexpr std::string_view kImportInField = "_ImportIn";

enum class PartKind { Tx, Rtf, Html, Enriched, VCard, Plain, Attachment };

/// What a leaf part is to the message. A part sent as an attachment, and an enclosed message, stay whole.
PartKind KindOf(const TMimeObject& part)
{
    // Tested before the text kinds, so that an attached HTML file stays an attachment and does not
    // become the body.
    if (part.IsAttachment() || part.IsType("message"))
        return PartKind::Attachment;
    if (part.IsType("application", "x-tx"))
        return PartKind::Tx;
    if (part.IsType("application", "rtf") || part.IsType("text", "rtf"))
        return PartKind::Rtf;
    if (part.IsType("text", "html"))
        return PartKind::Html;
    if (part.IsType("text", "enriched"))
        return PartKind::Enriched;
    if (part.IsType("text", "x-vcard") || part.IsType("text", "vcard"))
        return PartKind::VCard;
    if (part.IsText() || part.IsType("application", "pgp"))
        return PartKind::Plain;
    return PartKind::Attachment;
}

/// An encrypted pair is one leaf; any other multipart, an encrypted one of another shape included, is walked into so
/// that none of its content is lost.
bool IsWalkedInto(const TMimeObject& part)
{
    return part.IsMultipart() && (!part.IsLeaf() || part.GetCount() != 2);
}

// Visits depth first, in the order of the parts. A multipart without parts gives no visit, and a
// multipart that is visited has exactly two parts.
template <typename Visit>
void ForEachLeaf(TMimeObject& part, const Visit& visit)
{
    if (IsWalkedInto(part)) {
        for (size_t at = 0; at < part.GetCount(); ++at)
            ForEachLeaf(part.GetPart(at), visit);
    } else {
        visit(part);
    }
}

// The encrypted pair reaches visitors as a leaf too and is ruled out here.
bool IsAttachmentPart(const TMimeObject& part)
{
    return !part.IsMultipart() && KindOf(part) == PartKind::Attachment;
}

/// Whether a file lies in the download directory, where received content alone is saved.
bool IsInDownloadDirectory(const Path& file)
{
    const Path directory = TMimeObject::GetDownloadDirectory();
    if (directory.empty() || file.empty())
        return false;
    std::error_code error;
    // Links and .. are resolved before comparing, and the file must lie directly in the directory:
    // with /d, the file /d/a.txt passes, while /d/sub/a.txt and /d/../a.txt do not.
    const Path parent = std::filesystem::weakly_canonical(file, error).parent_path();
    if (error)
        return false;
    const Path home = std::filesystem::weakly_canonical(directory, error);
    return !error && parent == home;
}

std::string DataOf(const TMimeObject& part)
{
    // A part that cannot be decoded counts as empty, so that it does not cost the rest of the
    // message.
    try {
        return part.GetData();
    } catch (const std::exception&) {
        return {};
    }
}

// "3 (Normal)" gives 3; an empty text or "high" gives 0, for which SetReceiptsAndPriority writes
// no priority field.
int16_t LeadingNumber(std::string_view text)
{
    text = TrimLeft(text, " \t");
    int64_t value = 0;
    for (const char c : text) {
        if (!IsAsciiDigit(c) || value > INT16_MAX)
            break;
        value = value * 10 + (c - '0');
    }
    return static_cast<int16_t>(value);
}

bool IsAddressName(std::string_view name)
{
    for (const std::string_view known : {"to", "cc", "bcc", "_to", "_cc", "_bcc"}) {
        if (EqualsNoCase(Trim(name, " \t"), known))
            return true;
    }
    return false;
}

void CopyFields(TQuilMessage& message, const TMessData& raw)
{
    for (TFieldListIterator field(raw.GetFields()); field.HasMore(); field.Next()) {
        // Only the importer reads this private field; from anywhere else it is dropped like the others.
        if (EqualsNoCase(field.GetName(), kImportInField))
            continue;
        // Address fields are set whole; others are appended one by one, so that a repeated field
        // such as Received is passed on each time.
        if (IsAddressName(field.GetName()))
            message.SetHeaderValue(field.GetName(), field.GetValue());
        else
            message.AppendValue(field.GetName(), field.GetValue());
    }
    message.SetAccountId(raw.GetFields().GetAccountId());
}

void JoinPlainParts(TQuilMessBody& body, const std::vector<TMimeObject*>& parts)
{
    body.ReleaseData();
    oQuilMessBodyStream out(body);
    std::string piece(kPieceBytes, '\0');
    for (const TMimeObject* part : parts) {
        if (std::unique_ptr<std::istream> in = part->GetBodyObject()) {
            // The last, short piece makes read fail, and gcount still tells its size: 5000 bytes
            // arrive as 4096 and then 904, and a count of 0 ends the loop.
            while (in->read(piece.data(), static_cast<std::streamsize>(piece.size())) || in->gcount() > 0)
                out.write(piece.data(), in->gcount());
        }
        out << "-\n";
    }
    out.put('\0');
    out.Commit();
}

// At most one flag becomes true, and BuildAlternatives later builds that form when the message is
// sent again. HTML is asked before TX because MakeTx leaves its converted document as the TX part:
// a converted HTML message has both and counts as HTML.
void RecordReceivedForm(TMessProperties& properties, const TTextMime& text)
{
    properties.sendAsHtml = text.GetHtmlPart() != nullptr;
    properties.sendAsEnriched = !properties.sendAsHtml && text.GetEnrichedPart() != nullptr;
    properties.sendAsRtf = !properties.sendAsHtml && !properties.sendAsEnriched && text.GetRtfPart() != nullptr;
    properties.sendAsTx =
        !properties.sendAsHtml && !properties.sendAsEnriched && !properties.sendAsRtf && text.GetTxPart() != nullptr;
}

/// The part the body comes from, or null when none fits.
TMimeObject* ChooseSource(TQuilMessage& message, const TTextMime& text, bool& join)
{
    join = false;
    // Includes the document MakeTx converted, so MakeTx has to run first; a rich form then wins
    // over the plain text sent beside it.
    if (text.GetTxPart())
        return text.GetTxPart();
    if (text.GetFirstPlainPart()) {
        join = text.GetPlainParts().size() > 1;
        return text.GetFirstPlainPart();
    }
    if (text.GetEncryptedFirst() && text.GetEncryptedSecond()) {
        TMimeObject* second = text.GetEncryptedSecond();
        // The cipher bytes are usually typed octet-stream, while the first part names the cipher.
        // Its type moves to the bytes, from where MimePartsToMessage gives it to the body.
        second->SetType(text.GetEncryptedFirst()->GetType());
        second->SetSubtype(text.GetEncryptedFirst()->GetSubtype());
        if (EqualsNoCase(second->GetSubtype(), "x-blowfish-encrypted"))
            message.Properties().encryptionMethod = kEncryptionMethodCipher;
        return second;
    }
    // Rich text that could not be converted is still the text of the message.
    return text.GetRichSource();
}

} // namespace

TTextMime::~TTextMime() = default;

// Leaves externals_ as it is: MimePartsToMessage fills it before Scan, and emptying it here would
// lose the pictures for MakeTx.
void TTextMime::Clear()
{
    tx_ = rtf_ = html_ = enriched_ = firstPlain_ = nullptr;
    encrypted_ = encryptedFirst_ = encryptedSecond_ = vcard_ = nullptr;
    plain_.clear();
    converted_.reset();
}

// Keeps pointers into the tree, which must outlive them; a second scan forgets the results of the
// first.
void TTextMime::Scan(TMimeObject& root)
{
    Clear();
    root_ = &root;
    Walk(root);
}

void TTextMime::Walk(TMimeObject& part)
{
    ForEachLeaf(part, [this](TMimeObject& leaf) { Classify(leaf); });
}

void TTextMime::Classify(TMimeObject& part)
{
    // ForEachLeaf hands over a multipart only when it is the encrypted pair, so parts 0 and 1
    // exist. ChooseSource uses them when both are application parts.
    if (part.IsMultipart()) {
        encrypted_ = &part;
        encryptedFirst_ = part.GetPart(0).IsType("application") ? &part.GetPart(0) : nullptr;
        encryptedSecond_ = part.GetPart(1).IsType("application") ? &part.GetPart(1) : nullptr;
        return;
    }
    // Of several rich parts of one kind the last wins; plain parts are kept in order, with the
    // first remembered apart.
    switch (KindOf(part)) {
    case PartKind::Tx: tx_ = &part; break;
    case PartKind::Rtf: rtf_ = &part; break;
    case PartKind::Html: html_ = &part; break;
    case PartKind::Enriched: enriched_ = &part; break;
    case PartKind::VCard: vcard_ = &part; break;
    case PartKind::Plain:
        if (!firstPlain_)
            firstPlain_ = &part;
        plain_.push_back(&part);
        break;
    case PartKind::Attachment: break;
    }
}

// Asks in the same order as MakeTx, so a failed conversion falls back on the part that was tried.
TMimeObject* TTextMime::GetRichSource() const
{
    if (html_)
        return html_;
    if (enriched_)
        return enriched_;
    return rtf_;
}

// Gives the TX part, converting the preferred rich part when none came with the message. Only one
// form is tried: HTML that converts to nothing yields null, even with an enriched part beside it.
TMimeObject* TTextMime::MakeTx(bool& converted)
{
    converted = false;
    if (!root_ || tx_)
        return tx_;
    std::string document;
    if (html_) {
        document = ConvertHTMLToTX(DataOf(*html_), externals_);
    } else if (enriched_) {
        document = ConvertEnrichedToTX(DataOf(*enriched_), externals_);
    } else if (rtf_ && rtf_->HasData() && RtfFilter().Load()) {
        document = RtfFilter().Import(DataOf(*rtf_));
    }
    if (document.empty())
        return nullptr;
    // Tells that a document was made, even if the check below then rejects it; the pointer
    // returned tells whether it can be used.
    converted = true;
    // Gives the length of the valid document, 0 for none; what lies beyond it is cut off.
    const uint32_t size = ValidateTXData(document);
    if (size == 0)
        return nullptr;
    document.resize(size);
    converted_ = std::make_unique<TMimeApplicationObject>("X-TX", kEncodingBase64);
    converted_->SetData(std::move(document));
    // Points at the part this object owns, not into the tree; it lasts until the next Clear or the
    // end of this object.
    tx_ = converted_.get();
    return tx_;
}

void CollectInlineParts(TTXDocExternals& externals, TMimeObject& part)
{
    ForEachLeaf(part, [&externals](TMimeObject& leaf) {
        if (!IsAttachmentPart(leaf))
            return;
        // Kept in a variable because id is a view into it.
        const std::string field = leaf.GetField("Content-ID");
        std::string_view id = Trim(field, " \t");
        if (id.size() < 2)
            return;
        if (id.starts_with('<'))
            id.remove_prefix(1);
        if (id.ends_with('>'))
            id.remove_suffix(1);
        if (leaf.GetFilePath().empty())
            leaf.SaveToDownloadDirectory();
        // A received document may show only what was saved in the download directory.
        if (IsInDownloadDirectory(leaf.GetFilePath())) {
            externals.Add(TTXDocExternals::TObjectData(id, leaf.GetFilePath().string()));
            return;
        }
        // Without a saved file the bytes are kept in memory. The type comes from the extension of
        // the suggested name or else from the subtype, PNG becoming png.
        TTXDocExternals::TObjectData object;
        object.name = id;
        object.type = ExtensionOf(leaf.GetSuggestedName());
        if (object.type.empty())
            object.type = ToLower(leaf.GetSubtype());
        object.data = DataOf(leaf);
        externals.Add(std::move(object));
    });
}

void MimePartToAttachment(TQuilMessage& message, TMimeObject& part)
{
    ForEachLeaf(part, [&message](TMimeObject& leaf) {
        if (!IsAttachmentPart(leaf))
            return;
        // CollectInlineParts may have saved the part already; the test avoids a second file.
        if (leaf.GetFilePath().empty())
            leaf.SaveToDownloadDirectory();
        // A sender's name with no saved file behind it would name a file of the working directory when the message
        // is sent on; such an attachment keeps the name as its description and no file.
        const bool saved = IsInDownloadDirectory(leaf.GetFilePath());
        std::string description = leaf.GetDescription();
        if (!saved && description.empty())
            description = leaf.GetSuggestedName();
        TQuilAttachment attachment(saved ? leaf.GetFilePath().string() : std::string(), description);
        attachment.type = leaf.GetType();
        attachment.subtype = leaf.GetSubtype();
        attachment.encoding = leaf.GetEncoding();
        message.AddAttachment(std::move(attachment));
    });
}

bool MimePartsToMessage(TQuilMessage& message, TMimeObject& root)
{
    TTextMime text;
    // Comes before the conversion, which gets the pictures by their names.
    CollectInlineParts(text.Externals(), root);
    text.Scan(root);
    bool converted = false;
    text.MakeTx(converted);
    message.SetVCardText(text.GetVCardPart() ? DataOf(*text.GetVCardPart()) : std::string());

    bool join = false;
    // With no fitting part, body and form flags stay as they were; the attachments are still
    // taken.
    if (TMimeObject* source = ChooseSource(message, text, join)) {
        RecordReceivedForm(message.Properties(), text);
        if (join) {
            JoinPlainParts(message.Body(), text.GetPlainParts());
        } else {
            const std::string data = DataOf(*source);
            message.Body().SetBytes(data.data(), data.size());
        }
        message.Body().SetType(source->GetType(), source->GetSubtype());
    }

    MimePartToAttachment(message, root);
    const TTXDocExternals& externals = text.Externals();
    // A picture of the document is an attachment too; one whose file matches, whatever the case,
    // is marked inline so the two can be told apart.
    for (size_t object = 0; object < externals.GetObjectCount(); ++object) {
        const std::string& path = externals.Object(object).path;
        for (size_t at = 0; at < message.GetAttachmentCount(); ++at) {
            if (!path.empty() && EqualsNoCase(message.Attachments().At(at).file, path))
                message.Attachments().SetInline(at, true);
        }
    }
    return true;
}

bool MessageFromMessData(TQuilMessage& message, TMessData& raw)
{
    const TMessFields& fields = raw.GetFields();
    TMessProperties& properties = message.Properties();
    properties.deliveryReceipt = fields.HasValue("Return-receipt-to");
    properties.readReceipt = fields.HasValue("X-Confirm-Reading-To");
    properties.priority = LeadingNumber(fields.GetValue("X-Priority"));
    properties.read = raw.GetRead();
    properties.cabinetCode = raw.GetCabinetCode();
    properties.type = raw.GetType();
    message.Tags().Clear();
    CopyFields(message, raw);
    // An unset time is not passed on, so the message keeps the one it has.
    if (raw.GetSentTime().IsValid())
        message.SetSentTime(raw.GetSentTime());
    if (raw.GetReceivedTime().IsValid())
        message.SetReceivedTime(raw.GetReceivedTime());

    if (TMimeObject* root = raw.GetMimeTree())
        MimePartsToMessage(message, *root);
    else
        message.Body().SetBytes(raw.GetText().data(), raw.GetText().size());
    return true;
}

void ConnectMimeConversions()
{
    SetMessDataConverter([](TMessData& data, TQuilMessage& message) { return MessageFromMessData(message, data); });
    SetMimeConversion(
        [](const TQuilMessage& message, int options) -> std::unique_ptr<TMimeObject> {
            // Reading the body's text needs a message of its own.
            TQuilMessage copy(message);
            std::unique_ptr<TMimeObject> root;
            try {
                // The hook's options carry the floor of the transfer encoding.
                BuildMimeParts(root, copy, static_cast<int16_t>(options));
            } catch (const TMimeError&) {
                // An attachment that cannot be read leaves the message without a form to encipher.
                return nullptr;
            }
            return root;
        },
        [](const TMimeObject& tree, TQuilMessage& message) {
            // MimePartToAttachment adds to the list, so without this the old attachments would
            // stand beside the ones from the tree.
            message.Attachments().Clear();
            // The cipher reads the tree for this call alone; the conversion saves its parts and retypes the body
            // source.
            MimePartsToMessage(message, const_cast<TMimeObject&>(tree));
        });
}

} // namespace quillet
