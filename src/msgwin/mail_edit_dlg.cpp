/*
 * Builds the message editor's controls and moves a message between the store, message_ and the
 * window. The constructor makes the controls, SetupMessage then loads or composes message_, and
 * SetupWindow fills the controls from it when the frame first shows; this order is required.
 * Afterwards the format boxes, receipts and priority write each click straight into the message's
 * properties. The flag sendRich_ is derived from the four format properties and decides fonts and
 * the colouring of quotes, while setUp_ keeps the initial filling from counting as an edit.
 */
#include "msgwin/mail_edit_dlg.h"

#include "addrbook/address_table.h"
#include "addrbook/recipients.h"
#include "fhtool/ui/edit_box.h"
#include "fhtool/ui/shared_utilities.h"
#include "msgwin/edit_frame.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "richtext/ui/tx_button_bar.h"
#include "richtext/ui/tx_control.h"
#include "services/config.h"
#include "services/ui/command_actions.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog.h"
#include "services/ui/dialog_controls.h"
#include "services/ui/fonts.h"
#include "store/account.h"
#include "store/command_line_args.h"
#include "store/encrypted_body.h"
#include "store/signatures.h"
#include "store/skein.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <charconv>

namespace quillet {

namespace {

// The position is the priority number stored in the message, so the order must not change.
constexpr std::array kPriorityNames{"None", "Low", "Medium", "High"};

/// Backgrounds of the Subject field by priority, and its text colours.
constexpr std::array<QRgb, 4> kPriorityBackgrounds{0, qRgb(0xDD, 0xEE, 0xFF), qRgb(0xFF, 0xF3, 0xC4),
                                                   qRgb(0xFF, 0xD6, 0xD6)};
// Low uses the first text colour; Medium and High share the second.
constexpr QRgb kLowPriorityText = qRgb(0x10, 0x30, 0x60);
constexpr QRgb kHighPriorityText = qRgb(0x80, 0x10, 0x10);

/// The number a header holds, or `fallback` when it holds none.
int64_t HeaderNumber(const TQuilMessage& message, std::string_view name, int64_t fallback)
{
    if (!message.HasHeaderValue(name))
        return fallback;
    const std::string text(Trim(message.GetHeaderValue(name)));
    int64_t value = fallback;
    // Leading digits are enough: "120 x" gives 120. Text without a number, or one too large for 64
    // bits, gives the fallback.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : fallback;
}

/// The body's bytes as text, without the terminating zero that stored texts carry.
std::string BodyText(const TQuilMessBody& body)
{
    std::string text = body.GetBytes();
    // The stored length may be smaller than the byte count, so the shorter one holds. Five bytes
    // "Hi", CR, LF and zero are first cut at the zero and then lose the CR, leaving "Hi" and a
    // newline.
    text.resize(std::min<size_t>(text.size(), body.GetLength()));
    if (const size_t end = text.find('\0'); end != std::string::npos)
        text.resize(end);
    std::erase(text, '\r');
    return text;
}

} // namespace

TEMailEditDlg::TEMailEditDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName("mailEditDlg");
    message_.Clear();
    setAcceptDrops(true);
    // The commands' callbacks use the controls, as ROT-13 does with the body's selection, so the
    // controls are made first.
    BuildControls();
    AddCommands();
}

TEMailEditDlg::~TEMailEditDlg()
{
    // CleanupWindow has normally removed the editor already; a second removal finds nothing and
    // does no harm. This one covers an editor destroyed without that call.
    RemoveOpenMailEditor(this);
}

// Creates the controls, lays them out and connects them. The grid has labels in column 0, the
// stretching fields in column 1 and the signature, sender and priority in columns 2 and 3, with
// the receipt box over two rows below them. All controls have Qt parents, which delete them.
void TEMailEditDlg::BuildControls()
{
    toButton_ = MakeDialogButton(this, "&To:", 110);
    // Recipients and subjects are never cut: a long list of addresses must reach the message whole.
    to_ = new TEditBox(this);
    to_->setObjectName("to");
    SetControlId(*to_, 103);
    toEntries_ = new TStaticBox(this);
    toEntries_->setObjectName("toEntries");
    SetControlId(*toEntries_, 106);
    subject_ = new TEditBox(this);
    subject_->setObjectName("subject");
    SetControlId(*subject_, 104);
    ccButton_ = MakeDialogButton(this, "&CC:", 115);
    ccEntries_ = new TStaticBox(this);
    ccEntries_->setObjectName("ccEntries");
    SetControlId(*ccEntries_, 116);
    bccButton_ = MakeDialogButton(this, "&BCC:", 124);
    bccEntries_ = new TStaticBox(this);
    bccEntries_->setObjectName("bccEntries");
    SetControlId(*bccEntries_, 125);
    for (TStaticBox* line : {toEntries_, ccEntries_, bccEntries_}) {
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setFrameShape(QFrame::StyledPanel);
        // Ignoring the width hint keeps a long list of recipients from widening the window.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    signature_ = new QComboBox(this);
    signature_->setObjectName("signature");
    SetControlId(*signature_, 111);
    from_ = new QComboBox(this);
    from_->setObjectName("from");
    SetControlId(*from_, 130);
    fromLabel_ = new QLabel("From", this);
    SetControlId(*fromLabel_, 131);
    attachVCard_ = MakeControl<QCheckBox>(this, "&Attach vCard", 101);
    html_ = MakeControl<QCheckBox>(this, "&HTML", 126);
    etf_ = MakeControl<QCheckBox>(this, "&ETF", 128);
    rtf_ = MakeControl<QCheckBox>(this, "&RTF", 127);
    tx_ = MakeControl<QCheckBox>(this, "&TX", 129);
    // The TX box is hidden but still takes part: it is set from the properties and read back with
    // the others, so a message marked for that format keeps the mark when another box is clicked.
    tx_->hide();
    tx_->setEnabled(false);
    receipt_ = new QGroupBox("Receipt", this);
    SetControlId(*receipt_, 120);
    delivery_ = MakeControl<QCheckBox>(receipt_, "Delivery", 118);
    read_ = MakeControl<QCheckBox>(receipt_, "Read", 119);
    priority_ = new QComboBox(this);
    priority_->setObjectName("priority");
    SetControlId(*priority_, 121);
    body_ = new TTX(this);
    body_->setObjectName("body");
    SetControlId(*body_, 108);

    TMixInEnableDialog help(*this);
    help.SetControlHelpText(*html_, "Send Message in HTML Format (Hyper Text Markup Language)");
    help.SetControlHelpText(*etf_, "Send Message in ETF Format (Enriched/Text Format)");
    help.SetControlHelpText(*rtf_, "Send Message in RTF Format (Rich Text Format)");

    auto* receiptRow = new QHBoxLayout(receipt_);
    receiptRow->addWidget(delivery_);
    receiptRow->addWidget(read_);

    auto* grid = new QGridLayout;
    grid->addWidget(toButton_, 0, 0);
    grid->addWidget(to_, 0, 1);
    grid->addWidget(new QLabel("Signature", this), 0, 2);
    grid->addWidget(signature_, 0, 3);
    grid->addWidget(toEntries_, 1, 1);
    grid->addWidget(fromLabel_, 1, 2);
    grid->addWidget(from_, 1, 3);
    auto* subjectLabel = new QLabel("Subject", this);
    grid->addWidget(subjectLabel, 2, 0, Qt::AlignRight);
    grid->addWidget(subject_, 2, 1);
    auto* priorityLabel = new QLabel("Priority", this);
    SetControlId(*priorityLabel, 122);
    grid->addWidget(priorityLabel, 2, 2);
    grid->addWidget(priority_, 2, 3);
    grid->addWidget(ccButton_, 3, 0);
    grid->addWidget(ccEntries_, 3, 1);
    grid->addWidget(bccButton_, 4, 0);
    grid->addWidget(bccEntries_, 4, 1);
    grid->addWidget(receipt_, 3, 2, 2, 2);
    grid->setColumnStretch(1, 1);

    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel("Send as", this));
    for (QCheckBox* box : {html_, etf_, rtf_, tx_})
        formatRow->addWidget(box);
    formatRow->addStretch(1);
    formatRow->addWidget(attachVCard_);
    grid->addLayout(formatRow, 5, 1, 1, 3);

    // The body's button bar stands in a row of its own above it.
    barRow_ = new QHBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(barRow_);
    layout->addWidget(body_, 1);

    // Filling the body also emits textChanged. Without the setUp_ test a message would count as
    // modified as soon as it was opened.
    connect(body_, &QTextEdit::textChanged, this, [this] {
        if (setUp_ && body_->isVisible()) {
            modified_ = true;
            RequestCommandUpdate();
        }
    });
    // The clicked signal comes from the user and not from setChecked. This matters in
    // ApplyPropertiesToWindow: a signal after the first box was set would read the other boxes'
    // old states back into the properties.
    for (QCheckBox* box : {html_, etf_, rtf_, tx_, attachVCard_})
        connect(box, &QCheckBox::clicked, this, &TEMailEditDlg::ReadFormatOptions);
    connect(delivery_, &QCheckBox::clicked, this, [this](bool on) { message_.Properties().deliveryReceipt = on; });
    connect(read_, &QCheckBox::clicked, this, [this](bool on) { message_.Properties().readReceipt = on; });
    connect(priority_, &QComboBox::activated, this, [this](int index) {
        message_.Properties().priority = static_cast<int16_t>(std::max(index, 0));
        RepaintSubject();
    });
    // The default signature belongs to the account, so another sender means filling the list anew.
    connect(from_, &QComboBox::activated, this, [this] { FillSignatureCombo(); });
    connect(toButton_, &QPushButton::clicked, this, [this] { PickRecipients(0); });
    connect(ccButton_, &QPushButton::clicked, this, [this] { PickRecipients(1); });
    connect(bccButton_, &QPushButton::clicked, this, [this] { PickRecipients(2); });
    connect(body_, &TTX::LinkClicked, this, &TEMailEditDlg::EditLink);
    connect(body_, &TTX::LinkHovered, this, &TEMailEditDlg::ShowLinkAddress);
    if (TSkein* skein = TSkein::Instance())
        connect(&skein->Signals(), &TSkeinSignals::TextFontChanged, this, &TEMailEditDlg::UpdateTextFont);
}

// Null when there is no TSkein; callers test for it before use.
Data4Mess* TEMailEditDlg::Table() const
{
    TSkein* skein = TSkein::Instance();
    return skein ? &skein->GetMessageTable() : nullptr;
}

void TEMailEditDlg::ApplyDefaultProperties()
{
    TMessProperties& properties = message_.Properties();
    const std::string defaults = TQuilletConfig::GetString("Config", "DefMessProp", "");
    properties.ReadFromText(defaults);
    // HTML is the default just as long as no defaults are stored; stored ones are taken as they
    // are.
    if (defaults.empty())
        properties.sendAsHtml = true;
    // The cabinet is emptied even when the stored defaults name one.
    properties.cabinetCode.clear();
}

// Chooses what the editor holds. A valid record is opened for editing and wins over a parent;
// otherwise a valid parent gives a forward or a reply, depending on kForwardFlag; with neither, as
// for -1 and -1, a new message starts. Default properties go to the last three kinds and not to a
// stored message, which keeps its own.
void TEMailEditDlg::SetupMessage(int32_t parentRecord, int32_t record, int32_t statusFlags, bool toAll)
{
    parentRecord_ = parentRecord;
    recordNumber_ = record;
    statusFlags_ = statusFlags;
    Data4Mess* table = Table();
    if (table && table->IsValidRecord(record)) {
        // ReadMessage reads the record that the table stands on, so the move has to come first.
        table->Go(record);
        table->ReadMessage(message_);
        rowId_ = message_.GetId();
        caption_ =
            ToQ(Concat("Editing <", message_.GetHeaderValue("Subject"), ">  to ", message_.GetHeaderValue("to")));
    } else if (table && table->IsValidRecord(parentRecord)) {
        recordNumber_ = -1;
        if ((statusFlags & kForwardFlag) != 0)
            SetupForward(*table);
        else
            SetupReply(*table, toAll);
        ApplyDefaultProperties();
        // Type and flags are set after the defaults have been read, so that the defaults cannot
        // replace them.
        message_.Properties().type = TMessProperties::kOutgoing;
        message_.Properties().flags = statusFlags;
    } else {
        recordNumber_ = -1;
        caption_ = "New EMail";
        TAccountTable accounts = ReadAccountTable();
        message_.SetHeaderValue("From", accounts.GetCurrentAccount().user.emailAddress);
        ApplyDefaultProperties();
    }
    OpenEncrypted();
    // Adds the outgoing mark to whatever type a stored message has, keeping its other bits.
    message_.Properties().type |= TMessProperties::kOutgoing;
}

// Reads the whole parent into message_, so body and attachments come along, and then strips what
// belonged to the parent alone.
void TEMailEditDlg::SetupForward(Data4Mess& table)
{
    caption_ = "Forward EMail";
    table.Go(parentRecord_);
    table.ReadMessage(message_);
    // The id is needed as the parent id below and must be taken before SetId empties it.
    const std::string parentId = message_.GetId();
    message_.SetHeaderValue("Subject", Concat("Forward : ", message_.GetHeaderValue("Subject")));
    // The sender is copied to its own header before the loop removes From.
    message_.SetHeaderValue("X-Previous-Sender", message_.GetHeaderValue("From"));
    for (const char* name : {"From", "To", "BCC", "CC", "Reply-To"})
        message_.RemoveHeaderValue(name);
    // A forward is a message of its own: unsent, without the parent's recipients, signature marks or date.
    for (const char* name : {"_SigRec", "_SigStart", "Date"})
        message_.RemoveHeaderValue(name);
    // Recipients are also held outside the headers, as ids and text, so the fields are cleared as
    // well.
    message_.To().Clear();
    message_.CC().Clear();
    message_.BCC().Clear();
    message_.SetHeaderValue("X-Mailer", TQuilletConfig::GetMailerName());
    message_.SetParentId(parentId);
    // Without id and record number the forward no longer refers to the parent's row.
    message_.SetId("");
    message_.SetRecordNumber(TQuilMessage::kNoRecord);
    const TTime now = TTime::Now();
    message_.SetSentTime(now);
    message_.SetReceivedTime(now);
    TMessProperties& properties = message_.Properties();
    properties.read = false;
    properties.readReceiptSent = false;
}

void TEMailEditDlg::SetupReply(Data4Mess& table, bool toAll)
{
    caption_ = "EMail Reply";
    table.Go(parentRecord_);
    // The parent is read into a message of its own, so the reply takes over just the account,
    // parent id, recipients and subject. Its text may be quoted later, in SetupWindow.
    TQuilMessage replied;
    table.ReadMessage(replied);
    message_.SetAccountId(replied.GetAccountId());
    message_.SetParentId(replied.GetId());
    // Reply-To takes precedence over From, also when the message has both.
    std::string to = replied.GetHeaderValue("Reply-To");
    if (Trim(to).empty())
        to = replied.GetHeaderValue("From");
    std::string cc;
    if (toAll) {
        const std::string others = TQuilMessage::ResolveAddressField(replied.To(), true);
        // With "A" as sender and "B" as the other recipient the result is "A, B"; without a sender
        // it is "B", with no leading comma.
        if (!others.empty())
            to = to.empty() ? others : Concat(to, ", ", others);
        cc = TQuilMessage::ResolveAddressField(replied.CC(), true);
    }
    message_.SetTo(to);
    message_.SetCC(cc);
    const std::string subject = replied.GetHeaderValue("Subject");
    // The comparison ignores case, so "RE: Plan" stays as it is and "Plan" becomes "Re: Plan".
    // Prefixes do not pile up over a long exchange.
    const bool hasPrefix = subject.size() > 2 && ToUpper(std::string_view(subject).substr(0, 3)) == "RE:";
    message_.SetHeaderValue("Subject", hasPrefix ? subject : Concat("Re: ", subject));
}

void TEMailEditDlg::OpenEncrypted()
{
    // The prompt is set before the test for encryption, so it is in place for plain messages too.
    // An empty optional tells that the user cancelled.
    TMessProperties::SetKeyPrompt([]() -> std::optional<std::string> {
        std::string key;
        if (!PromptForEncryptionKey(key))
            return std::nullopt;
        return key;
    });
    if (!message_.IsEncrypted())
        return;
    std::string key;
    if (!PromptForEncryptionKey(key)) {
        // The body stays enciphered; it is never stored over the row that holds it.
        undeciphered_ = true;
        return;
    }
    // The method is remembered across the opening and put back afterwards, whether that succeeded
    // or not, so the message keeps the encryption it came with.
    const int16_t method = message_.Properties().encryptionMethod;
    if (!OpenEncryptedMessage(message_, key)) {
        ShowMessage("Decrypt Failed", "Display Encrypted Message", PromptIcon::Error);
        undeciphered_ = true;
    }
    message_.Properties().encryptionMethod = method;
    // The kind of body is known for certain after the opening, so the flag is set here and not
    // earlier.
    sendRich_ = message_.Body().IsTx();
}

// Fills the window from message_. Later steps rely on earlier ones: the signature list needs the
// sender, the quote header needs the loaded body, and the command line's values must come after
// the message's own. The frame calls this once.
void TEMailEditDlg::SetupWindow()
{
    AddOpenMailEditor(this);
    FillFromList();
    FillSignatureCombo();
    // The signature stored with the message overrides the account's default. If it has been
    // deleted since, findData gives -1 and the default stays.
    if (message_.HasHeaderValue("_SigRec")) {
        const int index = signature_->findData(static_cast<int>(HeaderNumber(message_, "_SigRec", 0)));
        if (index >= 0)
            signature_->setCurrentIndex(index);
    }
    priority_->clear();
    for (const char* name : kPriorityNames)
        priority_->addItem(name);

    buttonBar_ = body_->CreateButtonBar(this);
    if (buttonBar_) {
        buttonBar_->setObjectName("buttonBar");
        barRow_->insertWidget(0, buttonBar_, 1);
    }
    body_->SetWindowFont(sendRich_ ? GetAlternateMessageFont() : GetMessageFont(), false);
    // All four formats are switched off for a plain message. ApplyPropertiesToWindow derives
    // sendRich_ from them again further down, so it stays false.
    if (!sendRich_) {
        TMessProperties& properties = message_.Properties();
        properties.sendAsTx = properties.sendAsRtf = properties.sendAsHtml = properties.sendAsEnriched = false;
    }
    // Without a parent the editor is its own window, and there is no frame to title.
    if (QWidget* frame = window(); frame != this)
        frame->setWindowTitle(caption_);

    to_->SetText(message_.To().GetLiteral());
    ShowRecipients();
    subject_->SetText(message_.GetHeaderValue("Subject"));

    std::string quoteHeader;
    Data4Mess* table = Table();
    // The parent is quoted if the body is empty, the message has no record yet, the parent exists
    // and the QuoteStyle setting is 2. A forward that brought a body along is thus not quoted
    // again.
    if (!message_.Body().HasContent() && recordNumber_ < 1 && table && table->IsValidRecord(parentRecord_) &&
        TQuilletConfig::GetInt("Config", "QuoteStyle", 0) == 2) {
        TQuilMessage parent;
        table->Go(parentRecord_);
        table->ReadMessage(parent);
        message_.Body().Assign(parent.Body());
        message_.Body().Load();
        quoteHeader =
            Concat("\n\n\nOn ", parent.GetHeaderValue("Date"), " ", message_.GetHeaderValue("to"), " wrote:\n--\n");
    }
    LoadBody();
    // The header goes in after LoadBody, which replaces the whole text. Its leading newlines leave
    // room to type above the quote.
    if (!quoteHeader.empty()) {
        body_->SetSelection(0, 0);
        body_->ReplaceSel(quoteHeader);
        body_->SetSelection(0, 0);
    }
    // The text from the start of the stored signature onwards is taken out. Position 0 is valid,
    // for a message that is nothing but a signature, so -1 stands for a missing header.
    if (const int64_t start = HeaderNumber(message_, "_SigStart", -1); start >= 0) {
        body_->SetSelection(start, -1);
        body_->ReplaceSel("");
        body_->SetSelection(0, 0);
    }
    UpdateTextFont();
    ApplyPropertiesToWindow();

    TCommandLineArgs& args = GetCommandLineArgs();
    if (args.newMessage) {
        // The arguments serve one editor; without this reset the next one would be filled with
        // them too.
        args.newMessage = false;
        to_->SetText(args.to);
        // CC and BCC have no field to type in, so their text goes into the message and is merely
        // shown on the lines, after ShowRecipients has written those.
        message_.SetCC(args.cc);
        ccEntries_->SetText(args.cc);
        message_.SetBCC(args.bcc);
        bccEntries_->SetText(args.bcc);
        subject_->SetText(args.subject);
    }
    body_->SetSelection(0, 0);
    // With text present the user goes on in the body; in an empty message the recipient comes
    // first.
    if (body_->GetTextLength() != 0)
        body_->setFocus();
    else
        to_->setFocus();
    // Changes made by the filling above do not count. From here on the body's edits do.
    modified_ = false;
    setUp_ = true;
}

void TEMailEditDlg::LoadBody()
{
    const TQuilMessBody& body = message_.Body();
    // A TX document goes to the control with its bytes untouched, because BodyText would cut it at
    // a zero and drop carriage returns. If the control does not accept it, the body is shown as
    // plain text.
    if (body.IsTx()) {
        std::string document = body.GetBytes();
        document.resize(std::min<size_t>(document.size(), body.GetLength()));
        if (body_->SetTXDocument(document))
            return;
    }
    body_->SetText(body.HasContent() ? BodyText(body) : std::string());
}

void TEMailEditDlg::FillFromList()
{
    TAccountTable accounts = ReadAccountTable();
    const bool several = accounts.GetCount() > 1;
    // With a single account the choice is hidden but still filled, so ChosenAccountId can read it.
    from_->setVisible(several);
    from_->setEnabled(several);
    fromLabel_->setVisible(several);
    fromLabel_->setEnabled(several);
    const int32_t current = accounts.GetCurrentAccount().GetID();
    const int32_t chosen = message_.GetAccountId() >= 1 ? message_.GetAccountId() : current;
    from_->clear();
    for (const TAccount& account : accounts) {
        const QString text = ToQ(Concat(account.GetName(), " <", account.user.emailAddress, ">"));
        // The current account goes to the top wherever it stands in the table. Positions shift
        // through this, so the selection is found by id after the loop; an unknown id gives -1,
        // which becomes 0, the top entry.
        if (account.GetID() == current)
            from_->insertItem(0, text, account.GetID());
        else
            from_->addItem(text, account.GetID());
    }
    from_->setCurrentIndex(std::max(from_->findData(chosen), 0));
}

void TEMailEditDlg::FillSignatureCombo()
{
    const int32_t accountId = ChosenAccountId();
    const int32_t defaultId = GetAccountById(accountId).user.signature;
    signature_->clear();
    signature_->addItem("No Signature", 0);
    TSigTable& shared = SignatureTable();
    // The list is read from storage into a table of its own, so unsaved changes in the shared
    // table must be written first to show up.
    if (shared.IsLoaded() && shared.IsModified())
        shared.Save();
    TSigTable table;
    table.Load();
    int chosen = 0;
    for (const TSignature& signature : table) {
        signature_->addItem(ToQ(signature.GetName()), signature.GetID());
        // The last position is the entry just added: "No Signature" has 0, so the first signature
        // has 1. An account without a known default stays at 0.
        if (signature.GetID() == defaultId)
            chosen = signature_->count() - 1;
    }
    signature_->setCurrentIndex(chosen);
}

int32_t TEMailEditDlg::ChosenAccountId() const
{
    // Before the list is filled nothing is selected, and the current account answers instead.
    if (from_->currentIndex() >= 0)
        return from_->currentData().toInt();
    return GetCurrentAccount().GetID();
}

// Shows the names behind the address book ids of the three fields; text typed by hand is not
// repeated here. A line is emptied when its field has no ids or the address table is not open.
void TEMailEditDlg::ShowRecipients()
{
    TSkein* skein = TSkein::Instance();
    if (!skein)
        return;
    TAddressTables tables{skein->GetAddressTable(), skein->GetGroupTable()};
    const auto show = [&tables](TStaticBox& line, const TQuilMessAddress& field) {
        std::string text;
        if (!field.GetEntries().empty() && tables.addr.IsOpen())
            ResolveRecipientList(tables, field.GetEntries(), text, false);
        line.SetText(text);
    };
    show(*toEntries_, message_.To());
    show(*ccEntries_, message_.CC());
    show(*bccEntries_, message_.BCC());
}

// Copies the properties to the controls and derives sendRich_ again; ReadFormatOptions goes the
// other way for the format boxes and the vCard.
void TEMailEditDlg::ApplyPropertiesToWindow()
{
    const TMessProperties& properties = message_.Properties();
    read_->setChecked(properties.readReceipt);
    delivery_->setChecked(properties.deliveryReceipt);
    // Limits what is shown and not the property itself: a stored 7 appears as High, a negative
    // number as None.
    priority_->setCurrentIndex(std::clamp<int>(properties.priority, 0, kPriorityNames.size() - 1));
    RepaintSubject();
    html_->setChecked(properties.sendAsHtml);
    etf_->setChecked(properties.sendAsEnriched);
    rtf_->setChecked(properties.sendAsRtf);
    tx_->setChecked(properties.sendAsTx);
    sendRich_ = properties.sendAsHtml || properties.sendAsEnriched || properties.sendAsRtf || properties.sendAsTx;
    attachVCard_->setChecked(properties.sendVCard);
}

void TEMailEditDlg::ReadFormatOptions()
{
    TMessProperties& properties = message_.Properties();
    properties.sendAsHtml = html_->isChecked();
    properties.sendAsEnriched = etf_->isChecked();
    properties.sendAsRtf = rtf_->isChecked();
    properties.sendAsTx = tx_->isChecked();
    sendRich_ = properties.sendAsHtml || properties.sendAsEnriched || properties.sendAsRtf || properties.sendAsTx;
    properties.sendVCard = attachVCard_->isChecked();
}

void TEMailEditDlg::RepaintSubject()
{
    const int priority = std::clamp<int>(message_.Properties().priority, 0, kPriorityBackgrounds.size() - 1);
    // Starting from the style's own palette drops the colours of an earlier priority. An empty
    // palette, for None, lets the field inherit its colours again, so the first background is not
    // used.
    QPalette palette = subject_->style()->standardPalette();
    if (priority > 0) {
        palette.setColor(QPalette::Base, QColor(kPriorityBackgrounds[static_cast<size_t>(priority)]));
        palette.setColor(QPalette::Text, QColor(priority == 1 ? kLowPriorityText : kHighPriorityText));
        subject_->setPalette(palette);
    } else {
        subject_->setPalette(QPalette());
    }
    subject_->update();
}

void TEMailEditDlg::InsertQuotedText(const std::string& text, bool rich)
{
    const std::string trimmed(Trim(text));
    if (trimmed.empty())
        return;
    // The start is noted before the insertion, which moves the selection.
    int64_t start = 0, end = 0;
    body_->GetSelection(start, end);
    if (sendRich_ && rich)
        body_->InsertRTF(trimmed);
    else
        body_->ReplaceSel(trimmed);
    body_->ReplaceSel("\n");
    if (sendRich_) {
        // The cursor now stands behind the newline. Five characters inserted at 10 leave it at 16,
        // so 10 to 16 is coloured, and the last selection puts the cursor back at 16 for typing
        // on.
        const int64_t after = body_->GetSelStart();
        body_->SetSelection(start, after);
        body_->SetSelColour(QColor(Qt::darkBlue));
        body_->SetSelection(after, after);
    }
    window()->activateWindow();
    body_->setFocus();
}

// Called by the frame's destructor while the editor still exists, so searches no longer find an
// editor whose window is going away.
void TEMailEditDlg::CleanupWindow()
{
    RemoveOpenMailEditor(this);
}

void TEMailEditDlg::UpdateTextFont()
{
    // Rich bodies are left alone, since their text has fonts of its own. Runs at the end of the
    // setup and again whenever the font setting changes.
    if (!sendRich_) {
        body_->SetWindowFont(GetMessageFont(), true);
        body_->update();
    }
}

} // namespace quillet
