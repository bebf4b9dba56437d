#include "platform/file.h"
#include "rules/spam_rules.h"
#include "store/quil_message.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TQuilMessage Message(std::string_view subject, std::string_view from)
{
    TQuilMessage message;
    message.SetHeaderValue("Subject", subject);
    if (!from.empty())
        message.SetHeaderValue("From", from);
    return message;
}

TEST(SpamRules, ThresholdsAndListsDecideInTheirOrder)
{
    TSpamRules rules;
    rules.allowSenders = {"Friends.org"};
    rules.allowSubjects.AddRule("weekly report");
    rules.blockSenders = {"offers@"};
    rules.blockSubjects.AddRule("cheap watches");
    const struct {
        const char* subject;
        const char* from;
        bool spam;
    } cases[] = {
        {"BUY NOW AND SAVE", "ann@example.org", true},
        {"Buy now and Save", "ann@example.org", false},
        {"1234 5678 !?", "ann@example.org", false},
        {"Hello", "12345678@example.org", true},
        {"Hello", "1234abcd@example.org", false},
        {"Hello!!", "ann@example.org", false},
        {"Hello!!!", "ann@example.org", true},
        {"ALL CAPITALS HERE", "Bob <bob@friends.org>", false},
        {"REPORT: the Weekly, again", "ann@example.org", false},
        {"Hello", "Deals <offers@shop.example>", true},
        {"Watches-cheap, today", "ann@example.org", true},
        {"Cheap clocks", "ann@example.org", false},
        {"", "", false},
    };
    for (const auto& [subject, from, spam] : cases)
        EXPECT_EQ(rules.IsSpam(Message(subject, from)), spam) << subject << " / " << from;

    rules.Percent_CAPS = 100;
    EXPECT_FALSE(rules.IsSpam(Message("ALL CAPITALS", "ann@example.org")));
    rules.Percent_Digit = 101;
    EXPECT_FALSE(rules.IsSpam(Message("Hello", "12345678@example.org")));
    rules.Exclamations = 0;
    EXPECT_FALSE(rules.IsSpam(Message("Hello!!!!!", "ann@example.org")));
}

TEST(SpamRules, WordsParseQuotedPhrasesAndPhrasesNeverMatchTokens)
{
    TWordArray rule;
    EXPECT_EQ(rule.Parse("  \"free money\"   now "), 2u);
    EXPECT_THAT(rule.Words(), ElementsAre("free money", "now"));
    EXPECT_EQ(rule.ToString(), "\"free money\" now");
    EXPECT_EQ(rule.ToDisplayString(), "\"free money\" AND now");

    TWordArray tokens;
    tokens.Tokenise("Free money, now!", TSpamRules::kSubjectDelimiters);
    EXPECT_THAT(tokens.Words(), ElementsAre("Free", "money", "now"));
    EXPECT_FALSE(TWordArray::AllWordsIn(tokens, rule));
    TWordArray plain;
    plain.Parse("NOW money");
    EXPECT_TRUE(TWordArray::AllWordsIn(tokens, plain));
    EXPECT_FALSE(TWordArray::AllWordsIn(TWordArray(), plain));

    TSpamRules::TSubjectArray subjects;
    EXPECT_EQ(subjects.AddRule(""), -1);
    EXPECT_EQ(subjects.AddRule("   "), -1);
    EXPECT_EQ(subjects.AddRule("a b"), 0);
}

TEST(SpamRules, TheListsAndThresholdsSurviveSavingAndLoading)
{
    TScratchHome home;
    TSpamRules rules;
    rules.Percent_CAPS = 90;
    rules.Exclamations = 4;
    rules.allowSenders = {"friends.org"};
    rules.blockSubjects.AddRule("\"free money\" now");
    ASSERT_TRUE(rules.Save());
    EXPECT_EQ(ReadFile(home / TSpamRules::kBlockSubjectsFile), "1\r\n\"free money\" now\r\n");
    EXPECT_EQ(ReadFile(home / TSpamRules::kAllowSubjectsFile), "1\r\n");

    TSpamRules loaded;
    loaded.Load();
    EXPECT_EQ(loaded.Percent_CAPS, 90);
    EXPECT_EQ(loaded.Percent_Digit, 80);
    EXPECT_EQ(loaded.Exclamations, 4);
    EXPECT_THAT(loaded.allowSenders, ElementsAre("friends.org"));
    ASSERT_EQ(loaded.blockSubjects.size(), 1u);
    EXPECT_EQ(loaded.blockSubjects[0].ToString(), "\"free money\" now");

    // The first line is the version, whatever it holds.
    home.Write(TSpamRules::kBlockSendersFile, "spam@example.net\r\n  other@example.net  \r\n\r\n");
    loaded.Load();
    EXPECT_THAT(loaded.blockSenders, ElementsAre("other@example.net"));

    TScriptedPrompter prompter;
    const TFullDisk full;
    EXPECT_FALSE(rules.Save()) << "a failed write was reported as success";
    EXPECT_THAT(prompter.TakeTexts(), ::testing::Not(IsEmpty()));
}

} // namespace
} // namespace quillet
