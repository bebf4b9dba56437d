#include "platform/data_file.h"

#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/version.h"

#include <set>

namespace quillet {
namespace {

/// Damaged files that could not be moved out of the way, and so must not be saved over.
std::set<Path> stuckFiles;

void ReportDamage(const Path& path, std::string_view reason)
{
    std::string outcome;
    try {
        outcome = Concat("It was kept as ", SetAside(path).filename().native(), ".");
    } catch (const TFileError& error) {
        stuckFiles.insert(path);
        outcome = error.what();
    }
    ShowWarning(Concat(path.native(), " cannot be read.\n", reason, "\n", outcome), kProgramName);
}

} // namespace

LoadResult LoadDataFile(const Path& path, const std::function<void(std::string_view)>& parse)
{
    try {
        const std::optional<std::string> contents = ReadFileIfExists(path);
        if (!contents)
            return LoadResult::Missing;
        parse(*contents);
        return LoadResult::Loaded;
    } catch (const std::runtime_error& error) {
        ReportDamage(path, error.what());
        return LoadResult::Damaged;
    }
}

bool SaveDataFile(const Path& path, std::string_view contents)
{
    try {
        if (stuckFiles.contains(path) && FileExists(path))
            SetAside(path);
        stuckFiles.erase(path);
        ReplaceFile(path, contents);
        return true;
    } catch (const TFileError& error) {
        ShowError(Concat(path.filename().native(), " was not saved.\n", error.what()), kProgramName);
        return false;
    }
}

} // namespace quillet
