#pragma once

#include "platform/file.h"

#include <iosfwd>

// Files carried as uuencoded text in a message body: the classic alphabet, the xxencode alphabet, and an alphabet
// given by a "table" block before the data. Every call starts from the classic alphabet.

namespace quillet {

constexpr int kUudecodeOk = 0;
constexpr int kUudecodeFailed = -1;

/// Decodes the first encoded file of the text into a new file of the download directory, under a harmless base name
/// of the name that the text suggests, never executable. `outFileName` is set to the path chosen. Gives
/// `kUudecodeOk` when a file was written (a text that ends before "end" keeps what was decoded), else
/// `kUudecodeFailed`, and then no file is left.
int UudecodeToFile(std::istream& input, const Path& downloadDirectory, Path& outFileName);

} // namespace quillet
