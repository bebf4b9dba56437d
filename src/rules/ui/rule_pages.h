#pragma once

#include "rules/rules.h"
#include "services/ui/property_dialog.h"

#include <QColor>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillet {

class TQuilMessAddress;
class TStaticBox;

/// The choices that the rule pages ask of other windows. Each gives nothing when the user cancels.
struct TRuleChoosers {
    /// The code of a cabinet; empty after Cancel.
    std::function<std::string(std::string_view caption)> cabinet;
    /// The file name of a template; empty after Cancel or without a choice.
    std::function<std::string(QWidget* parent)> replyTemplate;
    /// Lets the user pick the recipients of the field; true after OK.
    std::function<bool(std::string_view caption, TQuilMessAddress& field)> recipients;
    std::function<std::optional<QColor>(QWidget* parent, QColor initial)> colour;
    /// The index of the chosen name, -1 for none.
    std::function<int(std::string_view caption, const std::vector<std::string>& names)> name;
};

/// The dialogs of the program itself.
TRuleChoosers DefaultRuleChoosers();

/// "Rule": the rule's name, the text that it searches for and where it searches.
class TRuleDlg2 : public TPropertyPageImp {
    Q_OBJECT

public:
    enum Control : int {
        From = 202,
        OtherFieldNames = 203,
        Subject = 204,
        To = 205,
        Description = 206,
        Body = 207,
        KeyText = 208,
        All = 211,
        OtherFields = 212,
    };

    explicit TRuleDlg2(QWidget* parent = nullptr);

    /// Empties the controls and fills them from the rule, which the page keeps; null leaves the page without one.
    void ShowRule(TMessClassification* rule);
    /// Moves the controls into the rule; false without one.
    virtual bool StoreRule();
    TMessClassification* GetRule() const { return rule_; }
    bool Apply() override;

Q_SIGNALS:
    /// The rule's name changed with the description's text.
    void RuleRenamed();

private:
    void AllClicked();
    void PlaceClicked();
    void OtherNamesChanged(const QString& text);
    void DescriptionChanged(const QString& text);

    TMessClassification* rule_ = nullptr;
    QLineEdit* description_;
    QLineEdit* keyText_;
    QCheckBox* all_;
    QCheckBox* body_;
    QCheckBox* subject_;
    QCheckBox* from_;
    QCheckBox* to_;
    QCheckBox* other_;
    QLineEdit* otherNames_;
};

/// "Action": what a matching rule does.
class TRuleActionPage : public TPropertyPageImp {
    Q_OBJECT

public:
    explicit TRuleActionPage(QWidget* parent = nullptr);

    /// Fills the controls from the rule's action, and keeps the rule; null leaves the page without one.
    virtual void ShowRule(TMessClassification* rule) = 0;
    /// Moves the controls into the rule's action; false without one.
    virtual bool StoreRule() = 0;
    TMessClassification* GetRule() const { return rule_; }
    bool Apply() override;

    void SetChoosers(TRuleChoosers choosers) { choosers_ = std::move(choosers); }

protected:
    TMessClassification* rule_ = nullptr;
    TRuleChoosers choosers_;
};

/// The action of a highlight rule: a colour drawn beside the subject, or a text put in front of it.
class TRuleActionHighDlg : public TRuleActionPage {
    Q_OBJECT

public:
    enum Control : int { Highlight = 401, Prefix = 402, ChooseColour = 403, Sample = 404, PrefixText = 405 };

    explicit TRuleActionHighDlg(QWidget* parent = nullptr);

    void ShowRule(TMessClassification* rule) override;
    bool StoreRule() override;
    uint32_t GetColour() const { return colour_; }

private:
    void CmChooseColour();
    void UpdateControls();
    void PaintSample();

    uint32_t colour_ = 0;
    QRadioButton* highlight_;
    QRadioButton* prefix_;
    QPushButton* chooseColour_;
    QLabel* sample_;
    QLineEdit* prefixText_;
};

/// The action of a new-mail rule: file, print, mark read, run, delete, forward or answer the message.
class TRuleActionMailDlg : public TRuleActionPage {
    Q_OBJECT

public:
    enum Control : int {
        File = 301,
        Forward = 302,
        Print = 303,
        MarkRead = 304,
        Run = 305,
        Delete = 306,
        FileTo = 307,
        CabinetName = 308,
        ForwardTo = 309,
        ForwardAddresses = 310,
        Command = 311,
        Reply = 312,
        ReplyWith = 313,
        ForwardEntries = 314,
        TemplateName = 315,
        Subscribe = 316,
        ChooseGroup = 317,
        GroupName = 318,
        SenderFields = 319,
        Unsubscribe = 320,
    };

    explicit TRuleActionMailDlg(QWidget* parent = nullptr);

    void ShowRule(TMessClassification* rule) override;
    bool StoreRule() override;

private:
    QCheckBox* MakeCheck(const char* text, int id);
    void ShowCabinet();
    void ShowForwardEntries();
    void ShowGroup();
    void CmFileTo();
    void CmForwardTo();
    void CmReplyWith();
    void CmChooseGroup();
    void SubscriptionClicked(QCheckBox& clicked, QCheckBox& other);
    void UpdateControls();

    QCheckBox* file_;
    QPushButton* fileTo_;
    TStaticBox* cabinetName_;
    QCheckBox* print_;
    QCheckBox* markRead_;
    QCheckBox* run_;
    QLineEdit* command_;
    QCheckBox* delete_;
    QCheckBox* forward_;
    QPushButton* forwardTo_;
    TStaticBox* forwardEntries_;
    QLineEdit* forwardAddresses_;
    QCheckBox* reply_;
    QPushButton* replyWith_;
    TStaticBox* templateName_;
    QGroupBox* mailingLists_;
    QCheckBox* subscribe_;
    QCheckBox* unsubscribe_;
    QPushButton* chooseGroup_;
    TStaticBox* groupName_;
    QLineEdit* senderFields_;
};

} // namespace quillet
