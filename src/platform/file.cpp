#include "platform/file.h"

#include "platform/text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quillet {
namespace {

TWriteHook writeHook;

void BeforeWrite(const Path& path)
{
    if (writeHook)
        writeHook(path);
}

/// Makes a system call, again when a signal interrupts it, and throws when it fails.
template <class Call>
auto Checked(std::string_view action, const Path& path, Call call)
{
    for (;;) {
        if (const auto result = call(); result >= 0)
            return result;
        if (errno != EINTR)
            throw TFileError(action, path, errno);
    }
}

int OpenFlags(TFile::Mode mode)
{
    switch (mode) {
    case TFile::Mode::Read: break;
    case TFile::Mode::ReadWrite: return O_RDWR;
    case TFile::Mode::OpenOrCreate: return O_RDWR | O_CREAT;
    case TFile::Mode::Create: return O_RDWR | O_CREAT | O_TRUNC;
    case TFile::Mode::CreateNew: return O_RDWR | O_CREAT | O_EXCL;
    }
    return O_RDONLY;
}

/// The first of "name.suffix", "name.suffix-2" and so on that no file has.
Path UnusedName(const Path& path, std::string_view suffix)
{
    const std::string stem = Concat(path.native(), suffix);
    Path name = stem;
    for (int number = 2; FileExists(name); ++number)
        name = Concat(stem, "-", std::to_string(number));
    return name;
}

Path FollowLinks(const Path& path)
{
    std::error_code error;
    Path followed = std::filesystem::canonical(path, error);
    return error ? path : followed;
}

} // namespace

TFileError::TFileError(std::string_view action, const Path& path, int code)
    : std::runtime_error(Concat("Cannot ", action, " ", path.native(), ": ", std::strerror(code))), code_(code)
{
}

TFile::TFile(Path path, Mode mode) : path_(std::move(path))
{
    const int flags = OpenFlags(mode) | O_CLOEXEC;
    if (flags & O_CREAT)
        BeforeWrite(path_);
    descriptor_ = Checked(flags & O_CREAT ? "create" : "open", path_,
                          [&] { return open(path_.c_str(), flags, S_IRUSR | S_IWUSR); });
}

TFile::TFile(TFile&& other) noexcept : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1))
{
}

TFile& TFile::operator=(TFile&& other) noexcept
{
    TFile taken(std::move(other));
    std::swap(path_, taken.path_);
    std::swap(descriptor_, taken.descriptor_);
    return *this;
}

TFile::~TFile()
{
    if (IsOpen())
        close(descriptor_);
}

uint64_t TFile::Size() const
{
    struct stat status = {};
    Checked("read", path_, [&] { return fstat(descriptor_, &status); });
    return status.st_size;
}

size_t TFile::ReadAt(uint64_t offset, std::span<char> buffer) const
{
    size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t count = Checked("read", path_, [&] {
            return pread(descriptor_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
        });
        if (count == 0)
            break;
        done += count;
    }
    return done;
}

void TFile::WriteAt(uint64_t offset, std::string_view bytes)
{
    BeforeWrite(path_);
    while (!bytes.empty()) {
        const ssize_t count = Checked("write", path_, [&] {
            return pwrite(descriptor_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        });
        bytes.remove_prefix(count);
        offset += count;
    }
}

void TFile::Truncate(uint64_t size)
{
    BeforeWrite(path_);
    Checked("write", path_, [&] { return ftruncate(descriptor_, static_cast<off_t>(size)); });
}

void TFile::Sync()
{
    BeforeWrite(path_);
    Checked("write", path_, [&] { return fdatasync(descriptor_); });
}

bool TFile::TryLock()
{
    if (flock(descriptor_, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK)
        throw TFileError("lock", path_, errno);
    return false;
}

TFileReplacement::TFileReplacement(const Path& target)
    : target_(FollowLinks(target)), file_(UnusedName(target_, ".saving"), TFile::Mode::CreateNew)
{
    if (struct stat status = {}; stat(target_.c_str(), &status) == 0)
        fchmod(file_.Descriptor(), status.st_mode & ACCESSPERMS);
}

TFileReplacement::~TFileReplacement()
{
    if (!committed_)
        unlink(file_.GetPath().c_str());
}

void TFileReplacement::Write(std::string_view bytes)
{
    file_.WriteAt(size_, bytes);
    size_ += bytes.size();
}

void TFileReplacement::Commit()
{
    file_.Sync();
    RenameFile(file_.GetPath(), target_);
    committed_ = true;
    SyncDirectory(target_.parent_path());
}

bool FileExists(const Path& path)
{
    return access(path.c_str(), F_OK) == 0;
}

std::string ReadFile(const Path& path)
{
    const TFile file(path, TFile::Mode::Read);
    std::string contents(file.Size(), '\0');
    contents.resize(file.ReadAt(0, contents));
    return contents;
}

std::optional<std::string> ReadFileIfExists(const Path& path)
{
    if (access(path.c_str(), F_OK) != 0 && errno == ENOENT)
        return std::nullopt;
    return ReadFile(path);
}

void ReplaceFile(const Path& path, std::string_view contents)
{
    TFileReplacement replacement(path);
    replacement.Write(contents);
    replacement.Commit();
}

void RenameFile(const Path& from, const Path& to)
{
    BeforeWrite(to);
    Checked("rename", from, [&] { return rename(from.c_str(), to.c_str()); });
}

void RemoveFile(const Path& path)
{
    BeforeWrite(path);
    if (unlink(path.c_str()) != 0 && errno != ENOENT)
        throw TFileError("remove", path, errno);
}

void MakeDirectory(const Path& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::create_directories(path, error))
        fs::permissions(path, fs::perms::owner_all, error);
    if (error)
        throw TFileError("create", path, error.value());
}

void SyncDirectory(const Path& directory)
{
    const TFile file(directory.empty() ? "." : directory, TFile::Mode::Read);
    // Some file systems cannot force a directory and say so with EINVAL.
    if (fsync(file.Descriptor()) != 0 && errno != EINVAL)
        throw TFileError("write", directory, errno);
}

Path SetAside(const Path& path)
{
    Path aside = UnusedName(path, ".damaged");
    RenameFile(path, aside);
    return aside;
}

void SetWriteHook(TWriteHook hook)
{
    writeHook = std::move(hook);
}

} // namespace quillet
