/*
 * Keeps the identifiers of one mailbox in two sets, `ids_` and `pending_`, and mirrors them in a
 * text file that works as a journal. The constructor replays the file line by line; MarkPending,
 * Record and Refuse append to it; Save replaces it with the present sets. Settle, ResolvePending
 * and KeepOnly change the sets alone, so the file learns of their work at the next Save.
 */
#include "modules/pop3/fetched_ids.h"

#include "platform/data_file.h"
#include "platform/text.h"
#include "services/config.h"

namespace quillet {
namespace {

/// A stable name that nothing from the server can turn into a path.
std::string NameHash(std::string_view text)
{
    // The multiplication wraps, as unsigned arithmetic does, and makes the order of the bytes
    // count.
    uint64_t hash = 1469598103934665603ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // The low byte goes first whatever the machine's own byte order, so the name does not depend
    // on it.
    std::string bytes(sizeof hash, '\0');
    for (size_t i = 0; i < sizeof hash; ++i)
        bytes[i] = static_cast<char>(hash >> (8 * i));
    return ToHex(bytes);
}

constexpr std::string_view kHeading = "Quillet fetched messages 1";
/// Identifiers hold no blank, so a line with one is a mark.
constexpr std::string_view kPendingMark = "pending ";
constexpr std::string_view kRefusedMark = "refused ";

} // namespace

std::string TFetchedIds::MailboxKey(std::string_view user, std::string_view server)
{
    // The line break keeps the two parts apart: "ab" with "c" would otherwise hash like "a" with
    // "bc".
    return NameHash(Concat(ToLower(user), "\n", ToLower(server)));
}

Path TFetchedIds::FileFor(std::string_view user, std::string_view server)
{
    return BuildDataFilePath(Concat("pop3-", MailboxKey(user, server), ".ids"));
}

TFetchedIds::TFetchedIds(Path path) : path_(std::move(path))
{
    const LoadResult result = LoadDataFile(path_, [this](std::string_view text) {
        std::string_view rest = text;
        if (TakeLine(rest) != kHeading)
            throw std::runtime_error("not a list of fetched messages");
        // A last line without its line end was cut off by a kill while it was written.
        if (const size_t end = rest.rfind('\n'); end != std::string_view::npos)
            rest = rest.substr(0, end + 1);
        else
            rest = {};
        // Order matters in the replay: a refusal cancels the lines before it, and a later line can
        // name the identifier again.
        while (!rest.empty()) {
            const std::string_view line = TakeLine(rest);
            if (line.starts_with(kPendingMark)) {
                pending_.emplace(line.substr(kPendingMark.size()));
            } else if (line.starts_with(kRefusedMark)) {
                pending_.erase(std::string(line.substr(kRefusedMark.size())));
                ids_.erase(std::string(line.substr(kRefusedMark.size())));
            } else if (!line.empty())
                ids_.emplace(line);
        }
    });
    damaged_ = result == LoadResult::Damaged;
}

void TFetchedIds::Append(std::string_view lines)
{
    // Save closes the journal, so the first line after it opens the new file and takes its size
    // afresh.
    if (!journal_.IsOpen()) {
        const bool created = !FileExists(path_);
        journal_ = TFile(path_, TFile::Mode::OpenOrCreate);
        journalSize_ = journal_.Size();
        if (journalSize_ == 0) {
            const std::string heading = Concat(kHeading, "\n");
            journal_.WriteAt(0, heading);
            journalSize_ = heading.size();
        }
        if (created)
            SyncDirectory(path_.parent_path().empty() ? Path(".") : path_.parent_path());
    }
    journal_.WriteAt(journalSize_, lines);
    journalSize_ += lines.size();
}

void TFetchedIds::MarkPending(const std::vector<std::string>& ids)
{
    std::string lines;
    for (const auto& id : ids)
        if (pending_.insert(id).second)
            lines += Concat(kPendingMark, id, "\n");
    if (lines.empty())
        return;
    changed_ = true;
    Append(lines);
    // Only these marks are forced to the disk. A line of Record or Refuse that gets lost leaves
    // the identifier pending, which the next session can resolve.
    journal_.Sync();
}

void TFetchedIds::Record(const std::string& id)
{
    if (!ids_.insert(id).second)
        return;
    changed_ = true;
    Append(Concat(id, "\n"));
}

void TFetchedIds::Refuse(const std::string& id)
{
    if (!pending_.erase(id) && !ids_.erase(id))
        return;
    // The test above stops at the first set that held the identifier, so one that was in both is
    // still here.
    ids_.erase(id);
    changed_ = true;
    Append(Concat(kRefusedMark, id, "\n"));
}

void TFetchedIds::Settle(const std::vector<std::string>& ids)
{
    for (const auto& id : ids)
        changed_ |= pending_.erase(id) > 0;
}

void TFetchedIds::ResolvePending(const std::set<std::string>& stored)
{
    for (const auto& id : pending_) {
        // Record may already have put the identifier into `ids_`, so one that was not stored has
        // to be taken out again.
        if (stored.contains(id))
            ids_.insert(id);
        else
            ids_.erase(id);
    }
    changed_ |= !pending_.empty();
    pending_.clear();
}

void TFetchedIds::KeepOnly(const std::set<std::string>& listed)
{
    for (auto it = ids_.begin(); it != ids_.end();) {
        if (listed.contains(*it)) {
            ++it;
        } else {
            it = ids_.erase(it);
            changed_ = true;
        }
    }
}

void TFetchedIds::Save()
{
    if (!changed_)
        return;
    std::string text = Concat(kHeading, "\n");
    for (const auto& id : ids_)
        text += Concat(id, "\n");
    for (const auto& id : pending_)
        text += Concat(kPendingMark, id, "\n");
    // An open journal would go on writing to the file that is being replaced.
    journal_ = TFile();
    ReplaceFile(path_, text);
    // Reached only when the replacement worked; after an exception the next Save tries again.
    changed_ = false;
}

} // namespace quillet
