/*
 * Drives the rule manager dialog and its condition and action pages with simulated clicks and
 * typing, then checks the rule objects and the rule files that result. The fixture supplies a
 * cabinet, a reply template and scripted choosers, so picking a value opens no second window. A
 * test typically builds rules with Rule, puts them into the dialog with Show, edits through
 * control ids and loads the saved list with Stored. Two tests show a page on its own, without the
 * manager, which makes visible what reaches a rule at once and what waits for StoreRule.
 */
#include "rules/rule_actions.h"
#include "rules/ui/rule_manager_dialog.h"
#include "rules/ui/rule_pages.h"
#include "services/notifier.h"
#include "services/ui/control_id.h"
#include "store/filing_cabinet.h"
#include "store/skein_fixture.h"
#include "store/templates.h"
#include "support/ui/controls.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// QAbstractButton is the common base of check boxes, radio buttons and push buttons, so one helper
// serves whichever kind the id belongs to.
bool Checked(const QWidget& window, int id)
{
    return Find<QAbstractButton>(window, id).isChecked();
}

bool Enabled(const QWidget& window, int id)
{
    return FindControl(window, id)->isEnabled();
}

// An id may belong to an edit field or to a label. qobject_cast gives null for a control that
// isn't a line edit, and the id is then looked up again as a label, so ids of other widget kinds
// don't belong here.
std::string Text(const QWidget& window, int id)
{
    QWidget* control = FindControl(window, id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text().toStdString();
    return Find<QLabel>(window, id).text().toStdString();
}

// Takes the texts from the widget itself and not from dialog.Rules(), so the checks cover what the
// user sees, in display order.
std::vector<std::string> Rows(const QWidget& dialog)
{
    std::vector<std::string> rows;
    const auto& list = Find<QListWidget>(dialog, TRuleManagerDlg2::RuleList);
    for (int i = 0; i < list.count(); ++i)
        rows.push_back(list.item(i)->text().toStdString());
    return rows;
}

void ClickRow(const QWidget& dialog, int row)
{
    auto& list = Find<QListWidget>(dialog, TRuleManagerDlg2::RuleList);
    // An item view receives its mouse events on the viewport, and visualItemRect is given in
    // viewport coordinates, so the click goes there and not to the list. The row must exist,
    // because item() returns null past the end.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

// Reads rule objects where Rows reads the screen. Used on a list loaded from disk, it checks both
// which rules were saved and their order.
std::vector<std::string> Names(const TMessClassManager& rules)
{
    std::vector<std::string> names;
    for (int i = 0; i < rules.Count(); ++i)
        names.push_back(rules.GetRule(i)->GetName());
    return names;
}

// Sets the condition and leaves the action as the constructor made it; tests that need an action
// fill it in afterwards. Several field names go into one string with spaces between them, such as
// "To Cc From".
TMessClassification Rule(std::string name, int16_t flags, std::string text, std::string_view fields = {})
{
    TMessClassification rule(std::move(name));
    rule.condition = TMessRule(flags, std::move(text), fields);
    return rule;
}

// Gives the tests an open store with one cabinet and one template. The choosers answer from the
// members below, so a test sets cabinetAnswer_ before the click that asks for it and reads
// captions_ or pickedFrom_ after it.
class RuleDialogs : public DataObjectTest {
protected:
    RuleDialogs()
    {
        Open();
        // The name goes in with spaces around it, and the first test reads it back from the page
        // as "Offers", without them.
        offers_ = skein_.GetCabinets().AddCabinet("  Offers ").GetCode();
        TMessTemplate answer;
        answer.SetDescription("Out of office");
        answer.SetSubject("Away");
        // The replyTemplate chooser answers with this file name while the page displays the
        // description, so a test can tell the stored value (away.tpl) from the shown one (Out of
        // office).
        EXPECT_TRUE(answer.WriteFile("away.tpl"));
    }

    // Loads into a fresh manager, so the result comes from the file and owes nothing to what an
    // open dialog holds in memory.
    static TMessClassManager Stored(std::string_view fileName)
    {
        TMessClassManager rules;
        rules.Load(fileName);
        return rules;
    }

    /// Shows the dialog over the rules, whose pages choose what the test says.
    void Show(TRuleManagerDlg2& dialog, const std::vector<TMessClassification>& rules)
    {
        // The rules go into the dialog's own list before it is shown. With rules present the tests
        // then find row 0 selected; with none the selection is -1.
        for (const TMessClassification& rule : rules)
            dialog.Rules().AppendRule(rule);
        dialog.ActionPage().SetChoosers(choosers_);
        dialog.show();
        // A fatal assertion returns from this helper only, so the test that called it carries on
        // after a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // Brings the action page forward before its controls are clicked. Reading needs no such step:
    // the first test still checks KeyText and Subject after this call.
    static void ShowAction(TRuleManagerDlg2& dialog) { dialog.SelectPage(1); }

    // Built by a lambda that runs at once as the member's initializer. captions_, cabinetAnswer_
    // and pickedFrom_ are declared further down and don't exist yet at that moment; the inner
    // lambdas merely keep this and touch those members later, when a test clicks.
    TRuleChoosers choosers_ = [this] {
        TRuleChoosers choosers;
        choosers.cabinet = [this](std::string_view caption) {
            captions_.emplace_back(caption);
            return cabinetAnswer_;
        };
        choosers.replyTemplate = [](QWidget*) { return std::string("away.tpl"); };
        choosers.recipients = [this](std::string_view caption, TQuilMessAddress& field) {
            captions_.emplace_back(caption);
            // Copies the field before overwriting it, so a test can see what the page handed in as
            // well as what it got back.
            pickedFrom_ = field;
            field.SetLiteral("boss@example.org");
            field.SetEntries("       7");
            return true;
        };
        choosers.colour = [](QWidget*, QColor) { return std::optional<QColor>(QColor(0x10, 0x20, 0x30)); };
        return choosers;
    }();
    std::string offers_;
    std::string cabinetAnswer_;
    std::vector<std::string> captions_;
    TQuilMessAddress pickedFrom_;
};

TEST_F(RuleDialogs, ManagerAddsRenamesReordersAndDeletesAndOkSavesTheList)
{
    TRuleManagerDlg2 dialog(nullptr, kNewMailRulesKind);
    EXPECT_EQ(dialog.windowTitle(), "New Mail Rules");
    Show(dialog, {Rule("Alpha", RuleFields, "alpha", "Subject"), Rule("Beta", RuleBody, "beta")});
    EXPECT_THAT(Rows(dialog), ElementsAre("Alpha", "Beta"));
    EXPECT_EQ(dialog.GetSelection(), 0);
    EXPECT_EQ(Text(dialog, TRuleDlg2::KeyText), "alpha");
    EXPECT_FALSE(Enabled(dialog, TRuleManagerDlg2::Up));
    EXPECT_TRUE(Enabled(dialog, TRuleManagerDlg2::Down));

    // Add appends and selects the new rule. With two rules present it becomes row 2, the last one,
    // which is why Down is disabled.
    Click(dialog, TRuleManagerDlg2::Add);
    EXPECT_THAT(Rows(dialog), ElementsAre("Alpha", "Beta", "New Rule"));
    EXPECT_EQ(dialog.GetSelection(), 2);
    EXPECT_TRUE(Checked(dialog, TRuleDlg2::All)) << "a new rule searches everywhere";
    EXPECT_FALSE(Enabled(dialog, TRuleManagerDlg2::Down));
    Retype(dialog, TRuleDlg2::Description, "Offers");
    EXPECT_THAT(Rows(dialog), ElementsAre("Alpha", "Beta", "Offers")) << "the row follows the typing";
    Retype(dialog, TRuleDlg2::KeyText, "cheap");
    // All and the single places exclude each other. Choosing Subject clears All, so the saved
    // flags are RuleFields alone.
    Click(dialog, TRuleDlg2::Subject);
    EXPECT_FALSE(Checked(dialog, TRuleDlg2::All));
    ShowAction(dialog);
    Click(dialog, TRuleActionMailDlg::File);
    Click(dialog, TRuleActionMailDlg::MarkRead);
    // The answer carries two trailing spaces. The code saved later equals offers_ without them, so
    // the padding is removed on the way.
    cabinetAnswer_ = offers_ + "  ";
    Click(dialog, TRuleActionMailDlg::FileTo);
    EXPECT_THAT(captions_, ElementsAre("File to Cabinet ?"));
    EXPECT_EQ(Text(dialog, TRuleActionMailDlg::CabinetName), "Offers");

    // Up swaps rows 2 and 1, and the selection follows the rule to its new position, so the pages
    // go on editing Offers.
    Click(dialog, TRuleManagerDlg2::Up);
    EXPECT_THAT(Rows(dialog), ElementsAre("Alpha", "Offers", "Beta"));
    EXPECT_EQ(dialog.GetSelection(), 1);
    EXPECT_EQ(Text(dialog, TRuleDlg2::KeyText), "cheap") << "the moved rule is still shown";
    // Beta was built without an action, so a clear File box shows that the page was refilled and
    // didn't keep the ticks made for Offers.
    ClickRow(dialog, 2);
    EXPECT_EQ(Text(dialog, TRuleDlg2::KeyText), "beta");
    EXPECT_FALSE(Checked(dialog, TRuleActionMailDlg::File));
    // Deleting row 2 of three leaves rows 0 and 1, so the selection falls back to 1. The ticks
    // found there show that the edits to Offers went into the rule when another row was chosen.
    Click(dialog, TRuleManagerDlg2::Delete);
    EXPECT_THAT(Rows(dialog), ElementsAre("Alpha", "Offers"));
    EXPECT_EQ(dialog.GetSelection(), 1) << "the new last row";
    EXPECT_TRUE(Checked(dialog, TRuleActionMailDlg::File));
    EXPECT_TRUE(Checked(dialog, TRuleDlg2::Subject));
    Click(dialog, TRuleManagerDlg2::Down);
    EXPECT_EQ(dialog.GetSelection(), 1) << "Down does nothing on the last row";
    Snapshot(dialog, "rule-manager");

    Click(dialog, IdOk);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TMessClassManager stored = Stored(TMessClassManager::kNewMailFile);
    EXPECT_THAT(Names(stored), ElementsAre("Alpha", "Offers"));
    const TMessClassification& offers = *stored.GetRule(1);
    EXPECT_EQ(offers.condition.flags, RuleFields);
    EXPECT_EQ(offers.condition.text, "cheap");
    EXPECT_THAT(offers.condition.fieldNames, ElementsAre("Subject"));
    EXPECT_EQ(offers.action.flags, ActFile | ActMarkRead);
    EXPECT_EQ(offers.action.cabinetCode, offers_);

    // The saved rule acts on new mail: it files a matching message and leaves the other.
    const int32_t cheap = Append("Cheap flights");
    const int32_t other = Append("Minutes");
    // Offers looks for "cheap" in the Subject field only, and "Cheap flights" makes the call
    // return true, so case doesn't count. "Minutes" contains neither "cheap" nor "alpha", so no
    // rule applies.
    EXPECT_TRUE(ApplyNewMailRules(stored, Mess(), cheap));
    EXPECT_FALSE(ApplyNewMailRules(stored, Mess(), other));
    // The first entry fixes the tuple type, so the second can be written as plain braces.
    for (const auto& [record, code, read] :
         {std::tuple{cheap, offers_, true}, {other, std::string(kInBoxCode), false}}) {
        // Go has to come first, because the field reads below work on the current record.
        Mess().Go(record);
        EXPECT_EQ(NormalizeCabinetCode(Mess().FieldByName("FCID").GetText(), Mess().IsIncoming()), code) << record;
        EXPECT_EQ(Mess().FieldByName("READ").IsTrue(), read) << record;
    }
}

TEST_F(RuleDialogs, EmptyListDisablesThePagesAndCancelLeavesTheFile)
{
    TMessClassManager before;
    before.AppendRule(Rule("Kept", RuleAll, "kept"));
    ASSERT_TRUE(before.SaveNewMailRules());
    // Taken after the save and compared byte for byte at the end, so even a rewrite holding the
    // same rules in another layout would show.
    const std::string bytes = ReadFile(TMessClassManager::kNewMailFile);

    TRuleManagerDlg2 dialog(nullptr, kNewMailRulesKind);
    Show(dialog, {});
    EXPECT_EQ(dialog.GetSelection(), -1);
    for (int id : {TRuleManagerDlg2::Delete, TRuleManagerDlg2::Up, TRuleManagerDlg2::Down})
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    // With no rule selected there is nothing to edit, so both pages are switched off as a whole
    // and not control by control.
    EXPECT_FALSE(dialog.ConditionPage().isEnabled());
    EXPECT_FALSE(dialog.ActionPage().isEnabled());

    Click(dialog, TRuleManagerDlg2::Add);
    EXPECT_TRUE(dialog.ConditionPage().isEnabled());
    EXPECT_TRUE(dialog.ActionPage().isEnabled());
    EXPECT_EQ(Text(dialog, TRuleDlg2::Description), "New Rule");
    // Removing the only rule must bring back the empty state, blank description included; text
    // left standing would belong to a rule that is gone.
    Click(dialog, TRuleManagerDlg2::Delete);
    EXPECT_THAT(Rows(dialog), IsEmpty());
    EXPECT_FALSE(dialog.ConditionPage().isEnabled());
    EXPECT_EQ(Text(dialog, TRuleDlg2::Description), "");
    // Leaves an unsaved rule in the list, so that Cancel has something to discard.
    Click(dialog, TRuleManagerDlg2::Add);
    Click(dialog, IdCancel);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(ReadFile(TMessClassManager::kNewMailFile), bytes);
}

TEST_F(RuleDialogs, FailedSaveKeepsTheManagerOpenWithItsRules)
{
    TRuleManagerDlg2 dialog(nullptr, kNewMailRulesKind);
    Show(dialog, {Rule("Alpha", RuleAll, "alpha")});
    Retype(dialog, TRuleDlg2::KeyText, "typed");
    // Empties the prompter, so the texts checked after the failed save can't come from an earlier
    // step.
    prompter_.TakeTexts();
    {
        // Lives only to the closing brace: the same click on OK fails inside this block and
        // succeeds after it.
        TFullDisk full;
        Click(dialog, IdOk);
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_THAT(prompter_.TakeTexts(), testing::Not(IsEmpty()));
    EXPECT_EQ(Text(dialog, TRuleDlg2::KeyText), "typed");
    Click(dialog, IdOk);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Stored(TMessClassManager::kNewMailFile).GetRule(0)->condition.text, "typed");
}

TEST_F(RuleDialogs, ConditionPageShowsAndStoresWhereTheRuleSearches)
{
    // The field checked lists the boxes that must be on, and the others of the six must be off.
    // The field other is the text expected in the free field for names that have no box of their
    // own.
    struct Case {
        int16_t flags;
        std::string_view names;
        std::vector<int> checked;
        std::string other;
        int16_t storedFlags;
        std::vector<std::string> storedNames;
    };
    // Names with a box are recognised whatever their case and are stored ahead of the rest:
    // "X-List subject" becomes Subject, X-List, and "To Cc From" becomes From, To, Cc. The last
    // case has no flags and must stay that way instead of turning into All.
    const Case cases[] = {
        {RuleBody | RuleFields,
         "X-List subject",
         {TRuleDlg2::Body, TRuleDlg2::Subject, TRuleDlg2::OtherFields},
         "X-List",
         RuleBody | RuleFields,
         {"Subject", "X-List"}},
        {RuleAll, "", {TRuleDlg2::All}, "", RuleAll, {}},
        {RuleFields,
         "To Cc From",
         {TRuleDlg2::From, TRuleDlg2::To, TRuleDlg2::OtherFields},
         "Cc",
         RuleFields,
         {"From", "To", "Cc"}},
        {0, "", {}, "", 0, {}},
    };
    TRuleDlg2 page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    for (const Case& test : cases) {
        TMessClassification rule = Rule("Lists", test.flags, "news", test.names);
        page.ShowRule(&rule);
        // count gives 1 for a listed id and 0 for another, so the one comparison covers boxes that
        // must be on and boxes that must be off.
        for (int id : {TRuleDlg2::All, TRuleDlg2::Body, TRuleDlg2::Subject, TRuleDlg2::From, TRuleDlg2::To,
                       TRuleDlg2::OtherFields})
            EXPECT_EQ(Checked(page, id), std::ranges::count(test.checked, id) == 1) << test.names << " " << id;
        EXPECT_EQ(Text(page, TRuleDlg2::OtherFieldNames), test.other);
        ASSERT_TRUE(page.StoreRule());
        EXPECT_EQ(rule.condition.flags, test.storedFlags) << test.names;
        EXPECT_EQ(rule.condition.fieldNames, test.storedNames);
        EXPECT_EQ(rule.condition.text, "news");
    }

    TMessClassification rule = Rule("Typed", RuleAll, "");
    page.ShowRule(&rule);
    // Typing into the free field ticks its box and clears All. Emptying the field further down
    // unticks the box again.
    Retype(page, TRuleDlg2::OtherFieldNames, "X-Mailer");
    EXPECT_TRUE(Checked(page, TRuleDlg2::OtherFields));
    EXPECT_FALSE(Checked(page, TRuleDlg2::All));
    Click(page, TRuleDlg2::Body);
    Retype(page, TRuleDlg2::OtherFieldNames, "");
    EXPECT_FALSE(Checked(page, TRuleDlg2::OtherFields));
    // All clears Body, and the second click turns All off without bringing Body back. StoreRule
    // then finds no box ticked and writes 0.
    Click(page, TRuleDlg2::All);
    EXPECT_FALSE(Checked(page, TRuleDlg2::Body));
    Click(page, TRuleDlg2::All);
    page.StoreRule();
    EXPECT_EQ(rule.condition.flags, 0) << "nothing checked searches nowhere";

    // A null rule detaches the page: StoreRule reports false, and what is typed afterwards reaches
    // no rule.
    page.ShowRule(nullptr);
    EXPECT_FALSE(page.StoreRule());
    Retype(page, TRuleDlg2::Description, "Renamed");
    EXPECT_EQ(rule.GetName(), "Typed") << "a page without a rule renames none";
}

TEST_F(RuleDialogs, MailActionPageKeepsWhatOnlyTheChoosersSet)
{
    TRuleActionMailDlg page;
    page.SetChoosers(choosers_);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    TMessClassification gone("Gone");
    gone.action.flags = ActFile | ActHighlight;
    gone.action.cabinetCode = "XXXX";
    // ShowRule can already change the rule: the unknown code is cleared here, before any call of
    // StoreRule.
    page.ShowRule(&gone);
    EXPECT_TRUE(Checked(page, TRuleActionMailDlg::File));
    EXPECT_EQ(gone.action.cabinetCode, "") << "a cabinet that no longer exists is dropped";
    EXPECT_EQ(Text(page, TRuleActionMailDlg::CabinetName), "");
    cabinetAnswer_ = "";
    Click(page, TRuleActionMailDlg::FileTo);
    EXPECT_EQ(gone.action.cabinetCode, "");
    // ActFile | ActHighlight comes back as ActFile, so a highlight flag is lost on this page.
    // ActSubscribe in the next part does survive, although its control is hidden.
    page.StoreRule();
    EXPECT_EQ(gone.action.flags, ActFile) << "only the boxes make the flags";

    TMessClassification forward("Forward");
    forward.action.flags = ActForward | ActReply | ActSubscribe;
    forward.action.forwardTo = "old@example.org";
    forward.action.replyTemplate = "away.tpl";
    page.ShowRule(&forward);
    EXPECT_EQ(Text(page, TRuleActionMailDlg::ForwardAddresses), "old@example.org");
    EXPECT_EQ(Text(page, TRuleActionMailDlg::TemplateName), "Out of office");
    EXPECT_TRUE(Enabled(page, TRuleActionMailDlg::ForwardTo));
    EXPECT_FALSE(Enabled(page, TRuleActionMailDlg::Command));
    EXPECT_FALSE(FindControl(page, TRuleActionMailDlg::Subscribe)->isVisible());
    Retype(page, TRuleActionMailDlg::ForwardAddresses, "typed@example.org");
    // Three texts are in play: the old address in the rule, the typed one in the field and the
    // chooser's answer. The chooser is handed the typed one, and its answer replaces the field's
    // text. The entries it sets are in the rule at once, without StoreRule.
    Click(page, TRuleActionMailDlg::ForwardTo);
    EXPECT_EQ(pickedFrom_.GetLiteral(), "typed@example.org") << "the picker starts from what was typed";
    EXPECT_EQ(Text(page, TRuleActionMailDlg::ForwardAddresses), "boss@example.org");
    EXPECT_EQ(forward.action.forwardToEntries, "       7");
    // This click unticks Forward, so StoreRule passes over the address field and neither the typed
    // nor the picked address reaches forwardTo. The entries remain because the chooser step had
    // already put them into the rule.
    Click(page, TRuleActionMailDlg::Forward);
    EXPECT_FALSE(Enabled(page, TRuleActionMailDlg::ForwardAddresses));
    Click(page, TRuleActionMailDlg::Run);
    Retype(page, TRuleActionMailDlg::Command, "notify-send mail");
    page.StoreRule();
    EXPECT_EQ(forward.action.flags, ActReply | ActRun | ActSubscribe) << "a rule keeps a mailing-list action";
    EXPECT_EQ(forward.action.forwardTo, "old@example.org") << "an unchecked box leaves its addresses";
    EXPECT_EQ(forward.action.forwardToEntries, "       7");
    EXPECT_EQ(forward.action.command, "notify-send mail");

    TMessClassification plain("Plain");
    plain.action.flags = ActPrint;
    // Fields filled for the previous rule must go blank, or its addresses and template would seem
    // to belong to Plain.
    page.ShowRule(&plain);
    EXPECT_EQ(Text(page, TRuleActionMailDlg::ForwardAddresses), "");
    EXPECT_EQ(Text(page, TRuleActionMailDlg::ForwardEntries), "");
    EXPECT_EQ(Text(page, TRuleActionMailDlg::TemplateName), "");
    Click(page, TRuleActionMailDlg::Reply);
    Click(page, TRuleActionMailDlg::ReplyWith);
    EXPECT_EQ(plain.action.replyTemplate, "away.tpl");
    EXPECT_EQ(Text(page, TRuleActionMailDlg::TemplateName), "Out of office");
    page.StoreRule();
    EXPECT_EQ(plain.action.flags, ActPrint | ActReply);
}

TEST_F(RuleDialogs, HighlightRulesAreEditedSavedAndAnnounced)
{
    TMessClassManager before;
    TMessClassification prefixed = Rule("Lists", RuleFields, "list", "To");
    prefixed.action.flags = ActPrefix;
    prefixed.action.prefix = "[L]";
    before.AppendRule(prefixed);
    before.AppendRule(Rule("Boss", RuleFields, "boss", "From"));
    ASSERT_TRUE(before.SaveHighlightRules());
    int announced = 0;
    QObject listener;
    // Runs while the notice is being delivered and loads the file itself. If the notice went out
    // before the save, rule 1 would still lack ActHighlight here.
    TWindowNotifier::AddWindow(&listener, Notice::UpdateHighlight, [&](const TNotice&) {
        ++announced;
        EXPECT_EQ(Stored(TMessClassManager::kHighlightFile).GetRule(1)->action.flags, ActHighlight)
            << "the windows read the saved rules";
    });

    // RunRuleManager creates its own dialog and returns only when that has closed, so the steps
    // are lodged beforehand and the choosers are set from inside them.
    WhenModal([this](QWidget& window) {
        auto& dialog = dynamic_cast<TRuleManagerDlg2&>(window);
        EXPECT_EQ(dialog.windowTitle(), "Message Highlighting");
        dialog.ActionPage().SetChoosers(choosers_);
        ShowAction(dialog);
        EXPECT_TRUE(Checked(dialog, TRuleActionHighDlg::Prefix));
        EXPECT_EQ(Text(dialog, TRuleActionHighDlg::PrefixText), "[L]");
        EXPECT_FALSE(Enabled(dialog, TRuleActionHighDlg::ChooseColour));
        // Forty characters go in and 31 come out of the file. Changing to row 1 straight
        // afterwards also shows that leaving a row keeps its edits.
        Retype(dialog, TRuleActionHighDlg::PrefixText, QString(40, u'x'));
        ClickRow(dialog, 1);
        EXPECT_FALSE(Checked(dialog, TRuleActionHighDlg::Highlight));
        EXPECT_FALSE(Checked(dialog, TRuleActionHighDlg::Prefix));
        EXPECT_FALSE(Enabled(dialog, TRuleActionHighDlg::PrefixText));
        Click(dialog, TRuleActionHighDlg::Highlight);
        Click(dialog, TRuleActionHighDlg::ChooseColour);
        // The text colour is the complement of the background in each channel: 0xFF - 0x10 = 0xEF,
        // 0xFF - 0x20 = 0xDF and 0xFF - 0x30 = 0xCF.
        const QPalette sample = Find<QLabel>(dialog, TRuleActionHighDlg::Sample).palette();
        EXPECT_EQ(sample.color(QPalette::Window), QColor(0x10, 0x20, 0x30));
        EXPECT_EQ(sample.color(QPalette::WindowText), QColor(0xEF, 0xDF, 0xCF));
        Snapshot(dialog, "rule-highlight");
        Click(dialog, IdOk);
    });
    EXPECT_EQ(RunRuleManager(nullptr, kHighlightRulesKind), IdOk);
    TWindowNotifier::RemoveWindow(&listener, Notice::UpdateHighlight);
    EXPECT_EQ(announced, 1);

    const TMessClassManager stored = Stored(TMessClassManager::kHighlightFile);
    ASSERT_EQ(stored.Count(), 2);
    EXPECT_EQ(stored.GetRule(0)->action.flags, ActPrefix);
    EXPECT_EQ(stored.GetRule(0)->action.prefix, std::string(31, 'x')) << "a prefix keeps 31 characters";
    EXPECT_EQ(stored.GetRule(1)->action.flags, ActHighlight);
    // Red sits in the lowest byte: 0x10 + (0x20 << 8) + (0x30 << 16) = 0x302010.
    EXPECT_EQ(stored.GetRule(1)->action.colour, 0x302010u);
    EXPECT_FALSE(std::filesystem::exists(TMessClassManager::kNewMailFile)) << "the new-mail rules are another file";

    // Cancel announces nothing.
    WhenModal([](QWidget& window) { Click(window, IdCancel); });
    // This callback counts without looking at the file, and the total has to stay at the 1 left by
    // the first run.
    TWindowNotifier::AddWindow(&listener, Notice::UpdateHighlight, [&](const TNotice&) { ++announced; });
    EXPECT_EQ(RunRuleManager(nullptr, kHighlightRulesKind), IdCancel);
    TWindowNotifier::RemoveWindow(&listener, Notice::UpdateHighlight);
    EXPECT_EQ(announced, 1);
}

} // namespace
} // namespace quillet
