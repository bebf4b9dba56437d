#pragma once

#include "mime/mess_fields.h"
#include "mime/mess_properties.h"
#include "mime/mess_row.h"
#include "mime/mime_object.h"
#include "platform/date_time.h"
#include "platform/file.h"
#include "platform/pstream.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// One recipient field: addresses as the user typed them, and address-book record ids resolved when the message is
/// sent or shown.
class TQuilMessAddress {
public:
    static constexpr TStreamClass kStreamClass{"TQuilMessAddress", 1};

    const std::string& GetLiteral() const { return literal_; }
    void SetLiteral(std::string_view text) { literal_ = text; }
    /// Comma-separated address-book record ids.
    const std::string& GetEntries() const { return entries_; }
    void SetEntries(std::string_view text) { entries_ = text; }
    bool IsEmpty() const { return literal_.empty() && entries_.empty(); }
    void Clear() { literal_.clear(), entries_.clear(); }

    void Write(opstream& out) const;
    void Read(ipstream& in, int version);

    bool operator==(const TQuilMessAddress&) const = default;

private:
    std::string literal_;
    std::string entries_;
};

/// The one body of a message: bytes in memory, a stretch of the message table's memo file that is read on first use,
/// or nothing. Type and subtype stay empty until a setter sets them.
class TQuilMessBody {
public:
    static constexpr TStreamClass kStreamClass{"TQuilMessBody", 1};

    TQuilMessBody() = default;
    TQuilMessBody(const TQuilMessBody& other) { Assign(other); }
    TQuilMessBody& operator=(const TQuilMessBody& other);
    TQuilMessBody(TQuilMessBody&&) noexcept = default;
    TQuilMessBody& operator=(TQuilMessBody&&) noexcept = default;

    /// Drops the bytes and the reference, type and subtype included.
    void Clear();
    /// Drops the bytes and the reference, keeping type and subtype.
    void ReleaseData();

    /// The length is not 0; a body still in the file counts.
    bool HasContent() const { return length_ != 0; }
    bool IsLoaded() const { return data_.has_value(); }
    bool IsReferenced() const { return !data_ && !file_.empty(); }
    uint64_t GetLength() const { return length_; }
    /// The bytes in memory, or null when they are not loaded.
    const std::string* GetData() const { return data_ ? &*data_ : nullptr; }
    /// The bytes, read from the file when they lie there; a file that cannot be read gives none.
    std::string GetBytes() const;
    const Path& GetFile() const { return file_; }
    int64_t GetFileOffset() const { return offset_; }

    /// A copy of the bytes; gives the length.
    uint64_t SetBytes(const void* data, uint64_t length);
    /// Owns the bytes from now on.
    void TakeBuffer(std::string block);
    /// The text and a terminating zero, typed text/plain.
    void SetText(std::string_view text);
    /// Refers to `length` bytes of a file from `offset`, to be read on first use.
    void SetReference(const Path& file, int64_t offset, uint64_t length);
    /// Reads the stretch at once; false, and the body empty, when the file cannot give it.
    bool LoadFromFile(const Path& file, int64_t offset, uint64_t length);
    /// Reads a referenced body into memory; true when it is loaded.
    bool Load();
    void Assign(const TQuilMessBody& other);

    const std::string& GetType() const { return type_; }
    const std::string& GetSubtype() const { return subtype_; }
    void SetType(std::string_view type, std::string_view subtype) { type_ = type, subtype_ = subtype; }
    bool IsType(std::string_view type, std::string_view subtype) const;
    bool IsTextPlain() const { return IsType("text", "plain"); }
    /// The rich text control's own document format.
    bool IsTx() const { return IsType("application", "x-tx"); }
    bool IsRtf() const { return IsType("application", "rtf"); }
    bool IsHtml() const { return IsType("text", "html"); }
    bool IsTarnel() const { return IsType("application", "x-tarnel"); }

    /// A stream over the body: the plain text of a native document unless `raw`, else the bytes. An empty body
    /// without a file first becomes the text "No data".
    std::unique_ptr<std::istream> OpenTextStream(bool raw);

    void Write(opstream& out) const;
    /// From a message table's memo stream the body stays in the file and the stream moves past its bytes.
    void Read(ipstream& in, int version);

private:
    std::optional<std::string> data_;
    uint64_t length_ = 0;
    Path file_;
    int64_t offset_ = -1;
    std::string type_;
    std::string subtype_;
};

/// An input stream over a body, chosen as `TQuilMessBody::OpenTextStream` chooses.
class iQuilMessBodyStream : public std::istream {
public:
    iQuilMessBodyStream(TQuilMessBody& body, bool raw);

private:
    std::unique_ptr<std::istream> source_;
};

/// Writes after what a body holds; `Commit` (or destruction) hands the bytes to the body.
class oQuilMessBodyStream : public std::ostringstream {
public:
    oQuilMessBodyStream() = default;
    explicit oQuilMessBodyStream(TQuilMessBody& body) { Attach(body); }
    ~oQuilMessBodyStream() override { Commit(); }

    /// Commits an earlier target, then goes on after the bytes of this one.
    void Attach(TQuilMessBody& body);
    void Commit();

private:
    TQuilMessBody* target_ = nullptr;
};

/// One tag of a message. Tags are matched and ordered by id.
struct TQuilMessTag {
    int32_t id = 0;
    std::string name;
    int16_t value = 1;

    bool operator==(const TQuilMessTag& other) const { return id == other.id; }
    bool operator<(const TQuilMessTag& other) const { return id < other.id; }
};

/// The tags of a message, ordered by id.
class TQuilMessTagList {
public:
    static constexpr TStreamClass kStreamClass{"TQuilMessTagList", 1};

    /// Adds nothing for id 0, a blank name or an id already present.
    bool AddTag(int32_t id, std::string_view name, int16_t value);
    /// Keeps a tag whatever its id, so that it is written; reading drops what `AddTag` would refuse.
    void PutRaw(TQuilMessTag tag) { tags_[tag.id] = std::move(tag); }
    const TQuilMessTag* Find(int32_t id) const;
    bool Remove(int32_t id) { return tags_.erase(id) != 0; }
    size_t GetCount() const { return tags_.size(); }
    bool IsEmpty() const { return tags_.empty(); }
    void Clear() { tags_.clear(); }
    std::vector<TQuilMessTag> GetTags() const;

    void Write(opstream& out) const;
    void Read(ipstream& in, int version);

    bool operator==(const TQuilMessTagList&) const = default;

private:
    std::map<int32_t, TQuilMessTag> tags_;
};

/// One attachment description.
struct TQuilAttachment {
    TQuilAttachment() = default;
    TQuilAttachment(std::string fileName, std::string text) : file(std::move(fileName)), description(std::move(text)) {}

    /// A name or a path.
    std::string file;
    std::string description;
    std::string type = "application";
    std::string subtype = "octet-stream";
    /// A transfer-encoding code.
    int16_t encoding = 8;
    /// A picture shown inside the rich text body.
    bool inlineImage = false;

    bool operator==(const TQuilAttachment& other) const { return file == other.file; }
};

class TQuilAttachments {
public:
    static constexpr TStreamClass kStreamClass{"TQuilAttachments", 2};

    TQuilAttachments() = default;
    TQuilAttachments(const TQuilAttachments& other) { Assign(other); }
    TQuilAttachments& operator=(const TQuilAttachments& other);

    void Assign(const TQuilAttachments& other);
    size_t GetCount() const { return items_.size(); }
    int GetFlaggedCount() const { return flagged_; }
    const TQuilAttachment& At(size_t index) const { return items_.at(index); }
    /// Keeps the flagged count right.
    void SetInline(size_t index, bool flag);
    void Add(TQuilAttachment attachment);
    /// Puts the attachment in the place of the one at the index; false when there is none.
    bool Replace(size_t index, TQuilAttachment attachment);
    bool Remove(size_t index);
    void Clear() { items_.clear(), flagged_ = 0; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    void Write(opstream& out) const;
    void Read(ipstream& in, int version);

private:
    std::vector<TQuilAttachment> items_;
    int flagged_ = 0;
};

/// One mail message: its headers, the identity of its row, its properties, recipients, body, tags, attachments and
/// the sender's vCard. Recipients live in the address fields and never in the header list.
class TQuilMessage : public TMessFields, public TMessRowIdentity {
public:
    static constexpr TStreamClass kStreamClass{"TQuilMessage", 5};
    /// FLAGS value of a reply that is not yet sent.
    static constexpr int32_t kFlagReplySent = 8;

    TQuilMessage() { Clear(); }
    TQuilMessage(const TQuilMessage& other);
    TQuilMessage& operator=(const TQuilMessage& other);
    TQuilMessage(TQuilMessage&&) noexcept;
    TQuilMessage& operator=(TQuilMessage&&) noexcept;
    ~TQuilMessage() override;

    void Clear();

    /// Names are trimmed and matched without regard to case; "to", "cc", "bcc" are the literal addresses and "_to",
    /// "_cc", "_bcc" the address-book entries.
    bool SetHeaderValue(std::string_view name, std::string_view value);
    bool RemoveHeaderValue(std::string_view name);
    bool HasHeaderValue(std::string_view name) const;
    std::string GetHeaderValue(std::string_view name) const;
    /// The header list's text, then "To : ", "CC : " and "BCC : " lines of the resolved recipients that are not empty.
    std::string GetHeaderBlock() const;

    TMessProperties& Properties() { return properties_; }
    const TMessProperties& Properties() const { return properties_; }
    bool IsIncoming() const { return properties_.IsIncoming(); }
    bool IsOutgoing() const { return properties_.IsOutgoing(); }
    bool IsEncrypted() const { return properties_.encryptionMethod != 0; }
    /// Outgoing, not flagged as sent reply, and answering a stored message.
    bool IsUnsentReply() const;

    TQuilMessAddress& To() { return to_; }
    TQuilMessAddress& CC() { return cc_; }
    TQuilMessAddress& BCC() { return bcc_; }
    const TQuilMessAddress& To() const { return to_; }
    const TQuilMessAddress& CC() const { return cc_; }
    const TQuilMessAddress& BCC() const { return bcc_; }
    bool SetTo(std::string_view text) { return to_.SetLiteral(text), true; }
    bool SetCC(std::string_view text) { return cc_.SetLiteral(text), true; }
    bool SetBCC(std::string_view text) { return bcc_.SetLiteral(text), true; }
    bool SetToEntries(std::string_view text) { return to_.SetEntries(text), true; }
    bool SetCCEntries(std::string_view text) { return cc_.SetEntries(text), true; }
    bool SetBCCEntries(std::string_view text) { return bcc_.SetEntries(text), true; }

    TQuilMessBody& Body() { return body_; }
    const TQuilMessBody& Body() const { return body_; }
    /// Null clears the body.
    bool SetBodyText(const char* text);
    bool SetBodyString(std::string_view text);
    bool SetPlainBodyBuffer(std::string block);
    bool SetTxBodyBuffer(std::string block);
    bool SetPlainBodyBytes(const void* data, uint64_t length);
    bool SetTxBodyBytes(const void* data, uint64_t length);

    TQuilMessTagList& Tags() { return tags_; }
    const TQuilMessTagList& Tags() const { return tags_; }

    TQuilAttachments& Attachments() { return attachments_; }
    const TQuilAttachments& Attachments() const { return attachments_; }
    size_t GetAttachmentCount() const { return attachments_.GetCount(); }
    int GetFlaggedAttachmentCount() const { return attachments_.GetFlaggedCount(); }
    /// Added attachments start unflagged.
    bool AddAttachment(TQuilAttachment attachment);
    bool AttachFile(std::string_view file);

    const std::string& GetExtraText() const { return extraText_; }
    void SetExtraText(std::string_view text) { extraText_ = text; }
    const std::string& GetVCardText() const { return vCard_; }
    void SetVCardText(std::string_view text) { vCard_ = text; }
    const TMimeObject* GetMimeTree() const { return mimeTree_.get(); }
    void SetMimeTree(std::unique_ptr<TMimeObject> tree);

    /// A rough count of the bytes that the persistent form takes.
    size_t GetStreamSize() const;

    void Write(opstream& out) const;
    void Read(ipstream& in, int version);
    void WriteBase(opstream& out) const;
    void ReadBase(ipstream& in);
    /// The MIME tree member in its persistent form: a bool and, when set, the tree.
    void WriteMimeTree(opstream& out) const;
    void ReadMimeTree(ipstream& in);

    bool operator==(const TQuilMessage& other) const { return GetId() == other.GetId(); }
    bool operator<(const TQuilMessage& other) const { return GetId() < other.GetId(); }

    /// Turns a recipient field into its addresses, groups expanded or not. Start-up connects the address book; until
    /// then only the literal addresses are known.
    using TAddressResolver = std::function<std::string(const TQuilMessAddress& field, bool expandGroups)>;
    static void SetAddressResolver(TAddressResolver resolver);
    static std::string ResolveAddressField(const TQuilMessAddress& field, bool expandGroups);

private:
    TQuilMessAddress* AddressField(std::string_view lowerName, bool* entries);
    void CopyFrom(const TQuilMessage& other);

    TMessProperties properties_;
    TQuilMessAddress to_;
    TQuilMessAddress cc_;
    TQuilMessAddress bcc_;
    TQuilMessBody body_;
    TQuilMessTagList tags_;
    std::string extraText_;
    TQuilAttachments attachments_;
    std::unique_ptr<TMimeObject> mimeTree_;
    std::string vCard_;
};

/// What the reading window shows of a message: its body, or a text of its own when there is none or it is
/// encrypted.
class TQuilMessHelper {
public:
    explicit TQuilMessHelper(TQuilMessage* message = nullptr) { SetMessage(message); }
    TQuilMessHelper(const TQuilMessHelper&) = delete;
    TQuilMessHelper& operator=(const TQuilMessHelper&) = delete;

    void SetMessage(TQuilMessage* message);
    TQuilMessage* GetMessage() const { return message_; }
    TQuilMessBody& GetBody() const { return *shown_; }

private:
    TQuilMessage* message_ = nullptr;
    TQuilMessBody own_;
    TQuilMessBody* shown_ = &own_;
};

} // namespace quillet
