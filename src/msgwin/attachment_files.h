#pragma once

#include "platform/file.h"

#include <string>

// What the attachment browser does with the files of attachments. Each operation tells whether it succeeded and,
// when it did not, why; a file is never left half written, and no file that these make can be run as a program.

namespace quillet {

/// Whether both paths name one file, which exists.
bool IsSameFile(const Path& first, const Path& second);
/// Gives the file a new path, replacing a file there, across file systems too. Onto itself it leaves the file as it
/// is.
bool FileMove(const Path& from, const Path& to, std::string& error);
/// Writes a copy of the file at the new path, replacing a file there. Onto itself it leaves the file as it is.
bool FileCopy(const Path& from, const Path& to, std::string& error);
/// A file that is already gone counts as deleted.
bool FileDelete(const Path& file, std::string& error);

/// Why the file cannot be opened by another program, empty when it can: it is missing or cannot be read.
std::string CheckFileToOpen(const Path& file);

} // namespace quillet
