#include "mime/gmime_handle.h"
#include "mime/gmime_library.h"
#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "mime/mime_wire.h"
#include "platform/text.h"
#include "platform/utf8.h"

#include <fcntl.h>
#include <gmime/gmime.h>
#include <unistd.h>

namespace quillet::mime_detail {
namespace {

constexpr size_t kMaxLineBytes = 998;

// A stream that appends what is written to a string, so that the wire text is made in one place.
struct TStringSink {
    GMimeStream parent;
    std::string* out;
};
struct TStringSinkClass {
    GMimeStreamClass parent_class;
};

G_DEFINE_TYPE(TStringSink, string_sink, GMIME_TYPE_STREAM)

ssize_t SinkWrite(GMimeStream* stream, const char* bytes, size_t length)
{
    reinterpret_cast<TStringSink*>(stream)->out->append(bytes, length);
    stream->position += static_cast<gint64>(length);
    return static_cast<ssize_t>(length);
}

ssize_t SinkRead(GMimeStream*, char*, size_t)
{
    return -1;
}
int SinkSucceed(GMimeStream*)
{
    return 0;
}
gboolean SinkAtEnd(GMimeStream*)
{
    return TRUE;
}
gint64 SinkSeek(GMimeStream*, gint64, GMimeSeekWhence)
{
    return -1;
}
gint64 SinkTell(GMimeStream* stream)
{
    return stream->position;
}
gint64 SinkLength(GMimeStream*)
{
    return -1;
}
GMimeStream* SinkSubstream(GMimeStream*, gint64, gint64)
{
    return nullptr;
}

void string_sink_class_init(TStringSinkClass* type)
{
    GMimeStreamClass* stream = GMIME_STREAM_CLASS(type);
    stream->read = SinkRead;
    stream->write = SinkWrite;
    stream->flush = SinkSucceed;
    stream->close = SinkSucceed;
    stream->eos = SinkAtEnd;
    stream->reset = SinkSucceed;
    stream->seek = SinkSeek;
    stream->tell = SinkTell;
    stream->length = SinkLength;
    stream->substream = SinkSubstream;
}

void string_sink_init(TStringSink* sink)
{
    sink->out = nullptr;
}

GMimeStream* StringSinkNew(std::string& out)
{
    auto* sink = static_cast<TStringSink*>(g_object_new(string_sink_get_type(), nullptr));
    sink->out = &out;
    g_mime_stream_construct(GMIME_STREAM(sink), 0, -1);
    return GMIME_STREAM(sink);
}

bool HasLongLine(std::string_view text)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end - start > kMaxLineBytes)
            return true;
        start = end + 1;
    }
    return false;
}

bool HasLoneCarriageReturnOrZero(std::string_view text)
{
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\0' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n')))
            return true;
    }
    return false;
}

GMimeContentEncoding TextEncoding(int16_t code, std::string_view text)
{
    const bool safeLines = !HasLongLine(text) && !HasLoneCarriageReturnOrZero(text);
    switch (code) {
    case kEncodingBase64: return GMIME_CONTENT_ENCODING_BASE64;
    case kEncoding7Bit:
        return safeLines && IsAscii(text) ? GMIME_CONTENT_ENCODING_7BIT : GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    case kEncoding8Bit: return safeLines ? GMIME_CONTENT_ENCODING_8BIT : GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    default: return GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    }
}

bool IsContentTypeOrEncoding(std::string_view name)
{
    return EqualsNoCase(name, "Content-Type") || EqualsNoCase(name, "Content-Transfer-Encoding");
}

void CopyHeaders(const TMimeObject& from, GMimeObject* to)
{
    for (TFieldListIterator field(from.GetFields()); field.HasMore(); field.Next()) {
        if (!IsContentTypeOrEncoding(field.GetName()) && !field.GetName().starts_with('_'))
            g_mime_object_set_header(to, field.GetName().c_str(), field.GetValue().c_str(), "utf-8");
    }
    for (const auto& [name, value] : from.GetParameters()) {
        if (!EqualsNoCase(name, "boundary") && !EqualsNoCase(name, "charset"))
            g_mime_object_set_content_type_parameter(to, name.c_str(), ToValidUtf8(value).c_str());
    }
}

GMimeStream* OpenContent(const TMimeObject& part, std::string& memory)
{
    if (part.GetFilePath().empty()) {
        memory = part.GetData();
        return g_mime_stream_mem_new_with_buffer(memory.data(), memory.size());
    }
    // The file is read through the library as it writes, so that a large one never lies in memory whole.
    const TFile file(part.GetFilePath(), TFile::Mode::Read);
    const int descriptor = fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0)
        throw TMimeError(Concat("Cannot read ", part.GetFilePath().string()));
    GMimeStream* whole = g_mime_stream_fs_new(descriptor);
    if (part.GetFileOffset() == 0 && part.GetFileLength() == UINT64_MAX)
        return whole;
    const uint64_t size = file.Size();
    const uint64_t length = part.GetFileLength();
    if (part.GetFileOffset() > size || (length != UINT64_MAX && length > size - part.GetFileOffset())) {
        g_object_unref(whole);
        throw TMimeError(Concat("The file ", part.GetFilePath().string(), " is shorter than its part."));
    }
    const uint64_t end = length == UINT64_MAX ? size : part.GetFileOffset() + length;
    GMimeStream* block =
        g_mime_stream_substream(whole, static_cast<gint64>(part.GetFileOffset()), static_cast<gint64>(end));
    g_object_unref(whole);
    return block;
}

TObjectRef<GMimeObject> BuildLeaf(const TMimeObject& from)
{
    std::string memory;
    TObjectRef<GMimeStream> content;
    if (from.IsText() && !from.IsBinary() && from.GetFilePath().empty()) {
        // Text in memory is held as UTF-8, so it says so. A file keeps its bytes as they are, whatever its type.
        memory = ToValidUtf8(from.GetData());
        content.reset(g_mime_stream_mem_new_with_buffer(memory.data(), memory.size()));
        GMimeTextPart* text = g_mime_text_part_new_with_subtype(from.GetSubtype().c_str());
        TObjectRef<GMimeObject> made(GMIME_OBJECT(text));
        TObjectRef<GMimeDataWrapper> wrapper(
            g_mime_data_wrapper_new_with_stream(content.get(), GMIME_CONTENT_ENCODING_DEFAULT));
        g_mime_part_set_content(GMIME_PART(text), wrapper.get());
        g_mime_text_part_set_charset(text, IsAscii(memory) ? "us-ascii" : "utf-8");
        g_mime_part_set_content_encoding(GMIME_PART(text), TextEncoding(from.GetEncoding(), memory));
        CopyHeaders(from, made.get());
        if (const std::string name = from.GetSuggestedName(); !name.empty())
            g_mime_part_set_filename(GMIME_PART(text), name.c_str());
        return made;
    }
    try {
        content.reset(OpenContent(from, memory));
    } catch (const TFileError& error) {
        throw TMimeError(error.what());
    }
    GMimePart* part = g_mime_part_new_with_type(from.GetType().c_str(), from.GetSubtype().c_str());
    TObjectRef<GMimeObject> made(GMIME_OBJECT(part));
    TObjectRef<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(content.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, wrapper.get());
    CopyHeaders(from, made.get());
    if (from.IsType("message")) {
        const std::string bytes = from.GetData();
        g_mime_part_set_content_encoding(part, HasLongLine(bytes) ? GMIME_CONTENT_ENCODING_BASE64
                                               : IsAscii(bytes)   ? GMIME_CONTENT_ENCODING_7BIT
                                                                  : GMIME_CONTENT_ENCODING_8BIT);
    } else {
        g_mime_part_set_content_encoding(part, from.GetEncoding() == kEncodingQuotedPrintable
                                                   ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
                                                   : GMIME_CONTENT_ENCODING_BASE64);
    }
    std::string name = from.GetSuggestedName();
    if (name.empty() && !from.GetFilePath().empty())
        name = from.GetFilePath().filename().string();
    if (!name.empty()) {
        if (!from.GetFields().HasValue("Content-Disposition"))
            g_mime_object_set_disposition(made.get(), "attachment");
        g_mime_part_set_filename(part, ToValidUtf8(name).c_str());
    }
    return made;
}

TObjectRef<GMimeObject> Build(const TMimeObject& from, int depth)
{
    if (!from.IsMultipart() || (from.GetCount() == 0 && from.HasData()))
        return BuildLeaf(from);
    GMimeMultipart* multipart = g_mime_multipart_new_with_subtype(from.GetSubtype().c_str());
    TObjectRef<GMimeObject> made(GMIME_OBJECT(multipart));
    CopyHeaders(from, made.get());
    if (depth < TMimeObject::kMaxDepth) {
        for (size_t at = 0; at < from.GetCount(); ++at) {
            TObjectRef<GMimeObject> child = Build(from.GetPart(at), depth + 1);
            g_mime_multipart_add(multipart, child.get());
        }
    }
    return made;
}

} // namespace

uint64_t EstimateWireSize(const TMimeObject& part)
{
    constexpr uint64_t kHeaderAllowance = 1024;
    const uint64_t content = part.GetDataSize();
    // Base64 and quoted-printable with their line ends stay within 1.4 times the bytes for common content.
    uint64_t estimate = kHeaderAllowance + content / 5 * 7;
    for (size_t at = 0; at < part.GetCount(); ++at)
        estimate += EstimateWireSize(part.GetPart(at));
    return estimate;
}

std::string WritePart(const TMimeObject& part)
{
    std::string wire;
    AppendPart(part, wire);
    return wire;
}

void AppendPart(const TMimeObject& part, std::string& wire)
{
    EnsureLibrary();
    TObjectRef<GMimeObject> built = Build(part, 0);
    TObjectRef<GMimeStream> sink(StringSinkNew(wire));
    GMimeFormatOptions* format = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(format, GMIME_NEWLINE_FORMAT_DOS);
    const ssize_t written = g_mime_object_write_to_stream(built.get(), format, sink.get());
    g_mime_format_options_free(format);
    if (written < 0)
        throw TMimeError("A part of the message could not be read.");
}

} // namespace quillet::mime_detail
