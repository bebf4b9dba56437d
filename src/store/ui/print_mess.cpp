/*
 * Gathers messages in one hidden rich text control, each as a header block followed by its body,
 * and prints the content as a single document. PrintMessages drives the shared printer through
 * begin, add, print and end, in that order. Both widgets are held by QPointer, so a control that
 * Qt destroyed along with its parent window reads as null and is built again by the next begin.
 */
#include "store/ui/print_mess.h"

#include "platform/text.h"
#include "services/ui/fonts.h"
#include "services/ui/main_window.h"

#include <QCoreApplication>

namespace quillet {

namespace {

constexpr int kPrintControlSize = 600;
constexpr int kProtectOn = 0x8f;
constexpr int kProtectOff = 0xf00;
constexpr std::string_view kLineEnd = "\r\n";

TPrintMess::TRecipientLister& Lister()
{
    static TPrintMess::TRecipientLister lister;
    return lister;
}

/// Splits at the commas that stand outside quotes and angle brackets; empty pieces are dropped.
std::vector<std::string> SplitAddresses(std::string_view text)
{
    // The text "a, b" <x>, c gives two pieces, "a, b" <x> and c, as the first comma is inside
    // quotes. A closing bracket without an opening one is kept as text and does not lower the
    // depth below zero.
    std::vector<std::string> pieces;
    std::string piece;
    bool quoted = false;
    int angle = 0;
    const auto flush = [&] {
        if (!Trim(piece).empty())
            pieces.emplace_back(Trim(piece));
        piece.clear();
    };
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '<')
            ++angle;
        else if (!quoted && c == '>' && angle > 0)
            --angle;
        if (c == ',' && !quoted && angle == 0)
            flush();
        else
            piece += c;
    }
    // The last address has no comma after it.
    flush();
    return pieces;
}

// Moves the insertion point behind all text, so that the next ReplaceSel appends and replaces
// nothing.
void CaretToEnd(TTX& control)
{
    control.SetSelection(-1, -1);
}

} // namespace

TPrintMessParent::TPrintMessParent(QWidget* parent) : QWidget(parent)
{
    setObjectName("printParent");
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
}

TTX* TPrintMessParent::GetTextControl() const
{
    return findChild<TTX*>();
}

TPrintMess::~TPrintMess()
{
    // Takes the control along, as its child; deleting a null pointer does nothing.
    delete parent_.data();
}

// Builds the widgets or reuses them, then resets layout, text and font, so that nothing of an
// earlier document remains.
bool TPrintMess::BeginPrinting()
{
    QWidget* activeChild = GetActiveChild();
    if (!control_) {
        // The parent can still be there when only the control has gone.
        delete parent_.data();
        parent_ = new TPrintMessParent(activeChild);
        control_ = new TTX(parent_);
        control_->resize(kPrintControlSize, kPrintControlSize);
    } else {
        // Moves the reused window under the child that is active now, as Qt would destroy it
        // together with its former parent.
        parent_->setParent(activeChild);
        parent_->hide();
    }
    TTX& control = *control_;
    control.PageLayout() = PageSetupRecord();
    control.SetText("");
    control.SetSelection(0, -1);
    control.SetFont(GetMessageFont());
    control.hide();
    // Spares the repainting of a control that nobody sees while it is filled.
    control.setUpdatesEnabled(false);
    control.setEnabled(false);
    control.SetSelection(0, 0);
    return true;
}

// Can be called again without harm, because deletion sets both QPointers to null. PrintMessages
// and the exit routine both rely on this.
bool TPrintMess::EndPrinting()
{
    delete control_.data();
    delete parent_.data();
    return true;
}

void TPrintMess::SetRecipientLister(TRecipientLister lister)
{
    Lister() = std::move(lister);
}

std::vector<std::string> TPrintMess::ListRecipients(const TQuilMessage& message)
{
    if (Lister())
        return Lister()(message);
    return SplitAddresses(TQuilMessage::ResolveAddressField(message.To(), false));
}

std::string TPrintMess::BuildHeaderBlock(const TQuilMessage& message)
{
    // Each label is padded to nine characters, so the colons line up, and each further recipient
    // gets a line of its own, indented by nine spaces. The Date line has no line end; PrintMessage
    // adds it.
    std::string block = Concat("Subject: ", message.GetHeaderValue("Subject"), kLineEnd);
    block += Concat("   From: ", message.GetHeaderValue("From"), kLineEnd);
    const std::vector<std::string> recipients = ListRecipients(message);
    block += Concat("     To: ", recipients.empty() ? std::string() : recipients.front(), kLineEnd);
    for (size_t i = 1; i < recipients.size(); ++i)
        block += Concat(std::string(9, ' '), Trim(recipients[i]), kLineEnd);
    return block + Concat("   Date: ", message.GetReceivedTime().AsString());
}

bool TPrintMess::PrintMessage(const TQuilMessage& message)
{
    if (!control_)
        BeginPrinting();
    TTX& control = *control_;
    CaretToEnd(control);
    // Taken before the header goes in, so that the font can be set from here to the end.
    const int64_t headerStart = control.GetTextLength();
    control.ChangeRangeAttributes(kProtectOn);
    CaretToEnd(control);
    control.ReplaceSel(BuildHeaderBlock(message));
    control.ReplaceSel(kLineEnd);
    // The print font goes on the new header alone: the bodies already in keep their own formats.
    control.SetSelection(headerStart, -1);
    control.SetSelFont(GetMessageFont());
    CaretToEnd(control);
    control.ChangeRangeAttributes(kProtectOff);
    CaretToEnd(control);

    const TQuilMessBody& body = message.Body();
    std::string bytes = body.GetData() ? *body.GetData() : std::string();
    // Data already at hand is preferred; a referenced body is read only when there is none. A body
    // of length zero is no failure, and its header is printed alone.
    if (bytes.empty() && body.IsReferenced() && body.GetLength() > 0) {
        bytes = body.GetBytes();
        if (bytes.empty())
            return false;
    }
    // A stored text ends in a zero; a native document may end in zeros of its own.
    while (!body.IsTx() && !bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    if (!bytes.empty()) {
        if (body.IsTx())
            control.LoadDocument(bytes, TTXFormat::Native, false);
        else
            control.ReplaceSel(bytes);
    }
    control.ReplaceSel(kLineEnd);
    control.setEnabled(false);
    return true;
}

bool TPrintMess::PrintDocument(std::string_view title, bool showDialog)
{
    if (!control_)
        return false;
    QPrinter& printer = ApplicationPrinter();
    // The count is above zero while pages are drawn, and PrintMessages refuses to start during
    // that time.
    ++PrintRunsInProgress();
    lastRun_ = PrintTX(*control_, printer, title, showDialog);
    --PrintRunsInProgress();
    control_->SetText("");
    control_->setEnabled(false);
    // True even when the page run failed; that outcome is in lastRun_.
    return true;
}

TPrintMess& PrintMess()
{
    static TPrintMess printer;
    // The hidden windows must go while the application is still there.
    static const bool cleanUp = (qAddPostRoutine([] { printer.EndPrinting(); }), true);
    (void)cleanUp;
    return printer;
}

bool PrintMessages(const std::vector<const TQuilMessage*>& messages, std::string_view title, bool showDialog)
{
    // A run started while another one draws its pages would empty the control under it.
    if (PrintRunsInProgress() > 0)
        return false;
    TPrintMess& printer = PrintMess();
    printer.BeginPrinting();
    // PrintMessage stands before the && so that it runs for each message. If the second of three
    // cannot be read, the third is still printed and the result is false.
    bool read = true;
    for (const TQuilMessage* message : messages)
        read = printer.PrintMessage(*message) && read;
    printer.PrintDocument(title, showDialog);
    printer.EndPrinting();
    return read && printer.LastRunPrinted();
}

} // namespace quillet
