/*
 * Checks the one-character $ macros and the signatures that use them. The fixture sets up a
 * current and a second account, and the tests pass an account id to see whose name comes out.
 * Signatures take the longer path: they are saved to a file, the global table is replaced, and a
 * lookup by id must load the file and expand the text. System values such as the kernel release
 * are compared with what the system itself reports.
 */
#include "platform/date_time.h"
#include "store/account.h"
#include "store/signatures.h"
#include "store/text_macros.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <QtGlobal>

#include <gmock/gmock.h>
#include <sys/utsname.h>

namespace quillet {
namespace {

using testing::MatchesRegex;
using testing::StartsWith;

class TextMacrosTest : public testing::Test {
protected:
    TextMacrosTest()
    {
        // Both tables are global and are reset before and after each test. The scratch home is a
        // member, so it exists before this body runs and loads the accounts.
        GetAccountTable() = TAccountTable();
        SignatureTable() = TSigTable();
        TAccountTable& accounts = GetAccountTable();
        accounts.Load();
        accounts.GetCurrentAccount().user.fullName = "Current User";
        TAccount other("Other");
        other.user.fullName = "Other User";
        otherId_ = accounts.Add(std::move(other));
    }

    ~TextMacrosTest() override
    {
        GetAccountTable() = TAccountTable();
        SignatureTable() = TSigTable();
    }

    TScratchHome home_;
    TScriptedPrompter prompter_;
    int32_t otherId_ = 0;
};

TEST_F(TextMacrosTest, ExpandsTheWorkedExamples)
{
    const std::string today = FormatShortDate(TTime::Now().Local().date);
    // The letter may be in either case. A $ before a character without a macro vanishes and that
    // character comes out in upper case, which for é means the whole UTF-8 character. A $ at the
    // very end stays.
    const std::pair<std::string_view, std::string> cases[] = {
        {"$$", "$"},
        {"$V", "Quillet for Windows 3.1 Release Vs 2.7"},
        {"$v and $x and $1", "Quillet for Windows 3.1 Release Vs 2.7 and X and 1"},
        {"cost: 5$", "cost: 5$"},
        {"line$\nnext", "line\nnext"},
        {"$d|$D", today + "|" + today},
        {"$n <$N>", "Other User <Other User>"},
        {"$é!", "É!"},
        {"${From}", "{From}"},
        {"", ""},
    };
    for (const auto& [text, expanded] : cases)
        EXPECT_EQ(ExpandTextMacros(text, otherId_), expanded) << text;
    EXPECT_EQ(ExpandTextMacros("$N", 9999), "Current User") << "an id that names no account";
    EXPECT_EQ(ExpandTextMacros("$N", -1), "Current User");
    EXPECT_EQ(GetTextMacroValue("", GetCurrentAccount()), "");
}

TEST_F(TextMacrosTest, VersionsOfTheToolkitAndTheKernelAndTheTime)
{
    const std::string qt = std::to_string(QT_VERSION_MAJOR) + "." + std::to_string(QT_VERSION_MINOR);
    EXPECT_EQ(ExpandTextMacros("$W", -1), qt);
    // The expected text comes from the Qt headers; this makes sure the library loaded at run time
    // has the same major and minor version.
    EXPECT_THAT(qVersion(), StartsWith(qt + "."));

    utsname name = {};
    ASSERT_EQ(uname(&name), 0);
    const std::string kernel = ExpandTextMacros("$s", -1);
    // Only the first two numbers of the release are kept: 6.8.0-45 would give 6.8.
    EXPECT_THAT(kernel, MatchesRegex("[1-9][0-9]*\\.[0-9]+"));
    EXPECT_THAT(std::string(name.release), StartsWith(kernel));

    const std::string time = ExpandTextMacros("$T", -1);
    EXPECT_THAT(time, MatchesRegex(".*[0-9]:[0-5][0-9].*"));
    EXPECT_EQ(time.find(FormatShortDate(TTime::Now().Local().date)), std::string::npos) << "the time without the date";
}

TEST_F(TextMacrosTest, SignaturesAreStoredAndExpanded)
{
    TSigTable& table = SignatureTable();
    table.Load();
    EXPECT_TRUE(table.IsLoaded());
    const int32_t regards = table.Add(TSignature("Regards", "Regards,\r\n$N\r\n$$5 a month"));
    const int32_t plain = table.Add(TSignature("Plain", "-- \nno macros"));
    table.SetModified();
    ASSERT_TRUE(table.Save());
    EXPECT_FALSE(table.IsModified());

    // An empty table that was never loaded takes the place of the saved one, so the lookups below
    // must read the file themselves.
    SignatureTable() = TSigTable();
    EXPECT_EQ(GetSignatureText(regards, otherId_), "Regards,\r\nOther User\r\n$5 a month");
    EXPECT_EQ(GetSignatureText(regards, -1), "Regards,\r\nCurrent User\r\n$5 a month");
    EXPECT_EQ(GetSignatureText(plain, -1), "-- \nno macros");
    EXPECT_EQ(GetSignatureText(0, -1), "") << "no signature";
    EXPECT_EQ(GetSignatureText(9999, -1), "");
    ASSERT_EQ(SignatureTable().GetCount(), 2U);
    EXPECT_EQ(SignatureTable().At(1).GetName(), "Plain");
}

TEST_F(TextMacrosTest, AMissingOrDamagedSignatureFileGivesNoSignatures)
{
    EXPECT_EQ(FindSignature(1), nullptr);
    // No file at all is a normal state and is passed over silently, unlike the damaged one below.
    EXPECT_TRUE(prompter_.TakeTexts().empty());

    home_.Write("sig.dat", "damaged");
    // The first lookup has already settled the table; a new one makes the next lookup read the
    // file.
    SignatureTable() = TSigTable();
    EXPECT_EQ(FindSignature(1), nullptr);
    EXPECT_FALSE(prompter_.TakeTexts().empty()) << "the user is told";
    // Counts as loaded even though reading failed.
    EXPECT_TRUE(SignatureTable().IsLoaded());
}

} // namespace
} // namespace quillet
