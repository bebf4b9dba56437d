/*
 * Runs TMailCheckTimer at a 5 ms tick, with a scripted prompter answering the interval question
 * and a callback that counts the checks. Toggling on asks for the interval, stores it under
 * LastEntry and starts a countdown that is reloaded after a check; toggling off stores the switch
 * and keeps the interval.
 */
#include "modules/harness.h"
#include "online/mail_check_timer.h"
#include "services/config.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using namespace std::chrono_literals;
using testing_modules::SpinUntil;

class MailCheckTimer : public ::testing::Test {
protected:
    MailCheckTimer() { timer_.SetTickForTesting(5ms); }

    TScratchHome home_;
    TScriptedPrompter prompter_;
    int checks_ = 0;
    // Declared after checks_, so it is destroyed first and its callback cannot touch a counter
    // that is gone.
    TMailCheckTimer timer_{[this] { ++checks_; }};
};

TEST_F(MailCheckTimer, ChecksOnceEachIntervalAndNotAtTheFirstTick)
{
    prompter_.WillType("3");
    timer_.Toggle();
    ASSERT_TRUE(timer_.IsOn());
    EXPECT_EQ(TQuilletConfig::GetInt("LastEntry", "AutoCheckOn"), 1);
    EXPECT_EQ(TQuilletConfig::GetString("LastEntry", "AutoCheck"), "3");
    EXPECT_EQ(timer_.GetCountdown(), 3);
    ASSERT_TRUE(SpinUntil([this] { return checks_ == 2; }, 5000));
    EXPECT_EQ(timer_.GetCountdown(), 3);

    timer_.Toggle();
    EXPECT_FALSE(timer_.IsOn());
    // The default of 1 would make this fail if the key were missing, so a 0 was really written.
    EXPECT_EQ(TQuilletConfig::GetInt("LastEntry", "AutoCheckOn", 1), 0);
    EXPECT_EQ(TQuilletConfig::GetString("LastEntry", "AutoCheck"), "3") << "switching off forgot the interval";
    const int seen = checks_;
    // This wait is meant to run out: 100 ms is about 20 ticks, room for six intervals of 3.
    EXPECT_FALSE(SpinUntil([&] { return checks_ > seen; }, 100));
}

TEST_F(MailCheckTimer, CancelOrAnIntervalBelowOneMinuteLeavesItOff)
{
    prompter_.WillType(std::nullopt);
    timer_.Toggle();
    EXPECT_FALSE(timer_.IsOn());
    prompter_.WillType("0");
    timer_.Toggle();
    EXPECT_FALSE(timer_.IsOn());
    EXPECT_FALSE(TQuilletConfig::HasKey("LastEntry", "AutoCheckOn"));
}

TEST_F(MailCheckTimer, StartsFromTheSettingsAndATextThatIsNoNumberChecksEachTick)
{
    TQuilletConfig::WriteInt("LastEntry", "AutoCheckOn", 1);
    TQuilletConfig::WriteString("LastEntry", "AutoCheck", "often");
    timer_.LoadFromSettings();
    ASSERT_TRUE(timer_.IsOn());
    EXPECT_EQ(timer_.GetCountdown(), 0);
    EXPECT_TRUE(SpinUntil([this] { return checks_ >= 3; }, 5000));
}

} // namespace
} // namespace quillet
