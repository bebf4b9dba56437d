/*
 * Checks how addresses, dates, header values and long lines are read and written, and how names
 * for downloaded files are made. ExtractBareAddress is tested against fixed answers and then
 * against ParseAddressList. Dates and header values are written and read back. The file name test
 * depends on its order, because each file it creates takes a name away from the calls after it.
 */
#include "mime/download_file.h"
#include "mime/mail_text.h"
#include "platform/text.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

// The first address wins, also inside a group such as "Friends:". A comma within quotes does not
// end a name, so "Smith, Ann" stays one sender. Text without an address comes back trimmed.
TEST(MailText, BareAddresses)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Ann <ann@example.org>", "ann@example.org"},
        {"\"Smith, Ann\" <ann@example.org>, bob@example.org", "ann@example.org"},
        {"bob@example.org (Bob)", "bob@example.org"},
        {"=?utf-8?Q?Jos=C3=A9?= <jose@example.org>", "jose@example.org"},
        {"Friends: ann@example.org, bob@example.org;", "ann@example.org"},
        {"  no address here ", "no address here"},
        {"", ""},
    };
    for (const auto& [text, bare] : cases)
        EXPECT_EQ(ExtractBareAddress(text), bare) << text;
}

TEST(MailText, BareAddressesAgreeWithTheFullParse)
{
    // The common forms are read without the parser; they must give what the parser gives.
    const std::string_view cases[] = {
        "ann@example.org",
        "<ann@example.org>",
        "Ann Smith <ann@example.org>",
        "Ann.Smith <Ann@Example.ORG> ",
        " \tann@example.org\r\n",
        "Ann <ann@example.org> later",
        "ann@example.org <bob@example.org>",
        "Ann <ann@example.org>>",
        "Ann <<ann@example.org>",
        "Ann <>",
        "@example.org",
        "ann@",
        "a@b@c",
        "ann @example.org",
        "Ann <ann@[127.0.0.1]>",
        "Ann\t<ann@example.org>",
        "Jos\xc3\xa9 <jose@example.org>",
        "Ann <ann@example.org",
        "ann@example.org>",
    };
    for (const std::string_view text : cases) {
        // Starts with the trimmed text, which is the required answer when the parser finds no
        // address. Otherwise the first mailbox with an address replaces it; entries without one
        // are passed over.
        std::string expected(Trim(text, kWhiteSpace));
        for (const TMailAddress& mailbox : ParseAddressList(text)) {
            if (!mailbox.address.empty()) {
                expected = mailbox.address;
                break;
            }
        }
        EXPECT_EQ(ExtractBareAddress(text), expected) << text;
    }
}

TEST(MailText, AddressListsGiveNamesDecoded)
{
    const auto list = ParseAddressList("=?utf-8?Q?Jos=C3=A9?= <jose@example.org>, Team: ann@example.org;");
    // The group name Team gives no entry of its own, only its member does, so the list has two.
    // The indexes below need this to be an assertion.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "José");
    EXPECT_EQ(list[0].address, "jose@example.org");
    EXPECT_EQ(list[1].address, "ann@example.org");
    EXPECT_TRUE(IsAddressField("REPLY-TO"));
    EXPECT_FALSE(IsAddressField("Subject"));
}

TEST(MailText, DatesGoOutAndComeBack)
{
    const TTime moment = TTime::FromUtc({{2026, 12, 29}, 7, 5, 9});
    const std::string text = FormatMailDate(moment);
    // Weekday, day and offset are left open because they depend on the zone: eight hours behind
    // UTC this moment is Monday 28 December, 23:05:09.
    EXPECT_THAT(text, testing::MatchesRegex("(Mon|Tue|Wed), [0-9]+ Dec 2026 [0-9:]+ [-+][0-9]{4}"));
    EXPECT_EQ(ParseMailDate(text), moment);
    // 08:05:09 at +0100 is 07:05:09 UTC, the same moment. The next form shows that the weekday may
    // be missing.
    EXPECT_EQ(ParseMailDate("Tue, 29 Dec 2026 08:05:09 +0100"), moment);
    EXPECT_EQ(ParseMailDate(" 29 Dec 2026 07:05:09 GMT"), moment);
    EXPECT_FALSE(ParseMailDate("not a date").IsValid());
}

TEST(MailText, HeaderFieldsAreEncodedOnlyWhereNeeded)
{
    EXPECT_EQ(EncodeHeaderField("Subject", "plain"), "Subject: plain\r\n");
    const std::string encoded = EncodeHeaderField("Subject", "Grüße");
    EXPECT_THAT(encoded, testing::StartsWith("Subject: =?"));
    // Nine characters skip "Subject: "; further down, eight skip "X-Long: ".
    EXPECT_EQ(DecodeHeaderValue(encoded.substr(9)), "Grüße");
    // 3000 characters without a blank offer no place to fold. The value must be split all the
    // same, in a way that decoding joins again without an added blank.
    const std::string unbroken = EncodeHeaderField("X-Long", std::string(3000, 'z'));
    for (std::string_view line : SplitLines(unbroken))
        EXPECT_LE(line.size(), 998u);
    EXPECT_EQ(DecodeHeaderValue(unbroken.substr(8)), std::string(3000, 'z'));
}

TEST(MailText, LinesAreLimitedAtBlanksWhereTheyCanBe)
{
    // With a limit of 9, "one two" has 7 characters and fits, but "three four" has 10 and is
    // split. The blank at the break is dropped.
    EXPECT_EQ(LimitLineLength("one two three four", 9), "one two\nthree\nfour\n");
    EXPECT_EQ(LimitLineLength("abcdefghij\r\nxy", 4), "abcd\nefgh\nij\nxy\n");
    // The limit counts bytes: two é take four, so each gets its own line. A character is not cut
    // even when it alone is over the limit, as with the three bytes of ✓ and a limit of 1.
    EXPECT_EQ(LimitLineLength("ééé", 3), "é\né\né\n");
    EXPECT_EQ(LimitLineLength("✓✓", 1), "✓\n✓\n");
}

TEST(DownloadFile, NamesAreHarmlessAndNew)
{
    const TScratchDirectory directory;
    EXPECT_EQ(MakeUniqueFileName("photo.jpg", directory.GetPath(), "DAT"), directory / "photo.jpg");
    directory.Write("photo.jpg", "1");
    directory.Write("photo-1.jpg", "2");
    // MakeUniqueFileName only finds a free name and creates nothing, which is why the first
    // CreateUniqueFile below still gets photo-2.jpg. That call does create its file, so the second
    // one moves on to photo-3.jpg.
    EXPECT_EQ(MakeUniqueFileName("a/b/photo.jpg", directory.GetPath(), "DAT"), directory / "photo-2.jpg");
    EXPECT_EQ(MakeUniqueFileName("", directory.GetPath(), "DAT"), directory / "TMP.DAT");
    EXPECT_EQ(CreateUniqueFile("photo.jpg", directory.GetPath(), "DAT").GetPath(), directory / "photo-2.jpg");
    EXPECT_EQ(CreateUniqueFile("photo.jpg", directory.GetPath(), "DAT").GetPath(), directory / "photo-3.jpg");

    const std::string longName = std::string(300, 'n') + ".tar.gz";
    // A long name is shortened in the middle of its stem and not at its end, so that the last
    // extension survives.
    const std::string safe = SafeBaseName(longName);
    EXPECT_LE(safe.size(), 120u);
    EXPECT_TRUE(safe.ends_with(".gz"));
    EXPECT_EQ(SafeBaseName("..\\..\\x.txt"), "x.txt");
}

} // namespace
} // namespace quillet
