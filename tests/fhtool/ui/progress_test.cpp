/*
 * Checks the time arithmetic of progress reports, then the progress dialog, and last the one
 * shared dialog that long operations drive through free functions. The first dialog test replaces
 * the clock, so its times are exact and need no waiting. The shared dialog is reached through the
 * installed prompter, which the fixture sets before each test and puts back afterwards.
 */
#include "fhtool/ui/progress_dialog.h"
#include "fhtool/ui/widget_prompter.h"
#include "platform/progress.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

namespace quillet {
namespace {

TEST(ProgressTimes, ElapsedEstimatedAndRemainingTimesAreHoursMinutesAndSeconds)
{
    EXPECT_EQ(FormatDuration(0), "00:00:00");
    // 37000 seconds are 10 * 3600 + 16 * 60 + 40.
    EXPECT_EQ(FormatDuration(37000), "10:16:40");
    // 10 of 40 steps took 30 seconds, so all 40 take 30 * 40 / 10 = 120. No estimate exists before
    // the first step or once all are done.
    EXPECT_EQ(EstimateTotalSeconds(30, 10, 40), 120u);
    EXPECT_EQ(EstimateTotalSeconds(30, 0, 40), std::nullopt);
    EXPECT_EQ(EstimateTotalSeconds(30, 40, 40), std::nullopt);
    EXPECT_EQ(ProgressPercent(50, 200), 25);
    // Percentages are held between 0 and 100, and a total of 0 gives 0 instead of a division by
    // zero.
    EXPECT_EQ(ProgressPercent(300, 200), 100);
    EXPECT_EQ(ProgressPercent(-5, 200), 0);
    EXPECT_EQ(ProgressPercent(5, 0), 0);
}

/// A clock that the test sets.
struct TTestClock {
    // Milliseconds. The start value is not 0, so elapsed times come out right only if they are
    // counted from the opening of the dialog.
    uint32_t now = 1000;
    TProgressDlg::TClock Get()
    {
        // The function refers to this clock, which therefore has to outlive the dialog that uses
        // it.
        return [this] { return now; };
    }
};

TEST(ProgressDialog, TheTimesFollowTheWork)
{
    TTestClock clock;
    TProgressDlg dialog("Rebuilding", 40, nullptr, clock.Get());
    clock.now += 30'000;
    EXPECT_FALSE(dialog.Update(10));
    // 10 of 40 is 25 percent. 30 seconds for a quarter make 120 in total, which leaves 90, shown
    // as 00:01:30.
    EXPECT_EQ(dialog.GetPercent(), 25);
    EXPECT_EQ(dialog.GetElapsedText(), "00:00:30");
    EXPECT_EQ(dialog.GetEstimateText(), "00:02:00");
    EXPECT_EQ(dialog.GetRemainingText(), "00:01:30");
    dialog.SetStatusText("Checking message 10 of 40");
    EXPECT_EQ(dialog.GetStatusText(), "Checking message 10 of 40");
    clock.now += 100;
    dialog.Update(10);
    Snapshot(dialog, "progress");

    dialog.SetTotal(0);
    clock.now += 30'000;
    EXPECT_FALSE(dialog.Update(20));
    EXPECT_EQ(dialog.GetPercent(), 25) << "without a total nothing changes";
    EXPECT_EQ(dialog.GetElapsedText(), "00:00:30");
}

TEST(ProgressDialog, TheButtonEscAndEnterCancelTheWork)
{
    // Key_unknown stands here for a click on the button; the other two are keys sent to the
    // dialog.
    for (const Qt::Key key : {Qt::Key_unknown, Qt::Key_Escape, Qt::Key_Return}) {
        TProgressDlg dialog("Finding", 100);
        EXPECT_EQ(dialog.GetButton().text(), "Cancel");
        if (key == Qt::Key_unknown)
            QTest::mouseClick(&dialog.GetButton(), Qt::LeftButton);
        else
            QTest::keyClick(&dialog, key);
        EXPECT_TRUE(dialog.IsCancelled());
        // Update returns true once the user has cancelled, which is how a working loop learns that
        // it should stop.
        EXPECT_TRUE(dialog.Update(3));
        EXPECT_TRUE(dialog.isVisible()) << "the work closes it when it stops";
    }
}

TEST(ProgressDialog, FinishWaitsForTheUserToPressOk)
{
    TProgressDlg dialog("Rebuilding", 10);
    // Finish blocks until the button is pressed, so the click has to be scheduled before the call.
    // By then the same button reads "&Ok", and pressing it does not count as cancelling.
    QTimer::singleShot(20, &dialog, [&] {
        EXPECT_EQ(dialog.GetButton().text(), "&Ok");
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(&dialog.GetButton(), Qt::LeftButton);
    });
    dialog.Finish();
    EXPECT_FALSE(dialog.IsCancelled());
    EXPECT_FALSE(dialog.isVisible());
}

class SharedProgress : public testing::Test {
protected:
    // prompter_ is declared before former_ and so is already built when its address is handed over
    // here.
    SharedProgress() : former_(SetPrompter(&prompter_)) {}
    ~SharedProgress() override
    {
        // An open dialog is closed while prompter_ is still installed. The former prompter must be
        // back before this body ends, because prompter_ is destroyed right after it.
        CloseProgress();
        SetPrompter(former_);
    }

    static TProgressDlg* Shown() { return qobject_cast<TProgressDlg*>(QApplication::activeModalWidget()); }

private:
    TWidgetPrompter prompter_;
    TPrompter* former_;
};

TEST_F(SharedProgress, StepsMoveTheGaugeOfTheOneOpenDialog)
{
    EXPECT_FALSE(IsProgressCancelled());
    OpenProgress("Checking Databases", 1, 200);
    TProgressDlg* dialog = Shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Checking Databases");
    // 50 steps in a range of 1 to 200 bring the gauge to 25 percent.
    for (int step = 0; step < 50; ++step)
        StepProgress();
    EXPECT_EQ(dialog->GetPercent(), 25);
    StepProgress("Record %d of %d");
    OpenProgress("Reindexing", 1, 10);
    EXPECT_EQ(Shown(), dialog) << "opening again reuses the dialog";
    EXPECT_EQ(dialog->windowTitle(), "Reindexing");
    CloseProgress();
    EXPECT_EQ(Shown(), nullptr);
    // Closing when no dialog is open is allowed.
    CloseProgress();
}

TEST_F(SharedProgress, ReportingEveryStepOfALongOperationCostsLittle)
{
    // 300,000 steps within three seconds leave ten microseconds for each, so a step cannot afford
    // to repaint the dialog every time. The gauge must still end at 100.
    constexpr int kSteps = 300'000;
    OpenProgress("Checking Databases", 1, kSteps);
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < kSteps; ++step)
        StepProgress("Record %d of %d");
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(Shown()->GetPercent(), 100);
}

TEST_F(SharedProgress, AnOperationStopsWhenTheUserCancels)
{
    OpenProgress("Finding", 1, 1'000'000);
    int done = 0;
    // The timer fires only when events are processed, and qSleep processes none. The click
    // therefore arrives only if the progress functions called in the loop handle events
    // themselves.
    QTimer::singleShot(30, [] { QTest::mouseClick(&Shown()->GetButton(), Qt::LeftButton); });
    while (!IsProgressCancelled() && done < 1'000'000) {
        QTest::qSleep(1);
        SetProgressPosition(++done);
    }
    EXPECT_TRUE(IsProgressCancelled());
    EXPECT_LT(done, 1'000'000);
}

} // namespace
} // namespace quillet
