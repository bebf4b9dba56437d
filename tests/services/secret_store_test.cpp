/*
 * Seals short secrets with a key kept in a file and opens them again, checking the text, the key
 * file and its permissions. ProtectSecret makes the key file when there is none, while
 * UnprotectSecret leaves it missing and fails. Trouble with the key file shows up as a message in
 * the scripted prompter.
 */
#include "services/secret_store.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

namespace quillet {
namespace {

mode_t Permissions(const Path& path)
{
    // Zeroed first, so a failed stat gives mode 0 and not a leftover value.
    struct stat status = {};
    EXPECT_EQ(stat(path.c_str(), &status), 0);
    // Drops the file type bits and keeps the nine for owner, group and others.
    return status.st_mode & 0777;
}

class SecretStoreTest : public testing::Test {
protected:
    TScratchHome home_;
    TScriptedPrompter prompter_;
};

TEST_F(SecretStoreTest, ProtectsWithAKeyFileForTheOwnerAlone)
{
    EXPECT_FALSE(FileExists(GetSecretKeyFileName()));
    const std::optional<std::string> sealed = ProtectSecret("hunter2");
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->find("hunter2"), std::string::npos);
    EXPECT_EQ(Permissions(GetSecretKeyFileName()), 0600U);
    EXPECT_EQ(UnprotectSecret(*sealed), "hunter2");
    EXPECT_NE(ProtectSecret("hunter2"), sealed) << "each has a nonce of its own";
    EXPECT_EQ(UnprotectSecret(*ProtectSecret("")), "");
}

TEST_F(SecretStoreTest, AKeyFileOthersCouldReadIsTakenBack)
{
    const std::optional<std::string> sealed = ProtectSecret("secret");
    // Lets group and others read the key. Opening a secret still works, and puts the file back to
    // 0600.
    chmod(GetSecretKeyFileName().c_str(), 0644);
    EXPECT_EQ(UnprotectSecret(*sealed), "secret");
    EXPECT_EQ(Permissions(GetSecretKeyFileName()), 0600U);
}

TEST_F(SecretStoreTest, AnotherKeyOrAChangedTextGivesNothing)
{
    const std::string sealed = *ProtectSecret("secret");
    std::string tampered = sealed;
    // One flipped bit in the last byte is enough for the whole text to be refused.
    tampered.back() = static_cast<char>(tampered.back() ^ 1);
    EXPECT_EQ(UnprotectSecret(tampered), std::nullopt);
    EXPECT_EQ(UnprotectSecret(sealed.substr(0, 10)), std::nullopt);
    EXPECT_EQ(UnprotectSecret("secret"), std::nullopt);

    RemoveFile(GetSecretKeyFileName());
    EXPECT_EQ(UnprotectSecret(sealed), std::nullopt) << "a missing key is not made up";
    EXPECT_FALSE(FileExists(GetSecretKeyFileName()));
    // Sealing does create a key again, but a new one, so what was sealed with the old key stays
    // closed.
    ASSERT_TRUE(ProtectSecret("new"));
    EXPECT_EQ(UnprotectSecret(sealed), std::nullopt) << "a new key does not open the old secrets";
}

TEST_F(SecretStoreTest, ADamagedKeyFileIsSetAside)
{
    home_.Write("secret.key", "not a key");
    // Sealing moves the bad file aside and writes a new key, and opening then uses that one. The
    // two calls lead to a single message.
    EXPECT_EQ(UnprotectSecret(*ProtectSecret("secret")), "secret");
    EXPECT_EQ(ReadFile(home_ / "secret.key.damaged"), "not a key");
    EXPECT_THAT(prompter_.TakeTexts(), testing::ElementsAre(testing::HasSubstr("cannot be read")));
}

TEST_F(SecretStoreTest, AKeyThatCannotBeWrittenIsReported)
{
    // In place before the first secret, so the key file itself cannot be made, and no text is
    // sealed with a key that would be lost.
    const TFullDisk full;
    EXPECT_EQ(ProtectSecret("secret"), std::nullopt);
    EXPECT_THAT(prompter_.TakeTexts(), testing::ElementsAre(testing::HasSubstr("was not saved")));
}

} // namespace
} // namespace quillet
