#pragma once

#include "platform/prompt.h"

namespace quillet {

/// Asks the user in message boxes and dialogs, over the active window, and shows progress in the progress dialog.
/// The program installs it at start-up.
class TWidgetPrompter : public TPrompter {
public:
    Answer Ask(const TPrompt& prompt) override;
    std::optional<std::string> AskText(const TTextPrompt& prompt) override;
    std::unique_ptr<TProgressDisplay> OpenProgress(std::string_view title, int64_t total) override;
    /// Shows the text in the first status pane, with a busy cursor, until an empty text comes.
    void ShowActivity(std::string_view text) override;

private:
    bool busy_ = false;
};

} // namespace quillet
