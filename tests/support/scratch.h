#pragma once

#include "platform/file.h"

#include <string>
#include <vector>

namespace quillet {

/// A new directory that goes with this object.
class TScratchDirectory {
public:
    TScratchDirectory();
    TScratchDirectory(const TScratchDirectory&) = delete;
    TScratchDirectory& operator=(const TScratchDirectory&) = delete;
    ~TScratchDirectory();

    const Path& GetPath() const { return path_; }
    Path operator/(const Path& name) const { return path_ / name; }
    /// Writes a file here and gives its path.
    Path Write(const Path& name, std::string_view contents) const;

private:
    Path path_;
};

/// A scratch directory that is the data directory and the working directory, with settings of its own.
class TScratchHome : public TScratchDirectory {
public:
    TScratchHome();
    ~TScratchHome();

private:
    Path formerWorkingDirectory_;
};

/// While it lives, every change to a file after the first `allowed` fails as on a full disk.
class TFullDisk {
public:
    explicit TFullDisk(int allowed = 0);
    TFullDisk(const TFullDisk&) = delete;
    TFullDisk& operator=(const TFullDisk&) = delete;
    ~TFullDisk();
};

/// The path of a file under tests/.
Path TestFile(const Path& name);

/// What another program prints. Throws, with its complaints, when it fails. The system's own program of that name is
/// preferred to one found first on the path.
std::string RunTool(const std::string& program, const std::vector<std::string>& arguments, std::string_view input = {});

} // namespace quillet
