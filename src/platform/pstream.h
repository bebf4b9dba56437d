#pragma once

#include "platform/date_time.h"

#include <cstdint>
#include <iosfwd>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// Persistent streams. Numbers are little-endian: a long, a word and a bool take 4 bytes, a short word 2, a time 8.
// A string is its length as a long and its bytes. An object is '[', its class name, its version, its body and ']'.
//
// A streamable class has
//     static constexpr TStreamClass kStreamClass{"Name", version};
//     void Write(opstream&) const;
//     void Read(ipstream&, int version);

namespace quillet {

/// The stream ends early or does not hold what its reader expects.
class TStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TStreamClass {
    std::string_view name;
    /// What is written; every version up to it is read.
    int version;
};

/// Writes into memory.
class opstream {
public:
    void WriteBytes(std::string_view bytes) { bytes_ += bytes; }
    void WriteLong(int32_t value);
    void WriteWord(int16_t value) { WriteLong(value); }
    void WriteShortWord(uint16_t value);
    void WriteBool(bool value) { WriteLong(value ? 1 : 0); }
    void WriteString(std::string_view text);
    void WriteTime(TTime time);

    void BeginObject(const TStreamClass& streamClass);
    void EndObject();

    template <class T>
    void WriteObject(const T& object)
    {
        BeginObject(T::kStreamClass);
        object.Write(*this);
        EndObject();
    }

    void Reserve(size_t size) { bytes_.reserve(size); }
    std::string_view Bytes() const { return bytes_; }
    /// Hands over what was written and leaves the stream empty.
    std::string TakeBlock();

private:
    std::string bytes_;
};

/// Reads from memory or through a stream buffer. Every read is checked and throws `TStreamError`.
class ipstream {
public:
    /// The bytes must outlive the stream.
    explicit ipstream(std::string_view bytes) : memory_(bytes), size_(bytes.size()) {}
    /// Reads `size` bytes from where the buffer stands; `Skip` seeks in it.
    ipstream(std::streambuf& buffer, uint64_t size) : buffer_(&buffer), size_(size) {}
    virtual ~ipstream() = default;

    void ReadBytes(std::span<char> bytes);
    std::string ReadBytes(uint64_t count);
    void Skip(uint64_t count);
    int32_t ReadLong();
    int16_t ReadWord() { return static_cast<int16_t>(ReadLong()); }
    uint16_t ReadShortWord();
    bool ReadBool() { return ReadLong() != 0; }
    /// A long that counts bytes or items still to come, and so cannot pass the bytes that remain.
    size_t ReadCount();
    std::string ReadString() { return ReadBytes(ReadCount()); }
    TTime ReadTime();

    /// Gives the version found. Another class, or a version newer than ours, is an error.
    int BeginObject(const TStreamClass& streamClass);
    void EndObject();

    template <class T>
    void ReadObject(T& object)
    {
        const int version = BeginObject(T::kStreamClass);
        object.Read(*this, version);
        EndObject();
    }

    uint64_t Position() const { return position_; }
    uint64_t Remaining() const { return size_ - position_; }

    /// 0 for a stream in which the base parts of objects have no version of their own; else 1, the default.
    int GetVersion() const { return version_; }
    void SetVersion(int version) { version_ = version; }

private:
    void Require(uint64_t count) const;
    void ReadMark(char mark);
    template <class T>
    T ReadNumber();

    std::string_view memory_;
    std::streambuf* buffer_ = nullptr;
    uint64_t size_;
    uint64_t position_ = 0;
    int version_ = 1;
};

} // namespace quillet
