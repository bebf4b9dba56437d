#pragma once

#include "richtext/ui/print_control.h"
#include "richtext/ui/tx_object_windows.h"
#include "store/quil_message.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// The hidden window that hosts the print control and the objects of the messages in it.
class TPrintMessParent : public QWidget, public TQLObjectMixIn {
    Q_OBJECT

public:
    explicit TPrintMessParent(QWidget* parent);
    TTX* GetTextControl() const override;
};

/// Prints messages: begin, add one or more messages, print the document, end. The frame, the message windows and
/// the rules share the one instance of `PrintMess`.
class TPrintMess {
public:
    /// The recipient texts of a message's To field, one for each.
    using TRecipientLister = std::function<std::vector<std::string>(const TQuilMessage&)>;

    virtual ~TPrintMess();
    /// Makes the hidden windows when they are not there and empties the print control.
    virtual bool BeginPrinting();
    /// Destroys the hidden windows.
    virtual bool EndPrinting();
    /// Appends a header block and the body; false when the body cannot be read, the header block being in.
    virtual bool PrintMessage(const TQuilMessage& message);
    /// Prints what the control holds and empties it; false only when there is no print control.
    virtual bool PrintDocument(std::string_view title, bool showDialog);

    /// The control that holds the document while printing, else null.
    TTX* GetPrintControl() const { return control_.data(); }
    /// The outcome of the last page run: false when it was refused or failed.
    bool LastRunPrinted() const { return lastRun_; }

    /// Start-up connects the address book; until then the resolved field is split at its commas.
    static void SetRecipientLister(TRecipientLister lister);
    static std::vector<std::string> ListRecipients(const TQuilMessage& message);
    /// "Subject", "From", the To lines and "Date", as printed above a body.
    static std::string BuildHeaderBlock(const TQuilMessage& message);

private:
    QPointer<TPrintMessParent> parent_;
    QPointer<TTX> control_;
    bool lastRun_ = false;
};

/// The program's message printer.
TPrintMess& PrintMess();

/// Titles of the print runs: the frame and the message windows, and the rules' print action.
inline constexpr std::string_view kPrintMessagesTitle = "Print Message(s)";
inline constexpr std::string_view kAutoPrintTitle = "Auto Print Message";

/// Prints the messages as one document on the program's printer, in the four steps; false when one could not be
/// read, the run did not print, or another run is printing. The rules' action passes one message, its title and no
/// dialog.
bool PrintMessages(const std::vector<const TQuilMessage*>& messages, std::string_view title, bool showDialog);

} // namespace quillet
