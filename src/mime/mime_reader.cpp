#include "mime/download_file.h"
#include "mime/gmime_handle.h"
#include "mime/gmime_library.h"
#include "mime/mail_text.h"
#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "mime/mime_wire.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <fcntl.h>
#include <gmime/gmime.h>

#include <cstdlib>
#include <cstring>

namespace quillet::mime_detail {
namespace {

// More containers than this in one message is a construction, not mail; it is kept as text.
constexpr size_t kMaxContainers = 2000;
// No message fills the download directory: parts beyond this many files stay in memory.
constexpr size_t kMaxSavedFiles = 500;

struct TReading {
    size_t filesLeft = kMaxSavedFiles;

    bool TakeFile()
    {
        if (filesLeft == 0)
            return false;
        --filesLeft;
        return true;
    }
};

size_t CountContainerHeaders(std::string_view text)
{
    size_t count = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (StartsWithNoCase(line, "content-type") &&
            (ContainsNoCase(line, "multipart") || ContainsNoCase(line, "message/")))
            ++count;
        at = end + 1;
    }
    return count;
}

int16_t EncodingCode(GMimeContentEncoding encoding)
{
    switch (encoding) {
    case GMIME_CONTENT_ENCODING_8BIT: return kEncoding8Bit;
    case GMIME_CONTENT_ENCODING_BINARY: return kEncodingBinary;
    case GMIME_CONTENT_ENCODING_BASE64: return kEncodingBase64;
    case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE: return kEncodingQuotedPrintable;
    case GMIME_CONTENT_ENCODING_UUENCODE: return kEncodingBase64;
    default: return kEncoding7Bit;
    }
}

std::string Text(const char* text)
{
    return text ? ToValidUtf8(text) : std::string();
}

void CopyHeaders(GMimeObject* from, TMimeObject& to)
{
    GMimeHeaderList* headers = g_mime_object_get_header_list(from);
    const int count = g_mime_header_list_get_count(headers);
    for (int at = 0; at < count; ++at) {
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, at);
        const std::string name = Text(g_mime_header_get_name(header));
        if (EqualsNoCase(name, "Content-Type") || EqualsNoCase(name, "Content-Transfer-Encoding") ||
            name.starts_with('_') || name.empty())
            continue;
        to.GetFields().AppendValue(name, DecodeHeaderValue(Text(g_mime_header_get_raw_value(header))));
    }
    GMimeContentType* type = g_mime_object_get_content_type(from);
    GMimeParamList* parameters = type ? g_mime_content_type_get_parameters(type) : nullptr;
    for (int at = 0; parameters && at < g_mime_param_list_length(parameters); ++at) {
        GMimeParam* parameter = g_mime_param_list_get_parameter_at(parameters, at);
        const std::string name = Text(g_mime_param_get_name(parameter));
        if (!EqualsNoCase(name, "boundary"))
            to.SetParameter(name, Text(g_mime_param_get_value(parameter)));
    }
}

std::string ToString(GMimeObject* object)
{
    TObjectRef<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, nullptr, stream.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

std::string Decoded(GMimeDataWrapper* content)
{
    if (!content)
        return {};
    TObjectRef<GMimeStream> stream(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, stream.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// Decodes straight into a new file of the download directory, so that a large part never lies in memory whole.
bool DecodeToDownloadFile(GMimeDataWrapper* content, TMimeObject& to)
{
    const Path directory = TMimeObject::GetDownloadDirectory();
    if (directory.empty() || !content)
        return false;
    Path saved;
    try {
        TFile file = CreateUniqueFile(to.GetSuggestedName(), directory, to.GetDefaultExtension());
        saved = file.GetPath();
        const int descriptor = fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 0);
        if (descriptor < 0)
            throw TMimeError("no descriptor");
        TObjectRef<GMimeStream> stream(g_mime_stream_fs_new(descriptor));
        if (g_mime_data_wrapper_write_to_stream(content, stream.get()) < 0 || g_mime_stream_flush(stream.get()) != 0)
            throw TMimeError("write failed");
    } catch (const std::exception&) {
        if (!saved.empty())
            RemoveFile(saved);
        return false;
    }
    to.SetDataFromFileBlock(saved, 0, UINT64_MAX);
    return true;
}

std::unique_ptr<TMimeObject> Convert(GMimeObject* from, int depth, TReading& reading);

std::unique_ptr<TMimeObject> ConvertPart(GMimePart* from, TReading& reading)
{
    GMimeContentType* type = g_mime_object_get_content_type(GMIME_OBJECT(from));
    auto to = std::make_unique<TMimeObject>(Text(g_mime_content_type_get_media_type(type)),
                                            Text(g_mime_content_type_get_media_subtype(type)),
                                            EncodingCode(g_mime_part_get_content_encoding(from)));
    CopyHeaders(GMIME_OBJECT(from), *to);
    to->SetSuggestedName(Text(g_mime_part_get_filename(from)));
    GMimeDataWrapper* content = g_mime_part_get_content(from);
    if (to->IsText()) {
        // Text is kept as UTF-8, and its charset says so from now on.
        to->SetData(ConvertToUtf8(Decoded(content), to->GetParameter("charset")));
        if (!to->GetParameter("charset").empty())
            to->SetParameter("charset", "utf-8");
        if ((to->IsAttachment() || !to->GetSuggestedName().empty()) && reading.TakeFile())
            to->SaveToDownloadDirectory();
    } else if (!reading.TakeFile() || !DecodeToDownloadFile(content, *to)) {
        to->SetData(Decoded(content));
    }
    return to;
}

std::unique_ptr<TMimeObject> ConvertMultipart(GMimeMultipart* from, int depth, TReading& reading)
{
    GMimeContentType* type = g_mime_object_get_content_type(GMIME_OBJECT(from));
    auto to = std::make_unique<TMimeMultipartObject>(Text(g_mime_content_type_get_media_subtype(type)));
    CopyHeaders(GMIME_OBJECT(from), *to);
    const int count = g_mime_multipart_get_count(from);
    for (int at = 0; at < count; ++at)
        to->Add(Convert(g_mime_multipart_get_part(from, at), depth + 1, reading));
    if (count == 0) {
        // Without a boundary the parts cannot be told apart: the content is kept as one text.
        auto text = std::make_unique<TMimeTextObject>();
        text->SetData(ConvertToUtf8(
            Concat(Text(g_mime_multipart_get_prologue(from)), Text(g_mime_multipart_get_epilogue(from))), ""));
        to->Add(std::move(text));
    }
    return to;
}

std::unique_ptr<TMimeObject> ConvertMessagePart(GMimeMessagePart* from, TReading& reading)
{
    GMimeContentType* type = g_mime_object_get_content_type(GMIME_OBJECT(from));
    auto to =
        std::make_unique<TMimeObject>("message", Text(g_mime_content_type_get_media_subtype(type)), kEncoding8Bit);
    CopyHeaders(GMIME_OBJECT(from), *to);
    GMimeMessage* message = g_mime_message_part_get_message(from);
    to->SetData(message ? ToString(GMIME_OBJECT(message)) : std::string());
    if (reading.TakeFile())
        to->SaveToDownloadDirectory();
    return to;
}

std::unique_ptr<TMimeObject> Convert(GMimeObject* from, int depth, TReading& reading)
{
    if (depth >= TMimeObject::kMaxDepth ||
        (!GMIME_IS_MULTIPART(from) && !GMIME_IS_PART(from) && !GMIME_IS_MESSAGE_PART(from))) {
        // What lies deeper is kept whole, as the text it came as.
        auto kept = std::make_unique<TMimeTextObject>();
        kept->SetData(ConvertToUtf8(ToString(from), ""));
        return kept;
    }
    if (GMIME_IS_MULTIPART(from))
        return ConvertMultipart(GMIME_MULTIPART(from), depth, reading);
    if (GMIME_IS_MESSAGE_PART(from))
        return ConvertMessagePart(GMIME_MESSAGE_PART(from), reading);
    return ConvertPart(GMIME_PART(from), reading);
}

} // namespace

TGrowingBuffer::~TGrowingBuffer()
{
    std::free(data_);
}

void TGrowingBuffer::Reserve(size_t capacity)
{
    if (capacity <= capacity_)
        return;
    char* grown = static_cast<char*>(std::realloc(data_, capacity));
    if (!grown)
        throw std::bad_alloc();
    data_ = grown;
    capacity_ = capacity;
}

void TGrowingBuffer::Append(std::string_view bytes)
{
    if (size_ + bytes.size() > capacity_)
        Reserve(std::max({size_ + bytes.size(), capacity_ * 2, size_t{4096}}));
    if (!bytes.empty())
        std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

char* TGrowingBuffer::Release()
{
    char* released = data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return released;
}

std::unique_ptr<TMimeObject> ReadParts(TGrowingBuffer& message)
{
    if (message.Size() > G_MAXUINT || CountContainerHeaders(message.View()) > kMaxContainers)
        return nullptr;
    EnsureLibrary();
    const size_t size = message.Size();
    // The library frees with the allocator that the buffer uses.
    GByteArray* bytes = g_byte_array_new_take(reinterpret_cast<guint8*>(message.Release()), size);
    TObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(bytes));
    TObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    TObjectRef<GMimeObject> parsed(g_mime_parser_construct_part(parser.get(), nullptr));
    TReading reading;
    std::unique_ptr<TMimeObject> tree = parsed ? Convert(parsed.get(), 0, reading) : nullptr;
    if (!tree)
        message.Append(std::string_view(reinterpret_cast<const char*>(bytes->data), bytes->len));
    return tree;
}

} // namespace quillet::mime_detail
