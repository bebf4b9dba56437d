/*
 * Builds the four pages of the account sheet and ties their controls to the fields of one account.
 * Each constructor creates its controls, connects them and ends with a fill for no account, which
 * leaves a page blank until Fill hands it an account. Fill stores the pointer and runs the page's
 * FillControls under a flag, and the bound handlers check that flag so that showing a value is not
 * taken for an edit. Outside a fill, a change goes straight into the account through the same
 * pointer, with no copy to roll back. The account must therefore outlive its stay on the page,
 * until the next Fill.
 */
#include "online/ui/account_pages.h"

#include "platform/qt_text.h"
#include "services/ui/control_id.h"
#include "setup/internet_setup_wizard.h"
#include "store/account.h"
#include "store/signatures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quillet {
namespace {

// Limits what an edit holds, not what an account holds. A stored value of 300 characters shows as
// its first 255, and since a fill stores nothing through the text handlers, the account keeps all
// 300 until that text is changed.
constexpr int kAccountTextLength = 255;
constexpr int kCardTextLength = 256;
// The data of the "No Signature" row, and so the value an account gets when that row is picked.
constexpr int kNoSignature = 0;

constexpr std::string_view kRpaWarning = "RPA login is not supported: the ordinary login is used.";

// The controls of the Account page.
enum UserId : int {
    IdFullName = 201,
    IdLogin = 202,
    IdUseRpa = 203,
    IdRemoveOffServer = 206,
    IdReceiveHost = 207,
    IdSendHost = 208,
    IdAccountName = 209,
    IdReplyTo = 211,
    IdEmail = 212,
    IdPassword = 213,
    IdPop = 214,
    IdSmtp = 215,
    IdSignature = 216,
};

// The controls of the Connection page.
enum ConnId : int {
    IdWinsockGroup = 300,
    IdDialUpGroup = 301,
    IdFailureGroup = 303,
    IdBrowse = 304,
    IdDirectory = 320,
    IdUseDialUp = 340,
    IdConnection = 342,
    IdCloseWhenFinished = 345,
    IdAskBeforeClosing = 346,
    IdDialUpUser = 350,
    IdDialUpPassword = 351,
    IdDefaultWinsock = 360,
    IdAlternative = 364,
    IdRetry = 365,
    IdMaxRetries = 366,
};

/// A field of one part of an account.
template <auto Part, auto Field>
auto& FieldOf(TAccount& account)
{
    return (account.*Part).*Field;
}

// Names a plain function that gives a reference into the account, so one value serves both reading
// and writing. It converts to TTextField for a std::string member and to TFlagField for a bool
// one; a member of the wrong type does not compile.
template <auto Field>
constexpr auto UserField = &FieldOf<&TAccount::user, Field>;
template <auto Field>
constexpr auto CardField = &FieldOf<&TAccount::card, Field>;

// Returns the control it was given, with its own type, so that creating, naming and numbering fit
// in one expression. The control belongs to its Qt parent, and the pointers the pages keep do not
// own it.
template <class Control>
Control* Named(Control* control, const char* name, int id)
{
    control->setObjectName(QString::fromLatin1(name));
    SetControlId(*control, id);
    return control;
}

QCheckBox* MakeCheck(QWidget* parent, const char* text, const char* name, int id)
{
    return Named(new QCheckBox(QString::fromUtf8(text), parent), name, id);
}

QLineEdit* MakeSecretEdit(QWidget* parent, const char* name, int id)
{
    auto* edit = Named(new QLineEdit(parent), name, id);
    // Only the display is masked: text() still gives what was typed.
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

// --- What every page does ---

void TAccountPage::Fill(TAccount* account)
{
    // The pointer comes first because FillControls reads the account through it. Setting a control
    // emits its change signal before the setter returns, so the flag has to span the whole of
    // FillControls; cleared earlier, the remaining handlers would take the values being shown for
    // edits.
    account_ = account;
    filling_ = true;
    FillControls();
    filling_ = false;
}

// Makes the edit, adds its row and binds it both ways: the handler writes the field on a change,
// and the entry in texts_ lets FillControls read it back. An edit created without this call must
// be filled and stored by its page.
QLineEdit* TAccountPage::AddText(QFormLayout& form, std::string_view label, int id, const char* name, TTextField field,
                                 int maxLength)
{
    auto* edit = Named(new QLineEdit(this), name, id);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    form.addRow(ToQ(label), edit);
    // The handler takes its own copy of the accessor, which is why the connection precedes the
    // move into texts_. textChanged also fires when code calls setText, so text set by the program
    // outside a fill is stored like typed text.
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) {
        if (account_ && !filling_)
            field(*account_) = FromQ(text);
    });
    texts_.push_back({edit, std::move(field)});
    return edit;
}

// Covers only the way from the box to the account. The page has to set the box itself in its
// FillControls, as texts_ holds nothing but edits.
void TAccountPage::BindCheck(QCheckBox& check, TFlagField field)
{
    connect(&check, &QCheckBox::toggled, this, [this, field = std::move(field)](bool checked) {
        if (account_ && !filling_)
            field(*account_) = checked;
    });
}

void TAccountPage::FillControls()
{
    for (const TBoundText& text : texts_)
        text.edit->setText(account_ ? ToQ(text.field(*account_)) : QString());
}

// --- Account ---

TAccountUserDlg::TAccountUserDlg(QWidget* parent) : TAccountPage(parent)
{
    setObjectName(ToQ(kResource));
    auto* names = new QFormLayout;
    // The name is read and written through GetName and SetName, not through a reference to a
    // field, so it cannot use AddText and gets its own handler and its own line in FillControls.
    name_ = Named(new QLineEdit(this), "accountName", IdAccountName);
    name_->setMaxLength(kAccountTextLength);
    names->addRow(QStringLiteral("Account Name"), name_);
    AddText(*names, "Your Name", IdFullName, "fullName", UserField<&TAccountUser::fullName>, kAccountTextLength);
    email_ = AddText(*names, "EMail Address", IdEmail, "emailAddress", UserField<&TAccountUser::emailAddress>,
                     kAccountTextLength);
    AddText(*names, "Reply To", IdReplyTo, "replyTo", UserField<&TAccountUser::replyTo>, kAccountTextLength);
    signature_ = Named(new QComboBox(this), "signature", IdSignature);
    names->addRow(QStringLiteral("Signature"), signature_);

    auto* getMail = new QGroupBox(QStringLiteral("Get Mail"), this);
    auto* receive = new QFormLayout(getMail);
    // Both radio buttons share the group box as parent, which makes Qt treat them as exclusive:
    // checking one clears the other.
    pop_ = Named(new QRadioButton(QStringLiteral("&POP"), getMail), "pop", IdPop);
    smtp_ = Named(new QRadioButton(QStringLiteral("&SMTP"), getMail), "smtp", IdSmtp);
    auto* protocols = new QHBoxLayout;
    protocols->addWidget(pop_);
    protocols->addWidget(smtp_);
    protocols->addStretch();
    receive->addRow(protocols);
    QLineEdit* receiveHost = AddText(*receive, "From:", IdReceiveHost, "receiveHost",
                                     UserField<&TAccountUser::receiveServer>, kAccountTextLength);
    DescribeHostField(*receiveHost);
    login_ = AddText(*receive, "User Name", IdLogin, "login", UserField<&TAccountUser::login>, kAccountTextLength);
    password_ =
        AddText(*receive, "Password", IdPassword, "password", UserField<&TAccountUser::password>, kAccountTextLength);
    password_->setEchoMode(QLineEdit::Password);
    useRpa_ = MakeCheck(getMail, "Use RP&A (Compuserve)", "useRpa", IdUseRpa);
    receive->addRow(useRpa_);
    rpaWarning_ = new QLabel(ToQ(kRpaWarning), getMail);
    rpaWarning_->setObjectName(QStringLiteral("rpaWarning"));
    rpaWarning_->setWordWrap(true);
    rpaWarning_->hide();
    receive->addRow(rpaWarning_);
    removeOffServer_ = MakeCheck(getMail, "&Remove off Server", "removeOffServer", IdRemoveOffServer);
    receive->addRow(removeOffServer_);

    auto* sendMail = new QGroupBox(QStringLiteral("Send Mail"), this);
    auto* send = new QFormLayout(sendMail);
    QLineEdit* sendHost =
        AddText(*send, "To:", IdSendHost, "sendHost", UserField<&TAccountUser::sendServer>, kAccountTextLength);
    DescribeHostField(*sendHost);
    sendHost->setPlaceholderText(QStringLiteral("smtp.example.org:587"));

    auto* page = new QVBoxLayout(this);
    page->addLayout(names);
    page->addWidget(getMail);
    page->addWidget(sendMail);
    page->addStretch();

    // The name is stored before the signal goes out, so a listener that reads the account sees the
    // new one. A fill emits nothing.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!GetAccount() || IsFilling())
            return;
        GetAccount()->SetName(FromQ(text));
        Q_EMIT NameChanged();
    });
    // clicked comes from the user and not from setChecked, so a fill does not reach SetProtocol
    // and no check of the flag is needed. The same holds for activated on the signature box below.
    connect(pop_, &QRadioButton::clicked, this, [this] { SetProtocol(TAccountUser::kPop3); });
    connect(smtp_, &QRadioButton::clicked, this, [this] { SetProtocol(TAccountUser::kReceiveOverSmtp); });
    BindCheck(*removeOffServer_, &FieldOf<&TAccount::user, &TAccountUser::deleteFromServer>);
    BindCheck(*useRpa_, &FieldOf<&TAccount::user, &TAccountUser::useRpa>);
    // Not held back during a fill, so the warning follows the box for each account shown. It
    // starts hidden to match a box that starts unchecked, as toggled fires only on a change.
    connect(useRpa_, &QCheckBox::toggled, rpaWarning_, &QLabel::setVisible);
    connect(signature_, &QComboBox::activated, this, [this](int index) {
        if (GetAccount())
            GetAccount()->user.signature = signature_->itemData(index).toInt();
    });
    // Lets this page see the address edit lose focus, so the login is derived from a finished
    // address and not from each letter typed.
    email_->installEventFilter(this);
    // Has to come last, when all the controls exist. It stands in each page's constructor because
    // a virtual call made from the base constructor would not reach the page's own FillControls.
    Fill(nullptr);
}

void TAccountUserDlg::FillControls()
{
    TAccountPage::FillControls();
    TAccount* account = GetAccount();
    name_->setText(account ? ToQ(account->GetName()) : QString());
    removeOffServer_->setChecked(account && account->user.deleteFromServer);
    useRpa_->setChecked(account && account->user.useRpa);
    const bool overSmtp = account && account->user.receiveProtocol == TAccountUser::kReceiveOverSmtp;
    // The order works both ways. Qt ignores unchecking the checked button of an exclusive pair, so
    // going from POP to SMTP the first line does nothing and the second switches both; going back,
    // the first line switches both.
    pop_->setChecked(!overSmtp);
    smtp_->setChecked(overSmtp);
    FillSignatures();
    ApplyProtocol();
}

// Rebuilds the list on every fill, even without an account, so that it matches the signature table
// as just loaded. Pending changes in the table are saved before it is loaded again.
void TAccountUserDlg::FillSignatures()
{
    TSigTable& signatures = SignatureTable();
    if (signatures.IsLoaded() && signatures.IsModified())
        signatures.Save();
    signatures.Load();
    const QSignalBlocker blocker(signature_);
    signature_->clear();
    signature_->addItem(QStringLiteral("No Signature"), kNoSignature);
    for (const TSignature& signature : signatures)
        signature_->addItem(ToQ(signature.GetName()), signature.GetID());
    // findData gives -1 for an id that is not in the table. If an account holds 7 and no signature
    // has that id, the box shows row 0, "No Signature", while the account keeps 7 until the user
    // picks a row.
    const int at = GetAccount() ? signature_->findData(GetAccount()->user.signature) : 0;
    signature_->setCurrentIndex(at < 0 ? 0 : at);
}

void TAccountUserDlg::SetProtocol(int16_t protocol)
{
    if (!GetAccount())
        return;
    GetAccount()->user.receiveProtocol = protocol;
    ApplyProtocol();
}

// Reads the button and not the account, so it also works with no account, where POP is checked.
// Disabling the controls leaves their values alone: a login entered for POP is still there after a
// switch to SMTP and back.
void TAccountUserDlg::ApplyProtocol()
{
    // A login is only asked for by a POP3 server; mail received over SMTP needs none.
    const bool pop = pop_->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{login_, password_, useRpa_})
        control->setEnabled(pop);
}

bool TAccountUserDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == email_ && event->type() == QEvent::FocusOut)
        DeriveLoginFromAddress();
    // The event is passed on, so the edit still handles its own loss of focus.
    return TAccountPage::eventFilter(watched, event);
}

void TAccountUserDlg::DeriveLoginFromAddress()
{
    // A login that is already there is never replaced, so correcting the address later does not
    // change it. Clearing the login lets it be derived again.
    if (!GetAccount() || !GetAccount()->user.login.empty())
        return;
    // The edit's change stores the login in the account.
    if (const std::string login = DeriveLogin(FromQ(email_->text())); !login.empty())
        login_->setText(ToQ(login));
}

// --- Connection ---

TAccountConnDlg::TAccountConnDlg(QWidget* parent) : TAccountPage(parent)
{
    setObjectName(ToQ(kResource));
    auto* winsock = Named(new QGroupBox(QStringLiteral("Winsock"), this), "winsockGroup", IdWinsockGroup);
    auto* winsockForm = new QFormLayout(winsock);
    defaultWinsock_ = MakeCheck(winsock, "&Load windows default winsock", "defaultWinsock", IdDefaultWinsock);
    winsockForm->addRow(defaultWinsock_);
    directory_ = Named(new QLineEdit(winsock), "winsockDirectory", IdDirectory);
    directory_->setMaxLength(kAccountTextLength);
    browse_ = Named(new QPushButton(QStringLiteral("&Browse"), winsock), "browse", IdBrowse);
    // Inside a dialog a push button is an auto-default one, which Enter in an edit could press.
    browse_->setAutoDefault(false);
    auto* directoryRow = new QHBoxLayout;
    directoryRow->addWidget(directory_, 1);
    directoryRow->addWidget(browse_);
    auto* directoryLabel = new QLabel(QStringLiteral("&Winsock DLL Directory"), winsock);
    directoryLabel->setBuddy(directory_);
    winsockForm->addRow(directoryLabel, directoryRow);

    dialUpGroup_ =
        Named(new QGroupBox(QStringLiteral("Dialup Networking (RAS/DUN)"), this), "dialUpGroup", IdDialUpGroup);
    auto* dialUp = new QFormLayout(dialUpGroup_);
    useDialUp_ = MakeCheck(dialUpGroup_, "Use &Dial-Up Networking", "useDialUp", IdUseDialUp);
    closeWhenFinished_ =
        MakeCheck(dialUpGroup_, "Close connection when &finished", "closeWhenFinished", IdCloseWhenFinished);
    askBeforeClosing_ = MakeCheck(dialUpGroup_, "&Ask before closing", "askBeforeClosing", IdAskBeforeClosing);
    for (QCheckBox* check : {useDialUp_, closeWhenFinished_, askBeforeClosing_})
        dialUp->addRow(check);
    connection_ = Named(new QComboBox(dialUpGroup_), "connection", IdConnection);
    dialUp->addRow(QStringLiteral("&Connection"), connection_);
    dialUpUser_ = Named(new QLineEdit(dialUpGroup_), "dialUpUser", IdDialUpUser);
    dialUp->addRow(QStringLiteral("&Username"), dialUpUser_);
    dialUpPassword_ = MakeSecretEdit(dialUpGroup_, "dialUpPassword", IdDialUpPassword);
    dialUp->addRow(QStringLiteral("&Password"), dialUpPassword_);
    // Kept for the settings they name; nothing here dials a second connection or retries one.
    alternative_ = Named(new QComboBox(dialUpGroup_), "alternativeConnection", IdAlternative);
    alternative_->hide();
    auto* failure =
        Named(new QGroupBox(QStringLiteral("Connection Failure"), this), "connectionFailure", IdFailureGroup);
    auto* failureRow = new QHBoxLayout(failure);
    failureRow->addWidget(MakeCheck(failure, "&Retry", "retry", IdRetry));
    failureRow->addWidget(new QLabel(QStringLiteral("Max Retries"), failure));
    failureRow->addWidget(Named(new QLineEdit(QStringLiteral("5"), failure), "maxRetries", IdMaxRetries));
    failure->hide();

    auto* page = new QVBoxLayout(this);
    page->addWidget(winsock);
    page->addWidget(dialUpGroup_);
    page->addWidget(failure);
    page->addStretch();

    // Bound by hand because the edit shares its row with the Browse button, while AddText adds a
    // row of its own. No edit on this page goes through AddText, so its FillControls has no need
    // of the base one.
    connect(directory_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (GetAccount() && !IsFilling())
            GetAccount()->conn.winsockDirectory = FromQ(text);
    });
    BindCheck(*defaultWinsock_, &FieldOf<&TAccount::conn, &TAccountConn::loadWinsockByName>);
    connect(defaultWinsock_, &QCheckBox::toggled, this, &TAccountConnDlg::ApplyDefaultWinsock);
    BindCheck(*closeWhenFinished_, &FieldOf<&TAccount::conn, &TAccountConn::closeConnection>);
    BindCheck(*askBeforeClosing_, &FieldOf<&TAccount::conn, &TAccountConn::askBeforeClosing>);
    // Not bound with BindCheck, since ApplyDialUp stores the flag as well as enabling the controls
    // that depend on it.
    connect(useDialUp_, &QCheckBox::toggled, this, [this] {
        if (!IsFilling())
            ApplyDialUp();
    });
    connect(connection_, &QComboBox::activated, this, [this] { StoreConnectionName(); });
    connect(alternative_, &QComboBox::activated, this, [this] {
        if (GetAccount())
            GetAccount()->conn.alternateConnection =
                alternative_->count() > 0 ? FromQ(alternative_->currentText()) : "";
    });
    connect(browse_, &QPushButton::clicked, this, &TAccountConnDlg::Browse);
    Fill(nullptr);
}

void TAccountConnDlg::FillControls()
{
    TAccount* account = GetAccount();
    directory_->setText(account ? ToQ(account->conn.winsockDirectory) : QString());
    defaultWinsock_->setChecked(account && account->conn.loadWinsockByName);
    // Called directly because toggled stays silent when the box already has the state being set,
    // as in the first fill, and the edit and button would then not be brought into line.
    ApplyDefaultWinsock();
    closeWhenFinished_->setChecked(account && account->conn.closeConnection);
    askBeforeClosing_->setChecked(account && account->conn.askBeforeClosing);
    // Nothing here dials a connection, so an account shown here no longer asks for one.
    useDialUp_->setChecked(false);
    useDialUp_->setEnabled(false);
    dialUpGroup_->setEnabled(false);
    // Unlike the bound handlers, this and ApplyDialUp write during a fill. The connection list
    // gets no entries here, so an account that held a connection name and asked for dial-up leaves
    // the fill with an empty name and the flag off.
    StoreConnectionName();
    ApplyDialUp();
}

// Succeeds with or without an account.
bool TAccountConnDlg::Apply()
{
    if (GetAccount())
        GetAccount()->conn.winsockDirectory = FromQ(directory_->text());
    return true;
}

void TAccountConnDlg::ApplyDefaultWinsock()
{
    const bool byName = defaultWinsock_->isChecked();
    directory_->setEnabled(!byName);
    browse_->setEnabled(!byName);
}

void TAccountConnDlg::ApplyDialUp()
{
    const bool dial = useDialUp_->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{closeWhenFinished_, askBeforeClosing_, connection_,
                                                            alternative_, dialUpUser_, dialUpPassword_})
        control->setEnabled(dial);
    dialUpUser_->setReadOnly(!dial);
    dialUpPassword_->setReadOnly(!dial);
    if (GetAccount())
        GetAccount()->conn.useDialUp = dial;
}

void TAccountConnDlg::StoreConnectionName()
{
    // An index below 0 means that nothing is selected, as in an empty list, and is stored as an
    // empty name.
    if (GetAccount())
        GetAccount()->conn.connection = connection_->currentIndex() < 0 ? "" : FromQ(connection_->currentText());
}

void TAccountConnDlg::Browse()
{
    QFileDialog dialog(this, QStringLiteral("Winsock DLL Directory"), directory_->text());
    dialog.setObjectName(QStringLiteral("winsockBrowse"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // Setting the edit is enough to store the choice, because its textChanged handler writes it to
    // the account. Cancelling leaves both as they were.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        directory_->setText(dialog.selectedFiles().first());
}

// --- Identity ---

TAccountIdentityDlg::TAccountIdentityDlg(QWidget* parent) : TAccountPage(parent)
{
    setObjectName(ToQ(kResource));
    auto* form = new QFormLayout(this);
    // These ids are unique only within a page: the Contact page uses 102 to 106 as well.
    AddText(*form, "First Name", 102, "firstName", CardField<&TAccountvCard::firstName>, kCardTextLength);
    AddText(*form, "Last Name", 105, "lastName", CardField<&TAccountvCard::lastName>, kCardTextLength);
    // The one field here that lives in the user part of the account and not in its card.
    AddText(*form, "Organisation", 104, "organisation", UserField<&TAccountUser::organisation>, kCardTextLength);
    AddText(*form, "Title", 103, "title", CardField<&TAccountvCard::title>, kCardTextLength);
    notes_ = Named(new QPlainTextEdit(this), "notes", 106);
    // Tab moves on to the next control instead of putting a tab character into the notes.
    notes_->setTabChangesFocus(true);
    form->addRow(QStringLiteral("Notes"), notes_);
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        if (GetAccount() && !IsFilling())
            GetAccount()->card.notes = FromQ(notes_->toPlainText());
    });
    Fill(nullptr);
}

void TAccountIdentityDlg::FillControls()
{
    TAccountPage::FillControls();
    // The notes box is no QLineEdit and so is not in texts_; the base call above does not reach
    // it.
    notes_->setPlainText(GetAccount() ? ToQ(GetAccount()->card.notes) : QString());
}

// --- Contact ---

TAccountContactDlg::TAccountContactDlg(QWidget* parent) : TAccountPage(parent)
{
    setObjectName(ToQ(kResource));
    auto* form = new QFormLayout(this);
    struct TContactField {
        const char* label;
        const char* name;
        TTextField field;
    };
    // The order sets both the rows and the ids, which count up from 101: "Address 1" gets 101,
    // "City" 103 and "Web Page" 111. A row inserted in the middle shifts the id of each row after
    // it.
    const TContactField fields[] = {
        {"Address 1", "addressLine1", CardField<&TAccountvCard::addressLine1>},
        {"Address 2", "addressLine2", CardField<&TAccountvCard::addressLine2>},
        {"City", "city", CardField<&TAccountvCard::city>},
        {"State", "state", CardField<&TAccountvCard::state>},
        {"Zip", "postalCode", CardField<&TAccountvCard::postalCode>},
        {"Country", "country", CardField<&TAccountvCard::country>},
        {"Home Phone", "homeTelephone", CardField<&TAccountvCard::homeTelephone>},
        {"Work Phone", "workTelephone", CardField<&TAccountvCard::workTelephone>},
        {"Fax", "fax", CardField<&TAccountvCard::fax>},
        {"Pager", "pager", CardField<&TAccountvCard::pager>},
        {"Web Page", "webPage", CardField<&TAccountvCard::webPage>},
    };
    constexpr int kFirstId = 101;
    int id = kFirstId;
    for (const TContactField& field : fields)
        AddText(*form, field.label, id++, field.name, field.field, kCardTextLength);
    // Every control on this page comes from AddText, so the base FillControls does the whole fill.
    Fill(nullptr);
}

} // namespace quillet
