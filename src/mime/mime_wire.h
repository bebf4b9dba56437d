#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// What the reader and the writer of parts share with the raw message.
namespace quillet {

class TMessFields;
class TMimeObject;

namespace mime_detail {

/// A part's header fields, an empty line and its encoded content, in CR LF lines of at most 998 bytes.
std::string WritePart(const TMimeObject& part);
void AppendPart(const TMimeObject& part, std::string& wire);
/// A little more than the bytes that `AppendPart` will write, so that the text can be made in one allocation.
uint64_t EstimateWireSize(const TMimeObject& part);

/// Bytes that grow at their end, in memory that the parts reader can take over without a copy.
class TGrowingBuffer {
public:
    TGrowingBuffer() = default;
    TGrowingBuffer(const TGrowingBuffer&) = delete;
    TGrowingBuffer& operator=(const TGrowingBuffer&) = delete;
    ~TGrowingBuffer();

    void Reserve(size_t capacity);
    void Append(std::string_view bytes);
    std::string_view View() const { return {data_, size_}; }
    size_t Size() const { return size_; }
    /// Hands over the memory, which `free` releases, and leaves the buffer empty.
    char* Release();

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

/// The tree of a message whose Content-* header lines (raw, LF-separated), an empty line and body the buffer holds.
/// The buffer is consumed; when the parts cannot be read, null, and the buffer is left as it was.
std::unique_ptr<TMimeObject> ReadParts(TGrowingBuffer& message);

} // namespace mime_detail
} // namespace quillet
