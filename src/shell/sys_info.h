#pragma once

#include "platform/file.h"

#include <QDateTime>

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class TSkein;
class TAccountTable;
class TQuilMessage;

constexpr std::string_view kSupportSubject = "Support Request";

/// The address that support requests go to: setting Config/SupportAddress, empty when it is not set.
std::string GetSupportAddress();

/// The file's name and its version, or why there is none; ends with an empty line.
std::string FileVersionText(const Path& file);

/// The program and the modules that it loads, in the order the report lists them.
std::vector<Path> GetProgramFiles();

/// The titles of the program's top-level windows that are shown.
std::vector<std::string> GetWindowTitles();

/// The desktop's default web browser, empty when the desktop does not say.
std::string GetDefaultBrowserName();

/// What a support request needs to know of this machine and this program, as plain text with a line feed after each
/// line. It names settings and accounts but never holds a password.
std::string BuildSystemInfoReport(const TSkein& skein, const TAccountTable& accounts,
                                  const QDateTime& now = QDateTime::currentDateTime());

/// A new plain-text message to the support address, "Support Request", with the report as its body: what the
/// Support command opens in an editor for the user to read, change and send.
TQuilMessage BuildSupportRequest(const TSkein& skein, const TAccountTable& accounts);

} // namespace quillet
