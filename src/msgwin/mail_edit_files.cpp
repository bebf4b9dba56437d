/*
 * Moves body content between the editor and the outside: whole files written or read, web links
 * and pictures. HTML and enriched text pass through the control's native document and a converter,
 * while RTF and plain text go to the control directly. Links are fields in the text that carry a
 * kind and an address. Creating a link and editing one both end in InsertLink, which works at the
 * current caret, so callers clear the text to be replaced first.
 */
#include "addrbook/ui/url_dialogs.h"
#include "fhtool/ui/status_panes.h"
#include "msgwin/mail_edit_dlg.h"
#include "platform/file.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "richtext/etf_reader.h"
#include "richtext/html_reader.h"
#include "richtext/tx_externals.h"
#include "richtext/tx_format.h"
#include "richtext/tx_walker.h"
#include "richtext/ui/tx_control.h"
#include "richtext/ui/tx_object_windows.h"
#include "services/config.h"

#include <QFileDialog>
#include <QTextCursor>

namespace quillet {

namespace {

/// The filter of Save As and Insert File; the position of the chosen one names the format.
const QStringList& FileFilters()
{
    // The order must match TFileFormat, which counts from 1, and both dialogs share this list.
    static const QStringList filters{"HTML (*.htm *.html)", "Text files (*.txt)", "Enriched Text files (*.etf)",
                                     "RTF files (*.rtf)", "Any File (*)"};
    return filters;
}

constexpr char kErrorOpeningFile[] = "Error opening file";
constexpr uint16_t kLinkToAddress = kTXHyperlink;
constexpr uint16_t kNamedPlace = kTXAnchor;

/// Internet addresses and places in the text are links that show as such; any other word names a place.
uint16_t LinkKind(std::string_view address)
{
    // "#top" gives a link, while "top" or an empty address gives a named place.
    return address.find("://") != std::string_view::npos || address.starts_with("#") ? kLinkToAddress : kNamedPlace;
}

TEMailEditDlg::TFileFormat FormatOfFilter(const QString& filter)
{
    const qsizetype index = FileFilters().indexOf(filter);
    // "Text files" stands at index 1 and so becomes 2, Text. A filter that is not in the list
    // gives index -1 and falls back to Any.
    return index < 0 ? TEMailEditDlg::TFileFormat::Any : static_cast<TEMailEditDlg::TFileFormat>(index + 1);
}

/// The text of a link as the user selected it: on one line, without blanks at its ends.
std::string LinkText(std::string text)
{
    // The characters are dropped, not turned into blanks, so a selection broken between "web" and
    // "site" becomes "website".
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n' || c == '\t'; });
    return std::string(Trim(text));
}

Path WwwBookPath()
{
    return BuildDataFilePath("wwwbook.dat");
}

} // namespace

void TEMailEditDlg::CmSaveAs()
{
    QString filter;
    const QString name = QFileDialog::getSaveFileName(window(), "Save As", {}, FileFilters().join(";;"), &filter);
    // An empty name means the dialog was cancelled, and nothing is written.
    if (!name.isEmpty())
        SaveBodyAs(Path(FromQ(name)), FormatOfFilter(filter));
}

bool TEMailEditDlg::SaveBodyAs(const Path& file, TFileFormat format)
{
    std::string data;
    if (format == TFileFormat::Html || format == TFileFormat::Enriched) {
        const std::string document = body_->GetTXDocument();
        // An empty document is a failure only when the control holds text; an empty body may be
        // saved.
        if (document.empty() && body_->GetTextLength() != 0) {
            ShowMessage("Failure Getting Text Buffer", "Export Text", PromptIcon::Warning);
            return false;
        }
        TTXDocExternals externals;
        if (format == TFileFormat::Html)
            ConvertTXToHTML(data, document, externals);
        else
            ConvertTXToEnriched(data, document, externals);
    } else {
        // Text and Any both end up as plain text here.
        data = body_->SaveDocument(format == TFileFormat::Rtf ? TTXFormat::Rtf : TTXFormat::Plain);
    }
    try {
        // A failed write arrives as an exception and is turned into a message and a false result,
        // so callers need not catch it.
        ReplaceFile(file, data);
    } catch (const std::exception&) {
        ShowMessage(file.string(), kErrorOpeningFile, PromptIcon::Error);
        return false;
    }
    return true;
}

void TEMailEditDlg::CmInsertFile()
{
    QString filter;
    const QString name = QFileDialog::getOpenFileName(window(), "Insert File", {}, FileFilters().join(";;"), &filter);
    if (!name.isEmpty())
        InsertBodyFile(Path(FromQ(name)), FormatOfFilter(filter));
}

bool TEMailEditDlg::InsertBodyFile(const Path& file, TFileFormat format)
{
    std::optional<std::string> data;
    try {
        data = ReadFileIfExists(file);
    } catch (const std::exception&) {
        data.reset();
    }
    // A missing file and one whose reading throws end here alike. An existing but empty file goes
    // on to be loaded.
    if (!data) {
        ShowMessage(file.string(), kErrorOpeningFile, PromptIcon::Error);
        return false;
    }
    if (format == TFileFormat::Html || format == TFileFormat::Enriched) {
        TTXDocExternals externals;
        const std::string document =
            format == TFileFormat::Html ? ConvertHTMLToTX(*data, externals) : ConvertEnrichedToTX(*data, externals);
        // A conversion that yields nothing counts as a parse error, and the control is then not
        // touched.
        if (document.empty() || !body_->LoadDocument(document, TTXFormat::Native, false)) {
            ShowMessage(file.string(),
                        format == TFileFormat::Html ? "Error parsing HTML file" : "Error parsing ETF file",
                        PromptIcon::Error);
            return false;
        }
        return true;
    }
    return body_->LoadDocument(*data, format == TFileFormat::Rtf ? TTXFormat::Rtf : TTXFormat::Plain, false);
}

void TEMailEditDlg::CmWebLink()
{
    std::string text = LinkText(body_->GetSelString());
    std::string address;
    if (RunEditUrlDialog(WwwBookPath(), window(), address, text) != 1)
        return;
    // Checked before the selection is deleted, so a refused link leaves the user's text as it was.
    if (address.empty() || text.empty()) {
        ShowMessage("WWW Address and text cannot be NULL !", "Create WWW (Web) Link Error", PromptIcon::Error);
        return;
    }
    // The link takes the place of the selected text, and InsertLink then starts from the collapsed
    // caret.
    if (body_->GetSelLength() > 0)
        body_->ReplaceSel("");
    InsertLink(address, text);
}

void TEMailEditDlg::InsertLink(const std::string& address, const std::string& text)
{
    const int64_t start = body_->GetSelStart();
    // Position and format are read before the insertion, because both are needed afterwards to
    // style the link and to restore the typing format.
    const QTextCharFormat before = body_->currentCharFormat();
    const uint16_t kind = LinkKind(address);
    const int field = body_->InsertField(text, kind, address);
    // Field number 0 means that no field was made, so there is nothing to attach data to or style.
    if (field == 0)
        return;
    SetFieldData(field, kind, address);
    if (kind == kLinkToAddress) {
        // The length is counted on the QString, not in bytes, to match positions in the control.
        // "Home" inserted at 10 is selected from 10 to 14.
        const int64_t end = start + ToQ(text).size();
        body_->SetSelection(start, end);
        body_->SetSelColour(QColor(Qt::blue));
        body_->SetSelStyle(kStyleUnderline, true);
        // Collapsing the selection must come before the format is set: with a selection present,
        // setCurrentCharFormat would restyle the link itself.
        body_->SetSelection(end, end);
        // What is typed after the link looks like what stood before it.
        QTextCharFormat after = before;
        // The caret may have stood in a link, whose format would otherwise make the following text
        // an anchor too.
        after.setAnchor(false);
        body_->setCurrentCharFormat(after);
    }
}

void TEMailEditDlg::RemoveLink(int field)
{
    int64_t start = 0, end = 0;
    // Serves only to check that the field exists; the range itself is not used.
    if (!body_->GetFieldRange(field, start, end))
        return;
    // Only the field goes. EditLink relies on the text staying in place, since it deletes it
    // afterwards by the old range.
    body_->RemoveField(field);
    ClearFieldCache();
}

void TEMailEditDlg::EditLink(int field)
{
    uint16_t kind = 0;
    std::string address = GetFieldData(field, kind);
    int64_t start = 0, end = 0;
    if (!body_->GetFieldRange(field, start, end))
        return;
    const std::string former = body_->GetFieldText(field);
    std::string text = former;
    if (RunEditUrlDialog(WwwBookPath(), window(), address, text) != 1)
        return;
    // Clearing the text in the dialog is how the user removes a link; the words in the body stay.
    if (text.empty()) {
        RemoveLink(field);
        return;
    }
    int64_t selStart = 0, selEnd = 0;
    body_->GetSelection(selStart, selEnd);
    // A changed kind also forces a rebuild, because InsertLink sets the look by kind: turning
    // "#top" into "top" must lose the blue and the underline.
    if (text != former || LinkKind(address) != kind) {
        // The link is made again over its new text, so that its characters carry it.
        RemoveLink(field);
        body_->SetSelection(start, end);
        body_->ReplaceSel("");
        InsertLink(address, text);
        body_->SetSelection(selStart, selEnd);
    } else {
        // With the same text and kind only the address can differ, so the field keeps its
        // characters and formatting.
        SetFieldData(field, kind, address);
    }
}

void TEMailEditDlg::ShowLinkAddress(int field)
{
    uint16_t kind = 0;
    // Field 0 stands for no link and clears the pane.
    SetStatusPane1String(field == 0 ? std::string() : GetFieldData(field, kind));
}

void TEMailEditDlg::CmPicture()
{
    const std::vector<std::string> types = TTX::PictureTypes();
    if (types.empty()) {
        ShowMessage("Unable to load Image Filters", "Insert Image", PromptIcon::Warning);
        return;
    }
    QStringList patterns;
    // Types "png" and "jpg" become the single filter "Pictures (*.png *.jpg)".
    for (const std::string& type : types)
        patterns << ToQ(Concat("*.", type));
    const QString name = QFileDialog::getOpenFileName(window(), "Insert Image", {},
                                                      Concat("Pictures (", FromQ(patterns.join(' ')), ")").c_str());
    if (!name.isEmpty())
        InsertPictureFile(Path(FromQ(name)));
}

bool TEMailEditDlg::InsertPictureFile(const Path& file)
{
    if (body_->InsertPictureFile(file, true))
        return true;
    // The reason is looked up only after the insertion failed, and may come back empty.
    const std::string problem = PictureFileProblem(file);
    ShowWarning(problem.empty() ? "Unknown error" : problem, file.string());
    return false;
}

} // namespace quillet
