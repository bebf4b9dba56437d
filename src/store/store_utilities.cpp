/*
 * Looks up cabinets, message rows and account settings for callers that hold no skein. The calls
 * that need the skein fetch the singleton themselves and return a neutral result when there is
 * none: false, -1 or no action. Listing a cabinet's rows works instead on the table passed in, and
 * the Winsock directories come from the current account.
 */
#include "store/store_utilities.h"

#include "platform/text.h"
#include "store/account.h"
#include "store/skein.h"

#include <array>

namespace quillet {
namespace {

struct TCabinetHighlightKey {
    std::string_view code;
    int16_t (TSkein::*setting)() const;
};

constexpr std::array kHighlightKeys{
    TCabinetHighlightKey{kAllCode, &TSkein::GetFCHighAll},
    TCabinetHighlightKey{kInBoxCode, &TSkein::GetFCHighInBox},
    TCabinetHighlightKey{kOutBoxCode, &TSkein::GetFCHighOutBox},
    TCabinetHighlightKey{kTrashCode, &TSkein::GetFCHigh},
    TCabinetHighlightKey{kSentCode, &TSkein::GetFCHighSent},
};

} // namespace

bool GetCabinetHighlight(std::string_view code)
{
    TSkein* skein = TSkein::Instance();
    if (!skein)
        return false;
    // Trailing blanks never count in the comparison, so a padded code finds the same cabinet as a
    // bare one.
    const std::string_view trimmed = TrimRight(code);
    for (const TCabinetHighlightKey& key : kHighlightKeys) {
        if (key.code == trimmed)
            return (skein->*key.setting)() != 0;
    }
    // Reached only by codes missing from the table above, so a listed cabinet's own flag is never
    // asked.
    const TFilingCabinet* cabinet = skein->GetCabinets().FindByCode(trimmed);
    return cabinet && cabinet->IsHighlighted();
}

int32_t ToggleDeleteCurrentMessage()
{
    TSkein* skein = TSkein::Instance();
    return skein ? skein->GetMessageTable().ToggleDeleted() : -1;
}

void MoveMessageToCabinet(int32_t record, std::string_view code)
{
    if (TSkein* skein = TSkein::Instance())
        skein->GetMessageTable().MoveToCabinet(record, code);
}

std::vector<int32_t> RowsOfCabinet(Data4Mess& mess, std::string_view code)
{
    std::vector<int32_t> records;
    const std::string_view wanted = TrimRight(code);
    const int32_t current = mess.RecordNumber();
    // Record numbers start at 1. The loop moves the table's current row, which is put back below
    // if it was a valid one.
    for (int32_t record = 1; record <= mess.RecordCount(); ++record) {
        if (mess.Go(record) == 0 && TrimRight(mess.FieldByName("FCID").GetText()) == wanted)
            records.push_back(record);
    }
    if (mess.IsValidRecord(current))
        mess.Go(current);
    return records;
}

void GetWinsockDirectories(std::string& directory, std::string& defaultDirectory)
{
    const TAccountConn& conn = GetCurrentAccount().conn;
    if (conn.loadWinsockByName) {
        directory.clear();
        defaultDirectory.clear();
        return;
    }
    directory = conn.winsockDirectory;
    defaultDirectory = conn.defaultWinsockDirectory;
}

} // namespace quillet
