#pragma once

#include "platform/file.h"

#include <functional>
#include <string_view>

// The small files that are read and written whole: settings, lists and ".dat" files.

namespace quillet {

enum class LoadResult { Loaded, Missing, Damaged };

/// Hands the file's contents to `parse`. When it cannot be read, or `parse` throws, the file is set aside under
/// another name and the user is told.
LoadResult LoadDataFile(const Path& path, const std::function<void(std::string_view)>& parse);

/// Replaces the file atomically. A failure is shown to the user and gives false.
bool SaveDataFile(const Path& path, std::string_view contents);

} // namespace quillet
