#include "mime/mime_fixture.h"
#include "platform/bytes.h"
#include "platform/text.h"
#include "store/mailbox_import.h"
#include "store/message_to_mime.h"
#include "store_fixture.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class MailboxImportTest : public StoreTest {
protected:
    MailboxImportTest()
    {
        SetSenderAddressSource([] { return TSenderAddresses{"me@example.org", {}}; });
    }
    ~MailboxImportTest() override { SetSenderAddressSource({}); }

    // Records count from 1 in the order they were appended, so messages[0] is record 1.
    std::vector<TQuilMessage> ReadAll()
    {
        std::vector<TQuilMessage> messages;
        for (int32_t record = 1; record <= mess_->RecordCount(); ++record)
            messages.push_back(Read(record));
        return messages;
    }

    static std::string BodyOf(const TQuilMessage& message) { return message.Body().GetBytes(); }

    TScriptedPrompter prompter_;
};

TEST_F(MailboxImportTest, MessageFileEndsMessagesAtADotLineAndTheLastOneAtTheEnd)
{
    // Blank lines before a header are skipped. The first message ends at the plain dot, the second
    // at a dot followed by blanks, the third at the end of the file. "..a stuffed line" begins
    // with two dots and so is text, not an end.
    const Path file = home_.Write("out.msg", "\r\n\r\n"
                                             "_ImportIn: 1\r\n"
                                             "From: ann@example.org\r\n"
                                             "Subject: First\r\n"
                                             "X-Long: one\r\n"
                                             "\ttwo\r\n"
                                             "\r\n"
                                             "..a stuffed line   \r\n"
                                             ".\r\n"
                                             "Subject: Second\r\n"
                                             "\r\n"
                                             "Text\r\n"
                                             ".   \r\n"
                                             "\r\n"
                                             "Subject: Third\r\n"
                                             "\r\n"
                                             "No dot line after me\r\n");
    EXPECT_EQ(ImportRfc822File(*mess_, file, true), 3);
    const std::vector<TQuilMessage> messages = ReadAll();
    ASSERT_EQ(messages.size(), 3u);

    EXPECT_EQ(messages[0].GetHeaderValue("Subject"), "First");
    // Unfolding removes the line break but keeps the tab that began the next line.
    EXPECT_EQ(messages[0].GetHeaderValue("X-Long"), "one\ttwo");
    // _ImportIn makes the message an incoming one for the InBox and is itself dropped. The two
    // messages without it become outgoing ones.
    EXPECT_FALSE(messages[0].HasHeaderValue("_ImportIn"));
    EXPECT_EQ(messages[0].GetHeaderValue("From"), "ann@example.org");
    EXPECT_THAT(BodyOf(messages[0]), HasSubstr(".a stuffed line\n"));
    EXPECT_TRUE(messages[0].IsIncoming());
    EXPECT_EQ(messages[0].Properties().cabinetCode, "__IN");
    EXPECT_FALSE(messages[0].Properties().read);

    EXPECT_TRUE(messages[1].IsOutgoing());
    EXPECT_EQ(messages[1].Properties().cabinetCode, "_OUT");
    EXPECT_FALSE(messages[1].Properties().read);
    EXPECT_EQ(messages[1].GetHeaderValue("From"), "me@example.org");
    EXPECT_THAT(BodyOf(messages[1]), HasSubstr("Text"));
    EXPECT_EQ(messages[2].GetHeaderValue("Subject"), "Third");
    EXPECT_THAT(BodyOf(messages[2]), HasSubstr("No dot line after me"));
    // Three messages are unread, but the other two belong to the OutBox and do not count here.
    EXPECT_EQ(Unread("__IN"), 1);
    EXPECT_TRUE(prompter_.Prompts().empty());
}

TEST_F(MailboxImportTest, AFileThatCannotBeOpenedImportsNothingAndSaysNothing)
{
    const Path missing = home_ / "missing.mbx";
    EXPECT_EQ(ImportRfc822File(*mess_, missing, false), 0);
    EXPECT_EQ(ImportEudoraMailbox(*mess_, missing), 0);
    EXPECT_TRUE(prompter_.Prompts().empty());
    // Blank lines and a dot line alone make no message, so nothing is stored and the count is 0.
    EXPECT_EQ(ImportRfc822File(*mess_, home_.Write("blank.msg", "\r\n \r\n.\r\n\r\n"), false), 0);
    EXPECT_EQ(mess_->RecordCount(), 0);
}

TEST_F(MailboxImportTest, SeparatedMailboxSkipsWhatComesBeforeTheFirstSeparator)
{
    // Text ahead of the first separator is dropped, even a line that looks like a header. The
    // separator is not part of a message either: the From of the first one is the header on the
    // line below it.
    const Path file = home_.Write("in.mbx", "junk before\r\nSubject: not a message\r\n"
                                            "From ???@??? Mon Mar 02 10:00:00 2026\r\n"
                                            "From: ann@example.org\r\nSubject: One\r\n\r\nFirst text\r\n"
                                            "From ???@??? Mon Mar 02 11:00:00 2026\r\n"
                                            "Subject: Two\r\n\r\nSecond text\r\n..\r\n");
    EXPECT_EQ(ImportEudoraMailbox(*mess_, file), 2);
    const std::vector<TQuilMessage> messages = ReadAll();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].GetHeaderValue("Subject"), "One");
    EXPECT_EQ(BodyOf(messages[0]), "First text\n");
    EXPECT_EQ(messages[1].GetHeaderValue("From"), "me@example.org");
    // The last line of the file is two dots. One is taken off as stuffing, and the other stays as
    // text.
    EXPECT_EQ(BodyOf(messages[1]), "Second text\n.\n");
    for (const TQuilMessage& message : messages) {
        EXPECT_TRUE(message.IsIncoming());
        // Messages from this mailbox arrive already read, which is why the unread count below
        // stays at 0.
        EXPECT_TRUE(message.Properties().read);
        EXPECT_EQ(message.Properties().cabinetCode, "__IN");
    }
    EXPECT_EQ(Unread("__IN"), 0);
}

// Builds one record: a header of 16 bytes, then the text. The length at offset 8 counts the header
// too, so a text of 25 bytes gives 41 and an empty one 16. Passing a length puts a false value
// there, while the text still follows in full.
std::string Record(uint32_t flag, std::string_view text, std::optional<uint32_t> length = {})
{
    std::string record(16, '\0');
    StoreLittle<uint32_t>(record.data() + 8, length.value_or(static_cast<uint32_t>(16 + text.size())));
    StoreLittle<uint32_t>(record.data() + 12, flag);
    return record + std::string(text);
}

// The file header takes 84 bytes and starts with the mark the importer checks for; the records
// follow directly.
std::string Container(std::string_view records)
{
    std::string header(84, '\0');
    header.replace(0, 4, "JMF6");
    return header + std::string(records);
}

/// Records the titles and texts that the progress displays show.
class TProgressLog : public TScriptedPrompter {
public:
    std::vector<std::string> lines;

    std::unique_ptr<TProgressDisplay> OpenProgress(std::string_view title, int64_t) override
    {
        lines.push_back(Concat("title ", title));
        // The display keeps a reference to lines, so it must not outlive this log.
        return std::make_unique<TDisplay>(lines);
    }

private:
    class TDisplay : public TProgressDisplay {
    public:
        explicit TDisplay(std::vector<std::string>& lines) : lines_(lines) {}
        void SetTitle(std::string_view title) override { lines_.push_back(Concat("title ", title)); }
        void SetTotal(int64_t) override {}
        void SetStatusText(std::string_view text) override { lines_.push_back(std::string(text)); }
        void SetButtonText(std::string_view) override {}
        bool Update(int64_t) override { return false; }
        // Reports no cancellation, so each import runs to its end.
        bool IsCancelled() const override { return false; }
        void Finish() override {}

    private:
        std::vector<std::string>& lines_;
    };
};

TEST_F(MailboxImportTest, EachImporterShowsItsProgressAndQuietShowsNone)
{
    const std::string message = "Subject: Hello\r\n\r\nText\r\n";
    struct Case {
        std::function<int64_t(Data4Mess&, const Path&)> import;
        std::string contents;
        std::vector<std::string> shown;
    };
    // The third argument of ImportRfc822File asks for quiet: the second row imports the same
    // message with true and expects no line at all. The binary importer uses a slightly different
    // text for its title and its status.
    const Case cases[] = {
        {[](Data4Mess& table, const Path& file) { return ImportRfc822File(table, file, false); },
         message,
         {"title Importing OutBox Messages", "Importing OutBox Messages", "Imported Hello"}},
        {[](Data4Mess& table, const Path& file) { return ImportRfc822File(table, file, true); }, message, {}},
        {ImportEudoraMailbox,
         Concat("From ???@???\r\n", message),
         {"title Importing Eudora Messages", "Importing Eudora Messages", "Imported Hello"}},
        {ImportMsInternetMail,
         Container(Record(1, message)),
         {"title Importing MS Internet Mail Messages", "Importing MS Internet Mail", "Imported Hello"}},
    };
    for (const Case& test : cases) {
        // Made anew for each row, so the lines start empty. It has to take over from the fixture's
        // prompter_ while it lives.
        TProgressLog log;
        EXPECT_EQ(test.import(*mess_, home_.Write("import.file", test.contents)), 1);
        EXPECT_EQ(log.lines, test.shown);
    }
}

TEST_F(MailboxImportTest, BinaryContainerReadsRecordsAndSkipsEmptyOnes)
{
    // The first text has a blank line ahead of its header, which is skipped. The second record is
    // a header without text and yields no message. The five bytes at the end are too few for a
    // record header, so reading stops there without an error.
    const std::string records = Record(1, "\r\nSubject: One\r\n\r\nFirst\r\n") + Record(0, "") +
                                Record(7, "Subject: Two\r\n\r\n..Second\r\n") + std::string(5, 'x');
    const Path file = home_.Write("mail.mbx", Container(records));
    EXPECT_EQ(ImportMsInternetMail(*mess_, file), 2);
    const std::vector<TQuilMessage> messages = ReadAll();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].GetHeaderValue("Subject"), "One");
    EXPECT_EQ(BodyOf(messages[0]), "First\n");
    EXPECT_EQ(BodyOf(messages[1]), ".Second\n");
    // Unlike the other two importers, this one leaves a missing From missing.
    EXPECT_FALSE(messages[1].HasHeaderValue("From"));
    EXPECT_TRUE(messages[1].Properties().read);
    EXPECT_EQ(messages[1].Properties().cabinetCode, "__IN");
}

TEST_F(MailboxImportTest, BinaryContainerStopsAtARecordThatDoesNotAdvance)
{
    // Both lengths are smaller than the 16-byte header. Moving on by 0 would read the same record
    // for ever, and by 8 would land inside its header. The importer must stop there, so "After" is
    // not reached although it is well formed.
    for (const uint32_t length : {0u, 8u}) {
        SCOPED_TRACE(length);
        const std::string records = Record(1, "Subject: Kept\r\n\r\nText\r\n") +
                                    Record(1, "Subject: Loop\r\n", length) +
                                    Record(1, "Subject: After\r\n\r\nText\r\n");
        EXPECT_EQ(ImportMsInternetMail(*mess_, home_.Write("loop.mbx", Container(records))), 1);
    }
    // One message from each pass of the loop: the table is not emptied in between.
    EXPECT_EQ(mess_->RecordCount(), 2);
}

TEST_F(MailboxImportTest, BinaryContainerTellsWhatIsWrongWithTheFile)
{
    // Forty bytes cannot hold the 84-byte header, which counts as a read error. The second file is
    // long enough but lacks the mark.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(40, 'J'), "File I/O Error"},
        {std::string(84, 'X'), "Not a MS Internet Mail File"},
    };
    for (const auto& [contents, text] : cases) {
        EXPECT_EQ(ImportMsInternetMail(*mess_, home_.Write("bad.mbx", contents)), 0);
        ASSERT_FALSE(prompter_.Prompts().empty());
        // The caption is checked before TakeTexts, which empties the list; the next round relies
        // on finding only its own text.
        EXPECT_EQ(prompter_.Prompts().back().caption, "Error Importing MS Internet Mail Messages");
        EXPECT_THAT(prompter_.TakeTexts(), ElementsAre(text));
    }
    EXPECT_EQ(ImportMsInternetMail(*mess_, home_ / "none.mbx"), 0);
    // A file that cannot be opened is reported here, whereas the other two importers return 0
    // without a word.
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre("File I/O Error"));
    EXPECT_EQ(mess_->RecordCount(), 0);
}

TEST_F(MailboxImportTest, AFailedWriteIsReported)
{
    const Path file = home_.Write("in.mbx", "From ???@???\r\nSubject: One\r\n\r\nText\r\n");
    {
        // Comes after the input file is written, since that write would fail as well. The message
        // that could not be stored is not counted.
        const TFullDisk full;
        EXPECT_EQ(ImportEudoraMailbox(*mess_, file), 0);
    }
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre(HasSubstr("could not all be stored")));
}

/// Messages as an export writes them: the outgoing form, dot-stuffed, each closed by a line with a dot.
std::string ExportedFile(std::vector<TQuilMessage>& messages)
{
    std::string file;
    for (TQuilMessage& message : messages) {
        TMessData raw;
        MessageToMime(raw, message, kEncodingNoMime);
        const std::string text = raw.ToWireText();
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::string_view line = TakeLine(rest);
            // A line that begins with a dot gets one more: ".dot first" becomes "..dot first" and
            // "..two dots" becomes "...two dots". The importer takes one off again, so the text
            // returns unchanged and no body line can pass for the closing dot.
            file += Concat(line.starts_with('.') ? "." : "", line, "\r\n");
        }
        // The dot closes the message, and the empty line after it is skipped as a blank line
        // before the next header.
        file += ".\r\n\r\n";
    }
    return file;
}

TEST_F(MailboxImportTest, WhatAnExportWritesImportsBack)
{
    const TScratchDirectory files;
    std::vector<TQuilMessage> messages(2);
    messages[0].SetHeaderValue("Subject", "Plain");
    messages[0].SetTo("bob@example.org");
    messages[0].SetBodyText(".dot first\n..two dots\nlast\n");
    messages[0].Properties().encoding = kEncodingNoMime;
    messages[1].SetHeaderValue("Subject", "With a file – ✓");
    messages[1].SetBodyText("See the file.\n");
    messages[1].AttachFile(files.Write("notes.pdf", "%PDF notes").string());
    // Stays in scope up to the last check, which reads the imported attachment from disk by its
    // stored path.
    const TDownloadDirectory downloads;

    EXPECT_EQ(ImportRfc822File(*mess_, home_.Write("export.msg", ExportedFile(messages)), true), 2);
    const std::vector<TQuilMessage> imported = ReadAll();
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(BodyOf(imported[0]), ".dot first\n..two dots\nlast\n");
    EXPECT_EQ(imported[0].To().GetLiteral(), "bob@example.org");
    EXPECT_EQ(imported[1].GetHeaderValue("Subject"), "With a file – ✓");
    EXPECT_THAT(BodyOf(imported[1]), HasSubstr("See the file."));
    ASSERT_EQ(imported[1].GetAttachmentCount(), 1u);
    // Compares the contents and not the path, because the import writes a file of its own.
    EXPECT_EQ(ReadFile(imported[1].Attachments().At(0).file), "%PDF notes");
}

TEST_F(MailboxImportTest, TheWelcomeMessageIsAnUnreadMessageInTheInBox)
{
    // The shipped message relies on the _ImportIn header: without it the import would file it in
    // the OutBox as outgoing.
    EXPECT_EQ(ImportRfc822File(*mess_, TestFile("../resources/welcome.msg"), true), 1);
    const TQuilMessage welcome = Read(1);
    EXPECT_EQ(welcome.GetHeaderValue("Subject"), "Welcome to Quillet");
    EXPECT_TRUE(welcome.IsIncoming());
    EXPECT_FALSE(welcome.Properties().read);
    EXPECT_EQ(welcome.Properties().cabinetCode, "__IN");
    EXPECT_FALSE(welcome.HasHeaderValue("_ImportIn"));
    EXPECT_THAT(BodyOf(welcome), HasSubstr("Welcome to Quillet!"));
    EXPECT_EQ(Unread("__IN"), 1);
}

} // namespace
} // namespace quillet
