#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The spam filter ("Spam Sentry"): three thresholds kept in the settings, and lists of senders and of subject rules
// that exempt a message or condemn it, kept in four small text files of the data directory. Exemptions are tested
// before the spam criteria.

namespace quillet {

class Data4Mess;
class TQuilMessage;

/// One subject rule: words that must all occur among a subject's tokens.
class TWordArray {
public:
    TWordArray() = default;
    explicit TWordArray(std::vector<std::string> words) : words_(std::move(words)) {}

    const std::vector<std::string>& Words() const { return words_; }
    bool IsEmpty() const { return words_.empty(); }
    int Count() const { return static_cast<int>(words_.size()); }
    void Clear() { words_.clear(); }
    void Add(std::string word) { words_.push_back(std::move(word)); }

    /// Appends the words of a text: runs between white space, or a phrase between double quotes (an unclosed quote
    /// runs to the end). Gives the number of words now held.
    int Parse(std::string_view text);
    /// Appends the non-empty pieces between characters of the set, trimmed of blanks.
    int Tokenise(std::string_view text, std::string_view delimiters);
    /// The stored form: words joined by blanks, a word holding a blank between double quotes.
    std::string ToString() const { return Joined(" "); }
    /// The same form joined by " AND ".
    std::string ToDisplayString() const { return Joined(" AND "); }

    /// Whether every word of the rule equals one of the tokens, ignoring case; false when either is empty.
    static bool AllWordsIn(const TWordArray& tokens, const TWordArray& rule);

    bool operator==(const TWordArray&) const = default;

private:
    std::string Joined(std::string_view separator) const;

    std::vector<std::string> words_;
};

/// The thresholds and lists of the filter, and the test of a message.
class TSpamRules {
public:
    static constexpr std::string_view kAllowSendersFile = "spam_a.dat";
    static constexpr std::string_view kAllowSubjectsFile = "spam_s.dat";
    static constexpr std::string_view kBlockSendersFile = "spam_isa.dat";
    static constexpr std::string_view kBlockSubjectsFile = "spam_iss.dat";
    static constexpr std::string_view kSubjectDelimiters = " ,;.@:{}()[]+|-%!";

    static constexpr int16_t kDefaultPercentCaps = 80;
    static constexpr int16_t kDefaultPercentDigit = 80;
    static constexpr int16_t kDefaultExclamations = 2;

    class TSubjectArray : public std::vector<TWordArray> {
    public:
        /// Parses the text into a new rule and appends it when it has words: its index, else -1.
        int AddRule(std::string_view text);
    };

    /// A subject whose share of capitals among its cased letters is above this percentage is spam; above 100 the
    /// test is off.
    int16_t percentCaps = kDefaultPercentCaps;
    /// A sender whose share of digits before the at sign is above this percentage is spam; above 100 it is off.
    int16_t percentDigit = kDefaultPercentDigit;
    /// A subject with more exclamation marks than this is spam; 0 turns the test off.
    int16_t exclamations = kDefaultExclamations;
    std::vector<std::string> allowSenders;
    TSubjectArray allowSubjects;
    std::vector<std::string> blockSenders;
    TSubjectArray blockSubjects;

    /// The defaults and empty lists.
    void Reset();
    /// The thresholds from the settings and the lists from their files. A missing file leaves its list empty; a
    /// damaged one is set aside and reported, and its list stays empty.
    void Load();
    /// Writes all four files, each replaced whole, then the thresholds. A failure is shown and gives false; the
    /// thresholds are then left as they were.
    bool Save() const;

    bool IsSpam(const TQuilMessage& message) const;
    /// Positions the table on the record when it is one of its rows, then tests the message of the current row.
    bool IsSpamRecord(Data4Mess& table, int32_t record) const;
};

/// The sender the filter judges: the bare address of the first of "from", "sender", "x-sender" and "reply-to" that
/// the message has, case unchanged; empty when it has none.
std::string GetSpamSender(const TQuilMessage& message);

/// The switch "Spam"/"On": whether the filter runs at all.
int GetSpamOn();
/// Writes the switch and tells whether it is now on.
bool SetSpamOn(int value);

/// What a receive session calls for each message it has filed in the InBox and no rule has moved: when the filter is
/// on and the message is spam, the record moves to the cabinet "SPAM". Tells whether it moved.
bool FilterSpamRecord(const TSpamRules& rules, Data4Mess& table, int32_t record);

} // namespace quillet
