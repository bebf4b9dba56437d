// The persistent forms of the message and its parts.

#include "mime/mime_object.h"
#include "store/mess_streams.h"
#include "store/quil_message.h"

#include <algorithm>

namespace quillet {
namespace {

constexpr uint64_t kBodyChunk = 4096;
/// The version of the header-list part of a message object.
constexpr int32_t kMessageBaseVersion = 1;

} // namespace

void TQuilMessAddress::Write(opstream& out) const
{
    out.WriteString(literal_);
    out.WriteString(entries_);
}

void TQuilMessAddress::Read(ipstream& in, int /*version*/)
{
    literal_ = in.ReadString();
    entries_ = in.ReadString();
}

void TQuilMessBody::Write(opstream& out) const
{
    out.WriteLong(static_cast<int32_t>(length_));
    if (length_ != 0) {
        uint64_t written = 0;
        if (data_) {
            written = std::min<uint64_t>(length_, data_->size());
            out.WriteBytes(std::string_view(*data_).substr(0, written));
        } else if (IsReferenced()) {
            try {
                const TFile source(file_, TFile::Mode::Read);
                std::string chunk(kBodyChunk, '\0');
                while (written < length_) {
                    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kBodyChunk, length_ - written));
                    const size_t got =
                        source.ReadAt(static_cast<uint64_t>(offset_) + written, std::span(chunk.data(), wanted));
                    if (got == 0)
                        break;
                    out.WriteBytes(std::string_view(chunk).substr(0, got));
                    written += got;
                }
            } catch (const TFileError&) {
                // What the file cannot give is written as zeros, so that the length holds.
            }
        }
        if (written < length_)
            out.WriteBytes(std::string(length_ - written, '\0'));
    }
    out.WriteString(type_);
    out.WriteString(subtype_);
}

void TQuilMessBody::Read(ipstream& in, int /*version*/)
{
    ReleaseData();
    type_ = "text";
    subtype_ = "plain";
    const uint64_t length = in.ReadCount();
    if (length != 0) {
        auto* memo = dynamic_cast<impstream*>(&in);
        if (memo && memo->DefersBodies()) {
            SetReference(memo->GetFile(), memo->GetFileOffset(), length);
            in.Skip(length);
        } else {
            TakeBuffer(in.ReadBytes(length));
        }
    }
    type_ = in.ReadString();
    subtype_ = in.ReadString();
}

void TQuilMessTagList::Write(opstream& out) const
{
    out.WriteShortWord(static_cast<uint16_t>(tags_.size()));
    for (const auto& [id, tag] : tags_) {
        out.WriteLong(id);
        out.WriteString(tag.name);
        out.WriteShortWord(static_cast<uint16_t>(tag.value));
    }
}

void TQuilMessTagList::Read(ipstream& in, int /*version*/)
{
    tags_.clear();
    const uint16_t count = in.ReadShortWord();
    for (uint16_t i = 0; i < count; ++i) {
        const int32_t id = in.ReadLong();
        const std::string name = in.ReadString();
        const auto value = static_cast<int16_t>(in.ReadShortWord());
        AddTag(id, name, value);
    }
}

void TQuilAttachments::Write(opstream& out) const
{
    out.WriteLong(static_cast<int32_t>(items_.size()));
    for (const TQuilAttachment& item : items_) {
        out.WriteString(item.file);
        out.WriteString(item.description);
        out.WriteString(item.type);
        out.WriteString(item.subtype);
        out.WriteLong(item.encoding);
        out.WriteLong(item.inlineImage ? 1 : 0);
    }
}

void TQuilAttachments::Read(ipstream& in, int version)
{
    Clear();
    const size_t count = in.ReadCount();
    for (size_t i = 0; i < count; ++i) {
        TQuilAttachment item;
        item.file = in.ReadString();
        item.description = in.ReadString();
        item.type = in.ReadString();
        item.subtype = in.ReadString();
        item.encoding = static_cast<int16_t>(in.ReadLong());
        item.inlineImage = version > 1 && in.ReadBool();
        Add(std::move(item));
    }
}

void TQuilMessage::WriteBase(opstream& out) const
{
    out.WriteLong(kMessageBaseVersion);
    TMessFields::WriteBase(out);
}

void TQuilMessage::ReadBase(ipstream& in)
{
    const int version = in.GetVersion() != 0 ? in.ReadLong() : TMessFields::kBaseVersion;
    TMessFields::ReadBase(in, version);
}

void TQuilMessage::WriteMimeTree(opstream& out) const
{
    out.WriteBool(mimeTree_ != nullptr);
    if (mimeTree_)
        mimeTree_->WriteTree(out);
}

void TQuilMessage::ReadMimeTree(ipstream& in)
{
    mimeTree_.reset();
    if (in.ReadBool())
        mimeTree_ = TMimeObject::ReadTree(in);
}

void TQuilMessage::Write(opstream& out) const
{
    WriteBase(out);
    out.WriteLong(GetRecordNumber());
    out.WriteString(GetId());
    out.WriteString(GetParentId());
    out.WriteString(GetNet());
    out.WriteWord(properties_.type);
    out.WriteBool(properties_.read);
    out.WriteLong(properties_.flags);
    out.WriteString(properties_.cabinetCode);
    out.WriteTime(GetSentTime());
    out.WriteTime(GetReceivedTime());
    properties_.Write(out);
    out.WriteObject(to_);
    out.WriteObject(cc_);
    out.WriteObject(bcc_);
    out.WriteObject(body_);
    out.WriteString(extraText_);
    out.WriteObject(attachments_);
    WriteMimeTree(out);
    out.WriteString(vCard_);
    out.WriteObject(tags_);
}

void TQuilMessage::Read(ipstream& in, int version)
{
    Clear();
    ReadBase(in);
    SetRecordNumber(in.ReadLong());
    SetId(in.ReadString());
    SetParentId(in.ReadString());
    SetNet(in.ReadString());
    TMessRowState state;
    state.type = in.ReadWord();
    state.read = in.ReadBool();
    state.flags = in.ReadLong();
    state.cabinetCode = in.ReadString();
    SetSentTime(in.ReadTime());
    SetReceivedTime(in.ReadTime());
    properties_.Read(in);
    // The row's own items stand over the copies inside the properties.
    static_cast<TMessRowState&>(properties_) = std::move(state);
    in.ReadObject(to_);
    in.ReadObject(cc_);
    in.ReadObject(bcc_);
    in.ReadObject(body_);
    if (version == 1) {
        TQuilMessBody second;
        in.ReadObject(second);
        if (second.HasContent())
            body_ = std::move(second);
    }
    extraText_ = in.ReadString();
    in.ReadObject(attachments_);
    ReadMimeTree(in);
    if (version > 3)
        vCard_ = in.ReadString();
    if (version > 4)
        in.ReadObject(tags_);
}

} // namespace quillet
