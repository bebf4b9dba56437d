#pragma once

#include "richtext/ui/tx_control.h"
#include "services/ui/dialog.h"

#include <QPrinter>

#include <cstdint>
#include <string>
#include <string_view>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace quillet {

/// The page set-up that the frame's command keeps; printing lays its pages out on it.
TTXPageLayout& PageSetupRecord();
/// The print rectangle follows from the page and its margins (left, top, right, bottom).
void UpdatePrintRectangle(TTXPageLayout& layout);
/// The record as text, twelve numbers, and back; a text that is not such a record gives false and leaves it.
std::string PageSetupToText(const TTXPageLayout& layout);
bool PageSetupFromText(std::string_view text, TTXPageLayout& layout);
/// The record in the settings; a missing or damaged value leaves the record as it is and gives false.
bool LoadPageSetup(TTXPageLayout& layout, std::string_view section, std::string_view key);
void SavePageSetup(const TTXPageLayout& layout, std::string_view section, std::string_view key);

/// The program's printer, made on first use, and the count of print runs in progress.
QPrinter& ApplicationPrinter();
bool HasApplicationPrinter();
int& PrintRunsInProgress();
/// Whether the program's printer can print: the frame's print commands are enabled while it can.
bool IsPrinterUsable();
/// The frame's print set-up: the user chooses the printer that later runs use; false when cancelled.
bool RunPrintSetup(QWidget* parent);
/// The frame's page set-up: the dialog over the global record, which OK keeps in the settings (Printing/PageSetup).
bool RunPageSetup(QWidget* parent);
/// Start-up reads the record that `RunPageSetup` kept; a damaged value leaves the default page.
void LoadPageSetupRecord();

/// Progress of a print run, with a Cancel button; it can only be left through Cancel.
class TTXPrinterAbortDlg : public TDialog {
    Q_OBJECT

public:
    enum Control { IdProgress = 104, IdTitle = 101, IdDevice = 102 };

    explicit TTXPrinterAbortDlg(QWidget* parent);

    bool IsAborted() const { return aborted_; }
    void SetTitle(std::string_view title);
    void SetDevice(std::string_view device, std::string_view output);
    void SetProgress(int copy, int copies, int page, int pages);

    void reject() override { CmCancel(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CmCancel();

    QLabel* progress_;
    QLabel* title_;
    QLabel* device_;
    QPushButton* cancel_;
    bool aborted_ = false;
};

/// Prints the control's document on the printer, page by page, with the abort dialog. With `showDialog` the user
/// chooses printer, pages and copies first; false when that is cancelled, when no printer can be had, or when a
/// page fails. Cancelling the abort dialog stops after the page being printed and still gives true.
bool PrintTX(TTX& control, QPrinter& printer, std::string_view title, bool showDialog = true);

/// The device whose printing the user aborted, as the abort procedure sees it: 0 for none, -1 for any.
intptr_t& AbortedPrinterContext();
/// A printer abort procedure: 0 stops printing for the aborted context or for any, else non-zero for the codes 0
/// and out of disk space.
int16_t TTXTPRINTERABORTPROC(intptr_t context, int code);
inline constexpr int kPrinterOutOfDisk = -4;

/// The page set-up dialog: paper size and margins, in inches; OK writes them into the record.
class TTXPage : public TDialog {
    Q_OBJECT

public:
    enum Control {
        IdPaper = 200,
        IdPageWidth,
        IdPageHeight,
        IdLeftMargin,
        IdTopMargin,
        IdRightMargin,
        IdBottomMargin,
    };

    TTXPage(QWidget* parent, TTXPageLayout& layout);

    static void SavePageSetup(const TTXPageLayout& layout, std::string_view section, std::string_view key)
    {
        quillet::SavePageSetup(layout, section, key);
    }

    void accept() override;

private:
    /// The usual papers set the page's size; "Custom" leaves it to the user.
    void FillPapers(const TTXPageLayout& layout);

    TTXPageLayout& layout_;
    QComboBox* paper_;
    QDoubleSpinBox* width_;
    QDoubleSpinBox* height_;
    QDoubleSpinBox* margins_[4];
};

} // namespace quillet
