/*
 * Writes settings through TQuilletConfig, saves them with Flush or a turn of the event loop, and
 * compares both the values read back and the exact text of the file. The settings are static, so
 * the tests share them, and each fixture brings a scratch home and a prompter that collects the
 * messages meant for the user. Reopen reads the file again, which is how a test tells a saved
 * value from one merely held in memory.
 */
#include "services/config.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class ConfigTest : public testing::Test {
protected:
    /// Starts the settings again over the file as it is now.
    void Reopen() { TConfigBase::Initialize(home_.GetPath()); }

    // Declared before the prompter, so it is built first and destroyed last. GoogleTest makes a
    // new fixture for each test, and with it a new home.
    TScratchHome home_;
    TScriptedPrompter prompter_;
};

TEST_F(ConfigTest, NamesMatchWithoutRegardToCase)
{
    TQuilletConfig::WriteString("General", "ExitOk", "1");
    EXPECT_EQ(TQuilletConfig::GetString("GENERAL", "exitok"), "1");
    // Written in another case, this replaces the value under the first spelling instead of adding
    // a second key.
    TQuilletConfig::WriteInt("general", "EXITOK", 0);
    EXPECT_THAT(TQuilletConfig::GetKeys("General"), ElementsAre("ExitOk")) << "one key, named as first written";
    // The default of 7 differs from the stored 0, so a key that was not found would show.
    EXPECT_EQ(TQuilletConfig::GetInt("General", "ExitOk", 7), 0);
    EXPECT_EQ(TQuilletConfig::GetInt("General", "Missing", 7), 7);
    EXPECT_TRUE(TQuilletConfig::GetBool("Nowhere", "Flag", true));
    TQuilletConfig::RemoveKey("GENERAL", "exitOK");
    EXPECT_FALSE(TQuilletConfig::HasKey("General", "ExitOk"));
}

TEST_F(ConfigTest, ValuesAreKeptLiterally)
{
    const std::vector<std::string> values = {"a, b, c", "x=y;z", "  padded  ", "\"quoted\"", "C:\\mail\\in", "日本語"};
    for (size_t i = 0; i < values.size(); ++i)
        TQuilletConfig::WriteString("General", "Key" + std::to_string(i), values[i]);
    TQuilletConfig::WriteString("General", "Lines", "one\ntwo");
    // The save must come before Reopen, which reads what is in the file.
    ASSERT_TRUE(TQuilletConfig::Flush());
    Reopen();
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(TQuilletConfig::GetString("General", "Key" + std::to_string(i)), values[i]);
    // The line break became a space; left in, it would have made "two" a line of its own in the
    // file.
    EXPECT_EQ(TQuilletConfig::GetString("General", "Lines"), "one two") << "a value stays on its line";
    EXPECT_THAT(TQuilletConfig::GetSections(), ElementsAre("General"));
    EXPECT_THAT(ReadFile(TConfigBase::GetSettingsFileName()), HasSubstr("[General]\nKey0=a, b, c\n"));
}

TEST_F(ConfigTest, ReadsAFileWrittenByHand)
{
    // Covers a comment line, blanks around the equals sign, and a value that itself holds a colon.
    home_.Write("quillet.ini", "; mine\n[Setup]\nWelcome = 1\n[Server]\nHost=mail.example.com:995\n");
    Reopen();
    EXPECT_FALSE(TConfigBase::IsFirstRun());
    EXPECT_EQ(TQuilletConfig::GetInt("setup", "welcome"), 1);
    EXPECT_EQ(TQuilletConfig::GetString("Server", "Host"), "mail.example.com:995");
    TQuilletConfig::WriteString("Server", "Host", "other");
    ASSERT_TRUE(TQuilletConfig::Flush());
    EXPECT_THAT(ReadFile(TConfigBase::GetSettingsFileName()), HasSubstr("; mine\n")) << "comments are kept";
}

TEST_F(ConfigTest, ChangesReachTheFileInTheNextTurnOfTheLoop)
{
    // No settings file exists yet in the new home, and that is what makes this a first run.
    EXPECT_TRUE(TConfigBase::IsFirstRun());
    TQuilletConfig::WriteInt("General", "ExitOk", 1);
    EXPECT_FALSE(FileExists(TConfigBase::GetSettingsFileName()));
    // The write above was put off; this turn of the loop carries it out with no call to Flush.
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadFile(TConfigBase::GetSettingsFileName()), "[General]\nExitOk=1\n");
}

TEST_F(ConfigTest, AFailedSaveKeepsTheOldFileAndIsTriedAgain)
{
    TQuilletConfig::WriteString("General", "Old", "1");
    ASSERT_TRUE(TQuilletConfig::Flush());
    TQuilletConfig::WriteString("General", "New", "2");
    {
        // Saves fail while this object lives, so the block ends before the second try.
        const TFullDisk full;
        EXPECT_FALSE(TQuilletConfig::Flush());
    }
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre(HasSubstr("was not saved")));
    EXPECT_EQ(ReadFile(TConfigBase::GetSettingsFileName()), "[General]\nOld=1\n");
    // Nothing was written since the failure, so New=2 reaches the file because it was still held
    // as unsaved.
    EXPECT_TRUE(TQuilletConfig::Flush());
    EXPECT_EQ(ReadFile(TConfigBase::GetSettingsFileName()), "[General]\nOld=1\nNew=2\n");
}

TEST_F(ConfigTest, ADamagedFileIsSetAsideAndNotOverwritten)
{
    // The length counts 10 bytes for the section line, 9 for the key line and 3 zero bytes.
    // Without it the string would end at the first zero, after 19 bytes, and the file would be
    // sound.
    const std::string damaged("[General]\nExitOk=1\n\0\0\0", 22);
    home_.Write("quillet.ini", damaged);
    Reopen();
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre(HasSubstr("cannot be read")));
    // Even the lines that look readable are not taken over from a damaged file.
    EXPECT_FALSE(TQuilletConfig::HasKey("General", "ExitOk"));
    TQuilletConfig::WriteInt("General", "ExitOk", 0);
    ASSERT_TRUE(TQuilletConfig::Flush());
    EXPECT_EQ(ReadFile(home_ / "quillet.ini.damaged"), damaged);
    EXPECT_EQ(ReadFile(TConfigBase::GetSettingsFileName()), "[General]\nExitOk=0\n");
}

TEST_F(ConfigTest, TheMainWindowIsForgottenWhenItGoes)
{
    EXPECT_EQ(TQuilletConfig::GetMainWindow(), nullptr);
    auto frame = std::make_unique<QObject>();
    TQuilletConfig::SetMainWindow(frame.get());
    EXPECT_EQ(TQuilletConfig::GetMainWindow(), frame.get());
    // The test owns the object and destroys it without telling the settings, which must then give
    // null and not a dangling pointer.
    frame.reset();
    EXPECT_EQ(TQuilletConfig::GetMainWindow(), nullptr);
}

TEST_F(ConfigTest, DataFilesLieInTheDataDirectory)
{
    EXPECT_EQ(BuildDataFilePath("fc.dat"), home_ / "fc.dat");
    // An absolute path is passed through; a bare name is joined to the data directory.
    EXPECT_EQ(BuildDataFilePath("/elsewhere/acc.dat"), Path("/elsewhere/acc.dat"));
    EXPECT_EQ(TConfigBase::GetDataDirectory(), home_.GetPath());
}

} // namespace
} // namespace quillet
