/*
 * Runs one POP3 session as coroutines on one socket: connect, greet, turn on TLS where it is
 * offered, log in, list, delete what needs no fetching, then fetch the rest. PlanJobs turns the
 * listing into jobs that point into `listed_`, which must therefore stay unchanged until the
 * session ends. RunJobs sends commands ahead and reads the replies in the same order. For a whole
 * message the steps are fixed: its identifier, if it has one, is marked pending on the disk, the
 * text goes to the client, the batch is stored, the identifiers are saved, and only then may DELE
 * follow.
 */
#include "modules/pop3/pop3_server.h"

#include "platform/module.h"
#include "platform/text.h"

#include <charconv>

namespace quillet {
namespace {

constexpr size_t kReplyLength = 4096;
constexpr size_t kMessageLineLength = 1024 * 1024;
// Bounds both the length of a listing and the message numbers in it, so a number that passes fits
// an `int`.
constexpr size_t kMostListed = 1000000;
constexpr size_t kMostCapabilities = 200;
constexpr int64_t kLargestMessage = int64_t(256) * 1024 * 1024;
constexpr size_t kLargestHeader = 4 * 1024 * 1024;
// A wrong size in the listing can cost no more memory than this before any text has arrived.
constexpr int64_t kLargestReservation = 16 * 1024 * 1024;
constexpr size_t kPipelineDepth = 64;
// A batch is full at either limit, whichever comes first. Messages already asked for still join
// it, so it can grow past both.
constexpr size_t kBatchMessages = 500;
constexpr size_t kBatchBytes = 64 * 1024 * 1024;
/// How many messages ahead are marked pending with one forcing to the disk: a batch's worth, so that a batch costs
/// one forcing of the marks and one of the rows.
constexpr size_t kMarkAhead = kBatchMessages;

bool IsOk(std::string_view reply)
{
    return reply.starts_with("+OK");
}

std::string ReplyText(std::string_view reply)
{
    // Without a blank, `find` gives `npos`, which is cut to the length, and the text is empty.
    // "-ERR no such message" gives "no such message".
    return std::string(Trim(reply.substr(std::min<size_t>(reply.find(' '), reply.size()))));
}

/// An identifier as a server may give one: 1 to 70 printable characters.
bool IsUniqueId(std::string_view id)
{
    // The rule also protects the file of fetched identifiers, where a blank tells a mark from an
    // identifier and a line break ends the entry. Bytes from 0x80 up fail one of the two
    // comparisons whether `char` is signed or not.
    return !id.empty() && id.size() <= 70 &&
           std::all_of(id.begin(), id.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

std::optional<int64_t> ParseNumber(std::string_view text)
{
    // The whole text must be a number: "12a", an empty text, a negative value and one too large
    // for 64 bits all give nothing.
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

// Gives back "+OK" and "-ERR" replies alike, so the caller decides what a refusal means; anything
// else ends the session. With `logOk` false only replies other than "+OK" are logged here.
TTask<std::string> TPop3Server::ReadReply(std::string_view command, bool logOk)
{
    std::string reply = co_await socket_->ReadLine(kReplyLength, false);
    if (logOk || !IsOk(reply))
        Log().Received(reply);
    if (!IsOk(reply) && !reply.starts_with("-ERR"))
        throw TSessionError(Concat("The server gave an answer that is not POP3 to ", command, ": ", reply));
    co_return reply;
}

TTask<std::string> TPop3Server::Command(std::string command)
{
    socket_->WriteLine(command);
    // `command` lives in this coroutine's frame, so the view that ReadReply holds stays good while
    // it waits.
    co_return co_await ReadReply(command);
}

// Reads the lines after a "+OK" up to the lone dot. The dot is looked for before the count, so a
// list of exactly `most` lines is still accepted.
TTask<std::vector<std::string>> TPop3Server::ReadListing(size_t longest, size_t most)
{
    std::vector<std::string> lines;
    for (;;) {
        std::string line = co_await socket_->ReadLine(longest, false);
        if (line == ".")
            co_return lines;
        if (lines.size() == most)
            throw TSessionError("The server sent a longer list than any mailbox holds");
        // A line that begins with a dot is sent with a second one in front, so "..x" stands for
        // ".x".
        if (line.starts_with('.'))
            line.erase(0, 1);
        lines.push_back(std::move(line));
    }
}

TTask<> TPop3Server::Greet()
{
    const std::string greeting = co_await socket_->ReadLine(kReplyLength);
    if (!IsOk(greeting))
        throw TSessionError(Concat("The server did not welcome us: ", greeting));
}

TTask<> TPop3Server::ReadCapabilities()
{
    // Run calls this again after STLS, and nothing announced before encryption may be carried
    // over. If CAPA is refused the set stays empty, which means no STLS and one command at a time.
    capabilities_.clear();
    if (!IsOk(co_await Command("CAPA")))
        co_return;
    for (const auto& line : co_await ReadListing(kReplyLength, kMostCapabilities)) {
        Log().Received(line);
        // Only the first word counts, in capitals: "SASL PLAIN" is kept as "SASL".
        if (const auto words = SplitTokens(line, " \t"); !words.empty())
            capabilities_.insert(ToUpper(words.front()));
    }
}

TTask<> TPop3Server::LogIn()
{
    const std::string user = settings.loginUserName.empty() ? settings.emailAddress : settings.loginUserName;
    // A line break inside either value would end the command early, and the server would read the
    // remainder as another command.
    if (user.find_first_of("\r\n") != std::string::npos || settings.password.find_first_of("\r\n") != std::string::npos)
        throw TSessionError("The login name or password holds a line break");
    Client().StatusLine("Logging in");
    std::string reply = co_await Command(Concat("USER ", user));
    if (IsOk(reply)) {
        // PASS does not go through Command, which would write the line as it is; here a masked
        // form goes along with it. A refused USER means that the password is not sent at all.
        socket_->WriteSecretLine(Concat("PASS ", settings.password), "PASS ********");
        reply = co_await ReadReply("PASS");
    }
    if (!IsOk(reply))
        throw TSessionError(Concat("The server refused the login of ", user, ": ", ReplyText(reply)));
}

TTask<> TPop3Server::ListMessages()
{
    listed_.clear();
    const std::string reply = co_await Command("LIST");
    if (!IsOk(reply))
        throw TSessionError(Concat("The server cannot list the mailbox: ", ReplyText(reply)));
    // Maps a message number to its index in `listed_`. An index stays good while the vector grows,
    // which a pointer would not.
    std::map<int, size_t> byNumber;
    for (const auto& line : co_await ReadListing(kReplyLength, kMostListed)) {
        const auto fields = SplitTokens(line, " \t");
        const auto number = fields.size() >= 2 ? ParseNumber(fields[0]) : std::nullopt;
        const auto size = fields.size() >= 2 ? ParseNumber(fields[1]) : std::nullopt;
        // Fields after the size are allowed, but number 0, a number above the bound or one listed
        // twice ends the session.
        if (!number || !size || *number == 0 || *number > int64_t(kMostListed) || byNumber.contains(int(*number)))
            throw TSessionError(Concat("The server's list of messages cannot be read: ", line.substr(0, 80)));
        byNumber[int(*number)] = listed_.size();
        listed_.push_back({int(*number), *size, {}});
    }
    Log().Note(Concat(std::to_string(listed_.size()), " messages listed"));
    haveIds_ = IsOk(co_await Command("UIDL"));
    if (!haveIds_) {
        if (!settings.removeOffServer)
            Client().ErrorLine("The server cannot name its messages, so the mail left on it comes again each time");
        co_return;
    }
    for (const auto& line : co_await ReadListing(kReplyLength, kMostListed)) {
        const auto fields = SplitTokens(line, " \t");
        const auto number = fields.size() == 2 ? ParseNumber(fields[0]) : std::nullopt;
        const auto found = number ? byNumber.find(int(*number)) : byNumber.end();
        // When the line has other than two fields, `found` is the end, so `fields[1]` is not
        // touched.
        if (found == byNumber.end() || !IsUniqueId(fields[1]))
            throw TSessionError(Concat("The server's identifiers of messages cannot be read: ", line.substr(0, 80)));
        listed_[found->second].id = std::string(fields[1]);
    }
}

std::string TPop3Server::ServerId(const TListed& message) const
{
    // The same name goes to the client with each header or message, and is looked for in `marks_`
    // and among the stored messages, so its form must agree in all these places. It needs
    // `mailboxKey_`, which Run sets after the listing.
    return Concat(mailboxKey_, "/", message.id);
}

std::vector<TPop3Server::TJob> TPop3Server::PlanJobs(const TFetchedIds& fetched,
                                                     std::vector<const TListed*>& deletes) const
{
    // The limit is in units of 1024 bytes and 0 means none. With 50, a message of 51200 bytes is
    // fetched whole and one of 51201 gives its header only. The wider type keeps the product from
    // overflowing.
    const int64_t limit = int64_t(settings.downloadSizeLimit) * 1024;
    std::vector<TJob> jobs;
    for (const auto& message : listed_) {
        const auto mark = haveIds_ ? marks_.find(ServerId(message)) : marks_.end();
        // The user's mark to delete comes first, so such a message is deleted whether it was
        // fetched or not.
        if (mark != marks_.end() && mark->second == THeaderDisposition::Delete) {
            deletes.push_back(&message);
            continue;
        }
        const bool stored = haveIds_ && (message.id.empty() || fetched.Contains(message.id));
        if (stored) {
            if (settings.removeOffServer)
                deletes.push_back(&message);
            continue;
        }
        bool headerOnly = settings.headersOnly || (limit > 0 && message.size > limit);
        // A mark overrules the size limit: Hold gives the header again, and any other mark that
        // gets here fetches the whole message.
        if (mark != marks_.end())
            headerOnly = mark->second == THeaderDisposition::Hold;
        jobs.push_back({&message, headerOnly ? Action::Header : Action::Fetch});
    }
    return jobs;
}

TTask<std::string> TPop3Server::ReadMessageText(const TListed& message, size_t most)
{
    std::string text;
    // The listed size is the server's word: it guides the first allocation, within reason.
    text.reserve(static_cast<size_t>(std::clamp<int64_t>(message.size, 0, kLargestReservation)) + 64);
    for (;;) {
        std::string line = co_await socket_->ReadLine(kMessageLineLength, false);
        if (line == ".")
            co_return text;
        if (line.starts_with('.'))
            line.erase(0, 1);
        // Checked for each line as it arrives, since the server may send far more than it listed.
        if (text.size() + line.size() > most)
            throw TSessionError(
                Concat("Message ", std::to_string(message.number), " is larger than any message can be"));
        text.append(line);
        text.append("\r\n");
    }
}

// Reads the reply to the oldest command in flight and hands over what it brings. The result tells
// whether to go on: a refused message gives true, since the others may still come, while a failure
// to store or to record gives false.
TTask<bool> TPop3Server::FinishJob(const TJob& job, std::vector<const TListed*>& batch, TFetchedIds& fetched)
{
    const TListed& message = *job.message;
    // Each message takes one line of the log, its command; only a refusal adds another.
    const std::string reply = co_await ReadReply(job.action == Action::Fetch ? "RETR" : "TOP", false);
    if (!IsOk(reply)) {
        Client().ErrorLine(
            Concat("The server would not give message ", std::to_string(message.number), ": ", ReplyText(reply)));
        // The message does not join the batch, so it is not deleted. If it was marked, the mark
        // stays pending and the next session asks about it.
        co_return true;
    }
    if (job.action == Action::Header) {
        const std::string header = co_await ReadMessageText(message, kLargestHeader);
        // The client takes a 16-bit number and a 32-bit size, so larger values are cut to the
        // largest that fits: message 40000 is reported as 32767.
        const auto number = static_cast<int16_t>(std::min(message.number, int(INT16_MAX)));
        const std::string id = haveIds_ ? ServerId(message) : std::string();
        Client().HeaderTextArrived(number, static_cast<int32_t>(std::min<int64_t>(message.size, INT32_MAX)), id,
                                   header);
        co_return true;
    }
    const std::string text = co_await ReadMessageText(message, size_t(kLargestMessage));
    if (!Client().MessageTextArrived(text, message.id.empty() ? std::string() : ServerId(message))) {
        Client().ErrorLine(
            Concat("Message ", std::to_string(message.number), " could not be stored; it stays on the server"));
        if (!message.id.empty()) {
            try {
                fetched.Refuse(message.id);
            } catch (const TFileError&) {
                // Its mark stays pending; the table is asked about it next time.
            }
        }
        co_return false;
    }
    // Joins the batch before Record can fail, so a message the client has taken is still forced to
    // the disk with the others.
    batch.push_back(&message);
    if (message.id.empty())
        co_return true;
    try {
        fetched.Record(message.id);
    } catch (const TFileError& error) {
        Client().ErrorLine(
            Concat("The list of fetched messages could not be saved, so the rest stays on the server: ", error.what()));
        co_return false;
    }
    co_return true;
}

TTask<bool> TPop3Server::SkipJob(const TJob& job)
{
    const std::string reply = co_await ReadReply(job.action == Action::Fetch ? "RETR" : "TOP", false);
    if (IsOk(reply)) {
        // The text has to be read though nobody wants it, because the next reply starts after it.
        // A refusal brings no text.
        const std::string text = co_await ReadMessageText(*job.message, size_t(kLargestMessage));
    }
    // False in every case, so that a run that has stopped stays stopped.
    co_return false;
}

TTask<> TPop3Server::Delete(const std::vector<const TListed*>& messages)
{
    // Writes a group of commands and then reads as many replies, matched to messages by their
    // order. With a depth of 64, 130 messages go as 64, 64 and 2. No other reply may be
    // outstanding when this starts.
    for (size_t start = 0; start < messages.size(); start += PipelineDepth()) {
        const size_t end = std::min(messages.size(), start + PipelineDepth());
        for (size_t i = start; i < end; ++i)
            socket_->WriteLine(Concat("DELE ", std::to_string(messages[i]->number)));
        for (size_t i = start; i < end; ++i)
            if (const std::string reply = co_await ReadReply("DELE"); !IsOk(reply))
                Client().ErrorLine(Concat("The server would not delete message ", std::to_string(messages[i]->number),
                                          ": ", ReplyText(reply)));
    }
}

size_t TPop3Server::PipelineDepth() const
{
    return capabilities_.contains("PIPELINING") ? kPipelineDepth : 1;
}

bool TPop3Server::SecureBatch(std::vector<const TListed*>& batch, TFetchedIds& fetched)
{
    // An empty batch counts as success, which lets RunJobs finish with CommitBatch whatever
    // happened before.
    if (batch.empty())
        return true;
    std::vector<std::string> ids;
    for (const TListed* message : batch)
        if (!message->id.empty())
            ids.push_back(message->id);
    if (!Client().StoreReceived()) {
        // They may or may not be on the disk: they stay pending, for the next session to look up in the table.
        Client().ErrorLine("The messages could not be stored; they stay on the server");
        // Emptied so that the CommitBatch at the end of RunJobs finds nothing to delete.
        batch.clear();
        try {
            fetched.Save();
        } catch (const TFileError&) {
            // The marks stay in the file as they were; the messages stay on the server all the same.
        }
        return false;
    }
    // Must come after StoreReceived: settled any earlier, an identifier could be saved as fetched
    // while its row was not yet on the disk.
    fetched.Settle(ids);
    try {
        fetched.Save();
    } catch (const TFileError& error) {
        Client().ErrorLine(
            Concat("The list of fetched messages could not be saved, so they stay on the server: ", error.what()));
        batch.clear();
        return false;
    }
    // The batch is left filled, because CommitBatch still needs it for the deletions.
    return true;
}

bool TPop3Server::MarkAhead(const std::vector<TJob>& jobs, size_t from, TFetchedIds& fetched)
{
    // With 1200 whole messages, job 0 marks jobs 0 to 499, job 500 marks up to 999 and job 1000
    // the last 200. The calls between return here without touching the disk.
    if (from < markedUpTo_)
        return true;
    // Moved before the marks are written, so after a failure the same call would report success.
    // RunJobs therefore stops handing over at the first false.
    markedUpTo_ = std::min(jobs.size(), from + kMarkAhead);
    std::vector<std::string> ids;
    for (size_t at = from; at < markedUpTo_; ++at)
        if (jobs[at].action == Action::Fetch && !jobs[at].message->id.empty())
            ids.push_back(jobs[at].message->id);
    try {
        fetched.MarkPending(ids);
    } catch (const TFileError& error) {
        Client().ErrorLine(
            Concat("The list of fetched messages could not be saved, so the rest stays on the server: ", error.what()));
        return false;
    }
    return true;
}

void TPop3Server::ResolvePending(TFetchedIds& fetched)
{
    if (fetched.Pending().empty())
        return;
    // Translates the client's names back to the server's. Pending identifiers that are no longer
    // listed are not asked about and count as not stored.
    std::map<std::string, std::string> byServerId;
    if (haveIds_)
        for (const auto& message : listed_)
            if (fetched.Pending().contains(message.id))
                byServerId.emplace(ServerId(message), message.id);
    std::set<std::string> asked;
    for (const auto& entry : byServerId)
        asked.insert(entry.first);
    std::set<std::string> stored;
    if (!asked.empty())
        for (const auto& serverId : Client().FindStoredMessages(asked))
            if (const auto found = byServerId.find(serverId); found != byServerId.end())
                stored.insert(found->second);
    Log().Note(Concat(std::to_string(stored.size()), " of ", std::to_string(asked.size()),
                      " messages of an unfinished session were stored"));
    fetched.ResolvePending(stored);
    try {
        fetched.Save();
    } catch (const TFileError&) {
        // The marks stay in the file, and are looked up again next time.
    }
}

TTask<bool> TPop3Server::CommitBatch(std::vector<const TListed*>& batch, TFetchedIds& fetched)
{
    // Nothing is deleted unless both the rows and the list of identifiers have been saved.
    if (!SecureBatch(batch, fetched))
        co_return false;
    if (settings.removeOffServer)
        co_await Delete(batch);
    batch.clear();
    co_return true;
}

TTask<> TPop3Server::RunJobs(const std::vector<TJob>& jobs, TFetchedIds& fetched)
{
    // `sent` and `done` are indices into `jobs`, and the commands in flight are those from `done`
    // up to `sent`. Once `going` is false it never turns true again.
    const size_t depth = PipelineDepth();
    std::vector<const TListed*> batch;
    size_t batchBytes = 0;
    size_t sent = 0;
    size_t done = 0;
    bool going = true;
    for (;;) {
        // A batch is committed with nothing in flight, so that the replies to DELE come in order.
        const bool full = batch.size() >= kBatchMessages || batchBytes >= kBatchBytes;
        // A full batch stops new commands but not the replies due. If the 500th message arrives
        // with 63 more in flight, the batch reaches 563 before it is committed.
        while (going && !full && !IsStopRequested() && sent < jobs.size() && sent - done < depth) {
            const TJob& job = jobs[sent++];
            const std::string number = std::to_string(job.message->number);
            socket_->WriteLine(job.action == Action::Fetch ? Concat("RETR ", number) : Concat("TOP ", number, " 0"));
        }
        // Nothing is in flight. Unless the batch is full, nothing could be sent either, so the
        // jobs are done, a stop was requested or the run has stopped.
        if (done == sent) {
            if (!full || !going)
                break;
            going = co_await CommitBatch(batch, fetched);
            batchBytes = 0;
            continue;
        }
        Client().StatusLine(
            Concat("Receiving message ", std::to_string(done + 1), " of ", std::to_string(jobs.size())));
        bool taken = false;
        // Without its mark nothing more is handed over; the replies in flight are read and left.
        if (going && jobs[done].action == Action::Fetch && !MarkAhead(jobs, done, fetched))
            going = false;
        try {
            taken = going ? co_await FinishJob(jobs[done], batch, fetched) : co_await SkipJob(jobs[done]);
        } catch (const TSessionError&) {
            // The line is gone: what arrived before is forced to the disk all the same, and stays on the server.
            SecureBatch(batch, fetched);
            throw;
        }
        // Counts the listed size of every job, headers and refusals included, so a batch may be
        // committed earlier than its true size calls for.
        batchBytes += static_cast<size_t>(jobs[done].message->size);
        ++done;
        going = going && taken;
    }
    co_await CommitBatch(batch, fetched);
}

TTask<> TPop3Server::Run()
{
    socket_ = co_await ConnectTo(settings.receiveHost, kPort, kTlsPort);
    co_await Greet();
    co_await ReadCapabilities();
    if (!socket_->IsEncrypted() && capabilities_.contains("STLS")) {
        // A refusal ends the session here, before LogIn could send the password unencrypted.
        if (!IsOk(co_await Command("STLS")))
            throw TSessionError("The server offered a secure connection and then refused it");
        co_await socket_->StartTls();
        co_await ReadCapabilities();
    }
    co_await LogIn();
    co_await ListMessages();
    TFetchedIds fetched(TFetchedIds::FileFor(settings.loginUserName, settings.receiveHost));
    // Must be set before ResolvePending and PlanJobs, which both build names with ServerId.
    mailboxKey_ = TFetchedIds::MailboxKey(settings.loginUserName, settings.receiveHost);
    markedUpTo_ = 0;
    ResolvePending(fetched);
    marks_.clear();
    // When only headers are wanted, `marks_` stays empty and PlanJobs follows no marks.
    if (!settings.headersOnly) {
        TMessHeaderList pending;
        pending.Load();
        marks_ = pending.MarksByServerId();
    }
    std::vector<const TListed*> deletes;
    const std::vector<TJob> jobs = PlanJobs(fetched, deletes);
    // Messages stored by an earlier session, and those the user marked to delete.
    co_await Delete(deletes);
    if (jobs.empty())
        Client().StatusLine("No new mail");
    co_await RunJobs(jobs, fetched);
    // Without identifiers from UIDL the set would name no message and everything would be
    // forgotten; after a stop the cleaning is left out. Messages deleted just now are still in
    // `listed_`, so they are remembered until a later session finds them gone.
    if (haveIds_ && !IsStopRequested()) {
        std::set<std::string> ids;
        for (const auto& message : listed_)
            ids.insert(message.id);
        fetched.KeepOnly(ids);
        try {
            fetched.Save();
        } catch (const TFileError&) {
            // Forgetting the identifiers of deleted messages can wait for the next session.
        }
    }
    // A POP3 server carries out the deletions when it gets QUIT; if the connection is lost before,
    // the messages stay.
    co_await Command("QUIT");
    socket_->Close();
}

} // namespace quillet

QUILLET_MODULE_ENTRY quillet::TMailServerBase* CreateServer(quillet::qlClientMailBase* client)
{
    // The caller owns the new object; without a client there is none.
    return client ? new quillet::TPop3Server(client) : nullptr;
}
