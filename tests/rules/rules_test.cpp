/*
 * Checks how rules match messages, how the rule list keeps its order and how it is saved and
 * loaded. A TMessRule holds a condition, a TMessClassification pairs it with an action, and
 * TMessClassManager keeps them in order. The Find functions walk that order and return the action
 * of the first match, or the shared EmptyMessAction. The same matching is then run on rows of a
 * message table, where a record number outside the table means the current row.
 */
#include "platform/file.h"
#include "rules/rules.h"
#include "store/quil_message.h"
#include "store/store_fixture.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Every part of the message carries its own text, so a match tells which part was searched:
// "quarterly" occurs only in the subject, "numbers" only in the body and "team-list" only in
// X-List.
TQuilMessage Report()
{
    TQuilMessage message;
    message.SetHeaderValue("From", "Ann <ann@example.org>");
    message.SetHeaderValue("Subject", "Quarterly Report für Über");
    message.SetHeaderValue("X-List", "team-list");
    message.SetTo("boss@corp.example");
    message.SetCC("cc-person@example.net");
    message.SetToEntries("00000042");
    message.SetBodyString("Hello team,\nthe NUMBERS are in.\nBye");
    return message;
}

TEST(RuleMatching, SearchesWhereTheFlagsSay)
{
    // An empty text matches even with no flags, while a text with no flags finds nothing. RuleAll
    // covers subject and body but neither the recipients nor the header names themselves. Matching
    // is by substring and ignores case beyond ASCII too: "EPOR" is found in "Report" and "ÜBER" in
    // "Über".
    struct Case {
        int16_t flags;
        std::string_view text;
        std::string_view names;
        bool matches;
    };
    // The body is searched line by line, so a text that spans a line break is not found.
    // RuleFields looks only at the named headers and finds nothing when none is named; "_to"
    // reaches the value given to SetToEntries. Flags add up: RuleAll with RuleFields still finds
    // "numbers" in the body, but "ann@" stays unfound because From is not named.
    const Case cases[] = {
        {RuleAll, "", "", true},
        {0, "", "", true},
        {0, "report", "Subject", false},
        {RuleAll, "quarterly", "", true},
        {RuleAll, "numbers", "", true},
        {RuleAll, "EPOR", "", true},
        {RuleAll, "über", "", true},
        {RuleAll, "ÜBER", "", true},
        {RuleAll, "FÜR", "", true},
        {RuleAll, "boss@corp", "", false},
        {RuleAll, "cc-person", "", false},
        {RuleAll, "subject", "", false},
        {RuleBody, "Numbers", "", true},
        {RuleBody, "quarterly", "", false},
        {RuleBody, "team,\nthe", "", false},
        {RuleFields, "quarterly", "Subject", true},
        {RuleFields, "numbers", "Subject", false},
        {RuleFields, "boss@", "to", true},
        {RuleFields, "cc-person", "CC", true},
        {RuleFields, "00000042", "_to", true},
        {RuleFields, "team-list", "From x-list", true},
        {RuleFields, "quarterly", "", false},
        {RuleAll | RuleFields, "numbers", "Subject", true},
        {RuleAll | RuleFields, "ann@", "Subject", false},
        {RuleBody | RuleFields, "ann@", "Subject From", true},
        {RuleBody | RuleFields, "nowhere", "Subject From", false},
    };
    TQuilMessage message = Report();
    for (const Case& c : cases) {
        const TMessRule rule(c.flags, std::string(c.text), c.names);
        EXPECT_EQ(rule.MatchMessage(message), c.matches) << c.flags << " " << c.text << " in " << c.names;
    }
}

TEST(RuleMatching, FieldNames)
{
    // Names are split at runs of blanks and keep their spelling; lookups ignore case and trailing
    // blanks.
    TMessRule rule(RuleFields, "x", "  Subject   From  to ");
    EXPECT_THAT(rule.fieldNames, ElementsAre("Subject", "From", "to"));
    EXPECT_TRUE(rule.HasSubject());
    EXPECT_TRUE(rule.HasTo());
    EXPECT_TRUE(rule.HasFieldName("FROM  "));
    EXPECT_FALSE(rule.HasFieldName(""));
    // Adding does not look for duplicates, and a blank name is dropped. The list becomes Subject,
    // From, to, from; removing FROM then takes out the first match only, which leaves the "from"
    // at the end.
    rule.AddFieldName("from ");
    rule.AddFieldName("   ");
    rule.RemoveFieldName("FROM");
    EXPECT_THAT(rule.fieldNames, ElementsAre("Subject", "to", "from"));
    // The list still holds Subject, but the flags no longer ask for named fields.
    rule.flags = RuleBody;
    EXPECT_FALSE(rule.HasSubject()) << "only when the named fields are searched";
    rule.Clear();
    EXPECT_EQ(rule.flags, RuleAll);
    EXPECT_TRUE(rule.fieldNames.empty());
}

TMessClassification Rule(std::string name, int16_t flags, std::string text, std::string_view names, int16_t actionFlags)
{
    TMessClassification rule(std::move(name));
    rule.condition = TMessRule(flags, std::move(text), names);
    rule.action.flags = actionFlags;
    return rule;
}

TEST(RuleMatching, TheFirstMatchingRuleDecides)
{
    TMessClassManager rules;
    TQuilMessage message = Report();
    // Addresses are compared, not contents: a caller can tell "no rule matched" by getting this
    // very object.
    EXPECT_EQ(&FindMessageAction(rules, message), &EmptyMessAction());
    EXPECT_EQ(&FindHeaderAction(rules, message), &EmptyMessAction());

    // All three rules match the report, so the result depends on order alone. The header search
    // passes over the first, which looks only in the body, and stops at the second.
    rules.AppendRule(Rule("body only", RuleBody, "numbers", "", ActDelete));
    rules.AppendRule(Rule("subject", RuleFields, "report", "Subject", ActFile));
    rules.AppendRule(Rule("everything", RuleAll, "", "", ActMarkRead));
    EXPECT_EQ(FindMessageAction(rules, message).flags, ActDelete);
    EXPECT_EQ(FindHeaderAction(rules, message).flags, ActFile) << "the body is not searched";
    rules.SwapRules(0, 1);
    EXPECT_EQ(FindMessageAction(rules, message).flags, ActFile);

    // Neither search text occurs here, so only the last rule, whose empty text matches everything,
    // applies. Once it is removed nothing is left to match.
    TQuilMessage other;
    other.SetHeaderValue("Subject", "Nothing");
    EXPECT_EQ(FindMessageAction(rules, other).flags, ActMarkRead);
    rules.RemoveRule(2);
    EXPECT_EQ(&FindMessageAction(rules, other), &EmptyMessAction());
}

TEST(RuleList, KeepsItsOrder)
{
    TMessClassManager rules;
    // A position of -1 or one past the end appends; any other inserts before the rule at that
    // position. The list grows as b; a b; a b and an unnamed rule; then c goes in before the
    // unnamed one, and 99 puts d last.
    rules.InsertRule(-1, TMessClassification("b"));
    rules.InsertRule(0, TMessClassification("a"));
    rules.InsertRule(-1);
    rules.InsertRule(2, TMessClassification("c"));
    rules.InsertRule(99, TMessClassification("d"));
    const auto names = [&rules] {
        std::vector<std::string> list;
        for (int i = 0; i < rules.Count(); ++i)
            list.push_back(rules.GetRule(i)->GetName());
        return list;
    };
    EXPECT_THAT(names(), ElementsAre("a", "b", "c", "", "d"));
    // Positions outside the list give null; with five rules 5 is the first one past the end.
    EXPECT_EQ(rules.GetRule(-1), nullptr);
    EXPECT_EQ(rules.GetRule(5), nullptr);
    EXPECT_EQ(rules.GetRule(3)->condition.flags, RuleAll) << "a new rule searches everything";

    rules.SwapRules(0, 4);
    // Swapping a rule with itself or with a position outside the list changes nothing.
    rules.SwapRules(1, 1);
    rules.SwapRules(1, 7);
    EXPECT_THAT(names(), ElementsAre("d", "b", "c", "", "a"));
    // SetRule replaces the contents, but the rule at that position keeps its ID and does not take
    // the ID of the new object.
    const int32_t id = rules.GetRule(2)->GetID();
    rules.SetRule(2, TMessClassification("C"));
    EXPECT_EQ(rules.GetRule(2)->GetID(), id);
    rules.RemoveRule(3);
    // Four rules remain after the first removal, so 9 is outside and is ignored.
    rules.RemoveRule(9);
    EXPECT_THAT(names(), ElementsAre("d", "b", "C", "a"));
}

// The scratch home takes the rule files, and the prompter collects the messages that would
// otherwise be shown to the user.
class RuleFileTest : public testing::Test {
protected:
    TScratchHome home_;
    TScriptedPrompter prompter_;
};

TEST_F(RuleFileTest, RulesRoundTripThroughTheirFiles)
{
    TMessClassManager rules;
    // This reference is used again after the next AppendRule, so the list must not move its rules
    // when it grows.
    TMessClassification& full = rules.AppendRule(Rule("Boss mail", RuleFields, "  the boss   ", "Subject To", 0));
    // Filled by position, in the order the members are declared; the last two values are the group
    // and the sender fields.
    full.action = {ActFile | ActReply | ActForward | ActRun | ActSubscribe,
                   "C001",
                   "TMPL0003.TPL",
                   0x00FF8040,
                   "[boss]",
                   "me@example.org",
                   "00000007,00000009",
                   "notify-send x",
                   "00000012",
                   "From"};
    // Names are stored separated by blanks, so a name that contains one comes back as two.
    rules.AppendRule(Rule("Spaced", RuleFields, "x", "", ActHighlight)).condition.fieldNames = {"Two words"};
    ASSERT_TRUE(rules.SaveNewMailRules());
    // Saving trims the trailing blanks of the rule in the list as well, so memory and file agree
    // afterwards. The leading blanks are part of the search text.
    EXPECT_EQ(full.condition.text, "  the boss") << "cut in memory too";
    EXPECT_THAT(ReadFile(home_ / "rulenew.dat"), HasSubstr("Subject To"));

    TMessClassManager loaded;
    loaded.LoadNewMailRules();
    ASSERT_EQ(loaded.Count(), 2);
    const TMessClassification& back = *loaded.GetRule(0);
    EXPECT_EQ(back.GetName(), "Boss mail");
    EXPECT_EQ(back.GetID(), full.GetID());
    EXPECT_EQ(back.condition.flags, RuleFields);
    EXPECT_EQ(back.condition.text, "  the boss");
    EXPECT_THAT(back.condition.fieldNames, ElementsAre("Subject", "To"));
    const TMessAction& action = back.action;
    EXPECT_EQ(action.flags, ActFile | ActReply | ActForward | ActRun | ActSubscribe);
    EXPECT_EQ(std::tie(action.cabinetCode, action.replyTemplate, action.prefix, action.forwardTo,
                       action.forwardToEntries, action.command),
              std::tie(full.action.cabinetCode, full.action.replyTemplate, full.action.prefix, full.action.forwardTo,
                       full.action.forwardToEntries, full.action.command));
    EXPECT_EQ(action.colour, 0x00FF8040U);
    EXPECT_EQ(action.groupId, "") << "not kept in the file";
    EXPECT_EQ(action.senderFields, "");
    EXPECT_THAT(loaded.GetRule(1)->condition.fieldNames, ElementsAre("Two", "words"));

    TMessClassManager highlight;
    highlight.LoadHighlightRules();
    EXPECT_EQ(highlight.Count(), 0) << "the other file";
    // A saved empty list differs from a missing file: loading it replaces the two rules held so
    // far with none.
    ASSERT_TRUE(TMessClassManager().SaveHighlightRules());
    loaded.LoadHighlightRules();
    EXPECT_EQ(loaded.Count(), 0) << "an empty list saved and loaded";
}

TEST_F(RuleFileTest, AMissingOrDamagedFileLeavesTheList)
{
    TMessClassManager rules;
    rules.AppendRule(TMessClassification("kept"));
    // No file exists yet, which is a normal state: the list stays as it is and the user is told
    // nothing.
    rules.LoadNewMailRules();
    EXPECT_EQ(rules.Count(), 1);
    EXPECT_TRUE(prompter_.TakeTexts().empty());

    // A file that cannot be read also leaves the list alone, but this time the user is told.
    home_.Write("rulehigh.dat", "damaged");
    rules.LoadHighlightRules();
    EXPECT_EQ(rules.Count(), 1);
    EXPECT_FALSE(prompter_.TakeTexts().empty());
}

TEST_F(RuleFileTest, AFailedSaveIsReported)
{
    // Writes fail as long as this object lives.
    TFullDisk full;
    EXPECT_FALSE(TMessClassManager().SaveNewMailRules());
    EXPECT_FALSE(prompter_.TakeTexts().empty());
}

class RecordRuleTest : public StoreTest {
protected:
    // Hides the inherited pointer behind a reference. It is bound during construction, so
    // StoreTest must have set the pointer by the end of its own constructor; a SetUp would be too
    // late.
    Data4Mess& mess_ = *StoreTest::mess_;
};

TEST_F(RecordRuleTest, RulesMatchStoredRows)
{
    TQuilMessage report = Report();
    const int32_t first = mess_.AppendMessage(report, true);
    TQuilMessage other;
    other.SetHeaderValue("Subject", "Other");
    other.SetBodyString("nothing to see");
    const int32_t second = mess_.AppendMessage(other, true);
    ASSERT_GT(second, first);

    TMessClassManager rules;
    EXPECT_EQ(&FindRecordAction(rules, mess_, first), &EmptyMessAction());
    // The first rule matches only the first record and the second matches both, so the action
    // returned shows which record was read.
    rules.AppendRule(Rule("numbers", RuleBody, "NUMBERS", "", ActDelete));
    rules.AppendRule(Rule("any", RuleAll, "", "", ActMarkRead));

    EXPECT_EQ(FindRecordAction(rules, mess_, first).flags, ActDelete);
    EXPECT_EQ(mess_.RecordNumber(), first) << "the table stays on the record";
    EXPECT_EQ(FindRecordAction(rules, mess_, second).flags, ActMarkRead);
    // Numbers outside the table fall back to the current row. Go(first) makes that the report; the
    // other record would give ActMarkRead.
    for (const int32_t outside : {0, -1, second + 1}) {
        mess_.Go(first);
        EXPECT_EQ(FindRecordAction(rules, mess_, outside).flags, ActDelete) << "the current record, " << outside;
    }
    // A default rule matches any message, so false can only come from the lack of a row.
    EXPECT_FALSE(TMessRule().MatchRecord(Data4Mess())) << "no current row";
}

} // namespace
} // namespace quillet
