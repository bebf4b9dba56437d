/*
 * Runs the spelling check on a text control while a script answers its dialog, then compares the
 * corrected text, the private word list on disk and the messages shown. Check sets up the
 * TDialogScript before CheckSpelling, because the check works through the dialog before it
 * returns. The word list lives in a scratch home, and the prompter collects messages that would
 * otherwise need an answer.
 */
#include "platform/file.h"
#include "richtext/ui/spell_check.h"
#include "richtext/ui/spell_dialog_script.h"
#include "richtext/ui/tx_control.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QLabel>
#include <QPalette>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing_spell::TDialogScript;
using testing_spell::TStep;

constexpr std::string_view kCustom = "private.dic";
constexpr std::string_view kAmerican = "american";
constexpr std::string_view kComplete = "The spelling check is complete.";

// A small dictionary in another script, as the data directory's own.
constexpr std::string_view kCyrillicAff = "SET UTF-8\nTRY оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё\n";
// A Hunspell word list starts with the number of its words, then has one word to a line.
constexpr std::string_view kCyrillicDic = "4\nпривет\nмир\nи\nслово\n";

class SpellCheckTest : public testing::Test {
protected:
    SpellCheckTest()
    {
        control.resize(480, 240);
        control.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&control));
    }

    void SetUp() override
    {
        try {
            // A module that cannot be loaded throws; FAIL in SetUp reports the reason and keeps
            // the test body from running.
            TModule("spell").Entry<void>("VSInit");
        } catch (const TModuleError& error) {
            FAIL() << error.what();
        }
    }

    void Check(std::vector<TStep> steps, std::string_view standard = kAmerican)
    {
        TDialogScript script(std::move(steps));
        control.CheckSpelling(std::string(kCustom), std::string(standard));
    }

    std::string CustomWords() const { return ReadFileIfExists(home / kCustom).value_or(""); }

    // Declared first, so the scratch home exists before the control is made and is removed after
    // it is gone.
    TScratchHome home;
    TScriptedPrompter prompter;
    TTX control;
};

TEST_F(SpellCheckTest, ReplacementsOfEveryLengthLandOnTheirWordsAndAnAddedWordIsKeptOnDisk)
{
    control.SetText("Yesterday teh quik brwn fox met teh dgo of Quillett, sooo teh end came zzyzx zzyzx.\n");
    // One replaceAll step covers all three "teh", and one ignoreAll both "zzyzx". Each "the very"
    // is five characters longer than the word it replaces and "so" is two shorter than "sooo", so
    // later words land correctly only if their positions are shifted along.
    Check({{"teh", "replaceAll", "the very"},
           {"quik", "replace", "quickly"},
           {"brwn", "replace", "", "brown"},
           {"dgo", "replace", "", "dog"},
           {"Quillett", "add"},
           {"sooo", "replace", "so"},
           {"zzyzx", "ignoreAll"}});
    EXPECT_EQ(control.GetText(), "Yesterday the very quickly brown fox met the very dog of Quillett, so the very end "
                                 "came zzyzx zzyzx.\n");
    EXPECT_EQ(CustomWords(), "Quillett\n");
    EXPECT_THAT(prompter.TakeTexts(), ElementsAre(kComplete));

    // The added word is accepted by the next check; the ignored one only within its own.
    control.SetText("Quillett and zzyzx.");
    Check({{"zzyzx", "ignore"}});
    EXPECT_EQ(control.GetText(), "Quillett and zzyzx.");
}

TEST_F(SpellCheckTest, WordsInAnotherScriptAreCheckedAndReplacedWithoutSplittingACharacter)
{
    MakeDirectory(home / "dictionaries");
    home.Write("dictionaries/ru_TEST.aff", kCyrillicAff);
    home.Write("dictionaries/ru_TEST.dic", kCyrillicDic);
    // The emoji takes four bytes in UTF-8 and two units in Qt's strings, a Cyrillic letter two
    // bytes and one unit. Offsets confused between the two would cut a character or hit the wrong
    // place.
    control.SetText("😀 Привет мирр, ёжик и слово; мирр и ёжик.");
    Check({{"мирр", "replaceAll", "мир"}, {"ёжик", "add"}}, "ru_TEST");
    EXPECT_EQ(control.GetText(), "😀 Привет мир, ёжик и слово; мир и ёжик.");
    EXPECT_EQ(CustomWords(), "ёжик\n");
}

TEST_F(SpellCheckTest, ASelectionIsCheckedAloneAndAnObjectInItDoesNotShiftTheWords)
{
    control.SetText("Teh first. Teh second, teh third.");
    // The object takes position 11, so the second "Teh" starts at 12. GetText leaves the object
    // out; the raw text below shows that it is still there. The first "Teh" lies before the
    // selection and stays.
    control.InsertObjectWindow(new QLabel("attachment"), 11, 0);
    control.SetSelection(4, -1);
    Check({{"Teh", "replace", "Then"}, {"teh", "replace", "thee"}});
    EXPECT_EQ(control.GetText(), "Teh first. Then second, thee third.");
    EXPECT_EQ(control.document()->toRawText().count(QChar::ObjectReplacementCharacter), 1);
}

TEST_F(SpellCheckTest, AMissingDictionaryIsExplainedAndAnEmptyTextIsNotChecked)
{
    control.SetText("Some wordz.");
    Check({}, "klingon");
    EXPECT_THAT(prompter.TakeTexts(), ElementsAre(HasSubstr("\"klingon\" cannot be found")));
    EXPECT_EQ(control.GetText(), "Some wordz.");

    control.SetText("");
    // An empty text gives no message at all, not even the one for a complete check.
    Check({});
    EXPECT_THAT(prompter.TakeTexts(), testing::IsEmpty());
}

TEST_F(SpellCheckTest, ClosingTheDialogEndsTheCheckWhereItStands)
{
    control.SetText("Wrongg and badd, and more worse.");
    // The replacement made before closing stays, the word in question remains selected, and the
    // completion message does not appear.
    Check({{"Wrongg", "replace", "Right"}, {"badd", "close"}});
    EXPECT_EQ(control.GetText(), "Right and badd, and more worse.");
    EXPECT_EQ(control.GetSelString(), "badd");
    EXPECT_THAT(prompter.TakeTexts(), testing::IsEmpty());
}

TEST_F(SpellCheckTest, AWordListThatCannotBeWrittenIsReportedAndLeftAsItWas)
{
    home.Write(Path(kCustom), "older\n");
    control.SetText("Wordd one, Wordd two.");
    {
        // Writing fails only within this block, so the list is read back under normal conditions.
        // One step answers for both "Wordd", so the word is accepted for the rest of the check
        // although it was not stored.
        TFullDisk full;
        Check({{"Wordd", "add"}});
    }
    EXPECT_EQ(CustomWords(), "older\n");
    const std::vector<std::string> texts = prompter.TakeTexts();
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_THAT(texts[0], HasSubstr(std::string(kCustom)));
    EXPECT_EQ(texts[1], kComplete);
}

TEST_F(SpellCheckTest, TheDialogLooksRightInLightAndDark)
{
    control.SetText("A mispelled word in a line of text that goes on for a while.");
    // The palette belongs to the whole application and is restored after the loop.
    const QPalette original = QApplication::palette();
    for (const char* scheme : {"light", "dark"}) {
        QPalette palette = original;
        if (std::string_view(scheme) == "dark") {
            palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
            palette.setColor(QPalette::WindowText, Qt::white);
            palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
            palette.setColor(QPalette::Text, Qt::white);
            palette.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
            palette.setColor(QPalette::ButtonText, Qt::white);
        }
        QApplication::setPalette(palette);
        // The round before leaves "mispelled" selected, and a selection would be checked alone, so
        // it is cleared first.
        control.SetSelection(0, 0);
        // Shows that the callback ran; without it, a dialog that never opened would skip the
        // checks inside unnoticed.
        bool shown = false;
        WhenModal([&](QWidget& dialog) {
            shown = true;
            Snapshot(dialog, std::string("spell_dialog_") + scheme);
            EXPECT_EQ(dialog.palette().color(QPalette::Window), palette.color(QPalette::Window));
            QTest::mouseClick(dialog.findChild<QPushButton*>("ignore"), Qt::LeftButton);
        });
        control.CheckSpelling(std::string(kCustom), std::string(kAmerican));
        EXPECT_TRUE(shown);
        EXPECT_EQ(control.GetSelString(), "mispelled");
    }
    QApplication::setPalette(original);
}

TEST(SpellDictionaryName, BlanksAreTrimmedAndNothingMeansAmerican)
{
    // A name of blanks alone falls back to the default, which carries an extension; a given name
    // is just trimmed.
    EXPECT_EQ(EditorDictionaryName("  "), "american.vtd");
    EXPECT_EQ(EditorDictionaryName(" american "), "american");
    EXPECT_EQ(EditorDictionaryName("de_DE"), "de_DE");
}

} // namespace
} // namespace quillet
