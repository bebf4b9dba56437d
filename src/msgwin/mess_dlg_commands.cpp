/*
 * Registers the reading window's commands and carries them out on the record it shows. The state
 * lambdas work out texts and enabling from the flags that RenderMessage set, and FindCommand hands
 * zooming and copying on to the current viewer. Reply, Reply to All and the quoting forward meet
 * in OpenReplyEditor, while CmDecrypt takes one of three ways by encrypted_ and decrypted_. The
 * message table acts on its current row, so the methods go to the record before they read or write
 * there.
 */
#include "addrbook/ui/address_dialog.h"
#include "addrbook/vcard.h"
#include "fhtool/ui/shared_utilities.h"
#include "msgwin/attachment_browser.h"
#include "msgwin/edit_frame.h"
#include "msgwin/mail_edit_dlg.h"
#include "msgwin/mess_dlg.h"
#include "msgwin/mess_properties_dlg.h"
#include "msgwin/read_quoting.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "richtext/ui/print_control.h"
#include "richtext/ui/tx_big_static.h"
#include "richtext/ui/tx_control.h"
#include "rules/ui/spam_dialog.h"
#include "services/config.h"
#include "services/ui/command_actions.h"
#include "services/ui/main_window.h"
#include "store/data4mess.h"
#include "store/encrypted_body.h"
#include "store/skein.h"
#include "store/ui/print_mess.h"

#include <QCursor>
#include <QTimer>

// What the reading window does with the message it shows: replies, forwards, the attachments and the card, the
// properties, the spam wizard, the cipher, the address book, and the view's own settings.

namespace quillet {

namespace {

/// The width of lines that rich quoting wraps at.
constexpr int kRichQuoteWidth = 76;
/// The quoting style that leaves a new reply to the editor's own header line.
constexpr int kEditorQuotesStyle = 2;
/// The cipher that encrypting a stored message uses.
constexpr int16_t kEncryptionMethod = 1;

} // namespace

void TMessDlg::AddCommands()
{
    // The check mark follows the setting, not the view: it stays on while a plain body shows in
    // the plain viewer.
    commands_.Add(Command::RichText, this, &TMessDlg::CmRichText).CheckedIf([this] {
        return skein_.GetViewRTF() != 0;
    });
    commands_.Add(Command::HeaderDetail, this, &TMessDlg::CmHeaderDetail).CheckedIf([this] { return !headerHidden_; });
    commands_.Add(Command::ShowAllFields, this, &TMessDlg::CmShowAllFields).Updates([this](TCommandState& state) {
        state.text = allFields_ ? "Hide Fields" : "Show All Fields";
    });
    commands_.Add(Command::CopyLink, this, &TMessDlg::CmCopyLink).Updates([this](TCommandState& state) {
        state.text = "Copy &Link";
        if (richView_) {
            state.enabled = lastLink_ != 0;
            return;
        }
        // The point is stored while the state is worked out, because the pointer will have moved
        // to the menu item by the time the command runs. GetLinkText looks up the address at this
        // stored point. The rich view needs none of this, since lastLink_ already follows the
        // pointer.
        lastMousePoint_ = plain_->viewport()->mapFromGlobal(QCursor::pos());
        state.enabled = plain_->HitTest(lastMousePoint_) != nullptr;
    });
    commands_.Add(Command::Print, this, &TMessDlg::CmPrint).EnabledIf([this] {
        return HasValidRecord() && IsPrinterUsable();
    });
}

void TMessDlg::AddMessageCommands()
{
    const auto valid = [this] { return HasValidRecord(); };
    // For an outgoing message read_ stands for sent. An incoming message can be answered, an
    // unsent one of one's own can be edited, and a sent one leaves the command disabled.
    commands_.Add(Command::Reply, this, &TMessDlg::CmReply).Updates([this](TCommandState& state) {
        state.text = incoming_ ? "Reply" : "Edit";
        state.enabled = HasValidRecord() && (incoming_ || !read_);
    });
    commands_.Add(Command::ReplyAll, this, &TMessDlg::CmReplyAll).Updates([this](TCommandState& state) {
        state.text = "Reply to All";
        state.enabled = HasValidRecord() && incoming_;
    });
    commands_.Add(Command::Forward, this, &TMessDlg::CmForward).EnabledIf(valid);
    commands_.Add(Command::ForwardQuote, this, &TMessDlg::CmForwardQuote).EnabledIf(valid);
    commands_.Add(Command::Resend, this, &TMessDlg::CmResend).Updates([this](TCommandState& state) {
        state.enabled = HasValidRecord() && !incoming_;
        // A sent message offers Resend and one still waiting offers Unsend; CmResend does both by
        // toggling the read mark.
        state.text = read_ ? "Resend" : "Unsend";
    });
    commands_.Add(Command::Attachments, this, &TMessDlg::CmAttachments).EnabledIf([this] { return hasAttachments_; });
    commands_.Add(Command::ShowVCard, this, &TMessDlg::CmShowVCard).EnabledIf([this] { return hasVCard_; });
    commands_.Add(Command::Properties, this, &TMessDlg::CmProperties).EnabledIf([this] { return record_ > 0; });
    commands_.Add(Command::SpamWizardForMessage, this, &TMessDlg::CmSpamWizard).EnabledIf([this] {
        return record_ > 0;
    });
    commands_.Add(Command::Decrypt, this, &TMessDlg::CmDecrypt).Updates([this](TCommandState& state) {
        // The texts are tested in the same order as the branches of CmDecrypt, so the two must be
        // changed together.
        state.text = encrypted_ ? "Decrypt" : decrypted_ ? "Save Decrypted Message" : "Encrypt";
    });
    commands_.Add(Command::Exit, this, &TMessDlg::CmExit);
}

const TCommandEntry* TMessDlg::FindCommand(Command id) const
{
    const int number = static_cast<int>(id);
    // Relies on the order of the Command values: everything from Zoom100 to ZoomFactor, both ends
    // included, goes to the viewer. A command added between them would go there too.
    if (current_ && number >= static_cast<int>(Command::Zoom100) && number <= static_cast<int>(Command::ZoomFactor))
        return current_->FindCommand(id);
    if (const TCommandEntry* own = commands_.Find(id))
        return own;
    // Copying from the speed menu or the Edit menu copies from the body.
    return id == Command::EditCopy && current_ ? current_->FindCommand(id) : nullptr;
}

std::string TMessDlg::BuildQuotedText(const TMessDlg& window, bool rich)
{
    const TTXBase* viewer = window.GetCurrentViewer();
    if (!viewer || viewer->GetSelLength() <= 0)
        return {};
    const std::string marker(Trim(window.skein_.GetQuoteChar()));
    const bool asRtf = rich && window.IsRichView();
    // Style 0 puts one marker before the whole selection and its mirrored form after it, or takes
    // the RTF as it is. The other styles quote through QuoteRichText or QuoteText; the rich one
    // uses ">" and a fixed width, the plain one the marker and wrap width from the settings.
    if (window.skein_.GetQuoteStyle() == 0)
        return asRtf ? viewer->GetRTF() : Concat(marker, viewer->GetSelString(), MirrorQuoteMarker(marker));
    if (asRtf)
        return QuoteRichText(viewer->GetRTF(), ">", kRichQuoteWidth);
    return QuoteText(viewer->GetSelString(), marker, window.skein_.GetTextWrapWidth());
}

// Reuses the editor that already answers this record, or sets up a new one, and then inserts the
// selected text as a quotation. Nothing happens without a main window or a valid record.
void TMessDlg::OpenReplyEditor(bool forwardQuote)
{
    QWidget* main = GetMainWindow();
    if (!main || !HasValidRecord())
        return;
    skeinChild* frame = nullptr;
    TEMailEditDlg* editor = FindMailEditorForParent(main, record_, &frame);
    bool newReply = false;
    // An open editor is only brought to the front. The setup below is skipped, so what was typed
    // there stays, and the quotation is added to it.
    if (editor && frame) {
        frame->raise();
        frame->activateWindow();
    } else {
        editor = CreateMailEditWindow(main, &frame);
        if (!editor || !frame)
            return;
        Data4Mess& table = skein_.GetMessageTable();
        // An answer is written in the kind of text it answers.
        if (forwardQuote || incoming_)
            editor->SetSendRich(txBody_);
        if (forwardQuote) {
            editor->SetupMessage(record_, -1, TEMailEditDlg::kForwardFlag, false);
            // Emptied after the setup, so that the quotation inserted below is all the body holds.
            editor->Message().SetBodyString("");
        } else if (incoming_) {
            editor->SetupMessage(record_, -1, 0, replyToAll_);
            newReply = true;
        } else {
            // One's own message goes in as the second number, the one to edit, with -1 as the
            // first, which is the one to answer.
            editor->SetupMessage(-1, record_, 0, false);
        }
        if (forwardQuote || incoming_) {
            table.Go(record_);
            // Adds the bit and keeps the others: flags of 6 become 7, and a row that has the bit
            // stays as it is. It is set when the editor opens, whether or not the answer is ever
            // sent.
            table.SetFlags(table.GetFlags() | kRepliedFlag);
        }
        frame->show();
    }
    // Holds for a new reply only: an editor that was already open, or a forward, still gets the
    // quotation under this style.
    if (newReply && !forwardQuote && skein_.GetQuoteStyle() == kEditorQuotesStyle)
        return;
    const bool editorRich = editor->GetSendRich();
    // The second argument has to agree with what BuildQuotedText returns, which is RTF only when
    // both the editor and this view are rich.
    editor->InsertQuotedText(BuildQuotedText(*this, editorRich), editorRich && richView_);
}

void TMessDlg::CmReply()
{
    OpenReplyEditor(false);
}

void TMessDlg::CmReplyAll()
{
    // OpenReplyEditor reads the flag during the call, so it can be lowered as soon as CmReply
    // returns.
    replyToAll_ = true;
    CmReply();
    replyToAll_ = false;
}

// Opens a new editor each time and leaves the body in it, unlike CmForwardQuote. The row does not
// get the answered flag here.
void TMessDlg::CmForward()
{
    QWidget* main = GetMainWindow();
    if (!main || !HasValidRecord())
        return;
    skeinChild* frame = nullptr;
    TEMailEditDlg* editor = CreateMailEditWindow(main, &frame);
    if (!editor || !frame)
        return;
    editor->SetSendRich(txBody_);
    editor->SetupMessage(record_, -1, TEMailEditDlg::kForwardFlag, false);
    frame->show();
}

void TMessDlg::CmForwardQuote()
{
    OpenReplyEditor(true);
}

void TMessDlg::CmResend()
{
    Data4Mess& table = skein_.GetMessageTable();
    if (!HasValidRecord() || table.Go(record_) != 0)
        return;
    table.ToggleRead();
}

void TMessDlg::CmAttachments()
{
    if (!HasValidRecord())
        return;
    TMessCacheRef holder;
    const TQuilMessage& message = ShownMessage(holder);
    if (message.GetAttachmentCount() > 0)
        ShowAttachBrowser(message.Attachments(), record_);
}

void TMessDlg::CmShowVCard()
{
    if (!HasValidRecord())
        return;
    TMessCacheRef holder;
    // The qualifier is needed: inside the class the plain name finds the member ShowMessage, which
    // takes a record number and hides the free function.
    quillet::ShowMessage(ShownMessage(holder).GetVCardText(), "vCard", PromptIcon::Information);
}

void TMessDlg::CmProperties()
{
    if (record_ < 1)
        return;
    // The dialog shows the properties; the reading window stores nothing, so it works on a copy and the cached
    // message stays as its row.
    const TMessCacheRef ref(record_, true);
    TMessProperties properties = ref.Get().Properties();
    TMessPropertiesDlg dialog(this, properties, skein_.GetCabinets());
    dialog.exec();
}

void TMessDlg::CmSpamWizard()
{
    if (record_ < 1)
        return;
    const TMessCacheRef ref(record_, true);
    RunSpamWizardForMessage(this, ref.Get());
}

void TMessDlg::CmDecrypt()
{
    if (encrypted_)
        DecryptShown();
    else if (decrypted_)
        SaveDecrypted();
    else
        EncryptStored();
}

void TMessDlg::DecryptShown()
{
    decrypted_.reset();
    std::string key;
    Data4Mess& table = skein_.GetMessageTable();
    // The table is placed on the row only after the prompt has closed, since its position may
    // change while the user types the key.
    if (!PromptForEncryptionKey(key) || !HasValidRecord() || table.Go(record_) != 0)
        return;
    auto copy = std::make_unique<TQuilMessage>();
    // Read from the table into a separate object, so the message in the cache stays encrypted.
    if (!table.ReadMessage(*copy) || !OpenEncryptedMessage(*copy, key)) {
        quillet::ShowMessage("Decrypt Failed", "Display Encrypted Message", PromptIcon::Error);
        return;
    }
    // What the body is can be told only once it is deciphered, so the property is brought into
    // line with it here.
    copy->Properties().sendAsTx = copy->Body().IsTx();
    decrypted_ = std::move(copy);
    // ShowMessage would drop the copy just made, so the body is rendered directly. The header
    // fields keep the texts taken from the stored message.
    RenderMessage(*decrypted_);
    shown_.SetMessage(nullptr);
    RequestCommandUpdate();
}

void TMessDlg::SaveDecrypted()
{
    Data4Mess& table = skein_.GetMessageTable();
    if (!HasValidRecord() || table.Go(record_) != 0)
        return;
    // The row must still hold the message that was deciphered: after a purge the number names another one.
    if (table.FieldByName("ID").GetText() != decrypted_->GetId()) {
        decrypted_.reset();
        return;
    }
    // Moved out before the write. Should the write bring a RowChanged notice, ShowMessage resets
    // decrypted_, and the message being written must not go with it.
    std::unique_ptr<TQuilMessage> copy = std::move(decrypted_);
    if (!table.WriteMessage(*copy))
        quillet::ShowMessage("The decrypted message could not be saved", "Save Decrypted Message", PromptIcon::Error);
    RequestCommandUpdate();
}

void TMessDlg::EncryptStored()
{
    std::string key;
    Data4Mess& table = skein_.GetMessageTable();
    if (!HasValidRecord() || !PromptForEncryptionKey(key) || table.Go(record_) != 0)
        return;
    TQuilMessage message;
    if (!table.ReadMessage(message))
        return;
    // A failure returns before anything is written, so the row keeps its readable body.
    if (!EncryptMessageBody(message, kEncryptionMethod, key)) {
        quillet::ShowMessage("The message could not be encrypted", "Encrypt", PromptIcon::Error);
        return;
    }
    table.Go(record_);
    if (!table.WriteMessage(message))
        quillet::ShowMessage("The encrypted message could not be saved", "Encrypt", PromptIcon::Error);
    // Runs after a failed write too, so the window shows what the row really holds.
    ShowMessage(record_);
}

void TMessDlg::CmExit()
{
    if (QWidget* main = GetMainWindow())
        QTimer::singleShot(0, main, &QWidget::close);
}

void TMessDlg::CmAddSenderToBook()
{
    if (!HasValidRecord())
        return;
    TMessCacheRef holder;
    const TQuilMessage& message = ShownMessage(holder);
    TVCard card;
    // The card is used only if it can be read; otherwise the sender text alone supplies the
    // address.
    if (hasVCard_ && card.ReadFromString(message.GetVCardText()))
        AddAddressesToBook(skein_.GetAddressTable(), sender_, &card);
    else
        AddTextAddressesToBook(skein_.GetAddressTable(), sender_);
}

void TMessDlg::CmAddRecipientsToBook()
{
    AddTextAddressesToBook(skein_.GetAddressTable(), recipients_);
}

void TMessDlg::CmRichText()
{
    skein_.SetViewRTF(skein_.GetViewRTF() != 0 ? 0 : 1);
    // The setting belongs to the skein, not to this window. Going through ShowMessage also drops a
    // decrypted copy, so the stored form is shown again.
    ShowMessage(record_);
}

void TMessDlg::CmHeaderDetail()
{
    headerHidden_ = !headerHidden_;
    // Only the layout changes; the message is not loaded again, so a decrypted copy stays on view.
    ApplyHeaderState();
    if (QWidget* viewer = dynamic_cast<QWidget*>(current_)) {
        viewer->show();
        viewer->setFocus();
    }
}

void TMessDlg::CmShowAllFields()
{
    if (!HasValidRecord())
        return;
    allFields_ = !allFields_;
    ShowMessage(record_);
}

void TMessDlg::CmPrint()
{
    if (!HasValidRecord())
        return;
    // Declared here so that it outlives the print call, which gets only a pointer to the message.
    // If there is a decrypted copy, that is what gets printed.
    TMessCacheRef holder;
    const TQuilMessage& message = ShownMessage(holder);
    PrintMessages({&message}, kPrintMessagesTitle, true);
}

} // namespace quillet
