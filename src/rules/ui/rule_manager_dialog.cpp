/*
 * Edits one rule list, highlighting or new mail, held in the dialog itself until accept writes it.
 * RunRuleManager loads the list before the dialog runs. Row i of the list widget stands for rule i
 * of rules_, so a handler that changes one changes the other as well. The two pages point straight
 * at the selected rule and write to it in StoreRule; a change of selection goes through
 * SelectionChanged, which stores the old rule before it shows the new one.
 */
#include "rules/ui/rule_manager_dialog.h"

#include "platform/qt_text.h"
#include "rules/ui/rule_pages.h"
#include "services/notifier.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog_controls.h"

#include <QBoxLayout>
#include <QEvent>
#include <QListWidget>
#include <QPushButton>

namespace quillet {
namespace {

constexpr int kRulesHelpTopic = 49;
constexpr std::string_view kNewRuleName = "New Rule";

} // namespace

// kind_ has to be initialised before action_, because IsHighlightKind reads it to pick the page;
// the order of the members in the class ensures this.
TRuleManagerDlg2::TRuleManagerDlg2(QWidget* parent, std::string_view kind)
    : TPropertyDialog(parent, "New Mail Rules"),
      kind_(kind),
      condition_(new TRuleDlg2(this)),
      action_(IsHighlightKind() ? static_cast<TRuleActionPage*>(new TRuleActionHighDlg(this))
                                : new TRuleActionMailDlg(this)),
      list_(new QListWidget(this)),
      add_(MakeDialogButton(this, "Add", Add)),
      delete_(MakeDialogButton(this, "&Delete", Delete)),
      up_(MakeDialogButton(this, "<< &Up", Up)),
      down_(MakeDialogButton(this, "Dow&n >>", Down))
{
    SetHelpTopic(kRulesHelpTopic);
    AddPage(condition_, "Rule");
    AddPage(action_, "Action");
    SetControlId(*list_, RuleList);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->installEventFilter(this);

    // The rules and their buttons stand to the left of the pages.
    auto* rules = new QVBoxLayout;
    rules->addWidget(list_, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(add_, 0, 0);
    buttons->addWidget(delete_, 0, 1);
    buttons->addWidget(up_, 1, 0);
    buttons->addWidget(down_, 1, 1);
    rules->addLayout(buttons);
    auto* row = new QHBoxLayout;
    row->addLayout(rules, 2);
    if (auto* outer = qobject_cast<QBoxLayout*>(layout())) {
        outer->removeWidget(&GetTabs());
        outer->setStretchFactor(&GetBody(), 1);
    }
    row->addWidget(&GetTabs(), 5);
    GetBody().addLayout(row);

    // With three rules, row 0 allows Down only, row 1 both moves and row 2 Up only; with no
    // selection the row is -1 and all three conditions are false.
    EnableIf(Delete, [this] { return GetSelection() >= 0; });
    EnableIf(Up, [this] { return GetSelection() > 0; });
    EnableIf(Down, [this] {
        const int selection = GetSelection();
        return selection >= 0 && selection < rules_.Count() - 1;
    });

    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        if (!changingRows_)
            SelectionChanged();
    });
    connect(condition_, &TRuleDlg2::RuleRenamed, this, &TRuleManagerDlg2::RuleRenamed);
    connect(add_, &QPushButton::clicked, this, &TRuleManagerDlg2::CmAdd);
    connect(delete_, &QPushButton::clicked, this, &TRuleManagerDlg2::CmDelete);
    connect(up_, &QPushButton::clicked, this, &TRuleManagerDlg2::CmUp);
    connect(down_, &QPushButton::clicked, this, &TRuleManagerDlg2::CmDown);
}

int TRuleManagerDlg2::GetSelection() const
{
    // Asks for the selected items and not the current row, since clearSelection leaves the current
    // row where it was.
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.front());
}

void TRuleManagerDlg2::SetupWindow()
{
    FillList();
    Select(0);
}

void TRuleManagerDlg2::FillList()
{
    changingRows_ = true;
    list_->clear();
    for (int i = 0; i < rules_.Count(); ++i)
        list_->addItem(ToQ(rules_.GetRule(i)->GetName()));
    changingRows_ = false;
}

/// Selects the row, or none when it is outside the list, and shows its rule.
void TRuleManagerDlg2::Select(int row)
{
    changingRows_ = true;
    list_->clearSelection();
    if (row >= 0 && row < list_->count())
        list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    changingRows_ = false;
    // Called by hand because the signal was muted above, so the pages are refreshed once and also
    // when no row is selected.
    SelectionChanged();
}

void TRuleManagerDlg2::SelectionChanged()
{
    // Both pages still point at the previous rule here; storing after ShowRule would lose its
    // edits.
    condition_->StoreRule();
    action_->StoreRule();
    TMessClassification* rule = rules_.GetRule(GetSelection());
    condition_->ShowRule(rule);
    action_->ShowRule(rule);
    condition_->setEnabled(rule != nullptr);
    action_->setEnabled(rule != nullptr);
    UpdateButtons();
}

void TRuleManagerDlg2::RuleRenamed()
{
    // Also reached while ShowRule fills the description. Without a selection item(-1) is null, and
    // comparing the rules keeps a name off another rule's row.
    const int row = GetSelection();
    if (QListWidgetItem* item = list_->item(row); item && condition_->GetRule() == rules_.GetRule(row))
        item->setText(ToQ(condition_->GetRule()->GetName()));
}

void TRuleManagerDlg2::UpdateButtons()
{
    UpdateControls();
}

bool TRuleManagerDlg2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::FocusOut)
        condition_->StoreRule();
    return TPropertyDialog::eventFilter(watched, event);
}

void TRuleManagerDlg2::CmAdd()
{
    rules_.AppendRule(TMessClassification(std::string(kNewRuleName)));
    changingRows_ = true;
    list_->addItem(ToQ(kNewRuleName));
    changingRows_ = false;
    Select(rules_.Count() - 1);
}

void TRuleManagerDlg2::CmDelete()
{
    const int selection = GetSelection();
    if (selection < 0 || selection >= rules_.Count())
        return;
    // What the pages hold of the rule goes with it.
    condition_->ShowRule(nullptr);
    action_->ShowRule(nullptr);
    // The pages must have let go of the rule by now: Select ends in their StoreRule, which would
    // otherwise write to a removed rule.
    rules_.RemoveRule(selection);
    changingRows_ = true;
    delete list_->takeItem(selection);
    changingRows_ = false;
    // Deleting the last of three rows selects row 1; deleting the only row gives -1, which selects
    // nothing.
    Select(std::min(selection, rules_.Count() - 1));
}

void TRuleManagerDlg2::CmUp()
{
    const int selection = GetSelection();
    if (selection > 0 && selection < rules_.Count())
        SwapRows(selection - 1);
}

void TRuleManagerDlg2::CmDown()
{
    const int selection = GetSelection();
    if (selection >= 0 && selection < rules_.Count() - 1)
        SwapRows(selection);
}

/// Exchanges the rule of the row with the one below it and selects the one that moved.
void TRuleManagerDlg2::SwapRows(int upper)
{
    // Moving row 2 up passes upper = 1, and 2 == 1 + 1 selects row 1; moving it down passes upper
    // = 2 and selects row 3.
    const bool movingUp = GetSelection() == upper + 1;
    rules_.SwapRules(upper, upper + 1);
    for (int row : {upper, upper + 1})
        list_->item(row)->setText(ToQ(rules_.GetRule(row)->GetName()));
    Select(movingUp ? upper : upper + 1);
}

bool TRuleManagerDlg2::SaveRules()
{
    return IsHighlightKind() ? rules_.SaveHighlightRules() : rules_.SaveNewMailRules();
}

void TRuleManagerDlg2::accept()
{
    condition_->StoreRule();
    action_->StoreRule();
    // The user has been told what could not be written; the dialog stays so that nothing is lost.
    if (!SaveRules())
        return;
    TPropertyDialog::accept();
}

int RunRuleManager(QWidget* parent, std::string_view kind)
{
    TRuleManagerDlg2 dialog(parent, kind);
    if (dialog.IsHighlightKind()) {
        dialog.Rules().LoadHighlightRules();
        dialog.SetCaption("Message Highlighting");
    } else {
        dialog.Rules().LoadNewMailRules();
    }
    if (dialog.exec() != QDialog::Accepted)
        return IdCancel;
    // accept reaches the base class only after a successful save, so the highlight rules are
    // already written when the notice goes out.
    if (dialog.IsHighlightKind())
        TWindowNotifier::Broadcast(Notice::UpdateHighlight);
    return IdOk;
}

} // namespace quillet
