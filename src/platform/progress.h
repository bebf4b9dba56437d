#pragma once

#include <cstdint>
#include <string_view>

// The one shared progress display. While none is open the operations do nothing and answer false.

namespace quillet {

/// Opens the display, or gives the open one a new title and range. The position starts at `first`.
void OpenProgress(std::string_view title, int64_t first, int64_t last);
/// Moves on by one. The first "%d" of a format becomes the position, the second the total.
void StepProgress(std::string_view format = {});
/// Tells whether the user has cancelled.
bool SetProgressPosition(int64_t position);
void SetProgressText(std::string_view text);
void SetProgressButtonText(std::string_view text);
bool IsProgressCancelled();
/// Waits until the user has seen the final state.
void FinishProgress();
void CloseProgress();

/// Keeps the display open for a scope.
class TProgressScope {
public:
    TProgressScope(std::string_view title, int64_t first, int64_t last) { OpenProgress(title, first, last); }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;
    ~TProgressScope() { CloseProgress(); }
};

} // namespace quillet
