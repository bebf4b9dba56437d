// One letter on its whole road: written and queued in the editor, sent to a real SMTP server, fetched back from a
// real POP3 server, read in the reading window, then answered and forwarded through the same servers.

#include "editor_fixture.h"
#include "fhtool/ui/edit_box.h"
#include "mime/mime_fixture.h"
#include "modules/real_servers.h"
#include "msgwin/mess_dlg.h"
#include "online/get_mail.h"
#include "online/send_mail.h"
#include "richtext/tx_format.h"
#include "services/ui/command_table.h"
#include "services/ui/main_window.h"
#include "store/filing_cabinet.h"
#include "store/mess_cache.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing_modules::TDovecot;
using testing_modules::TRelay;

/// Prints one line for each leaf part of a message: its type, its file name, and which of the marks it holds.
constexpr const char* kPartLister = R"(
import email, email.policy, sys
message = email.message_from_bytes(sys.stdin.buffer.read(), policy=email.policy.default)
print('subject', message['Subject'])
for part in message.walk():
    if part.is_multipart():
        continue
    content = part.get_content()
    text = content if isinstance(content, str) else content.decode('latin-1')
    marks = [mark for mark in sys.argv[1:] if mark in text]
    print(part.get_content_type(), part.get_filename() or '-', *marks)
)";

// Holds both servers and points the current account at them, so the ordinary send and fetch
// sessions run over real connections. The helpers turn each session into plain data: wire texts
// from SendOutBox, record numbers from Fetch.
class MailRoad : public EditorTest {
protected:
    MailRoad()
    {
        SetMainWindow(&main_);
        TAccount& account = GetAccountTable().GetCurrentAccount();
        account.user.login = "ann";
        account.user.password = TDovecot::kPassword;
        account.user.receiveServer = dovecot_.Address();
        account.user.sendServer = relay_.Address();
        account.user.deleteFromServer = true;
        account.user.checkMail = true;
        EXPECT_TRUE(GetAccountTable().Save());
    }
    ~MailRoad() override
    {
        // Editors a test left open go first, while the main window is still registered. That
        // registration must end here, because main_ is destroyed right after this body.
        for (TEMailEditDlg* editor : GetOpenMailEditors())
            delete editor->window();
        SetMainWindow(nullptr);
        CloseMessCache();
    }

    static bool RunToEnd(qlClientMail& session)
    {
        // The session reports its end by a signal, so the handler is connected before SetupWindow
        // starts the work; a session that closes at once is then still noticed. On a timeout
        // CleanupWindow runs all the same, and the false result fails the caller's check.
        bool closed = false;
        QObject::connect(&session, &qlClientMail::CloseRequested, [&closed] { closed = true; });
        session.SetupWindow();
        const bool ended = testing_modules::SpinUntil([&] { return closed; }, 30000);
        session.CleanupWindow();
        return ended;
    }

    /// Sends the OutBox; returns the wire text of each message the server took in this session.
    std::vector<std::string> SendOutBox()
    {
        // The relay keeps what earlier sessions sent, so the old count marks where this session
        // begins. In the test below the first call goes from 0 to 1 and returns one letter; the
        // second starts at 1, ends at 3 and returns the two answers.
        const size_t before = relay_.Kept().size();
        qlSendMail session(Mess(), -1);
        EXPECT_TRUE(RunToEnd(session));
        EXPECT_EQ(session.GetFailedCount(), 0);
        EXPECT_EQ(session.GetWarningsText(), "");
        std::vector<std::string> wire;
        const std::vector<std::string> kept = relay_.Kept();
        // Each kept entry is a JSON object with the message under "text". An entry that does not
        // parse adds an empty string, so the number of results still equals the number of messages
        // taken.
        for (size_t i = before; i < kept.size(); ++i)
            wire.push_back(
                QJsonDocument::fromJson(QByteArray::fromStdString(kept[i])).object()["text"].toString().toStdString());
        return wire;
    }

    /// Fetches the mailbox; returns the InBox records that arrived.
    std::vector<int32_t> Fetch()
    {
        const int32_t before = Mess().RecordCount();
        qlGetMail session(Mess(), -1, false);
        EXPECT_TRUE(RunToEnd(session));
        EXPECT_EQ(session.GetWarningsText(), "");
        std::vector<int32_t> records;
        // Record numbers start at 1 and new records go at the end: with 3 records before and 4
        // after, the result is {4}.
        for (int32_t record = before + 1; record <= Mess().RecordCount(); ++record)
            records.push_back(record);
        return records;
    }

    // Marks are printed in the order they are passed, after the type and file name, so an expected
    // line must list them in that same order.
    static std::string Parts(const std::string& wire, const std::vector<std::string>& marks)
    {
        return RunTool(
            "/usr/bin/python3",
            [&] {
                std::vector<std::string> arguments{"-c", kPartLister};
                arguments.insert(arguments.end(), marks.begin(), marks.end());
                return arguments;
            }(),
            wire);
    }

    // A failed ASSERT leaves just this helper and not the calling test, so callers check the
    // outcome of the command themselves.
    void Run(Command id, QWidget* window) { ASSERT_TRUE(DispatchCommand(id, window)) << static_cast<int>(id); }

    // The servers are members because the constructor body already needs their addresses, and
    // because they must outlast every session a test runs.
    TDownloadDirectory downloads_;
    TRelay relay_;
    TDovecot dovecot_;
    QWidget main_;
};

// Each stage feeds the next: the wire text sent is what gets delivered, the record fetched is what
// the reader shows, and both answers are commands on that reader. The size checks are ASSERTs
// where the next lines index the result.
TEST_F(MailRoad, ALetterWithALinkAPictureAndAnAttachmentComesBackWholeAndIsAnsweredAndForwarded)
{
    TQuilletConfig::WriteInt("Config", "QuoteStyle", 1);
    TQuilletConfig::WriteString("Config", "QuoteChar", ">");
    ASSERT_GE(QueueFormattedLetter("ann@example.org", "Road test"), 1);

    const std::vector<std::string> sent = SendOutBox();
    ASSERT_EQ(sent.size(), 1u);
    const std::string parts = Parts(sent[0], {"https://example.org/", "<B>bold</B>", "Hello"});
    EXPECT_THAT(parts, HasSubstr("subject Road test"));
    EXPECT_THAT(parts, HasSubstr("text/plain - Hello"));
    // A separate listing with a single mark, so that a hit would stand directly after the dash and
    // one pattern can rule it out.
    EXPECT_THAT(Parts(sent[0], {"\x01"}), Not(HasSubstr("text/plain - \x01"))) << "a picture's mark in the plain text";
    EXPECT_THAT(parts, HasSubstr("text/html - https://example.org/ <B>bold</B> Hello"));
    EXPECT_THAT(parts, HasSubstr("image/png"));
    EXPECT_THAT(parts, HasSubstr(" notes.txt"));

    dovecot_.Deliver(sent[0]);
    const std::vector<int32_t> arrived = Fetch();
    ASSERT_EQ(arrived.size(), 1u);
    // Follows from deleteFromServer, which the fixture switches on.
    EXPECT_EQ(dovecot_.Count(), 0u) << "the fetched letter was left on the server";
    const TQuilMessage fetched = Row(arrived[0]);
    EXPECT_TRUE(fetched.IsIncoming());
    EXPECT_EQ(fetched.GetHeaderValue("Subject"), "Road test");
    EXPECT_EQ(fetched.GetAttachmentCount(), 2u) << "the picture and the file";

    TMessDlg reader(nullptr, skein_);
    reader.resize(640, 420);
    reader.show();
    reader.ShowMessage(arrived[0]);
    QApplication::processEvents();
    ASSERT_TRUE(reader.IsRichView()) << "the HTML part was not shown";
    const std::string shown = reader.GetCurrentViewer()->GetText();
    EXPECT_THAT(shown, HasSubstr("Hello bold world, see our site."));

    // A reply quotes the selection, so the whole body is selected first.
    reader.GetCurrentViewer()->SetSelection(0, reader.GetCurrentViewer()->GetTextLength());
    Run(Command::Reply, &reader);
    ASSERT_EQ(GetOpenMailEditors().size(), 1u);
    TEMailEditDlg& reply = *GetOpenMailEditors().back();
    EXPECT_THAT(reply.GetTextControl()->GetText(), HasSubstr(">Hello bold world"));
    reply.CmQueue();
    ASSERT_GE(reply.GetRecordNumber(), 1);

    Run(Command::Forward, &reader);
    // Queueing leaves the reply's editor open, hence two editors here, with the new one at the
    // back.
    ASSERT_EQ(GetOpenMailEditors().size(), 2u);
    TEMailEditDlg& forward = *GetOpenMailEditors().back();
    forward.findChild<TEditBox*>("to")->SetText("bob@example.net");
    forward.CmQueue();
    ASSERT_GE(forward.GetRecordNumber(), 1);

    const std::vector<std::string> answers = SendOutBox();
    ASSERT_EQ(answers.size(), 2u);
    // Finds an answer by its subject, so the order in which the two were sent does not matter. The
    // newline in the search text makes the subject match to its end, and the fallback text names
    // the missing subject in the failure output.
    const auto sentWith = [&](std::string_view subject) {
        for (const std::string& wire : answers)
            if (std::string listed = Parts(wire, {"Hello", "Attached text"});
                listed.find(Concat("subject ", subject, "\n")) != std::string::npos)
                return listed;
        return std::string("none with subject ") + std::string(subject);
    };
    EXPECT_THAT(sentWith("Re: Road test"), HasSubstr("Hello"));
    const std::string forwarded = sentWith("Forward : Road test");
    EXPECT_THAT(forwarded, HasSubstr("Hello"));
    // "Hello" is listed before "Attached text", so this match also shows that the attachment's own
    // line holds no "Hello".
    EXPECT_THAT(forwarded, HasSubstr("notes.txt Attached text")) << "the forward lost its attachment";
    EXPECT_THAT(forwarded, Not(HasSubstr("image/dat"))) << "the picture went on as something else";
    // The part listing prints no recipient, so the address is checked in the raw wire text.
    const auto forwardWire = std::ranges::find_if(
        answers, [](const std::string& wire) { return wire.find("Forward : ") != std::string::npos; });
    ASSERT_NE(forwardWire, answers.end());
    EXPECT_THAT(*forwardWire, HasSubstr("To: bob@example.net"));
}

} // namespace
} // namespace quillet
