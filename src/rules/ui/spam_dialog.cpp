/*
 * Two dialogs work on the stored spam rules: one edits the thresholds, the four filter lists and
 * the on/off switch, the other adds a single filter entry. The settings dialog loads a working
 * copy of the rules in SetupWindow; the add, edit and delete commands change only that copy, and
 * accept writes it out. The wizard holds just the sender and subject it was given, and loads,
 * extends and saves the rules when the user confirms. The Run functions at the end open the
 * dialogs, turn dialog results into IdOk or IdCancel, and tell the cabinet windows when the spam
 * switch has changed. Both wizard entry points first make sure that the switch is on.
 */
#include "rules/ui/spam_dialog.h"

#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/notifier.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog_controls.h"
#include "services/ui/main_window.h"
#include "store/quil_message.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <limits>

namespace quillet {
namespace {

/// The input box holds at most this many characters.
constexpr int kEntryLength = 255;
/// A threshold edit is read up to this many characters.
constexpr int kThresholdLength = 15;
constexpr std::string_view kEntryPrompt = "Enter words seperated by spaces";
constexpr std::string_view kWizardCaption = "Spam Wizard";

// The texts of one filter list: choice goes into the combo box, the two titles head the input box
// when an entry is added or edited.
struct TListTexts {
    std::string_view choice;
    std::string_view addTitle;
    std::string_view editTitle;
};

// The combo box is filled in this order and its index is compared with BlockSenders,
// BlockSubjects, AllowSenders and AllowSubjects, so the rows must keep the order of those
// constants. The same index picks the titles in CmAdd and CmEdit.
constexpr std::array<TListTexts, 4> kListTexts = {{
    {"Filter all Messages From:", "Add Address Filter", "Edit Address Filter"},
    {"Filter all Subjects containing:", "Add Subject Filter", "Edit Subject Filter"},
    {"Do not filter any Messages From:", "Add Address not to be filtered", "Edit Address not to be filtered"},
    {"Do not filter any Subjects containing:", "Add Subject not to be filtered", "Edit Subject not to be filtered"},
}};

/// The decimal number that the text begins with, 0 when it begins otherwise; large numbers stop at the stored
/// width.
int16_t ReadThreshold(const QLineEdit& edit)
{
    const std::string text = FromQ(edit.text().left(kThresholdLength));
    // Capping after each digit keeps the int from overflowing: "99999" reaches 9999, then 99999,
    // which becomes 32767, and further digits stay there. "12abc" gives 12; "-5" gives 0 because
    // the sign is not a digit.
    int value = 0;
    for (size_t i = 0; i < text.size() && IsAsciiDigit(text[i]); ++i)
        value = std::min(value * 10 + (text[i] - '0'), int{std::numeric_limits<int16_t>::max()});
    return static_cast<int16_t>(value);
}

QLineEdit* MakeThresholdEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    SetControlId(*edit, id);
    edit->setMaxLength(kThresholdLength);
    edit->setAlignment(Qt::AlignRight);
    // Room for five digits, the most that a capped threshold can have, plus some pixels for the
    // frame.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    return edit;
}

QRadioButton* MakeRadio(QWidget* parent, const char* text, int id, QButtonGroup& group)
{
    auto* radio = MakeControl<QRadioButton>(parent, text, id);
    group.addButton(radio);
    return radio;
}

// No value means that the user cancelled; callers must then leave their list as it is.
std::optional<std::string> AskEntry(std::string_view title, std::string initial)
{
    return GetPrompter().AskText({std::string(title), std::string(kEntryPrompt), std::move(initial), kEntryLength});
}

void AnnounceSpamSwitch()
{
    TWindowNotifier::Broadcast(Notice::CabinetsReloaded, Audience::Cabinets);
}

// Anything but Accepted counts as Cancel, so closing the window does too.
int ResultOf(int dialogResult)
{
    return dialogResult == QDialog::Accepted ? IdOk : IdCancel;
}

} // namespace

TSpamDialog::TSpamDialog(QWidget* parent)
    : TDialog(parent, "Spam Protection Settings"),
      on_(new QCheckBox(QStringLiteral("Spam Sentry is On"), this)),
      caps_(MakeThresholdEdit(this, PercentCaps)),
      digits_(MakeThresholdEdit(this, PercentDigit)),
      exclamations_(MakeThresholdEdit(this, Exclamations)),
      filter_(new QComboBox(this)),
      entries_(new QListWidget(this)),
      add_(MakeDialogButton(this, "&Add Filter", AddFilter)),
      edit_(MakeDialogButton(this, "&Edit Filter", EditFilter)),
      delete_(MakeDialogButton(this, "&Delete Filter", DeleteFilter))
{
    SetControlId(*on_, SpamOn);
    SetControlId(*filter_, FilterChoice);
    SetControlId(*entries_, Entries);
    entries_->setUniformItemSizes(true);

    auto* thresholds = new QGroupBox(QStringLiteral("Is Spam if:"), this);
    auto* grid = new QGridLayout(thresholds);
    const std::array<std::tuple<const char*, QLineEdit*, const char*>, 3> rows = {{
        {"Subject is more than", caps_, "% capitals (Set to 100 to disable)"},
        {"Address is more than", digits_, "% digits (Set to 100 to disable)"},
        {"More than", exclamations_, "exclamations (!) in Subject, 0 to disable"},
    }};
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const auto& [before, edit, after] = rows[static_cast<size_t>(row)];
        auto* lead = new QLabel(QString::fromUtf8(before), thresholds);
        lead->setBuddy(edit);
        grid->addWidget(lead, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(after), thresholds), row, 2);
    }
    grid->setColumnStretch(2, 1);

    auto* custom = new QGroupBox(QStringLiteral("Custom Filters"), this);
    auto* customLayout = new QGridLayout(custom);
    auto* choiceLabel = new QLabel(QStringLiteral("Current Filter:"), custom);
    choiceLabel->setBuddy(filter_);
    customLayout->addWidget(choiceLabel, 0, 0);
    customLayout->addWidget(filter_, 0, 1);
    customLayout->addWidget(entries_, 1, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {add_, edit_, delete_})
        buttons->addWidget(button);
    buttons->addStretch(1);
    customLayout->addLayout(buttons, 1, 2);
    customLayout->setRowStretch(1, 1);
    customLayout->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(on_);
    layout->addWidget(thresholds);
    layout->addWidget(custom, 1);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
    AddResizeRule(*entries_, kGrowWidth | kGrowHeight);

    // Filled before the signals are connected: the first item moves the index from -1 to 0, which
    // would otherwise run FillList during construction.
    for (const TListTexts& texts : kListTexts)
        filter_->addItem(ToQ(texts.choice));

    // Turning the switch off disables everything but the switch itself and the dialog's buttons.
    // With the switch on and an empty list, Add is available while Edit and Delete are not, since
    // they also need a selected row.
    const auto isOn = [this] { return on_->isChecked(); };
    for (int id : {PercentCaps, PercentDigit, Exclamations, FilterChoice, Entries, AddFilter})
        EnableIf(id, isOn);
    for (int id : {EditFilter, DeleteFilter})
        EnableIf(id, [this, isOn] { return isOn() && HasSelectedRow(); });

    connect(on_, &QCheckBox::toggled, this, &TSpamDialog::UpdateEnabled);
    connect(filter_, &QComboBox::currentIndexChanged, this, &TSpamDialog::FillList);
    connect(entries_, &QListWidget::currentRowChanged, this, &TSpamDialog::UpdateEnabled);
    connect(entries_, &QListWidget::itemDoubleClicked, this, &TSpamDialog::CmEdit);
    connect(add_, &QPushButton::clicked, this, &TSpamDialog::CmAdd);
    connect(edit_, &QPushButton::clicked, this, &TSpamDialog::CmEdit);
    connect(delete_, &QPushButton::clicked, this, &TSpamDialog::CmDelete);
}

// Loads the working copy and shows it. The list is filled explicitly because setCurrentIndex emits
// nothing when the index is already the wanted one.
void TSpamDialog::SetupWindow()
{
    rules_.Load();
    caps_->setText(QString::number(rules_.percentCaps));
    digits_->setText(QString::number(rules_.percentDigit));
    exclamations_->setText(QString::number(rules_.exclamations));
    on_->setChecked(GetSpamOn() != 0);
    filter_->setCurrentIndex(BlockSenders);
    FillList();
}

// Only the thresholds and the switch are read from the controls here; the filter lists in rules_
// are already up to date. The switch is stored last, so a failed save leaves it untouched.
void TSpamDialog::accept()
{
    rules_.percentCaps = ReadThreshold(*caps_);
    rules_.percentDigit = ReadThreshold(*digits_);
    rules_.exclamations = ReadThreshold(*exclamations_);
    // The user has been told what could not be written; the dialog stays so that nothing typed is lost, and
    // Cancel still leaves every setting as it was.
    if (!rules_.Save())
        return;
    SetSpamOn(on_->isChecked() ? 1 : 0);
    TDialog::accept();
}

bool TSpamDialog::IsSubjectList() const
{
    const int list = filter_->currentIndex();
    return list == BlockSubjects || list == AllowSubjects;
}

// Any choice other than AllowSenders gives the blocked senders, even a subject choice, so callers
// must ask IsSubjectList first. SubjectList has the same limit the other way round.
std::vector<std::string>& TSpamDialog::SenderList()
{
    return filter_->currentIndex() == AllowSenders ? rules_.allowSenders : rules_.blockSenders;
}

TSpamRules::TSubjectArray& TSpamDialog::SubjectList()
{
    return filter_->currentIndex() == AllowSubjects ? rules_.allowSubjects : rules_.blockSubjects;
}

int TSpamDialog::EntryCount()
{
    return static_cast<int>(IsSubjectList() ? SubjectList().size() : SenderList().size());
}

// The index must lie between 0 and EntryCount() - 1; it is not checked here.
std::string TSpamDialog::RowText(int index)
{
    const auto at = static_cast<size_t>(index);
    return IsSubjectList() ? SubjectList()[at].ToDisplayString() : SenderList()[at];
}

// Row i of the widget shows entry i of the chosen list. The commands rely on this match, so each
// change to a list must be made to the widget as well.
void TSpamDialog::FillList()
{
    entries_->clear();
    for (int i = 0; i < EntryCount(); ++i)
        entries_->addItem(ToQ(RowText(i)));
    SelectRow(0);
}

// A row out of range, such as row 0 of an empty list, leaves the selection alone. The controls are
// updated in either case, because currentRowChanged does not fire when the row stays the same.
void TSpamDialog::SelectRow(int row)
{
    if (row >= 0 && row < entries_->count())
        entries_->setCurrentRow(row);
    UpdateEnabled();
}

// The current row is -1 when nothing is current, for example in an empty list.
bool TSpamDialog::HasSelectedRow() const
{
    return entries_->currentRow() >= 0 && entries_->currentItem() != nullptr;
}

// Takes no arguments, so that toggled with its bool and currentRowChanged with its row can both be
// connected to it.
void TSpamDialog::UpdateEnabled()
{
    UpdateControls();
}

void TSpamDialog::CmAdd()
{
    const std::optional<std::string> text =
        AskEntry(kListTexts[static_cast<size_t>(filter_->currentIndex())].addTitle, {});
    if (!text)
        return;
    if (IsSubjectList()) {
        // A negative result means that the text gave no rule, so no row is added either.
        if (SubjectList().AddRule(*text) < 0)
            return;
    } else {
        SenderList().push_back(*text);
    }
    // The entry is read back from the end of the list, index 3 if there were three before, so that
    // a subject rule appears in its display form and not as typed. This counts on new entries
    // going to the end.
    entries_->addItem(ToQ(RowText(EntryCount() - 1)));
    SelectRow(entries_->count() - 1);
}

void TSpamDialog::CmEdit()
{
    // A double click arrives here without passing the Edit button, so its enabled state is no
    // protection and the row is checked again.
    const int row = entries_->currentRow();
    if (!HasSelectedRow() || row >= EntryCount())
        return;
    const auto at = static_cast<size_t>(row);
    // Subject rules are offered for editing as ToString gives them, while the list shows
    // ToDisplayString; the text of the row must not be used as the initial value.
    const std::string current = IsSubjectList() ? SubjectList()[at].ToString() : SenderList()[at];
    const std::optional<std::string> text =
        AskEntry(kListTexts[static_cast<size_t>(filter_->currentIndex())].editTitle, current);
    if (!text)
        return;
    if (IsSubjectList()) {
        // Emptied first, so that no part of the old rule can remain beside the new text.
        SubjectList()[at].Clear();
        SubjectList()[at].Parse(*text);
    } else {
        SenderList()[at] = *text;
    }
    entries_->item(row)->setText(ToQ(RowText(row)));
    SelectRow(row);
}

void TSpamDialog::CmDelete()
{
    const int row = entries_->currentRow();
    if (!HasSelectedRow() || row >= EntryCount())
        return;
    // The entry goes before its row. Removing the row can emit currentRowChanged, but that only
    // updates the controls and reads no entry.
    if (IsSubjectList())
        SubjectList().erase(SubjectList().begin() + row);
    else
        SenderList().erase(SenderList().begin() + row);
    // takeItem hands the item over to the caller, which must delete it.
    delete entries_->takeItem(row);
    // The row above becomes current: after deleting row 2 it is row 1. After row 0 it is the new
    // row 0, or none if the list is now empty.
    SelectRow(row > 0 ? row - 1 : 0);
}

TSpamWizardDialog::TSpamWizardDialog(QWidget* parent, std::string sender, std::string subject)
    : TDialog(parent, kWizardCaption),
      sender_(std::move(sender)),
      subject_(std::move(subject)),
      label_(new QLabel(this)),
      text_(new QLineEdit(this))
{
    // A button group for each pair keeps the two choices independent: picking a match does not
    // clear the action.
    auto* action = new QButtonGroup(this);
    auto* by = new QButtonGroup(this);
    filter_ = MakeRadio(this, "&Filter", Filter, *action);
    doNotFilter_ = MakeRadio(this, "Do &Not Filter", DoNotFilter, *action);
    byAddress_ = MakeRadio(this, "By &Address", ByAddress, *by);
    bySubject_ = MakeRadio(this, "By &Subject", BySubject, *by);
    SetControlId(*label_, Label);
    SetControlId(*text_, Text);
    text_->setMaxLength(kEntryLength);
    text_->setMinimumWidth(text_->fontMetrics().averageCharWidth() * 40);
    label_->setBuddy(text_);

    auto* choices = new QHBoxLayout;
    for (const auto& [group, first, second] : {std::tuple{QStringLiteral("Action"), filter_, doNotFilter_},
                                               std::tuple{QStringLiteral("Match"), byAddress_, bySubject_}}) {
        auto* box = new QGroupBox(group, this);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(first);
        boxLayout->addWidget(second);
        choices->addWidget(box);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(label_);
    layout->addWidget(text_);
    layout->addStretch(1);
    layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help));
    AddResizeRule(*text_, kGrowWidth);

    // Without text there is nothing to filter by, so OK waits for the first character; textChanged
    // keeps this current.
    EnableIf(IdOk, [this] { return !text_->text().isEmpty(); });
    connect(text_, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    // clicked fires for the user's clicks but not for setChecked, which is why SetupWindow calls
    // the handlers itself.
    connect(filter_, &QRadioButton::clicked, this, &TSpamWizardDialog::UpdateLabel);
    connect(doNotFilter_, &QRadioButton::clicked, this, &TSpamWizardDialog::UpdateLabel);
    connect(byAddress_, &QRadioButton::clicked, this, &TSpamWizardDialog::UseSender);
    connect(bySubject_, &QRadioButton::clicked, this, &TSpamWizardDialog::UseSubject);
}

// Starts with filtering by address, with the given sender in the edit.
void TSpamWizardDialog::SetupWindow()
{
    byAddress_->setChecked(true);
    UseSender();
    filter_->setChecked(true);
    UpdateLabel();
}

void TSpamWizardDialog::UpdateLabel()
{
    // Reads the same two buttons in the same way as accept, so the label names the list that the
    // entry will go to. Both must change together.
    const bool filter = !doNotFilter_->isChecked();
    if (bySubject_->isChecked())
        label_->setText(filter ? QStringLiteral("Filter subjects containing:")
                               : QStringLiteral("Do not filter subjects containing:"));
    else
        label_->setText(filter ? QStringLiteral("Filter messages from:")
                               : QStringLiteral("Do not filter messages from:"));
}

// Replaces whatever was typed, even when the button clicked was already chosen; UseSubject does
// the same.
void TSpamWizardDialog::UseSender()
{
    text_->setText(ToQ(sender_));
    UpdateLabel();
}

void TSpamWizardDialog::UseSubject()
{
    text_->setText(ToQ(subject_));
    UpdateLabel();
}

void TSpamWizardDialog::accept()
{
    // Checked here as well, since accept can be called without the OK button being pressed.
    if (!IsOkAvailable() || text_->text().isEmpty())
        return;
    const std::string text = FromQ(text_->text().left(kEntryLength));
    // Loaded afresh on each attempt. After a failed save the extended copy is dropped, so trying
    // again does not carry the entry twice in memory.
    TSpamRules rules;
    rules.Load();
    const bool filter = !doNotFilter_->isChecked();
    if (bySubject_->isChecked())
        (filter ? rules.blockSubjects : rules.allowSubjects).AddRule(text);
    else
        (filter ? rules.blockSenders : rules.allowSenders).push_back(text);
    // The user has been told what could not be written; the wizard stays so that the entry is not lost.
    if (rules.Save())
        TDialog::accept();
}

int RunSpamDialog(QWidget* parent)
{
    // The switch is compared before and after, so that the cabinets are told only of a real change
    // and not after Cancel or an OK that left it alone.
    const bool wasOn = GetSpamOn() != 0;
    TSpamDialog dialog(parent);
    const int result = ResultOf(dialog.exec());
    if ((GetSpamOn() != 0) != wasOn)
        AnnounceSpamSwitch();
    return result;
}

// Returns true once the switch is on, false if the user declines. With neither a parent nor an
// active child window no question is asked and the switch is simply turned on.
bool EnsureSpamFilterOn(QWidget* parent)
{
    if (GetSpamOn() != 0)
        return true;
    if ((parent != nullptr || GetActiveChild() != nullptr) &&
        Ask("The Spam Sentry is turned off\r\nDo you wish it to be turned on ?", kWizardCaption, PromptButtons::YesNo,
            PromptIcon::Question) != Answer::Yes)
        return false;
    SetSpamOn(1);
    AnnounceSpamSwitch();
    return true;
}

// Opens with no sender or subject, so the user types the entry. The switch stays on even if the
// wizard is then cancelled.
int RunSpamWizard(QWidget* parent)
{
    if (!EnsureSpamFilterOn(parent))
        return IdCancel;
    TSpamWizardDialog wizard(parent, {}, {});
    return ResultOf(wizard.exec());
}

// Both texts are taken from the message up front, so that the user can change between address and
// subject inside the wizard. If the user declines to turn the switch on, the wizard does not open
// and the result is IdCancel.
int RunSpamWizardForMessage(QWidget* parent, const TQuilMessage& message)
{
    if (!EnsureSpamFilterOn(parent))
        return IdCancel;
    TSpamWizardDialog wizard(parent, GetSpamSender(message), message.GetHeaderValue("subject"));
    return ResultOf(wizard.exec());
}

} // namespace quillet
