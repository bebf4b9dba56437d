#pragma once

#include "platform/file.h"

#include <QUrl>

#include <functional>
#include <string>
#include <vector>

namespace quillet {

// Other programs are started with an argument list, never through a shell.

/// What hands URLs to the desktop; a test puts its own here, and null puts the desktop's back.
using TDesktopOpener = std::function<bool(const QUrl& url)>;
void SetDesktopOpener(TDesktopOpener opener);

/// Hands a URL to the program that the desktop has for it; false when none took it.
bool OpenUrlWithDesktop(const QUrl& url);
/// Opens a file in the program that the desktop has for its type.
bool OpenFileWithDesktop(const Path& file);
/// The name of the program that the desktop opens files of this one's type with, as its desktop entry gives it;
/// empty when the desktop has none for the type.
std::string FindDesktopProgram(const Path& file);
/// Starts a program, detached, with these arguments; false when it could not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);
/// A file as an argument for another program: absolute, so that it can never be read as an option.
std::string FileArgument(const Path& file);

} // namespace quillet
