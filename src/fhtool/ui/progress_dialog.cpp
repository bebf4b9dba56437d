/*
 * Shows the progress of work that runs on the same thread as the dialog. The work calls Update()
 * and SetStatusText(), which store the new state and call Repaint(); that writes the texts and
 * pumps the event loop, so a click reaches CmCancel() and Update() can report it. Pumping is
 * limited by time so that frequent steps stay cheap. Finish() then turns the button into an
 * acknowledgement and waits for it in an event loop of its own.
 */
#include "fhtool/ui/progress_dialog.h"

#include "fhtool/ui/window_helpers.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/ui/control_id.h"
#include "services/ui/icons.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {
namespace {

// The controls, by their numbers.
constexpr int kButton = 2001;
constexpr int kStatus = 2002;
constexpr int kElapsed = 2003;
constexpr int kEstimate = 2004;
constexpr int kRemaining = 2006;
constexpr int kGauge = 111;

/// The work lets the dialog answer the user this often.
constexpr uint32_t kPumpMilliseconds = 50;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

// Counts from the first call. Only differences are used, so the cut to 32 bits does not matter for
// spans below about 49 days.
uint32_t SteadyMilliseconds()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return static_cast<uint32_t>(timer.elapsed());
}

QLabel* MakeText(QWidget* parent, int id)
{
    auto* label = new QLabel(parent);
    SetControlId(*label, id);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// For example, 3725 seconds give 1 hour, 125 / 60 = 2 minutes and 5 seconds: "01:02:05".
std::string FormatDuration(uint32_t seconds)
{
    return Format("%02u:%02u:%02u", seconds / kSecondsPerHour, seconds % kSecondsPerHour / kSecondsPerMinute,
                  seconds % kSecondsPerMinute);
}

int ProgressPercent(int64_t position, int64_t total)
{
    if (total < 1)
        return 0;
    // The clamp keeps a position below 0 or beyond the total within the gauge's range; 250 of 200
    // gives 125 and then 100.
    return static_cast<int>(std::clamp<int64_t>(position * 100 / total, 0, 100));
}

std::optional<uint32_t> EstimateTotalSeconds(uint32_t elapsed, int64_t position, int64_t total)
{
    if (total - position <= 0 || position <= 0)
        return std::nullopt;
    // Assumes the rest goes at the pace so far: 30 seconds at 25 of 100 give a rest of 3, so 30 *
    // 3 + 30 = 120 seconds.
    const double rest = static_cast<double>(total - position) / static_cast<double>(position);
    return static_cast<uint32_t>(elapsed * rest + elapsed);
}

TProgressDlg::TProgressDlg(std::string_view title, int64_t total, QWidget* parent, TClock clock)
    : TDialog(parent, title),
      clock_(clock ? std::move(clock) : TClock(SteadyMilliseconds)),
      total_(total),
      gauge_(new QProgressBar(this)),
      statusText_(MakeText(this, kStatus)),
      elapsedText_(MakeText(this, kElapsed)),
      estimateText_(MakeText(this, kEstimate)),
      remainingText_(MakeText(this, kRemaining)),
      button_(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("progress"));
    // Modality must be set before show(), as Qt ignores a change while the window is visible.
    setWindowModality(Qt::ApplicationModal);
    SetControlId(*gauge_, kGauge);
    SetControlId(*button_, kButton);
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->setFormat(QStringLiteral("%p%"));
    gauge_->setTextVisible(true);
    statusText_->setWordWrap(true);
    statusText_->setMinimumWidth(fontMetrics().averageCharWidth() * 48);

    auto* status = new QGroupBox(QStringLiteral("Status"), this);
    (new QVBoxLayout(status))->addWidget(statusText_);
    auto* times = new QGroupBox(QStringLiteral("Time"), this);
    auto* timeRows = new QFormLayout(times);
    timeRows->addRow(QStringLiteral("Elapsed"), elapsedText_);
    timeRows->addRow(QStringLiteral("Estimated"), estimateText_);
    timeRows->addRow(QStringLiteral("Remaining"), remainingText_);
    for (QLabel* text : {elapsedText_, estimateText_, remainingText_})
        text->setText(QString::fromStdString(FormatDuration(0)));

    auto* icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(GetIcon("view-refresh").pixmap(side, side));
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(status, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(times);
    layout->addWidget(gauge_);
    layout->addWidget(button_, 0, Qt::AlignRight);
    button_->setDefault(true);
    connect(button_, &QPushButton::clicked, this, &TProgressDlg::CmCancel);

    startTime_ = lastTime_ = lastPump_ = GetTime();
    adjustSize();
    CenterWindow(nullptr, *this);
    show();
    Repaint(true);
}

uint32_t TProgressDlg::GetTime() const
{
    return clock_();
}

void TProgressDlg::SetTitle(std::string_view title)
{
    SetWindowTitle(*this, title);
}

void TProgressDlg::SetTotal(int64_t total)
{
    total_ = total;
    gauge_->setRange(0, 100);
}

void TProgressDlg::SetStatusText(std::string_view text)
{
    // The text waits for the next pump, so of several set within 50 milliseconds only the last is
    // shown.
    pendingStatus_ = std::string(text);
    Repaint();
}

void TProgressDlg::SetButtonText(std::string_view text)
{
    button_->setText(ToQ(text));
    Repaint();
}

bool TProgressDlg::Update(int64_t position)
{
    lastTime_ = GetTime();
    if (total_ < 1)
        return false;
    position_ = position;
    gauge_->setValue(ProgressPercent(position, total_));
    Repaint();
    return cancelled_;
}

void TProgressDlg::ShowTimes()
{
    // Until the first Update() there is no position to reckon with, and the times stay at
    // 00:00:00.
    if (total_ < 1 || !position_)
        return;
    const uint32_t elapsed = (lastTime_ - startTime_) / 1000;
    elapsedText_->setText(ToQ(FormatDuration(elapsed)));
    // At the last step there is no estimate and the earlier two texts stay. The estimate is at
    // least elapsed, so the unsigned difference cannot wrap.
    if (const std::optional<uint32_t> estimate = EstimateTotalSeconds(elapsed, *position_, total_)) {
        estimateText_->setText(ToQ(FormatDuration(*estimate)));
        remainingText_->setText(ToQ(FormatDuration(*estimate - elapsed)));
    }
}

void TProgressDlg::Repaint(bool force)
{
    // The work runs on this thread: this is where the dialog shows its state and sees the button. Texts that
    // change with every step are shown a few times a second.
    const uint32_t now = GetTime();
    // With the last pump at 1000, a call at 1030 returns and one at 1050 goes on. Unsigned
    // subtraction keeps this right when the clock wraps.
    if (!force && now - lastPump_ < kPumpMilliseconds)
        return;
    lastPump_ = now;
    if (pendingStatus_) {
        statusText_->setText(ToQ(*pendingStatus_));
        pendingStatus_.reset();
    }
    ShowTimes();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TProgressDlg::Finish()
{
    // Set before the pump, so that a click from here on no longer counts as a cancel.
    done_ = true;
    Repaint(true);
    button_->setText(QStringLiteral("&Ok"));
    button_->setFocus(Qt::OtherFocusReason);
    QEventLoop loop;
    // Lets CmCancel() end the local loop. It refers to loop on the stack, so it is cleared once
    // the loop has ended.
    endFinish_ = [&loop] { loop.quit(); };
    loop.exec();
    endFinish_ = nullptr;
    hide();
    setResult(Accepted);
}

void TProgressDlg::CmCancel()
{
    if (done_) {
        if (endFinish_)
            endFinish_();
        return;
    }
    cancelled_ = true;
}

void TProgressDlg::closeEvent(QCloseEvent* event)
{
    // The window stays open until Finish() hides it or its owner destroys it.
    event->ignore();
    CmCancel();
}

int TProgressDlg::GetPercent() const
{
    return gauge_->value();
}

std::string TProgressDlg::GetStatusText() const
{
    return pendingStatus_.value_or(FromQ(statusText_->text()));
}

std::string TProgressDlg::GetElapsedText() const
{
    return FromQ(elapsedText_->text());
}

std::string TProgressDlg::GetEstimateText() const
{
    return FromQ(estimateText_->text());
}

std::string TProgressDlg::GetRemainingText() const
{
    return FromQ(remainingText_->text());
}

} // namespace quillet
