#pragma once

#include "platform/prompt.h"
#include "services/ui/dialog.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quillet {

/// Hours, minutes and seconds, "00:02:00".
std::string FormatDuration(uint32_t seconds);
/// The share of the work done, from 0 to 100.
int ProgressPercent(int64_t position, int64_t total);
/// The whole time that the work will take, after `elapsed` seconds at `position` of `total`; nothing before the
/// first step and after the last.
std::optional<uint32_t> EstimateTotalSeconds(uint32_t elapsed, int64_t position, int64_t total);

/// The dialog of one long operation: a gauge, a status text, the time elapsed, the whole time it will take and the
/// time remaining, and a button that cancels the work. While it is open the user can reach no other window; the
/// work goes on, and the button is seen each time the work reports its progress.
class TProgressDlg : public TDialog, public TProgressDisplay {
    Q_OBJECT

public:
    /// Milliseconds of a steady clock.
    using TClock = std::function<uint32_t()>;

    TProgressDlg(std::string_view title, int64_t total, QWidget* parent = nullptr, TClock clock = {});

    void SetTitle(std::string_view title) override;
    void SetTotal(int64_t total) override;
    void SetStatusText(std::string_view text) override;
    void SetButtonText(std::string_view text) override;
    bool Update(int64_t position) override;
    bool IsCancelled() const override { return cancelled_; }
    /// The button reads "&Ok" and the dialog waits until it is pressed.
    void Finish() override;

    bool IsDone() const { return done_; }
    int GetPercent() const;
    /// What the status shows, or is about to show.
    std::string GetStatusText() const;
    std::string GetElapsedText() const;
    std::string GetEstimateText() const;
    std::string GetRemainingText() const;
    QPushButton& GetButton() const { return *button_; }

    // Esc, Enter and closing the window act as the button.
    void accept() override { CmCancel(); }
    void reject() override { CmCancel(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    uint32_t GetTime() const;
    void CmCancel();
    void ShowTimes();
    /// Lets the dialog paint and see the button, at most every few milliseconds unless forced.
    void Repaint(bool force = false);

    TClock clock_;
    bool cancelled_ = false;
    bool done_ = false;
    uint32_t startTime_;
    uint32_t lastTime_;
    uint32_t lastPump_;
    int64_t total_ = 0;
    std::optional<int64_t> position_;
    std::optional<std::string> pendingStatus_;
    QProgressBar* gauge_;
    QLabel* statusText_;
    QLabel* elapsedText_;
    QLabel* estimateText_;
    QLabel* remainingText_;
    QPushButton* button_;
    std::function<void()> endFinish_;
};

} // namespace quillet
