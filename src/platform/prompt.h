#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// How all code, with or without widgets, tells the user something and asks for answers.

namespace quillet {

enum class PromptIcon { None, Information, Question, Warning, Error };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

/// A message box. Its text is plain; lines end in LF or CR LF.
struct TPrompt {
    std::string text;
    std::string caption;
    PromptIcon icon = PromptIcon::None;
    PromptButtons buttons = PromptButtons::Ok;
};

/// A request for one line of text.
struct TTextPrompt {
    std::string caption;
    std::string label;
    std::string initial;
    /// In characters; 0 for no limit.
    int maxLength = 0;
    /// Hides what is typed.
    bool secret = false;
};

/// What shows the progress of one long operation, until it is destroyed.
class TProgressDisplay {
public:
    virtual ~TProgressDisplay() = default;

    virtual void SetTitle(std::string_view title) = 0;
    virtual void SetTotal(int64_t total) = 0;
    virtual void SetStatusText(std::string_view text) = 0;
    virtual void SetButtonText(std::string_view text) = 0;
    /// Called for every unit of work, so it must be cheap. Tells whether the user has cancelled.
    virtual bool Update(int64_t position) = 0;
    virtual bool IsCancelled() const = 0;
    /// Waits until the user has seen the final state.
    virtual void Finish() = 0;
};

/// The program fills this with dialogs, a test with answers.
class TPrompter {
public:
    virtual ~TPrompter() = default;

    virtual Answer Ask(const TPrompt& prompt) = 0;
    /// Nothing when the user cancels.
    virtual std::optional<std::string> AskText(const TTextPrompt& prompt) = 0;
    /// May be null: nothing is shown.
    virtual std::unique_ptr<TProgressDisplay> OpenProgress(std::string_view title, int64_t total) = 0;
    /// Says what the program is busy with when it cannot say for how long; an empty text ends that.
    virtual void ShowActivity(std::string_view text) = 0;
};

/// Installs a prompter, which stays the caller's, and gives the one before. Without one, messages go to the standard
/// error stream and every question is declined.
TPrompter* SetPrompter(TPrompter* prompter);
TPrompter& GetPrompter();

Answer Ask(std::string_view text, std::string_view caption, PromptButtons buttons,
           PromptIcon icon = PromptIcon::Question);
bool AskYesNo(std::string_view text, std::string_view caption, PromptIcon icon = PromptIcon::Question);
void ShowMessage(std::string_view text, std::string_view caption, PromptIcon icon = PromptIcon::None);
void ShowInformation(std::string_view text, std::string_view caption);
void ShowWarning(std::string_view text, std::string_view caption);
void ShowError(std::string_view text, std::string_view caption);

} // namespace quillet
