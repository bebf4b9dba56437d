/*
 * Keeps one shared progress display, supplied by the current prompter, together with its position
 * and total. Stepping works from the stored numbers, fills them into the status format and passes
 * the new position to the display. Closing destroys the display but leaves the numbers, which the
 * next opening sets afresh. No lock guards this state.
 */
#include "platform/progress.h"

#include "platform/prompt.h"

namespace quillet {
namespace {

struct TSharedProgress {
    std::unique_ptr<TProgressDisplay> display;
    int64_t position = 0;
    int64_t total = 0;
} current;

std::string FillInNumbers(std::string_view format)
{
    constexpr std::string_view kPlace = "%d";
    std::string text(format);
    // Each pass replaces the first place still left, so with 3 and 10 "%d of %d" becomes "3 of
    // 10".
    for (const int64_t number : {current.position, current.total}) {
        if (const size_t at = text.find(kPlace); at != text.npos)
            text.replace(at, kPlace.size(), std::to_string(number));
    }
    return text;
}

} // namespace

void OpenProgress(std::string_view title, int64_t first, int64_t last)
{
    // Both ends count: 1 to 10 makes 10.
    current.total = last - first + 1;
    current.position = first;
    if (!current.display) {
        // The prompter may give null; the next call then asks it again.
        current.display = GetPrompter().OpenProgress(title, current.total);
        return;
    }
    current.display->SetTitle(title);
    current.display->SetTotal(current.total);
    current.display->Update(first);
}

void StepProgress(std::string_view format)
{
    if (!current.display)
        return;
    ++current.position;
    if (!format.empty())
        current.display->SetStatusText(FillInNumbers(format));
    current.display->Update(current.position);
}

bool SetProgressPosition(int64_t position)
{
    current.position = position;
    return current.display && current.display->Update(position);
}

void SetProgressText(std::string_view text)
{
    if (current.display)
        current.display->SetStatusText(text);
}

void SetProgressButtonText(std::string_view text)
{
    if (current.display)
        current.display->SetButtonText(text);
}

bool IsProgressCancelled()
{
    return current.display && current.display->IsCancelled();
}

void FinishProgress()
{
    if (current.display)
        current.display->Finish();
}

void CloseProgress()
{
    current.display.reset();
}

} // namespace quillet
