/*
 * Exercises message templates at three levels: the expansion of macros in a text, the template
 * files with the list that loads and saves them, and a reply appended to a message table. The
 * shared setting fills the global account table with two accounts, so a macro that takes the wrong
 * account shows up as the wrong name. File tests read back what was written in a scratch home and
 * compare it byte for byte. The reply test needs a real table and so stands on the store fixture
 * instead.
 */
#include "services/config.h"
#include "store/account.h"
#include "store/quil_message.h"
#include "store/store_fixture.h"
#include "store/templates.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;

// Sorted, because a directory iterator gives its entries in no particular order and the callers
// compare whole lists. The extension has to match in upper case, so notes.txt is left out.
std::vector<std::string> TemplateFiles(const Path& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == ".TPL")
            names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

/// The current account and another, and a message from Ann that belongs to the other. Made after the data directory.
struct TTemplateSetting {
    TTemplateSetting()
    {
        // The account table is global; a fresh one keeps accounts of an earlier test out, and the
        // destructor does the same for the next test.
        GetAccountTable() = TAccountTable();
        TAccount& current = GetCurrentAccount();
        current.user.fullName = "Me Myself";
        current.user.emailAddress = "me@example.org";
        // The trailing blanks matter: the reply test expects the Reply-To header without them.
        current.user.replyTo = "replies@example.org   ";
        TAccount other("Other");
        other.user.fullName = "Other Name";
        otherId = GetAccountTable().Add(std::move(other));
        source.SetHeaderValue("From", "Ann");
        source.SetHeaderValue("Subject", "Lunch");
        source.SetAccountId(otherId);
    }
    ~TTemplateSetting() { GetAccountTable() = TAccountTable(); }

    TQuilMessage source;
    int32_t otherId = 0;
};

class TemplatesTest : public testing::Test {
protected:
    TScratchHome home_;
    TScriptedPrompter prompter_;
    // Declared after home_, so the data directory exists before the accounts are set up and
    // outlives them. The two members below read from setting_ and must stay after it.
    TTemplateSetting setting_;
    TQuilMessage& source_ = setting_.source;
    const int32_t otherId_ = setting_.otherId;
};

TEST_F(TemplatesTest, ExpandsHeaderAndTextMacros)
{
    // Header names match in either case, and an absent header gives nothing. A ${ without its
    // brace, or with a blank or line break in the name, stays as typed. $n names the account of
    // the message, not the current one, and an unknown letter such as $q comes out in upper case.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Dear ${From},", "Dear Ann,"},
        {"Re: ${subject}", "Re: Lunch"},
        {"${X-None}|", "|"},
        {"${From", "${From"},
        {"end ${", "end ${"},
        {"${Fr om} here", "${Fr om} here"},
        {"${Fr\nom}", "${Fr\nom}"},
        {"$$ and $n and $q", "$ and Other Name and Q"},
        {"cost 5$", "cost 5$"},
    };
    for (const auto& [text, expanded] : cases)
        EXPECT_EQ(ExpandTemplateText(text, source_), expanded) << text;

    TMessTemplate messTemplate;
    messTemplate.SetBody("${From}: $N");
    EXPECT_EQ(messTemplate.GetBodyFor(source_), "Ann: Other Name");
    // Without a message, ${ is no header macro: the $ is dropped as before any unknown character,
    // which leaves {From}. $N then names the current account.
    EXPECT_EQ(messTemplate.GetExpandedBody(), "{From}: Me Myself") << "for the current account, no header macros";
}

TEST_F(TemplatesTest, FilesRoundTripAndShortFilesRead)
{
    TMessTemplate written;
    written.SetDescription("  Away");
    written.SetSubject("Re: ${Subject}");
    written.SetBody("I am away.\r\nBack soon.\r\n\r\n");
    ASSERT_TRUE(written.WriteFile(home_ / "TMPL0000.TPL"));
    // The first line is the description, the second the subject, and all the rest is the body,
    // kept with its own line ends and its blank last line.
    EXPECT_EQ(ReadFile(home_ / "TMPL0000.TPL"), "  Away\r\nRe: ${Subject}\r\nI am away.\r\nBack soon.\r\n\r\n");

    // Lines may end in CRLF or in LF alone, and parts the file does not reach are empty. The last
    // case holds Windows-1252 bytes, which are expected back as UTF-8.
    const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
        {"  Away\r\nRe: ${Subject}\r\nI am away.\r\nBack soon.\r\n\r\n", "  Away", "Re: ${Subject}",
         "I am away.\r\nBack soon.\r\n\r\n"},
        {"Only one line", "Only one line", "", ""},
        {"Unix\nlines\nbody\n", "Unix", "lines", "body\n"},
        {"", "", "", ""},
        {"Caf\xe9 \x93quoted\x94\r\nna\xefve", "Café “quoted”", "naïve", ""},
    };
    for (const auto& [contents, description, subject, body] : cases) {
        TMessTemplate read;
        ASSERT_TRUE(read.ReadFile(home_.Write("x.TPL", contents)));
        EXPECT_EQ(read.GetFileName(), home_ / "x.TPL");
        EXPECT_EQ(std::tie(read.GetDescription(), read.GetSubject(), read.GetBody()),
                  std::tie(description, subject, body));
    }

    TMessTemplate missing = written;
    // A failed read still takes the new file name but leaves the contents alone.
    EXPECT_FALSE(missing.ReadFile(home_ / "none.TPL"));
    EXPECT_EQ(missing.GetFileName(), home_ / "none.TPL");
    EXPECT_EQ(missing.GetDescription(), "  Away") << "kept as it was";
}

TEST_F(TemplatesTest, ANewTemplateNeverReplacesAnother)
{
    for (int i = 0; i < 5; ++i)
        home_.Write(TemplateFileName("", i), "Template " + std::to_string(i) + "\r\n\r\n");
    home_.Write("notes.txt", "not a template");

    TMessTemplateList list;
    list.LoadAll();
    ASSERT_EQ(list.GetCount(), 5U);
    EXPECT_EQ(list.At(4).GetDescription(), "Template 4");
    // Removed from the back, so the first removal does not shift the second index. Three templates
    // remain and the new one lands at index 3.
    list.Remove(4);
    list.Remove(3);
    TMessTemplate fresh;
    fresh.SetDescription("Fresh");
    list.Add(fresh);
    list.At(0).SetBody("changed");
    ASSERT_TRUE(list.SaveAll());
    // The number follows the highest file on disk, not the count of the list. With three templates
    // left, counting would give 3 and overwrite TMPL0003.TPL, which is still there although its
    // template left the list.
    EXPECT_EQ(list.At(3).GetFileName(), home_ / "TMPL0005.TPL");

    // Another list that knew nothing of it saves its own new template.
    TMessTemplateList other;
    other.Add(fresh);
    ASSERT_TRUE(other.SaveAll());
    EXPECT_EQ(other.At(0).GetFileName(), home_ / "TMPL0006.TPL");
    EXPECT_THAT(TemplateFiles(home_.GetPath()),
                ElementsAre("TMPL0000.TPL", "TMPL0001.TPL", "TMPL0002.TPL", "TMPL0003.TPL", "TMPL0004.TPL",
                            "TMPL0005.TPL", "TMPL0006.TPL"));
    EXPECT_EQ(ReadFile(home_ / "TMPL0004.TPL"), "Template 4\r\n\r\n");
    // A loaded template is saved to its own file again; the empty body has become "changed".
    EXPECT_EQ(ReadFile(home_ / "TMPL0000.TPL"), "Template 0\r\n\r\nchanged");
}

TEST_F(TemplatesTest, AFailedSaveIsReportedAndLeavesNoFile)
{
    TMessTemplateList list;
    list.Add(TMessTemplate());
    {
        // The guard lives for the save alone; the checks below run after it is gone.
        TFullDisk full(1);
        EXPECT_FALSE(list.SaveAll());
    }
    EXPECT_FALSE(prompter_.TakeTexts().empty());
    EXPECT_TRUE(TemplateFiles(home_.GetPath()).empty());
    EXPECT_TRUE(list.At(0).GetFileName().empty()) << "still new";
}

class TemplateReplyTest : public StoreTest {
protected:
    TScriptedPrompter prompter_;
    TTemplateSetting setting_;
    TQuilMessage& source_ = setting_.source;
    // Hides the pointer of the base class, which must already point to a table when this fixture
    // is constructed.
    Data4Mess& mess_ = *StoreTest::mess_;
};

TEST_F(TemplateReplyTest, RepliesToAStoredMessage)
{
    source_.SetHeaderValue("Reply-To", "ann.replies@example.com");
    const int32_t first = mess_.AppendMessage(source_, true);
    TQuilMessage second;
    second.SetHeaderValue("From", "Bob <bob@example.com>");
    const int32_t secondRecord = mess_.AppendMessage(second, true);
    ASSERT_GT(first, 0);

    TMessTemplate messTemplate;
    messTemplate.SetSubject("Re: ${Subject}");
    messTemplate.SetBody("Thanks, ${From}.\n-- $N");
    // The table stands on another record than the one answered, so the check below can tell that
    // the position is restored.
    mess_.Go(secondRecord);
    const int32_t reply = ReplyWithTemplate(messTemplate, mess_, first);
    ASSERT_GT(reply, secondRecord);
    EXPECT_EQ(mess_.RecordNumber(), secondRecord) << "back where it stood";

    mess_.Go(reply);
    TQuilMessage stored;
    ASSERT_TRUE(mess_.ReadMessage(stored));
    EXPECT_TRUE(stored.IsOutgoing());
    EXPECT_EQ(stored.Properties().cabinetCode, kOutBoxCode) << "waits to be sent";
    EXPECT_EQ(stored.GetAccountId(), setting_.otherId);
    EXPECT_EQ(stored.GetHeaderValue("Subject"), "Re: Lunch");
    EXPECT_EQ(stored.To().GetLiteral(), "ann.replies@example.com");
    // The account id and $N follow the account of the message, while the address is the one set on
    // the current account.
    EXPECT_EQ(stored.GetHeaderValue("From"), "me@example.org");
    EXPECT_EQ(stored.GetHeaderValue("Reply-To"), "replies@example.org");
    EXPECT_EQ(stored.GetHeaderValue("X-Mailer"), TQuilletConfig::GetMailerName());
    EXPECT_THAT(stored.Body().GetBytes(), testing::StartsWith("Thanks, Ann.\n-- Other Name"));
    EXPECT_TRUE(stored.Body().IsTextPlain());

    mess_.Go(secondRecord);
    const int32_t toBob = ReplyWithTemplate(messTemplate, mess_, secondRecord);
    mess_.Go(toBob);
    ASSERT_TRUE(mess_.ReadMessage(stored));
    EXPECT_EQ(stored.To().GetLiteral(), "Bob <bob@example.com>") << "From when there is no Reply-To";

    const int32_t count = mess_.RecordCount();
    // Record numbers run from 1 to the count. One step outside at either end gives -1 and appends
    // nothing.
    for (const int32_t outside : {0, -1, count + 1})
        EXPECT_EQ(ReplyWithTemplate(messTemplate, mess_, outside), -1);
    EXPECT_EQ(mess_.RecordCount(), count);
}

} // namespace
} // namespace quillet
