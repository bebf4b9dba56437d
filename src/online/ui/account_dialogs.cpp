/*
 * Shows and edits the mail accounts: a list of them beside tabbed pages that display the selected
 * one. RunAccountSheet opens the sheet on a copy of the shared table and puts the copy back when
 * the user accepts. Within the sheet, a change of selection leads to ShowSelection, which fills
 * the pages and boxes from the account whose id is stored in the line. Methods that change the
 * list's lines block its signals and then call ShowSelection once themselves. UpdateAvailability
 * keeps the user on an account until it has a name.
 */
#include "online/ui/account_dialogs.h"

#include "online/ui/account_pages.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog_controls.h"
#include "setup/internet_setup_wizard.h"
#include "store/account.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>

namespace quillet {
namespace {

enum SheetId : int {
    IdNavigator = 10,
    IdAdd = 102,
    IdRemove = 103,
    IdAccountsBox = 104,
    IdList = 105,
    IdIsPrimary = 117,
    IdCheckForMail = 118,
};

constexpr int kAccountsHelpTopic = 28;
constexpr int kPrimaryAccountHelpTopic = 26;
constexpr int kAccountIdRole = Qt::UserRole;
constexpr int kSheetWidth = 820;
constexpr int kSheetHeight = 560;
constexpr int kPrimarySheetWidth = 560;

std::string_view CaptionOf(std::string_view resource)
{
    return resource == TAccountPrimaryDlg::kResource ? "Primary EMail Account" : "EMail Accounts";
}

/// The account as the set-up wizard answered for it.
void TakeWizardAnswers(TAccountUser& user, const TInternetSetupWizard& wizard)
{
    // The receive session reads this value to choose between the POP module and the SMTP receiver
    // module, so the wizard's yes or no is turned into one of the two constants.
    user.receiveProtocol = wizard.receivesOverSmtp ? TAccountUser::kReceiveOverSmtp : TAccountUser::kPop3;
    user.receiveServer = wizard.receiveHost;
    user.sendServer = wizard.sendHost;
    user.emailAddress = wizard.emailAddress;
    user.login = wizard.login;
    user.password = wizard.password;
    user.useRpa = wizard.rpa;
    user.fullName = wizard.userName;
    user.replyTo = wizard.replyTo;
}

template <class Sheet>
int RunAccountSheet(QWidget* parent)
{
    TAccountTable& shared = GetAccountTable();
    // Saving comes before Load, so that changes made in memory are already stored when the table
    // is read again.
    if (shared.IsLoaded() && shared.IsModified())
        shared.Save();
    shared.Load();
    // The sheet edits a copy, so that what Cancel drops is not saved later with the shared table.
    TAccountTable edited = shared;
    Sheet sheet(parent, edited);
    const int result = sheet.exec();
    if (result == QDialog::Accepted) {
        shared = std::move(edited);
        shared.Save();
    }
    return result;
}

} // namespace

TAccountListDlg::TAccountListDlg(QWidget* parent, TAccountTable& accounts, std::string_view resource)
    : TPropertyDialog(parent, CaptionOf(resource)),
      accounts_(accounts),
      accountsBox_(new QGroupBox(QStringLiteral("Accounts"), this)),
      list_(new QListWidget(accountsBox_)),
      add_(MakeDialogButton(accountsBox_, "New Account", IdAdd)),
      remove_(MakeDialogButton(accountsBox_, "Remove", IdRemove)),
      navigator_(MakeDialogButton(accountsBox_, "Navigator", IdNavigator)),
      isPrimary_(new QCheckBox(QStringLiteral("Is Primary Account"), accountsBox_)),
      checkForMail_(new QCheckBox(QStringLiteral("Check for Mail"), accountsBox_)),
      user_(new TAccountUserDlg)
{
    setObjectName(ToQ(resource));
    SetHelpTopic(resource == TAccountPrimaryDlg::kResource ? kPrimaryAccountHelpTopic : kAccountsHelpTopic);
    accountsBox_->setObjectName(QStringLiteral("accountsBox"));
    SetControlId(*accountsBox_, IdAccountsBox);
    list_->setObjectName(QStringLiteral("accounts"));
    SetControlId(*list_, IdList);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    add_->setObjectName(QStringLiteral("add"));
    remove_->setObjectName(QStringLiteral("remove"));
    navigator_->setObjectName(QStringLiteral("navigator"));
    SetControlHelpText(*navigator_, "Set up a new account with the Internet set-up wizard");
    isPrimary_->setObjectName(QStringLiteral("isPrimary"));
    SetControlId(*isPrimary_, IdIsPrimary);
    checkForMail_->setObjectName(QStringLiteral("checkForMail"));
    SetControlId(*checkForMail_, IdCheckForMail);
    SetControlHelpText(*checkForMail_, "Fetch this account's mail when mail is checked for all accounts");

    auto* box = new QVBoxLayout(accountsBox_);
    box->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {add_, remove_, navigator_})
        buttons->addWidget(button);
    box->addLayout(buttons);
    box->addWidget(isPrimary_);
    box->addWidget(checkForMail_);

    // The page with the name field comes first: ShowNewAccount selects page 0 and then puts the
    // focus into that field. The titles below pair with the pages by position, so both lists must
    // keep the same order and length.
    pages_ = {user_, new TAccountConnDlg, new TAccountIdentityDlg, new TAccountContactDlg};
    const std::string_view titles[] = {"Account", "Connection", "Identity", "Contact"};
    for (size_t index = 0; index < pages_.size(); ++index)
        AddPage(pages_[index], titles[index]);

    // The list beside the pages, which start a little to its right.
    auto* outer = static_cast<QBoxLayout*>(layout());
    // The tabs already belong to the dialog's own layout; they are taken out first and added again
    // to the row that puts the list beside them.
    outer->removeWidget(&GetTabs());
    auto* middle = new QHBoxLayout;
    middle->setSpacing(middle->spacing() + 8);
    middle->addWidget(accountsBox_);
    middle->addWidget(&GetTabs(), 1);
    GetBody().addLayout(middle, 1);
    outer->setStretch(0, 1);
    resize(kSheetWidth, kSheetHeight);

    connect(add_, &QPushButton::clicked, this, &TAccountListDlg::CmAdd);
    connect(remove_, &QPushButton::clicked, this, &TAccountListDlg::CmRemove);
    connect(navigator_, &QPushButton::clicked, this, &TAccountListDlg::CmNavigator);
    connect(list_, &QListWidget::itemSelectionChanged, this, &TAccountListDlg::ShowSelection);
    // The clicked signal, unlike toggled, is not emitted by setChecked, so ShowSelection can set
    // both boxes without writing into the account being shown.
    connect(isPrimary_, &QCheckBox::clicked, this, &TAccountListDlg::CmPrimary);
    connect(checkForMail_, &QCheckBox::clicked, this, &TAccountListDlg::CmCheckMail);
    connect(user_, &TAccountUserDlg::NameChanged, this, &TAccountListDlg::RedrawSelectedLine);
    connect(&user_->GetNameEdit(), &QLineEdit::textChanged, this, &TAccountListDlg::UpdateAvailability);
}

void TAccountListDlg::SetupWindow()
{
    TPropertyDialog::SetupWindow();
    // The block covers setCurrentRow too, so the pages are filled once, by the call at the end,
    // and not also by the signal.
    const QSignalBlocker blocker(list_);
    // The current account goes to the top: with ids 1, 2 and 3, and 2 as the current one, the list
    // reads 2, 1, 3. Row 0 is therefore the primary account when the table has it.
    for (const TAccount& account : accounts_)
        AddLine(account, account.GetID() == accounts_.GetCurrentAccountId());
    list_->setCurrentRow(0);
    ShowSelection();
}

TAccount* TAccountListDlg::GetSelectedAccount() const
{
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // The line holds the id, not a pointer, so the account is looked up afresh at each call. No
    // selection gives null, which callers have to test for.
    return selected.isEmpty() ? nullptr : accounts_.Find(selected.front()->data(kAccountIdRole).toInt());
}

void TAccountListDlg::AddLine(const TAccount& account, bool atTop)
{
    auto* item = new QListWidgetItem(ToQ(account.GetName()));
    item->setData(kAccountIdRole, account.GetID());
    if (atTop)
        list_->insertItem(0, item);
    else
        list_->addItem(item);
}

QListWidgetItem* TAccountListDlg::FindLine(int32_t accountId) const
{
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->data(kAccountIdRole).toInt() == accountId)
            return list_->item(row);
    }
    return nullptr;
}

void TAccountListDlg::ShowSelection()
{
    TAccount* account = GetSelectedAccount();
    for (TAccountPage* page : pages_) {
        page->Fill(account);
        page->setEnabled(account != nullptr);
    }
    // The primary account is always checked for mail.
    const bool primary = account && account->GetID() == accounts_.GetCurrentAccountId();
    isPrimary_->setChecked(primary);
    isPrimary_->setEnabled(account != nullptr);
    checkForMail_->setChecked(account && (primary || account->user.checkMail));
    checkForMail_->setEnabled(account && !primary);
    UpdateAvailability();
}

void TAccountListDlg::CmAdd()
{
    ShowNewAccount(accounts_.AddAccount(std::string(TAccountTable::kNewAccountName)).GetID());
}

// Shared by both ways of adding an account. The account must already be in the table; an unknown
// id changes nothing. Its line goes to the end and becomes the current one, and the whole name is
// selected so that typing replaces the placeholder.
void TAccountListDlg::ShowNewAccount(int32_t accountId)
{
    const TAccount* account = accounts_.Find(accountId);
    if (!account)
        return;
    {
        const QSignalBlocker blocker(list_);
        AddLine(*account);
        list_->setCurrentRow(list_->count() - 1);
    }
    ShowSelection();
    SelectPage(0);
    user_->GetNameEdit().setFocus(Qt::OtherFocusReason);
    user_->GetNameEdit().selectAll();
}

void TAccountListDlg::CmRemove()
{
    const TAccount* account = GetSelectedAccount();
    if (!account)
        return;
    if (!AskYesNo(Concat("Really delete mail account <", account->GetName(), "> ?"), "Delete Mail Account"))
        return;
    const int row = list_->currentRow();
    // The id is copied while the account still exists; after Remove the pointer must not be used.
    const int32_t id = account->GetID();
    // The pages let go of the account before it is removed, since the user page keeps a pointer to
    // it that RedrawSelectedLine reads.
    for (TAccountPage* page : pages_)
        page->Fill(nullptr);
    accounts_.Remove(id);
    {
        const QSignalBlocker blocker(list_);
        delete list_->takeItem(row);
        // The line that moves up takes the selection. Removing row 2 of three leaves two lines,
        // and min(2, 1) picks row 1; removing row 0 picks the new row 0.
        if (list_->count() > 0)
            list_->setCurrentRow(std::min(row, list_->count() - 1));
    }
    ShowSelection();
}

void TAccountListDlg::CmNavigator()
{
    // The wizard starts from empty answers, receiving over POP3 without RPA.
    TInternetSetupWizard wizard;
    if (!TInternetSetupWizard::Execute(wizard, this))
        return;
    TAccount& account = accounts_.AddAccount(std::string(TAccountTable::kNewAccountName));
    // The answers go in before the account is shown, so that the pages are filled with them. A
    // cancelled wizard has already returned above, with no account added.
    TakeWizardAnswers(account.user, wizard);
    ShowNewAccount(account.GetID());
}

// Clicking the box when it is already ticked ticks it again: here the primary role moves only by
// choosing another account. Mail checking is switched on with it and its box locked, matching what
// ShowSelection does for the primary account.
void TAccountListDlg::CmPrimary()
{
    TAccount* account = GetSelectedAccount();
    if (!account) {
        isPrimary_->setChecked(false);
        return;
    }
    accounts_.SetCurrentAccountId(account->GetID());
    isPrimary_->setChecked(true);
    checkForMail_->setChecked(true);
    checkForMail_->setEnabled(false);
    account->user.checkMail = checkForMail_->isChecked();
}

void TAccountListDlg::CmCheckMail()
{
    if (TAccount* account = GetSelectedAccount())
        account->user.checkMail = checkForMail_->isChecked();
}

// Follows the account that the user page is showing, not the list's selection, and finds its line
// by id, because the list's order can differ from the table's.
void TAccountListDlg::RedrawSelectedLine()
{
    if (const TAccount* account = user_->GetAccount()) {
        if (QListWidgetItem* line = FindLine(account->GetID()))
            line->setText(ToQ(account->GetName()));
    }
}

// Runs at each change of the name's text and after each ShowSelection. The test for an empty list
// keeps New Account and OK usable once the last account is removed, when there is no name to ask
// for.
void TAccountListDlg::UpdateAvailability()
{
    // An account is not left, and the sheet not closed, while the shown account has no name.
    const bool available = !user_->GetNameEdit().text().isEmpty() || list_->count() == 0;
    const QString unavailable = ToQ(kNameMissing).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QWidget* control : {static_cast<QWidget*>(list_), static_cast<QWidget*>(add_), FindControl(*this, IdOk)}) {
        if (!control)
            continue;
        control->setEnabled(available);
        control->setToolTip(available ? control->statusTip() : unavailable);
    }
}

TAccountPrimaryDlg::TAccountPrimaryDlg(QWidget* parent, TAccountTable& accounts)
    : TAccountListDlg(parent, accounts, kResource)
{
    // The list still chooses the shown account, the primary one, which it puts first.
    GetAccountsBox().hide();
    resize(kPrimarySheetWidth, height());
}

int RunAccountListDialog(QWidget* parent)
{
    return RunAccountSheet<TAccountListDlg>(parent);
}

int RunAccountPrimaryDialog(QWidget* parent)
{
    return RunAccountSheet<TAccountPrimaryDlg>(parent);
}

} // namespace quillet
