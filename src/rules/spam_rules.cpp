#include "rules/spam_rules.h"

#include "mime/mail_text.h"
#include "platform/data_file.h"
#include "platform/text.h"
#include "services/config.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store/mess_cache.h"
#include "store/quil_message.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <stdexcept>

namespace quillet {

namespace {

constexpr std::string_view kSection = "Spam";
constexpr std::string_view kFileVersion = "1";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::array<std::string_view, 4> kSenderFields = {"from", "sender", "x-sender", "reply-to"};

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

/// The entries of a list file: every line after the version line, trimmed. A file with a NUL byte is not one of
/// ours and counts as damaged.
std::vector<std::string> ReadListFile(std::string_view fileName)
{
    std::vector<std::string> entries;
    LoadDataFile(BuildDataFilePath(fileName), [&entries](std::string_view text) {
        if (text.find('\0') != std::string_view::npos)
            throw std::runtime_error("not a text file");
        TakeLine(text);
        while (!text.empty())
            entries.emplace_back(Trim(TakeLine(text), " \t\r"));
    });
    return entries;
}

template <class List, class Form>
bool WriteListFile(std::string_view fileName, const List& list, Form form)
{
    std::string text = Concat(kFileVersion, kLineEnd);
    for (const auto& entry : list)
        text.append(form(entry)).append(kLineEnd);
    return SaveDataFile(BuildDataFilePath(fileName), text);
}

/// An empty entry, which the settings dialog can hold until the file is read again, names no sender: every text
/// would contain it.
bool SenderListed(const std::vector<std::string>& list, std::string_view sender)
{
    return !sender.empty() && std::any_of(list.begin(), list.end(), [sender](const std::string& entry) {
        return !Trim(entry).empty() && ContainsNoCase(sender, entry);
    });
}

bool SubjectListed(const TSpamRules::TSubjectArray& rules, const TWordArray& tokens)
{
    return std::any_of(rules.begin(), rules.end(),
                       [&tokens](const TWordArray& rule) { return TWordArray::AllWordsIn(tokens, rule); });
}

/// Whether the share of matching characters among the counted ones is above the percentage.
bool ShareAbove(int matching, int counted, int percent)
{
    return counted > 0 && static_cast<double>(matching) / counted * 100.0 > percent;
}

bool TooManyCapitals(std::string_view subject, int percent)
{
    if (percent > 100 || subject.empty())
        return false;
    int letters = 0;
    int upper = 0;
    for (const QChar c : QString::fromUtf8(subject.data(), static_cast<qsizetype>(subject.size()))) {
        if (c.isUpper())
            ++letters, ++upper;
        else if (c.isLower())
            ++letters;
    }
    return ShareAbove(upper, letters, percent);
}

bool TooManyDigits(std::string_view sender, int percent)
{
    if (percent > 100)
        return false;
    const std::string_view local = sender.substr(0, sender.find('@'));
    const QString characters = QString::fromUtf8(local.data(), static_cast<qsizetype>(local.size()));
    const auto digits = std::count_if(characters.begin(), characters.end(),
                                      [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    return ShareAbove(static_cast<int>(digits), static_cast<int>(characters.size()), percent);
}

bool TooManyExclamations(std::string_view subject, int limit)
{
    return limit > 0 && std::count(subject.begin(), subject.end(), '!') > limit;
}

/// A value beyond the stored width keeps its side of the limits rather than wrapping round.
int16_t ReadThreshold(std::string_view key, int16_t fallback)
{
    return static_cast<int16_t>(std::clamp(TQuilletConfig::GetInt(kSection, key, fallback),
                                           int{std::numeric_limits<int16_t>::min()},
                                           int{std::numeric_limits<int16_t>::max()}));
}

} // namespace

int TWordArray::Parse(std::string_view text)
{
    size_t at = 0;
    while (at < text.size()) {
        if (IsSpace(text[at])) {
            ++at;
            continue;
        }
        size_t end;
        std::string_view word;
        if (text[at] == '"') {
            end = std::min(text.find('"', at + 1), text.size());
            word = text.substr(at + 1, end - at - 1);
            at = end + 1;
        } else {
            end = std::find_if(text.begin() + static_cast<ptrdiff_t>(at), text.end(), IsSpace) - text.begin();
            word = text.substr(at, end - at);
            at = end;
        }
        if (!word.empty())
            words_.emplace_back(word);
    }
    return Count();
}

int TWordArray::Tokenise(std::string_view text, std::string_view delimiters)
{
    for (const std::string_view piece : SplitTokens(text, delimiters)) {
        const std::string_view token = Trim(piece);
        if (!token.empty())
            words_.emplace_back(token);
    }
    return Count();
}

std::string TWordArray::Joined(std::string_view separator) const
{
    std::vector<std::string> stored;
    stored.reserve(words_.size());
    for (const std::string& word : words_)
        stored.push_back(word.find(' ') == std::string::npos ? word : Concat("\"", word, "\""));
    return Join(stored, separator);
}

bool TWordArray::AllWordsIn(const TWordArray& tokens, const TWordArray& rule)
{
    if (tokens.IsEmpty() || rule.IsEmpty())
        return false;
    return std::all_of(rule.words_.begin(), rule.words_.end(), [&tokens](const std::string& word) {
        return std::any_of(tokens.words_.begin(), tokens.words_.end(),
                           [&word](const std::string& token) { return EqualsNoCase(token, word); });
    });
}

int TSpamRules::TSubjectArray::AddRule(std::string_view text)
{
    if (text.empty())
        return -1;
    TWordArray rule;
    if (rule.Parse(text) == 0)
        return -1;
    push_back(std::move(rule));
    return static_cast<int>(size()) - 1;
}

void TSpamRules::Reset()
{
    *this = TSpamRules();
}

void TSpamRules::Load()
{
    Reset();
    percentCaps = ReadThreshold("Percent_CAPS", kDefaultPercentCaps);
    percentDigit = ReadThreshold("Percent_Digit", kDefaultPercentDigit);
    exclamations = ReadThreshold("Exclamations", kDefaultExclamations);
    const auto readSenders = [](std::string_view fileName, std::vector<std::string>& list) {
        for (std::string& entry : ReadListFile(fileName))
            if (!entry.empty())
                list.push_back(std::move(entry));
    };
    const auto readSubjects = [](std::string_view fileName, TSubjectArray& list) {
        for (const std::string& entry : ReadListFile(fileName))
            list.AddRule(entry);
    };
    readSenders(kAllowSendersFile, allowSenders);
    readSubjects(kAllowSubjectsFile, allowSubjects);
    readSenders(kBlockSendersFile, blockSenders);
    readSubjects(kBlockSubjectsFile, blockSubjects);
}

bool TSpamRules::Save() const
{
    const auto sender = [](const std::string& entry) { return entry; };
    const auto subject = [](const TWordArray& rule) { return rule.ToString(); };
    bool saved = WriteListFile(kAllowSendersFile, allowSenders, sender);
    saved = WriteListFile(kAllowSubjectsFile, allowSubjects, subject) && saved;
    saved = WriteListFile(kBlockSendersFile, blockSenders, sender) && saved;
    saved = WriteListFile(kBlockSubjectsFile, blockSubjects, subject) && saved;
    // The thresholds change only with the lists, so that a failed save leaves the settings as they were.
    if (!saved)
        return false;
    TQuilletConfig::WriteInt(kSection, "Percent_CAPS", percentCaps);
    TQuilletConfig::WriteInt(kSection, "Percent_Digit", percentDigit);
    TQuilletConfig::WriteInt(kSection, "Exclamations", exclamations);
    return TQuilletConfig::Flush();
}

bool TSpamRules::IsSpam(const TQuilMessage& message) const
{
    const std::string subject = message.GetHeaderValue("subject");
    const std::string sender = ToLower(GetSpamSender(message));
    if (SenderListed(allowSenders, sender))
        return false;
    TWordArray tokens;
    tokens.Tokenise(subject, kSubjectDelimiters);
    if (SubjectListed(allowSubjects, tokens))
        return false;
    if (TooManyCapitals(subject, percentCaps) || TooManyDigits(sender, percentDigit) ||
        TooManyExclamations(subject, exclamations))
        return true;
    return SenderListed(blockSenders, sender) || SubjectListed(blockSubjects, tokens);
}

bool TSpamRules::IsSpamRecord(Data4Mess& table, int32_t record) const
{
    if (table.IsValidRecord(record))
        table.Go(record);
    const int32_t current = table.RecordNumber();
    if (current < 1)
        return false;
    const TMessCacheRef cached(current, true);
    return cached && IsSpam(cached.Get());
}

std::string GetSpamSender(const TQuilMessage& message)
{
    for (const std::string_view field : kSenderFields)
        if (message.HasHeaderValue(field))
            return ExtractBareAddress(message.GetHeaderValue(field));
    return {};
}

int GetSpamOn()
{
    return TQuilletConfig::GetInt(kSection, "On", 0);
}

bool SetSpamOn(int value)
{
    TQuilletConfig::WriteInt(kSection, "On", value);
    return value != 0;
}

bool FilterSpamRecord(const TSpamRules& rules, Data4Mess& table, int32_t record)
{
    if (GetSpamOn() == 0 || !rules.IsSpamRecord(table, record))
        return false;
    table.MoveToCabinet(table.RecordNumber(), kSpamCode);
    return true;
}

} // namespace quillet
