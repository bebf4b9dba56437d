#pragma once

#include "platform/prompt.h"

#include <deque>
#include <vector>

namespace quillet {

/// While it lives, records what the user is told and gives preset answers. A question without one fails the test.
class TScriptedPrompter : public TPrompter {
public:
    TScriptedPrompter() : former_(SetPrompter(this)) {}
    TScriptedPrompter(const TScriptedPrompter&) = delete;
    TScriptedPrompter& operator=(const TScriptedPrompter&) = delete;
    ~TScriptedPrompter() override { SetPrompter(former_); }

    void WillAnswer(Answer answer) { answers_.push_back(answer); }
    /// Nothing stands for Cancel.
    void WillType(std::optional<std::string> text) { typed_.push_back(std::move(text)); }
    void WillCancelProgressAt(int64_t position) { cancelAt_ = position; }

    const std::vector<TPrompt>& Prompts() const { return prompts_; }
    /// The texts of the boxes shown since the last call.
    std::vector<std::string> TakeTexts();

    Answer Ask(const TPrompt& prompt) override;
    std::optional<std::string> AskText(const TTextPrompt& prompt) override;
    std::unique_ptr<TProgressDisplay> OpenProgress(std::string_view title, int64_t total) override;
    void ShowActivity(std::string_view) override {}

private:
    TPrompter* former_;
    std::deque<Answer> answers_;
    std::deque<std::optional<std::string>> typed_;
    std::optional<int64_t> cancelAt_;
    std::vector<TPrompt> prompts_;
};

} // namespace quillet
