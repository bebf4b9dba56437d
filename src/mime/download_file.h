#pragma once

#include "platform/file.h"

#include <string>
#include <string_view>

// Files that received content is saved to. A sender never chooses a path: only a harmless base name of what it
// suggests is used, and the file is made new, for its owner alone and not executable.
namespace quillet {

/// The last path element of a sender's name, without control characters, leading dots and blanks, cut to a length
/// that every file system takes. Empty when nothing is left.
std::string SafeBaseName(std::string_view name);

/// A path in the directory that no file has, made from the name, or from "TMP" and the default extension when
/// nothing of the name is left: "photo.jpg", then "photo-1.jpg", "photo-2.jpg" and so on.
Path MakeUniqueFileName(std::string_view name, const Path& directory, std::string_view defaultExtension);

/// Creates that file; it cannot be taken by another between the choice of the name and the creation.
TFile CreateUniqueFile(std::string_view name, const Path& directory, std::string_view defaultExtension);

} // namespace quillet
