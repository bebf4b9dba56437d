/*
 * Loads the spell module and calls its exported C functions, while scripts answer the dialog it
 * would show. The fixture opens a session for each test; the test then opens a dictionary and
 * checks a text, with a list of the words that the dialog should stop at and the answer to each.
 * Events raised during a check go through RecordEvent into the global list seen, so that list must
 * be cleared between two checks in one test.
 */
#include "platform/module.h"
#include "richtext/ui/spell_dialog_script.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

#include <cstring>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing_spell::TDialogScript;
using testing_spell::TStep;

/// The checker's entries, called as a host would.
struct TChecker {
    // Must stay the first member: the function pointers below are looked up in it as they are
    // initialised, in the order of declaration. Each type must match the module's function
    // exactly, since it is found by its name alone.
    TModule module{"spell"};
    int (*init)() = module.Entry<int()>("VSInit");
    void (*shutdown)(int) = module.Entry<void(int)>("VSShutdown");
    int (*checkBuffer)(int, const char*, size_t) = module.Entry<int(int, const char*, size_t)>("VSCheckTextBuffer");
    void (*setEvents)(int, int (*)(int, int, int, int),
                      int) = module.Entry<void(int, int (*)(int, int, int, int), int)>("VSSetEventFunction");
    int (*openStandard)(int, const char*, int) = module.Entry<int(int, const char*, int)>("VSOpenStandard");
    int (*openCustom)(int, const char*, int) = module.Entry<int(int, const char*, int)>("VSOpenCustom");
    int64_t (*offset)(int) = module.Entry<int64_t(int)>("VSGetWordOffset");
    const char* (*word)(int) = module.Entry<const char*(int)>("VSGetMisspelledWord");
    const char* (*line)(int) = module.Entry<const char*(int)>("VSGetCurrentLine");
    void (*options)(int, int) = module.Entry<void(int, int)>("VSEnableSpellOptions");
    void (*eventMask)(int, int) = module.Entry<void(int, int)>("VSEnableEventOptions");
};

/// What the event function saw: each event with the word's offset, word and line.
struct TSeen {
    int event;
    int64_t offset;
    std::string word, line;
    bool operator==(const TSeen&) const = default;
    // Found by GoogleTest through the argument's type, so a failed match prints words and offsets
    // instead of raw bytes.
    friend void PrintTo(const TSeen& seen, std::ostream* out)
    {
        *out << "event " << seen.event << " at " << seen.offset << ": " << seen.word << " in " << seen.line;
    }
};
// Global, because the module takes a plain function pointer, which cannot carry a reference to the
// fixture.
std::vector<TSeen> seen;
TChecker* checker = nullptr;

// Asks for offset, word and line while the event is going on, when they describe the current word,
// and copies them into strings. It hands back the default answer, so recording does not alter the
// check.
int RecordEvent(int handle, int, int defaultAnswer, int event)
{
    seen.push_back({event, checker->offset(handle), checker->word(handle), checker->line(handle)});
    return defaultAnswer;
}

class SpellModuleTest : public testing::Test {
protected:
    SpellModuleTest() { checker = &entries; }
    ~SpellModuleTest() override
    {
        // Runs while entries still exists, so the session is closed before the module is let go.
        entries.shutdown(handle);
        seen.clear();
    }

    int Check(std::string_view text, std::vector<TStep> steps)
    {
        // The script needs a name so that it lives until the check has returned; the answers are
        // given during that call.
        TDialogScript script(std::move(steps));
        return entries.checkBuffer(handle, text.data(), text.size());
    }

    TScratchHome home;
    TScriptedPrompter prompter;
    TChecker entries;
    // Comes after entries, since it calls through them.
    int handle = entries.init();
};

TEST_F(SpellModuleTest, OptionsSkipWordsWithDigitsOrCapitalsAndOffsetsCountBytes)
{
    ASSERT_NE(handle, 0);
    ASSERT_EQ(entries.openStandard(handle, "american.vtd", 0), 0);
    entries.setEvents(handle, RecordEvent, 1);
    // The dash takes three bytes in UTF-8, so NASAX starts at byte 9 (4 + 1 + 3 + 1), abc1x at 15
    // after the line break, and wrongg at 21. Counted in characters, wrongg would be at 19.
    const std::string text = "Nice — NASAX\nabc1x wrongg";
    entries.options(handle, 36);
    EXPECT_EQ(Check(text, {{"wrongg", "ignore"}}), 0);
    EXPECT_THAT(seen, ElementsAre(TSeen{0, 21, "wrongg", "abc1x wrongg"}));

    seen.clear();
    entries.options(handle, 0);
    Check(text, {{"NASAX", "ignore"}, {"abc1x", "ignore"}, {"wrongg", "ignore"}});
    EXPECT_THAT(seen, ElementsAre(TSeen{0, 9, "NASAX", "Nice — NASAX"}, TSeen{0, 15, "abc1x", "abc1x wrongg"},
                                  TSeen{0, 21, "wrongg", "abc1x wrongg"}));
}

TEST_F(SpellModuleTest, AHostThatDoesNotReplaceKeepsTheOffsetsOfTheTextAsItWas)
{
    ASSERT_EQ(entries.openStandard(handle, "american", 0), 0);
    entries.setEvents(handle, RecordEvent, 1);
    // The first answer raises event 0 for the mistake and event 3 for its replacement. "The very"
    // is five bytes longer than "Teh", but the text in the host's buffer stays as it was, so the
    // second mistake is still at 12 and not at 17.
    Check("Teh cat and teh dog", {{"Teh", "replace", "The very"}, {"teh", "ignore"}});
    EXPECT_THAT(seen, ElementsAre(TSeen{0, 0, "Teh", "Teh cat and teh dog"}, TSeen{3, 0, "Teh", "Teh cat and teh dog"},
                                  TSeen{0, 12, "teh", "Teh cat and teh dog"}));

    // Events left out of the mask do not reach the host.
    seen.clear();
    // Leaves event 3 alone in the mask; an ignored word raises event 0, which is now held back.
    entries.eventMask(handle, 1 << 3);
    Check("Teh", {{"Teh", "ignore"}});
    EXPECT_TRUE(seen.empty());
}

TEST_F(SpellModuleTest, ApostrophesHyphensAndNumbersMakeNoFalseMistakes)
{
    ASSERT_EQ(entries.openStandard(handle, "american", 0), 0);
    entries.options(handle, 36);
    for (const char* text : {"I don’t think we can't", "'quoted' words", "a well-known name", "10 items cost 5.50",
                             "Ask the FBI\n\nand NATO", "(parentheses) and [brackets]."})
        EXPECT_EQ(Check(text, {}), 0) << text;
}

TEST_F(SpellModuleTest, ADictionaryInLatin1ChecksAndSuggestsInUtf8)
{
    MakeDirectory(home / "dictionaries");
    // The byte e9 is é in Latin-1, so the files are not valid UTF-8, while the checked text is.
    // The module has to convert words on the way in and suggestions on the way out.
    home.Write("dictionaries/fr_TEST.aff", "SET ISO8859-1\nTRY eaiu\xe9\xe8\n");
    home.Write("dictionaries/fr_TEST.dic", "2\ncaf\xe9\nth\xe9\n");
    ASSERT_EQ(entries.openStandard(handle, "fr_TEST.vtd", 0), 0);
    TDialogScript script({{"cafè", "ignore"}, {"thx", "ignore"}});
    const std::string text = "café cafè thé thx";
    entries.checkBuffer(handle, text.data(), text.size());
    ASSERT_EQ(script.suggestions.size(), 2U);
    EXPECT_THAT(script.suggestions[0], testing::Contains("café"));
}

TEST_F(SpellModuleTest, TheDialogShowsTheWordWhereItStandsInAShortPartOfItsLine)
{
    ASSERT_EQ(entries.openStandard(handle, "american", 0), 0);
    std::string padding;
    // Forty times nine bytes make 360 on either side, far more than the dialog should show, so the
    // context must be cut at both ends.
    for (int i = 0; i < 40; ++i)
        padding += "and more ";
    const std::string text = padding + "wrongg or wrongg " + padding;
    TDialogScript script({{"wrongg", "ignore"}, {"wrongg", "ignore"}});
    entries.checkBuffer(handle, text.data(), text.size());
    ASSERT_EQ(script.contexts.size(), 2U);
    EXPECT_THAT(script.contexts[0], testing::StartsWith("\u2026"));
    EXPECT_THAT(script.contexts[0], testing::EndsWith("\u2026"));
    EXPECT_THAT(script.contexts[0], testing::HasSubstr("more <b>wrongg</b> or wrongg and"));
    // The same word stands twice in the line; the mark has to move to the second place and not
    // rest on the first match.
    EXPECT_THAT(script.contexts[1], testing::HasSubstr("more wrongg or <b>wrongg</b> and"));
    EXPECT_LT(script.contexts[1].size(), 200U);
}

TEST_F(SpellModuleTest, AnUnreadableWordListIsReportedAndNeverWrittenOver)
{
    ASSERT_EQ(entries.openStandard(handle, "american", 0), 0);
    // A directory in place of the word list exists but cannot be read as a file, so opening it
    // must fail.
    MakeDirectory(home / "words");
    EXPECT_NE(entries.openCustom(handle, "words", 0), 0);
    // Takes away what the failed opening showed, so that the texts read below come from adding the
    // word.
    prompter.TakeTexts();
    Check("Qwzx", {{"Qwzx", "add"}});
    const std::vector<std::string> texts = prompter.TakeTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_THAT(texts[0], testing::HasSubstr("not written over"));
    EXPECT_TRUE(std::filesystem::is_directory(home / "words"));
}

TEST_F(SpellModuleTest, ADictionaryNameCannotReachOutsideTheDictionaryDirectories)
{
    // A complete dictionary outside the dictionaries directory: "../evil" from there would reach
    // it, so the refusal must come from the name and not from a missing file.
    home.Write("evil.aff", "SET UTF-8\n");
    home.Write("evil.dic", "1\nevil\n");
    for (const char* name : {"../evil", "/etc/passwd", "./evil"})
        EXPECT_NE(entries.openStandard(handle, name, 0), 0) << name;
}

} // namespace
} // namespace quillet
