/*
 * Stands in for the user: message boxes are recorded, questions are answered from queues filled
 * beforehand, and progress can be cancelled at a set position. A missing answer marks the test as
 * failed but still returns Cancel or nothing, so the code under test can go on to its end.
 */
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

#include <utility>

namespace quillet {
namespace {

class TScriptedProgress : public TProgressDisplay {
public:
    explicit TScriptedProgress(std::optional<int64_t> cancelAt) : cancelAt_(cancelAt) {}

    void SetTitle(std::string_view) override {}
    void SetTotal(int64_t) override {}
    void SetStatusText(std::string_view) override {}
    void SetButtonText(std::string_view) override {}
    // Stays cancelled once the position is reached: with 10 set, 9 gives false, 10 true and a
    // later 3 still true.
    bool Update(int64_t position) override { return cancelled_ = cancelled_ || (cancelAt_ && position >= *cancelAt_); }
    bool IsCancelled() const override { return cancelled_; }
    void Finish() override {}

private:
    std::optional<int64_t> cancelAt_;
    bool cancelled_ = false;
};

template <class T>
T TakeNext(std::deque<T>& script, std::string_view question, T otherwise)
{
    if (script.empty()) {
        ADD_FAILURE() << "No answer was preset for: " << question;
        return otherwise;
    }
    T next = std::move(script.front());
    script.pop_front();
    return next;
}

} // namespace

std::vector<std::string> TScriptedPrompter::TakeTexts()
{
    std::vector<std::string> texts;
    for (TPrompt& prompt : std::exchange(prompts_, {}))
        texts.push_back(std::move(prompt.text));
    return texts;
}

Answer TScriptedPrompter::Ask(const TPrompt& prompt)
{
    prompts_.push_back(prompt);
    // A box with only Ok uses up no preset answer.
    return prompt.buttons == PromptButtons::Ok ? Answer::Ok : TakeNext(answers_, prompt.text, Answer::Cancel);
}

std::optional<std::string> TScriptedPrompter::AskText(const TTextPrompt& prompt)
{
    return TakeNext(typed_, prompt.caption, {});
}

std::unique_ptr<TProgressDisplay> TScriptedPrompter::OpenProgress(std::string_view, int64_t)
{
    // The position is copied and not used up, so each display opened later is cancelled there too.
    return std::make_unique<TScriptedProgress>(cancelAt_);
}

} // namespace quillet
