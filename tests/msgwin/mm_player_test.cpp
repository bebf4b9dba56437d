/*
 * Exercises TMMPlayer through the MCIERROR that each call returns, while a scripted prompter
 * records the message boxes so a test can count them. The wave files are built in memory and
 * written to a scratch directory, so nothing rests on a sound installed on the machine. The third
 * constructor argument decides whether failures may show a box: two of the tests pass true to see
 * which errors reach the prompter.
 */
#include "msgwin/mm_player.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

#include <cstring>

namespace quillet {
namespace {

using MCIERROR = TMMPlayer::MCIERROR;

/// A tenth of a second of silence as a wave file.
std::string SilentWave()
{
    // At one byte a sample, a tenth of 8000 samples gives 800 bytes of sound data.
    constexpr uint32_t kRate = 8000;
    // Eight-bit wave samples are unsigned, so silence is the midpoint 0x80; zero bytes would be
    // the lowest level instead.
    const std::string samples(kRate / 10, '\x80');
    // The four blanks after RIFF hold the place of the size, which is known only at the end.
    std::string wave = "RIFF    WAVEfmt ";
    // Appends the low byte first, as the wave format wants: put(8000, 4) adds 40 1F 00 00.
    const auto put = [&wave](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wave += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    // The format block has 16 bytes: PCM, one channel, samples a second, bytes a second, bytes a
    // frame, bits a sample. The two rates are equal because a frame is a single byte.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(kRate, 4);
    put(kRate, 4);
    put(1, 2);
    put(8, 2);
    wave += "data";
    put(static_cast<uint32_t>(samples.size()), 4);
    wave += samples;
    // The RIFF size leaves out its own tag and size field: 44 bytes of headers and 800 of samples
    // make 844, so 836 is written at offset 4.
    const uint32_t riff = static_cast<uint32_t>(wave.size() - 8);
    std::memcpy(wave.data() + 4, &riff, 4);
    return wave;
}

class PlayerTest : public ::testing::Test {
protected:
    TScratchDirectory files_;
    TScriptedPrompter prompter_;
};

TEST_F(PlayerTest, CommandsThatNeedAFileAnswerNotReadyWithoutOneAndShowNothing)
{
    // The empty name opens nothing, so every command below meets a player without a device.
    TMMPlayer player(nullptr, {}, false);
    const std::pair<const char*, std::function<MCIERROR()>> commands[] = {
        {"stop", [&] { return player.Stop(); }},
        {"close", [&] { return player.Close(); }},
        {"play", [&] { return player.Play(); }},
        {"pause", [&] { return player.Pause(); }},
        {"resume", [&] { return player.Resume(); }},
        {"seek", [&] { return player.Seek(0); }},
        {"status", [&] { return player.Status(TMMPlayer::kStatusMode); }},
        {"load", [&] { return player.Load(files_ / "any.wav"); }},
    };
    for (const auto& [name, command] : commands) {
        EXPECT_EQ(command(), TMMPlayer::kDeviceNotReady) << name;
        // The code has to be kept as the last error as well as returned.
        EXPECT_EQ(player.GetLastError(), TMMPlayer::kDeviceNotReady) << name;
    }
    EXPECT_TRUE(prompter_.Prompts().empty());
    // Saving needs a name before it needs a file.
    EXPECT_EQ(player.Save(), TMMPlayer::kFileNameRequired);
}

TEST_F(PlayerTest, AFileThatCannotBeReadFailsToOpenAndShowsABoxOnlyWhenAsked)
{
    TMMPlayer quiet(nullptr, {}, false);
    EXPECT_EQ(quiet.PlayFile(files_ / "gone.wav"), TMMPlayer::kFileNotFound);
    EXPECT_FALSE(quiet.IsOpen());
    EXPECT_TRUE(prompter_.Prompts().empty());

    // The quiet player left the prompter empty, so the single prompt counted below can only come
    // from this one.
    TMMPlayer loud(nullptr, {}, true);
    EXPECT_EQ(loud.Open(files_ / "gone.wav"), TMMPlayer::kFileNotFound);
    // Stops the test on a wrong count, because the next check indexes the first prompt.
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].caption, "MCI Open Error");
    // A device named by its type alone has no counterpart here.
    EXPECT_EQ(TMMPlayer(nullptr, "cdaudio", false).GetLastError(), TMMPlayer::kUnsupportedFunction);
}

TEST_F(PlayerTest, AClosedPlayerOpensTheNextFileAndWhatHasNoCounterpartIsNeverSuccess)
{
    const Path first = files_.Write("first.wav", SilentWave());
    const Path second = files_.Write("second.wav", SilentWave());
    TMMPlayer player(nullptr, {}, false);
    ASSERT_EQ(player.PlayFile(first), TMMPlayer::kNoError);
    EXPECT_EQ(player.Open(second), TMMPlayer::kDeviceOpen);
    // Close succeeds, so the refused Open left the first file open. A player built to show boxes
    // behaves differently: there the refusal closes the device.
    ASSERT_EQ(player.Close(), TMMPlayer::kNoError);
    ASSERT_EQ(player.PlayFile(second), TMMPlayer::kNoError);
    std::string text;
    ASSERT_EQ(player.Info(TMMPlayer::kInfoFile, text), TMMPlayer::kNoError);
    EXPECT_EQ(text, second.native());
    EXPECT_EQ(player.GetDevCaps(TMMPlayer::kCanRecord), 0u);
    EXPECT_EQ(player.GetDevCaps(TMMPlayer::kCanPlay), 1u);
    EXPECT_EQ(player.Set(TMMPlayer::kSetTimeFormat, TMMPlayer::kFormatMilliseconds), TMMPlayer::kNoError);

    // A file is open here, so none of these can fail for want of a device. Save, which asks for a
    // name when no file is open, now answers that it is unsupported.
    const std::pair<const char*, std::function<MCIERROR()>> unsupported[] = {
        {"record", [&] { return player.Record(); }},
        {"record range", [&] { return player.RecordRange(0, 10); }},
        {"save", [&] { return player.Save(); }},
        {"delete", [&] { return player.Delete(0, 10); }},
        {"cut", [&] { return player.Cut(); }},
        {"copy", [&] { return player.Copy(); }},
        {"paste", [&] { return player.Paste(); }},
        {"other time format", [&] { return player.Set(TMMPlayer::kSetTimeFormat, 3); }},
        {"unknown status", [&] { return player.Status(99); }},
    };
    for (const auto& [name, command] : unsupported)
        EXPECT_EQ(command(), TMMPlayer::kUnsupportedFunction) << name;
    // Stop and Close still succeed, so the refused commands did not disturb the open device.
    EXPECT_EQ(player.Stop(), TMMPlayer::kNoError);
    EXPECT_EQ(player.Close(), TMMPlayer::kNoError);
}

TEST_F(PlayerTest, AnAlreadyOpenDeviceIsClosedWithoutABox)
{
    const Path file = files_.Write("bell.wav", SilentWave());
    TMMPlayer player(nullptr, {}, true);
    ASSERT_EQ(player.Open(file), TMMPlayer::kNoError);
    // The refusal also closes the device, which is why the third Open succeeds. It shows no box
    // although this player was built to show them.
    EXPECT_EQ(player.Open(file), TMMPlayer::kDeviceOpen);
    EXPECT_FALSE(player.IsOpen());
    EXPECT_TRUE(prompter_.Prompts().empty());
    EXPECT_EQ(player.Open(file), TMMPlayer::kNoError);
}

TEST_F(PlayerTest, TheWaveVolumeKeepsEachChannel)
{
    TMMPlayer player(nullptr, {}, false);
    EXPECT_EQ(player.SetWaveVolume(100, 50), TMMPlayer::kNoError);
    // The first argument lands in the high word and the second in the low one. The low word is
    // 65535 * 50 / 100 = 32767; dividing 50 by 100 first would give 0.
    EXPECT_EQ(player.GetWaveVolume(), (0xFFFFu << 16) | (0xFFFFu * 50 / 100));
    EXPECT_FALSE(TMMPlayer::PlayResourceSound("no such sound"));
    EXPECT_FALSE(PlayNewMailSoundFile(files_ / "gone.wav"));
}

} // namespace
} // namespace quillet
