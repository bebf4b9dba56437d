#pragma once

#include "services/serial_table.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// A web address and its description, which is the record's name.
class TURLRecord : public TSerialStreamRecord {
public:
    static constexpr TStreamClass kStreamClass{"TURLRecord", 1};

    explicit TURLRecord(std::string description = {}) : TSerialStreamRecord(0, std::move(description)) {}
    TURLRecord(std::string description, std::string_view address);

    /// The description, ", " when there is one, then the address.
    std::string GetDisplayText() const;

    void Write(opstream& stream) const override;
    void Read(ipstream& stream, int version) override;

    std::string url;
};

/// The web addresses in "wwwbook.dat".
class TURLTable : public TSerialTable<TURLRecord> {
public:
    static constexpr std::string_view kFileName = "wwwbook.dat";
    static constexpr std::string_view kNewDescription = "No Description";
    static constexpr std::string_view kNewAddress = "http://";

    /// Adds an entry of that description and no address; gives its id.
    int32_t NewRecord(std::string description) { return Add(TURLRecord(std::move(description))); }
    /// Adds the entry that the list's Add makes; gives its id.
    int32_t AddBlankEntry() { return Add(TURLRecord(std::string(kNewDescription), kNewAddress)); }

    /// A missing or unreadable file leaves the table empty.
    void Load(const Path& path);
    bool Save(const Path& path) const { return SaveToFile(path); }
};

/// The question that the list asks before it deletes an entry.
std::string UrlDeleteQuestion(const TURLRecord& record);
inline constexpr std::string_view kUrlDeleteCaption = "Delete WWW Address (URL)";
inline constexpr std::string_view kUrlRequiredText = "WWW Address (URL) must be filled in";

/// Whether Add and OK of the list are enabled: with no entries always, else when the address edit holds text.
bool CanConfirmUrlList(size_t entryCount, std::string_view addressText);

/// The row that the list selects after one was deleted: the last, or -1 when none is left.
int RowAfterUrlDeletion(size_t remainingCount);

/// The web addresses typed before, at most 20, in the order in which they were kept.
inline constexpr int kUrlHistorySize = 20;
std::vector<std::string> ReadUrlHistory();
/// Keeps the listed addresses, the first 20 that are not empty, and the new one at the end when it is not among
/// them and there is room.
void WriteUrlHistory(const std::vector<std::string>& listed, std::string_view newAddress);

} // namespace quillet
