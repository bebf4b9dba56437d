#pragma once

#include "mime/mess_fields.h"
#include "platform/file.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// What to do with a message whose header waits in the pending list.
enum class THeaderDisposition : int16_t { Download = 0, Delete = 1, Hold = 32 };

/// The header of a message left on its server, with the user's mark for it.
struct TPendingHeader {
    TMessFields fields;
    bool kept = true;
    THeaderDisposition disposition = THeaderDisposition::Download;
    int32_t size = 0;
    /// The message's number on the server in the session that saw it.
    int16_t number = 0;
};

/// The pending headers in "pending.dat": the receive session adds to them, the pending-headers window marks them and
/// the receive server acts on the marks, finding its messages by the server identifier in each header.
class TMessHeaderList {
public:
    static Path DefaultPath();

    explicit TMessHeaderList(Path path = DefaultPath());

    /// A missing file gives an empty list; a damaged one is set aside and reported, and gives an empty list.
    void Load();
    /// Atomically; a failure is shown to the user and gives false.
    bool Save() const;

    /// A header whose Message-ID or server identifier is listed already replaces that entry's fields, size and
    /// number and keeps its mark; either way the entry is kept.
    void AddHeader(const TMessFields& fields, THeaderDisposition disposition, int32_t size, int16_t number);
    void MarkKept(std::string_view messageId, bool kept);
    void SetAllKept(bool kept);
    /// Drops the entries that are not kept.
    void Compact();

    std::vector<TPendingHeader>& Entries() { return entries_; }
    const std::vector<TPendingHeader>& Entries() const { return entries_; }

    /// The marks of the entries by their server identifiers.
    std::map<std::string, THeaderDisposition> MarksByServerId() const;

private:
    TPendingHeader* Find(const TMessFields& fields);

    Path path_;
    std::vector<TPendingHeader> entries_;
};

} // namespace quillet
