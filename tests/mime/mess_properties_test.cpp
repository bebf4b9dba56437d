/*
 * Checks the two stored forms of TMessProperties, a binary stream and a text of name=value pairs,
 * and the key prompt that the class shares. Both forms write the object made by Sample, read it
 * into a fresh one and compare the two as a whole.
 */
#include "mime/mess_properties.h"
#include "platform/pstream.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

TMessProperties Sample()
{
    TMessProperties properties;
    properties.type = TMessProperties::kOutgoing;
    properties.flags = TMessProperties::kFlagHeld | TMessProperties::kFlagAnswered;
    properties.read = true;
    properties.cabinetCode = "_OUT";
    properties.encryptionMethod = 1;
    properties.priority = 3;
    properties.readReceipt = true;
    properties.receiptTime = TTime::FromUnixSeconds(1'800'000'000);
    properties.sendAsHtml = true;
    properties.sendVCard = true;
    // A fresh object has encoding 4, so 8 comes back only if the stored form really carries it.
    properties.encoding = 8;
    return properties;
}

TEST(MessProperties, TheStreamFormRoundTripsAndRefusesWhatItDoesNotKnow)
{
    const TMessProperties properties = Sample();
    EXPECT_TRUE(properties.IsOutgoing());
    opstream out;
    properties.Write(out);
    EXPECT_EQ(out.Bytes().size(), properties.GetStreamSize());
    const std::string bytes = out.TakeBlock();
    ipstream in(bytes);
    TMessProperties read;
    read.Read(in);
    EXPECT_EQ(read, properties);
    EXPECT_EQ(in.Remaining(), 0u);

    std::string newer = bytes;
    // Read looks at the first byte to learn which layout follows and throws on one it does not
    // know, before the rest can be misread.
    newer[0] = 9;
    ipstream newerStream(newer);
    EXPECT_THROW(read.Read(newerStream), TStreamError);
    ipstream cut(std::string_view(bytes).substr(0, 10));
    EXPECT_THROW(read.Read(cut), TStreamError);
}

TEST(MessProperties, TheTextFormSetsWhatItNames)
{
    const TMessProperties properties = Sample();
    TMessProperties read;
    read.ReadFromText(properties.WriteToText());
    EXPECT_EQ(read, properties);

    TMessProperties partial;
    // Names match in any case and with blanks around them. Priority 99999 is held at 32767, the
    // largest 16-bit value. Unknown names and pieces without an equals sign are skipped, and the
    // semicolon ends the cabinet value at "a". Encoding is not named, so it keeps its 4.
    partial.ReadFromText(" HTML = 1 ;priority=99999;unknown=5;noequals;cabinet=a;b=c");
    EXPECT_TRUE(partial.sendAsHtml);
    EXPECT_EQ(partial.priority, INT16_MAX);
    EXPECT_EQ(partial.cabinetCode, "a");
    EXPECT_EQ(partial.encoding, 4);
    EXPECT_FALSE(TMessProperties().IsOutgoing());
}

TEST(MessProperties, TheKeyPromptIsAsked)
{
    EXPECT_EQ(TMessProperties::PromptForKey(), std::nullopt);
    TMessProperties::SetKeyPrompt([] { return std::optional<std::string>("secret"); });
    EXPECT_EQ(TMessProperties::PromptForKey(), "secret");
    // The prompt belongs to the class and not to an object, so it is removed here or it would
    // still answer in later tests.
    TMessProperties::SetKeyPrompt({});
}

} // namespace
} // namespace quillet
