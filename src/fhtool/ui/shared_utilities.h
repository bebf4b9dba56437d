#pragma once

#include "platform/file.h"

#include <string>
#include <string_view>

namespace quillet {

/// Asks for the key of an encrypted message body without showing what is typed. After Cancel the key stays as it
/// was and the answer is false.
bool PromptForEncryptionKey(std::string& key);

/// Every line followed by a line feed alone.
std::string StripCarriageReturns(std::string_view text);
/// Every line followed by a carriage return and a line feed.
std::string AddCarriageReturns(std::string_view text);
/// Wraps the text to `width` characters and puts the prefix before every line. White space never counts against
/// the width, and a word longer than the room stands alone on its line. With no room the text comes back as it was.
std::string QuoteText(std::string_view text, std::string_view prefix, int width);

/// The web browser that the settings name; none when the desktop's is to be used.
struct TBrowserChoice {
    bool useDefault = true;
    std::string browser;

    /// Config/UseDefaultWebBrowser and Config/WebBrowse.
    static TBrowserChoice FromSettings();
    /// Whether a browser of the user's own is named.
    bool HasBrowser() const;
};

/// Opens the URL in the chosen browser or the desktop's; a failure is shown to the user and gives false. The URL is
/// handed over as one argument and can never be taken for an option.
bool LaunchUrlWith(const TBrowserChoice& choice, std::string_view url);
bool LaunchUrl(std::string_view url);

/// The settings file of this data directory.
Path GetSettingsFileName();

} // namespace quillet
