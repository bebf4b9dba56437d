#pragma once

// What the fuzz targets share: a private data directory, an application object, and a prompter that answers every
// question with No and shows nothing.

#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillet::fuzz {

/// The bytes of one input as text.
inline std::string_view AsText(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

/// Makes, once, the application object, a fresh data directory that is also the working directory (removed at
/// exit) with its settings, and installs the silent prompter. `gui` asks for a GUI application on the offscreen
/// platform.
void Prepare(bool gui = false);

/// The data directory made by `Prepare`.
const Path& Home();

/// Writes an input's file as it stands, without forcing it to the disk, which would slow every run.
void WriteInput(const Path& path, std::string_view bytes);

/// A directory inside the data directory that is emptied on every call, for the files of one input.
const Path& FreshDirectory(std::string_view name);

} // namespace quillet::fuzz
