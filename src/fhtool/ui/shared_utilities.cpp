#include "fhtool/ui/shared_utilities.h"

#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "services/config.h"
#include "services/ui/desktop.h"

#include <QUrl>

namespace quillet {
namespace {

constexpr int kKeyLength = 256;
/// What the settings hold while no browser has been chosen.
constexpr std::string_view kNoBrowser = "???";

bool IsQuoteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

/// The URL in its encoded form, which begins with its scheme; nothing when it is no URL.
std::optional<QUrl> NormalizeUrl(std::string_view text)
{
    const QString trimmed = ToQ(Trim(text, kWhiteSpace));
    QUrl url(trimmed, QUrl::TolerantMode);
    if (url.scheme().isEmpty())
        url = QUrl::fromUserInput(trimmed);
    if (!url.isValid() || url.scheme().isEmpty() || !url.scheme().at(0).isLetter())
        return std::nullopt;
    return url;
}

void ReportLaunchFailure(std::string_view url, std::string_view text)
{
    ShowWarning(text, Concat("Unable to launch URL <", url, ">"));
}

} // namespace

bool PromptForEncryptionKey(std::string& key)
{
    const std::optional<std::string> typed = GetPrompter().AskText(
        {.caption = "Please enter Encryption Key", .label = "Key", .maxLength = kKeyLength, .secret = true});
    if (!typed)
        return false;
    key = *typed;
    return true;
}

std::string StripCarriageReturns(std::string_view text)
{
    std::string result;
    for (const std::string_view line : SplitLines(text))
        result.append(TrimRight(line, "\r")).append("\n");
    return result;
}

std::string AddCarriageReturns(std::string_view text)
{
    // A line that already ends in CR LF keeps one carriage return.
    std::string result;
    for (const std::string_view line : SplitLines(text))
        result.append(line).append("\r\n");
    return result;
}

std::string QuoteText(std::string_view text, std::string_view prefix, int width)
{
    if (text.empty())
        return {};
    const int room = width - static_cast<int>(CountCharacters(prefix));
    if (room < 1)
        return std::string(text);
    std::string result;
    std::string line;
    std::string word;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '\n') {
            line += word;
            result.append(prefix).append(line).append("\n");
            line.clear();
            word.clear();
            ++at;
        } else if (IsQuoteSpace(c)) {
            while (at < text.size() && IsQuoteSpace(text[at]))
                word += text[at++];
            line += word;
            word.clear();
        } else {
            word += c;
            ++at;
            if (!line.empty() && static_cast<int>(CountCharacters(line) + CountCharacters(word)) >= room) {
                result.append(prefix).append(line).append("\n");
                line.clear();
            }
        }
    }
    if (!line.empty() || !word.empty())
        result.append(prefix).append(line).append(word);
    return result;
}

TBrowserChoice TBrowserChoice::FromSettings()
{
    return {TQuilletConfig::GetInt("Config", "UseDefaultWebBrowser", 1) != 0,
            TQuilletConfig::GetString("Config", "WebBrowse", kNoBrowser)};
}

bool TBrowserChoice::HasBrowser() const
{
    const std::string_view named = Trim(browser, kWhiteSpace);
    return !useDefault && !named.empty() && named != kNoBrowser;
}

bool LaunchUrlWith(const TBrowserChoice& choice, std::string_view url)
{
    const std::optional<QUrl> normal = NormalizeUrl(url);
    if (!normal) {
        ReportLaunchFailure(url, "Error Laucnhing URL");
        return false;
    }
    if (!choice.HasBrowser()) {
        if (OpenUrlWithDesktop(*normal))
            return true;
        ReportLaunchFailure(url, "These is no default web browser, please specify one in File|Preferences|System");
        return false;
    }
    if (StartProgram(std::string(Trim(choice.browser, kWhiteSpace)), {FromQ(normal->toString(QUrl::FullyEncoded))}))
        return true;
    ReportLaunchFailure(url, "Error Laucnhing URL");
    return false;
}

bool LaunchUrl(std::string_view url)
{
    return LaunchUrlWith(TBrowserChoice::FromSettings(), url);
}

Path GetSettingsFileName()
{
    return TConfigBase::GetSettingsFileName();
}

} // namespace quillet
