/*
 * Feeds small in-memory texts to a scrolling text viewer, drives it with mouse and key events, and
 * compares paragraphs, selection, launched addresses and painted pixels with worked-out values.
 * Text travels from SourceOf through SetSource into the viewer; RecalcMetrics, ResetScroll and a
 * repaint follow before LineWindow is read. Positions are byte offsets into the source, and
 * paragraphs put above it take negative ones. After a key or scroll bar event the tests repaint
 * again before looking at the window.
 */
#include "richtext/ui/big_static.h"
#include "richtext/ui/tx_big_static.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <gmock/gmock.h>

#include <sstream>

namespace quillet {
namespace {

std::unique_ptr<TBigStaticData> SourceOf(std::string text)
{
    return std::make_unique<TBigStaticData>(std::make_unique<std::istringstream>(std::move(text)));
}

std::string Numbered(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

class ViewerTest : public testing::Test {
protected:
    ViewerTest()
    {
        QFont font("DejaVu Sans Mono");
        font.setPixelSize(12);
        viewer.SetWindowFont(font, false);
        viewer.resize(300, 200);
        viewer.show();
        // EXPECT is used because an ASSERT macro returns from the function, which does not compile
        // in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        viewer.SetLauncher([this](const std::string& url) { launched.push_back(url); });
    }

    void Show(std::string text)
    {
        viewer.SetSource(SourceOf(std::move(text)).release(), true);
        viewer.RecalcMetrics();
        viewer.ResetScroll();
        viewer.viewport()->repaint();
    }

    /// A point on the character at byte `index` of the top paragraph's first line.
    QPoint PointAt(size_t index)
    {
        // Needs a painted, non-empty window, since front() of an empty one is undefined. The x is
        // the width of the text before the character plus two pixels, to land inside it; the y is
        // the middle of the first row, less the part already scrolled off the top.
        const TBigStaticPara& top = *viewer.LineWindow().front();
        QFontMetrics metrics(viewer.ViewerFont());
        const int x = metrics.horizontalAdvance(QString::fromStdString(top.text.substr(0, index)));
        return {x + 2, viewer.LineHeight() / 2 - viewer.TopOffset()};
    }

    std::string TopText() const { return viewer.LineWindow().empty() ? "" : viewer.LineWindow().front()->text; }

    TTXBigStatic viewer;
    std::vector<std::string> launched;
};

TEST(BigStaticData, ReadsTheParagraphThatHoldsAPosition)
{
    // The first line feed is byte 11, so the next paragraph starts at 12; the second is byte 20,
    // so the last starts at 21. One control character before a line feed is dropped: the carriage
    // return of the first paragraph, but just the 0x1A of the second, whose carriage return stays.
    // Position 20, the line feed itself, still belongs to the paragraph it ends.
    auto source = SourceOf("first line\r\nsecond\r\x1A\nno end");
    std::string text;
    int64_t end = 0;
    const struct {
        int64_t position;
        int64_t start;
        const char* text;
        int64_t end;
    } cases[] = {
        {0, 0, "first line", 12}, {5, 0, "first line", 12}, {12, 12, "second\r", 21},
        {20, 12, "second\r", 21}, {23, 21, "no end", 28}, // no line feed: start + length + 1
    };
    for (const auto& [position, start, expected, expectedEnd] : cases) {
        SCOPED_TRACE(position);
        EXPECT_EQ(source->ReadParagraph(text, end, position), start);
        EXPECT_EQ(text, expected);
        EXPECT_EQ(end, expectedEnd);
    }
    EXPECT_EQ(source->ReadParagraph(text, end, -1), -1);
    EXPECT_EQ(TBigStaticData().ReadParagraph(text, end, 0), -1);
    EXPECT_FALSE(TBigStaticFileData("  ").IsOpen());
}

TEST_F(ViewerTest, LaysOutByWidthBreakingAtBlanksOrAfterTheCharacterThatPassesIt)
{
    TBigStaticPara words{"aaaa bbbb cccc", {}, 0, 0, 0, {}, 0, 15};
    QFontMetrics metrics(viewer.ViewerFont());
    // Room for nine characters. The blank after "bbbb" stays with the first line, so that line
    // ends at 10, one past the blank, and the second at 14, the length of the text.
    const int width = metrics.horizontalAdvance("aaaa bbbb") + 1;
    viewer.LayoutParagraph(words, width);
    EXPECT_THAT(words.lineEnds, testing::ElementsAre(10, 14));
    EXPECT_EQ(words.height, 2 * viewer.LineHeight());

    TBigStaticPara solid{"xxxxxxxxxx", {}, 0, 0, 0, {}, 0, 11};
    viewer.LayoutParagraph(solid, metrics.horizontalAdvance("xxx") + 1);
    EXPECT_EQ(solid.lineEnds.front(), 4u); // the fourth x passed the width and ends the line
}

TEST_F(ViewerTest, FindsWebAddressesAndLaunchesExactlyTheClickedOne)
{
    // The first address covers bytes 5 to 28, without the brackets around it. A hot spot's last
    // byte is inclusive, hence the + 1 in the length below.
    Show("see (http://example.org/a?b=1) and ftp://x.y/z end\n");
    ASSERT_FALSE(viewer.LineWindow().empty());
    const TBigStaticPara& top = *viewer.LineWindow().front();
    ASSERT_EQ(top.hotSpots.size(), 2u);
    EXPECT_EQ(top.text.substr(top.hotSpots[0].first, top.hotSpots[0].last - top.hotSpots[0].first + 1),
              "http://example.org/a?b=1");

    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, {}, PointAt(8));
    EXPECT_THAT(launched, testing::ElementsAre("http://example.org/a?b=1"));
    EXPECT_TRUE(viewer.LineWindow().front()->hotSpots[0].visited);
    // A drag that starts on an address selects and launches nothing.
    QTest::mousePress(viewer.viewport(), Qt::LeftButton, {}, PointAt(8));
    // Byte 14 is still within the address pressed at byte 8, so releasing on the same address is
    // not enough to make a click.
    QTest::mouseMove(viewer.viewport(), PointAt(14));
    QTest::mouseRelease(viewer.viewport(), Qt::LeftButton, {}, PointAt(14));
    EXPECT_EQ(launched.size(), 1u);
    EXPECT_TRUE(viewer.HasSelection());
}

TEST_F(ViewerTest, SelectionAcrossParagraphsCopiesThePartsJoined)
{
    Show("alpha beta\ngamma delta\n");
    QTest::mousePress(viewer.viewport(), Qt::LeftButton, {}, PointAt(6));
    // The fixed-width font lets an x measured on the top paragraph serve for the row below. Index
    // 4 there is the last letter of "gamma", and the character under the pointer is part of the
    // selected text.
    QPoint second = PointAt(4);
    second.ry() += viewer.LineHeight();
    QTest::mouseMove(viewer.viewport(), second);
    QTest::mouseRelease(viewer.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(viewer.GetSelectedText("\n"), "beta\ngamma");
    QTest::keyClick(&viewer, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "beta\ngamma");

    // The text taken includes the character at the end position: 6 to 9 are "beta" and 10 is the
    // line feed, which comes out as the separator passed in.
    viewer.SetSelectionEnds(6, 10); // up to the line feed of the first paragraph
    EXPECT_EQ(viewer.GetSelectedText("|"), "beta|");
    EXPECT_EQ(viewer.GetRTF(), "beta\n");
    EXPECT_EQ(viewer.GetText(), "alpha beta\ngamma delta\n");
}

TEST_F(ViewerTest, PrependedLinesShowAboveTheSourceInReverseOrder)
{
    viewer.SetSource(SourceOf("body\n").release(), true);
    viewer.PrependParagraph("A");
    // Added last, so it stands on top. The extent counts characters without line feeds, 1 for "A"
    // and 2 for "BB", and the scroll bar starts that far below zero. The text length covers just
    // the five bytes of the source.
    viewer.PrependParagraph("BB", TBigStaticPara::kRuleBelow);
    viewer.RecalcMetrics();
    viewer.ResetScroll();
    viewer.viewport()->repaint();
    ASSERT_GE(viewer.LineWindow().size(), 3u);
    EXPECT_EQ(viewer.LineWindow()[0]->text, "BB");
    EXPECT_EQ(viewer.LineWindow()[1]->text, "A");
    EXPECT_EQ(viewer.LineWindow()[2]->text, "body");
    EXPECT_EQ(viewer.PrependedExtent(), 3);
    EXPECT_EQ(viewer.verticalScrollBar()->minimum(), -3);
    EXPECT_EQ(viewer.GetTextLength(), 5);
}

TEST_F(ViewerTest, KeysScrollByLineAndPageAndBackToTheTop)
{
    Show(Numbered(200));
    viewer.setFocus();
    QTest::keyClick(&viewer, Qt::Key_Down);
    QTest::keyClick(&viewer, Qt::Key_Down);
    viewer.viewport()->repaint();
    EXPECT_EQ(TopText(), "line 2");
    QTest::keyClick(&viewer, Qt::Key_Up);
    viewer.viewport()->repaint();
    EXPECT_EQ(TopText(), "line 1");
    QTest::keyClick(&viewer, Qt::Key_PageDown);
    viewer.viewport()->repaint();
    const int perPage = viewer.viewport()->height() / viewer.LineHeight();
    EXPECT_EQ(TopText(), "line " + std::to_string(perPage)); // one line of the page before stays
    QTest::keyClick(&viewer, Qt::Key_PageUp);
    viewer.viewport()->repaint();
    EXPECT_EQ(TopText(), "line 1");
    QTest::keyClick(&viewer, Qt::Key_Home, Qt::ControlModifier);
    viewer.viewport()->repaint();
    EXPECT_EQ(TopText(), "line 0");
    // At the top, line up changes nothing.
    QTest::keyClick(&viewer, Qt::Key_Up);
    viewer.viewport()->repaint();
    EXPECT_EQ(TopText(), "line 0");
}

TEST_F(ViewerTest, TheScrollBarDraggedToItsEndShowsTheEndOfTheText)
{
    Show(Numbered(5000));
    QScrollBar* bar = viewer.verticalScrollBar();
    // Drag the thumb with the mouse all the way down.
    const QPoint from(bar->width() / 2, bar->width() + 4);
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    // The pointer moves in steps of 20 pixels and is released 40 pixels beyond the bar, so the
    // drag passes the end and the value has to stop at the maximum.
    for (int y = from.y(); y <= bar->height() + 40; y += 20)
        QTest::mouseMove(bar, QPoint(from.x(), y));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(from.x(), bar->height() + 40));
    viewer.viewport()->repaint();
    ASSERT_FALSE(viewer.LineWindow().empty());
    EXPECT_EQ(viewer.LineWindow().back()->text, "line 4999");
    EXPECT_NE(TopText(), "line 0");
    EXPECT_EQ(bar->value(), bar->maximum());

    // Ctrl+End does the same; a thumb in the middle shows a paragraph from its first character.
    viewer.ScrollToThumb(bar->maximum() / 2 + 3);
    viewer.viewport()->repaint();
    EXPECT_THAT(TopText(), testing::StartsWith("line "));
    QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
    viewer.viewport()->repaint();
    EXPECT_EQ(viewer.LineWindow().back()->text, "line 4999");
}

TEST_F(ViewerTest, ReadsOnlyWhatItShowsAndFindsThePreviousParagraph)
{
    Show(Numbered(100000));
    EXPECT_LT(viewer.CachedParagraphs(), 100u);
    QTest::keyClick(&viewer, Qt::Key_End, Qt::ControlModifier);
    viewer.viewport()->repaint();
    // Jumping to the end must not read the 100000 paragraphs in between, so the cache stays small
    // here too.
    EXPECT_LT(viewer.CachedParagraphs(), 400u);
    EXPECT_EQ(viewer.GetParagraphBefore(viewer.SourceSize())->text, "line 99999");
    int64_t position = 6;
    int64_t end = 0;
    ASSERT_TRUE(viewer.GetParagraphAt(position, end));
    EXPECT_EQ(position, 0);
}

TEST_F(ViewerTest, InterfaceAnswersAndZoomScalesTheFont)
{
    Show("0123456789\nmore\n");
    viewer.SetSelectionEnds(2, 7);
    EXPECT_EQ(viewer.GetSelLength(), 5);
    // Moving the start keeps the length, so the selection becomes 4 to 9. The source has 16 bytes,
    // so a length of 1000 is cut to 12.
    EXPECT_EQ(viewer.SetSelStart(4), 4);
    EXPECT_EQ(viewer.GetSelLength(), 5);
    EXPECT_EQ(viewer.SetSelLength(1000), viewer.SourceSize() - 4);
    EXPECT_FALSE(viewer.InsertString("x", 0));
    EXPECT_FALSE(viewer.InsertObjectWindow(nullptr, 0, 0));
    EXPECT_FALSE(viewer.ChooseTextColor());
    char one[1];
    EXPECT_FALSE(viewer.GetTextBuffer(one, sizeof one));
    EXPECT_STREQ(one, "");

    const int base = viewer.ViewerFont().pixelSize();
    viewer.SetZoom(4);
    EXPECT_EQ(viewer.ViewerFont().pixelSize(), base * 3 / 2);
    // With a base of 12 pixels, step 4 gives 18. Step 10 is remembered but leaves the font at 18,
    // while 250 acts as a percentage and gives 30.
    viewer.SetZoom(10);
    EXPECT_EQ(viewer.GetZoomStep(), 10);
    EXPECT_EQ(viewer.ViewerFont().pixelSize(), base * 3 / 2);
    viewer.SetZoom(250);
    EXPECT_EQ(viewer.ViewerFont().pixelSize(), base * 5 / 2);
    EXPECT_EQ(viewer.FindCommand(Command::Zoom150)->Query().checked, false);
}

TEST_F(ViewerTest, QuotesLinksAndRulesAreDrawnInTheirColours)
{
    viewer.SetSource(SourceOf("> quoted line\nplain http://example.org/ text\n").release(), true);
    viewer.PrependParagraph("Subject: hello", TBigStaticPara::kRuleBelow);
    viewer.RecalcMetrics();
    viewer.ResetScroll();
    viewer.resize(360, 120);
    // "Subject: hello" has 14 characters and lies above the source, so its first character is at
    // -14.
    viewer.SetSelectionEnds(-14, -10);
    const QImage shot = viewer.viewport()->grab().toImage();
    Snapshot(viewer, "viewer-light");
    // Pixels of the picture, which has more of them than the window at a high scale.
    const int scale = static_cast<int>(shot.devicePixelRatio());
    const int line = viewer.LineHeight() * scale;
    bool quoteSeen = false;
    // The quoted line is the second row, under the prepended one. A single pixel of the exact
    // colour is enough, as the edges of letters may be blended.
    for (int x = 0; x < shot.width() && !quoteSeen; ++x)
        for (int y = line; y < 2 * line; ++y)
            quoteSeen |= shot.pixelColor(x, y) == viewer.QuoteColour();
    EXPECT_TRUE(quoteSeen);
    bool ruleSeen = false;
    for (int x = 0; x < shot.width(); ++x)
        ruleSeen |= shot.pixelColor(x, line - scale) == viewer.RuleColour();
    EXPECT_TRUE(ruleSeen);
    // One pixel in from the left and one above the rule: background of the selected first
    // character.
    EXPECT_EQ(shot.pixelColor(scale, line - 2 * scale), viewer.palette().color(QPalette::Highlight));
}

} // namespace
} // namespace quillet
