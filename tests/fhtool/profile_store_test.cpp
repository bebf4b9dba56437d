/*
 * Checks a store that keeps settings as sections and keys in a text file. The tests write through
 * the store and then compare either the values read back or the exact text of the file. A reader
 * passes a fallback, which is returned when the key is missing.
 */
#include "fhtool/profile_store.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

class ProfileStoreTest : public testing::Test {
protected:
    TScratchDirectory scratch_;
    TScriptedPrompter prompter_;
    TProfileStore store_{scratch_ / "tool.ini"};
};

TEST_F(ProfileStoreTest, KeepsIntegersAndStrings)
{
    EXPECT_EQ(store_.ReadInt("Bar", "Left", 12), 12);
    EXPECT_EQ(store_.ReadString("Bar", "Name", "none"), "none");
    EXPECT_TRUE(store_.WriteInt("Bar", "Left", -40));
    EXPECT_TRUE(store_.WriteString("Bar", "Name", "Main, docked"));
    EXPECT_EQ(ReadFile(store_.GetFileName()), "[Bar]\nLeft=-40\nName=Main, docked\n");

    // A second store on the same file must see what the first wrote, whatever the case of the
    // names.
    const TProfileStore other(store_.GetFileName());
    EXPECT_EQ(other.ReadInt("bar", "left", 0), -40);
    EXPECT_EQ(other.ReadString("BAR", "NAME", ""), "Main, docked");
}

TEST_F(ProfileStoreTest, RemovesAKeyOrASection)
{
    store_.WriteString("A", "One", "1");
    store_.WriteString("A", "Two", "2");
    store_.WriteString("B", "Three", "3");
    // An absent value removes one key; an absent key, below, removes the section together with its
    // heading.
    EXPECT_TRUE(store_.WriteString("A", "One", std::nullopt));
    EXPECT_EQ(store_.ReadString("A", "One", "gone"), "gone");
    EXPECT_EQ(store_.ReadString("A", "Two", ""), "2");
    EXPECT_TRUE(store_.WriteString("A", std::nullopt, std::nullopt));
    EXPECT_EQ(ReadFile(store_.GetFileName()), "[B]\nThree=3\n");
}

TEST_F(ProfileStoreTest, KeepsBinaryValuesAsHexadecimalText)
{
    EXPECT_TRUE(store_.WriteBinary("Bin", "Three", "\x01\xAB\xFF"));
    EXPECT_TRUE(store_.WriteBinary("Bin", "None", ""));
    // Four hexadecimal digits give the length, then two give each byte: 3 bytes become 0003 and
    // 01ABFF. An empty value is 0000, which keeps it distinct from a missing key.
    EXPECT_EQ(ReadFile(store_.GetFileName()), "[Bin]\nThree=000301ABFF\nNone=0000\n");
    EXPECT_EQ(store_.ReadBinary("Bin", "Three"), "\x01\xAB\xFF");
    EXPECT_EQ(store_.ReadBinary("Bin", "None", "fallback"), "");
    EXPECT_EQ(store_.ReadBinary("Bin", "Missing", "fallback"), "fallback");

    store_.WriteString("Bin", "Short", "0005AABB");
    EXPECT_EQ(store_.ReadBinary("Bin", "Short"), "\xAA\xBB") << "only the pairs present";
    store_.WriteString("Bin", "Long", "0001AABB");
    EXPECT_EQ(store_.ReadBinary("Bin", "Long"), "\xAA") << "no more than the length";
    store_.WriteString("Bin", "Bad", "zz");
    // The key exists, so text that cannot be read gives an empty value and not the fallback.
    EXPECT_EQ(store_.ReadBinary("Bin", "Bad", "fallback"), "");

    // Four digits reach FFFF, or 65535 bytes; this value has 65536. Nothing is stored, so the read
    // below falls back.
    EXPECT_FALSE(store_.WriteBinary("Bin", "Huge", std::string(0x10000, 'x'))) << "the length has 4 digits";
    EXPECT_EQ(store_.ReadBinary("Bin", "Huge", "fallback"), "fallback");
}

TEST_F(ProfileStoreTest, AFailedWriteKeepsTheFile)
{
    store_.WriteInt("A", "Kept", 1);
    {
        // The braces bound the life of this object, so that only the second write meets the full
        // disk.
        const TFullDisk full;
        EXPECT_FALSE(store_.WriteInt("A", "Lost", 2));
    }
    EXPECT_THAT(prompter_.TakeTexts(), testing::ElementsAre(testing::HasSubstr("was not saved")));
    EXPECT_EQ(ReadFile(store_.GetFileName()), "[A]\nKept=1\n");
}

} // namespace
} // namespace quillet
