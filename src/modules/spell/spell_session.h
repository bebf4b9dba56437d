#pragma once

#include "modules/spell/spell_dictionary.h"

#include <QString>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillet {

/// The events that a check sends to its event function.
enum class SpellEvent : int {
    /// A misspelled word was found: the host shows it.
    WordFound = 0,
    /// The user chose a replacement: the host puts it in place of the word and calls back `ReplaceLastWord`.
    ReplaceWord = 3,
    /// A word that the user replaced everywhere came again: the host replaces its selection with the replacement.
    ReplaceAgain = 5,
};

/// The caption of the checker's windows and messages.
inline constexpr std::string_view kSpellCaption = "Spell Checker";

/// Options of `EnableSpellOptions`, as bits.
inline constexpr int kSkipWordsWithDigits = 4;
inline constexpr int kSkipCapitalWords = 32;

/// What the user chose for a misspelled word.
struct TSpellChoice {
    enum class Action { Ignore, IgnoreAll, Replace, ReplaceAll, Add, Stop };
    Action action = Action::Stop;
    std::string replacement;
};

/// The line of text that holds a misspelled word, and the word's byte offset in it.
struct TSpellContext {
    std::string line;
    size_t at = 0;
};

/// Asks the user about one misspelled word, given the dictionary's suggestions and the word's line.
using TSpellAsker = std::function<TSpellChoice(const std::string& word, const std::vector<std::string>& suggestions,
                                               const TSpellContext& context)>;

/// The event function: (handle, 0, default answer, event) gives the host's answer.
using TSpellEventFunction = int (*)(int, int, int, int);

/// One checker: its dictionaries, its options and the state of the check that runs. Offsets count bytes of the text
/// as it stands after the replacements made so far.
class TSpellSession {
public:
    explicit TSpellSession(int handle) : handle_(handle) {}

    TSpellDictionary& Dictionary() { return dictionary_; }
    void SetOptions(int options) { options_ = options; }
    void SetEventMask(int mask) { eventMask_ = mask; }
    void SetEventFunction(TSpellEventFunction function) { eventFunction_ = function; }

    /// Runs the check over the text, asking about each misspelled word; false when the user stopped it.
    bool Check(std::string_view text, const TSpellAsker& ask);

    int64_t WordOffset() const { return wordOffset_; }
    const std::string& MisspelledWord() const { return word_; }
    const std::string& Replacement() const { return replacement_; }
    bool ReplaceOccurred() const { return replaceOccurred_; }
    /// The line of the text that holds the current word.
    const std::string& CurrentLine() const { return context_.line; }
    /// The host has replaced the current word: later offsets follow the new text.
    void ReplaceLastWord();
    /// Why the standard dictionary is missing, empty when it is there.
    std::string& StandardError() { return standardError_; }

private:
    /// The answer of the event function, or `fallback` when there is none or the event is masked.
    int Send(SpellEvent event, int fallback);
    bool Skips(const QString& word) const;
    void ReplaceInText(const std::string& replacement);
    /// The line of the current word.
    void FindLine();

    int handle_;
    TSpellDictionary dictionary_;
    int options_ = 0;
    int eventMask_ = -1;
    TSpellEventFunction eventFunction_ = nullptr;
    std::string standardError_;

    std::string text_;
    int64_t wordOffset_ = 0;
    std::string word_, replacement_;
    TSpellContext context_;
    bool replaceOccurred_ = false;
    bool replaced_ = false;
    std::set<std::string> ignored_;
    std::map<std::string, std::string> replaceAll_;
};

/// The words of a text: each is its byte offset and its bytes. Letters, digits and marks make a word, and so does an
/// apostrophe between two of them.
struct TSpellWord {
    size_t offset;
    std::string text;
};
std::optional<TSpellWord> NextWord(std::string_view text, size_t from);

} // namespace quillet
