#pragma once

#include "rules/rules.h"
#include "services/ui/property_dialog.h"

#include <string>
#include <string_view>

class QListWidget;
class QPushButton;

namespace quillet {

class TRuleDlg2;
class TRuleActionPage;

/// The kinds of rule list that the manager edits.
inline constexpr std::string_view kNewMailRulesKind = "_NEW";
inline constexpr std::string_view kHighlightRulesKind = "_HGH";

/// Edits one rule list: the rules by name, buttons that add, delete and reorder them, and the pages of the chosen
/// rule's condition and action. It works on a list of its own, so Cancel drops every change; OK saves the list to
/// the file of its kind.
class TRuleManagerDlg2 : public TPropertyDialog {
    Q_OBJECT

public:
    enum Control : int { Add = 101, Delete = 103, Up = 104, Down = 105, RuleList = 106 };

    /// The kind picks the action page: highlighting for `kHighlightRulesKind`, new mail otherwise.
    TRuleManagerDlg2(QWidget* parent, std::string_view kind);

    /// Filled by the caller before the dialog runs.
    TMessClassManager& Rules() { return rules_; }
    bool IsHighlightKind() const { return kind_ == kHighlightRulesKind; }
    TRuleDlg2& ConditionPage() const { return *condition_; }
    TRuleActionPage& ActionPage() const { return *action_; }
    /// The selected row, -1 for none.
    int GetSelection() const;

    /// Both pages store their rule; the list is saved, and a failure keeps the dialog open.
    void accept() override;

protected:
    void SetupWindow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void Select(int row);
    void SelectionChanged();
    void RuleRenamed();
    void UpdateButtons();
    void CmAdd();
    void CmDelete();
    void CmUp();
    void CmDown();
    void SwapRows(int upper);
    bool SaveRules();

    std::string kind_;
    TMessClassManager rules_;
    TRuleDlg2* condition_;
    TRuleActionPage* action_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* up_;
    QPushButton* down_;
    /// Set while the dialog itself changes the rows, whose signals then mean nothing.
    bool changingRows_ = false;
};

/// Loads the rule list of the kind, lets the user edit it and, after OK, saves it; when highlight rules changed,
/// the windows that draw them are told. `IdOk` or `IdCancel`.
int RunRuleManager(QWidget* parent, std::string_view kind);

} // namespace quillet
