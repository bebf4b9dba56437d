/*
 * Stores messages as table rows and checks what comes back, both through the table's own calls and
 * by looking at single columns. A row is spread over plain columns, a FIELDS memo with the headers
 * and a BODY memo that starts with a version number, and the tests build current, older and
 * damaged forms of these. Reading and writing act on the row the table stands on, so a test moves
 * there with Go() before it touches a column or calls ReadMessage() or WriteMessage(). The
 * converter for old rows is shared state that a test sets and must clear again.
 */
#include "mime/mess_data.h"
#include "platform/text.h"
#include "store/mess_cache.h"
#include "store/mess_streams.h"
#include "store_fixture.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

class MessTableTest : public StoreTest {
protected:
    /// A row written by hand: its columns and memos as given.
    int32_t RawRow(std::string_view fields, std::string_view body, std::string_view flags = "    ")
    {
        EXPECT_EQ(mess_->AppendBlank(), 0);
        mess_->FieldByName("ID").Assign(mess_->NextMessageId());
        mess_->FieldByName("TYPE").SetInt(0);
        mess_->FieldByName("FCID").Assign("__IN");
        mess_->FieldByName("FLAGS").Assign(flags);
        mess_->FieldByName("FIELDS").Assign(fields);
        // With an empty body the memo is left unwritten, which is a case of its own: ReadMessage()
        // then keeps the body the message already had.
        if (!body.empty())
            mess_->FieldByName("BODY").WriteMemoBlock(body);
        mess_->Flush();
        return mess_->RecordNumber();
    }

    /// A BODY memo of an older version, laid out item by item.
    static std::string OldBody(int32_t version, bool twoBodies, bool tags, bool card)
    {
        opstream out;
        // The items carry no names, so their order is the format: version, properties, three
        // addresses, one or two bodies, optional tags, extra text, attachments, a flag for the
        // part tree and an optional card. Moving one write makes the reader take the following
        // bytes for something else.
        out.WriteLong(version);
        TMessProperties properties;
        properties.priority = 2;
        properties.Write(out);
        TQuilMessAddress to;
        to.SetLiteral("old@example.org");
        out.WriteObject(to);
        out.WriteObject(TQuilMessAddress());
        out.WriteObject(TQuilMessAddress());
        TQuilMessBody first;
        first.SetText("first");
        out.WriteObject(first);
        if (twoBodies) {
            TQuilMessBody second;
            second.SetText("second");
            out.WriteObject(second);
        }
        if (tags) {
            TQuilMessTagList list;
            list.AddTag(3, "Tagged", 1);
            out.WriteObject(list);
        }
        out.WriteString("");
        out.WriteObject(TQuilAttachments());
        // False says that no part tree follows, so the next item is the card or the end of the
        // memo.
        out.WriteBool(false);
        if (card)
            out.WriteString("CARD");
        return out.TakeBlock();
    }
};

TEST_F(MessTableTest, NumberingANewRowKeepsTheOrderThatAListChose)
{
    RawRow("Subject: first\r\n", "");
    // Keys of this order begin with the cabinet code, which is how the last check can tell that
    // the order is still selected. Counting the next id must not leave the table in another order,
    // or a list walking it would jump.
    ASSERT_TRUE(mess_->SelectTag("FC"));
    mess_->ForgetHighestId(); // as after a rebuild: the next id is counted again
    TQuilMessage message;
    message.SetHeaderValue("Subject", "second");
    message.Properties().cabinetCode = "__IN";
    ASSERT_GT(mess_->AppendMessage(message), 0);
    EXPECT_TRUE(mess_->CurrentKey().starts_with("__IN")) << "the table lost the list's order";
}

TEST_F(MessTableTest, AMessageWithEveryPartSurvivesTheRowAndAReopen)
{
    TQuilMessage message = Incoming("Every part");
    message.SetHeaderValue("X-Mailer", "Quillet");
    message.SetAccountId(4);
    message.SetCCEntries("12,13");
    message.SetParentId("00000001");
    message.SetSentTime(TTime::FromUnixSeconds(1760000000));
    message.SetReceivedTime(TTime::FromUnixSeconds(1760000300));
    message.Properties().flags = TMessProperties::kFlagAnswered | TMessProperties::kFlagHeld;
    message.Properties().priority = 3;
    message.Properties().readReceipt = true;
    message.Properties().sendAsRtf = true;
    // Past the size at which memos were once written in chunks.
    message.SetTxBodyBuffer(std::string(40000, 'x') + std::string("\0\x01", 2));
    message.Tags().AddTag(11, "Important", 4);
    message.SetExtraText("extra");
    message.AddAttachment(TQuilAttachment("/tmp/a.pdf", "The report"));
    message.AttachFile("pic.png");
    message.Attachments().SetInline(1, true);
    auto tree = std::make_unique<TMimeMultipartObject>("alternative");
    tree->Add(std::make_unique<TMimeTextObject>()).SetText("plain part", "8Bit");
    message.SetMimeTree(std::move(tree));
    message.SetVCardText("BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n");
    // No id was set on the message; the table numbers the row itself, which is why "00000001" is
    // expected below.
    const int32_t record = mess_->AppendMessage(message);
    ASSERT_GT(record, 0);

    // The first pass reads the row in the session that wrote it, the second after Reopen(), so a
    // part that lived only in memory would fail in the second.
    for (int pass = 0; pass < 2; ++pass) {
        const TQuilMessage read = Read(record);
        EXPECT_EQ(read.GetRecordNumber(), record);
        EXPECT_EQ(read.GetId(), "00000001");
        EXPECT_EQ(read.GetParentId(), "00000001");
        // A message read from a row has an empty net, unlike one reset because there is no row,
        // which gets "INT".
        EXPECT_EQ(read.GetNet(), "");
        EXPECT_EQ(read.GetHeaderValue("Subject"), "Every part");
        EXPECT_EQ(read.GetHeaderValue("X-Mailer"), "Quillet");
        EXPECT_EQ(read.GetHeaderValue("From"), "Ann Example <ann@example.org>");
        EXPECT_EQ(read.GetAccountId(), 4);
        EXPECT_EQ(read.To().GetLiteral(), "bob@example.org");
        EXPECT_EQ(read.CC().GetEntries(), "12,13");
        EXPECT_EQ(read.GetSentTime(), message.GetSentTime());
        EXPECT_EQ(read.GetReceivedTime(), message.GetReceivedTime());
        EXPECT_EQ(read.Properties(), message.Properties());
        // Asked before GetBytes() below needs the content, since the point is that reading the row
        // alone does not load the body.
        EXPECT_TRUE(read.Body().IsReferenced()) << "the body was read with the row";
        EXPECT_TRUE(read.Body().IsTx());
        // The body was 40000 letters followed by a zero byte and 0x01, so this also shows that a
        // zero byte inside the body does not end it.
        EXPECT_EQ(read.Body().GetBytes(), message.Body().GetBytes());
        EXPECT_EQ(read.Tags().Find(11)->value, 4);
        EXPECT_EQ(read.GetExtraText(), "extra");
        ASSERT_EQ(read.GetAttachmentCount(), 2u);
        EXPECT_EQ(read.Attachments().At(0).description, "The report");
        EXPECT_EQ(read.GetFlaggedAttachmentCount(), 1);
        ASSERT_NE(read.GetMimeTree(), nullptr);
        EXPECT_EQ(read.GetMimeTree()->GetPart(0).GetText(), "plain part");
        EXPECT_EQ(read.GetVCardText(), message.GetVCardText());
        Reopen();
    }
}

TEST_F(MessTableTest, FieldsMemoHoldsNameAndValueLinesThatOtherToolsRead)
{
    TQuilMessage message = Incoming("Grüße\nfrom afar");
    // Replaces the two-line subject from Incoming(). The header keeps its place, so Subject still
    // comes before From in the memo.
    message.SetHeaderValue("Subject", "Grüße");
    // Names and values alternate line by line, so a line break inside a value would shift every
    // pair after it. The CR LF is therefore stored as one space.
    message.SetHeaderValue("X-Note", "two\r\nlines");
    message.Properties().read = true;
    const int32_t record = mess_->AppendMessage(message);
    mess_->Go(record);
    EXPECT_EQ(mess_->FieldByName("FIELDS").GetText(),
              "Subject\nGrüße\nFrom\nAnn Example <ann@example.org>\nX-Note\ntwo lines\n");
    // The table object goes first and the dictionary then closes the files, so that the outside
    // reader finds finished files on disk.
    mess_.reset();
    dictionary_.CloseAllTables();
    const std::string script = "import dbfread,sys\n"
                               "t=dbfread.DBF(sys.argv[1],encoding='utf-8',char_decode_errors='replace')\n"
                               "for r in t: print(r['ID'],r['FCID'],r['READ'],r['KEY1'],r['KEY2'],r['KEY3'],"
                               "repr(r['FIELDS'][:7]),len(r['BODY'])>0)\n";
    // Needs a Python with the dbfread module. The keys it prints are the upper-case subject, in
    // which "ß" stays as it is, and the bare sender and recipient addresses. The slice of 7
    // characters is just the word "Subject".
    const std::string printed = RunTool("/usr/bin/python3", {"-c", script, (home_ / "MESS.DBF").string()});
    EXPECT_EQ(printed, "00000001 __IN True GRÜßE ann@example.org bob@example.org 'Subject' True\n");
}

// An empty code is filled in from type and read state: type 0 gives "__IN", type 1 gives "SENT"
// when read and "_OUT" when not. A given code wins and, for type 1, sets the read state instead:
// "_OUT" with read = true is stored as unread, "SENT" with read = false as read. Trailing blanks
// are cut from the code. For type 0 the read state is kept.
TEST_F(MessTableTest, RowWritingFixesCabinetAndSentState)
{
    struct TCase {
        int16_t type;
        bool read;
        std::string_view code;
        std::string_view storedCode;
        bool storedRead;
    } cases[] = {
        {0, false, "", "__IN", false},      {1, true, "", "SENT", true},      {1, false, "", "_OUT", false},
        {1, true, "_OUT  ", "_OUT", false}, {1, false, "SENT", "SENT", true}, {0, true, "SPAM", "SPAM", true},
    };
    for (const TCase& test : cases) {
        TQuilMessage message = Incoming("x", test.read);
        message.Properties().type = test.type;
        message.Properties().cabinetCode = test.code;
        const int32_t record = mess_->AppendMessage(message, true);
        mess_->Go(record);
        EXPECT_EQ(mess_->FieldByName("FCID").GetText(), test.storedCode) << test.code;
        EXPECT_EQ(mess_->FieldByName("READ").IsTrue(), test.storedRead) << test.code;
    }
}

TEST_F(MessTableTest, ReadingCorrectsAnOutgoingRowWhoseSentStateDisagreesWithItsCabinet)
{
    TQuilMessage message = Outgoing("queued", false);
    const int32_t record = mess_->AppendMessage(message, true);
    mess_->Go(record);
    // Set behind the message's back: the row now claims to be sent while it still lies among the
    // queued ones.
    mess_->FieldByName("READ").SetLogical(true);
    mess_->Flush();
    const TQuilMessage read = Read(record);
    EXPECT_FALSE(read.Properties().read);
    // Reading is not free of side effects here: the correction must reach the row as well as the
    // message.
    mess_->Go(record);
    EXPECT_FALSE(mess_->FieldByName("READ").IsTrue());
}

TEST_F(MessTableTest, FlagsAreFourRawBytesAndBlanksReadAsNone)
{
    TQuilMessage message = Incoming("flags");
    message.Properties().flags = 0x01020304;
    const int32_t record = mess_->AppendMessage(message, true);
    mess_->Go(record);
    // The lowest byte comes first, so 0x01020304 is stored as 04 03 02 01. Raw bytes are compared
    // because the column does not hold readable digits.
    EXPECT_EQ(mess_->Table()->FieldBytes(mess_->Table()->FieldNumber("FLAGS")), "\x04\x03\x02\x01");
    EXPECT_EQ(Read(record).Properties().flags, 0x01020304);
    // RawRow() fills FLAGS with four blanks by default. Taken as raw bytes they would read as
    // 0x20202020, that is, as flags nobody set.
    const int32_t blank = RawRow("Subject\nblank\n", "");
    EXPECT_EQ(Read(blank).Properties().flags, 0);
}

// The prefix is matched without regard to case and needs its colon, so "Reply" stays whole. One
// prefix goes and no more: "Re:Re: twice" becomes "RE: TWICE". Leading blanks are cut, and a
// subject of nothing but "RE:" gives an empty key.
TEST_F(MessTableTest, SubjectKeysLoseOneReplyPrefix)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"re: hello", "HELLO"}, {"Re:Re: twice", "RE: TWICE"}, {"  plain", "PLAIN"}, {"RE:", ""}, {"Reply", "REPLY"},
        {"ünï", "ÜNÏ"},
    };
    for (const auto& [subject, key] : cases)
        EXPECT_EQ(SubjectKey(subject), key) << subject;
    TQuilMessage message = Incoming(std::string(100, 'a'));
    // The key column holds 40 bytes: the 40th would be the first half of the "é".
    message.SetHeaderValue("Subject", std::string(39, 'a') + "é");
    const int32_t record = mess_->AppendMessage(message, true);
    mess_->Go(record);
    // The subject has 39 + 2 = 41 bytes. Cutting at 40 would leave half a character, so the key
    // ends after 39.
    EXPECT_EQ(mess_->FieldByName("KEY1").GetText(), std::string(39, 'A')) << "a character was split";
    EXPECT_EQ(mess_->FieldByName("KEY2").GetText(), "ann@example.org");
}

// Versions 10 and 11 hold two bodies, of which the second is used; the later ones hold one. Tags
// come in with 11 and the card with 13. Version 99 stands for a number newer than the reader knows
// and is read with the layout of 13.
TEST_F(MessTableTest, ReadsEveryOlderBodyVersion)
{
    struct TCase {
        int32_t version;
        bool twoBodies, tags, card;
        std::string_view body;
    } cases[] = {
        {10, true, false, false, "second"}, {11, true, true, false, "second"}, {12, false, true, false, "first"},
        {13, false, true, true, "first"},   {99, false, true, true, "first"},
    };
    for (const TCase& test : cases) {
        const int32_t record = RawRow("Subject\nold\n", OldBody(test.version, test.twoBodies, test.tags, test.card));
        const TQuilMessage read = Read(record);
        // SetText() ends the text with a zero byte, which counts as part of the body's bytes.
        EXPECT_EQ(read.Body().GetBytes(), std::string(test.body) + '\0') << test.version;
        EXPECT_EQ(read.Tags().GetCount(), test.tags ? 1u : 0u) << test.version;
        EXPECT_EQ(read.GetVCardText(), test.card ? "CARD" : "") << test.version;
        EXPECT_EQ(read.To().GetLiteral(), "old@example.org");
        EXPECT_EQ(read.Properties().priority, 2);
        // OldBody() sets no cabinet code; this is the one that RawRow() put into the FCID column.
        EXPECT_EQ(read.Properties().cabinetCode, "__IN");
    }
}

TEST_F(MessTableTest, AnEmptyBodyMemoLeavesTheBodyAsItWas)
{
    const int32_t record = RawRow("Subject\nnothing\n", "");
    TQuilMessage message;
    message.SetBodyString("kept");
    mess_->Go(record);
    // A missing memo is no failure: the call returns true and still takes the headers from the
    // row.
    EXPECT_TRUE(mess_->ReadMessage(message));
    EXPECT_EQ(message.Body().GetBytes(), std::string("kept") + '\0');
    EXPECT_EQ(message.GetHeaderValue("Subject"), "nothing");
}

TEST_F(MessTableTest, AnOldRowIsConvertedAndRewritten)
{
    opstream old;
    old.WriteLong(9);
    const int32_t record = RawRow("Subject\nvery old\nFrom\nold@example.org\n", "plain old text");
    (void)old;
    TQuilMessage message;
    mess_->Go(record);
    // The memo starts with text instead of a known version, so the row counts as old and needs the
    // converter. Without one the read reports false.
    EXPECT_FALSE(mess_->ReadMessage(message)) << "read without a converter";

    SetMessDataConverter([record](TMessData& data, TQuilMessage& into) {
        // The raw message carries the row's columns.
        EXPECT_EQ(data.GetRecordNumber(), record);
        EXPECT_EQ(data.GetRowState(), (TMessRowState{0, 0, false, "__IN"}));
        EXPECT_FALSE(data.GetId().empty());
        into.SetHeaderValue("Subject", data.GetFields().GetValue("Subject"));
        into.SetBodyString(data.GetText());
        into.SetId(data.GetId());
        into.Properties().cabinetCode = data.GetCabinetCode();
        return true;
    });
    mess_->Go(record);
    EXPECT_TRUE(mess_->ReadMessage(message));
    // The converter outlives the test unless it is cleared, and later tests would then run it on
    // their own old rows.
    SetMessDataConverter({});
    EXPECT_EQ(message.GetHeaderValue("Subject"), "very old");
    EXPECT_EQ(message.Body().GetBytes(), std::string("plain old text") + '\0');
    // The row is read from its start again: its memo now begins with the current version, so the
    // next read needs no converter.
    mess_->Go(record);
    impstream in(mess_->FieldByName("BODY"), false);
    EXPECT_EQ(in.ReadLong(), kMessBodyVersion);
}

TEST_F(MessTableTest, AnOldMimeRowHandsItsPartTreeToTheConverter)
{
    TMimeMultipartObject tree("mixed");
    tree.Add(std::make_unique<TMimeTextObject>()).SetText("old part", "8Bit");
    opstream out;
    tree.WriteTree(out);
    const int32_t mime = RawRow("MIME-Version\n1.0\nSubject\nold mime\n", out.TakeBlock());
    // The headers claim MIME but the memo cannot be read as a tree. Such a row is handed over as
    // plain text rather than dropped, as the second element of the expected list shows.
    const int32_t broken = RawRow("MIME-Version\n1.0\nSubject\nbroken\n", "not a tree");
    std::vector<std::string> seen;
    SetMessDataConverter([&](TMessData& data, TQuilMessage& into) {
        seen.push_back(data.IsMime() ? data.GetMimeTree()->GetPart(0).GetText() : data.GetText());
        into.SetBodyString(seen.back());
        return true;
    });
    Read(mime);
    Read(broken);
    // Here clearing matters doubly: the converter refers to the local list, which is gone once the
    // test returns.
    SetMessDataConverter({});
    EXPECT_THAT(seen, ::testing::ElementsAre("old part", "not a tree"));
}

TEST_F(MessTableTest, NoRowMeansNoWriteAndAResetMessage)
{
    TQuilMessage message = Incoming("nowhere");
    message.Properties().priority = 3;
    // Writing fills the current row and does not make one, so on an empty table it fails and the
    // record count stays 0.
    EXPECT_FALSE(mess_->WriteMessage(message));
    EXPECT_EQ(mess_->RecordCount(), 0);
    EXPECT_FALSE(mess_->ReadMessage(message));
    EXPECT_EQ(message.GetRecordNumber(), -1);
    EXPECT_EQ(message.GetNet(), "INT");
    EXPECT_EQ(message.Properties().cabinetCode, "");
    EXPECT_EQ(message.Properties().priority, 3) << "only the row's columns are reset";

    TMessData data;
    data.SetCabinetCode("__IN");
    EXPECT_FALSE(mess_->ReadRowToMessData(data));
    // Both kinds of message get the same reset: record -1, net "INT" and no cabinet code, even
    // though a code was set beforehand. The sent time must still be a valid one.
    EXPECT_EQ(data.GetRecordNumber(), -1);
    EXPECT_EQ(data.GetNet(), "INT");
    EXPECT_EQ(data.GetCabinetCode(), "");
    EXPECT_TRUE(data.GetSentTime().IsValid());
}

TEST_F(MessTableTest, AFailedWriteIsReported)
{
    TQuilMessage message = Incoming("full disk");
    const int32_t first = mess_->AppendMessage(message, true);
    ASSERT_GT(first, 0);
    {
        const TFullDisk full;
        message.SetBodyString(std::string(10000, 'y'));
        mess_->Go(first);
        bool failed = false;
        // Failure may show as a false result or as an exception, depending on which write hits the
        // full disk; both count as reported.
        try {
            failed = !mess_->WriteMessage(message);
        } catch (const std::exception&) {
            failed = true;
        }
        EXPECT_TRUE(failed);
    }
    {
        const TFullDisk full(1);
        TQuilMessage next = Incoming("no room");
        next.SetBodyString(std::string(10000, 'z'));
        int32_t appended = 0;
        try {
            appended = mess_->AppendMessage(next);
        } catch (const std::exception&) {
            appended = -1;
        }
        EXPECT_EQ(appended, -1);
    }
    // Both full-disk scopes have ended, so the files can be opened again and read as they were
    // left on disk.
    Reopen();
    EXPECT_EQ(Read(first).GetHeaderValue("Subject"), "full disk");
    // Record 1 is the good message. A failed append may leave rows behind it, but only if they are
    // marked deleted; the loop also passes when there are none.
    for (int32_t record = 2; record <= mess_->RecordCount(); ++record) {
        mess_->Go(record);
        EXPECT_TRUE(mess_->IsDeleted()) << "a half-written row is shown as a message";
    }
    // The unread count must not include the message whose append failed.
    EXPECT_EQ(Unread(kInBoxCode), 1);
}

TEST_F(MessTableTest, RewritingARowRefreshesItsCachedMessage)
{
    TQuilMessage message = Incoming("before");
    const int32_t record = mess_->AppendMessage(message, true);
    // Held across the rewrite on purpose: the same handle must show the new subject, so the cached
    // message is refreshed in place and not merely dropped for the next reader.
    const TMessCacheRef held(record, true);
    EXPECT_EQ(held.Get().GetHeaderValue("Subject"), "before");
    message.SetHeaderValue("Subject", "after");
    mess_->Go(record);
    ASSERT_TRUE(mess_->WriteMessage(message));
    EXPECT_EQ(held.Get().GetHeaderValue("Subject"), "after");
    mess_->Go(record);
    EXPECT_EQ(mess_->GetHeaderValue("Subject"), "after");
}

} // namespace
} // namespace quillet
