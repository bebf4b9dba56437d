#pragma once

#include "dbkit/dbf_table.h"
#include "fhtool/db_error.h"

#include <memory>
#include <string>
#include <vector>

namespace quillet {

/// The kit's context: its settings, the last error and the tables open in it. Every call into the kit passes
/// through Run, the one place where kit and file errors become the context's error code and reach the hook.
class TDbContext {
public:
    enum AccessMode { kDenyNone = 0, kExclusive = 1, kDenyWrite = 2 };

    int accessMode = kDenyNone;
    int lockAttempts = 60;
    int readBuffering = -1;
    int writeBuffering = -1;
    bool autoOpenIndex = true;
    bool readOnly = false;
    /// Refuses to replace existing files when creating.
    bool safety = true;
    std::string datePicture = "DD/MM/CCYY";

    // Which errors reach the hook; the others come back as results only.
    bool reportOpenError = true;
    bool reportExpression = true;
    bool reportFieldName = true;
    bool reportTagName = true;
    bool reportGoEntry = true;
    bool reportSkipNoRecord = true;

    int errorCode = 0;

    /// Calls the kit; a failure gives its (negative) code, or reaches the hook when that error is reported.
    template <class Call>
    int Run(Call call)
    {
        try {
            return call();
        } catch (const TDbKitError& error) {
            return Report(error.Code(), error.what());
        } catch (const TFileError& error) {
            return Report(kit::kWrite, error.what());
        }
    }
    int Report(int code, std::string_view text);

    std::shared_ptr<TDbfTable> FindByAlias(std::string_view alias) const;
    void Add(std::shared_ptr<TDbfTable> table) { tables_.push_back(std::move(table)); }
    void Remove(const TDbfTable* table);
    void CloseAll() { tables_.clear(); }
    void FlushAll();
    const std::vector<std::shared_ptr<TDbfTable>>& Tables() const { return tables_; }

private:
    std::vector<std::shared_ptr<TDbfTable>> tables_;
};

} // namespace quillet
