/*
 * Routes messages and questions to the installed prompter, or to a built-in one that needs no
 * user. The short helpers all narrow down to the general Ask, which packs its arguments into a
 * TPrompt and hands it on. The prompter is looked up for each question, so a newly installed one
 * takes effect at once.
 */
#include "platform/prompt.h"

#include <cstdio>
#include <utility>

namespace quillet {
namespace {

class TUnattendedPrompter : public TPrompter {
public:
    Answer Ask(const TPrompt& prompt) override
    {
        std::fprintf(stderr, "%s: %s\n", prompt.caption.c_str(), prompt.text.c_str());
        if (prompt.buttons == PromptButtons::Ok)
            return Answer::Ok;
        // YesNo has no Cancel to give, so it is declined with No; OkCancel and YesNoCancel both
        // give Cancel.
        return prompt.buttons == PromptButtons::YesNo ? Answer::No : Answer::Cancel;
    }

    std::optional<std::string> AskText(const TTextPrompt&) override { return std::nullopt; }
    std::unique_ptr<TProgressDisplay> OpenProgress(std::string_view, int64_t) override { return nullptr; }
    void ShowActivity(std::string_view) override {}
};

TPrompter* installed = nullptr;

} // namespace

TPrompter* SetPrompter(TPrompter* prompter)
{
    // Passing the returned pointer back later restores the earlier prompter; null brings back the
    // built-in one.
    return std::exchange(installed, prompter);
}

TPrompter& GetPrompter()
{
    static TUnattendedPrompter unattended;
    return installed ? *installed : unattended;
}

Answer Ask(std::string_view text, std::string_view caption, PromptButtons buttons, PromptIcon icon)
{
    return GetPrompter().Ask({std::string(text), std::string(caption), icon, buttons});
}

bool AskYesNo(std::string_view text, std::string_view caption, PromptIcon icon)
{
    // Any other answer, Cancel included, counts as no.
    return Ask(text, caption, PromptButtons::YesNo, icon) == Answer::Yes;
}

void ShowMessage(std::string_view text, std::string_view caption, PromptIcon icon)
{
    Ask(text, caption, PromptButtons::Ok, icon);
}

void ShowInformation(std::string_view text, std::string_view caption)
{
    ShowMessage(text, caption, PromptIcon::Information);
}

void ShowWarning(std::string_view text, std::string_view caption)
{
    ShowMessage(text, caption, PromptIcon::Warning);
}

void ShowError(std::string_view text, std::string_view caption)
{
    ShowMessage(text, caption, PromptIcon::Error);
}

} // namespace quillet
