/*
 * Checks TMessFields, an ordered list of header fields that may repeat a name and finds names in
 * any case. AddLine takes received lines one at a time, and a line that starts with a blank
 * continues the field before it, so the order of calls matters. SetValue and AppendValue put in
 * values directly. GetHeaderBlock shows what was kept, and the last test sends the list through a
 * stream.
 */
#include "mime/mess_fields.h"
#include "platform/pstream.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;

TMessFields FromLines(std::initializer_list<std::string_view> lines)
{
    TMessFields fields;
    for (const std::string_view line : lines)
        fields.AddLine(line);
    return fields;
}

TEST(MessFields, ReceivedValuesAreUnfoldedDecodedAndUtf8)
{
    // Unfolding removes only the line break: two blanks at the end of one line and one at the
    // start of the next stay three. An encoded word broken over two lines is joined before it is
    // decoded. The blank between two neighbouring encoded words is dropped. Line breaks hidden in
    // an encoded word become blanks, so decoding cannot start a new header line.
    const std::pair<std::vector<std::string_view>, std::string_view> cases[] = {
        {{"Subject: plain"}, "plain"},
        {{"Subject: a long", "\tsubject  ", " folded"}, "a long\tsubject   folded"},
        {{"Subject: =?koi8-r?B?8NLJ18XU?="}, "Привет"},
        {{"Subject: =?iso-8859-1?Q?caf=E9?= =?utf-8?Q?_=E2=9C=93?="}, "café ✓"},
        {{"Subject: =?iso-2022-jp?B?GyRCJDMkcyRLJEEkTxsoQg==?="}, "こんにちは"},
        {{"Subject: raw na\xC3\xAFve"}, "raw naïve"},
        {{"Subject: raw caf\xE9 \x95"}, "raw café •"},
        {{"Subject:=?utf-8?B?", " w6k=?="}, "é"},
        {{"SUBJECT : spaced name"}, "spaced name"},
        {{"Subject: =?utf-8?Q?one=0D=0Atwo=0Athree?="}, "one two three"},
    };
    for (const auto& [lines, value] : cases) {
        TMessFields fields;
        for (const std::string_view line : lines)
            fields.AddLine(line);
        EXPECT_EQ(fields.GetValue("subject"), value) << lines.front();
    }
}

TEST(MessFields, AContinuationAfterAReadStillJoinsItsField)
{
    TMessFields fields;
    fields.AddLine("Subject: first");
    // Reading in the middle must not close the field. The next line still joins it, and its
    // encoded word is still decoded.
    EXPECT_EQ(fields.GetValue("Subject"), "first");
    fields.AddLine(" =?utf-8?Q?second_=C3=A9?=");
    EXPECT_EQ(fields.GetValue("Subject"), "first second é");
}

TEST(MessFields, PrivateFieldsAndLinesWithoutANameAreDropped)
{
    // " continued" goes with the refused _to. A blank inside a name, as in "Bad Name", makes the
    // line invalid, while a blank just before the colon is allowed in the test of received values.
    const TMessFields fields = FromLines({"_to: 17,18", " continued", "no colon here", "_ImportIn: 1", "X-Ok: yes",
                                          ": no name", "Bad Name: x", "_Private: z"});
    EXPECT_FALSE(fields.HasValue("_to"));
    EXPECT_FALSE(fields.HasValue("_Private"));
    EXPECT_TRUE(fields.HasValue("_importin"));
    EXPECT_EQ(fields.GetValue("x-ok"), "yes");
    EXPECT_EQ(fields.GetHeaderBlock(), "_ImportIn: 1\r\nX-Ok: yes\r\n");
}

TEST(MessFields, SetReplacesTheFirstAndKeepsValuesOnOneLine)
{
    TMessFields fields = FromLines({"Received: one", "Subject: old", "Received: two", "received: three"});
    EXPECT_THAT(fields.GetValues("RECEIVED"), ElementsAre("one", "two", "three"));
    // The new value takes the place of the first Received, ahead of Subject, and the other two are
    // removed. Blanks around the name are ignored, and CRLF counts as one break, so it leaves a
    // single blank.
    fields.SetValue(" Received ", "only\r\nline\nbreaks");
    // Values set by the program are made UTF-8 as well: the lone byte E9 comes out as é.
    fields.SetValue("X-New", "caf\xE9");
    EXPECT_EQ(fields.GetHeaderBlock(), "Received: only line breaks\r\nSubject: old\r\nX-New: café\r\n");
    fields.RemoveValue("subject");
    EXPECT_FALSE(fields.HasValue("Subject"));
    EXPECT_EQ(fields.GetValue("Subject"), "");
    fields.AppendValue("Received", "again");
    EXPECT_THAT(fields.GetValues("received"), ElementsAre("only line breaks", "again"));
    fields.Clear();
    EXPECT_TRUE(fields.IsEmpty());
}

TEST(MessFields, AnEndlessLineOrFieldIsBounded)
{
    TMessFields fields;
    const std::string endless(20 * 1024 * 1024, 'x');
    fields.AddLine("Subject: " + endless);
    // The bound covers the field as a whole, so another million bytes in continuation lines must
    // not push it past the limit.
    for (int i = 0; i < 100; ++i)
        fields.AddLine(" " + std::string(10000, 'y'));
    EXPECT_LE(fields.GetValue("subject").size(), TMessFields::kMaxValueBytes);
    // Subject already takes one place, so the last eleven of these lines find the list full and
    // are ignored.
    for (size_t i = 0; i < TMessFields::kMaxFieldCount + 10; ++i)
        fields.AddLine("X-Many: 1");
    EXPECT_EQ(fields.GetCount(), TMessFields::kMaxFieldCount);
}

TEST(MessFields, TheIteratorWalksInOrderAndTheBaseFormRoundTrips)
{
    TMessFields fields = FromLines({"From: =?utf-8?Q?Jos=C3=A9?= <jose@example.org>", "Subject: hi"});
    fields.SetAccountId(7);
    opstream out;
    fields.WriteBase(out);
    const std::string bytes = out.TakeBlock();
    ipstream in(bytes);
    TMessFields read;
    read.ReadBase(in, TMessFields::kBaseVersion);
    EXPECT_EQ(read.GetAccountId(), 7);
    std::vector<std::string> seen;
    for (TFieldListIterator field(read); field.HasMore(); field.Next())
        seen.push_back(field.GetName() + "=" + field.GetValue());
    EXPECT_THAT(seen, ElementsAre("From=José <jose@example.org>", "Subject=hi"));

    // Three bytes are missing at the end. ReadBase has to throw and not return with part of the
    // list.
    ipstream cut(std::string_view(bytes).substr(0, bytes.size() - 3));
    EXPECT_THROW(read.ReadBase(cut, TMessFields::kBaseVersion), TStreamError);
}

} // namespace
} // namespace quillet
