/*
 * Checks which accounts a mail session serves, how a session with none ends, and what closing a
 * session asks. The choice of accounts is tested on a table of its own; the other tests use the
 * accounts, message table and prompter of the SessionTest fixture.
 */
#include "online/client_mail.h"
#include "online/get_mail.h"
#include "online/session_fixture.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

class SessionAccounts : public SessionTest {};

TEST_F(SessionAccounts, TheCurrentAccountComesFirstAndOnlyThoseThatCheckMail)
{
    TAccountTable table;
    const int32_t first = table.AddAccount("First").GetID();
    const int32_t quiet = table.AddAccount("Quiet").GetID();
    const int32_t primary = table.AddAccount("Primary").GetID();
    table.Find(quiet)->user.checkMail = false;
    table.SetCurrentAccountId(primary);

    // Both -1 and the unknown 4711 give every account that checks mail, the current one first. An
    // account asked for by its id is served alone, even Quiet, which is left out otherwise.
    const struct {
        int32_t asked;
        std::vector<int32_t> served;
    } cases[] = {
        {-1, {primary, first}},
        {4711, {primary, first}},
        {quiet, {quiet}},
        {first, {first}},
    };
    for (const auto& [asked, served] : cases)
        EXPECT_EQ(ChooseSessionAccounts(table, asked), served) << asked;
}

TEST_F(SessionAccounts, ASessionWithoutAccountsEndsWithAWarning)
{
    TAccountTable& table = GetAccountTable();
    // This leaves no account to serve, so the session has to end by itself.
    table.GetCurrentAccount().user.checkMail = false;
    ASSERT_TRUE(table.Save());
    qlClientMail session(-1);
    std::vector<std::string> warnings;
    QObject::connect(&session, &qlClientMail::StatusShown, [&](TSessionPane, const std::string& text, bool warning) {
        if (warning)
            warnings.push_back(text);
    });
    ASSERT_TRUE(RunToEnd(session, 5000));
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(SessionAccounts, ClosingARunningSessionAsksWithItsVerb)
{
    SetAccount("127.0.0.1:1", "", "");
    qlGetMail session(Mess(), -1, false);
    // The answer is queued first because CanClose asks within the call. SetupWindow has not run,
    // yet the session already counts as one in progress.
    prompter_.WillAnswer(Answer::No);
    EXPECT_FALSE(session.CanClose());
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "Mail Get in Progress\r\nAre you sure you wish to close?");
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Get Mail");
    prompter_.WillAnswer(Answer::Yes);
    EXPECT_TRUE(session.CanClose());
    // Once the session is ending, CanClose agrees without needing a queued answer.
    session.EndSession();
    EXPECT_TRUE(session.CanClose()) << "an ending session asks nothing";
}

} // namespace
} // namespace quillet
