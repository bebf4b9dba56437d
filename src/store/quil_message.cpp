/*
 * Holds one message in memory: recipients, body, tags, attachments and an optional MIME tree, on
 * top of the header fields of a base class. The body is a buffer, a stretch of a file read on
 * demand, or empty; TakeBuffer and SetReference switch between these and leave the type alone, so
 * callers set it afterwards. The body streams read it, or edit a copy that Commit puts back.
 * Header calls for to, cc and bcc go to the address fields, the others to the base class. One
 * address resolver serves all messages.
 */
#include "store/quil_message.h"

#include "fhtool/memory_streams.h"
#include "mime/mime_object.h"
#include "platform/text.h"
#include "richtext/tx_plain_text.h"

#include <algorithm>
#include <array>

namespace quillet {
namespace {

constexpr std::string_view kNoData = "No data";

/// Reads a stretch of a file that it holds open itself.
class TFileStretchStream : public std::istream {
public:
    // The base gets no buffer at first, because buffer_ is constructed after it; rdbuf then
    // attaches the buffer and clears the bad state that a null buffer sets. Opening the file may
    // throw TFileError, which OpenTextStream catches.
    TFileStretchStream(const Path& file, uint64_t offset, uint64_t length)
        : std::istream(nullptr), file_(file, TFile::Mode::Read), buffer_(file_, offset, length)
    {
        rdbuf(&buffer_);
    }

private:
    // Declared before buffer_, which refers to it: members are constructed in this order and
    // destroyed in reverse.
    TFile file_;
    fileblockbuf buffer_;
};
constexpr std::string_view kContentEncrypted = "Content is Encrypted";

TQuilMessage::TAddressResolver& Resolver()
{
    static TQuilMessage::TAddressResolver resolver;
    return resolver;
}

// The zero counts in the body's length: "abc" becomes 4 bytes and an empty text 1.
std::string WithZero(std::string_view text)
{
    std::string bytes(text);
    bytes.push_back('\0');
    return bytes;
}

} // namespace

// Body ------------------------------------------------------------------------------------------------------------

TQuilMessBody& TQuilMessBody::operator=(const TQuilMessBody& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void TQuilMessBody::Clear()
{
    ReleaseData();
    type_.clear();
    subtype_.clear();
}

// Keeps the type, unlike Clear. An offset of -1 marks the lack of a reference, as 0 is a valid
// offset.
void TQuilMessBody::ReleaseData()
{
    data_.reset();
    length_ = 0;
    file_.clear();
    offset_ = -1;
}

std::string TQuilMessBody::GetBytes() const
{
    if (data_)
        return data_->substr(0, length_);
    if (file_.empty() || offset_ < 0 || length_ == 0)
        return {};
    // This method is const, so the stretch is read into a temporary body; this one stays a
    // reference and is read again at the next call. A failed read gives an empty string.
    TQuilMessBody copy;
    return copy.LoadFromFile(file_, offset_, length_) ? *copy.data_ : std::string();
}

uint64_t TQuilMessBody::SetBytes(const void* data, uint64_t length)
{
    // The old content goes before the copy is made, so data must not point into this body's own
    // buffer.
    ReleaseData();
    if (data == nullptr)
        return 0;
    TakeBuffer(std::string(static_cast<const char*>(data), length));
    return length_;
}

void TQuilMessBody::TakeBuffer(std::string block)
{
    ReleaseData();
    length_ = block.size();
    data_ = std::move(block);
}

void TQuilMessBody::SetText(std::string_view text)
{
    TakeBuffer(WithZero(text));
    SetType("text", "plain");
}

void TQuilMessBody::SetReference(const Path& file, int64_t offset, uint64_t length)
{
    ReleaseData();
    file_ = file;
    offset_ = offset;
    length_ = length;
}

bool TQuilMessBody::LoadFromFile(const Path& file, int64_t offset, uint64_t length)
{
    // Bad arguments leave the body as it was, while a failed or short read empties it, the
    // reference included: with 300 bytes left after the offset and 500 asked for, the body ends
    // empty and a later Load has nothing to try.
    if (offset < 0 || length == 0 || file.empty())
        return false;
    std::string bytes(length, '\0');
    try {
        const TFile source(file, TFile::Mode::Read);
        if (source.ReadAt(static_cast<uint64_t>(offset), bytes) != length)
            return ReleaseData(), false;
    } catch (const TFileError&) {
        return ReleaseData(), false;
    }
    TakeBuffer(std::move(bytes));
    return true;
}

bool TQuilMessBody::Load()
{
    if (data_)
        return true;
    if (!IsReferenced())
        return false;
    const Path file = file_;
    return LoadFromFile(file, offset_, length_);
}

void TQuilMessBody::Assign(const TQuilMessBody& other)
{
    // The content is released first, so other must not be this body; operator= sees to that. A
    // referenced source is read from its file here, so the copy has bytes of its own.
    ReleaseData();
    if (other.data_)
        TakeBuffer(other.data_->substr(0, other.length_));
    else if (other.IsReferenced())
        LoadFromFile(other.file_, other.offset_, other.length_);
    else
        return;
    type_ = other.type_;
    subtype_ = other.subtype_;
}

bool TQuilMessBody::IsType(std::string_view type, std::string_view subtype) const
{
    return EqualsNoCase(type_, type) && EqualsNoCase(subtype_, subtype);
}

std::unique_ptr<std::istream> TQuilMessBody::OpenTextStream(bool raw)
{
    // This changes the body itself and not just the stream: an empty one becomes a plain text body
    // before it is read.
    if (!data_ && !IsReferenced())
        SetText(kNoData);
    // Unless raw bytes are asked for, a native document is read as its plain text.
    const bool plainOfDocument = IsTx() && !raw;
    if (data_) {
        if (plainOfDocument)
            return std::make_unique<txhmemstream>(data_->substr(0, length_));
        return std::make_unique<std::istringstream>(data_->substr(0, length_));
    }
    if (plainOfDocument)
        return std::make_unique<txfstream>(file_, static_cast<uint64_t>(offset_), length_);
    try {
        return std::make_unique<TFileStretchStream>(file_, static_cast<uint64_t>(offset_), length_);
    } catch (const TFileError&) {
        // An empty stream and not null, because iQuilMessBodyStream uses the result unchecked.
        return std::make_unique<std::istringstream>(std::string());
    }
}

iQuilMessBodyStream::iQuilMessBodyStream(TQuilMessBody& body, bool raw) : std::istream(nullptr)
{
    // source_ owns the buffer that this stream reads through, so it has to live as long as the
    // stream.
    source_ = body.OpenTextStream(raw);
    rdbuf(source_->rdbuf());
}

void oQuilMessBodyStream::Attach(TQuilMessBody& body)
{
    // Changes for an earlier body are put back first. The body attached next must live until
    // Commit, which writes through the pointer.
    Commit();
    target_ = &body;
    body.Load();
    const std::string* data = body.GetData();
    str(data ? *data : std::string());
    // Setting the string leaves the write position at the start, where output would overwrite the
    // old text.
    seekp(0, std::ios_base::end);
}

void oQuilMessBodyStream::Commit()
{
    if (target_ == nullptr)
        return;
    const std::string type = target_->GetType();
    const std::string subtype = target_->GetSubtype();
    target_->TakeBuffer(str());
    target_->SetType(type, subtype);
    str({});
    // Without a target a second Commit does nothing; otherwise it would replace the body with the
    // emptied buffer.
    target_ = nullptr;
}

// Tags and attachments ----------------------------------------------------------------------------------------------

bool TQuilMessTagList::AddTag(int32_t id, std::string_view name, int16_t value)
{
    const std::string_view trimmed = Trim(name);
    if (id == 0 || trimmed.empty())
        return false;
    // The first tag for an id wins: after 5 with "Work", adding 5 with "Home" returns false and
    // keeps "Work".
    return tags_.try_emplace(id, TQuilMessTag{id, std::string(trimmed), value}).second;
}

const TQuilMessTag* TQuilMessTagList::Find(int32_t id) const
{
    const auto found = tags_.find(id);
    return found == tags_.end() ? nullptr : &found->second;
}

std::vector<TQuilMessTag> TQuilMessTagList::GetTags() const
{
    std::vector<TQuilMessTag> tags;
    tags.reserve(tags_.size());
    for (const auto& entry : tags_)
        tags.push_back(entry.second);
    return tags;
}

TQuilAttachments& TQuilAttachments::operator=(const TQuilAttachments& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void TQuilAttachments::Assign(const TQuilAttachments& other)
{
    items_ = other.items_;
    flagged_ = other.flagged_;
}

void TQuilAttachments::SetInline(size_t index, bool flag)
{
    // at() throws for a bad index, unlike Replace and Remove, which return false. flagged_ counts
    // the inline items, so it moves when the flag really changes; setting it twice counts once.
    TQuilAttachment& item = items_.at(index);
    if (item.inlineImage != flag)
        flagged_ += flag ? 1 : -1;
    item.inlineImage = flag;
}

void TQuilAttachments::Add(TQuilAttachment attachment)
{
    if (attachment.inlineImage)
        ++flagged_;
    items_.push_back(std::move(attachment));
}

bool TQuilAttachments::Replace(size_t index, TQuilAttachment attachment)
{
    if (index >= items_.size())
        return false;
    flagged_ += (attachment.inlineImage ? 1 : 0) - (items_[index].inlineImage ? 1 : 0);
    items_[index] = std::move(attachment);
    return true;
}

bool TQuilAttachments::Remove(size_t index)
{
    if (index >= items_.size())
        return false;
    if (items_[index].inlineImage)
        --flagged_;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// Message -----------------------------------------------------------------------------------------------------------

TQuilMessage::TQuilMessage(const TQuilMessage& other) : TMessFields(other), TMessRowIdentity(other)
{
    CopyFrom(other);
}

TQuilMessage& TQuilMessage::operator=(const TQuilMessage& other)
{
    if (this != &other) {
        TMessFields::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

// Defaulted here, where TMimeObject is a complete type, since destroying the owned tree needs its
// definition.
TQuilMessage::TQuilMessage(TQuilMessage&&) noexcept = default;
TQuilMessage& TQuilMessage::operator=(TQuilMessage&&) noexcept = default;
TQuilMessage::~TQuilMessage() = default;

void TQuilMessage::CopyFrom(const TQuilMessage& other)
{
    TMessRowIdentity::operator=(other);
    properties_ = other.properties_;
    to_ = other.to_;
    cc_ = other.cc_;
    bcc_ = other.bcc_;
    body_ = other.body_;
    tags_ = other.tags_;
    extraText_ = other.extraText_;
    attachments_ = other.attachments_;
    vCard_ = other.vCard_;
    mimeTree_.reset();
    if (other.mimeTree_) {
        // The tree is copied by writing it out and reading it back, so the two messages share no
        // nodes.
        opstream out;
        other.mimeTree_->WriteTree(out);
        const std::string bytes = out.TakeBlock();
        ipstream in(bytes);
        mimeTree_ = TMimeObject::ReadTree(in);
    }
}

void TQuilMessage::Clear()
{
    TMessFields::Clear();
    ClearIdentity(TTime::Now());
    // The other properties keep their values.
    static_cast<TMessRowState&>(properties_) = {};
    to_.Clear();
    cc_.Clear();
    bcc_.Clear();
    extraText_.clear();
    attachments_.Clear();
    vCard_.clear();
    body_.Clear();
    mimeTree_.reset();
    tags_.Clear();
}

// Expects a trimmed lower-case name. "to" gives to_ with entries false, "_to" the same field with
// entries true, and "subject" gives null, which sends the caller to the base class.
TQuilMessAddress* TQuilMessage::AddressField(std::string_view lowerName, bool* entries)
{
    *entries = !lowerName.empty() && lowerName.front() == '_';
    const std::string_view bare = *entries ? lowerName.substr(1) : lowerName;
    if (bare == "to")
        return &to_;
    if (bare == "cc")
        return &cc_;
    if (bare == "bcc")
        return &bcc_;
    return nullptr;
}

bool TQuilMessage::SetHeaderValue(std::string_view name, std::string_view value)
{
    bool entries = false;
    if (TQuilMessAddress* field = AddressField(ToLower(Trim(name)), &entries)) {
        entries ? field->SetEntries(value) : field->SetLiteral(value);
        return true;
    }
    SetValue(name, value);
    return true;
}

bool TQuilMessage::RemoveHeaderValue(std::string_view name)
{
    bool entries = false;
    if (TQuilMessAddress* field = AddressField(ToLower(Trim(name)), &entries)) {
        entries ? field->SetEntries({}) : field->SetLiteral({});
        return true;
    }
    RemoveValue(name);
    return true;
}

bool TQuilMessage::HasHeaderValue(std::string_view name) const
{
    bool entries = false;
    if (const TQuilMessAddress* field = const_cast<TQuilMessage*>(this)->AddressField(ToLower(Trim(name)), &entries))
        return !(entries ? field->GetEntries() : field->GetLiteral()).empty();
    return HasValue(name);
}

std::string TQuilMessage::GetHeaderValue(std::string_view name) const
{
    bool entries = false;
    if (const TQuilMessAddress* field = const_cast<TQuilMessage*>(this)->AddressField(ToLower(Trim(name)), &entries))
        return entries ? field->GetEntries() : field->GetLiteral();
    return GetValue(name);
}

std::string TQuilMessage::GetHeaderBlock() const
{
    std::string block = TMessFields::GetHeaderBlock();
    // Groups stay unexpanded, and a field without text gets no line. BCC recipients are part of
    // the block.
    const std::array<std::pair<std::string_view, const TQuilMessAddress*>, 3> recipients{
        {{"To : ", &to_}, {"CC : ", &cc_}, {"BCC : ", &bcc_}}};
    for (const auto& [label, field] : recipients) {
        const std::string resolved = ResolveAddressField(*field, false);
        if (!resolved.empty())
            block += Concat(label, resolved, "\r\n");
    }
    return block;
}

bool TQuilMessage::IsUnsentReply() const
{
    return IsOutgoing() && (properties_.flags & kFlagReplySent) == 0 && ParseLong(GetParentId()) > 0;
}

bool TQuilMessage::SetBodyText(const char* text)
{
    // Null leaves a body without type or bytes; an empty string makes a text body of one zero
    // byte.
    if (text == nullptr)
        return body_.Clear(), true;
    body_.SetText(text);
    return true;
}

bool TQuilMessage::SetBodyString(std::string_view text)
{
    body_.SetText(text);
    return true;
}

bool TQuilMessage::SetPlainBodyBuffer(std::string block)
{
    // The block is kept as it is, without the final zero that SetBodyString adds.
    body_.TakeBuffer(std::move(block));
    body_.SetType("text", "plain");
    return true;
}

bool TQuilMessage::SetTxBodyBuffer(std::string block)
{
    body_.TakeBuffer(std::move(block));
    body_.SetType("application", "x-tx");
    return true;
}

bool TQuilMessage::SetPlainBodyBytes(const void* data, uint64_t length)
{
    body_.SetBytes(data, length);
    body_.SetType("text", "plain");
    return true;
}

bool TQuilMessage::SetTxBodyBytes(const void* data, uint64_t length)
{
    body_.SetBytes(data, length);
    body_.SetType("application", "x-tx");
    return true;
}

bool TQuilMessage::AddAttachment(TQuilAttachment attachment)
{
    // The flag is dropped whatever the caller passed, so an item added here does not raise the
    // inline count.
    attachment.inlineImage = false;
    attachments_.Add(std::move(attachment));
    return true;
}

bool TQuilMessage::AttachFile(std::string_view file)
{
    attachments_.Add(TQuilAttachment(std::string(file), {}));
    return true;
}

void TQuilMessage::SetMimeTree(std::unique_ptr<TMimeObject> tree)
{
    mimeTree_ = std::move(tree);
}

size_t TQuilMessage::GetStreamSize() const
{
    size_t size = properties_.GetStreamSize();
    for (const TQuilMessAddress* field : {&to_, &cc_, &bcc_})
        size += field->GetLiteral().size() + field->GetEntries().size() + 2;
    // Uses the stored length, so a referenced body is counted without reading its file.
    size += body_.GetLength() + body_.GetType().size() + body_.GetSubtype().size() + 2;
    for (const TQuilAttachment& attachment : attachments_)
        size += attachment.file.size() + attachment.description.size() + 16;
    if (mimeTree_) {
        opstream out;
        mimeTree_->WriteTree(out);
        size += out.Bytes().size();
    }
    return size;
}

void TQuilMessage::SetAddressResolver(TAddressResolver resolver)
{
    Resolver() = std::move(resolver);
}

std::string TQuilMessage::ResolveAddressField(const TQuilMessAddress& field, bool expandGroups)
{
    // Without a resolver the literal text is returned and expandGroups has no effect.
    if (Resolver())
        return Resolver()(field, expandGroups);
    return field.GetLiteral();
}

// Helper ------------------------------------------------------------------------------------------------------------

void TQuilMessHelper::SetMessage(TQuilMessage* message)
{
    message_ = message;
    own_.SetText({});
    // shown_ points at own_ or at the message's body without a copy, so a message shown directly
    // must stay alive until another call replaces it. Null or a message without content shows an
    // empty text, an encrypted one a notice instead of its bytes.
    shown_ = &own_;
    if (message == nullptr || !message->Body().HasContent())
        return;
    if (message->IsEncrypted())
        own_.SetText(kContentEncrypted);
    else
        shown_ = &message->Body();
}

} // namespace quillet
