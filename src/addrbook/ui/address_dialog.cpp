/*
 * Edits one address in a dialog, and files the addresses found in a text by running that dialog
 * once for each address the user picks. The field texts live in the transfer array under their
 * control ids, so callers set them before `exec` and read them after OK. The book goes another
 * way: `bookId_` is set by the caller, turned into a combo row in `SetupWindow` and read back in
 * `accept`. `AddAddressesToBook` layers its sources in order, first the text and a stored row with
 * the same bare address, then the card, then what the user confirms, and writes the result to
 * ADDR.
 */
#include "addrbook/ui/address_dialog.h"

#include "addrbook/vcard.h"
#include "fhtool/ui/get_string_dialog.h"
#include "mime/mail_text.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/ui/control_id.h"
#include "services/ui/main_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quillet {
namespace {

constexpr int kFieldLimit = 255;
constexpr int kAddressHelpTopic = 21;
constexpr std::string_view kNoBook = "<none>";
constexpr std::string_view kLineEnd = "\r\n";

std::string Trimmed(std::string_view text)
{
    return std::string(Trim(text));
}

} // namespace

TAddrDlg::TAddrDlg(QWidget* parent, const TAddressBookTable& books)
    : TDialog(parent, "Address"), books_(books), book_(new QComboBox(this))
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form, 1);
    // Each edit is entered in the transfer array under the id its widget carries, which ties the
    // two together for `SetText` and `GetText`.
    auto addEdit = [&](int id, const char* label) {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(kFieldLimit);
        SetControlId(*edit, id);
        form->addRow(label, edit);
        GetTransferArray().Add(id);
    };
    addEdit(IdRealName, "Real &Name");
    addEdit(IdInternet, "&Internet");
    addEdit(IdCompuServe, "&CompuServe");
    SetControlId(*book_, IdBook);
    form->addRow("Address &Book", book_);
    addEdit(IdHomePhone, "&Home Phone");
    addEdit(IdWorkPhone, "&Work Phone");
    addEdit(IdFax, "&Fax");
    addEdit(IdPager, "&Pager");
    auto* notes = new QPlainTextEdit(this);
    notes->setTabChangesFocus(true);
    SetControlId(*notes, IdNotes);
    form->addRow("N&otes", notes);
    GetTransferArray().Add(IdNotes);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
    SetHelpTopic(kAddressHelpTopic);
    AddRequiredField(IdOk, "Must enter Internet Address");
    auto* internet = FindControlAs<QLineEdit>(*this, IdInternet);
    EnableIf(IdOk, [internet] { return !internet->text().isEmpty(); });
    connect(internet, &QLineEdit::textChanged, this, &TAddrDlg::UpdateControls);
    resize(420, 440);
}

void TAddrDlg::SetupWindow()
{
    book_->clear();
    book_->addItem(ToQ(kNoBook), 0);
    for (const TAddressBookRecord& book : books_)
        book_->addItem(ToQ(book.GetName()), book.GetID());
    // A book that is no longer listed gives -1 from `findData`, which becomes row 0, the one for
    // no book. With books 3 and 5 in that order, a `bookId_` of 5 selects row 2.
    book_->setCurrentIndex(std::max(0, book_->findData(bookId_)));
}

void TAddrDlg::accept()
{
    if (!IsOkAvailable())
        return;
    // While the dialog runs, `bookId_` changes only here, so a cancelled dialog still reports the
    // book it was given.
    bookId_ = book_->currentIndex() < 0 ? 0 : book_->currentData().toInt();
    TDialog::accept();
}

void TAddrDlg::FillFrom(const TAddressRecord& record)
{
    SetText(IdRealName, record.realName);
    SetText(IdInternet, record.internet);
    SetText(IdCompuServe, record.compuServe);
    SetText(IdHomePhone, record.homePhone);
    SetText(IdWorkPhone, record.workPhone);
    SetText(IdFax, record.fax);
    SetText(IdPager, record.pager);
    SetText(IdNotes, record.notes);
    bookId_ = record.bookId;
}

// Leaves the record's id and type alone, so whoever stores the record has to see to them.
void TAddrDlg::CopyTo(TAddressRecord& record)
{
    record.realName = GetText(IdRealName);
    record.internet = GetText(IdInternet);
    record.compuServe = GetText(IdCompuServe);
    record.homePhone = GetText(IdHomePhone);
    record.workPhone = GetText(IdWorkPhone);
    record.fax = GetText(IdFax);
    record.pager = GetText(IdPager);
    record.notes = GetText(IdNotes);
    record.bookId = bookId_;
}

namespace {

/// Puts what a card says into the dialog: names, phones and addresses into their fields, the rest into the notes.
void FillFromCard(TAddrDlg& dialog, const TVCard& card, std::string_view storedNotes)
{
    // The stored notes lead the text, because the last step of this function replaces whatever the
    // notes field held.
    std::string notes(TrimRight(storedNotes));
    if (!notes.empty())
        notes += kLineEnd;
    if (card.HasProperty("ORG"))
        notes += card.GetValue("ORG") + std::string(kLineEnd);
    const std::string address = card.GetValue("ADR");
    if (!address.empty()) {
        // Empty parts are dropped: `;;1 Main St;Springfield;;12345` adds three lines.
        for (std::string_view part : Split(address, ';')) {
            if (!Trim(part).empty())
                notes += std::string(part) + std::string(kLineEnd);
        }
    }
    bool fullName = false;
    for (const TVCard::TProp& prop : card.Properties()) {
        const std::string name = ToUpper(prop.name);
        if (name == "ORG" || name == "ADR")
            continue;
        if (name == "FN") {
            dialog.SetText(TAddrDlg::IdRealName, prop.value);
            // `FN` wins over `N` in either order: a later `FN` overwrites the name, and an earlier
            // one sets this flag, which holds `N` back.
            fullName = true;
        } else if (name == "N") {
            if (!fullName)
                dialog.SetText(TAddrDlg::IdRealName, prop.value);
        } else if (name == "TEL") {
            // The first match decides, so a number marked both `WORK` and `FAX` goes to the work
            // phone, and one with none of the three to the home phone.
            const int field = prop.HasParam("WORK")    ? TAddrDlg::IdWorkPhone
                              : prop.HasParam("FAX")   ? TAddrDlg::IdFax
                              : prop.HasParam("PAGER") ? TAddrDlg::IdPager
                                                       : TAddrDlg::IdHomePhone;
            dialog.SetText(field, prop.value);
        } else if (name == "EMAIL") {
            dialog.SetText(prop.HasParam("CIS") ? TAddrDlg::IdCompuServe : TAddrDlg::IdInternet, prop.value);
        } else {
            // Anything else is kept readable in the notes: a property `ROLE` with parameter `X=1`
            // and value `Lead` becomes `ROLE;X=1:Lead`.
            notes += prop.name;
            for (const TVCard::TParam& param : prop.params) {
                notes += ";" + param.name;
                if (!param.value.empty())
                    notes += "=" + param.value;
            }
            if (!prop.value.empty())
                notes += ":" + prop.value;
            notes += kLineEnd;
        }
    }
    dialog.SetText(TAddrDlg::IdNotes, notes);
}

} // namespace

int AddAddressesToBook(Data4& addr, std::string_view text, const TVCard* card)
{
    std::vector<std::string> found;
    for (const TMailAddress& mailbox : ParseAddressList(text)) {
        std::string shown = mailbox.name.empty() ? mailbox.address : mailbox.name + " <" + mailbox.address + ">";
        if (!mailbox.address.empty())
            found.push_back(std::move(shown));
    }
    if (found.empty())
        return 2;
    std::vector<std::string> chosen;
    if (found.size() == 1) {
        chosen = found;
    } else if (EditStringLists("Choose Addresses to Add", found, chosen, true) != IdOk || chosen.empty()) {
        return 2;
    }
    TAddressBookTable books;
    books.Load();
    TAddressTableBase table(addr);
    for (const std::string& choice : chosen) {
        // The choice comes back as text, so it is parsed again to separate the address, which
        // serves as the lookup key, from the name.
        const std::vector<TMailAddress> parts = ParseAddressList(choice);
        const std::string bare = Trimmed(parts.empty() ? ExtractBareAddress(choice) : parts.front().address);
        const std::string displayName = parts.empty() ? std::string() : parts.front().name;
        int32_t existing = 0;
        if (!bare.empty() && addr.SeekInTag(BareAddressKey(bare), addr::kTagBareAddress) == 0)
            existing = addr.RecordNumber();
        TAddressRecord stored;
        if (existing > 0)
            table.FindInto(existing, stored);
        TAddrDlg dialog(GetDialogParent(), books);
        dialog.SetText(TAddrDlg::IdRealName, displayName);
        dialog.SetText(TAddrDlg::IdInternet, choice);
        dialog.SetText(TAddrDlg::IdCompuServe, Trimmed(stored.compuServe));
        dialog.SetText(TAddrDlg::IdHomePhone, Trimmed(stored.homePhone));
        dialog.SetText(TAddrDlg::IdWorkPhone, Trimmed(stored.workPhone));
        dialog.SetText(TAddrDlg::IdFax, Trimmed(stored.fax));
        dialog.SetText(TAddrDlg::IdPager, Trimmed(stored.pager));
        dialog.SetText(TAddrDlg::IdNotes, Trimmed(stored.notes));
        dialog.SetBookId(stored.bookId);
        // The card comes after the stored values and so overrides them; with several chosen
        // addresses each dialog gets the same card.
        if (card)
            FillFromCard(dialog, *card, stored.notes);
        // Cancel skips this address alone; the loop goes on, and the result is 1 even when no
        // dialog was confirmed.
        if (dialog.exec() != QDialog::Accepted)
            continue;
        // The row is written from the address as the user confirmed it, so that its lookup key is that address.
        TAddressRecord record = stored;
        // Starting from `stored` keeps what the dialog does not show. An id of 0 means that no row
        // with this bare address was found.
        record.SetID(existing);
        record.type = addr::kTypeAddress;
        dialog.CopyTo(record);
        table.WriteRecord(record);
    }
    return 1;
}

int AddTextAddressesToBook(Data4& addr, std::string_view text)
{
    return AddAddressesToBook(addr, text, nullptr);
}

} // namespace quillet
