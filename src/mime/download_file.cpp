/*
 * Turns a name from outside into a harmless base name and finds a free place for it in a
 * directory. Both path makers split the cleaned name once into stem and extension and then try the
 * same numbered candidates in order. One only looks whether a path is taken; the other creates the
 * file and moves on to the next number when the creation reports that it exists.
 */
#include "mime/download_file.h"

#include "platform/text.h"
#include "platform/utf8.h"

#include <cerrno>

namespace quillet {
namespace {

constexpr size_t kMaxNameBytes = 120;
constexpr int kMaxTries = 100000;
constexpr std::string_view kFallbackName = "TMP";

Path Candidate(const Path& directory, std::string_view stem, std::string_view extension, int number)
{
    std::string name(stem);
    if (number > 0)
        name += Format("-%d", number);
    if (!extension.empty())
        name.append(".").append(extension);
    return directory / name;
}

// Stem and extension of the name to use; without a name, the fallback and the default extension.
std::pair<std::string, std::string> NameParts(std::string_view name, std::string_view defaultExtension)
{
    const std::string base = SafeBaseName(name);
    if (base.empty())
        return {std::string(kFallbackName), SafeBaseName(defaultExtension)};
    // Splits at the last dot, so the number goes before the final extension: "archive.tar.gz" is
    // followed by "archive.tar-1.gz".
    const size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {base, {}};
    return {base.substr(0, dot), base.substr(dot + 1)};
}

} // namespace

std::string SafeBaseName(std::string_view name)
{
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    std::string cleaned;
    const std::string valid = ToValidUtf8(name);
    for (const char c : valid) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F && c != ':')
            cleaned += c;
    }
    std::string_view kept = Trim(cleaned, " .");
    if (kept.size() > kMaxNameBytes) {
        // Keeps the extension, which tells what the file holds.
        const size_t dot = kept.rfind('.');
        // The 16 bytes include the dot. A 200-byte ASCII name that ends in ".jpeg" keeps 115 bytes
        // of its stem and these 5, which makes 120.
        const std::string_view extension =
            dot != std::string_view::npos && kept.size() - dot <= 16 ? kept.substr(dot) : std::string_view();
        return Concat(CutToBytes(kept, kMaxNameBytes - extension.size()), extension);
    }
    return std::string(kept);
}

Path MakeUniqueFileName(std::string_view name, const Path& directory, std::string_view defaultExtension)
{
    const auto [stem, extension] = NameParts(name, defaultExtension);
    for (int number = 0; number < kMaxTries; ++number) {
        Path candidate = Candidate(directory, stem, extension, number);
        std::error_code error;
        // Looks at a link itself, not at its target, so a dangling link counts as taken.
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error)))
            return candidate;
    }
    return Candidate(directory, stem, extension, kMaxTries);
}

TFile CreateUniqueFile(std::string_view name, const Path& directory, std::string_view defaultExtension)
{
    const auto [stem, extension] = NameParts(name, defaultExtension);
    for (int number = 0;; ++number) {
        const Path candidate = Candidate(directory, stem, extension, number);
        try {
            return TFile(candidate, TFile::Mode::CreateNew);
        } catch (const TFileError& error) {
            // Only a name that is taken leads to another try; other errors, such as a missing
            // directory, reach the caller at once.
            if (error.Code() != EEXIST || number + 1 >= kMaxTries)
                throw;
        }
    }
}

} // namespace quillet
