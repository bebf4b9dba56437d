/*
 * Tests the text, prompt, browser, status bar and drawing helpers that the user interface shares.
 * Text helpers are compared by input and result, and questions to the user are answered or noted
 * by a scripted prompter. A browser launch is watched through the log of a small shell script,
 * since it runs in a process of its own. The drawing helpers paint into images in memory, whose
 * pixels are then read back.
 */
#include "fhtool/ui/edit_box.h"
#include "fhtool/ui/shared_utilities.h"
#include "fhtool/ui/status_panes.h"
#include "fhtool/ui/tree_item.h"
#include "fhtool/ui/window_helpers.h"
#include "platform/qt_text.h"
#include "platform/utf8.h"
#include "services/config.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;

TEST(QuoteText, LinesAreWrappedToTheWidthAndPrefixed)
{
    // The prefix and a word's trailing blank count towards the width: "> aaa bbb " is exactly 10,
    // so ccc goes to the next line. Characters are counted, not bytes: "> déjà vu" has 9
    // characters in 11 bytes and still fits into 10. A prefix that fills the whole width leaves
    // the text unquoted, and a word longer than the width gets a line of its own.
    const std::tuple<std::string_view, std::string_view, int, std::string_view> cases[] = {
        {"aaa bbb ccc", "> ", 10, "> aaa bbb \n> ccc"},
        {"", "> ", 10, ""},
        {"short text", "> > ", 4, "short text"},
        {"one\ntwo", "> ", 72, "> one\n> two"},
        {"one\r\ntwo\n", "> ", 72, "> one\r\n> two\n"},
        {"tiny enormousword x", "> ", 8, "> tiny \n> enormousword \n> x"},
        {"été déjà vu", "> ", 10, "> été \n> déjà vu"},
    };
    for (const auto& [text, prefix, width, quoted] : cases)
        EXPECT_EQ(QuoteText(text, prefix, width), quoted) << text;
}

TEST(LineEnds, EveryLineEndsOneWay)
{
    EXPECT_EQ(StripCarriageReturns("one\r\ntwo\r\n"), "one\ntwo\n");
    // All carriage returns before a line feed go, not just one, and a last line without an end is
    // given one.
    EXPECT_EQ(StripCarriageReturns("one\r\r\ntwo"), "one\ntwo\n");
    EXPECT_EQ(AddCarriageReturns("one\ntwo"), "one\r\ntwo\r\n");
    EXPECT_EQ(AddCarriageReturns("one\r\ntwo\n"), "one\r\ntwo\r\n") << "a CR LF stays one";
    EXPECT_EQ(AddCarriageReturns(""), "");
}

TEST(EncryptionKey, CancelKeepsTheKeyAndAnEmptyAnswerIsAKey)
{
    TScriptedPrompter prompter;
    std::string key = "old";
    // No value stands for a cancelled prompt: the function returns false and must leave the
    // caller's key alone.
    prompter.WillType(std::nullopt);
    EXPECT_FALSE(PromptForEncryptionKey(key));
    EXPECT_EQ(key, "old");
    prompter.WillType("");
    EXPECT_TRUE(PromptForEncryptionKey(key));
    EXPECT_EQ(key, "");
}

class LaunchingUrls : public testing::Test {
protected:
    /// A browser that writes its arguments into a file.
    Path MakeBrowser()
    {
        // Each argument is printed in brackets on its own line, so the log shows how many came and
        // where each one ends. The log is named after the script's own path, with .log added.
        Path script =
            home.Write("browser", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$0.log\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script;
    }

    static std::string WaitFor(const Path& file)
    {
        // Waits at most 300 times 10 ms. If the file never comes, the result is an empty text and
        // the comparison fails instead of the test hanging.
        for (int wait = 0; wait < 300 && !std::filesystem::exists(file); ++wait)
            QTest::qWait(10);
        // The shell creates the log before the loop prints into it, so the file can exist while it
        // is still incomplete.
        QTest::qWait(50);
        return ReadFileIfExists(file).value_or("");
    }

    TScratchHome home;
    TScriptedPrompter prompter;
};

TEST_F(LaunchingUrls, WithoutABrowserTheDesktopIsAskedAndAFailureIsShown)
{
    // Three ways to end up without a browser. In the first, /bin/true could be started, so the
    // failure shows that the flag for the default browser overrules the configured command.
    for (const auto& [useDefault, browser] : {std::pair{1, "/bin/true"}, std::pair{0, "???"}, std::pair{0, " "}}) {
        TQuilletConfig::WriteInt("Config", "UseDefaultWebBrowser", useDefault);
        TQuilletConfig::WriteString("Config", "WebBrowse", browser);
        EXPECT_FALSE(LaunchUrl("http://example.org/"));
        ASSERT_EQ(prompter.Prompts().size(), 1u);
        EXPECT_EQ(prompter.Prompts()[0].caption, "Unable to launch URL <http://example.org/>");
        // Taking the texts also empties the prompter, which is why every round can expect exactly
        // one prompt.
        EXPECT_THAT(prompter.TakeTexts(), ElementsAre("These is no default web browser, please specify one in "
                                                      "File|Preferences|System"));
    }
}

TEST_F(LaunchingUrls, TheChosenBrowserGetsTheUrlAsOneArgumentThatIsNoOption)
{
    const Path browser = MakeBrowser();
    const TBrowserChoice choice{false, browser.string()};
    ASSERT_TRUE(LaunchUrlWith(choice, "http://example.org/a page?q=$(id)&x=`id`"));
    // The blank and the backticks arrive percent-encoded, while $(id) arrives as written. One
    // bracketed line means one argument, with nothing split or run by a shell.
    EXPECT_EQ(WaitFor(browser.string() + ".log"), "[http://example.org/a%20page?q=$(id)&x=%60id%60]\n");
    EXPECT_TRUE(prompter.Prompts().empty());

    // A browser would read a leading dash as the start of an option, so such an address is
    // refused, with one message for each attempt.
    EXPECT_FALSE(LaunchUrlWith(choice, "--new-window"));
    EXPECT_FALSE(LaunchUrlWith(choice, "-P"));
    EXPECT_EQ(prompter.TakeTexts().size(), 2u);
}

TEST(EditBox, TrailingBlanksNeverStay)
{
    TEditBox edit(nullptr, 255);
    edit.SetText("name   ");
    EXPECT_EQ(edit.text(), "name");
    edit.SetText("   ");
    EXPECT_EQ(edit.text(), "");
    // Set through setText, not SetText, so the trailing blanks have to go on another way than in
    // the lines above. Leading blanks are kept.
    edit.setText("  both  ");
    EXPECT_EQ(edit.GetText(), "  both");
    EXPECT_EQ(edit.GetInt(), 0);
    // The number is read from the leading digits, and a text that has none gives 0, as just above.
    edit.setText("42abc");
    EXPECT_EQ(edit.GetInt(), 42);
    edit.SetText(-7);
    EXPECT_EQ(edit.GetInt(), -7);
    EXPECT_EQ(edit.maxLength(), 255);

    edit.SetText("");
    // Without this Qt would use the Tab key to move the focus, and no tab character would reach
    // the text.
    edit.SetWantTab(true);
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_EQ(edit.text(), "\t");

    TStaticBox label;
    label.SetText("Subject:   ");
    EXPECT_EQ(label.GetText(), "Subject:");
    label.SetText(12);
    EXPECT_EQ(label.GetInt(), 12);
}

TEST(StatusPanes, TextsAndColoursReachThePanesOfTheMainStatusBar)
{
    SetStatusPane1TextColor("before any bar", Qt::red); // does nothing
    QMainWindow frame;
    AddStatusPanes(*frame.statusBar());
    // The pane functions take no bar as an argument. They write to the one set here, so the panes
    // must have been added to it.
    SetMainStatusBar(frame.statusBar());
    SetStatusPane0Text("Checking mail");
    SetStatusPane1TextColor("Sending failed", Qt::red);
    EXPECT_EQ(GetStatusPane(0)->text(), "Checking mail");
    EXPECT_EQ(GetStatusPane(0)->GetTextColor(), std::nullopt);
    EXPECT_EQ(GetStatusPane(1)->text(), "Sending failed");
    EXPECT_EQ(GetStatusPane(1)->GetTextColor(), QColor(Qt::red));
    EXPECT_EQ(GetStatusPane(1)->palette().color(QPalette::WindowText), QColor(Qt::red));
    // Setting a text without a colour must also take back the red of the last message, so the pane
    // shows the bar's own text colour again.
    SetStatusPane1String("Sent");
    EXPECT_EQ(GetStatusPane(1)->palette().color(QPalette::WindowText),
              frame.statusBar()->palette().color(QPalette::WindowText));
    // The main bar is global but the frame ends with this test, so the bar is unset first. After
    // that no pane is found.
    SetMainStatusBar(nullptr);
    EXPECT_EQ(GetStatusPane(0), nullptr);
}

TEST(WindowHelpers, TextIsCutToTheWidthWithAnEllipsis)
{
    const QFontMetrics metrics(QFont{});
    const int dots = 3 * metrics.horizontalAdvance('.');
    for (const std::string whole : {"Cabinets of the year", "Ünïcødé ✓ everywhere 🙂"}) {
        std::string text = whole;
        CutTextToWidth(metrics, text, metrics.horizontalAdvance(ToQ(whole)));
        EXPECT_EQ(text, whole) << "a text that fits stays";
        // Half the full width forces a cut. The part kept and three single dots must then fit into
        // it together.
        const int width = metrics.horizontalAdvance(ToQ(whole)) / 2;
        CutTextToWidth(metrics, text, width);
        ASSERT_TRUE(text.ends_with("..."));
        const std::string kept = text.substr(0, text.size() - 3);
        EXPECT_TRUE(whole.starts_with(kept));
        EXPECT_LE(metrics.horizontalAdvance(ToQ(kept)) + dots, width);
        // The cut must not fall inside a character of several bytes, such as the four of the last
        // one; valid text passes through this call unchanged.
        EXPECT_EQ(ToValidUtf8(text), text);
    }
    std::string empty;
    CutTextToWidth(metrics, empty, 0);
    EXPECT_EQ(empty, "");
    // The dots are given even when they do not fit into the width themselves.
    EXPECT_EQ(FitTextWithEllipsis("wide", metrics, 0), "...");
}

TEST(WindowHelpers, WindowsAreCentredAndKeptOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(200, 100);
    CenterWindow(nullptr, window);
    EXPECT_EQ(window.frameGeometry().center().x(), screen.center().x());
    QWidget huge;
    huge.resize(screen.width() * 2, screen.height() * 2);
    CenterWindow(nullptr, huge);
    // A window larger than the screen cannot be centred without losing its upper left corner, so
    // it is aligned to that corner.
    EXPECT_EQ(huge.pos(), screen.topLeft());
    QWidget reference;
    // The reference is 100 wide and ends at the right edge. A window of 200 centred on it would
    // reach about 50 pixels past the screen.
    reference.setGeometry(screen.right() - 100, screen.top() + 10, 100, 100);
    CenterWindow(&reference, window);
    EXPECT_EQ(window.frameGeometry().right(), screen.left() + screen.width() - 1) << "pushed back onto the screen";

    SetWindowTitle(window, "Größe");
    EXPECT_EQ(window.windowTitle(), "Größe");
    QLabel label(&window);
    // On a label the same call sets the visible text, not the window title.
    SetWindowTitle(label, "Status");
    EXPECT_EQ(label.text(), "Status");

    // The first set of flags is removed and the second added; the result tells whether anything
    // changed. The window does not have the flag yet, so removing it gives false.
    EXPECT_FALSE(ModifyWindowFlags(window, Qt::FramelessWindowHint, {}));
    EXPECT_TRUE(ModifyWindowFlags(window, {}, Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
}

TEST(WindowHelpers, EdgesAreDrawnAndTakenFromTheRectangle)
{
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QRect rect(0, 0, 6, 6);
    DrawEdges(painter, rect, EdgeLeft | EdgeBottom, Qt::red, Qt::blue);
    painter.end();
    // Each edge drawn takes one pixel off its side: the left moves x from 0 to 1 and the bottom
    // cuts the height from 6 to 5. A caller can draw the next edge or the content into what is
    // left.
    EXPECT_EQ(rect, QRect(1, 0, 5, 5));
    EXPECT_EQ(image.pixelColor(0, 2), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(3, 5), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(3, 0), QColor(Qt::white));

    QImage framed(8, 8, QImage::Format_RGB32);
    QPainter framing(&framed);
    QRect inside(0, 0, 8, 8);
    QPalette palette;
    Draw3dFrame(framing, inside, OuterRaised | InnerRaised, EdgeAll | FrameFill | FrameAdjust, palette);
    framing.end();
    // FrameAdjust takes off the outer and the inner ring, one pixel each on all four sides, so 8
    // by 8 becomes 4 by 4 at (2, 2).
    EXPECT_EQ(inside, QRect(2, 2, 4, 4));
    EXPECT_EQ(framed.pixelColor(0, 3), palette.color(QPalette::Button));
    EXPECT_EQ(framed.pixelColor(1, 3), palette.color(QPalette::Light));
    EXPECT_EQ(framed.pixelColor(4, 4), palette.color(QPalette::Base));
}

TEST(WindowHelpers, APictureStripLosesTheColourOfItsFirstStoredPixel)
{
    // Two 4 by 4 pictures on a cyan ground, each with one red pixel; a bitmap file stores the bottom row first.
    QImage strip(8, 4, QImage::Format_RGB32);
    strip.fill(Qt::cyan);
    strip.setPixelColor(1, 1, Qt::red);
    strip.setPixelColor(6, 2, Qt::red);
    strip.setPixelColor(7, 0, Qt::blue);
    // The first stored pixel is the lower left one, (0, 3) in image coordinates, and not (0, 0).
    EXPECT_EQ(GetBitmapBackgroundColor(strip), QColor(Qt::cyan));

    const QImage painted = MakeBackgroundBitmap(QPixmap::fromImage(strip), Qt::yellow).toImage();
    EXPECT_EQ(painted.pixelColor(0, 3), QColor(Qt::yellow));
    EXPECT_EQ(painted.pixelColor(1, 1), QColor(Qt::red));

    // The strip is cut every 4 pixels, so (6, 2) and (7, 0) become (2, 2) and (3, 0) of the second
    // picture.
    const TTreeImages images = TTreeImages::FromStrip(QPixmap::fromImage(strip), QSize(4, 4));
    ASSERT_EQ(images.icons.size(), 2U);
    const QImage second = images.icons[1].pixmap(QSize(4, 4)).toImage();
    EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0);
    EXPECT_EQ(second.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(second.pixelColor(3, 0), QColor(Qt::blue));

    // A strip that has transparency of its own keeps it as it is.
    QImage clear(4, 4, QImage::Format_ARGB32);
    clear.fill(Qt::cyan);
    // One transparent pixel is enough. The lower left pixel is still cyan, yet cyan is not made
    // transparent.
    clear.setPixelColor(3, 3, Qt::transparent);
    const QImage kept =
        TTreeImages::FromStrip(QPixmap::fromImage(clear), QSize(4, 4)).icons[0].pixmap(QSize(4, 4)).toImage();
    EXPECT_EQ(kept.pixelColor(0, 0), QColor(Qt::cyan));
}

} // namespace
} // namespace quillet
