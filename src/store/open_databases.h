#pragma once

#include "fhtool/datadic.h"
#include "platform/file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class Data4Mess;
class TSkein;

/// One rule of the rule table of older versions, with its texts trimmed as they are to be kept.
struct TOldRule {
    std::string name;
    int16_t where = 0;
    std::string text;
    /// Names of header fields, separated by blanks.
    std::string fieldNames;
    int16_t action = 0;
    std::string cabinetCode;
    std::string replyTemplate;
    int32_t colour = 0;
    std::string prefix;
    std::string forwardTo;
    std::string forwardToIds;
    std::string command;
};

/// Writes the rules of the old table into "rulenew.dat" and "rulehigh.dat", both even when a list is empty; the
/// rules code supplies it at start.
using TOldRuleConverter =
    std::function<void(const std::vector<TOldRule>& newMailRules, const std::vector<TOldRule>& highlightRules)>;
void SetOldRuleConverter(TOldRuleConverter converter);

/// Imports a file of one message into the store, without progress when quiet; the importer supplies it at start.
using TWelcomeImporter = std::function<void(Data4Mess& table, const Path& file, bool quiet)>;
void SetWelcomeImporter(TWelcomeImporter importer);

// The settings that record how the data was last left.
constexpr int kIndexesVersion = 8;
constexpr int kDataBuildVersion = 10;
constexpr int kDataBuildAbsent = -16;

/// Opens the cabinets and the tables at start, and again after the shell has closed them: after an unclean exit the
/// indexes are rebuilt and a rebuild of the messages is offered. False when a table can be neither opened nor
/// repaired; the program cannot go on then.
bool OpenDatabases(TSkein& skein, bool reindex);
/// Closes the message cache and the tables and records, on the disk, that the program ended cleanly.
bool MarkCleanExit(TSkein& skein);

/// Opens one table into `table`. A table that exists is never replaced: when it cannot be read and the user agrees,
/// its files are set aside first. False when the user declines or the repair fails.
bool OpenDatabaseTable(DataDictionary& dictionary, bool createSilently, bool reindex, Data4& table,
                       std::string_view name, std::string_view description);
/// Loads "fc.dat" when it exists.
bool LoadCabinetFile(TSkein& skein);
/// Converts the rule table of older versions once, when there is no "rulehigh.dat" yet.
void MigrateRuleTables(DataDictionary& dictionary);
/// What the progress display says while a table is restructured (stages 1, 2) or rebuilt (3, 4).
bool ShowTableProgress(std::string_view name, int stage);

} // namespace quillet
