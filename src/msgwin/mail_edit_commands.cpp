/*
 * Binds the editor's commands to their handlers and carries out those for recipients, templates,
 * properties, spelling, printing and dropped files. A command is looked up in the editor's own
 * table first, and a fixed set is then borrowed from the body control. Handlers work directly on
 * message_ and the controls. To recipients exist in two forms, text in the field and address book
 * ids in the message, so a handler that changes them brings the field and the line below it up to
 * date.
 */
#include "addrbook/address_table.h"
#include "addrbook/recipients.h"
#include "addrbook/ui/address_book_window.h"
#include "dbkit/kit_error.h"
#include "fhtool/ui/edit_box.h"
#include "fhtool/ui/get_string_dialog.h"
#include "msgwin/attachment_edit_dlg.h"
#include "msgwin/mail_edit_dlg.h"
#include "msgwin/mess_properties_dlg.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "richtext/ui/spell_check.h"
#include "richtext/ui/tx_control.h"
#include "services/notifier.h"
#include "services/ui/command_actions.h"
#include "store/skein.h"
#include "store/templates.h"
#include "store/text_macros.h"
#include "store/ui/print_mess.h"
#include "store/ui/template_dialogs.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <charconv>

namespace quillet {

namespace {

/// What the editor hands on to its body, wherever the focus is.
bool IsBodyCommand(Command id)
{
    // The zoom test is a range over the enum's numbers: a command inserted between Zoom100 and
    // ZoomFactor would go to the body too.
    const int value = static_cast<int>(id);
    return (value >= static_cast<int>(Command::Zoom100) && value <= static_cast<int>(Command::ZoomFactor)) ||
           id == Command::CharacterFormat || id == Command::ParagraphFormat || id == Command::TextColour ||
           id == Command::Bullet;
}

} // namespace

// Shifts ASCII letters by 13 places and wraps within the alphabet: 'n' is 13 places after 'a', (13
// + 13) % 26 is 0, which gives 'a'. Applying it twice restores the text. Other bytes stay as they
// are, so multi-byte characters survive.
std::string Rot13Text(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>('a' + (c - 'a' + 13) % 26);
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>('A' + (c - 'A' + 13) % 26);
    }
    return result;
}

void TEMailEditDlg::AddCommands()
{
    commands_.Add(Command::QueueMessage, this, &TEMailEditDlg::CmQueue);
    // The enabled state follows modified_, which is why the body's change handler asks for a
    // command update after setting it.
    commands_.Add(Command::SaveMessage, this, &TEMailEditDlg::CmSave).EnabledIf([this] { return modified_; });
    commands_.Add(Command::MessageProperties, this, &TEMailEditDlg::CmProperties);
    commands_.Add(Command::EditAttachments, this, &TEMailEditDlg::CmAttachments);
    commands_.Add(Command::SpellCheck, this, &TEMailEditDlg::CmSpellCheck);
    commands_.Add(Command::CancelMessage, this, &TEMailEditDlg::CmCancel);
    commands_.Add(Command::ParentMessage, this, &TEMailEditDlg::CmParentMessage).EnabledIf([this] {
        const std::string id(Trim(message_.GetParentId()));
        // from_chars reads leading digits and leaves the value alone when there are none. An id of
        // "42" enables the command, while an empty one keeps 0 and disables it.
        long value = 0;
        std::from_chars(id.data(), id.data() + id.size(), value);
        return value > 0;
    });
    commands_.Add(Command::Rot13, this, &TEMailEditDlg::CmRot13).Updates([this](TCommandState& state) {
        state.text = "ROT-13";
        state.enabled = body_->GetSelLength() > 0;
    });
    commands_.Add(Command::InsertTemplate, this, &TEMailEditDlg::CmInsertTemplate);
    commands_.Add(Command::WebLink, this, &TEMailEditDlg::CmWebLink);
    commands_.Add(Command::Print, this, &TEMailEditDlg::CmPrint);
    commands_.Add(Command::ExpandAddresses, this, &TEMailEditDlg::CmExpandAddresses);
    commands_.Add(Command::InsertPicture, this, &TEMailEditDlg::CmPicture);
    commands_.Add(Command::InsertObject, this, &TEMailEditDlg::CmPicture);
    commands_.Add(Command::HorizontalLine, [this] { body_->InsertRule(); });
    // The date and the time as the signatures' macros write them.
    commands_.Add(Command::InsertDateTime, [this] { body_->ReplaceSel(ExpandTextMacros("$D $T", ChosenAccountId())); });
    commands_.Add(Command::EditFind, [this] { body_->ShowFindDialog(false); });
    commands_.Add(Command::EditFindNext, [this] { body_->ShowFindDialog(false); });
    commands_.Add(Command::EditReplace, [this] { body_->ShowFindDialog(true); });
    commands_.Add(Command::EditPaste, [this] { body_->PasteFromClipboard(); });
    commands_.Add(Command::SaveMessageAs, this, &TEMailEditDlg::CmSaveAs);
    commands_.Add(Command::InsertFile, this, &TEMailEditDlg::CmInsertFile);
}

// Null for an unknown command lets the frame go on to its own table.
const TCommandEntry* TEMailEditDlg::FindCommand(Command id) const
{
    if (const TCommandEntry* entry = commands_.Find(id))
        return entry;
    return IsBodyCommand(id) ? body_->FindCommand(id) : nullptr;
}

// The field numbers come from the three buttons: 0 for To, 1 for CC and 2 for BCC.
void TEMailEditDlg::PickRecipients(int field)
{
    TSkein* skein = TSkein::Instance();
    if (!skein)
        return;
    // What was typed goes into the message first, so the address book starts from the current
    // text. On any result but 1 the field is left as it was.
    message_.SetTo(to_->GetText());
    if (RunAddressBookForMessage(TAddressTables{skein->GetAddressTable(), skein->GetGroupTable()}, "Mail To", message_,
                                 field) != 1)
        return;
    to_->SetText(message_.To().GetLiteral());
    ShowRecipients();
}

// Replaces names typed in To with address book entries. With the stored ids "7" and the text "Ann,
// Smith", where Ann alone is found under id 12, the ids become "7,12" and the field keeps "Smith".
// Commas part entries, so a name containing one is looked up as two.
void TEMailEditDlg::CmExpandAddresses()
{
    TSkein* skein = TSkein::Instance();
    if (!skein)
        return;
    Data4& addr = skein->GetAddressTable();
    // Starting from the present ids keeps recipients that were picked before.
    std::string ids = message_.To().GetEntries();
    std::string literal;
    const auto append = [](std::string& list, std::string_view entry, std::string_view separator) {
        if (!list.empty())
            list += separator;
        list += entry;
    };
    const std::string typed = to_->GetText();
    for (std::string_view entry : Split(typed, ',')) {
        entry = Trim(entry);
        if (entry.empty())
            continue;
        // An entry with an @ is taken as a finished address and not looked up.
        if (entry.find('@') != std::string_view::npos) {
            append(literal, entry, ", ");
            continue;
        }
        std::vector<std::string> texts;
        std::vector<std::string> candidates;
        if (addr.IsOpen() && addr.SelectTag(addr::kTagName)) {
            for (const char* type : {addr::kTypeAddress, addr::kTypeGroup}) {
                // Keys are the entry type followed by the name in capitals, and the loop below
                // accepts keys that begin with it, so "ann" also matches Anna. A seek that stops
                // at another key is therefore not yet a miss; KeyStartsWith decides.
                const std::string key = Concat(type, ToUpper(entry));
                if (const int found = addr.Seek(key); found < 0 || found == kit::kEof)
                    continue;
                for (; !addr.IsEof() && addr.KeyStartsWith(key); addr.Skip()) {
                    const std::string internet(Trim(addr.FieldByName(addr::kInternet).GetText()));
                    if (internet.empty())
                        continue;
                    const std::string name(Trim(addr.FieldByName(addr::kRealName).GetText()));
                    // Both lists grow together, since the position chosen among the texts picks
                    // the id from the candidates.
                    texts.push_back(name.empty() ? internet : Concat(name, ", ", internet));
                    candidates.push_back(addr.FieldByName(addr::kId).GetText());
                }
            }
        }
        // A single match is taken without asking. With no match, or no valid choice from the list,
        // the entry stays in the field as typed.
        int chosen = -1;
        if (candidates.size() == 1)
            chosen = 0;
        else if (candidates.size() > 1)
            chosen = ChooseStringListItem("Choose Address", texts);
        if (chosen >= 0 && static_cast<size_t>(chosen) < candidates.size()) {
            append(ids, candidates[static_cast<size_t>(chosen)], ",");
        } else {
            append(literal, entry, ", ");
        }
    }
    message_.SetTo(literal);
    to_->SetText(literal);
    message_.SetToEntries(ids);
    ShowRecipients();
}

void TEMailEditDlg::CmParentMessage()
{
    if (parentRecord_ > 0)
        TWindowNotifier::Broadcast(Notice::RaiseForRecord, Audience::Messages, parentRecord_);
}

void TEMailEditDlg::CmRot13()
{
    if (body_->GetSelLength() > 0)
        body_->ReplaceSel(Rot13Text(body_->GetSelString()));
}

void TEMailEditDlg::CmAttachments()
{
    EditAttachments(window(), message_.Attachments());
}

void TEMailEditDlg::CmInsertTemplate()
{
    const std::string name = ChooseMessageTemplate(window());
    if (name.empty())
        return;
    TMessTemplate chosen;
    // A template that cannot be read leaves the message unchanged.
    if (!chosen.ReadFile(Path(name)))
        return;
    InsertTemplate(chosen);
}

// Puts the expanded template in place of the body's selection, with line ends reduced to plain
// newlines. The template's subject is used just when the field is blank, so a subject already
// typed is kept.
void TEMailEditDlg::InsertTemplate(const TMessTemplate& chosen)
{
    std::string body = chosen.GetExpandedBody();
    std::erase(body, '\r');
    body_->ReplaceSel(body);
    if (Trim(subject_->GetText()).empty())
        subject_->SetText(chosen.GetSubject());
}

void TEMailEditDlg::CmProperties()
{
    TSkein* skein = TSkein::Instance();
    if (!skein)
        return;
    TMessPropertiesDlg dialog(window(), message_.Properties(), skein->GetCabinets());
    // Accepted properties have to be copied to the check boxes and the priority box, which would
    // otherwise show the old values and write them back on the next click.
    if (dialog.exec() == QDialog::Accepted)
        ApplyPropertiesToWindow();
}

void TEMailEditDlg::CmSpellCheck()
{
    TSkein* skein = TSkein::Instance();
    const std::string dictionary = skein ? skein->GetDictionary() : std::string("american");
    const std::string custom = skein ? skein->GetCustomDic() : std::string("private.dic");
    body_->CheckSpelling(custom, EditorDictionaryName(dictionary));
}

void TEMailEditDlg::CmPrint()
{
    // Printing builds a copy, so the message being edited stays as it is. Nothing is printed when
    // the build fails.
    TQuilMessage scratch(message_);
    if (BuildMessage(scratch))
        PrintMessages({&scratch}, kPrintMessagesTitle, true);
}

void TEMailEditDlg::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers a drop after the drag has been accepted here. Any URL passes this test; the drop
    // itself then attaches local files and passes over other links.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TEMailEditDlg::dropEvent(QDropEvent* event)
{
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            message_.AttachFile(FromQ(url.toLocalFile()));
    }
    event->acceptProposedAction();
}

} // namespace quillet
