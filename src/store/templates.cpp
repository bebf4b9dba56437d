/*
 * Keeps message templates as text files and turns them into replies. A file holds the description
 * on its first line, the subject on its second and the body in all that follows. A reply runs from
 * ReplyWithTemplate, which reads the source row, through StoreTemplateReply and SetReplyHeaders to
 * ApplyTemplate, which expands subject and body against the source; the result is then appended to
 * the same table. An empty file name marks a template that has no file yet, and SaveAll chooses
 * between a new file and an overwrite by it.
 */
#include "store/templates.h"

#include "platform/data_file.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "services/config.h"
#include "store/account.h"
#include "store/data4mess.h"
#include "store/quil_message.h"
#include "store/text_macros.h"

#include <algorithm>
#include <cstdio>

namespace quillet {
namespace {

constexpr std::string_view kTemplateExtension = ".TPL";
/// Template numbers have four digits; past them the names only grow longer.
constexpr int kMaxTemplateNumber = 99999;

Path TemplateDirectory()
{
    return TConfigBase::GetDataDirectory();
}

} // namespace

Path TemplateFileName(const Path& directory, int number)
{
    // Number 7 gives "TMPL0007.TPL" and 12345 gives "TMPL12345.TPL"; the buffer has room for any
    // int.
    char name[32];
    std::snprintf(name, sizeof name, "TMPL%04d.TPL", number);
    return directory / name;
}

bool TMessTemplate::ReadFile(const Path& path)
{
    fileName_ = path;
    const std::optional<std::string> contents = [&]() -> std::optional<std::string> {
        try {
            return ReadFileIfExists(path);
        } catch (const TFileError&) {
            return std::nullopt;
        }
    }();
    if (!contents)
        return false;
    // Templates of older versions are in Windows-1252.
    const std::string utf8 = ToValidUtf8(*contents);
    std::string_view text = utf8;
    // Each call takes one line off the front of the text, so the order must match WriteFile. What
    // is left becomes the body, line breaks included.
    description_ = TakeLine(text);
    subject_ = TakeLine(text);
    body_ = text;
    return true;
}

bool TMessTemplate::WriteFile(const Path& path)
{
    fileName_ = path;
    // The first two line ends are what ReadFile splits at, so description and subject have to be
    // single lines; the body may have any number.
    return SaveDataFile(path, Concat(description_, "\r\n", subject_, "\r\n", body_));
}

bool TMessTemplate::WriteNewFile(const Path& directory, int start)
{
    // A negative start counts as 0. With start 3 and "TMPL0003.TPL" present, the next name tried
    // is "TMPL0004.TPL".
    for (int number = std::max(start, 0); number <= kMaxTemplateNumber; ++number) {
        const Path path = TemplateFileName(directory, number);
        try {
            // Takes the name first, so that no other template's file is replaced.
            TFile(path, TFile::Mode::CreateNew);
        } catch (const TFileError& error) {
            // Only a name that is already taken leads on to the next number; any other error is
            // shown and ends the search.
            if (error.Code() == EEXIST)
                continue;
            ShowError(error.what(), "Templates");
            return false;
        }
        if (WriteFile(path))
            return true;
        std::error_code ignored;
        // Removes the file that was created just to hold the name. WriteFile has already stored
        // the path, so it is cleared as well; otherwise the next SaveAll would treat the template
        // as one that has a file.
        std::filesystem::remove(path, ignored);
        fileName_.clear();
        return false;
    }
    return false;
}

std::string TMessTemplate::GetBodyFor(const TQuilMessage& source) const
{
    return ExpandTemplateText(body_, source);
}

std::string TMessTemplate::GetExpandedBody() const
{
    return ExpandTextMacros(body_, GetAccountTable().GetCurrentAccount().GetID());
}

std::string ExpandTemplateText(std::string_view text, const TQuilMessage& source)
{
    const auto headerMacro = [&source](std::string_view text, size_t dollar,
                                       std::string& out) -> std::optional<size_t> {
        // Reading one past the dollar sign is within the text, because ExpandMacros calls the hook
        // only when a character follows it.
        if (text[dollar + 1] != '{')
            return std::nullopt;
        const size_t nameStart = dollar + 2;
        // In "${Subject} x" with the dollar at 0, the name starts at 2 and the brace is found at
        // 9, so seven characters are looked up. Returning 9 lets the caller go on at 10.
        const size_t stop = text.find_first_of("} \t\r\n", nameStart);
        if (stop != std::string_view::npos && text[stop] == '}') {
            out += source.GetHeaderValue(text.substr(nameStart, stop - nameStart));
            return stop;
        }
        // Copied as it stood, up to and with the blank that ended it.
        const size_t end = stop == std::string_view::npos ? text.size() : stop + 1;
        // For "${Foo bar" the blank at 5 ends the search: "${Foo " is copied and 5 returned. With
        // no blank or brace at all, the whole rest of the text is copied.
        out += text.substr(dollar, end - dollar);
        return end - 1;
    };
    return ExpandMacros(text, GetAccountById(source.GetAccountId()), headerMacro);
}

void ApplyTemplate(const TMessTemplate& messTemplate, TQuilMessage& newMessage, const TQuilMessage& source)
{
    newMessage.SetAccountId(source.GetAccountId());
    newMessage.SetBodyString(messTemplate.GetBodyFor(source));
    newMessage.SetHeaderValue("Subject", ExpandTemplateText(messTemplate.GetSubject(), source));
}

bool SetReplyHeaders(const TMessTemplate& messTemplate, TQuilMessage& newMessage, const TQuilMessage& source)
{
    ApplyTemplate(messTemplate, newMessage, source);
    newMessage.Properties().type = TMessProperties::kOutgoing;
    newMessage.Properties().cabinetCode.clear();
    const std::string replyTo = source.GetHeaderValue("Reply-To");
    // Reply-To takes precedence, and From is the fallback when the source has none.
    newMessage.SetTo(replyTo.empty() ? source.GetHeaderValue("From") : replyTo);
    // Has to come before From is set below, or the earlier value would be lost.
    newMessage.SetHeaderValue("X-Previous-Sender", newMessage.GetHeaderValue("From"));
    const TAccount& account = GetCurrentAccount();
    newMessage.SetHeaderValue("From", account.user.emailAddress);
    const std::string_view accountReplyTo = TrimRight(account.user.replyTo);
    // A blank setting leaves the header alone instead of writing an empty one.
    if (!accountReplyTo.empty())
        newMessage.SetHeaderValue("Reply-To", accountReplyTo);
    newMessage.SetHeaderValue("X-Mailer", TQuilletConfig::GetMailerName());
    return true;
}

int32_t StoreTemplateReply(const TMessTemplate& messTemplate, const TQuilMessage& source, Data4Mess& table)
{
    TQuilMessage reply;
    SetReplyHeaders(messTemplate, reply, source);
    return table.AppendMessage(reply);
}

int32_t ReplyWithTemplate(const TMessTemplate& messTemplate, Data4Mess& table, int32_t record)
{
    if (!table.IsValidRecord(record))
        return -1;
    // Go below moves the current row, so the old position is kept and restored whether or not a
    // reply was stored. Record numbers start at 1, so a former value of 0 or less means there is
    // nothing to return to.
    const int32_t former = table.RecordNumber();
    table.Go(record);
    TQuilMessage source;
    int32_t reply = -1;
    if (table.ReadMessage(source))
        reply = StoreTemplateReply(messTemplate, source, table);
    if (former > 0)
        table.Go(former);
    return reply;
}

TMessTemplate& TMessTemplateList::Add(TMessTemplate messTemplate)
{
    // Each template has its own allocation, so the returned reference stays good while the vector
    // grows, until that template is removed.
    return *templates_.emplace_back(std::make_unique<TMessTemplate>(std::move(messTemplate)));
}

void TMessTemplateList::Remove(size_t index)
{
    // Drops the list entry only; the template's file stays on disk and LoadAll would read it
    // again. An index past the end is ignored.
    if (index < templates_.size())
        templates_.erase(templates_.begin() + static_cast<ptrdiff_t>(index));
}

void TMessTemplateList::LoadAll()
{
    std::vector<Path> files;
    std::error_code error;
    // With the error argument, a directory that cannot be opened gives an empty loop rather than
    // an exception. The templates found are added to those the list already holds.
    for (const auto& entry : std::filesystem::directory_iterator(TemplateDirectory(), error)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && EndsWithNoCase(entry.path().filename().string(), kTemplateExtension))
            files.push_back(entry.path());
    }
    // Directory iteration has no defined order. Sorting is by text, so "TMPL10000.TPL" comes
    // before "TMPL9999.TPL".
    std::ranges::sort(files);
    for (const Path& file : files) {
        TMessTemplate messTemplate;
        if (messTemplate.ReadFile(file))
            Add(std::move(messTemplate));
    }
}

bool TMessTemplateList::SaveAll()
{
    const Path directory = TemplateDirectory();
    bool saved = true;
    for (const auto& messTemplate : templates_) {
        // The call stands to the left of "&& saved", so the remaining templates are still written
        // after one has failed. The count is just a starting guess for a free number; WriteNewFile
        // skips the names in use.
        if (messTemplate->GetFileName().empty())
            saved = messTemplate->WriteNewFile(directory, static_cast<int>(GetCount())) && saved;
        else
            saved = messTemplate->WriteFile(messTemplate->GetFileName()) && saved;
    }
    return saved;
}

} // namespace quillet
