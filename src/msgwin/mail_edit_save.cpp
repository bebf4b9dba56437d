/*
 * Carries the window's contents into a message and stores it as a row, either held back or queued
 * for sending. SaveMessage settles the format, appends the signature when queueing, then runs
 * BuildMessage and StoreMessage in that order, and takes the signature back if either fails. The
 * commands and the closing prompt all go through it. recordNumber_ and rowId_ remember the stored
 * row between saves, so that a later save can tell whether it may overwrite it.
 */
#include "fhtool/ui/edit_box.h"
#include "fhtool/ui/shared_utilities.h"
#include "msgwin/mail_edit_dlg.h"
#include "online/ui/session_commands.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "richtext/ui/tx_control.h"
#include "services/config.h"
#include "services/notifier.h"
#include "services/ui/command_actions.h"
#include "services/ui/fonts.h"
#include "services/ui/main_window.h"
#include "store/account.h"
#include "store/data4mess.h"
#include "store/encrypted_body.h"
#include "store/filing_cabinet.h"
#include "store/skein.h"
#include "store/text_macros.h"

#include <QComboBox>

namespace quillet {

namespace {

constexpr char kNoRichFormatText[] =
    "This message containes rich text, but no rich text format has been specified (HTML, ETF, RTF or TX)\r\n"
    "Do you wish to specify a format ? (otherwise rich text formatting will be lost)";

void ClearSendFormats(TMessProperties& properties)
{
    properties.sendAsTx = properties.sendAsRtf = properties.sendAsHtml = properties.sendAsEnriched = false;
}

} // namespace

bool TEMailEditDlg::BuildMessage(TQuilMessage& target)
{
    // The selection is kept and put back at the end, so that building a message does not move the
    // user's caret.
    int64_t start = 0, end = 0;
    body_->GetSelection(start, end);
    TAccountTable accounts = ReadAccountTable();
    const int32_t accountId = ChosenAccountId();
    TAccount* account = static_cast<TAccount*>(accounts.Find(accountId));
    // The account chosen in the window may not be in the table; the current one then stands in.
    // The pointer leads into the local table, which has to live until the last use below.
    if (!account)
        account = &accounts.GetCurrentAccount();
    target.SetHeaderValue("From", account->user.emailAddress);
    target.SetAccountId(account->GetID());
    // A reply address made up only of blanks and tabs counts as none.
    if (const std::string_view replyTo = TrimRight(account->user.replyTo, " \t"); !replyTo.empty())
        target.SetHeaderValue("Reply-To", replyTo);
    // The choice is read from the editor's own message, not from the target, so a scratch message
    // for printing follows it as well.
    if (message_.Properties().sendVCard)
        target.SetVCardText(account->FormatVCard());
    target.SetHeaderValue("Subject", subject_->GetText());
    target.SetReceivedTime(TTime::Now());
    target.SetTo(to_->GetText());
    target.SetHeaderValue("X-Mailer", TQuilletConfig::GetMailerName());
    if (sendRich_)
        target.SetTxBodyBuffer(body_->GetTXDocument());
    else
        target.SetPlainBodyBuffer(body_->GetText());
    body_->SetSelection(start, end);
    return true;
}

bool TEMailEditDlg::SaveMessage(bool hold)
{
    // The body is still ciphertext here, and saving it would treat that as the text of the
    // message.
    if (undeciphered_) {
        ShowMessage("This message could not be deciphered; it is left as it is stored.", "Save Message",
                    PromptIcon::Warning);
        return false;
    }
    // Without rich formatting the choice of formats is moot, and the body is stored as plain text.
    if (!body_->IsRichText()) {
        ClearSendFormats(message_.Properties());
        // Yes stops the save so that the user can pick a format; any other answer goes on and
        // stores plain text.
        sendRich_ = false;
    } else if (!sendRich_ && Ask(kNoRichFormatText, "No rich text format specified", PromptButtons::YesNo,
                                 PromptIcon::Question) == Answer::Yes) {
        return false;
    }
    const int32_t accountId = ChosenAccountId();
    // Kept so that UndoSignature can put both marks back if the save fails.
    const std::string formerSigRec = message_.GetHeaderValue("_SigRec");
    const std::string formerSigStart = message_.GetHeaderValue("_SigStart");
    std::string signature;
    // Only a message to be sent gets its signature; a held one can be edited further without
    // collecting one at each save.
    if (!hold) {
        const int32_t signatureId = signature_->currentIndex() >= 0 ? signature_->currentData().toInt() : 0;
        signature = GetSignatureText(signatureId, accountId);
        message_.SetHeaderValue("_SigRec", std::to_string(signatureId));
    }
    // The old position no longer applies; a new one is set only if this save appends a signature.
    message_.RemoveHeaderValue("_SigStart");
    int64_t signatureStart = -1;
    if (!signature.empty()) {
        // The mark is the length before the insertion. With 120 characters it is 120, where the
        // leading line break lands, and the signature itself begins at 121.
        signatureStart = body_->GetTextLength();
        body_->SetSelection(signatureStart, signatureStart);
        if (sendRich_)
            body_->SetSelFont(GetAlternateMessageFont(), false);
        std::erase(signature, '\r');
        body_->ReplaceSel(Concat("\n", signature, "\n"));
        message_.SetHeaderValue("_SigStart", std::to_string(signatureStart));
    }
    // The signature must already be in the control, because BuildMessage copies the body from
    // there.
    if (!BuildMessage(message_) || !StoreMessage(hold)) {
        UndoSignature(signatureStart, formerSigRec, formerSigStart);
        return false;
    }
    modified_ = false;
    RequestCommandUpdate();
    return true;
}

bool TEMailEditDlg::StoreMessage(bool hold)
{
    TMessProperties& properties = message_.Properties();
    if (hold)
        properties.flags |= kHeldFlag;
    else
        properties.flags &= ~kHeldFlag;
    // The attachments travel inside an enciphered body; the editor keeps them for the next save.
    const TQuilAttachments attachments = message_.Attachments();
    if (properties.encryptionMethod >= 1) {
        std::string key;
        // Declining the key ends the save before the table is touched.
        if (!PromptForEncryptionKey(key))
            return false;
        const int16_t method = properties.encryptionMethod;
        // This changes message_, not the control, so the next save builds a readable body again
        // before enciphering.
        if (!EncryptMessageBody(message_, method, key)) {
            // The method is put back from the copy taken before the call, so that another try
            // enciphers too.
            properties.encryptionMethod = method;
            ShowMessage("The message could not be enciphered, so it was not stored.", "Encrypt Message",
                        PromptIcon::Error);
            return false;
        }
        // Cleared so that the row does not also hold the attachments outside the ciphertext.
        message_.Attachments().Clear();
    }
    Data4Mess* table = Table();
    bool stored = false;
    try {
        // Rows count from 1, and -1 means that none has been stored yet.
        if (table && recordNumber_ >= 1 && RowStillOurs(*table)) {
            table->Go(recordNumber_);
            stored = table->WriteMessage(message_);
            if (stored)
                TWindowNotifier::Broadcast(Notice::RowChanged, Audience::Messages, recordNumber_);
        } else if (table) {
            // A new message, or one whose row was sent, purged or renumbered meanwhile: it gets a row of its own.
            message_.SetId("");
            properties.read = false;
            properties.cabinetCode.clear();
            recordNumber_ = table->AppendMessage(message_, false);
            stored = recordNumber_ >= 1;
            if (!stored) {
                // Back to -1, so the next save appends again instead of looking for a row.
                recordNumber_ = -1;
                ShowMessage("Error Adding Message", "New/Reply Message", PromptIcon::Warning);
            }
        }
    } catch (const std::exception& error) {
        ShowMessage(error.what(), "New/Reply Message", PromptIcon::Warning);
        stored = false;
    }
    // Done after success and failure alike, since the editor goes on working with message_.
    if (properties.encryptionMethod >= 1)
        message_.Attachments() = attachments;
    // Taken after the write, so that the next RowStillOurs compares with the ID the message has
    // now.
    if (stored)
        rowId_ = message_.GetId();
    return stored;
}

bool TEMailEditDlg::RowStillOurs(Data4Mess& table) const
{
    // The number is checked before the table moves to it, and without a remembered ID there is
    // nothing to compare.
    if (!table.IsValidRecord(recordNumber_) || rowId_.empty())
        return false;
    table.Go(recordNumber_);
    // A row number can come to hold another message: if rowId_ is "A1" and the row says "B7", the
    // save must append.
    if (table.IsDeleted() || Trim(table.FieldByName("ID").GetText()) != Trim(rowId_))
        return false;
    return table.IsOutgoing() && !table.FieldByName("READ").IsTrue();
}

void TEMailEditDlg::UndoSignature(int64_t start, const std::string& sigRec, const std::string& sigStart)
{
    // A start of -1 means that no signature was appended. Otherwise everything from start on
    // belongs to it, because it was put at the very end.
    if (start >= 0) {
        body_->SetSelection(start, -1);
        body_->ReplaceSel("");
    }
    const auto restore = [this](const char* name, const std::string& value) {
        // An empty former value means there was no mark, so the header is removed and not left
        // blank.
        if (value.empty())
            message_.RemoveHeaderValue(name);
        else
            message_.SetHeaderValue(name, value);
    };
    restore("_SigRec", sigRec);
    restore("_SigStart", sigStart);
}

void TEMailEditDlg::CmQueue()
{
    // After a failed or declined save the window stays open with the text intact.
    if (!SaveMessage(false))
        return;
    QWidget* frame = GetMainWindow();
    if (TQuilletConfig::GetInt("LastEntry", "AutoSend", 0) != 0 && frame && Table())
        StartSendMail(*Table(), -1, frame);
    // Emitted last, because the frame closes the editor on it.
    Q_EMIT Finished(true);
}

void TEMailEditDlg::CmSave()
{
    // The editor stays open whatever the result, so it is not looked at.
    SaveMessage(true);
}

void TEMailEditDlg::CmCancel()
{
    if (CanClose()) {
        // Cleared before the signal, so that a CanClose call during closing does not ask again.
        modified_ = false;
        Q_EMIT Finished(false);
    }
}

bool TEMailEditDlg::CanClose()
{
    if (!modified_)
        return true;
    switch (Ask("Unsaved changes\r\nSave Message ?", "Close", PromptButtons::YesNoCancel, PromptIcon::Question)) {
    // Yes saves as CmQueue does, with signature and without the held flag; if that fails, the
    // window may not close.
    case Answer::Yes: return SaveMessage(false);
    case Answer::No: modified_ = false; return true;
    default: return false;
    }
}

} // namespace quillet
