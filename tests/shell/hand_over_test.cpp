/*
 * Checks the hand-over of a command line from one start of the program to another through args.dat
 * in a scratch home. Both sides run in one process here and share the global TCommandLineArgs. The
 * tests therefore clear or copy it before the read, to tell a real load from leftovers.
 */
#include "platform/file.h"
#include "shell/skein_app.h"
#include "store/command_line_args.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

class HandOverTest : public ::testing::Test {
protected:
    // The arguments outlive a test, so each one leaves them empty for the next.
    ~HandOverTest() override { GetCommandLineArgs() = {}; }

    TScratchHome home_;
    TScriptedPrompter prompter_;
};

TEST_F(HandOverTest, TheRunningInstanceReadsWhatTheLaterStartWrote)
{
    GetCommandLineArgs().Parse(std::vector<std::string>{"/n", "/nto", "ann@example.org"});
    ASSERT_TRUE(WriteHandedOverArgs(home_.GetPath()));
    // Without this the parsed values would still stand, and the checks after the read would pass
    // even if it loaded nothing.
    GetCommandLineArgs() = {};
    ASSERT_TRUE(ReadHandedOverArgs(home_.GetPath()));
    EXPECT_TRUE(GetCommandLineArgs().newMessage);
    EXPECT_EQ(GetCommandLineArgs().to, "ann@example.org");
}

TEST_F(HandOverTest, ARequestThatCannotBeReadIsNotActedOn)
{
    GetCommandLineArgs().Parse(std::vector<std::string>{"/c"});
    const TCommandLineArgs before = GetCommandLineArgs();
    for (const std::string_view damaged : {std::string_view("[TCommandLineArgs"), std::string_view("garbage")}) {
        home_.Write("args.dat", damaged);
        EXPECT_FALSE(ReadHandedOverArgs(home_.GetPath())) << damaged;
        EXPECT_EQ(GetCommandLineArgs(), before);
        EXPECT_FALSE(std::filesystem::exists(home_ / "args.dat")) << "a damaged request is set aside";
    }
    EXPECT_FALSE(ReadHandedOverArgs(home_.GetPath())) << "no request at all";
}

TEST_F(HandOverTest, AFailedWriteIsReported)
{
    TFullDisk full;
    EXPECT_FALSE(WriteHandedOverArgs(home_.GetPath()));
    EXPECT_FALSE(prompter_.Prompts().empty());
}

} // namespace
} // namespace quillet
