/*
 * Prints a control's document sheet by sheet and keeps the page set-up and the printer that the
 * program shares. A print run fits the paper to the control's layout, lays out the pages, lets the
 * user choose, works out the order of the sheets and draws them while a dialog shows the progress.
 * Cancel only sets a flag, which the run looks at between sheets. The page set-up passes as a
 * record between its dialog, the settings and printing, and a new one replaces the old only after
 * it has proved to leave room to print.
 */
#include "richtext/ui/print_control.h"

#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/ui/control_id.h"
#include "services/ui/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace quillet {

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kMillimetresPerInch = 25.4;
constexpr size_t kPageSetupValues = 12;
// The largest value an int16_t holds, about 22.755 inches; it bounds the dialog's boxes so that
// their values still fit the record.
constexpr int kMaxTwips = 32767;
constexpr std::string_view kPrintingSection = "Printing";
constexpr std::string_view kPageSetupKey = "PageSetup";

/// The record's values in their stored order, to read or to change.
template <class Layout>
auto ValuesOf(Layout& layout)
{
    // Writing and reading both go through this order, so changing it would make set-ups already
    // saved read back into the wrong fields. A const layout gives pointers to const values.
    return std::array{&layout.first,      &layout.second,     &layout.margins[0], &layout.margins[1],
                      &layout.margins[2], &layout.margins[3], &layout.pageWidth,  &layout.pageHeight,
                      &layout.printLeft,  &layout.printTop,   &layout.printRight, &layout.printBottom};
}

std::unique_ptr<QPrinter>& PrinterHolder()
{
    // The holder is apart from ApplicationPrinter so that others can ask whether a printer exists
    // without making one.
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

QString Format(const char* pattern, std::initializer_list<QString> values)
{
    QString text = QString::fromUtf8(pattern);
    for (const QString& value : values) {
        // Each value takes the first placeholder still left, whether %s or %d; both are two
        // characters long, which the replacement below relies on. Values beyond the last
        // placeholder are ignored.
        const qsizetype at = text.indexOf(QRegularExpression("%[sd]"));
        if (at < 0)
            break;
        text.replace(at, 2, value);
    }
    return text;
}

/// The printer's paper becomes the page of the layout, and the device's origin its corner.
void FitPrinterToLayout(QPrinter& printer, const TTXPageLayout& layout)
{
    // The layout's own margins place the text, so the device must add none: the origin is the
    // corner of the paper, not of the printable area. ExactMatch keeps the size from being swapped
    // for a standard one that is merely close.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(layout.pageWidth / kTwipsPerInch, layout.pageHeight / kTwipsPerInch),
                                  QPageSize::Inch, {}, QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

bool AskForPrinter(QPrinter& printer, QWidget* parent, int pages)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, pages);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

std::string DeviceName(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? "PDF file" : FromQ(printer.printerName());
}

std::string OutputName(const QPrinter& printer)
{
    // A run that goes to a file names the file; otherwise the printer's location is shown, if it
    // has one.
    if (!printer.outputFileName().isEmpty())
        return FromQ(printer.outputFileName());
    const QString location = QPrinterInfo(printer).location();
    return location.isEmpty() ? "this computer" : FromQ(location);
}

/// The copy and page of each sheet: every copy whole in turn, or each page as often as there are copies when the
/// user asked not to collate.
std::vector<std::pair<int, int>> PrintOrder(const QPrinter& printer, int copies, int first, int last,
                                            const QPageRanges& ranges)
{
    // With two copies of pages 1 to 2, collating gives (1,1), (1,2), (2,1), (2,2) as copy and
    // page; otherwise the order is (1,1), (2,1), (1,2), (2,2). An empty set of ranges lets through
    // every page from first to last.
    std::vector<int> pages;
    for (int page = first; page <= last; ++page)
        if (ranges.isEmpty() || ranges.contains(page))
            pages.push_back(page);
    std::vector<std::pair<int, int>> order;
    if (printer.collateCopies()) {
        for (int copy = 1; copy <= copies; ++copy)
            for (const int page : pages)
                order.emplace_back(copy, page);
    } else {
        for (const int page : pages)
            for (int copy = 1; copy <= copies; ++copy)
                order.emplace_back(copy, page);
    }
    return order;
}

} // namespace

// The page set-up.

TTXPageLayout& PageSetupRecord()
{
    static TTXPageLayout record;
    return record;
}

void UpdatePrintRectangle(TTXPageLayout& layout)
{
    layout.printLeft = layout.margins[0];
    layout.printTop = layout.margins[1];
    // The subtraction is done in int and brought back to the record's type. A page 12240 wide with
    // a right margin of 1440 gives a right edge of 10800.
    layout.printRight = static_cast<int16_t>(layout.pageWidth - layout.margins[2]);
    layout.printBottom = static_cast<int16_t>(layout.pageHeight - layout.margins[3]);
}

std::string PageSetupToText(const TTXPageLayout& layout)
{
    std::string text;
    for (const int16_t* value : ValuesOf(layout))
        text += (text.empty() ? "" : " ") + std::to_string(*value);
    return text;
}

bool PageSetupFromText(std::string_view text, TTXPageLayout& layout)
{
    // The numbers are gathered here first, so a text that breaks off halfway leaves the caller's
    // layout untouched.
    std::array<int16_t, kPageSetupValues> values{};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int16_t& value : values) {
        // from_chars does not skip blanks itself. It also refuses a number too large for int16_t,
        // which makes the whole text invalid.
        while (at != end && *at == ' ')
            ++at;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || next == at)
            return false;
        at = next;
    }
    // Blanks may follow the twelfth number; anything else there makes the check below fail.
    while (at != end && *at == ' ')
        ++at;
    TTXPageLayout read;
    auto targets = ValuesOf(read);
    for (size_t i = 0; i < kPageSetupValues; ++i)
        *targets[i] = values[i];
    // A page without room to print on is no page set-up.
    if (at != end || read.printRight <= read.printLeft || read.printBottom <= read.printTop || read.printLeft < 0 ||
        read.printTop < 0)
        return false;
    // The print rectangle is taken as stored and not worked out again from the margins.
    layout = read;
    return true;
}

bool LoadPageSetup(TTXPageLayout& layout, std::string_view section, std::string_view key)
{
    return PageSetupFromText(TQuilletConfig::GetString(section, key), layout);
}

void SavePageSetup(const TTXPageLayout& layout, std::string_view section, std::string_view key)
{
    TQuilletConfig::WriteString(section, key, PageSetupToText(layout));
}

// The printer.

QPrinter& ApplicationPrinter()
{
    auto& printer = PrinterHolder();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The printer has to go while the application object is still being taken down; left to
        // the static holder, it would outlive the application.
        qAddPostRoutine([] { PrinterHolder().reset(); });
    }
    return *printer;
}

bool HasApplicationPrinter()
{
    return PrinterHolder() != nullptr;
}

int& PrintRunsInProgress()
{
    static int runs = 0;
    return runs;
}

bool IsPrinterUsable()
{
    // Making the printer asks the print system for its printers, which is slow and large. Until something prints,
    // printing counts as usable: a printer can always write a PDF file.
    return !HasApplicationPrinter() || ApplicationPrinter().isValid();
}

bool RunPrintSetup(QWidget* parent)
{
    QPrintDialog dialog(&ApplicationPrinter(), parent);
    // This sets the whole group of options rather than adding one, so page ranges and selections
    // are not offered here.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    dialog.setWindowTitle("Print Setup");
    // The dialog only chooses the printer: its button does not print.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* accept = buttons->button(QDialogButtonBox::Ok))
            accept->setText(QStringLiteral("OK"));
    }
    return dialog.exec() == QDialog::Accepted;
}

bool RunPageSetup(QWidget* parent)
{
    TTXPage dialog(parent, PageSetupRecord());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog holds a reference to the record and writes to it on OK, so what is saved here is
    // already the new set-up.
    TTXPage::SavePageSetup(PageSetupRecord(), kPrintingSection, kPageSetupKey);
    return true;
}

void LoadPageSetupRecord()
{
    // The result can be ignored, because a failed read leaves the record with the values it had.
    LoadPageSetup(PageSetupRecord(), kPrintingSection, kPageSetupKey);
}

// The abort dialog.

TTXPrinterAbortDlg::TTXPrinterAbortDlg(QWidget* parent) : TDialog(parent, "Printing")
{
    setObjectName("printAbortDialog");
    // Only the title is asked for, so the window has no close button of its own.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    const auto addLine = [&](int id) {
        auto* label = new QLabel(this);
        label->setAlignment(Qt::AlignCenter);
        SetControlId(*label, id);
        layout->addWidget(label);
        return label;
    };
    // The three lines read as one sentence from the top: the page being printed "for", the title
    // "on the", then the device and its output. The order on screen therefore differs from that of
    // the ids.
    progress_ = addLine(IdProgress);
    title_ = addLine(IdTitle);
    device_ = addLine(IdDevice);
    cancel_ = new QPushButton("Cancel", this);
    SetControlId(*cancel_, IdCancel);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    connect(cancel_, &QPushButton::clicked, this, &TTXPrinterAbortDlg::CmCancel);
    layout->setSpacing(6);
    layout->setContentsMargins(16, 12, 16, 12);
    setMinimumWidth(360);
    // While pages go out, nothing else may change what is being printed.
    setWindowModality(Qt::ApplicationModal);
}

void TTXPrinterAbortDlg::SetTitle(std::string_view title)
{
    title_->setText(Format("%s on the", {ToQ(title)}));
    // No event loop runs between the sheets of a print run, so the label is painted at once
    // instead of waiting for one.
    title_->repaint();
}

void TTXPrinterAbortDlg::SetDevice(std::string_view device, std::string_view output)
{
    device_->setText(Format("%s on %s", {ToQ(device), ToQ(output)}));
    device_->repaint();
}

void TTXPrinterAbortDlg::SetProgress(int copy, int copies, int page, int pages)
{
    const auto n = [](int value) { return QString::number(value); };
    if (copies == 1)
        progress_->setText(Format("Now printing Page %d of %d for", {n(page), n(pages)}));
    else
        progress_->setText(
            Format("Now printing Copy %d of %d, Page %d of %d for", {n(copy), n(copies), n(page), n(pages)}));
}

void TTXPrinterAbortDlg::closeEvent(QCloseEvent* event)
{
    // Closing the window would hide the progress while pages still go out; the dialog stays until
    // the run hides it.
    event->ignore();
}

void TTXPrinterAbortDlg::CmCancel()
{
    // Nothing is stopped here: PrintTX reads the flag before it begins the next sheet. The greyed
    // button shows that the click was taken.
    aborted_ = true;
    cancel_->setEnabled(false);
}

// Printing.

bool PrintTX(TTX& control, QPrinter& printer, std::string_view title, bool showDialog)
{
    const TTXPageLayout& layout = control.PageLayout();
    FitPrinterToLayout(printer, layout);
    // The page count is needed before the user is asked, as it limits the range offered. The
    // laid-out document must live until the last sheet, since DrawPage draws from it.
    const std::unique_ptr<QTextDocument> laidOut = control.LayOutPages();
    const int pages = laidOut->pageCount();
    // The printer can serve several runs, so a range left over from an earlier one is reset to the
    // whole document.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(1, pages);
    // The hidden print control cannot own a window: the dialogs then stand over the one the user works in.
    QWidget* owner = control.isVisible() ? &control : GetDialogParent();
    if (showDialog && !AskForPrinter(printer, owner, pages))
        return false;
    // A list of pages ("1,3-4") prints those within its first and last page.
    const QPageRanges ranges = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    int first = 1;
    int last = pages;
    // With 5 pages, a choice of 2 to 9 becomes 2 to 5, and an end before the start prints the
    // first page alone.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = std::min(pages, std::max(first, printer.toPage()));
    }
    // The copies are drawn here, so the device must not repeat them.
    const int copies = std::max(1, printer.copyCount());
    // The user's count is put back on both ways out below, so that the printer keeps it for a
    // later run.
    printer.setCopyCount(1);
    printer.setDocName(ToQ(title));
    QPainter painter;
    if (!painter.begin(&printer)) {
        printer.setCopyCount(copies);
        return false;
    }
    TTXPrinterAbortDlg abort(owner);
    abort.SetTitle(title);
    abort.SetDevice(DeviceName(printer), OutputName(printer));
    abort.show();
    bool drawn = true;
    bool started = false;
    for (const auto& [copy, page] : PrintOrder(printer, copies, first, last, ranges)) {
        if (abort.IsAborted())
            break;
        // Beginning to paint has already opened the first page; asking for a new one there would
        // put an empty sheet in front.
        if (started && !printer.newPage()) {
            drawn = false;
            break;
        }
        started = true;
        abort.SetProgress(copy, copies, page, pages);
        abort.repaint();
        // This is where a click on Cancel gets through. The flag is next read before the following
        // sheet, so the present page is still drawn.
        QCoreApplication::processEvents();
        if (!control.DrawPage(painter, page, *laidOut)) {
            drawn = false;
            break;
        }
    }
    abort.hide();
    // The painter is ended after a cancel or a failure as well, which closes the print job. A
    // cancel leaves `drawn` true, so it does not count as a failure.
    const bool ended = painter.end();
    printer.setCopyCount(copies);
    return drawn && ended;
}

// The abort procedure.

intptr_t& AbortedPrinterContext()
{
    static intptr_t context = 0;
    return context;
}

int16_t TTXTPRINTERABORTPROC(intptr_t context, int code)
{
    intptr_t& aborted = AbortedPrinterContext();
    // A match uses up the mark: with 7 marked, the first call for context 7 gives 0 and clears it,
    // and the next call with code 0 gives 1.
    if (aborted == context || aborted == -1) {
        aborted = 0;
        return 0;
    }
    return code == 0 || code == kPrinterOutOfDisk ? 1 : 0;
}

// The page set-up dialog.

TTXPage::TTXPage(QWidget* parent, TTXPageLayout& layout) : TDialog(parent, "Page Setup"), layout_(layout)
{
    setObjectName("pageSetupDialog");
    auto* form = new QFormLayout;
    const auto addInches = [&](const char* label, int16_t twips, int id) {
        auto* box = new QDoubleSpinBox(this);
        // The decimals are set before the value, because the box rounds what it is given to the
        // decimals it has.
        box->setDecimals(3);
        box->setSingleStep(0.25);
        box->setRange(0, kMaxTwips / kTwipsPerInch);
        box->setSuffix(" in");
        box->setValue(twips / kTwipsPerInch);
        SetControlId(*box, id);
        form->addRow(label, box);
        return box;
    };
    paper_ = new QComboBox(this);
    SetControlId(*paper_, IdPaper);
    form->addRow("&Paper:", paper_);
    width_ = addInches("Page &width:", layout.pageWidth, IdPageWidth);
    height_ = addInches("Page &height:", layout.pageHeight, IdPageHeight);
    margins_[0] = addInches("&Left margin:", layout.margins[0], IdLeftMargin);
    margins_[1] = addInches("&Top margin:", layout.margins[1], IdTopMargin);
    margins_[2] = addInches("&Right margin:", layout.margins[2], IdRightMargin);
    margins_[3] = addInches("&Bottom margin:", layout.margins[3], IdBottomMargin);
    FillPapers(layout);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addLayout(form);
    layoutBox->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
}

void TTXPage::FillPapers(const TTXPageLayout& layout)
{
    const QPageSize::PageSizeId papers[] = {QPageSize::Letter, QPageSize::Legal, QPageSize::A4, QPageSize::A5};
    // Sizes in twips are whole numbers, while A4 is 210 / 25.4 * 1440 = 11905.5 wide; the
    // tolerance lets both 11905 and 11906 count as A4.
    const auto near = [](double inches, int16_t twips) { return std::abs(inches * kTwipsPerInch - twips) < 2; };
    int chosen = -1;
    for (const QPageSize::PageSizeId id : papers) {
        // Inch sizes come rounded to hundredths; millimetres are exact for the metric papers.
        const QSizeF inches = QPageSize(id).size(QPageSize::Millimeter) / kMillimetresPerInch;
        // The count before the paper is added is the index it is about to get. A size turned on
        // its side matches none and shows as "Custom".
        if (near(inches.width(), layout.pageWidth) && near(inches.height(), layout.pageHeight))
            chosen = paper_->count();
        paper_->addItem(QPageSize(id).name(), inches);
    }
    paper_->addItem("Custom");
    paper_->setCurrentIndex(chosen < 0 ? paper_->count() - 1 : chosen);
    // `activated` comes only from the user's choice, so selecting the paper above does not
    // overwrite the size in the boxes. "Custom" carries no data and leaves them alone.
    connect(paper_, &QComboBox::activated, this, [this](int index) {
        const QVariant inches = paper_->itemData(index);
        if (!inches.isValid())
            return;
        width_->setValue(inches.toSizeF().width());
        height_->setValue(inches.toSizeF().height());
    });
}

void TTXPage::accept()
{
    const auto twips = [](const QDoubleSpinBox* box) {
        return static_cast<int16_t>(std::lround(box->value() * kTwipsPerInch));
    };
    // The copy keeps the fields that the dialog does not show, and the record stays as it was
    // until the check has passed.
    TTXPageLayout read = layout_;
    read.pageWidth = twips(width_);
    read.pageHeight = twips(height_);
    for (int i = 0; i < 4; ++i)
        read.margins[i] = twips(margins_[i]);
    UpdatePrintRectangle(read);
    if (read.printRight <= read.printLeft || read.printBottom <= read.printTop) {
        QMessageBox::warning(this, "Page Setup", "The margins leave no room to print on the page.");
        // Returning without the base class's accept keeps the dialog open, with the user's figures
        // still in it.
        return;
    }
    layout_ = read;
    TDialog::accept();
}

} // namespace quillet
