#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class Data4Mess;
class TQuilMessage;

/// The words of one subject rule.
class TWordArray {
public:
    /// Adds the words of the text: runs of characters between white space, or a phrase within double quotes.
    size_t Parse(std::string_view text);
    /// The stored form: the words joined by blanks, a word with a blank in double quotes.
    std::string ToString() const;
    /// The same, joined by " AND ".
    std::string ToDisplayString() const;
    /// Adds the pieces of the text between any of the delimiters, trimmed, that are not empty.
    size_t Tokenise(std::string_view text, std::string_view delimiters);
    /// Whether every word of the rule is among the tokens, ignoring case; false when either is empty.
    static bool AllWordsIn(const TWordArray& tokens, const TWordArray& rule);

    const std::vector<std::string>& Words() const { return words_; }
    bool IsEmpty() const { return words_.empty(); }

private:
    std::string Joined(std::string_view separator) const;

    std::vector<std::string> words_;
};

/// The spam filter's rule set: three thresholds in the settings, and lists of senders and subject rules that exempt
/// a message or mark it as spam, each in a file of its own.
class TSpamRules {
public:
    static constexpr std::string_view kAllowSendersFile = "spam_a.dat";
    static constexpr std::string_view kAllowSubjectsFile = "spam_s.dat";
    static constexpr std::string_view kBlockSendersFile = "spam_isa.dat";
    static constexpr std::string_view kBlockSubjectsFile = "spam_iss.dat";
    static constexpr std::string_view kSubjectDelimiters = " ,;.@:{}()[]+|-%!";

    class TSubjectArray : public std::vector<TWordArray> {
    public:
        /// The index of the new rule; -1 for a text without words.
        int AddRule(std::string_view text);
    };

    int16_t Percent_CAPS = 80;
    int16_t Percent_Digit = 80;
    int16_t Exclamations = 2;
    std::vector<std::string> allowSenders;
    TSubjectArray allowSubjects;
    std::vector<std::string> blockSenders;
    TSubjectArray blockSubjects;

    void Reset() { *this = TSpamRules(); }
    /// A file that cannot be read leaves its list empty.
    void Load();
    /// Each file is replaced whole; a failure is shown to the user and gives false.
    bool Save() const;

    bool IsSpam(const TQuilMessage& message) const;
    /// The message of record `record`, or of the current row for a record outside the table.
    bool IsSpamRecord(Data4Mess& table, int32_t record) const;
};

/// The switch Spam/On.
bool GetSpamOn();
bool SetSpamOn(int value);

} // namespace quillet
