// Turning a stored message into a raw message for the wire.

#include "store/message_to_mime.h"

#include "mime/mail_text.h"
#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "platform/text.h"
#include "richtext/tx_externals.h"
#include "richtext/tx_rtf.h"
#include "richtext/tx_walker.h"
#include "store/quil_message.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace quillet {
namespace {

constexpr int16_t kPriorityUrgent = 3;

// Guards senderSource alone; the source itself is called outside the lock.
std::mutex senderMutex;
TSenderAddressSource senderSource;

/// Sets a part's code through its name, so that every code the part carries is one the writer knows.
void SetPartEncoding(TMimeObject& part, int16_t code)
{
    part.SetEncodingName(GetEncodingName(code));
}

int16_t AtLeast(int16_t code, int16_t floor)
{
    return std::max(code, floor);
}

/// Attaches the file, or throws when it cannot be read: a message is never sent without its attachment.
void AttachReadableFile(TMimeObject& part, const std::string& file, std::string_view description)
{
    // The overload with an error code gives false for a missing file or a directory instead of
    // throwing its own exception type.
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(Path(file), error))
        throw TMimeError(Concat("The attachment \"", file, "\" cannot be read"));
    // A regular file may still refuse to open, so it is opened once here; the failure is thrown as
    // the TMimeError that callers of BuildMimeParts expect.
    try {
        const TFile probe(Path(file), TFile::Mode::Read);
    } catch (const TFileError&) {
        throw TMimeError(Concat("The attachment \"", file, "\" cannot be read"));
    }
    part.AttachFile(Path(file), description, "Base64");
}

// The given tree becomes the first part, ahead of whatever the caller adds next.
std::unique_ptr<TMimeObject> Wrap(std::unique_ptr<TMimeObject> tree, std::string_view subtype)
{
    auto multipart = std::make_unique<TMimeMultipartObject>(subtype);
    multipart->Add(std::move(tree));
    return multipart;
}

// The two parts stand in a fixed order: first the version part that names the cipher, then the
// body bytes, which are already enciphered. TTextMime::Classify picks them by position when such a
// message is read back.
std::unique_ptr<TMimeObject> BuildEncryptedEnvelope(const TQuilMessage& message)
{
    auto root = std::make_unique<TMimeMultipartObject>("encrypted");
    root->SetParameter("protocol", "application/x-blowfish-encrypted");
    auto version = std::make_unique<TMimeTextObject>();
    version->SetText("Version: 1", "None");
    // Gives the part the type application/x-blowfish-encrypted, which has to agree with the
    // protocol parameter above.
    version->SetType("application");
    version->SetSubtype("x-blowfish-encrypted");
    root->Add(std::move(version));
    auto cipher = std::make_unique<TMimeApplicationObject>("octet-stream", kEncodingBase64);
    cipher->MarkBinary(true);
    cipher->SetData(message.Body().GetBytes());
    root->Add(std::move(cipher));
    return root;
}

// A message without content still gets an empty text part, so the tree has a first part to wrap.
std::unique_ptr<TMimeObject> BuildTextPart(TQuilMessage& message, int16_t code)
{
    auto text = std::make_unique<TMimeTextObject>();
    if (message.Body().HasContent()) {
        const std::unique_ptr<std::istream> stream = message.Body().OpenTextStream(false);
        std::string plain(std::istreambuf_iterator<char>(*stream), {});
        // A document's text holds a mark where each picture stands; the plain alternative has no pictures.
        if (message.Body().IsTx())
            std::erase_if(plain, [](char c) {
                // The cast keeps bytes from 0x80 up: as a signed char, 0xE9 would be negative and
                // be erased as a control character.
                return static_cast<unsigned char>(c) < ' ' && c != '\t' && c != '\n' && c != '\r';
            });
        text->SetText(plain, "Quoted-Printable");
    } else {
        text->SetText({}, "Quoted-Printable");
    }
    SetPartEncoding(*text, code);
    return text;
}

/// The HTML alternative, in a multipart/related with its pictures when the document has any.
std::unique_ptr<TMimeObject> BuildHtmlPart(const std::string& document, int16_t code, int16_t floor)
{
    TTXDocExternals externals;
    std::string html = "<html><head></head><BODY>\r\n";
    ConvertTXToHTML(html, document, externals);
    html += "</body></html>";
    auto part = std::make_unique<TMimeTextObject>("html");
    part->SetText(html, GetEncodingName(AtLeast(code, floor)));
    if (externals.GetObjectCount() == 0)
        return part;
    // The HTML goes in first, because the root of a multipart/related is by default its first
    // part.
    auto related = Wrap(std::move(part), "related");
    for (size_t at = 0; at < externals.GetObjectCount(); ++at) {
        const TTXDocExternals::TObjectData& object = externals.Object(at);
        auto picture = std::make_unique<TMimeApplicationObject>("octet-stream", kEncodingBase64);
        if (!object.path.empty()) {
            picture->AttachFile(Path(object.path), {}, "Base64");
        } else if (!object.data.empty()) {
            picture->MarkBinary(true);
            picture->SetData(object.data);
        } else {
            // The object still uses up its number: when the second of three has neither path nor
            // data, the parts are partImage1 and partImage3.
            continue;
        }
        picture->SetField("Content-ID", Concat("<partImage", std::to_string(at + 1), ">"));
        picture->SetField("Content-Disposition", "inline;");
        picture->SetType("image");
        picture->SetSubtype(object.type);
        picture->SetEncoding(kEncodingBase64);
        related->Add(std::move(picture));
    }
    return related;
}

// Null when the filter does not load, the export fails or the text comes out empty;
// BuildAlternatives then goes on without this form.
std::unique_ptr<TMimeObject> BuildRtfPart(const std::string& document, int16_t code, int16_t floor)
{
    if (!RtfFilter().Load())
        return nullptr;
    std::optional<std::string> rtf = RtfFilter().Export(document);
    if (!rtf)
        return nullptr;
    // The text ends at the first NUL; the rest of the exported buffer is dropped.
    if (const size_t end = rtf->find('\0'); end != std::string::npos)
        rtf->resize(end);
    if (rtf->empty())
        return nullptr;
    auto part = std::make_unique<TMimeApplicationObject>("rtf", code);
    part->SetData(std::move(*rtf));
    const int16_t encoding = AtLeast(code, floor);
    // An encoding above kEncodingNoMime becomes Base64 whatever it was; kEncodingNoMime and lower
    // codes stay as they are.
    SetPartEncoding(*part, encoding > kEncodingNoMime ? static_cast<int16_t>(kEncodingBase64) : encoding);
    return part;
}

std::unique_ptr<TMimeObject> BuildEnrichedPart(const std::string& document, int16_t code, int16_t floor)
{
    TTXDocExternals externals;
    std::string enriched;
    ConvertTXToEnriched(enriched, document, externals);
    auto part = std::make_unique<TMimeTextObject>("enriched");
    part->SetText(enriched, GetEncodingName(AtLeast(code, floor)));
    return part;
}

// Bytes held in memory are cut to the body's length, so that nothing beyond it goes out; a body
// left in its file is handed over by file, offset and length. With neither, the part stays without
// data.
std::unique_ptr<TMimeObject> BuildTxPart(const TQuilMessBody& body)
{
    auto part = std::make_unique<TMimeApplicationObject>("x-tx", kEncodingBase64);
    if (const std::string* data = body.GetData())
        part->SetData(data->substr(0, body.GetLength()));
    else if (body.IsReferenced())
        part->SetDataFromFileBlock(body.GetFile(), static_cast<uint64_t>(body.GetFileOffset()), body.GetLength());
    return part;
}

bool WantsAlternatives(const TMessProperties& properties)
{
    return properties.sendAsHtml || properties.sendAsRtf || properties.sendAsEnriched || properties.sendAsTx;
}

// The order matters: in a multipart/alternative the plainest form comes first and the richest
// last, and readers show the last one they understand. So the plain text leads and the TX document
// closes the row.
std::unique_ptr<TMimeObject> BuildAlternatives(std::unique_ptr<TMimeObject> text, TQuilMessage& message, int16_t floor)
{
    const TMessProperties& properties = message.Properties();
    const int16_t code = properties.encoding;
    const std::string document = message.Body().GetBytes().substr(0, message.Body().GetLength());
    SetPartEncoding(*text, code);
    auto alternative = Wrap(std::move(text), "alternative");
    if (properties.sendAsHtml)
        alternative->Add(BuildHtmlPart(document, code, floor));
    if (properties.sendAsRtf) {
        if (auto rtf = BuildRtfPart(document, code, floor))
            alternative->Add(std::move(rtf));
    }
    if (properties.sendAsEnriched)
        alternative->Add(BuildEnrichedPart(document, code, floor));
    if (properties.sendAsTx)
        alternative->Add(BuildTxPart(message.Body()));
    return alternative;
}

std::unique_ptr<TMimeObject> AddAttachments(std::unique_ptr<TMimeObject> tree, const TQuilMessage& message)
{
    auto mixed = Wrap(std::move(tree), "mixed");
    for (const TQuilAttachment& attachment : message.Attachments()) {
        auto part = std::make_unique<TMimeApplicationObject>("octet-stream", kEncodingBase64);
        // Throws at the first unreadable file, which ends the whole build.
        AttachReadableFile(*part, attachment.file, attachment.description);
        // The stored type and encoding are set after attaching, so that they replace whatever
        // attaching gave the part.
        part->SetType(attachment.type);
        part->SetSubtype(attachment.subtype);
        part->SetEncoding(attachment.encoding);
        mixed->Add(std::move(part));
    }
    return mixed;
}

// The mark and the body's type must both agree; a marked message whose body has another type takes
// the ordinary text path in BuildMimeParts.
bool IsEncryptedBody(const TQuilMessage& message)
{
    return message.IsEncrypted() && message.Body().IsType("multipart", "encrypted");
}

// False only for a plain body with the code kEncodingNoMime, no vCard to send, no encryption and
// no attachment; its text then goes out without a tree.
bool NeedsMime(const TQuilMessage& message)
{
    const TMessProperties& properties = message.Properties();
    return properties.encoding != kEncodingNoMime || (properties.sendVCard && !message.GetVCardText().empty()) ||
           message.IsEncrypted() || message.Body().IsTx() || message.GetAttachmentCount() != 0;
}

void CopyIdentity(TMessData& raw, const TQuilMessage& message)
{
    // The times stay unset: the Date field speaks for the message on the wire.
    raw.SetRecordNumber(message.GetRecordNumber());
    raw.SetId(message.GetId());
    raw.SetParentId(message.GetParentId());
    raw.SetNet(message.GetNet());
    raw.GetRowState() = message.Properties();
}

void CopyHeaders(TMessData& raw, const TQuilMessage& message)
{
    TMessFields& fields = raw.GetFields();
    for (TFieldListIterator field(message); field.HasMore(); field.Next()) {
        // Names with a leading underscore, such as _ImportIn, are private to the store and stay
        // off the wire.
        if (!field.GetName().empty() && !field.GetName().starts_with('_'))
            fields.AppendValue(field.GetName(), field.GetValue());
    }
    if (!fields.HasValue("Date"))
        fields.SetValue("Date", FormatMailDate(TTime::Now()));
    const std::pair<const char*, const TQuilMessAddress*> recipients[] = {
        {"To", &message.To()}, {"CC", &message.CC()}, {"BCC", &message.BCC()}};
    // The resolved addresses replace the copied field; when they resolve to nothing, the copied
    // one stays.
    for (const auto& [name, field] : recipients) {
        const std::string addresses = TQuilMessage::ResolveAddressField(*field, true);
        if (!Trim(addresses).empty())
            fields.SetValue(name, addresses);
    }
}

// Has to follow CopyHeaders: a priority of 0 removes the priority fields that the message carried
// along. Receipts go to the reply address, or to the account's address when that is empty or
// blank.
void SetReceiptsAndPriority(TMessFields& fields, const TMessProperties& properties)
{
    const TSenderAddresses sender = GetSenderAddresses();
    std::string replyTo(TrimRight(sender.replyTo, " \t"));
    if (replyTo.empty())
        replyTo = sender.email;
    if (properties.deliveryReceipt)
        fields.SetValue("Return-receipt-to", replyTo);
    if (properties.readReceipt)
        fields.SetValue("X-Confirm-Reading-To", replyTo);
    if (properties.priority != 0) {
        fields.SetValue("X-Priority", std::to_string(properties.priority));
        // A carried "urgent" would contradict a lower priority.
        if (properties.priority == kPriorityUrgent)
            fields.SetValue("Priority", "urgent");
        else
            fields.RemoveValue("Priority");
    } else {
        fields.RemoveValue("X-Priority");
        fields.RemoveValue("Priority");
    }
}

void SetPlainText(TMessData& raw, const TQuilMessBody& body)
{
    if (const std::string* data = body.GetData()) {
        raw.SetText(data->substr(0, body.GetLength()));
    } else if (body.IsReferenced()) {
        try {
            const TFile file(body.GetFile(), TFile::Mode::Read);
            raw.SetBodyFromFile(file, static_cast<uint64_t>(body.GetFileOffset()), body.GetLength());
        } catch (const TFileError& error) {
            throw TMimeError(Concat("The message text cannot be read: ", error.what()));
        }
    }
}

} // namespace

void SetSenderAddressSource(TSenderAddressSource source)
{
    const std::lock_guard lock(senderMutex);
    senderSource = std::move(source);
}

TSenderAddresses GetSenderAddresses()
{
    // Works on a copy taken under the lock, so a source may itself set or ask for the addresses
    // without a deadlock, and a slow one holds nobody up.
    TSenderAddressSource source;
    {
        const std::lock_guard lock(senderMutex);
        source = senderSource;
    }
    return source ? source() : TSenderAddresses{};
}

// The result is always true; failure comes as an exception, which can leave raw with its new
// headers but no body.
bool MessageToMime(TMessData& raw, TQuilMessage& message, int16_t floor)
{
    raw.Reset();
    CopyIdentity(raw, message);
    CopyHeaders(raw, message);
    SetReceiptsAndPriority(raw.GetFields(), message.Properties());
    if (NeedsMime(message)) {
        std::unique_ptr<TMimeObject> root;
        BuildMimeParts(root, message, floor);
        raw.SetMimeTree(std::move(root));
        raw.GetFields().SetValue("Mime-Version", "1.0");
    } else {
        SetPlainText(raw, message.Body());
    }
    return true;
}

// Grows from the inside out, wrapping the tree so far at each step. A document without pictures,
// sent as HTML with one file and a vCard, gives mixed(mixed(alternative(text, html), file),
// vCard). The caller's root is assigned last, so a throw leaves it as it was.
void BuildMimeParts(std::unique_ptr<TMimeObject>& root, TQuilMessage& message, int16_t floor)
{
    const TMessProperties& properties = message.Properties();
    std::unique_ptr<TMimeObject> tree;
    // The envelope stands for the whole content, so alternatives and attachments are passed over;
    // a vCard is still wrapped around it.
    if (IsEncryptedBody(message)) {
        tree = BuildEncryptedEnvelope(message);
    } else {
        tree = BuildTextPart(message, properties.encoding);
        if (message.Body().IsTx() && WantsAlternatives(properties))
            tree = BuildAlternatives(std::move(tree), message, floor);
        if (message.GetAttachmentCount() != 0)
            tree = AddAttachments(std::move(tree), message);
    }
    if (properties.sendVCard && !message.GetVCardText().empty()) {
        tree = Wrap(std::move(tree), "mixed");
        auto vcard = std::make_unique<TMimeTextObject>("x-vcard");
        vcard->SetText(message.GetVCardText(), "7bit");
        tree->Add(std::move(vcard));
    }
    root = std::move(tree);
}

} // namespace quillet
