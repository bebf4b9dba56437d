/*
 * Walks a text word by word and takes each word that is not ignored, skipped or known first to the
 * host, as an event, and then to the user. The session works on its own copy of the text and
 * changes it only when the host confirms a replacement, which keeps the offsets of both in step.
 * Words ignored or replaced everywhere are remembered for the life of the session, across checks.
 */
#include "modules/spell/spell_session.h"

#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/utf8.h"

#include <optional>

namespace quillet {
namespace {

constexpr char32_t kRightQuote = 0x2019;

bool IsWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

} // namespace

// In "don't stop" the first word is "don't" at 0, and a search from 5 gives "stop" at 6. In
// "'quoted'" the word is "quoted" at 1, without its quotes.
std::optional<TSpellWord> NextWord(std::string_view text, size_t from)
{
    size_t position = from;
    while (position < text.size()) {
        const size_t start = position;
        // NextCharacter moves the position on, so the loop advances even when the character is
        // passed over.
        if (!IsWordCharacter(NextCharacter(text, position)))
            continue;
        size_t end = position;
        while (end < text.size()) {
            size_t next = end;
            const char32_t c = NextCharacter(text, next);
            if (IsWordCharacter(c)) {
                end = next;
                continue;
            }
            size_t after = next;
            if ((c == '\'' || c == kRightQuote) && after < text.size() && IsWordCharacter(NextCharacter(text, after))) {
                end = after;
                continue;
            }
            break;
        }
        return TSpellWord{start, std::string(text.substr(start, end - start))};
    }
    return std::nullopt;
}

int TSpellSession::Send(SpellEvent event, int fallback)
{
    // Event code 3 is let through by bit 8 of the mask; the initial mask of -1 lets every event
    // through.
    const int code = static_cast<int>(event);
    if (!eventFunction_ || !(eventMask_ & (1 << code)))
        return fallback;
    return eventFunction_(handle_, 0, fallback, code);
}

bool TSpellSession::Skips(const QString& word) const
{
    bool digits = false, lower = false;
    for (QChar c : word) {
        digits = digits || c.isDigit();
        lower = lower || c.isLower();
    }
    // A word counts as capital when it has no small letter, so "NATO" is skipped under that option
    // and so is "2024".
    return ((options_ & kSkipWordsWithDigits) && digits) || ((options_ & kSkipCapitalWords) && !lower);
}

void TSpellSession::FindLine()
{
    const auto offset = static_cast<size_t>(wordOffset_);
    // At offset 0 there is nothing before the word, and offset - 1 would wrap round. In
    // "one\ntwoo" the word at 4 finds the break at 3, so its line starts at 4 and the word is at 0
    // in it.
    const size_t before = offset == 0 ? std::string::npos : text_.rfind('\n', offset - 1);
    const size_t first = before == std::string::npos ? 0 : before + 1;
    const size_t end = text_.find('\n', offset);
    context_.line = text_.substr(first, end == std::string::npos ? std::string::npos : end - first);
    context_.at = offset - first;
}

void TSpellSession::ReplaceInText(const std::string& replacement)
{
    text_.replace(wordOffset_, word_.size(), replacement);
    replaced_ = true;
}

void TSpellSession::ReplaceLastWord()
{
    // A second call for the same word does nothing, since the text at the offset no longer holds
    // the old word.
    if (replaceOccurred_ && !replaced_)
        ReplaceInText(replacement_);
}

bool TSpellSession::Check(std::string_view text, const TSpellAsker& ask)
{
    text_ = ToValidUtf8(text);
    size_t from = 0;
    while (std::optional<TSpellWord> found = NextWord(text_, from)) {
        from = found->offset + found->text.size();
        const std::string& word = found->text;
        if (ignored_.contains(word) || Skips(ToQ(word)) || dictionary_.Check(word))
            continue;
        // The whole state of the word is set before the first event, because the host may read it
        // from inside the event function.
        wordOffset_ = static_cast<int64_t>(found->offset);
        word_ = word;
        FindLine();
        replaced_ = false;
        const auto again = replaceAll_.find(word);
        replaceOccurred_ = again != replaceAll_.end();
        replacement_ = replaceOccurred_ ? again->second : std::string();
        Send(SpellEvent::WordFound, 0);
        if (replaceOccurred_) {
            if (Send(SpellEvent::ReplaceAgain, 0) == 1)
                ReplaceInText(replacement_);
            // The search goes on behind whatever now stands in the text, so a replacement is not
            // checked itself. With "teh" at 10 replaced by "there" it resumes at 15, otherwise at
            // 13.
            from = wordOffset_ + (replaced_ ? replacement_ : word_).size();
            continue;
        }
        TSpellChoice choice = ask(word, dictionary_.Suggest(word), context_);
        switch (choice.action) {
        case TSpellChoice::Action::Stop: return false;
        case TSpellChoice::Action::Ignore: break;
        case TSpellChoice::Action::IgnoreAll: ignored_.insert(word); break;
        case TSpellChoice::Action::Add:
            if (const std::string error = dictionary_.Add(word); !error.empty()) {
                ShowError(error, kSpellCaption);
                // A word that could not be stored is ignored instead, so the user is not asked
                // about it again.
                ignored_.insert(word);
            }
            break;
        // The replacement is copied here because the next case moves it away; this first
        // occurrence is then replaced like a single one.
        case TSpellChoice::Action::ReplaceAll: replaceAll_[word] = choice.replacement; [[fallthrough]];
        case TSpellChoice::Action::Replace:
            replacement_ = std::move(choice.replacement);
            replaceOccurred_ = true;
            // The host must call ReplaceLastWord during this event: the next offset is worked out
            // as soon as it returns.
            Send(SpellEvent::ReplaceWord, 0);
            from = wordOffset_ + (replaced_ ? replacement_ : word_).size();
            break;
        }
    }
    return true;
}

} // namespace quillet
