#pragma once

#include "platform/file.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// The identifiers of the messages of one mailbox that were fetched and stored, so that mail left on the server
/// is fetched once.
///
/// Before a message is handed to the session, its identifier is marked pending in the file and the mark is forced to
/// the disk, so that no row can exist whose message the file does not name. A pending identifier becomes fetched
/// once the session has forced its row to the disk; one still pending after a kill or a crash is looked up in the
/// message table by the next session. The file is replaced, atomically and durably, for every batch the session
/// forces to the disk, and before the server is told to delete anything.
class TFetchedIds {
public:
    /// A name of the mailbox of `user` at `server` that is the same in every session.
    static std::string MailboxKey(std::string_view user, std::string_view server);
    /// The file of that mailbox, in the data directory.
    static Path FileFor(std::string_view user, std::string_view server);

    explicit TFetchedIds(Path path);

    /// Fetched, and not waiting to be confirmed by the table.
    bool Contains(const std::string& id) const { return ids_.contains(id) && !pending_.contains(id); }
    /// Identifiers that were handed to a session whose rows may or may not have reached the table.
    const std::set<std::string>& Pending() const { return pending_; }

    /// Marks identifiers pending in the file and forces the marks to the disk. Throws `TFileError`.
    void MarkPending(const std::vector<std::string>& ids);
    /// Adds the identifier of a message just stored; it stays pending until `Settle`. Throws `TFileError`.
    void Record(const std::string& id);
    /// The session did not store the message: whatever row it began is not the message. Throws `TFileError`.
    void Refuse(const std::string& id);
    /// The rows of these identifiers are forced to the disk: they are fetched for good.
    void Settle(const std::vector<std::string>& ids);
    /// What the table told of the pending identifiers: those stored are fetched, the others are not.
    void ResolvePending(const std::set<std::string>& stored);
    /// Forgets the identifiers that the server no longer lists.
    void KeepOnly(const std::set<std::string>& listed);
    /// Throws `TFileError` when the file cannot be written.
    void Save();
    bool IsDamaged() const { return damaged_; }

private:
    void Append(std::string_view lines);

    Path path_;
    /// Open while identifiers are being recorded.
    TFile journal_;
    /// The size of the open journal, which only this object writes.
    uint64_t journalSize_ = 0;
    std::set<std::string> ids_;
    std::set<std::string> pending_;
    bool changed_ = false;
    bool damaged_ = false;
};

} // namespace quillet
