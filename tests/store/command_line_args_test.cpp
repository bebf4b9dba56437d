/*
 * Turns argument lists into TCommandLineArgs objects and checks the fields, then sends such
 * objects through the object streams and into the settings. Most cases start from Parsed, which
 * fills a fresh object, so a field that no argument names keeps its default. The stream cases
 * preset fields in the object being read, which shows whether the reader overwrites a field or
 * leaves it alone. The last case works on a scratch home and on the global IgnoreToolBarPlacement,
 * which it resets by hand between steps.
 */
#include "services/config.h"
#include "services/shell_state.h"
#include "store/command_line_args.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

TCommandLineArgs Parsed(const std::vector<std::string>& arguments)
{
    TCommandLineArgs args;
    args.Parse(arguments);
    return args;
}

TEST(CommandLineArgs, SwitchesSetTheirFlagsWhateverTheirCase)
{
    const auto args = Parsed(
        {"/C", "/s", "/E", "/MIN", "/taskbar", "/NoHighRules", "/closepending", "/rtfoff", "/tooloff", "stray", "/x"});
    EXPECT_TRUE(args.check && args.send && args.exit && args.minimized && args.taskBar && args.noHighlightRules &&
                args.closePending && args.richTextOff && args.toolBarDefaults);
    // /NoHighRules also begins with n, so matching a switch by its first letter would set
    // newMessage here. The bare word and the unknown /x are passed over.
    EXPECT_FALSE(args.newMessage);
    EXPECT_TRUE(Parsed({"/n"}).newMessage);
}

TEST(CommandLineArgs, ValuesKeepTheirCaseAndLoseQuotes)
{
    struct TCase {
        std::vector<std::string> arguments;
        std::string to, cc, bcc, subject;
    };
    // In the second row the quotes, the prefix in capitals and the trailing blank all go. In the
    // third the leading blank keeps the prefix from being recognised, so only the blank is
    // trimmed. A subject keeps its blanks. In a link's query, names match in any case, %20 becomes
    // a blank, and a further "to" joins the first address after a comma.
    const TCase cases[] = {
        {{"/NTO", "Ann@Example.org"}, "Ann@Example.org", "", "", ""},
        {{"/nto", "\"MAILTO:ann@example.org \""}, "ann@example.org", "", "", ""},
        {{"/nto", " mailto:ann@example.org"}, "mailto:ann@example.org", "", "", ""},
        {{"/ncc", "\"Bob <b@x.org>\"", "/nbcc", "c@x.org"}, "", "Bob <b@x.org>", "c@x.org", ""},
        {{"/nsubject", "\" Lunch? \""}, "", "", "", " Lunch? "},
        {{"/nto", "mailto:ann@example.org?subject=Lunch%20on%20Friday&cc=bob@x.org&BCC=c@x.org"},
         "ann@example.org",
         "bob@x.org",
         "c@x.org",
         "Lunch on Friday"},
        {{"/nto", "mailto:ann%40example.org?to=bob@x.org"}, "ann@example.org, bob@x.org", "", "", ""},
        // Only a mail link has a query.
        {{"/nto", "odd?subject=x"}, "odd?subject=x", "", "", ""},
        // The value of a switch is taken as it stands, even when it looks like a switch.
        {{"/nsubject", "/c"}, "", "", "", "/c"},
    };
    for (const auto& c : cases) {
        const auto args = Parsed(c.arguments);
        // Each row needs at least two arguments, because the second is indexed unchecked.
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
        EXPECT_TRUE(args.newMessage);
        // Matters for the last row, whose /c is the subject and must not count as the check switch
        // too.
        EXPECT_FALSE(args.check);
        EXPECT_EQ(args.to, c.to);
        EXPECT_EQ(args.cc, c.cc);
        EXPECT_EQ(args.bcc, c.bcc);
        EXPECT_EQ(args.subject, c.subject);
    }
}

TEST(CommandLineArgs, AValueSwitchStandingLastSetsNothing)
{
    for (const char* name : {"/nto", "/ncc", "/nbcc", "/nsubject"})
        EXPECT_EQ(Parsed({"/c", name}), Parsed({"/c"})) << name;
}

TEST(CommandLineArgs, RoundTripsThroughItsStream)
{
    auto args = Parsed({"/c", "/e", "/nto", "ann@example.org", "/nsubject", "Grüße", "/taskbar", "/tooloff"});
    opstream out;
    out.WriteObject(args);
    TCommandLineArgs read;
    // args was parsed without /s, so a reader that only turned flags on would leave this one set
    // and fail the comparison.
    read.send = true;
    ipstream in(out.Bytes());
    in.ReadObject(read);
    EXPECT_EQ(read, args);
}

TEST(CommandLineArgs, AnOlderVersionLeavesTheLaterFlagsAsTheyWere)
{
    // Version 2 ends after the close-pending flag.
    opstream out;
    out.BeginObject({"TCommandLineArgs", 2});
    // The explicit length is needed because the literal holds zero bytes: without it the view
    // would end after the first byte.
    out.WriteBytes(std::string_view("\1\0\0\0", 4));
    for (int i = 0; i < 4; ++i)
        out.WriteString("");
    out.WriteBytes(std::string_view("\0\0\0\7", 4));
    out.EndObject();

    TCommandLineArgs read;
    // Preset to true, since a flag reset to false could not otherwise be told from one left alone.
    read.richTextOff = true;
    read.toolBarDefaults = true;
    ipstream in(out.Bytes());
    in.ReadObject(read);
    EXPECT_TRUE(read.check);
    EXPECT_TRUE(read.closePending) << "any byte but 0 is set";
    EXPECT_TRUE(read.richTextOff);
    EXPECT_TRUE(read.toolBarDefaults);
}

TEST(CommandLineArgs, ATruncatedStreamIsAnError)
{
    opstream out;
    out.WriteObject(Parsed({"/nto", "ann@example.org"}));
    // Half the bytes leave the object begun but not ended, so the reader runs out of input midway.
    const std::string bytes(out.Bytes().substr(0, out.Bytes().size() / 2));
    TCommandLineArgs read;
    ipstream in(bytes);
    EXPECT_THROW(in.ReadObject(read), TStreamError);
}

TEST(CommandLineArgs, TheRunningInstanceWritesTheSettingsAskedFor)
{
    TScratchHome home;
    IgnoreToolBarPlacement = false;
    Parsed({"/taskbar", "/rtfoff", "/tooloff"}).ApplySettings();
    // The default passed to GetInt differs from the value expected, so a key that was not written
    // fails the check.
    EXPECT_EQ(TQuilletConfig::GetInt("Config", "UseTaskBar", 0), 1);
    EXPECT_EQ(TQuilletConfig::GetInt("Config", "ViewRTF", 1), 0);
    EXPECT_TRUE(IgnoreToolBarPlacement);
    IgnoreToolBarPlacement = false;

    TQuilletConfig::WriteInt("Config", "ViewRTF", 1);
    Parsed({"/c"}).ApplySettings();
    EXPECT_EQ(TQuilletConfig::GetInt("Config", "ViewRTF", 0), 1);
    EXPECT_FALSE(IgnoreToolBarPlacement);
}

} // namespace
} // namespace quillet
