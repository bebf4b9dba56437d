#pragma once

#include "platform/file.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// The identifiers of the messages of one mailbox that were fetched and stored, so that mail left on the server
/// is fetched once. Each is added to the file as soon as the session has stored its message, so a kill leaves no
/// message behind that would come twice; the file is replaced, atomically and durably, for every batch the session
/// forces to the disk, and before the server is told to delete anything.
class TFetchedIds {
public:
    /// A name of the mailbox of `user` at `server` that is the same in every session.
    static std::string MailboxKey(std::string_view user, std::string_view server);
    /// The file of that mailbox, in the data directory.
    static Path FileFor(std::string_view user, std::string_view server);

    explicit TFetchedIds(Path path);

    bool Contains(const std::string& id) const { return ids_.contains(id); }
    /// Adds the identifier of a message just stored to the list and to its file at once.
    void Record(const std::string& id);
    /// Takes back identifiers whose messages could not be forced to the disk.
    void Forget(const std::vector<std::string>& ids);
    /// Forgets the identifiers that the server no longer lists.
    void KeepOnly(const std::set<std::string>& listed);
    /// Throws `TFileError` when the file cannot be written.
    void Save();
    bool IsDamaged() const { return damaged_; }

private:
    Path path_;
    /// Open while identifiers are being recorded.
    TFile journal_;
    std::set<std::string> ids_;
    bool changed_ = false;
    bool damaged_ = false;
};

} // namespace quillet
