/*
 * Feeds card texts to TVCard, from a string or a stream, and checks the properties that come out.
 * The cases go from finding the start of a card, through splitting lines and parameters, to
 * reading several cards from one stream. The last test uses input that is no card at all, or far
 * too long, where reading must still end.
 */
#include "addrbook/vcard.h"

#include <gmock/gmock.h>

#include <sstream>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Writes a parameter without a value as its name alone, so "LANG=" and "LANG" look the same in the
// expected lists.
std::vector<std::string> ParamTexts(const TVCard::TProp& prop)
{
    std::vector<std::string> texts;
    for (const TVCard::TParam& param : prop.params)
        texts.push_back(param.value.empty() ? param.name : param.name + "=" + param.value);
    return texts;
}

TEST(VCard, FindsTheStartOfACard)
{
    struct Case {
        const char* text;
        bool found;
    };
    // Lines before the card's start are skipped, so a card inside a calendar is found while a
    // calendar alone is not. Case and blanks around the colon do not matter, and a missing END is
    // accepted.
    for (const Case& c :
         {Case{"begin:\tvcard\nfn:A\n", true}, Case{"BEGIN:VCARD\nFN:A\nEND:VCARD\n", true},
          Case{"  Begin : VCard \r\nFN:A\r\n", true}, Case{"BEGIN:VCALENDAR\nFN:A\n", false},
          Case{"BEGIN:VCALENDAR\nBEGIN:VCARD\nFN:A\n", true}, Case{"FN:A\nno card here", false}, Case{"", false}}) {
        TVCard card;
        EXPECT_EQ(card.ReadFromString(c.text), c.found) << c.text;
        EXPECT_EQ(card.GetValue("fn"), c.found ? "A" : "") << c.text;
    }
}

TEST(VCard, ReadsPropertiesParametersAndValues)
{
    struct Case {
        const char* line;
        const char* name;
        std::vector<std::string> params;
        const char* value;
    };
    // Names come out in capitals, without a group prefix such as "item1.", while values keep their
    // case. Empty parameters and those without a name are dropped. A backslash does not protect a
    // separator here: "X=a\;b" splits into "X=a" and "B", and the backslash is gone.
    const std::vector<Case> cases = {
        {"TEL;WORK;FAX:123", "TEL", {"WORK", "FAX"}, "123"},
        {"N;CHARSET=ISO-8859-1:Doe;John", "N", {"CHARSET=ISO-8859-1"}, "Doe;John"},
        {"item1.EMAIL;PREF:x@example.org", "EMAIL", {"PREF"}, "x@example.org"},
        {"TEL;;WORK:1", "TEL", {"WORK"}, "1"},
        {"tel;type=work voice;pref:2", "TEL", {"TYPE=work", "PREF"}, "2"},
        {"NOTE;X=a\\;b:v", "NOTE", {"X=a", "B"}, "v"},
        {"NOTE;X=end\\:v", "NOTE", {"X=end"}, "v"},
        {"  label  :  Main St. \\n 4  ", "LABEL", {}, "Main St. \\n 4"},
        {"NOTE:=3D=0Aquoted", "NOTE", {}, "=3D=0Aquoted"},
        {"PHOTO", "PHOTO", {}, ""},
        {"TITLE;=x;LANG=:Boss", "TITLE", {"LANG"}, "Boss"},
    };
    for (const Case& c : cases) {
        const TVCard card(std::string("BEGIN:VCARD\n") + c.line + "\nEND:VCARD\n");
        // BEGIN and END are not counted as properties. The assertion also guards the call to
        // front() below.
        ASSERT_EQ(card.Properties().size(), 1u) << c.line;
        const TVCard::TProp& prop = card.Properties().front();
        EXPECT_EQ(prop.name, c.name) << c.line;
        EXPECT_EQ(ParamTexts(prop), c.params) << c.line;
        EXPECT_EQ(prop.value, c.value) << c.line;
    }
}

TEST(VCard, TakesEscapedCharactersOfParameterValues)
{
    TVCard::TProp prop(" adr ");
    EXPECT_EQ(prop.name, "ADR");
    // Called directly, ParseParam does honour the backslash: "\," becomes "," and "\\" becomes
    // "\", and the value ends at the first bare semicolon, so " rest" is left out. A lone
    // backslash at the end is dropped.
    EXPECT_TRUE(prop.ParseParam("label = a\\,b\\\\c; rest"));
    EXPECT_TRUE(prop.ParseParam("Trailing=x\\"));
    // A parameter without a name is refused and leaves the list unchanged.
    EXPECT_FALSE(prop.ParseParam(" =value"));
    EXPECT_THAT(ParamTexts(prop), ElementsAre("LABEL= a,b\\c", "TRAILING=x"));
    EXPECT_EQ(prop.GetParamValue("Label"), " a,b\\c") << "values are not trimmed";
}

TEST(VCard, UnfoldsContinuationLinesAndLooksUpWithoutCase)
{
    const TVCard card("BEGIN:VCARD\r\nnote:first\r\n second\r\n\tthird\r\nTEL;Work;FAX:5\r\nTEL:6\r\nEnd:vCard\r\n"
                      "FN:after the end\r\n");
    // A line that starts with a blank or a tab continues the one before. The break and that
    // character together become a single space, even for the tab.
    EXPECT_EQ(card.GetValue("NOTE"), "first second third");
    EXPECT_TRUE(card.HasProperty(" tel "));
    EXPECT_EQ(card.GetValue("tel"), "5") << "the first of its name";
    EXPECT_TRUE(card.HasPropertyParam("Tel", "fax"));
    EXPECT_FALSE(card.HasPropertyParam("TEL", "HOME"));
    EXPECT_FALSE(card.HasPropertyParam("ADR", "WORK"));
    // WORK is present but has no value, which gives an empty text; HasPropertyParam is the way to
    // tell presence.
    EXPECT_EQ(card.GetParamValue("TEL", "WORK"), "");
    EXPECT_FALSE(card.HasProperty("FN"));
    EXPECT_EQ(card.FindProperty("ORG"), nullptr);
}

TEST(VCard, ReadsCardsOneAfterAnother)
{
    std::istringstream stream("BEGIN:VCARD\nFN:One\nEND:VCARD\njunk between\nBEGIN:VCARD\nFN:Two\nEMAIL:t@x\n"
                              "END:VCARD\nBEGIN:VCARD\nFN:Three\nEMAIL:three@x");
    TVCard card;
    std::vector<std::string> names;
    // Each call starts at the stream's current position, skips the junk and stops after one card.
    // Running out of cards gives false and leaves the object without properties.
    while (card.Read(stream))
        names.push_back(card.GetValue("FN") + "/" + card.GetValue("EMAIL"));
    EXPECT_THAT(names, ElementsAre("One/", "Two/t@x", "Three/three@x")) << "the last card has no END";
    EXPECT_FALSE(card.Read(stream));
    EXPECT_THAT(card.Properties(), IsEmpty());
}

TEST(VCard, SurvivesBinaryAndEndlessLines)
{
    std::string binary;
    // The factor is odd, so the bytes run through all 256 values before they repeat. The product
    // is formed unsigned because 299999 * 7919 = 2375692081 would overflow a 32-bit int.
    for (int i = 0; i < 300000; ++i)
        binary.push_back(static_cast<char>(static_cast<unsigned>(i) * 7919U % 256U));
    TVCard card;
    std::istringstream noise(binary);
    // The test passes this loop only if Read returns false at the end of the noise.
    while (card.Read(noise)) {
    }
    // NOLINTNEXTLINE(bugprone-string-constructor): a line far longer than any card may have is the point
    const std::string endless = "BEGIN:VCARD\nNOTE:" + std::string(10'000'000, 'x') + "\nFN:Kept\nEND:VCARD\n";
    ASSERT_TRUE(card.ReadFromString(endless));
    EXPECT_EQ(card.GetValue("FN"), "Kept");
    EXPECT_LE(card.GetValue("NOTE").size(), kMaxImportLine) << "a long line is cut, and reading goes on";
}

} // namespace
} // namespace quillet
