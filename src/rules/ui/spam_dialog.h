#pragma once

#include "rules/spam_rules.h"
#include "services/ui/dialog.h"

#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace quillet {

class TQuilMessage;

/// "Spam Protection Settings": the switch, the three thresholds and the four lists. OK saves them all; Cancel
/// nothing.
class TSpamDialog : public TDialog {
    Q_OBJECT

public:
    enum Control : int {
        FilterChoice = 101,
        PercentCaps = 102,
        PercentDigit = 104,
        SpamOn = 105,
        Exclamations = 106,
        Entries = 108,
        AddFilter = 109,
        EditFilter = 110,
        DeleteFilter = 111,
    };
    /// The lists in the order of the drop-down list.
    enum FilterList : int { BlockSenders, BlockSubjects, AllowSenders, AllowSubjects };

    explicit TSpamDialog(QWidget* parent = nullptr);

    const TSpamRules& Rules() const { return rules_; }
    void accept() override;

protected:
    void SetupWindow() override;

private:
    bool IsSubjectList() const;
    std::vector<std::string>& SenderList();
    TSpamRules::TSubjectArray& SubjectList();
    int EntryCount();
    std::string RowText(int index);
    void FillList();
    void SelectRow(int row);
    bool HasSelectedRow() const;
    void UpdateEnabled();
    void CmAdd();
    void CmEdit();
    void CmDelete();

    TSpamRules rules_;
    QCheckBox* on_;
    QLineEdit* caps_;
    QLineEdit* digits_;
    QLineEdit* exclamations_;
    QComboBox* filter_;
    QListWidget* entries_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* delete_;
};

/// "Spam Wizard": adds one sender or subject to one of the four lists.
class TSpamWizardDialog : public TDialog {
    Q_OBJECT

public:
    enum Control : int { Filter = 101, DoNotFilter = 102, ByAddress = 103, BySubject = 104, Label = 105, Text = 106 };

    TSpamWizardDialog(QWidget* parent, std::string sender, std::string subject);

    void accept() override;

protected:
    void SetupWindow() override;

private:
    void UpdateLabel();
    void UseSender();
    void UseSubject();

    std::string sender_;
    std::string subject_;
    QRadioButton* filter_;
    QRadioButton* doNotFilter_;
    QRadioButton* byAddress_;
    QRadioButton* bySubject_;
    QLabel* label_;
    QLineEdit* text_;
};

/// Runs the settings dialog; when the switch changed, the cabinet lists are told, so that they show or hide "SPAM".
/// `IdOk` or `IdCancel`.
int RunSpamDialog(QWidget* parent);
/// True when the filter is on, or when the user agrees to turn it on (asked over the window, else over the active
/// child; with neither it is turned on).
bool EnsureSpamFilterOn(QWidget* parent);
/// `IdCancel` when the filter stays off; else the wizard's result.
int RunSpamWizard(QWidget* parent);
/// The wizard offering the message's sender and subject.
int RunSpamWizardForMessage(QWidget* parent, const TQuilMessage& message);

} // namespace quillet
