#pragma once

#include "fhtool/data4.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace quillet {

class TSkein;

/// Which parts of the data a rebuild checks.
struct TRebuildChoice {
    bool cabinets = true;
    bool addresses = true;
    bool messages = true;
};

/// Asks the user which parts to check; nothing when the user cancels. The program connects its dialog.
using TRebuildChooser = std::function<std::optional<TRebuildChoice>()>;
void SetRebuildChooser(TRebuildChooser chooser);
/// Closes the windows that hold messages or table positions; the shell connects it.
void SetRebuildWindowCloser(std::function<void()> closer);

constexpr std::string_view kRebuildLogFile = "rebuild.log";

/// Checks and repairs the cabinets, the address book and the messages, logging each change in "rebuild.log" in the
/// working directory. False when the user cancels the choice; with `skipDialog` every part is checked.
bool RebuildDatabases(TSkein& skein, bool skipDialog);

/// Gives 8-digit ids above every id in a table, those of deleted rows included, so that no id is given twice and
/// none that a deleted row still carries.
class TFreeIds {
public:
    TFreeIds(Data4& table, std::string_view idField);
    std::string Next();

private:
    int64_t highest_ = 0;
};

/// Called with an id as it was stored and as it was re-formatted, while the table stands on the record.
using TIdRelinker = std::function<void(const std::string& oldId, const std::string& newId)>;
/// Gives every live record of the table an 8-digit id of its own.
void CheckMessageIds(Data4& table, std::string_view idField, std::string_view idTag, std::string_view keyField,
                     const TIdRelinker& relink, std::string_view title, std::ostream& log);
/// Makes the memberships of the address or group that ADDR stands on follow its new id.
void RepairGroupItems(TSkein& skein, const std::string& oldId, const std::string& newId);

/// Sets every cabinet's unread count to the rows that count in it: those whose READ flag is clear.
void RecountUnread(TSkein& skein);

} // namespace quillet
