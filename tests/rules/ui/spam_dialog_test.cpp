/*
 * Tests the spam settings dialog and the spam wizard against rule files in a scratch home, with a
 * scripted prompter supplying the text and answers that prompts ask for. The fixture saves a known
 * set of rules, switches the filter on and then listens for CabinetsReloaded. Prompter answers are
 * queued before the click or call that needs them, and WhenModal steps before the Run function
 * that opens the window. Results are judged by loading the rules afresh with Stored, by reading
 * raw files and by GetSpamOn.
 */
#include "rules/spam_rules.h"
#include "rules/ui/spam_dialog.h"
#include "services/notifier.h"
#include "services/ui/control_id.h"
#include "store/quil_message.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"
#include "support/ui/controls.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Returns the entries of whichever list FilterChoice has selected at the moment, so call
// ChooseList first to see another one.
std::vector<std::string> Rows(const QWidget& dialog)
{
    std::vector<std::string> rows;
    const auto& list = Find<QListWidget>(dialog, TSpamDialog::Entries);
    for (int i = 0; i < list.count(); ++i)
        rows.push_back(list.item(i)->text().toStdString());
    return rows;
}

int CurrentRow(const QWidget& dialog)
{
    return Find<QListWidget>(dialog, TSpamDialog::Entries).currentRow();
}

// The TSpamDialog constant serves directly as the combo box index, so the entries of the box have
// to stay in the order of those constants.
void ChooseList(const QWidget& dialog, int index)
{
    Find<QComboBox>(dialog, TSpamDialog::FilterChoice).setCurrentIndex(index);
}

// Starts from the widget's own palette and replaces background and text roles together; changing
// one side alone could leave dark text on a dark ground.
void MakeDark(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, QColor(0x23, 0x26, 0x29));
    palette.setColor(QPalette::Window, QColor(0x31, 0x36, 0x3b));
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, QColor(0xfc, 0xfc, 0xfc));
    palette.setColor(QPalette::Button, QColor(0x31, 0x36, 0x3b));
    widget.setPalette(palette);
}

// Starts each test with three blocked senders, one blocked subject, one allowed sender and the
// filter on. Several tests repeat these values in their checks, so a change here has to be carried
// over to them.
class SpamDialogs : public ::testing::Test {
protected:
    SpamDialogs()
    {
        TSpamRules rules;
        rules.blockSenders = {"junk.example", "spam.example", "bulk.example"};
        rules.blockSubjects.AddRule("cheap pills");
        rules.allowSenders = {"friends.example"};
        rules.Save();
        SetSpamOn(1);
        // Subscribes last, so nothing done during the setup can turn up in notices_.
        TWindowNotifier::AddWindow(&listener_, Notice::CabinetsReloaded,
                                   [this](const TNotice& notice) { notices_.push_back(notice.audience); });
    }
    // The callback holds this, so it has to be removed before the members it writes to are
    // destroyed.
    ~SpamDialogs() override { TWindowNotifier::RemoveWindow(&listener_, Notice::CabinetsReloaded); }

    // Reads the files into a new object, so edits still waiting in an open dialog don't show up in
    // it.
    static TSpamRules Stored()
    {
        TSpamRules rules;
        rules.Load();
        return rules;
    }

    // The From header has a display name and capitals, which lets the wizard tests see that only
    // the address is taken and that its capitals are kept.
    static TQuilMessage Message()
    {
        TQuilMessage message;
        message.SetHeaderValue("From", "Deals Desk <Deals.Desk@Offers.example>");
        message.SetHeaderValue("Subject", "Win a free Cruise");
        message.SetTo("me@example.org");
        return message;
    }

    // Declared first, so it is created before the other members and destroyed after them.
    TScratchHome home_;
    TScriptedPrompter prompter_;
    QObject listener_;
    std::vector<Audience> notices_;
};

TEST_F(SpamDialogs, SettingsDialogEditsTheListsAndOkStoresEverything)
{
    TSpamDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Spam Protection Settings");
    EXPECT_TRUE(Find<QCheckBox>(dialog, TSpamDialog::SpamOn).isChecked());
    EXPECT_EQ(Find<QLineEdit>(dialog, TSpamDialog::PercentCaps).text(), "80");
    EXPECT_EQ(Find<QLineEdit>(dialog, TSpamDialog::Exclamations).text(), "2");
    EXPECT_THAT(Rows(dialog), ElementsAre("junk.example", "spam.example", "bulk.example"));
    EXPECT_EQ(CurrentRow(dialog), 0);

    // Deleting row 0 makes the next entry row 0. Deleting the last row moves the selection to the
    // one before it, here from 1 to 0.
    Click(dialog, TSpamDialog::DeleteFilter);
    EXPECT_THAT(Rows(dialog), ElementsAre("spam.example", "bulk.example"));
    EXPECT_EQ(CurrentRow(dialog), 0);
    Find<QListWidget>(dialog, TSpamDialog::Entries).setCurrentRow(1);
    Click(dialog, TSpamDialog::DeleteFilter);
    EXPECT_THAT(Rows(dialog), ElementsAre("spam.example"));
    EXPECT_EQ(CurrentRow(dialog), 0);

    // The sender list takes an empty text as an entry. The subject list differs: the blanks typed
    // below add nothing.
    prompter_.WillType("");
    Click(dialog, TSpamDialog::AddFilter);
    EXPECT_THAT(Rows(dialog), ElementsAre("spam.example", ""));
    EXPECT_EQ(CurrentRow(dialog), 1);

    // The list shows the terms of a rule joined by AND, whereas ToString gives them with spaces
    // between. A quoted phrase such as "free money" counts as one term.
    ChooseList(dialog, TSpamDialog::BlockSubjects);
    EXPECT_THAT(Rows(dialog), ElementsAre("cheap AND pills"));
    prompter_.WillType("\"free money\" now");
    Click(dialog, TSpamDialog::AddFilter);
    prompter_.WillType("   ");
    Click(dialog, TSpamDialog::AddFilter);
    EXPECT_THAT(Rows(dialog), ElementsAre("cheap AND pills", "\"free money\" AND now"));
    EXPECT_EQ(CurrentRow(dialog), 1);

    auto& list = Find<QListWidget>(dialog, TSpamDialog::Entries);
    prompter_.WillType("Lottery  win");
    const QRect first = list.visualItemRect(list.item(0));
    // Adding a rule left row 1 current. The single click moves to row 0, and the double click then
    // edits that row with the queued text, whose two spaces shrink to one gap between terms.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_THAT(Rows(dialog), ElementsAre("Lottery AND win", "\"free money\" AND now"));
    // nullopt plays a dismissed prompt and leaves the entry alone, while an empty string counts as
    // an answer.
    prompter_.WillType(std::nullopt);
    Click(dialog, TSpamDialog::EditFilter);
    EXPECT_THAT(Rows(dialog), ElementsAre("Lottery AND win", "\"free money\" AND now"));

    ChooseList(dialog, TSpamDialog::AllowSubjects);
    EXPECT_THAT(Rows(dialog), IsEmpty());
    EXPECT_FALSE(Find<QPushButton>(dialog, TSpamDialog::EditFilter).isEnabled());
    EXPECT_FALSE(Find<QPushButton>(dialog, TSpamDialog::DeleteFilter).isEnabled());
    ChooseList(dialog, TSpamDialog::AllowSenders);
    EXPECT_THAT(Rows(dialog), ElementsAre("friends.example"));
    prompter_.WillType("pal@other.example");
    Click(dialog, TSpamDialog::EditFilter);

    // Numbers are read from the leading digits: "abc" gives 0, "95x" gives 95, and "99999999" is
    // held at 32767, the largest signed 16-bit value. The typing comes before the click on SpamOn
    // because that click disables the fields, yet OK still stores what they hold.
    Retype(dialog, TSpamDialog::PercentCaps, "abc");
    Retype(dialog, TSpamDialog::PercentDigit, "95x");
    Retype(dialog, TSpamDialog::Exclamations, "99999999");
    Click(dialog, TSpamDialog::SpamOn);
    for (const int id :
         {TSpamDialog::PercentCaps, TSpamDialog::PercentDigit, TSpamDialog::Exclamations, TSpamDialog::FilterChoice,
          TSpamDialog::Entries, TSpamDialog::AddFilter, TSpamDialog::EditFilter, TSpamDialog::DeleteFilter})
        EXPECT_FALSE(FindControl(dialog, id)->isEnabled()) << id;
    Click(dialog, IdOk);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(GetSpamOn(), 0);
    const TSpamRules stored = Stored();
    EXPECT_EQ(stored.percentCaps, 0);
    EXPECT_EQ(stored.percentDigit, 95);
    EXPECT_EQ(stored.exclamations, 32767);
    EXPECT_THAT(stored.blockSenders, ElementsAre("spam.example"));
    ASSERT_EQ(stored.blockSubjects.size(), 2u);
    EXPECT_EQ(stored.blockSubjects[0].ToString(), "Lottery win");
    EXPECT_EQ(stored.blockSubjects[1].ToString(), "\"free money\" now");
    EXPECT_THAT(stored.allowSenders, ElementsAre("pal@other.example"));
    // After the first line there is one entry per line, ended by CRLF. The empty line is the blank
    // sender added above; it is in the file, but Load leaves it out, as the check of blockSenders
    // shows.
    EXPECT_EQ(ReadFile("spam_isa.dat"), "1\r\nspam.example\r\n\r\n");
}

TEST_F(SpamDialogs, SubjectRuleEditedToNothingIsDroppedWhenReadAgain)
{
    TSpamDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ChooseList(dialog, TSpamDialog::BlockSubjects);
    // Editing a rule to blanks keeps its row with an empty text, though adding blanks makes no
    // row. It is saved as an empty line, so the rule disappears on the next Load and not at the
    // edit.
    prompter_.WillType("  ");
    Click(dialog, TSpamDialog::EditFilter);
    EXPECT_THAT(Rows(dialog), ElementsAre(""));
    Click(dialog, IdOk);
    EXPECT_EQ(ReadFile("spam_iss.dat"), "1\r\n\r\n");
    EXPECT_THAT(Stored().blockSubjects, IsEmpty());
}

TEST_F(SpamDialogs, CancelDropsTheChanges)
{
    const std::string before = ReadFile("spam_isa.dat");
    TSpamDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Makes one change of each kind, a list entry, a number and the switch, since all three have
    // to wait for OK.
    Click(dialog, TSpamDialog::DeleteFilter);
    Retype(dialog, TSpamDialog::PercentCaps, "50");
    Click(dialog, TSpamDialog::SpamOn);
    Click(dialog, IdCancel);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(GetSpamOn(), 1);
    EXPECT_EQ(ReadFile("spam_isa.dat"), before);
    EXPECT_EQ(Stored().percentCaps, 80);
}

TEST_F(SpamDialogs, FailedSaveKeepsTheDialogOpen)
{
    TSpamDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Click(dialog, TSpamDialog::DeleteFilter);
    Retype(dialog, TSpamDialog::PercentCaps, "60");
    Click(dialog, TSpamDialog::SpamOn);
    // Clears earlier texts, so whatever the prompter holds after the failed save was shown by that
    // save.
    prompter_.TakeTexts();
    {
        TFullDisk full;
        Click(dialog, IdOk);
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_THAT(prompter_.TakeTexts(), testing::Not(IsEmpty()));
    // The failed attempt leaves the files and the switch as they were, while the dialog keeps the
    // edits. The second OK therefore stores them without any retyping.
    EXPECT_THAT(Stored().blockSenders, ElementsAre("junk.example", "spam.example", "bulk.example"));
    EXPECT_EQ(Stored().percentCaps, 80);
    EXPECT_EQ(GetSpamOn(), 1);
    Click(dialog, IdOk);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_THAT(Stored().blockSenders, ElementsAre("spam.example", "bulk.example"));
    EXPECT_EQ(Stored().percentCaps, 60);
    EXPECT_EQ(GetSpamOn(), 0);
}

TEST_F(SpamDialogs, RunningTheDialogAnnouncesAChangedSwitch)
{
    // Confirming without a change sends no notice. The second run flips the switch and sends
    // exactly one, addressed to Cabinets.
    WhenModal([](QWidget& dialog) { Click(dialog, IdOk); });
    EXPECT_EQ(RunSpamDialog(nullptr), IdOk);
    EXPECT_THAT(notices_, IsEmpty());
    WhenModal([](QWidget& dialog) {
        Click(dialog, TSpamDialog::SpamOn);
        Click(dialog, IdOk);
    });
    EXPECT_EQ(RunSpamDialog(nullptr), IdOk);
    EXPECT_EQ(GetSpamOn(), 0);
    EXPECT_THAT(notices_, ElementsAre(Audience::Cabinets));
}

TEST_F(SpamDialogs, WizardFromAMessageAddsItsSubjectAsARule)
{
    WhenModal([](QWidget& wizard) {
        EXPECT_EQ(wizard.windowTitle(), "Spam Wizard");
        EXPECT_TRUE(Find<QRadioButton>(wizard, TSpamWizardDialog::Filter).isChecked());
        EXPECT_TRUE(Find<QRadioButton>(wizard, TSpamWizardDialog::ByAddress).isChecked());
        // These refer to the live widgets, so the checks after later clicks see the new texts.
        const auto& label = Find<QLabel>(wizard, TSpamWizardDialog::Label);
        const auto& text = Find<QLineEdit>(wizard, TSpamWizardDialog::Text);
        EXPECT_EQ(label.text(), "Filter messages from:");
        EXPECT_EQ(text.text(), "Deals.Desk@Offers.example");
        // The two choices are independent: whether to filter, and whether by address or by
        // subject. Together they give four captions, and changing one choice keeps the other.
        Click(wizard, TSpamWizardDialog::DoNotFilter);
        EXPECT_EQ(label.text(), "Do not filter messages from:");
        Click(wizard, TSpamWizardDialog::BySubject);
        EXPECT_EQ(label.text(), "Do not filter subjects containing:");
        EXPECT_EQ(text.text(), "Win a free Cruise");
        Click(wizard, TSpamWizardDialog::Filter);
        EXPECT_EQ(label.text(), "Filter subjects containing:");

        Retype(wizard, TSpamWizardDialog::Text, "");
        EXPECT_FALSE(FindControl(wizard, IdOk)->isEnabled());
        // OK is disabled while the text is empty, so this click does nothing and the wizard stays
        // open.
        Click(wizard, IdOk);
        EXPECT_TRUE(wizard.isVisible());
        // BySubject is already checked, so nothing toggles here. The click itself has to put the
        // subject of the message back, which makes OK usable again.
        Click(wizard, TSpamWizardDialog::BySubject);
        EXPECT_TRUE(FindControl(wizard, IdOk)->isEnabled());
        Click(wizard, IdOk);
    });
    EXPECT_EQ(RunSpamWizardForMessage(nullptr, Message()), IdOk);
    const TSpamRules stored = Stored();
    ASSERT_EQ(stored.blockSubjects.size(), 2u);
    EXPECT_EQ(stored.blockSubjects[1].ToString(), "Win a free Cruise");
    TQuilMessage other = Message();
    other.SetHeaderValue("From", "friend@example.org");
    // The rule needs all its words, in whatever order, case or punctuation. This subject has win,
    // a, free and cruise; the next one lacks win and a.
    other.SetHeaderValue("Subject", "Re: cruise, free! win a trip");
    EXPECT_TRUE(stored.IsSpam(other));
    other.SetHeaderValue("Subject", "Re: free cruise");
    EXPECT_FALSE(stored.IsSpam(other));
}

TEST_F(SpamDialogs, WizardAddsAddressesToEitherList)
{
    // The same address goes to the block list first and then to the allow list. Being in one
    // doesn't keep it out of the other.
    for (const bool filter : {true, false}) {
        WhenModal([filter](QWidget& wizard) {
            if (!filter)
                Click(wizard, TSpamWizardDialog::DoNotFilter);
            Click(wizard, IdOk);
        });
        EXPECT_EQ(RunSpamWizardForMessage(nullptr, Message()), IdOk);
    }
    // Without a message the text starts empty, so OK is off. The address typed here is cancelled
    // and must appear in neither list.
    WhenModal([](QWidget& wizard) {
        EXPECT_FALSE(FindControl(wizard, IdOk)->isEnabled());
        QTest::keyClicks(&Find<QLineEdit>(wizard, TSpamWizardDialog::Text), "typed.example");
        Click(wizard, IdCancel);
    });
    EXPECT_EQ(RunSpamWizard(nullptr), IdCancel);
    const TSpamRules stored = Stored();
    EXPECT_THAT(stored.blockSenders,
                ElementsAre("junk.example", "spam.example", "bulk.example", "Deals.Desk@Offers.example"));
    EXPECT_THAT(stored.allowSenders, ElementsAre("friends.example", "Deals.Desk@Offers.example"));
}

TEST_F(SpamDialogs, WizardAsksToTurnTheFilterOnFirst)
{
    SetSpamOn(0);
    QWidget window;
    // No WhenModal step is needed: after the answer No the call returns IdCancel without opening
    // the wizard. Setting the switch directly above sends no notice either, as the empty notices_
    // shows.
    prompter_.WillAnswer(Answer::No);
    EXPECT_EQ(RunSpamWizard(&window), IdCancel);
    EXPECT_EQ(GetSpamOn(), 0);
    ASSERT_EQ(prompter_.Prompts().size(), 1u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "The Spam Sentry is turned off\r\nDo you wish it to be turned on ?");
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Spam Wizard");
    EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::YesNo);
    EXPECT_THAT(notices_, IsEmpty());

    prompter_.WillAnswer(Answer::Yes);
    // Yes takes effect at once. Cancelling the wizard afterwards doesn't switch the filter off
    // again, and it adds no sender.
    WhenModal([](QWidget& wizard) { Click(wizard, IdCancel); });
    EXPECT_EQ(RunSpamWizardForMessage(&window, Message()), IdCancel);
    EXPECT_EQ(GetSpamOn(), 1);
    EXPECT_THAT(notices_, ElementsAre(Audience::Cabinets));
    EXPECT_THAT(Stored().blockSenders, ElementsAre("junk.example", "spam.example", "bulk.example"));

    SetSpamOn(0);
    // With a null window the result is true and no question is asked, so the count of prompts
    // stays at 2.
    EXPECT_TRUE(EnsureSpamFilterOn(nullptr));
    EXPECT_EQ(prompter_.Prompts().size(), 2u);
}

TEST_F(SpamDialogs, LookRightInLightAndDark)
{
    for (const bool dark : {false, true}) {
        TSpamDialog dialog;
        TSpamWizardDialog wizard(nullptr, "deals@offers.example", "Win a free cruise");
        // The casts give the list a single element type, because the two dialogs are of different
        // classes.
        for (QWidget* window : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&wizard)}) {
            // The palette is set before show(), so the window is dark from its first painting.
            // Both dialogs are built anew in each pass, which keeps dark colours out of the light
            // one.
            if (dark)
                MakeDark(*window);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        ChooseList(dialog, TSpamDialog::BlockSubjects);
        Snapshot(dialog, dark ? "spam_dialog_dark" : "spam_dialog");
        Snapshot(wizard, dark ? "spam_wizard_dark" : "spam_wizard");
        // Below the width of its size hint the layout would lack the room its controls ask for.
        EXPECT_GE(dialog.width(), dialog.sizeHint().width());
        EXPECT_EQ(Find<QLabel>(wizard, TSpamWizardDialog::Label).text(), "Filter messages from:");
    }
}

} // namespace
} // namespace quillet
