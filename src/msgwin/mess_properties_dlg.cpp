/*
 * Edits a TMessProperties object, held by reference, through check boxes and lists. The
 * constructor builds the controls with empty lists, SetupWindow fills the lists and has
 * SetupControls copy the values in, and accept writes them back, mostly through StoreValues.
 * Nothing else here writes to the properties, so a dialog that ends without accept leaves them as
 * they were. In the encoding, encryption and cabinet lists, having no row selected means that the
 * old value is kept.
 */
#include "msgwin/mess_properties_dlg.h"

#include "mime/mess_properties.h"
#include "mime/mime_object.h"
#include "platform/qt_text.h"
#include "services/cipher.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog_controls.h"
#include "store/filing_cabinet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace quillet {

namespace {

/// The transfer encodings that the MIME writer can produce.
constexpr std::array<std::pair<int16_t, const char*>, 5> kEncodings{{
    {kEncodingNoMime, "No MIME"},
    {kEncoding7Bit, "7 Bit"},
    {kEncodingQuotedPrintable, "Quoted Printable"},
    {kEncodingBase64, "Base64"},
    {kEncoding8Bit, "8 Bit"},
}};

/// The one cipher that the store can open again.
constexpr std::array<std::pair<int16_t, const char*>, 2> kEncryptions{{
    {0, "None"},
    {kCipherMethod, "Encrypted (pass phrase)"},
}};

// The row number is itself the stored priority, from 0 for "None" to 3 for "High", so the order
// must not change.
constexpr std::array kPriorities{"None", "Low", "Medium", "High"};

constexpr int kPropertiesHelpTopic = 50;

// Relies on the list holding the table's entries in the same order, so that a table index is also
// a row number. A value that is not in the table leaves row -1, which shows an empty choice and
// lets StoreValues keep the value.
template <class Table>
void SelectData(QComboBox& list, const Table& table, int16_t value)
{
    list.setCurrentIndex(-1);
    for (size_t at = 0; at < table.size(); ++at)
        if (table[at].first == value)
            list.setCurrentIndex(static_cast<int>(at));
}

} // namespace

// Both references are kept, so the properties and the cabinets must outlive the dialog.
TMessPropertiesDlg::TMessPropertiesDlg(QWidget* parent, TMessProperties& properties, TFilingCabinetTable& cabinets)
    : TDialog(parent, "Message Properties"), properties_(properties), cabinets_(cabinets)
{
    setObjectName("messPropertiesDlg");
    SetHelpTopic(kPropertiesHelpTopic);
    sent_ = MakeControl<QCheckBox>(this, "Sent", 101);
    deliveryReceipt_ = MakeControl<QCheckBox>(this, "Delivery Receipt", 105);
    readReceipt_ = MakeControl<QCheckBox>(this, "Read Receipt", 106);
    priority_ = new QComboBox(this);
    SetControlId(*priority_, 107);
    cabinet_ = new QComboBox(this);
    SetControlId(*cabinet_, 102);
    encoding_ = new QComboBox(this);
    SetControlId(*encoding_, 103);
    encryption_ = new QComboBox(this);
    SetControlId(*encryption_, 104);
    html_ = MakeControl<QCheckBox>(this, "&HTML", 120);
    rtf_ = MakeControl<QCheckBox>(this, "&RTF", 121);
    etf_ = MakeControl<QCheckBox>(this, "&ETF", 122);
    tx_ = MakeControl<QCheckBox>(this, "&TX", 123);
    vCard_ = MakeControl<QCheckBox>(this, "Attach &vCard", 108);

    auto* form = new QFormLayout;
    form->addRow(sent_);
    form->addRow(deliveryReceipt_);
    form->addRow(readReceipt_);
    form->addRow("Priority", priority_);
    form->addRow("Filing Cabinet", cabinet_);
    form->addRow("Encoding", encoding_);
    form->addRow("Encryption", encryption_);
    auto* rich = new QGroupBox("Rich Text Transmission Options", this);
    auto* richRow = new QHBoxLayout(rich);
    for (QCheckBox* box : {html_, rtf_, etf_, tx_})
        richRow->addWidget(box);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rich);
    layout->addWidget(vCard_);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
}

// The fixed lists are filled before SetupControls runs, because a row can be selected only once it
// exists.
void TMessPropertiesDlg::SetupWindow()
{
    for (const char* text : kPriorities)
        priority_->addItem(text);
    for (const auto& [code, text] : kEncodings)
        encoding_->addItem(text, code);
    for (const auto& [method, text] : kEncryptions)
        encryption_->addItem(text, method);
    SetupControls();
    for (const TFilingCabinet& cabinet : cabinets_)
        cabinet_->addItem(ToQ(cabinet.GetName()), ToQ(cabinet.GetCode()));
    // Qt selects the first row when an empty list gets its first item, so the row is set even when
    // there is no code. An unknown code also ends as -1, since findData returns that when it finds
    // nothing.
    cabinet_->setCurrentIndex(properties_.cabinetCode.empty() ? -1 : cabinet_->findData(ToQ(properties_.cabinetCode)));
}

void TMessPropertiesDlg::SetupControls()
{
    sent_->setChecked(properties_.read);
    deliveryReceipt_->setChecked(properties_.deliveryReceipt);
    readReceipt_->setChecked(properties_.readReceipt);
    // A priority outside the table shows as the nearest row: 7 becomes 3, "High", and -1 becomes
    // 0, "None". After accept the clamped value is the stored one.
    priority_->setCurrentIndex(std::clamp<int>(properties_.priority, 0, kPriorities.size() - 1));
    SelectData(*encoding_, kEncodings, properties_.encoding);
    SelectData(*encryption_, kEncryptions, properties_.encryptionMethod);
    html_->setChecked(properties_.sendAsHtml);
    rtf_->setChecked(properties_.sendAsRtf);
    etf_->setChecked(properties_.sendAsEnriched);
    tx_->setChecked(properties_.sendAsTx);
    vCard_->setChecked(properties_.sendVCard);
}

void TMessPropertiesDlg::StoreValues()
{
    properties_.read = sent_->isChecked();
    properties_.deliveryReceipt = deliveryReceipt_->isChecked();
    properties_.readReceipt = readReceipt_->isChecked();
    // With no row selected the index is -1, which is stored as 0, "None".
    properties_.priority = static_cast<int16_t>(std::max(priority_->currentIndex(), 0));
    // An encoding the dialog does not offer stays as it was.
    if (encoding_->currentIndex() >= 0)
        properties_.encoding = static_cast<int16_t>(encoding_->currentData().toInt());
    // As with the encoding, a method missing from the list has no row and is not overwritten.
    if (encryption_->currentIndex() >= 0)
        properties_.encryptionMethod = static_cast<int16_t>(encryption_->currentData().toInt());
    properties_.sendAsHtml = html_->isChecked();
    properties_.sendAsRtf = rtf_->isChecked();
    properties_.sendAsEnriched = etf_->isChecked();
    properties_.sendAsTx = tx_->isChecked();
    properties_.sendVCard = vCard_->isChecked();
}

void TMessPropertiesDlg::accept()
{
    // The values are written before the base class ends the dialog, so the caller finds them in
    // place when it regains control.
    StoreValues();
    // With no cabinet selected the old code stays, even one that no listed cabinet has.
    if (cabinet_->currentIndex() >= 0)
        properties_.cabinetCode = FromQ(cabinet_->currentData().toString());
    TDialog::accept();
}

} // namespace quillet
