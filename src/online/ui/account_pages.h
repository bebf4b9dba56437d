#pragma once

#include "services/ui/property_dialog.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace quillet {

class TAccount;

/// A page of the account sheet. It shows one account, or none, and writes every edit into that account at once.
class TAccountPage : public TPropertyPageImp {
    Q_OBJECT

public:
    /// A text field of an account.
    using TTextField = std::function<std::string&(TAccount&)>;
    /// A flag of an account.
    using TFlagField = std::function<bool&(TAccount&)>;

    explicit TAccountPage(QWidget* parent = nullptr) : TPropertyPageImp(parent) {}

    /// Shows the account, or empty fields without one. The page keeps the pointer until the next fill.
    void Fill(TAccount* account);
    TAccount* GetAccount() const { return account_; }

protected:
    /// An edit whose changes go into the field; `maxLength` 0 sets no limit.
    QLineEdit* AddText(QFormLayout& form, std::string_view label, int id, const char* name, TTextField field,
                       int maxLength);
    /// A check box whose state goes into the flag.
    void BindCheck(QCheckBox& check, TFlagField field);
    /// Sets the bound edits from the account, or empties them; a page adds its other controls.
    virtual void FillControls();
    /// True while the page puts an account's values into its controls, which then store nothing.
    bool IsFilling() const { return filling_; }

private:
    struct TBoundText {
        QLineEdit* edit;
        TTextField field;
    };

    std::vector<TBoundText> texts_;
    TAccount* account_ = nullptr;
    bool filling_ = false;
};

/// The Account page: the names, the addresses, the signature and the servers.
class TAccountUserDlg : public TAccountPage {
    Q_OBJECT

public:
    static constexpr std::string_view kResource = "accountUser";

    explicit TAccountUserDlg(QWidget* parent = nullptr);

    QLineEdit& GetNameEdit() const { return *name_; }

Q_SIGNALS:
    /// The account's name was edited.
    void NameChanged();

protected:
    void FillControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillSignatures();
    void SetProtocol(int16_t protocol);
    void ApplyProtocol();
    void DeriveLoginFromAddress();

    QLineEdit* name_;
    QLineEdit* email_;
    QLineEdit* login_;
    QLineEdit* password_;
    QComboBox* signature_;
    QRadioButton* pop_;
    QRadioButton* smtp_;
    QCheckBox* removeOffServer_;
    QCheckBox* useRpa_;
    QLabel* rpaWarning_;
};

/// The Connection page: the network library's directory and the dial-up settings, which have no effect here.
class TAccountConnDlg : public TAccountPage {
    Q_OBJECT

public:
    static constexpr std::string_view kResource = "accountConn";

    explicit TAccountConnDlg(QWidget* parent = nullptr);

    /// Takes the directory as it stands in its edit.
    bool Apply() override;

protected:
    void FillControls() override;

private:
    void ApplyDefaultWinsock();
    void ApplyDialUp();
    void StoreConnectionName();
    void Browse();

    QCheckBox* defaultWinsock_;
    QLineEdit* directory_;
    QPushButton* browse_;
    QGroupBox* dialUpGroup_;
    QCheckBox* useDialUp_;
    QCheckBox* closeWhenFinished_;
    QCheckBox* askBeforeClosing_;
    QComboBox* connection_;
    QLineEdit* dialUpUser_;
    QLineEdit* dialUpPassword_;
    QComboBox* alternative_;
};

/// The Identity page: the names, organisation, title and notes of the account's card.
class TAccountIdentityDlg : public TAccountPage {
    Q_OBJECT

public:
    static constexpr std::string_view kResource = "accountIdentity";

    explicit TAccountIdentityDlg(QWidget* parent = nullptr);

protected:
    void FillControls() override;

private:
    QPlainTextEdit* notes_;
};

/// The Contact page: the postal address, the telephones and the web page of the account's card.
class TAccountContactDlg : public TAccountPage {
    Q_OBJECT

public:
    static constexpr std::string_view kResource = "accountContact";

    explicit TAccountContactDlg(QWidget* parent = nullptr);
};

} // namespace quillet
