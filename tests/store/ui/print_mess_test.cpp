/*
 * Prints messages to a PDF in a scratch home and reads the result back with the pdftotext and
 * pdfinfo tools. Printing goes through one shared object: messages are appended one after another
 * to a hidden text control, and the finished document is then sent to the printer and the control
 * emptied. PrintMessages does the whole run in one call, while other tests take the steps singly
 * to look at the control in between. Because that object, the printer and the page set-up are
 * global, each test has to leave them idle and as they were.
 */
#include "richtext/tx_format.h"
#include "services/ui/fonts.h"
#include "services/ui/main_window.h"
#include "store/ui/print_mess.h"
#include "support/scratch.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace quillet {
namespace {

TQuilMessage MakeMessage(std::string_view subject, std::string_view to, std::string_view body)
{
    TQuilMessage message;
    message.SetHeaderValue("Subject", subject);
    message.SetHeaderValue("From", "Ann Archer <ann@example.org>");
    message.SetTo(to);
    // A fixed UTC time; the header test formats the same value itself, so its result does not
    // depend on the local time zone.
    message.SetReceivedTime(TTime::FromUtc({TDate(2026, 3, 2), 10, 0, 0}));
    message.SetBodyString(body);
    return message;
}

// The lines are numbered from 1, so finding the last number shows that the body was printed to its
// end.
std::string LongBody(std::string_view word, int lines)
{
    std::string body;
    for (int i = 1; i <= lines; ++i)
        body += std::string(word) + " line " + std::to_string(i) + "\r\n";
    return body;
}

/// A home for the settings, the program's printer writing to a PDF there, and the printer left idle afterwards.
class MessagePrinting : public testing::Test {
protected:
    MessagePrinting()
    {
        // The members are initialised before this body runs, so pdf_ already names a file in the
        // scratch home.
        ApplicationPrinter().setOutputFormat(QPrinter::PdfFormat);
        ApplicationPrinter().setOutputFileName(QString::fromStdString(pdf_.string()));
    }
    ~MessagePrinting() override
    {
        PrintMess().EndPrinting();
        // The lister is global too; one left behind would replace the recipients in later tests.
        TPrintMess::SetRecipientLister({});
    }

    // The -layout option keeps the blanks that align the header labels, and "-" sends the text to
    // standard output.
    std::string PdfText() const { return RunTool("pdftotext", {"-layout", pdf_.string(), "-"}); }
    int PdfPages() const
    {
        const std::string info = RunTool("pdfinfo", {pdf_.string()});
        // Skips the six characters of "Pages:"; stoi passes over the blanks before the number and
        // stops after it.
        return std::stoi(info.substr(info.find("Pages:") + 6));
    }

    TScratchHome home_;
    Path pdf_ = home_ / "printed.pdf";
};

TEST_F(MessagePrinting, TwoMessagesMakeOneDocumentOfHeadersAndBodies)
{
    const TQuilMessage first = MakeMessage("First news", "bob@example.org", LongBody("alpha", 120));
    const TQuilMessage second = MakeMessage("Second news", "carol@example.org", LongBody("omega", 120));
    ASSERT_TRUE(PrintMessages({&first, &second}, kPrintMessagesTitle, false));

    EXPECT_GE(PdfPages(), 4);
    const std::string text = PdfText();
    const std::vector<std::string> order = {"Subject: First news",      "   From: Ann Archer <ann@example.org>",
                                            "     To: bob@example.org", "   Date: ",
                                            "alpha line 1\n",           "alpha line 120",
                                            "Subject: Second news",     "     To: carol@example.org",
                                            "omega line 1\n",           "omega line 120"};
    size_t at = 0;
    for (const std::string& piece : order) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found + piece.size();
    }
    // Writes a picture of the first page, and only when the variable names a directory for it.
    if (const char* snapshots = getenv("QUILLET_SNAPSHOTS"))
        RunTool("pdftoppm",
                {"-png", "-r", "50", "-f", "1", "-l", "1", pdf_.string(), std::string(snapshots) + "/printed-message"});
}

TEST_F(MessagePrinting, HeaderBlockListsEachRecipientOnItsLine)
{
    struct Case {
        const char* to;
        std::string lines;
    };
    // Labels fill nine columns, as in "Subject: ", and each further recipient is indented by nine
    // blanks to line up. The comma inside the quotes of "Doe, Jo" does not separate recipients,
    // and blanks around an address are dropped.
    const Case cases[] = {
        {"", "     To: \r\n"},
        {"bob@example.org", "     To: bob@example.org\r\n"},
        {"bob@example.org, \"Doe, Jo\" <jo@example.org>,  carol@example.org ",
         "     To: bob@example.org\r\n         \"Doe, Jo\" <jo@example.org>\r\n         carol@example.org\r\n"},
    };
    for (const Case& c : cases) {
        const std::string block = TPrintMess::BuildHeaderBlock(MakeMessage("Hello", c.to, "body"));
        EXPECT_EQ(block, "Subject: Hello\r\n   From: Ann Archer <ann@example.org>\r\n" + c.lines +
                             "   Date: " + TTime::FromUtc({TDate(2026, 3, 2), 10, 0, 0}).AsString())
            << c.to;
    }

    // With a lister set, the recipients come from it and not from the To header, which is empty
    // here. Its entries are trimmed in the same way.
    TPrintMess::SetRecipientLister([](const TQuilMessage&) {
        return std::vector<std::string>{"Team <team@example.org>", "  dave@example.org  "};
    });
    const std::string block = TPrintMess::BuildHeaderBlock(MakeMessage("Hello", "", "body"));
    EXPECT_NE(block.find("     To: Team <team@example.org>\r\n         dave@example.org\r\n"), std::string::npos);
}

TEST_F(MessagePrinting, ABodyInTheFileIsReadAndAMissingOneRefused)
{
    const std::string body = "stored far away in the memo file";
    const Path memo = home_.Write("MESS.FPT", "0123456789" + body + "tail");
    TQuilMessage stored = MakeMessage("Stored", "bob@example.org", "");
    stored.Body().SetType("text", "plain");
    // The body begins after the ten digits, at offset 10. The text behind it shows whether more
    // than the given length is read.
    stored.Body().SetReference(memo, 10, body.size());
    ASSERT_TRUE(PrintMess().BeginPrinting());
    EXPECT_TRUE(PrintMess().PrintMessage(stored));
    const std::string held = PrintMess().GetPrintControl()->GetText();
    EXPECT_NE(held.find(body), std::string::npos);
    EXPECT_EQ(held.find("tail"), std::string::npos);
    // Printing reads the text from the file without loading it into the message, which is const
    // for the printer in the other tests as well.
    EXPECT_FALSE(stored.Body().IsLoaded());

    TQuilMessage lost = MakeMessage("Lost", "bob@example.org", "");
    lost.Body().SetReference(home_ / "gone.fpt", 0, 40);
    EXPECT_FALSE(PrintMess().PrintMessage(lost));
    // The header goes into the control before the body is read, so it remains there after the
    // refusal.
    EXPECT_NE(PrintMess().GetPrintControl()->GetText().find("Subject: Lost"), std::string::npos);
}

TEST_F(MessagePrinting, ANativeBodyKeepsItsFormat)
{
    TTX source;
    source.SetText("bold words");
    source.SetSelection(0, 4);
    source.SetSelStyle(kStyleBold, true);
    TQuilMessage rich = MakeMessage("Rich", "bob@example.org", "");
    rich.SetTxBodyBuffer(source.GetTXDocument());

    // Works without BeginPrinting: the first message makes the hidden control if there is none.
    ASSERT_TRUE(PrintMess().PrintMessage(rich));
    TTX& control = *PrintMess().GetPrintControl();
    const std::string text = control.GetText();
    const size_t at = text.find("bold words");
    ASSERT_NE(at, std::string::npos);
    control.SetSelection(static_cast<int64_t>(at), static_cast<int64_t>(at) + 4);
    EXPECT_TRUE(control.SelHasStyle(kStyleBold));
    EXPECT_FALSE(control.isVisible());

    // The next message's header takes the print font without touching the body before it.
    ASSERT_TRUE(PrintMess().PrintMessage(MakeMessage("Plain", "bob@example.org", "plain words")));
    // The second message is appended behind the first, so the earlier offset still points at the
    // same words.
    control.SetSelection(static_cast<int64_t>(at), static_cast<int64_t>(at) + 4);
    EXPECT_TRUE(control.SelHasStyle(kStyleBold));
    const int64_t plain = static_cast<int64_t>(control.GetText().find("Subject: Plain"));
    control.SetSelection(plain, plain + 7);
    EXPECT_FALSE(control.SelHasStyle(kStyleBold));
    EXPECT_EQ(control.textCursor().charFormat().fontFamilies().toStringList().value(0), GetMessageFont().family());
}

TEST_F(MessagePrinting, ANativeBodyWithALinkIsPrintedWhole)
{
    TTX source;
    source.InsertField("the site", kTXHyperlink, "http://example.org/");
    // After the insertion the caret stands behind the link, so this text follows it.
    source.ReplaceSel(" and more");
    TQuilMessage linked = MakeMessage("Linked", "bob@example.org", "");
    linked.SetTxBodyBuffer(source.GetTXDocument());
    ASSERT_TRUE(PrintMess().PrintMessage(linked));
    EXPECT_NE(PrintMess().GetPrintControl()->GetText().find("the site and more"), std::string::npos);
}

TEST_F(MessagePrinting, TheControlIsEmptiedAfterEachDocument)
{
    // There is no control yet, so there is nothing to print.
    EXPECT_FALSE(PrintMess().PrintDocument("Nothing", false));

    const TQuilMessage message = MakeMessage("Once", "bob@example.org", "printed once");
    PrintMess().BeginPrinting();
    PrintMess().PrintMessage(message);
    ASSERT_TRUE(PrintMess().PrintDocument(kPrintMessagesTitle, false));
    EXPECT_TRUE(PrintMess().LastRunPrinted());
    EXPECT_EQ(PrintMess().GetPrintControl()->GetTextLength(), 0);
    EXPECT_NE(PdfText().find("printed once"), std::string::npos);

    // The control still exists but is empty, so the run succeeds and gives a single page without
    // the earlier text.
    ASSERT_TRUE(PrintMess().PrintDocument(kPrintMessagesTitle, false));
    EXPECT_EQ(PdfPages(), 1);
    EXPECT_EQ(PdfText().find("printed once"), std::string::npos);
    EXPECT_EQ(PrintRunsInProgress(), 0);

    PrintMess().EndPrinting();
    EXPECT_EQ(PrintMess().GetPrintControl(), nullptr);
    // An emptied control can be printed, but after EndPrinting there is none and the call is
    // refused again.
    EXPECT_FALSE(PrintMess().PrintDocument(kPrintMessagesTitle, false));
}

TEST_F(MessagePrinting, ThePageSetUpLaysOutThePages)
{
    const TQuilMessage message = MakeMessage("Pages", "bob@example.org", LongBody("page", 200));
    // The page set-up is global; the copy is put back at the end of the test.
    const TTXPageLayout saved = PageSetupRecord();
    PrintMess().BeginPrinting();
    PrintMess().PrintMessage(message);
    const int fullPages = PrintMess().GetPrintControl()->PageCount();
    PageSetupRecord().margins[3] = 8640;
    // The printable area is derived from the margins and has to be worked out again after one
    // changes. BeginPrinting then hands the new layout to the control, and the smaller area needs
    // more pages for the same text.
    UpdatePrintRectangle(PageSetupRecord());
    PrintMess().BeginPrinting();
    PrintMess().PrintMessage(message);
    EXPECT_EQ(PrintMess().GetPrintControl()->PageLayout().printBottom, PageSetupRecord().printBottom);
    EXPECT_GT(PrintMess().GetPrintControl()->PageCount(), fullPages);
    PageSetupRecord() = saved;
}

TEST_F(MessagePrinting, ARunStartedWhilePagesGoOutIsRefused)
{
    const TQuilMessage message = MakeMessage("Long", "bob@example.org", LongBody("long", 400));
    const TQuilMessage intruder = MakeMessage("Intruder", "eve@example.org", "intruding body");
    // Starts as true, so that false at the end proves the second run was tried and refused.
    bool nested = true;
    bool modal = false;
    QTimer timer;
    // The timer can fire only while the printing run processes events, which is when its abort
    // dialog is open. It tries the second run on each tick until that dialog has been seen.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget(); dialog && !modal) {
            modal = dialog->objectName() == "printAbortDialog";
            nested = PrintMessages({&intruder}, kAutoPrintTitle, false);
        }
    });
    timer.start(0);
    ASSERT_TRUE(PrintMessages({&message}, kPrintMessagesTitle, false));
    EXPECT_TRUE(modal);
    EXPECT_FALSE(nested);
    const std::string text = PdfText();
    EXPECT_NE(text.find("long line 400"), std::string::npos);
    // The refused message must not have slipped into the document being printed.
    EXPECT_EQ(text.find("Intruder"), std::string::npos);
}

TEST_F(MessagePrinting, TheHiddenWindowsLiveUnderTheActiveWindowAndOutliveNone)
{
    auto window = std::make_unique<QWidget>();
    window->show();
    SetActiveChild(window.get());
    ASSERT_TRUE(PrintMess().BeginPrinting());
    TTX* control = PrintMess().GetPrintControl();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(window->isAncestorOf(control));
    EXPECT_FALSE(control->isVisible());
    const TQuilMessage message = MakeMessage("Under", "bob@example.org", "kept hidden");
    ASSERT_TRUE(PrintMess().PrintMessage(message));
    EXPECT_FALSE(control->isVisible());

    // A window that closes takes the hidden windows along; the next message makes new ones.
    SetActiveChild(nullptr);
    // Deleting a widget deletes its children, so control points to nothing from here on and must
    // not be used again.
    window.reset();
    EXPECT_EQ(PrintMess().GetPrintControl(), nullptr);
    ASSERT_TRUE(PrintMess().PrintMessage(message));
    ASSERT_TRUE(PrintMess().PrintDocument(kPrintMessagesTitle, false));
    EXPECT_NE(PdfText().find("kept hidden"), std::string::npos);
}

TEST_F(MessagePrinting, AFailedRunIsReported)
{
    // The directory does not exist, so the printer cannot open its output.
    ApplicationPrinter().setOutputFileName("/nonexistent-directory/out.pdf");
    const TQuilMessage message = MakeMessage("Nowhere", "bob@example.org", "body");
    EXPECT_FALSE(PrintMessages({&message}, kAutoPrintTitle, false));
    // PrintMessages also takes down the hidden control when the run fails, so the next run starts
    // afresh.
    EXPECT_EQ(PrintMess().GetPrintControl(), nullptr);
}

} // namespace
} // namespace quillet
