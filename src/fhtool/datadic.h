#pragma once

#include "fhtool/data4.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

/// A table's columns and tags as "DATADIC.INI" in the working directory defines them.
struct TTableDefinition {
    std::vector<TFieldInfo> fields;
    std::vector<TTagDef> tags;
};

/// The version of this reader of definitions.
constexpr int kDataDicVersion = 1276;

/// Nothing when the section has no valid definition.
std::optional<TTableDefinition> GetDBStruct(std::string_view section);
/// The same from the text of a definitions file.
std::optional<TTableDefinition> ParseDBStruct(std::string_view text, std::string_view section);

/// Opens the program's tables so that they match their definitions: a missing table is created, a missing or
/// outdated index made, a table with fewer columns than its definition migrated.
class DataDictionary {
public:
    /// Called with a table's alias and 1 before a migration, 2 after.
    using TProgress = std::function<void(std::string alias, int phase)>;

    DataDictionary();
    virtual ~DataDictionary();

    void Reset(int32_t value = 0);
    void AttachKit(TDbContext* context = nullptr);
    void ReleaseKit();
    void CloseAllTables();
    void SetDataDirectory(const Path& directory) { directory_ = directory; }
    void SetProgressCallback(TProgress progress) { progress_ = std::move(progress); }
    TDbContext* Context() const { return context_; }
    int LastResult() const { return lastResult_; }
    int GetVersion() const;

    Data4 Open(std::string_view name, bool rebuild = false, bool createSilently = false);
    virtual bool RebuildIndex(std::string_view name);
    virtual void CheckStructure(Data4& table, const std::vector<TFieldInfo>& fields);
    /// Throws TError.
    bool MigrateTable(Data4& table, const std::string& alias);

private:
    Path TablePath(std::string_view name) const;

    TProgress progress_;
    int lastResult_ = 0;
    bool sharedContext_ = false;
    Path directory_;
    TDbContext* context_ = nullptr;
    std::unique_ptr<TDbContext> own_;
};

} // namespace quillet
