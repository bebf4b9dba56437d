/*
 * Checks the spam filter from its word lists up to the filing of stored messages. TWordArray
 * splits rule lines and subjects into words; TSpamRules judges a message by its allow lists, its
 * block lists and three thresholds, and saves the lists in files of their own and the thresholds
 * in the configuration. FilterSpamRecord applies the verdict to a row of the message table, but
 * only while the filter is switched on.
 */
#include "platform/file.h"
#include "rules/spam_rules.h"
#include "services/config.h"
#include "store/quil_message.h"
#include "store/store_fixture.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// An empty sender or subject leaves the header out altogether instead of adding an empty one. The
// third argument chooses which header carries the sender.
TQuilMessage Mail(std::string_view from, std::string_view subject, std::string_view field = "From")
{
    TQuilMessage message;
    if (!from.empty())
        message.SetHeaderValue(field, from);
    if (!subject.empty())
        message.SetHeaderValue("Subject", subject);
    message.SetTo("me@example.org");
    message.SetBodyString("Hello");
    return message;
}

std::vector<std::string> Words(const TWordArray& words)
{
    return words.Words();
}

TEST(SpamWords, ParseKeepsQuotedPhrasesAndRoundTrips)
{
    struct Case {
        std::string_view text;
        std::vector<std::string> words;
        std::string_view stored;
    };
    // Words end at blanks. A quote opens a phrase only at the start of a word, so a"b stays one
    // word; an unclosed phrase runs to the end of the text, and an empty one is dropped. ToString
    // puts quotes only round entries that contain a blank, and so closes the unclosed phrase.
    const Case cases[] = {
        {"", {}, ""},
        {" \t  ", {}, ""},
        {"cheap pills", {"cheap", "pills"}, "cheap pills"},
        {"  \"free money\"  now\t", {"free money", "now"}, "\"free money\" now"},
        {"\"unclosed phrase", {"unclosed phrase"}, "\"unclosed phrase\""},
        {"\"\" lone", {"lone"}, "lone"},
        {"a\"b c", {"a\"b", "c"}, "a\"b c"},
        {"Zürich ΚΑΛΗ", {"Zürich", "ΚΑΛΗ"}, "Zürich ΚΑΛΗ"},
    };
    for (const Case& c : cases) {
        TWordArray words;
        EXPECT_EQ(words.Parse(c.text), static_cast<int>(c.words.size())) << c.text;
        EXPECT_EQ(Words(words), c.words) << c.text;
        EXPECT_EQ(words.ToString(), c.stored) << c.text;
        // What is written must read back as the same words, since the rule files depend on it.
        TWordArray again;
        again.Parse(words.ToString());
        EXPECT_EQ(again, words) << c.text;
    }
    TWordArray rule;
    rule.Parse("\"free money\" now");
    // The display text says AND because a rule matches only if all its words are found.
    EXPECT_EQ(rule.ToDisplayString(), "\"free money\" AND now");
}

TEST(SpamWords, TokensAndRuleMatching)
{
    TWordArray tokens;
    // Hyphen, brackets and percent sign all separate, and a run of separators yields no empty
    // words: "WIN-a" gives two and "50%off" gives two. Case is kept here and ignored only when
    // comparing.
    EXPECT_EQ(tokens.Tokenise("Re: WIN-a [Prize]!! now,  (Ünïcode) 50%off", TSpamRules::kSubjectDelimiters), 8);
    EXPECT_THAT(Words(tokens), ElementsAre("Re", "WIN", "a", "Prize", "now", "Ünïcode", "50", "off"));

    struct Case {
        std::string_view rule;
        bool matches;
    };
    // Each rule word must equal a whole token, in any order, so "priz" fails against "Prize".
    // Parse splits only at blanks, so "win-a" and the phrase "win a" are single entries that no
    // token can equal once the subject was split into WIN and a. One token may serve twice, as in
    // "prize prize".
    const Case cases[] = {
        {"prize win", true}, {"PRIZE", true},      {"ÜNÏCODE now", true}, {"prize lottery", false},
        {"win-a", false},    {"\"win a\"", false}, {"priz", false},       {"prize prize", true},
    };
    for (const Case& c : cases) {
        TWordArray rule;
        rule.Parse(c.rule);
        EXPECT_EQ(TWordArray::AllWordsIn(tokens, rule), c.matches) << c.rule;
    }
    // A rule without words must match nothing; otherwise a blank rule would apply to every
    // subject.
    EXPECT_FALSE(TWordArray::AllWordsIn(tokens, TWordArray()));
    EXPECT_FALSE(TWordArray::AllWordsIn(TWordArray(), TWordArray({"prize"})));
}

class SpamFilter : public ::testing::Test {
protected:
    TScratchHome home_;
    TSpamRules rules_;

    bool IsSpam(std::string_view from, std::string_view subject) const { return rules_.IsSpam(Mail(from, subject)); }
};

TEST_F(SpamFilter, JudgesMessagesByThresholdsAndLists)
{
    // The allow lists are asked before everything else: a sender at friends.example gets through
    // with "FREE MONEY!!!!", and a subject with both team and minutes gets through in capitals
    // with three exclamation marks.
    rules_.allowSenders = {"Friends.example"};
    rules_.allowSubjects.AddRule("\"team\" minutes");
    // Entries are looked for anywhere in the address, ignoring case. The @ ties this one to the
    // start of the domain: junk.example.org is caught, notjunk.example is not.
    rules_.blockSenders = {"@Junk.example", "ΣΠΑΜ"};
    rules_.blockSubjects.AddRule("cheap pills");
    rules_.blockSubjects.AddRule("Ваш выигрыш");

    struct Case {
        std::string_view from;
        std::string_view subject;
        bool spam;
    };
    // The first rows try the default thresholds. Two exclamation marks pass and three do not; a
    // sender name that is half digits passes and one made up only of digits does not; a subject
    // without letters has no capitals to count. The later rows try the lists, where subject words
    // may stand in any order and case is ignored in Greek and Cyrillic too.
    const Case cases[] = {
        {"Ann <ann@example.org>", "Quarterly report", false},
        {"Ann <ann@example.org>", "QUARTERLY REPORT", true},
        {"Ann <ann@example.org>", "Quarterly Report", false},
        {"Ann <ann@example.org>", "ΜΕΓΑΛΗ ΠΡΟΣΦΟΡΑ", true},
        {"Ann <ann@example.org>", "Μεγάλη Προσφορά", false},
        {"Ann <ann@example.org>", "2024 - 50% / 12", false},
        {"Ann <ann@example.org>", "Hello!!", false},
        {"Ann <ann@example.org>", "Hello!!!", true},
        {"12345678@example.org", "Hello", true},
        {"ab12cd34@example.org", "Hello", false},
        {"1234", "Hello", true},
        {"Pal <pal@friends.example>", "FREE MONEY!!!!", false},
        {"PAL@FRIENDS.EXAMPLE", "FREE MONEY!!!!", false},
        {"Ann <ann@example.org>", "Team, minutes!", false},
        {"Ann <ann@example.org>", "TEAM MINUTES!!!", false},
        {"Ann <ann@example.org>", "team-minutes", false},
        {"Seller <deals@JUNK.example>", "Hello", true},
        {"Seller <deals@junk.example.org>", "Hello", true},
        {"Seller <deals@notjunk.example>", "Hello", false},
        {"σπαμ@example.org", "Hello", true},
        {"Ann <ann@example.org>", "Pills, cheap!", true},
        {"Ann <ann@example.org>", "Cheap watches", false},
        {"Ann <ann@example.org>", "ВАШ ВыИгРыШ ждёт", true},
        {"Ann <ann@example.org>", "Ваш счёт", false},
        {"Ann <ann@example.org>", "ваш выигрыш ждёт", true},
        {"", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSpam(c.from, c.subject), c.spam) << c.from << " / " << c.subject;
}

TEST_F(SpamFilter, ThresholdsAtTheirLimits)
{
    struct Case {
        int16_t caps, digits, exclamations;
        std::string_view from;
        std::string_view subject;
        bool spam;
    };
    // A share has to exceed its limit. At 0 a single capital is enough, while a subject without
    // any passes; at 100 even a subject all in capitals passes. For ann1 one digit in four is
    // above 0. Exclamations work differently: 0 turns the check off, so five marks pass, while
    // with a limit of 1 the two in "Hi!!" are too many.
    const Case cases[] = {
        {100, 100, 0, "12345678@example.org", "ALL CAPITALS!!!!!", false},
        {101, 101, 0, "12345678@example.org", "ALL CAPITALS", false},
        {0, 101, 0, "ann@example.org", "one Capital", true},
        {0, 101, 0, "ann@example.org", "no capitals", false},
        {101, 0, 0, "ann1@example.org", "x", true},
        {101, 0, 0, "ann@example.org", "x", false},
        {101, 101, 1, "ann@example.org", "Hi!!", true},
    };
    for (const Case& c : cases) {
        rules_.percentCaps = c.caps;
        rules_.percentDigit = c.digits;
        rules_.exclamations = c.exclamations;
        EXPECT_EQ(IsSpam(c.from, c.subject), c.spam) << c.caps << " " << c.digits << " " << c.subject;
    }
}

TEST_F(SpamFilter, EmptySenderEntriesNameNobody)
{
    // An empty text is contained in every address, so a blank entry that was not skipped would
    // allow everybody here and block everybody below.
    rules_.allowSenders = {"", " "};
    EXPECT_TRUE(IsSpam("ann@example.org", "SHOUTING"));
    // Allowed senders take precedence and could hide a wrong result from the block list, so they
    // are cleared first.
    rules_.allowSenders.clear();
    rules_.blockSenders = {"", "  "};
    EXPECT_FALSE(IsSpam("ann@example.org", "Hello"));
}

TEST_F(SpamFilter, SenderIsTheFirstSenderField)
{
    rules_.blockSenders = {"bad@example.org"};
    // Each of the four headers serves as the sender when it is the only one present.
    for (const std::string_view field : {"From", "Sender", "X-Sender", "Reply-To"})
        EXPECT_TRUE(rules_.IsSpam(Mail("Bad <BAD@example.org>", "Hi", field))) << field;
    // From is present here, so the blocked address in Reply-To is not looked at.
    TQuilMessage message = Mail("good@example.org", "Hi");
    message.SetHeaderValue("Reply-To", "bad@example.org");
    EXPECT_FALSE(rules_.IsSpam(message));
    // The address is returned in its original case; only the comparison with the lists ignores
    // case.
    EXPECT_EQ(GetSpamSender(Mail("Bad <BAD@Example.org>", "Hi", "X-Sender")), "BAD@Example.org");
}

TEST_F(SpamFilter, ListsRoundTripThroughTheirFiles)
{
    rules_.percentCaps = 90;
    rules_.percentDigit = 101;
    rules_.exclamations = 0;
    rules_.allowSenders = {"friends.example", "Ünï@example.org"};
    rules_.allowSubjects.AddRule("\"team meeting\" minutes");
    rules_.blockSenders = {"junk.example"};
    rules_.blockSubjects.AddRule("cheap pills");
    rules_.blockSubjects.AddRule("lottery");
    ASSERT_TRUE(rules_.Save());

    // A file starts with a line "1", followed by one entry per line, each ended by CR LF. Phrases
    // are quoted again so that they read back as one word.
    EXPECT_EQ(ReadFile("spam_s.dat"), "1\r\n\"team meeting\" minutes\r\n");
    EXPECT_EQ(ReadFile("spam_a.dat"), "1\r\nfriends.example\r\nÜnï@example.org\r\n");

    TSpamRules loaded;
    loaded.Load();
    EXPECT_EQ(loaded.percentCaps, 90);
    EXPECT_EQ(loaded.percentDigit, 101);
    EXPECT_EQ(loaded.exclamations, 0);
    EXPECT_EQ(loaded.allowSenders, rules_.allowSenders);
    EXPECT_EQ(loaded.allowSubjects, rules_.allowSubjects);
    EXPECT_EQ(loaded.blockSenders, rules_.blockSenders);
    EXPECT_EQ(loaded.blockSubjects, rules_.blockSubjects);

    // The member has 16 bits. The value is held at the largest one that fits; cutting off the
    // upper bits would have turned 70000 into 4464.
    TQuilletConfig::WriteInt("Spam", "Percent_CAPS", 70000);
    loaded.Load();
    EXPECT_EQ(loaded.percentCaps, 32767);

    // Saving a fresh object overwrites the lists with empty ones and the thresholds with their
    // defaults. The first line is still written, and loading must replace the old entries, not add
    // to them.
    TSpamRules().Save();
    EXPECT_EQ(ReadFile("spam_iss.dat"), "1\r\n");
    loaded.Load();
    EXPECT_THAT(loaded.blockSubjects, IsEmpty());
    EXPECT_EQ(loaded.percentCaps, TSpamRules::kDefaultPercentCaps);
}

TEST_F(SpamFilter, ReadsHandWrittenFiles)
{
    // The first line is skipped whatever it holds, so first.example is lost. Blanks round an entry
    // are trimmed, blank lines are ignored and the last line needs no line end.
    ReplaceFile("spam_a.dat", "first.example\n  second.example  \r\n\r\n   \nthird.example");
    // Plain LF line ends work as well. The empty quotes give a rule without words, which is
    // dropped, so two of the three rules remain.
    ReplaceFile("spam_iss.dat", "1\n\"\"\n  cheap   pills \n\"lottery win\n");
    rules_.Load();
    EXPECT_THAT(rules_.allowSenders, ElementsAre("second.example", "third.example"));
    ASSERT_EQ(rules_.blockSubjects.size(), 2u);
    EXPECT_EQ(rules_.blockSubjects[0].ToString(), "cheap pills");
    EXPECT_EQ(rules_.blockSubjects[1].ToString(), "\"lottery win\"");
    // The files of these two lists do not exist, which simply leaves the lists empty.
    EXPECT_THAT(rules_.allowSubjects, IsEmpty());
    EXPECT_THAT(rules_.blockSenders, IsEmpty());
}

TEST_F(SpamFilter, DamagedFileIsSetAsideAndReported)
{
    TScriptedPrompter prompter;
    // The length is given because a plain literal would end at the zero byte; 18 takes in the 17
    // bytes before it and the zero byte itself.
    const std::string damaged("1\r\njunk.example\r\n\0\x01\x02", 18);
    ReplaceFile("spam_isa.dat", damaged);
    ReplaceFile("spam_a.dat", "1\r\nfriends.example\r\n");
    rules_.Load();
    // Nothing is taken from a damaged file, not even its readable entry, while the other lists
    // load as usual.
    EXPECT_THAT(rules_.blockSenders, IsEmpty());
    EXPECT_THAT(rules_.allowSenders, ElementsAre("friends.example"));
    EXPECT_FALSE(std::filesystem::exists("spam_isa.dat"));
    const std::vector<std::string> told = prompter.TakeTexts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], HasSubstr("spam_isa.dat"));
    bool setAside = false;
    // The file must live on with its bytes unchanged under a new name. The test relies only on how
    // that name begins, so it searches the directory.
    for (const auto& entry : std::filesystem::directory_iterator(home_.GetPath()))
        setAside =
            setAside || (entry.path().filename().string().starts_with("spam_isa") && ReadFile(entry.path()) == damaged);
    EXPECT_TRUE(setAside);
}

TEST_F(SpamFilter, FailedSaveIsReported)
{
    TScriptedPrompter prompter;
    rules_.blockSenders = {"junk.example"};
    // This first save sets the state that the failed one must leave behind.
    ASSERT_TRUE(rules_.Save());
    rules_.blockSenders = {"other.example"};
    rules_.percentCaps = 50;
    {
        // The inner block ends the disk fault before the files are read again.
        TFullDisk full;
        EXPECT_FALSE(rules_.Save());
    }
    EXPECT_THAT(prompter.TakeTexts(), testing::Not(IsEmpty()));
    TSpamRules loaded;
    loaded.Load();
    EXPECT_THAT(loaded.blockSenders, ElementsAre("junk.example"));
    // The failed save stored the new threshold no more than the new list: the 50 set above must
    // not turn up in the configuration.
    EXPECT_EQ(loaded.percentCaps, TSpamRules::kDefaultPercentCaps);
}

TEST_F(SpamFilter, SwitchIsASetting)
{
    EXPECT_EQ(GetSpamOn(), 0);
    // The result follows the new state, true for 1 and false for 0, so it cannot be read as a sign
    // of success.
    EXPECT_TRUE(SetSpamOn(1));
    EXPECT_EQ(TQuilletConfig::GetInt("Spam", "On"), 1);
    EXPECT_FALSE(SetSpamOn(0));
    EXPECT_EQ(GetSpamOn(), 0);
}

class SpamRecords : public StoreTest {};

TEST_F(SpamRecords, ReceivedSpamMovesToTheSpamCabinetOnlyWhileTheFilterIsOn)
{
    TSpamRules rules;
    rules.blockSubjects.AddRule("lottery");
    TQuilMessage spam = Incoming("You won the Lottery");
    TQuilMessage ham = Incoming("Lunch on Friday");
    const int32_t spamRecord = mess_->AppendMessage(spam);
    const int32_t hamRecord = mess_->AppendMessage(ham);
    ASSERT_GT(spamRecord, 0);

    EXPECT_TRUE(rules.IsSpamRecord(*mess_, spamRecord));
    // Judging a record leaves the table on it.
    EXPECT_EQ(mess_->RecordNumber(), spamRecord);
    EXPECT_FALSE(rules.IsSpamRecord(*mess_, hamRecord));
    // Both 0 and a number past the last row mean the current row, so the table has to stand on the
    // spam message first.
    mess_->Go(spamRecord);
    EXPECT_TRUE(rules.IsSpamRecord(*mess_, 0));
    EXPECT_TRUE(rules.IsSpamRecord(*mess_, mess_->RecordCount() + 1));

    // The switch is still off, so nothing is moved, although IsSpamRecord has just called the same
    // row spam. Only filtering depends on the switch, not judging.
    EXPECT_FALSE(FilterSpamRecord(rules, *mess_, spamRecord));
    SetSpamOn(1);
    EXPECT_FALSE(FilterSpamRecord(rules, *mess_, hamRecord));
    EXPECT_TRUE(FilterSpamRecord(rules, *mess_, spamRecord));

    // The rows are read back from the table to show that the new cabinet was stored and that the
    // other message stayed in the in-box.
    TQuilMessage stored;
    mess_->Go(spamRecord);
    ASSERT_TRUE(mess_->ReadMessage(stored));
    EXPECT_EQ(stored.Properties().cabinetCode, kSpamCode);
    mess_->Go(hamRecord);
    ASSERT_TRUE(mess_->ReadMessage(stored));
    EXPECT_EQ(stored.Properties().cabinetCode, kInBoxCode);
}

} // namespace
} // namespace quillet
