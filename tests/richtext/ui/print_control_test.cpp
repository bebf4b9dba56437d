/*
 * Prints numbered lines to PDF files and reads them back with pdfinfo and pdftotext, so that page
 * counts, order and copies are judged by the output itself. Modal dialogs block the call that
 * opens them, so the callback that operates one is handed to WhenModal beforehand, while
 * TAbortWatch looks at the progress dialog during the run. The page setup tests follow a layout
 * from the dialog into the settings and back. The page setup record, the application printer and
 * the aborted context outlive a single test, so some tests restore them or depend on their order.
 */
#include "richtext/ui/print_control.h"
#include "services/config.h"
#include "services/ui/control_id.h"
#include "support/scratch.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillet {
namespace {

/// A control with numbered lines over several pages.
void FillLines(TTX& control, int lines)
{
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += "printed line " + std::to_string(i) + "\n";
    control.SetText(text);
}

// Sets up the caller's printer and returns the same object, so that the call can stand inside the
// arguments of PrintTX.
QPrinter& PdfPrinter(QPrinter& printer, const Path& file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    return printer;
}

int PdfPages(const Path& file)
{
    const std::string info = RunTool("pdfinfo", {file.string()});
    const size_t at = info.find("Pages:");
    // Skips the six characters of "Pages:"; stoi then passes over the blanks before the number.
    // Without that line the result is -1, which matches no expected count.
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

std::string PdfPageText(const Path& file, int page)
{
    const std::string n = std::to_string(page);
    // The same number as first and last page limits the output to one page, and the final "-"
    // sends it to standard output.
    return RunTool("pdftotext", {"-layout", "-f", n, "-l", n, file.string(), "-"});
}

/// Calls `watch` with the abort dialog each time the page loop lets events through.
class TAbortWatch {
public:
    explicit TAbortWatch(const std::function<void(TTXPrinterAbortDlg&)>& watch)
    {
        // PrintTX does not return until printing ends, so a timer of zero interval gets its turn
        // whenever events are processed meanwhile. The dialog is made inside PrintTX, so it has to
        // be found among the top-level windows. The callback can run several times for one page.
        // Destroying the timer ends the connection.
        QObject::connect(&timer_, &QTimer::timeout, [watch] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<TTXPrinterAbortDlg*>(window); dialog && dialog->isVisible())
                    watch(*dialog);
        });
        timer_.start(0);
    }

private:
    QTimer timer_;
};

QString ProgressText(const TTXPrinterAbortDlg& dialog)
{
    return FindControlAs<QLabel>(dialog, TTXPrinterAbortDlg::IdProgress)->text();
}

TEST(PrintTX, EveryPageReachesThePdfInOrder)
{
    TScratchDirectory scratch;
    TTX control;
    FillLines(control, 200);
    const int pages = control.PageCount();
    ASSERT_GE(pages, 3);
    QPrinter printer;
    ASSERT_TRUE(PrintTX(control, PdfPrinter(printer, scratch / "all.pdf"), "Lines", false));
    EXPECT_EQ(PdfPages(scratch / "all.pdf"), pages);
    EXPECT_NE(PdfPageText(scratch / "all.pdf", 1).find("printed line 1\n"), std::string::npos);
    EXPECT_NE(PdfPageText(scratch / "all.pdf", pages).find("printed line 200"), std::string::npos);
    EXPECT_EQ(PdfPageText(scratch / "all.pdf", 1).find("printed line 200"), std::string::npos);
    if (getenv("QUILLET_SNAPSHOTS"))
        RunTool("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", (scratch / "all.pdf").string(),
                             std::string(getenv("QUILLET_SNAPSHOTS")) + "/printed-page"});
}

TEST(PrintTX, UncollatedCopiesRepeatEachPage)
{
    TScratchDirectory scratch;
    TTX control;
    FillLines(control, 300);
    QPrinter printer;
    PdfPrinter(printer, scratch / "stack.pdf");
    // Must come before PrintTX, which blocks in the dialog. The names looked up are those of the
    // widgets in Qt's own print dialog; findChild gives null for a name that does not exist.
    WhenModal([&](QWidget& dialog) {
        dialog.findChild<QLineEdit*>("filename")->setText(QString::fromStdString((scratch / "stack.pdf").string()));
        dialog.findChild<QRadioButton*>("printRange")->setChecked(true);
        dialog.findChild<QSpinBox*>("from")->setValue(2);
        dialog.findChild<QSpinBox*>("to")->setValue(3);
        dialog.findChild<QSpinBox*>("copies")->setValue(2);
        dialog.findChild<QCheckBox*>("collate")->setChecked(false);
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(PrintTX(control, printer, "Stack", true));
    const Path file = scratch / "stack.pdf";
    // Two copies of pages 2 and 3 without collating come out as 2, 2, 3, 3.
    ASSERT_EQ(PdfPages(file), 4);
    EXPECT_EQ(PdfPageText(file, 1), PdfPageText(file, 2));
    EXPECT_EQ(PdfPageText(file, 3), PdfPageText(file, 4));
    EXPECT_NE(PdfPageText(file, 2), PdfPageText(file, 3));
}

TEST(PrintTX, TheDialogChoosesPagesAndCopies)
{
    TScratchDirectory scratch;
    TTX control;
    FillLines(control, 300);
    const int pages = control.PageCount();
    ASSERT_GE(pages, 4);
    QPrinter printer;
    PdfPrinter(printer, scratch / "range.pdf");
    WhenModal([&](QWidget& dialog) {
        const auto* selection = dialog.findChild<QRadioButton*>("printSelection");
        // Nothing is selected in the control, so the choice may be either hidden or disabled.
        EXPECT_TRUE(selection->isHidden() || !selection->isEnabled());
        dialog.findChild<QLineEdit*>("filename")->setText(QString::fromStdString((scratch / "range.pdf").string()));
        dialog.findChild<QRadioButton*>("printRange")->setChecked(true);
        dialog.findChild<QSpinBox*>("from")->setValue(2);
        dialog.findChild<QSpinBox*>("to")->setValue(3);
        dialog.findChild<QSpinBox*>("copies")->setValue(2);
        Snapshot(dialog, "print-dialog");
        static_cast<QDialog&>(dialog).accept();
    });
    QString lastProgress;
    TAbortWatch watch([&](TTXPrinterAbortDlg& dialog) { lastProgress = ProgressText(dialog); });
    ASSERT_TRUE(PrintTX(control, printer, "Range", true));

    const Path file = scratch / "range.pdf";
    ASSERT_EQ(PdfPages(file), 4);
    // Collated copies come out as 2, 3, 2, 3, so output pages 1 and 3 match, and so do 2 and 4.
    EXPECT_EQ(PdfPageText(file, 1), PdfPageText(file, 3));
    EXPECT_EQ(PdfPageText(file, 2), PdfPageText(file, 4));
    EXPECT_NE(PdfPageText(file, 1), PdfPageText(file, 2));
    EXPECT_EQ(PdfPageText(file, 1).find("printed line 1\n"), std::string::npos);
    // The text gives the page number within the document and the document's page count, not those
    // of the chosen range. The watch overwrites the string at each call, so the last page's text
    // remains.
    EXPECT_EQ(lastProgress, QString("Now printing Copy 2 of 2, Page 3 of %1 for").arg(pages));
    EXPECT_EQ(printer.copyCount(), 2);
}

TEST(PrintTX, AListOfPagesPrintsThoseAlone)
{
    TScratchDirectory scratch;
    TTX control;
    FillLines(control, 300);
    ASSERT_GE(control.PageCount(), 4);
    QPrinter printer;
    PdfPrinter(printer, scratch / "list.pdf");
    WhenModal([&](QWidget& dialog) {
        dialog.findChild<QLineEdit*>("filename")->setText(QString::fromStdString((scratch / "list.pdf").string()));
        dialog.findChild<QRadioButton*>("pagesRadioButton")->setChecked(true);
        dialog.findChild<QLineEdit*>("pagesLineEdit")->setText("1,4");
        static_cast<QDialog&>(dialog).accept();
    });
    QString device;
    TAbortWatch watch([&](TTXPrinterAbortDlg& dialog) {
        device = FindControlAs<QLabel>(dialog, TTXPrinterAbortDlg::IdDevice)->text();
    });
    ASSERT_TRUE(PrintTX(control, printer, "List", true));
    ASSERT_EQ(PdfPages(scratch / "list.pdf"), 2);
    EXPECT_NE(PdfPageText(scratch / "list.pdf", 1).find("printed line 1\n"), std::string::npos);
    EXPECT_EQ(device.toStdString(), "PDF file on " + (scratch / "list.pdf").string());
    // A full print serves as the reference: the second page of the list must equal page 4 of the
    // whole.
    QPrinter whole;
    ASSERT_TRUE(PrintTX(control, PdfPrinter(whole, scratch / "whole.pdf"), "Whole", false));
    EXPECT_EQ(PdfPageText(scratch / "list.pdf", 2), PdfPageText(scratch / "whole.pdf", 4));
}

TEST(PrintTX, ACancelledDialogPrintsNothing)
{
    TScratchDirectory scratch;
    TTX control;
    FillLines(control, 10);
    QPrinter printer;
    PdfPrinter(printer, scratch / "none.pdf");
    WhenModal([](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
    EXPECT_FALSE(PrintTX(control, printer, "None", true));
    EXPECT_FALSE(std::filesystem::exists(scratch / "none.pdf"));
}

TEST(PrintTX, APrinterThatCannotStartGivesFalse)
{
    TTX control;
    FillLines(control, 10);
    QPrinter printer;
    // The directory is missing, so the output file cannot be created and printing fails at its
    // start.
    PdfPrinter(printer, "/nonexistent-directory/out.pdf");
    EXPECT_FALSE(PrintTX(control, printer, "Nowhere", false));
}

TEST(PrinterAbortDialog, CancelStopsAfterThePageBeingPrinted)
{
    TScratchDirectory scratch;
    TTX control;
    FillLines(control, 600);
    ASSERT_GT(control.PageCount(), 5);
    QPrinter printer;
    // Both flags start with the value that fails the test, so it also fails if the callback never
    // reaches page 2.
    bool closedByWindow = true;
    bool cancelEnabledAfter = true;
    TAbortWatch watch([&](TTXPrinterAbortDlg& dialog) {
        // The "of" after the number keeps pages 20 to 29 from matching.
        if (!ProgressText(dialog).startsWith("Now printing Page 2 of"))
            return;
        // Closing the window must leave the dialog visible; the Cancel button is what stops the
        // run.
        dialog.close();
        closedByWindow = !dialog.isVisible();
        auto* cancel = FindControlAs<QPushButton>(dialog, IdCancel);
        Snapshot(dialog, "print-abort-dialog");
        QTest::mouseClick(cancel, Qt::LeftButton);
        cancelEnabledAfter = cancel->isEnabled();
    });
    // Cancelling still gives true. The page in progress is finished, so the file holds pages 1 and
    // 2.
    EXPECT_TRUE(PrintTX(control, PdfPrinter(printer, scratch / "cut.pdf"), "Long", false));
    EXPECT_FALSE(closedByWindow);
    EXPECT_FALSE(cancelEnabledAfter);
    EXPECT_EQ(PdfPages(scratch / "cut.pdf"), 2);
}

TEST(PrinterAbortDialog, ShowsTitleDeviceAndProgress)
{
    TTXPrinterAbortDlg dialog(nullptr);
    dialog.SetTitle("Print Message(s)");
    dialog.SetDevice("Office", "/tmp/out.pdf");
    dialog.SetProgress(1, 1, 3, 7);
    EXPECT_EQ(FindControlAs<QLabel>(dialog, TTXPrinterAbortDlg::IdTitle)->text(), "Print Message(s) on the");
    EXPECT_EQ(FindControlAs<QLabel>(dialog, TTXPrinterAbortDlg::IdDevice)->text(), "Office on /tmp/out.pdf");
    EXPECT_EQ(ProgressText(dialog), "Now printing Page 3 of 7 for");
    // The copy part appears here because there is more than one copy; with a single copy above it
    // is left out.
    dialog.SetProgress(2, 3, 4, 7);
    EXPECT_EQ(ProgressText(dialog), "Now printing Copy 2 of 3, Page 4 of 7 for");
    EXPECT_EQ(dialog.windowTitle(), "Printing");
    EXPECT_FALSE(dialog.IsAborted());
}

TEST(PrinterAbortProc, StopsTheAbortedContextAndJudgesCodes)
{
    struct Case {
        intptr_t aborted;
        intptr_t context;
        int code;
        int16_t answer;
        intptr_t abortedAfter;
    };
    // A context equal to the aborted one is stopped and the mark cleared; a mark of -1 stops
    // context 5 in the same way. With no mark, code 0 and the out-of-disk code let printing go on,
    // while -1 stops it. In the last case the code -2 stops context 5, and the mark for context 7
    // stays.
    const Case cases[] = {
        {7, 7, 0, 0, 0},  {-1, 5, 0, 0, 0}, {0, 5, 0, 1, 0}, {0, 5, kPrinterOutOfDisk, 1, 0},
        {0, 5, -1, 0, 0}, {7, 5, -2, 0, 7},
    };
    for (const Case& c : cases) {
        AbortedPrinterContext() = c.aborted;
        EXPECT_EQ(TTXTPRINTERABORTPROC(c.context, c.code), c.answer) << c.aborted << " " << c.context << " " << c.code;
        EXPECT_EQ(AbortedPrinterContext(), c.abortedAfter);
    }
    // The mark is shared state, so it is cleared for the tests that follow.
    AbortedPrinterContext() = 0;
}

TEST(PageSetup, TextKeepsEveryValueAndRefusesDamage)
{
    TTXPageLayout layout;
    layout.margins[0] = 720;
    layout.pageWidth = 11906;
    UpdatePrintRectangle(layout);
    EXPECT_EQ(layout.printLeft, 720);
    // Lengths are in twentieths of a point, 1440 to the inch: the right edge is the page width
    // less the default margin of one inch, 10466.
    EXPECT_EQ(layout.printRight, 11906 - 1440);
    const std::string text = PageSetupToText(layout);
    TTXPageLayout read;
    ASSERT_TRUE(PageSetupFromText(text, read));
    EXPECT_EQ(PageSetupToText(read), text);

    // In order: nothing, too few numbers, one too many, a word in place of a number, a print area
    // whose left edge 9000 lies beyond its right edge 1000, and a bottom edge of 99999 on a page
    // 15840 high. A refused text must leave the layout as it was.
    for (const char* damaged : {"", "1 2 3", "0 3 1440 1440 1440 1440 12240 15840 1440 1440 10800 14400 9",
                                "0 3 1440 1440 1440 1440 12240 15840 1440 1440 x 14400",
                                "0 3 1440 1440 1440 1440 12240 15840 9000 1440 1000 14400",
                                "0 3 1440 1440 1440 1440 12240 15840 1440 1440 10800 99999"}) {
        TTXPageLayout kept = read;
        EXPECT_FALSE(PageSetupFromText(damaged, kept)) << damaged;
        EXPECT_EQ(PageSetupToText(kept), text);
    }
}

TEST(PageSetup, TheDialogFillsTheRecordThatTheSettingsKeep)
{
    TScratchHome home;
    TTXPageLayout layout;
    TTXPage dialog(nullptr, layout);
    WhenModal([&](QWidget& window) {
        auto* paper = FindControlAs<QComboBox>(window, TTXPage::IdPaper);
        EXPECT_EQ(paper->currentText(), QPageSize(QPageSize::Letter).name());
        paper->setCurrentIndex(paper->findText(QPageSize(QPageSize::A4).name()));
        // Setting the index from code does not emit activated, which Qt sends for a user's choice,
        // so the signal is sent by hand.
        Q_EMIT paper->activated(paper->currentIndex());
        FindControlAs<QDoubleSpinBox>(window, TTXPage::IdLeftMargin)->setValue(0.5);
        FindControlAs<QDoubleSpinBox>(window, TTXPage::IdBottomMargin)->setValue(2);
        Snapshot(window, "page-setup-dialog");
        static_cast<QDialog&>(window).accept();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(layout.pageWidth, 11906);
    EXPECT_EQ(layout.pageHeight, 16838);
    EXPECT_EQ(layout.printLeft, 720);
    EXPECT_EQ(layout.printRight, 11906 - 1440);
    // The bottom margin of 2 inches is 2880, taken off the page height; the left one of 0.5 is
    // 720.
    EXPECT_EQ(layout.printBottom, 16838 - 2880);
    TTXPage again(nullptr, layout);
    EXPECT_EQ(FindControlAs<QComboBox>(again, TTXPage::IdPaper)->currentText(), QPageSize(QPageSize::A4).name());

    TTXPage::SavePageSetup(layout, "Printing", "PageSetup");
    ASSERT_TRUE(TQuilletConfig::Flush());
    // Closing and opening the settings again makes the next load read what Flush wrote to disk,
    // not values held in memory.
    TConfigBase::Close();
    TConfigBase::Initialize(home.GetPath());
    TTXPageLayout read;
    ASSERT_TRUE(LoadPageSetup(read, "Printing", "PageSetup"));
    EXPECT_EQ(PageSetupToText(read), PageSetupToText(layout));
    EXPECT_FALSE(LoadPageSetup(read, "Printing", "Missing"));
}

TEST(PageSetup, MarginsWithoutRoomAreRefused)
{
    TTXPageLayout layout;
    const std::string before = PageSetupToText(layout);
    TTXPage dialog(nullptr, layout);
    bool stayedOpen = false;
    WhenModal([&](QWidget& window) {
        // Margins of 5 and 5 inches need 10, more than the 8.5 inches of the default page.
        FindControlAs<QDoubleSpinBox>(window, TTXPage::IdLeftMargin)->setValue(5);
        FindControlAs<QDoubleSpinBox>(window, TTXPage::IdRightMargin)->setValue(5);
        // Registered before accept, which opens the message box and blocks until it is closed. The
        // dialog then has to be rejected below, or exec would not return.
        WhenModal([](QWidget& box) { static_cast<QDialog&>(box).accept(); });
        static_cast<QDialog&>(window).accept();
        stayedOpen = window.isVisible();
        static_cast<QDialog&>(window).reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(PageSetupToText(layout), before);
}

} // namespace
} // namespace quillet

namespace quillet {
namespace {

TEST(PageSetup, TheFrameCommandKeepsTheRecordForTheNextStart)
{
    TScratchHome home;
    // The record is shared by the whole process; this copy is put back at the end.
    const TTXPageLayout saved = PageSetupRecord();
    WhenModal([](QWidget& window) { static_cast<QDialog&>(window).reject(); });
    EXPECT_FALSE(RunPageSetup(nullptr));
    EXPECT_FALSE(TQuilletConfig::HasKey("Printing", "PageSetup"));

    WhenModal([](QWidget& window) {
        FindControlAs<QDoubleSpinBox>(window, TTXPage::IdTopMargin)->setValue(0.75);
        static_cast<QDialog&>(window).accept();
    });
    ASSERT_TRUE(RunPageSetup(nullptr));
    // 0.75 inch times 1440.
    EXPECT_EQ(PageSetupRecord().printTop, 1080);
    const std::string chosen = PageSetupToText(PageSetupRecord());

    // Resetting the record in memory stands in for a new start, so the values compared come from
    // the settings.
    PageSetupRecord() = TTXPageLayout();
    LoadPageSetupRecord();
    EXPECT_EQ(PageSetupToText(PageSetupRecord()), chosen);

    // Text that cannot be read leaves the defaults in place.
    TQuilletConfig::WriteString("Printing", "PageSetup", "not a page");
    PageSetupRecord() = TTXPageLayout();
    LoadPageSetupRecord();
    EXPECT_EQ(PageSetupToText(PageSetupRecord()), PageSetupToText(TTXPageLayout()));
    PageSetupRecord() = saved;
}

} // namespace
} // namespace quillet

namespace quillet {
namespace {

TEST(PrintSetup, ThePrintCommandsAreEnabledWithoutMakingThePrinter)
{
    EXPECT_TRUE(IsPrinterUsable());
    // Holds as long as no earlier test has made the application printer. The next test makes it
    // and it stays, so this one has to run first.
    EXPECT_FALSE(HasApplicationPrinter());
}

TEST(PrintSetup, TheChosenPrinterStaysForLaterRuns)
{
    TScratchDirectory scratch;
    const QString file = QString::fromStdString((scratch / "setup.pdf").string());
    WhenModal([&](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Print Setup");
        dialog.findChild<QLineEdit*>("filename")->setText(file);
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(RunPrintSetup(nullptr));
    EXPECT_TRUE(HasApplicationPrinter());
    EXPECT_TRUE(IsPrinterUsable());
    EXPECT_EQ(ApplicationPrinter().outputFileName(), file);

    // A cancelled dialog must keep the printer chosen before.
    WhenModal([](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
    EXPECT_FALSE(RunPrintSetup(nullptr));
    EXPECT_EQ(ApplicationPrinter().outputFileName(), file);
}

} // namespace
} // namespace quillet
