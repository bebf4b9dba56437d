/*
 * Drives a rich text control through key and mouse events and direct calls, then checks both what
 * it shows and what it stores. Most tests use the ControlTest fixture, which gives every test its
 * own visible control; content goes in as text, fields, pictures or a TX document and comes back
 * through GetTXDocument, whose bytes are decoded again by PicturesOf, HtmlOf, PlainTextOf and
 * LookOf. A modal dialog blocks the call that opens it, so its answer is handed to WhenModal
 * beforehand. Printing and the object mix-in are tested at the end without the fixture.
 */
#include "richtext/tx_format.h"
#include "richtext/tx_inspect.h"
#include "richtext/tx_plain_text.h"
#include "richtext/tx_rtf.h"
#include "richtext/tx_walker.h"
#include "richtext/ui/tx_button_bar.h"
#include "richtext/ui/tx_control.h"
#include "richtext/ui/tx_embedded.h"
#include "richtext/ui/tx_format_dialogs.h"
#include "richtext/ui/tx_object_windows.h"
#include "services/ui/control_id.h"
#include "support/scratch.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::HasSubstr;

// Equal arguments give equal bytes, so a test can call this again for the expected contents of a
// file or a stored picture instead of keeping a copy.
std::string PngBytes(int width, int height, QColor colour = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The externals that the conversion fills are dropped here. The markup shows a picture's size but
// not its bytes, so tests that care about the bytes also compare PicturesOf.
std::string HtmlOf(std::string_view document)
{
    TTXDocExternals externals;
    std::string html;
    ConvertTXToHTML(html, document, externals);
    return html;
}

/// The pictures of a document: their bytes or files, in order.
std::vector<std::string> PicturesOf(std::string_view document)
{
    // An inline picture gives its bytes and a referred one its file name, so the value itself
    // tells which kind was stored. An image without info is passed over, which can make the list
    // shorter than the number of images.
    std::vector<std::string> pictures;
    for (const TTXDecodedBlock& block : DecodeTXDocument(document).blocks)
        for (const TTXDecodedImage& image : block.images)
            if (image.info)
                pictures.push_back(image.info->IsInline() ? std::string(image.data) : image.info->FileName());
    return pictures;
}

/// A shown control with some room, and the point of a character in its viewport.
class ControlTest : public testing::Test {
protected:
    // The control must be on screen before a test asks for caret rectangles or sends clicks, as
    // both depend on a finished layout. The check is an EXPECT because the fatal ASSERT macros
    // return from the function, which a constructor does not allow.
    ControlTest()
    {
        control.resize(480, 320);
        control.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&control));
    }

    // The caret stands on the left edge of the character at the position. Two pixels further right
    // the point lies on that character and not on the border with the one before it, so PointOf(4)
    // hits the fifth character.
    QPoint PointOf(int position)
    {
        QTextCursor cursor(control.document());
        cursor.setPosition(position);
        const QRect caret = control.cursorRect(cursor);
        return QPoint(caret.left() + 2, caret.center().y());
    }

    // Sends a press and a release for each character, so the current style and a read-only state
    // act on the text as they do on real typing, which SetText and ReplaceSel would not show.
    void Type(const QString& text) { QTest::keyClicks(control.viewport(), text); }

    TTX control;
};

TEST_F(ControlTest, ADocumentSavedAgainKeepsItsTextFormatsLinksAndPictures)
{
    // The picture is stored inline from these bytes, so its bytes can be compared after the round
    // trip.
    const std::string document = RichDocument(PngBytes(4, 3));
    ASSERT_TRUE(control.SetTXDocument(document));
    const std::string saved = control.GetTXDocument();

    // The first save is compared by content, since the control may arrange the same document in
    // other bytes than its source. Byte equality is asked for at the end, between the first save
    // and the second.
    EXPECT_EQ(PlainTextOf(saved), PlainTextOf(document));
    EXPECT_EQ(HtmlOf(saved), HtmlOf(document));
    for (const std::string_view marker : kRichMarkers) {
        const TLook before = LookOf(document, marker);
        const TLook after = LookOf(saved, marker);
        SCOPED_TRACE(std::string(marker));
        EXPECT_EQ(after.face, before.face);
        EXPECT_EQ(after.points, before.points);
        EXPECT_EQ(std::tie(after.bold, after.italic, after.underline, after.strikeOut, after.colour),
                  std::tie(before.bold, before.italic, before.underline, before.strikeOut, before.colour));
        // A raised or lowered text must stay off the line, but the exact distance may change in
        // the control, so just its presence is compared.
        EXPECT_EQ(after.baseline != 0, before.baseline != 0);
        EXPECT_EQ(after.link, before.link);
        EXPECT_EQ(std::tie(after.alignment, after.leftIndent, after.firstIndent),
                  std::tie(before.alignment, before.leftIndent, before.firstIndent));
    }
    EXPECT_EQ(PicturesOf(saved), PicturesOf(document));
    // Saving again changes nothing more.
    ASSERT_TRUE(control.SetTXDocument(saved));
    EXPECT_EQ(control.GetTXDocument(), saved);
}

TEST_F(ControlTest, APictureReferredToByFileStaysAReferenceAndConvertsIntoTheDocument)
{
    TScratchDirectory scratch;
    const Path file = scratch.Write("dot.png", PngBytes(5, 5, Qt::blue));
    // With false the picture stays a reference, and the decoded document then lists the path. An
    // inlined picture would list the PNG bytes here.
    ASSERT_TRUE(control.InsertPictureFile(file, false));
    EXPECT_THAT(PicturesOf(control.GetTXDocument()), testing::ElementsAre(file.string()));

    // The picture is the sole content, so it stands at position 0. The returned name identifies it
    // in the calls below and stays valid across the conversion to inline.
    const QString name = control.PictureAt(PointOf(0));
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(control.DefaultPictureFileSpec(name), file.string());
    ASSERT_TRUE(control.ConvertPictureToInline(name));
    // Once the bytes are in the document there is no file to propose, so the suggestion falls back
    // to a pattern made from the picture's type.
    EXPECT_EQ(control.DefaultPictureFileSpec(name), "*.png");
    EXPECT_THAT(PicturesOf(control.GetTXDocument()), testing::ElementsAre(PngBytes(5, 5, Qt::blue)));

    const Path copy = scratch / "copy.png";
    ASSERT_TRUE(control.SavePicture(name, copy));
    // Saving writes the stored bytes as they are. Encoding the image anew could give a different
    // file with the same pixels.
    EXPECT_EQ(ReadFile(copy), PngBytes(5, 5, Qt::blue));
}

TEST_F(ControlTest, UnreadableOrAbsurdPicturesShowAsPlaceholdersAndNothingIsFetched)
{
    // The bytes are no picture, though the type and the size look valid, so the refusal has to
    // come from the decoding itself.
    TTXPicture broken{"png", "not a picture", {}, 40, 30};
    EXPECT_TRUE(DecodePicture(broken).isNull());
    QImage huge(1, 1, QImage::Format_RGB32);
    // A header that claims a picture larger than any screen.
    std::string giant = PngBytes(1, 1);
    // The signature takes 8 bytes and the chunk's length and type another 8, so byte 16 is the
    // highest byte of the width. A width of 1 becomes 0x7F000001, which is 2130706433 pixels.
    giant[16] = 0x7F; // width, big-endian, in the IHDR chunk
    EXPECT_TRUE(DecodePicture({"png", giant, {}, 0, 0}).isNull());
    // Reading this device until its end would not finish, so decoding must give up without trying
    // to read it all. The relative path below has to give a null image as well.
    EXPECT_TRUE(DecodePicture({"png", {}, "/dev/zero", 0, 0}).isNull());
    EXPECT_TRUE(DecodePicture({"png", {}, "relative.png", 0, 0}).isNull());

    TTXDoc doc;
    doc.AddText("before ");
    doc.AddImage("", "png", 40, 30, "garbage bytes");
    doc.AddText(" after");
    const std::string document = Written(doc);
    ASSERT_TRUE(control.SetTXDocument(document));
    // "before " has seven characters, at positions 0 to 6, so the picture stands at position 7.
    const QString name = control.PictureAt(PointOf(7));
    ASSERT_FALSE(name.isEmpty());
    // The document's resource holds the image that is painted for the name. It has the size stated
    // in the document, 40 by 30, as the bytes themselves give none.
    const QImage shown = control.document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
    EXPECT_EQ(shown.size(), QSize(40, 30));
    // The stored bytes survive, so that nothing is lost by showing a placeholder.
    EXPECT_EQ(PicturesOf(control.GetTXDocument()), PicturesOf(document));

    // The HTML names a remote and a local address. Asked for the remote picture, loadResource
    // answers with the placeholder for an unknown size, and for a local style sheet it returns an
    // empty variant.
    control.setHtml("<img src=\"http://example.org/x.png\"> <img src=\"file:///etc/hostname\">");
    const QVariant remote = control.loadResource(QTextDocument::ImageResource, QUrl("http://example.org/x.png"));
    EXPECT_EQ(remote.value<QImage>().size(), PicturePlaceholder(0, 0).size());
    EXPECT_TRUE(control.loadResource(QTextDocument::StyleSheetResource, QUrl("file:///etc/hostname")).isNull());
}

TEST_F(ControlTest, TypedTextTakesTheStyleKeysAndTheButtonBar)
{
    TTXButtonBar* bar = control.CreateButtonBar(nullptr);
    // The bar is made without a parent, so something must own it if the test ends early.
    std::unique_ptr<TTXButtonBar> owned(bar);
    control.setFocus();
    Type("plain ");
    // Nothing is selected, so the key changes the style of the text typed next. The second press
    // turns it off again, and the bar's button has to follow the caret's style.
    QTest::keyClick(control.viewport(), Qt::Key_B, Qt::ControlModifier);
    Type("bold");
    QTest::keyClick(control.viewport(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(bar->BoldAction()->isChecked());
    Type(" ");
    QTest::keyClick(control.viewport(), Qt::Key_I, Qt::ControlModifier);
    Type("italic");
    EXPECT_TRUE(bar->ItalicAction()->isChecked());
    // Ctrl+Tab types nothing; Tab does.
    QTest::keyClick(control.viewport(), Qt::Key_Tab, Qt::ControlModifier);
    // Both tabs have been pressed by now, yet the text below ends with a single tab, which shows
    // that the one with Ctrl added nothing.
    QTest::keyClick(control.viewport(), Qt::Key_Tab);

    const std::string saved = control.GetTXDocument();
    EXPECT_EQ(PlainTextOf(saved), "plain bold italic\t");
    EXPECT_FALSE(LookOf(saved, "plain").bold);
    EXPECT_TRUE(LookOf(saved, "bold").bold);
    EXPECT_TRUE(LookOf(saved, "italic").italic);
    EXPECT_FALSE(LookOf(saved, "italic").bold);

    // Selecting with the keyboard, then the bar's buttons and size box.
    control.moveCursor(QTextCursor::Start);
    // One step for each letter of "plain", beginning at the start of the text.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(control.viewport(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(control.GetSelString(), "plain");
    bar->UnderlineAction()->trigger();
    bar->SizeBox().setEditText("20");
    // Setting the edit text does not emit this signal, which a user causes by pressing Enter or
    // picking an entry, so the test emits it to have the size applied.
    Q_EMIT bar->SizeBox().textActivated("20");
    bar->AlignAction(Qt::AlignHCenter)->trigger();
    const std::string formatted = control.GetTXDocument();
    EXPECT_TRUE(LookOf(formatted, "plain").underline);
    EXPECT_EQ(LookOf(formatted, "plain").points, 20);
    EXPECT_EQ(LookOf(formatted, "plain").alignment, kTXAlignCentre);
    // Underline belongs to the selected characters, so "bold" in the same paragraph must stay
    // without it.
    EXPECT_FALSE(LookOf(formatted, "bold").underline);
    EXPECT_TRUE(control.IsRichText());
    // The control becomes the owner and deletes the bar with its other children. The unique_ptr
    // then has to let go, or the bar would be deleted when the test returns and the ownership
    // would depend on the order of destruction.
    bar->setParent(&control, Qt::Window);
    (void)owned.release();
}

TEST_F(ControlTest, PlainTextIsNotRichButAnyFormatOrPictureIs)
{
    control.SetText("just words\r\nand lines");
    // Line ends come back as a single \n, whichever form they had when set.
    EXPECT_EQ(control.GetText(), "just words\nand lines");
    EXPECT_FALSE(control.IsRichText());
    const struct {
        const char* what;
        std::function<void(TTX&)> change;
    } cases[] = {
        {"bold", [](TTX& c) { c.SetSelStyle(kStyleBold, true); }},
        {"colour", [](TTX& c) { c.SetSelColour(Qt::red); }},
        {"alignment", [](TTX& c) { c.SetParagraphAlignment(Qt::AlignRight); }},
        {"indent", [](TTX& c) { c.SetParagraphIndents(720, 0, 0); }},
        {"link", [](TTX& c) { c.InsertField("here", kTXHyperlink, "http://example.org/"); }},
        {"picture", [](TTX& c) { c.InsertPicture(QImage(2, 2, QImage::Format_RGB32)); }},
        {"rule", [](TTX& c) { c.InsertRule(); }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        // Starting from plain text in every round matters: a format left over from the case before
        // would make IsRichText true without the change under test. The selection covers "just",
        // so that the style calls have characters to work on.
        control.SetText("just words");
        control.SetSelection(0, 4);
        change(control);
        EXPECT_TRUE(control.IsRichText());
        // A change that bypassed the undo stack could not be taken back by the user, so it fails
        // here even if the format is right.
        EXPECT_TRUE(control.document()->isUndoAvailable());
    }
}

TEST_F(ControlTest, AClickOnALinkReportsItsFieldAndADragDoesNot)
{
    control.SetText("see ");
    control.moveCursor(QTextCursor::End);
    const int field = control.InsertField("the site", kTXHyperlink, "http://example.org/");
    control.ReplaceSel(" now");
    ASSERT_NE(field, 0);
    int64_t start = 0, end = 0;
    ASSERT_TRUE(control.GetFieldRange(field, start, end));
    // "see " fills positions 0 to 3 and "the site" has eight characters, so the range starts at 4
    // and ends at 12, one past its last character. Position 13 is already in " now".
    EXPECT_EQ(std::tie(start, end), std::make_tuple(int64_t{4}, int64_t{12}));
    EXPECT_EQ(control.GetFieldText(field), "the site");
    EXPECT_EQ(control.FieldAt(13), 0);

    QSignalSpy clicked(&control, &TTX::LinkClicked);
    QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, PointOf(6));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.front().front().toInt(), field);
    QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, PointOf(1));
    // Press and release both fall inside the link, at 5 and 10, so the distance moved is what
    // tells a selection from a click. Together with the click on plain text before it, the count
    // must stay at 1.
    QTest::mousePress(control.viewport(), Qt::LeftButton, {}, PointOf(5));
    QTest::mouseMove(control.viewport(), PointOf(10));
    QTest::mouseRelease(control.viewport(), Qt::LeftButton, {}, PointOf(10));
    EXPECT_EQ(clicked.count(), 1);

    uint16_t kind = 0;
    EXPECT_EQ(control.GetFieldData(field, kind), "http://example.org/");
    EXPECT_EQ(kind, kTXHyperlink);
    // Removing a field takes away the link but leaves its words. Its number is then unknown: the
    // range call returns false, the data is empty and the kind is set back to 0.
    control.RemoveField(field);
    EXPECT_EQ(control.GetText(), "see the site now");
    EXPECT_FALSE(control.GetFieldRange(field, start, end));
    EXPECT_EQ(control.GetFieldData(field, kind), "");
    EXPECT_EQ(kind, 0);
}

TEST_F(ControlTest, AnchorsAreFoundRegardlessOfCaseAndTheFirstWins)
{
    control.SetText("top\n");
    control.moveCursor(QTextCursor::End);
    control.InsertField("Part one", kTXAnchor, "Chapter");
    control.ReplaceSel("\n");
    control.InsertField("Again", kTXAnchor, "chapter");
    const std::string saved = control.GetTXDocument();
    // Loading the saved document makes the search work on anchors that were read back and not on
    // those just inserted.
    ASSERT_TRUE(control.SetTXDocument(saved));
    // "top" and its line end take positions 0 to 3, so the first anchor starts at 4. The second
    // differs from it in case alone, and the earlier one is found.
    EXPECT_EQ(control.FindAnchor("CHAPTER"), 4);
    EXPECT_EQ(control.FindAnchor("none"), -1);
    EXPECT_TRUE(control.GoToAnchor("chapter"));
    EXPECT_EQ(control.GetSelStart(), 4);
}

TEST_F(ControlTest, CopyPutsRtfAndTextOnTheClipboardAndPasteTakesThemBack)
{
    // The copied formats travel as RTF, which needs a module that a build can lack; the test is
    // then skipped and not failed.
    if (!RtfFilter().Load())
        GTEST_SKIP() << "the RTF module is not built";
    control.SetText("");
    // The control is empty, so the style has no characters to change and applies to what
    // ReplaceSel inserts next. Switching it off before " plain" gives the document one bold and
    // one normal part.
    control.SetSelStyle(kStyleBold, true);
    control.ReplaceSel("Bold words");
    control.SetSelStyle(kStyleBold, false);
    control.ReplaceSel(" plain");
    control.SetSelection(0, 4);
    QTest::keyClick(control.viewport(), Qt::Key_C, Qt::ControlModifier);
    // The data belongs to the clipboard and is gone once other contents are set, so it is read
    // before the last part of the test replaces them.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), "Bold");
    const QByteArray rtf = data->data("text/rtf");
    EXPECT_THAT(rtf.toStdString(), HasSubstr("\\b"));

    // A reply quotes what was selected.
    EXPECT_THAT(control.GetRTF(), HasSubstr("Bold"));
    // GetRTF covers the selection, here "Bold", while ExportRTF covers the whole document whatever
    // is selected.
    EXPECT_THAT(control.GetRTF(), testing::Not(HasSubstr("plain")));
    EXPECT_THAT(control.ExportRTF(), HasSubstr("plain"));

    TTX other;
    other.show();
    other.setFocus();
    QTest::keyClick(other.viewport(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(other.GetText(), "Bold");
    EXPECT_TRUE(LookOf(other.GetTXDocument(), "Bold").bold);

    // Text from another program comes in plain.
    auto* foreign = new QMimeData;
    foreign->setText("from elsewhere");
    // The clipboard takes ownership of the object, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(foreign);
    other.SetText("");
    other.PasteFromClipboard();
    EXPECT_EQ(other.GetText(), "from elsewhere");
}

TEST_F(ControlTest, RtfGoesInAndOut)
{
    if (!RtfFilter().Load())
        GTEST_SKIP() << "the RTF module is not built";
    ASSERT_TRUE(control.SetRTF("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello {\\b bold} world\\par}"));
    // "Hello bold world" has 16 characters. Cutting there leaves out the paragraph end that \par
    // may add.
    EXPECT_EQ(control.GetText().substr(0, 16), "Hello bold world");
    EXPECT_TRUE(LookOf(control.GetTXDocument(), "bold").bold);
    control.SetSelection(-1, -1);
    EXPECT_TRUE(control.InsertRTF("{\\rtf1\\ansi {\\i more}}"));
    EXPECT_THAT(control.GetText(), HasSubstr("more"));
}

TEST_F(ControlTest, SelectionOperationsKeepLengthAndClampToTheText)
{
    control.SetText("0123456789");
    EXPECT_EQ(control.GetTextLength(), 10);
    control.SetSelection(7, 2);
    int64_t start = 0, end = 0;
    ASSERT_TRUE(control.GetSelection(start, end));
    // The bounds were given in reverse, 7 and 2, and come back in order.
    EXPECT_EQ(std::tie(start, end), std::make_tuple(int64_t{2}, int64_t{7}));
    // Moving the start keeps the length: 2 to 7 becomes 4 to 9, still five characters. A length of
    // 100 from there is cut at the end of the text, 10 - 4 = 6.
    EXPECT_EQ(control.SetSelStart(4), 4);
    EXPECT_EQ(control.GetSelLength(), 5);
    EXPECT_EQ(control.SetSelLength(100), 6);
    // An end of -1 stands for the end of the text.
    control.SetSelection(3, -1);
    EXPECT_EQ(control.GetSelString(), "3456789");

    char buffer[5];
    // Five bytes hold four characters and the terminating zero, so a longer text is cut and still
    // ends properly.
    ASSERT_TRUE(control.GetTextBuffer(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "0123");
    control.SetText("");
    EXPECT_EQ(control.GetText(), "");
    EXPECT_EQ(control.GetSelString(), "");
}

TEST_F(ControlTest, ZoomTakesStepsAndPercentagesAndTheFactorPromptRefusesOutOfRange)
{
    control.SetText("zoom me");
    // What is measured is the height of the first block. The text has one line, so this height
    // grows with the font.
    const int width =
        control.document()->documentLayout()->documentSize().width() > 0
            ? static_cast<int>(
                  control.document()->documentLayout()->blockBoundingRect(control.document()->begin()).height())
            : 0;
    // SetZoom takes small steps such as 5 as well as percentages such as 120, and GetZoomStep
    // gives back the value in the form it was set.
    control.SetZoom(5);
    EXPECT_EQ(control.GetZoomStep(), 5);
    const int zoomed =
        static_cast<int>(control.document()->documentLayout()->blockBoundingRect(control.document()->begin()).height());
    EXPECT_GT(zoomed, width * 3 / 2);
    control.SetZoom(120);
    EXPECT_EQ(control.GetZoomStep(), 120);
    EXPECT_TRUE(control.FindCommand(Command::Zoom200)->Query().checked == false);

    // Prepares the reply to the next prompt, so it must be called before the command runs. The
    // handler is called later, after this lambda has returned, and therefore keeps its own copies
    // of the pointer and the flag.
    const auto answer = [](const char* typed, bool expectOk) {
        WhenModal([typed, expectOk](QWidget& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>();
            QTest::keyClicks(edit, typed);
            QWidget* ok = FindControl(dialog, IdOk);
            // The button's state may follow the typing with a delay, so it is given up to a second
            // to reach the expected state before it is checked.
            EXPECT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled() == expectOk; }, 1000));
            EXPECT_EQ(ok->isEnabled(), expectOk) << typed;
            if (expectOk)
                QTest::mouseClick(static_cast<QPushButton*>(ok), Qt::LeftButton);
            else
                static_cast<QDialog&>(dialog).reject();
        });
    };
    answer("5", false);
    control.FindCommand(Command::ZoomFactor)->Run();
    // A refused value leaves the zoom as it was. The prompt turns down 5 as too small and 401 as
    // too large.
    EXPECT_EQ(control.GetZoomStep(), 120);
    answer("401", false);
    control.FindCommand(Command::ZoomFactor)->Run();
    answer("100", true);
    control.FindCommand(Command::ZoomFactor)->Run();
    // One hundred percent is the normal size and is reported as step 0, and the Zoom100 command
    // shows as checked.
    EXPECT_EQ(control.GetZoomStep(), 0);
    EXPECT_EQ(control.FindCommand(Command::Zoom100)->Query().checked, true);
}

TEST_F(ControlTest, FindAndReplaceWrapAndCount)
{
    control.SetText("one two one two one");
    control.SetSelection(5, 5);
    EXPECT_TRUE(control.FindText("one", {}));
    // The word stands at 0, 8 and 16. From 5 the next one is at 8; from 18, inside the last one,
    // there is none ahead and the search goes on from the start.
    EXPECT_EQ(control.GetSelStart(), 8);
    control.SetSelection(18, 18);
    EXPECT_TRUE(control.FindText("ONE", {}));
    EXPECT_EQ(control.GetSelStart(), 0); // wrapped around
    EXPECT_FALSE(control.FindText("ONE", QTextDocument::FindCaseSensitively));
    EXPECT_EQ(control.ReplaceAllText("one", "1", {}), 3);
    EXPECT_EQ(control.GetText(), "1 two 1 two 1");
    // A single undo brings back all three words, so the replacements must form one edit.
    control.document()->undo();
    EXPECT_EQ(control.GetText(), "one two one two one");

    // The call returns while the dialog is still open, so the test works on it directly and needs
    // no WhenModal.
    control.ShowFindDialog(true);
    QDialog* dialog = control.findChild<QDialog*>();
    ASSERT_TRUE(dialog);
    const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 2);
    // The first field takes the text to find and the second its replacement.
    edits[0]->setText("two");
    edits[1]->setText("2");
    QTest::mouseClick(FindControlAs<QPushButton>(*dialog, 108), Qt::LeftButton);
    EXPECT_EQ(control.GetText(), "one 2 one 2 one");
    dialog->close();
}

TEST_F(ControlTest, BulletsRulesAndProtectedText)
{
    control.SetText("item");
    control.SetSelection(2, 2);
    ASSERT_TRUE(control.InsertBullet());
    EXPECT_EQ(control.GetText(), "\u2022\titem");
    // The bullet and its tab are put at the start of the paragraph, not at the caret, so the caret
    // moves along from 2 to 4.
    EXPECT_EQ(control.GetSelStart(), 4);
    const std::string saved = control.GetTXDocument();
    // The first line indent cancels the left indent, -360 + 360 = 0, so the bullet stands at the
    // margin and the lines below it hang under the text.
    EXPECT_EQ(LookOf(saved, "item").leftIndent, 360);
    EXPECT_EQ(LookOf(saved, "item").firstIndent, -360);

    control.ChangeRangeAttributes(kRangeProtected);
    EXPECT_TRUE(control.isReadOnly());
    Type("x");
    EXPECT_EQ(control.GetText(), "\u2022\titem");
    EXPECT_FALSE(control.FindCommand(Command::EditClearAll)->Query().enabled);
    // The same flag moved up by eight bits asks for it to be cleared, so one argument can carry
    // both the bits to set and the bits to clear.
    control.ChangeRangeAttributes(kRangeProtected << 8);
    EXPECT_FALSE(control.isReadOnly());
}

TEST_F(ControlTest, FormatDialogsApplyWhatIsChosen)
{
    control.SetText("styled");
    control.SetSelection(0, 6);
    WhenModal([](QWidget& dialog) {
        FindControlAs<QCheckBox>(dialog, 103)->setChecked(true); // bold
        FindControlAs<QCheckBox>(dialog, 106)->setChecked(true); // strikeout
        // Entry 1 raises the text, which shows below as a baseline above 0.
        FindControlAs<QComboBox>(dialog, 107)->setCurrentIndex(1);
        Snapshot(dialog, "character-format-dialog");
        QTest::mouseClick(FindControlAs<QPushButton>(dialog, IdOk), Qt::LeftButton);
    });
    ASSERT_TRUE(control.CharacterFormatDialog());
    WhenModal([](QWidget& dialog) {
        // Entry 2 aligns the paragraph to the right.
        FindControlAs<QComboBox>(dialog, 201)->setCurrentIndex(2);
        Snapshot(dialog, "paragraph-format-dialog");
        QTest::mouseClick(FindControlAs<QPushButton>(dialog, IdOk), Qt::LeftButton);
    });
    ASSERT_TRUE(control.ParagraphFormatDialog());
    WhenModal([](QWidget& dialog) {
        auto& colours = static_cast<QColorDialog&>(dialog);
        colours.setCurrentColor(QColor(0, 128, 0));
        colours.accept();
    });
    // The selection shrinks to "sty" before the colour is chosen, so "led" must keep colour 0
    // while it shares the styles set earlier.
    control.SetSelection(0, 3);
    ASSERT_TRUE(control.ChooseTextColor());

    const std::string saved = control.GetTXDocument();
    const TLook look = LookOf(saved, "sty");
    EXPECT_TRUE(look.bold);
    EXPECT_TRUE(look.strikeOut);
    EXPECT_GT(look.baseline, 0);
    EXPECT_EQ(look.alignment, kTXAlignRight);
    EXPECT_EQ(look.colour, 0x008000u);
    EXPECT_EQ(LookOf(saved, "led").colour, 0u);
}

TEST_F(ControlTest, FileObjectsStandInTheTextAndAreFoundUnderThePoint)
{
    TScratchDirectory scratch;
    const Path file = scratch.Write("notes.txt", "some notes\n");
    control.SetText("attached: ");
    // "attached: " has ten characters, so position 10 puts the object right behind it. The id is 0
    // on failure and otherwise names the object in the calls below.
    const int32_t id = control.InsertFileObject(file.string(), nullptr, 10, 0);
    ASSERT_NE(id, 0);
    control.moveCursor(QTextCursor::End);
    control.ReplaceSel(" end");
    auto* window = dynamic_cast<TTXImbeddedFileWindow*>(control.ObjectWindow(id));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Label(), "notes.txt");
    EXPECT_EQ(control.ObjectPosition(id), 10);
    // The window's place in the viewport is read next, so pending events and a repaint have to
    // come first.
    QApplication::processEvents();
    control.viewport()->repaint();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(control.FindObjectAt(window->geometry().center()), id);
    // A point over plain text belongs to no object, which is reported as 0.
    EXPECT_EQ(control.FindObjectAt(PointOf(2)), 0);
    // The object is the host's, not the document's.
    EXPECT_EQ(PlainTextOf(control.GetTXDocument()), "attached:  end");

    QTest::mouseClick(window, Qt::LeftButton);
    EXPECT_TRUE(window->IsFocused());
    Snapshot(control, "control-with-file-object");
    EXPECT_EQ(ProgramStartErrorText(2), "File was not found.");
    EXPECT_EQ(ProgramStartErrorText(7), "Unknown error");
}

TEST_F(ControlTest, SavesAndLoadsFilesAndReportsFailures)
{
    TScratchDirectory scratch;
    control.SetText("saved text");
    const Path file = scratch / "out.txt";
    ASSERT_TRUE(control.SaveFile(file, TTXFormat::Plain));
    EXPECT_EQ(ReadFile(file), "saved text");
    TTX other;
    ASSERT_TRUE(other.LoadFile(file, TTXFormat::Plain, true));
    EXPECT_EQ(other.GetText(), "saved text");
    // A missing file on loading and a missing directory on saving are both reported by a false
    // result.
    EXPECT_FALSE(other.LoadFile(scratch / "missing.txt", TTXFormat::Plain, true));
    EXPECT_FALSE(control.SaveFile(scratch / "no" / "such" / "dir.txt", TTXFormat::Plain));
}

TEST_F(ControlTest, ImageObjectDataTravelsThroughItsContainer)
{
    const TTXPicture picture{"png", PngBytes(3, 2), {}, 3, 2};
    const std::string data = EncodeImageObject(picture);
    TTXPicture back;
    ASSERT_TRUE(DecodeImageObject(data, back));
    EXPECT_EQ(back.data, picture.data);
    EXPECT_TRUE(back.IsInline());
    // Data that breaks off after ten bytes must be refused.
    EXPECT_FALSE(DecodeImageObject(data.substr(0, 10), back));

    TQuilMessObjectContainerWindow empty;
    // The length is given because the block holds zero bytes; a string made from the literal alone
    // would stop after the first byte.
    EXPECT_EQ(empty.GetData(), std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12));
    TQuilMessObjectImageWindow image;
    EXPECT_EQ(image.GetDefaultFileSpec(), "*.wmf");

    TQuilMessObjectContainerWindow container;
    std::string block = empty.GetData();
    block[2] = kImageObjectType;
    // The size of the data goes into bytes 8 and 9 with the low byte first, so 300, or 0x012C, is
    // stored as 2C 01. Bytes 10 and 11 keep the zeros of the empty block, which is enough for data
    // under 65536 bytes.
    block[8] = static_cast<char>(data.size() & 0xFF);
    block[9] = static_cast<char>(data.size() >> 8);
    ASSERT_TRUE(container.SetData(block + data));
    ASSERT_TRUE(container.Object());
    EXPECT_EQ(container.Object()->GetTypeName(), "Image");
    EXPECT_EQ(container.Object()->GetSize(), QSize(3, 2));
    EXPECT_EQ(container.Object()->GetDefaultFileSpec(), "*.png");
    // The container must give back the block it was set from, header included, without change.
    EXPECT_EQ(container.GetData(), block + data);
}

TEST_F(ControlTest, LooksRightInLightAndDark)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new TTX(&window);
    layout->addWidget(editor->CreateButtonBar(&window));
    layout->addWidget(editor);
    ASSERT_TRUE(editor->SetTXDocument(RichDocument(PngBytes(24, 16))));
    window.resize(640, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Snapshot(window, "control-light");
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    // The palette reaches the editor and the bar through their parent, so this also checks that
    // neither holds on to light colours.
    window.setPalette(dark);
    Snapshot(window, "control-dark");
    const QImage shot = window.grab().toImage();
    // A point four pixels inside the lower left corner of the viewport lies below the text, so it
    // shows the bare background. Widget coordinates are logical, and the factor below turns them
    // into pixels of the grabbed image.
    const QPoint corner = editor->viewport()->mapTo(&window, editor->viewport()->rect().bottomLeft()) + QPoint(4, -4);
    EXPECT_EQ(shot.pixelColor(corner * shot.devicePixelRatio()), QColor(0x1e, 0x1e, 0x1e));
}

} // namespace
} // namespace quillet

namespace quillet {
namespace {

TEST(ControlPrinting, PagesOfThePrintRectangleAreCountedAndDrawn)
{
    TTX control;
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "printed line " + std::to_string(i) + "\n";
    control.SetText(text);
    const int pages = control.PageCount();
    EXPECT_GT(pages, 2);
    control.PageLayout().printBottom = 7200; // half the height, about twice the pages
    // Half as much room per page does not give exactly twice the pages, since the last one may be
    // partly filled. Five pages mean more than four full ones, thus more than eight halves, so at
    // least nine.
    EXPECT_GE(control.PageCount(), 2 * pages - 1);

    QImage page(850, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    EXPECT_TRUE(control.DrawPage(painter, 1));
    // Pages are counted from 1, so the first number past the end is PageCount() + 1, and drawing
    // it reports false.
    EXPECT_FALSE(control.DrawPage(painter, control.PageCount() + 1));
    painter.end();
    bool inked = false;
    // Looks at every second pixel in both directions and stops at the first that is not white,
    // which is enough to find printed text.
    for (int y = 0; y < page.height() && !inked; y += 2)
        for (int x = 0; x < page.width() && !inked; x += 2)
            inked = page.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked);
}

} // namespace
} // namespace quillet

namespace quillet {
namespace {

/// A window that holds a control, as the message windows do.
class THost : public TQLObjectMixIn {
public:
    TTX* GetTextControl() const override { return &control; }
    // Mutable because GetTextControl is const but returns a pointer through which the control can
    // be changed.
    mutable TTX control;
};

TEST(ObjectMixIn, KeepsTheLastFieldAskedForAndForgetsItOnAFailedAttach)
{
    THost host;
    host.control.SetText("go ");
    host.control.moveCursor(QTextCursor::End);
    const int field = host.control.InsertField("there", kTXHyperlink, "http://a.example/");
    uint16_t kind = 0;
    EXPECT_EQ(host.GetFieldData(field, kind), "http://a.example/");
    EXPECT_EQ(kind, kTXHyperlink);

    // Attaching to an existing field replaces both its kind and its data. The mix-in's answer and
    // the control's own are compared, so that a value kept by the host cannot differ from the
    // document.
    ASSERT_TRUE(host.SetFieldData(field, kTXAnchor, "#top"));
    EXPECT_EQ(host.GetFieldData(field, kind), "#top");
    EXPECT_EQ(kind, kTXAnchor);
    EXPECT_EQ(host.control.GetFieldData(field, kind), "#top");

    // No field has this number, so attaching fails. Asking for it afterwards must give empty data
    // and kind 0, not the "#top" that was read last.
    EXPECT_FALSE(host.SetFieldData(field + 1, kTXHyperlink, "nowhere"));
    EXPECT_EQ(host.GetFieldData(field + 1, kind), "");
    EXPECT_EQ(kind, 0);
    // "go " has three characters, so the field, now an anchor, starts at 3. It is found although
    // the case differs.
    EXPECT_EQ(host.FindAnchor("#TOP"), 3);
    EXPECT_TRUE(host.GoToAnchor("#top"));

    const TQLObjectMixIn without;
    // Starts at a value other than 0 to show that the call resets the kind even when there is no
    // text control behind the mix-in.
    uint16_t none = 5;
    EXPECT_EQ(const_cast<TQLObjectMixIn&>(without).GetFieldData(1, none), "");
    EXPECT_EQ(none, 0);
}

} // namespace
} // namespace quillet
