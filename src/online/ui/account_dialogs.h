#pragma once

#include "services/ui/property_dialog.h"

#include <array>
#include <cstdint>
#include <string_view>

class QCheckBox;
class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace quillet {

class TAccount;
class TAccountPage;
class TAccountTable;
class TAccountUserDlg;

/// "EMail Accounts": the accounts on the left, and on the right the pages of the one selected, which write every
/// change straight into it. The sheet edits the table it is given; its caller keeps or drops the changes.
class TAccountListDlg : public TPropertyDialog {
    Q_OBJECT

public:
    static constexpr std::string_view kResource = "accountList";
    static constexpr std::string_view kNameMissing = "Account Name must be filled in\r\nIn [User] Tab";

    TAccountListDlg(QWidget* parent, TAccountTable& accounts, std::string_view resource = kResource);

    /// Null when no line is selected.
    TAccount* GetSelectedAccount() const;
    QListWidget& GetList() const { return *list_; }
    TAccountUserDlg& GetUserPage() const { return *user_; }

protected:
    void SetupWindow() override;
    /// The box that holds the list, its buttons and its check boxes.
    QGroupBox& GetAccountsBox() const { return *accountsBox_; }

private:
    void AddLine(const TAccount& account, bool atTop = false);
    QListWidgetItem* FindLine(int32_t accountId) const;
    void ShowSelection();
    void CmAdd();
    void CmRemove();
    void CmNavigator();
    void CmPrimary();
    void CmCheckMail();
    void ShowNewAccount(int32_t accountId);
    void RedrawSelectedLine();
    void UpdateAvailability();

    TAccountTable& accounts_;
    QGroupBox* accountsBox_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* navigator_;
    QCheckBox* isPrimary_;
    QCheckBox* checkForMail_;
    TAccountUserDlg* user_;
    std::array<TAccountPage*, 4> pages_;
};

/// "Primary EMail Account": the same pages, for the primary account alone.
class TAccountPrimaryDlg : public TAccountListDlg {
    Q_OBJECT

public:
    static constexpr std::string_view kResource = "accountPrimary";

    TAccountPrimaryDlg(QWidget* parent, TAccountTable& accounts);
};

/// Runs the account list on the shared account table, read again from its file; OK saves the changes and Cancel
/// leaves the table as it was. Gives the dialog's result.
int RunAccountListDialog(QWidget* parent);
/// The same for the primary account alone.
int RunAccountPrimaryDialog(QWidget* parent);

} // namespace quillet
