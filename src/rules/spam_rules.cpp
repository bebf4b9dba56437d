#include "rules/spam_rules.h"

#include "mime/mail_text.h"
#include "platform/file.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "services/config.h"
#include "store/data4mess.h"
#include "store/quil_message.h"

#include <cctype>

namespace quillet {
namespace {

constexpr std::string_view kSection = "Spam";
constexpr std::string_view kVersionLine = "1";
constexpr std::string_view kLineEnd = "\r\n";
constexpr const char* kSenderFields[] = {"from", "sender", "x-sender", "reply-to"};

/// The entries of a list file, after its version line; none when it cannot be read.
std::vector<std::string> ReadEntries(std::string_view name)
{
    std::vector<std::string> entries;
    std::optional<std::string> text;
    try {
        text = ReadFileIfExists(BuildDataFilePath(std::string(name)));
    } catch (const TFileError&) {
        return entries;
    }
    if (!text)
        return entries;
    std::vector<std::string_view> lines = SplitLines(*text);
    for (size_t at = 1; at < lines.size(); ++at)
        entries.emplace_back(Trim(lines[at]));
    return entries;
}

bool WriteEntries(std::string_view name, const std::vector<std::string>& entries)
{
    std::string text = Concat(kVersionLine, kLineEnd);
    for (const std::string& entry : entries)
        text += Concat(entry, kLineEnd);
    try {
        ReplaceFile(BuildDataFilePath(std::string(name)), text);
    } catch (const TFileError& error) {
        ShowError(error.what(), "Spam Sentry");
        return false;
    }
    return true;
}

std::vector<std::string> StoredForms(const TSpamRules::TSubjectArray& rules)
{
    std::vector<std::string> forms;
    for (const TWordArray& rule : rules)
        forms.push_back(rule.ToString());
    return forms;
}

bool AnySenderEntryIn(const std::string& sender, const std::vector<std::string>& entries)
{
    if (sender.empty())
        return false;
    for (const std::string& entry : entries)
        if (sender.find(ToLower(entry)) != std::string::npos)
            return true;
    return false;
}

bool AnyRuleIn(const TWordArray& tokens, const TSpamRules::TSubjectArray& rules)
{
    for (const TWordArray& rule : rules)
        if (TWordArray::AllWordsIn(tokens, rule))
            return true;
    return false;
}

/// Whether `part` of `whole` exceeds `percent`, in floating point; never for an empty whole.
bool ShareAbove(size_t part, size_t whole, int percent)
{
    return whole > 0 && double(part) / double(whole) * 100.0 > percent;
}

bool TooManyCapitals(std::string_view subject, int percent)
{
    size_t letters = 0, upper = 0;
    for (const char c : subject) {
        if (c >= 'A' && c <= 'Z')
            ++letters, ++upper;
        else if (c >= 'a' && c <= 'z')
            ++letters;
    }
    return ShareAbove(upper, letters, percent);
}

bool TooManyDigits(std::string_view sender, int percent)
{
    const std::string_view local = sender.substr(0, sender.find('@'));
    const size_t digits =
        size_t(std::count_if(local.begin(), local.end(), [](char c) { return c >= '0' && c <= '9'; }));
    return ShareAbove(digits, local.size(), percent);
}

} // namespace

size_t TWordArray::Parse(std::string_view text)
{
    const size_t before = words_.size();
    size_t at = 0;
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (at < text.size()) {
        while (at < text.size() && isSpace(text[at]))
            ++at;
        if (at >= text.size())
            break;
        size_t end;
        std::string_view word;
        if (text[at] == '"') {
            end = text.find('"', at + 1);
            word = text.substr(at + 1, (end == std::string_view::npos ? text.size() : end) - at - 1);
            at = end == std::string_view::npos ? text.size() : end + 1;
        } else {
            end = at;
            while (end < text.size() && !isSpace(text[end]))
                ++end;
            word = text.substr(at, end - at);
            at = end;
        }
        if (!word.empty())
            words_.emplace_back(word);
    }
    return words_.size() - before;
}

std::string TWordArray::Joined(std::string_view separator) const
{
    std::string joined;
    for (const std::string& word : words_) {
        if (!joined.empty())
            joined += separator;
        joined += word.find(' ') == std::string::npos ? word : Concat("\"", word, "\"");
    }
    return joined;
}

std::string TWordArray::ToString() const
{
    return Joined(" ");
}

std::string TWordArray::ToDisplayString() const
{
    return Joined(" AND ");
}

size_t TWordArray::Tokenise(std::string_view text, std::string_view delimiters)
{
    const size_t before = words_.size();
    for (const std::string_view piece : SplitTokens(text, delimiters))
        if (const std::string_view token = Trim(piece); !token.empty())
            words_.emplace_back(token);
    return words_.size() - before;
}

bool TWordArray::AllWordsIn(const TWordArray& tokens, const TWordArray& rule)
{
    if (tokens.IsEmpty() || rule.IsEmpty())
        return false;
    for (const std::string& word : rule.words_)
        if (std::none_of(tokens.words_.begin(), tokens.words_.end(),
                         [&](const std::string& token) { return EqualsNoCase(token, word); }))
            return false;
    return true;
}

int TSpamRules::TSubjectArray::AddRule(std::string_view text)
{
    TWordArray rule;
    if (text.empty() || rule.Parse(text) == 0)
        return -1;
    push_back(std::move(rule));
    return int(size()) - 1;
}

void TSpamRules::Load()
{
    Reset();
    Percent_CAPS = int16_t(TQuilletConfig::GetInt(kSection, "Percent_CAPS", 80));
    Percent_Digit = int16_t(TQuilletConfig::GetInt(kSection, "Percent_Digit", 80));
    Exclamations = int16_t(TQuilletConfig::GetInt(kSection, "Exclamations", 2));
    for (std::string& entry : ReadEntries(kAllowSendersFile))
        if (!entry.empty())
            allowSenders.push_back(std::move(entry));
    for (const std::string& entry : ReadEntries(kAllowSubjectsFile))
        allowSubjects.AddRule(entry);
    for (std::string& entry : ReadEntries(kBlockSendersFile))
        if (!entry.empty())
            blockSenders.push_back(std::move(entry));
    for (const std::string& entry : ReadEntries(kBlockSubjectsFile))
        blockSubjects.AddRule(entry);
}

bool TSpamRules::Save() const
{
    TQuilletConfig::WriteInt(kSection, "Percent_CAPS", Percent_CAPS);
    TQuilletConfig::WriteInt(kSection, "Percent_Digit", Percent_Digit);
    TQuilletConfig::WriteInt(kSection, "Exclamations", Exclamations);
    return WriteEntries(kAllowSendersFile, allowSenders) &&
           WriteEntries(kAllowSubjectsFile, StoredForms(allowSubjects)) &&
           WriteEntries(kBlockSendersFile, blockSenders) &&
           WriteEntries(kBlockSubjectsFile, StoredForms(blockSubjects));
}

bool TSpamRules::IsSpam(const TQuilMessage& message) const
{
    const std::string subject = message.GetHeaderValue("subject");
    std::string sender;
    for (const char* field : kSenderFields)
        if (message.HasHeaderValue(field)) {
            sender = ToLower(ExtractBareAddress(message.GetHeaderValue(field)));
            break;
        }
    if (AnySenderEntryIn(sender, allowSenders))
        return false;
    TWordArray tokens;
    tokens.Tokenise(subject, kSubjectDelimiters);
    if (AnyRuleIn(tokens, allowSubjects))
        return false;
    if (Percent_CAPS <= 100 && !subject.empty() && TooManyCapitals(subject, Percent_CAPS))
        return true;
    if (Percent_Digit <= 100 && TooManyDigits(sender, Percent_Digit))
        return true;
    if (!subject.empty() && Exclamations > 0 && std::count(subject.begin(), subject.end(), '!') > Exclamations)
        return true;
    if (AnySenderEntryIn(sender, blockSenders))
        return true;
    return AnyRuleIn(tokens, blockSubjects);
}

bool TSpamRules::IsSpamRecord(Data4Mess& table, int32_t record) const
{
    if (table.IsValidRecord(record))
        table.Go(record);
    if (table.RecordNumber() < 1 || !table.HasCurrentRow())
        return false;
    TQuilMessage message;
    return table.ReadMessage(message) && IsSpam(message);
}

bool GetSpamOn()
{
    return TQuilletConfig::GetInt(kSection, "On", 0) != 0;
}

bool SetSpamOn(int value)
{
    TQuilletConfig::WriteInt(kSection, "On", value);
    return value != 0;
}

} // namespace quillet
