#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillet {

using Path = std::filesystem::path;

/// What every operation of this header throws. Its text is fit to show: "Cannot write x: No space left on device".
class TFileError : public std::runtime_error {
public:
    TFileError(std::string_view action, const Path& path, int code);

    /// The system's error number.
    int Code() const { return code_; }

private:
    int code_;
};

/// An open file, read and written at explicit offsets without a buffer. New files are for their owner alone.
class TFile {
public:
    enum class Mode {
        Read,
        ReadWrite,
        OpenOrCreate,
        /// Empties a file that exists.
        Create,
        /// Fails with EEXIST when the name is taken, even by a link.
        CreateNew,
    };

    TFile() = default;
    TFile(Path path, Mode mode);
    TFile(TFile&& other) noexcept;
    TFile& operator=(TFile&& other) noexcept;
    ~TFile();

    bool IsOpen() const { return descriptor_ >= 0; }
    int Descriptor() const { return descriptor_; }
    const Path& GetPath() const { return path_; }
    uint64_t Size() const;

    /// The count of bytes read, which is short only at the end of the file.
    size_t ReadAt(uint64_t offset, std::span<char> buffer) const;
    void WriteAt(uint64_t offset, std::string_view bytes);
    void Append(std::string_view bytes) { WriteAt(Size(), bytes); }
    void Truncate(uint64_t size);
    /// Forces what was written to the disk.
    void Sync();
    /// Takes the file for this opener alone until it closes or dies; false when another has it.
    bool TryLock();

private:
    Path path_;
    int descriptor_ = -1;
};

/// A file's new contents, written beside it. `Commit` swaps them in; without it the file stays as it was.
class TFileReplacement {
public:
    explicit TFileReplacement(const Path& target);
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;
    ~TFileReplacement();

    void Write(std::string_view bytes);
    void Commit();

private:
    Path target_;
    TFile file_;
    uint64_t size_ = 0;
    bool committed_ = false;
};

bool FileExists(const Path& path);
std::string ReadFile(const Path& path);
/// Nothing when there is no such file; any other failure throws.
std::optional<std::string> ReadFileIfExists(const Path& path);
/// Atomic and durable: after a kill or a power cut the file has its old contents or the new ones.
void ReplaceFile(const Path& path, std::string_view contents);
/// Replaces a file that has the new name.
void RenameFile(const Path& from, const Path& to);
/// A file that is not there counts as removed.
void RemoveFile(const Path& path);
/// Makes the directory, for its owner alone, and its missing parents.
void MakeDirectory(const Path& path);
/// Forces the names in a directory to the disk.
void SyncDirectory(const Path& directory);
/// Gives a damaged file a name that no other has, and tells which.
Path SetAside(const Path& path);

/// Runs before every change that this header makes to a file. Tests throw from it to fail a write, or exit in it.
using TWriteHook = std::function<void(const Path&)>;
void SetWriteHook(TWriteHook hook);

} // namespace quillet
