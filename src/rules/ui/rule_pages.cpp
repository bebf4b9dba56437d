/*
 * Lets the user edit one rule through a condition page and one of two action pages, for
 * highlighting or for new mail. ShowRule fills a page's controls from the rule and keeps a pointer
 * to it; StoreRule writes the controls back through that pointer and gives false when there is no
 * rule. Some values skip StoreRule and go into the rule at once: the name as it is typed, and the
 * cabinet, template, address entries and group chosen through buttons. The action pages open their
 * pickers through the functions in choosers_, and UpdateControls enables the controls that belong
 * to the ticked actions.
 */
#include "rules/ui/rule_pages.h"

#include "addrbook/address_table.h"
#include "addrbook/recipients.h"
#include "addrbook/ui/address_book_window.h"
#include "fhtool/ui/edit_box.h"
#include "fhtool/ui/get_string_dialog.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/ui/control_id.h"
#include "services/ui/dialog_controls.h"
#include "store/skein.h"
#include "store/templates.h"
#include "store/ui/cabinet_dialogs.h"
#include "store/ui/template_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quillet {
namespace {

/// Every edit of the pages holds at most this many characters.
constexpr int kEditLength = 255;
/// The part of the prefix edit that a rule keeps.
constexpr int kPrefixLength = 31;
constexpr int kCustomColourCount = 16;

// The limit cuts text that ShowRule sets as well as text that is typed.
QLineEdit* MakeEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    SetControlId(*edit, id);
    edit->setMaxLength(kEditLength);
    return edit;
}

TStaticBox* MakeStatic(QWidget* parent, int id)
{
    auto* label = new TStaticBox(parent);
    SetControlId(*label, id);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

/// The first characters of the text, never half of one.
QString LeftCharacters(const QString& text, int count)
{
    // A surrogate pair counts as one character but advances by two units: for "a", a pair and "b"
    // with a count of 2, end goes 0, 1, 3, and the pair stays whole. A high surrogate at the very
    // end advances by one, so end never passes the size.
    qsizetype end = 0;
    for (int taken = 0; end < text.size() && taken < count; ++taken)
        end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}

// Red is the lowest byte and blue the third: 0x0080FF gives red 255, green 128, blue 0. The top
// byte is ignored.
QColor ToQColor(uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// The inverse of ToQColor. Alpha is dropped and the top byte stays zero.
uint32_t FromQColor(const QColor& colour)
{
    return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
           static_cast<uint32_t>(colour.blue()) << 16;
}

// Without a TSkein instance the tables are default-constructed, which is why ShowForwardEntries
// and ShowGroup test addr.IsOpen() before they read anything.
TAddressTables GlobalAddressTables()
{
    TSkein* skein = TSkein::Instance();
    return skein ? TAddressTables{skein->GetAddressTable(), skein->GetGroupTable()} : TAddressTables{};
}

std::optional<QColor> ChooseColour(QWidget* parent, QColor initial)
{
    // The custom colours start white each time; they are not kept between runs.
    for (int i = 0; i < kCustomColourCount; ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    // A cancelled colour dialog returns an invalid colour; it becomes nullopt, and the caller
    // keeps the colour it had.
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

/// The group rows of the address book: their names and their IDs as the column holds them.
struct TGroupChoice {
    std::vector<std::string> names;
    std::vector<std::string> ids;
};

// The two vectors run in parallel: CmChooseGroup offers the names and uses the chosen index to
// pick the ID. Names are trimmed for display, while IDs stay in the column's form, as ShowGroup
// looks the group up by that text.
TGroupChoice CollectGroups(Data4& addresses)
{
    TGroupChoice groups;
    TAddressTableBase table(addresses);
    for (TAddressTableBaseIterator it(table, addr::kTypeGroup); it.IsValid(); it.Next()) {
        groups.names.emplace_back(Trim(it.Current().realName));
        groups.ids.push_back(GetAddressIdText(addresses, it.Current().GetID()));
    }
    return groups;
}

} // namespace

TRuleChoosers DefaultRuleChoosers()
{
    TRuleChoosers choosers;
    choosers.cabinet = [](std::string_view caption) { return BrowseForFilingCabinet(caption); };
    choosers.replyTemplate = [](QWidget* parent) { return ChooseMessageTemplate(parent); };
    // The tables are fetched on each call and not when the page is built, so the lambda holds on
    // to no table.
    choosers.recipients = [](std::string_view caption, TQuilMessAddress& field) {
        return RunAddressBookForField(GlobalAddressTables(), caption, field) == IdOk;
    };
    choosers.colour = &ChooseColour;
    choosers.name = [](std::string_view caption, const std::vector<std::string>& names) {
        return ChooseStringListItem(caption, names);
    };
    return choosers;
}

// The condition page.

TRuleDlg2::TRuleDlg2(QWidget* parent)
    : TPropertyPageImp(parent),
      description_(MakeEdit(this, Description)),
      keyText_(MakeEdit(this, KeyText)),
      all_(MakeControl<QCheckBox>(this, "&All", All)),
      body_(MakeControl<QCheckBox>(this, "&Body", Body)),
      subject_(MakeControl<QCheckBox>(this, "&Subject", Subject)),
      from_(MakeControl<QCheckBox>(this, "F&rom", From)),
      to_(MakeControl<QCheckBox>(this, "To", To)),
      other_(MakeControl<QCheckBox>(this, "&Other Fields", OtherFields)),
      otherNames_(MakeEdit(this, OtherFieldNames))
{
    auto* places = new QGroupBox(QStringLiteral("Contained In"), this);
    auto* grid = new QGridLayout(places);
    grid->addWidget(all_, 0, 0);
    grid->addWidget(body_, 1, 0);
    grid->addWidget(subject_, 2, 0);
    grid->addWidget(from_, 0, 1);
    grid->addWidget(to_, 1, 1);
    grid->addWidget(other_, 2, 1);
    grid->addWidget(otherNames_, 3, 0, 1, 2);
    otherNames_->setToolTip(QStringLiteral("Names of header fields, separated by blanks"));

    auto* layout = new QVBoxLayout(this);
    for (const auto& [text, edit] : {std::pair{"Rule Description", description_}, std::pair{"Key Text", keyText_}}) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        label->setBuddy(edit);
        layout->addWidget(label);
        layout->addWidget(edit);
    }
    layout->addWidget(places);
    layout->addStretch(1);

    // The boxes are connected to clicked, which setChecked does not emit. With toggled, ticking
    // All would untick Body, that would run PlaceClicked, and All would be unticked again.
    connect(all_, &QCheckBox::clicked, this, &TRuleDlg2::AllClicked);
    for (QCheckBox* place : {body_, to_, from_, other_, subject_})
        connect(place, &QCheckBox::clicked, this, &TRuleDlg2::PlaceClicked);
    connect(otherNames_, &QLineEdit::textChanged, this, &TRuleDlg2::OtherNamesChanged);
    connect(description_, &QLineEdit::textChanged, this, &TRuleDlg2::DescriptionChanged);
}

void TRuleDlg2::ShowRule(TMessClassification* rule)
{
    // The pointer must be null before the edits are cleared: clear() emits textChanged, and
    // DescriptionChanged would give the previous rule an empty name.
    rule_ = nullptr;
    for (QLineEdit* edit : {description_, keyText_, otherNames_})
        edit->clear();
    for (QCheckBox* box : {all_, body_, subject_, from_, to_, other_})
        box->setChecked(false);
    if (rule == nullptr)
        return;
    // Set before the description is filled, so a name that is not empty passes through
    // DescriptionChanged, which sets it again and emits RuleRenamed.
    rule_ = rule;
    TMessRule& condition = rule->condition;
    description_->setText(ToQ(rule->GetName()));
    keyText_->setText(ToQ(condition.text));
    // A rule that looks everywhere ticks All alone; the place boxes and the field names stay
    // empty.
    if (condition.IsAll()) {
        all_->setChecked(true);
        return;
    }
    body_->setChecked(condition.IsBody());
    subject_->setChecked(condition.HasSubject());
    to_->setChecked(condition.HasTo());
    from_->setChecked(condition.HasFrom());
    // This changes the rule itself, since condition is a reference. The three names have boxes of
    // their own, read just above, and what remains goes into the edit: To, Cc and X-List tick To
    // and show "Cc X-List". Until StoreRule adds the names back the rule is incomplete, so a shown
    // rule must be stored before it is used or saved.
    for (std::string_view name : {"To", "From", "Subject"})
        condition.RemoveFieldName(name);
    if (!condition.fieldNames.empty()) {
        otherNames_->setText(ToQ(Join(condition.fieldNames, " ")));
        other_->setChecked(true);
    }
}

bool TRuleDlg2::StoreRule()
{
    if (rule_ == nullptr)
        return false;
    TMessRule& condition = rule_->condition;
    // Old flags and field names must go first, as the names below are added one by one. With All
    // ticked the method returns early, so such a rule relies on the flags that Clear leaves.
    condition.Clear();
    condition.text = FromQ(keyText_->text());
    if (all_->isChecked())
        return true;
    condition.flags = 0;
    if (body_->isChecked())
        condition.flags = RuleBody;
    // Ticking Body and From gives RuleBody | RuleFields with the field name From; with no box
    // ticked at all the flags stay 0.
    for (const auto& [box, name] : {std::pair{subject_, "Subject"}, std::pair{from_, "From"}, std::pair{to_, "To"}}) {
        if (box->isChecked()) {
            condition.flags |= RuleFields;
            condition.AddFieldName(name);
        }
    }
    if (other_->isChecked()) {
        condition.flags |= RuleFields;
        condition.SetFieldNames(FromQ(otherNames_->text()));
    }
    return true;
}

bool TRuleDlg2::Apply()
{
    // The result is dropped on purpose of the page's contract: having no rule to store does not
    // make Apply fail.
    StoreRule();
    return true;
}

// Runs after either change of the box, so unticking All leaves no place ticked. The text of the
// other field names remains, but StoreRule reads it only while its box is ticked.
void TRuleDlg2::AllClicked()
{
    for (QCheckBox* place : {body_, to_, from_, other_, subject_})
        place->setChecked(false);
}

void TRuleDlg2::PlaceClicked()
{
    all_->setChecked(false);
}

// Typing the first name ticks the box and emptying the edit unticks it. The signal also comes from
// setText and clear, so ShowRule passes through here too.
void TRuleDlg2::OtherNamesChanged(const QString& text)
{
    other_->setChecked(!text.isEmpty());
    if (!text.isEmpty())
        all_->setChecked(false);
}

// The name is written on each change so that the manager's list can follow the typing; StoreRule
// does not touch it. The null test ignores the clearing done by ShowRule.
void TRuleDlg2::DescriptionChanged(const QString& text)
{
    if (rule_ == nullptr)
        return;
    rule_->SetName(FromQ(text));
    Q_EMIT RuleRenamed();
}

// The action pages.

TRuleActionPage::TRuleActionPage(QWidget* parent) : TPropertyPageImp(parent), choosers_(DefaultRuleChoosers()) {}

bool TRuleActionPage::Apply()
{
    StoreRule();
    return true;
}

TRuleActionHighDlg::TRuleActionHighDlg(QWidget* parent)
    : TRuleActionPage(parent),
      highlight_(MakeControl<QRadioButton>(this, "&Highlight", Highlight)),
      prefix_(MakeControl<QRadioButton>(this, "&Prefix", Prefix)),
      chooseColour_(MakeDialogButton(this, "&With", ChooseColour)),
      sample_(new QLabel(QStringLiteral("Sample"), this)),
      prefixText_(MakeEdit(this, PrefixText))
{
    // The two are exclusive by their handlers, so that a rule may have neither.
    auto* group = new QButtonGroup(this);
    // Sibling radio buttons exclude each other by default, and Qt refuses to untick the checked
    // one of an exclusive set. In a group that is not exclusive ShowRule can untick both.
    group->setExclusive(false);
    group->addButton(highlight_);
    group->addButton(prefix_);
    SetControlId(*sample_, Sample);
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setFrameShape(QFrame::StyledPanel);
    sample_->setMinimumWidth(sample_->fontMetrics().horizontalAdvance(QStringLiteral("Sample")) * 3);

    auto* grid = new QGridLayout(this);
    grid->addWidget(highlight_, 0, 0);
    grid->addWidget(chooseColour_, 0, 1);
    grid->addWidget(sample_, 0, 2);
    grid->addWidget(prefix_, 1, 0);
    grid->addWidget(prefixText_, 1, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);

    connect(highlight_, &QRadioButton::clicked, this, [this] {
        // Without exclusivity, a click on a ticked radio button unticks it. Ticking it again here
        // means that clicks can switch between the two but not clear both.
        highlight_->setChecked(true);
        prefix_->setChecked(false);
        UpdateControls();
    });
    connect(prefix_, &QRadioButton::clicked, this, [this] {
        prefix_->setChecked(true);
        highlight_->setChecked(false);
        UpdateControls();
    });
    connect(chooseColour_, &QPushButton::clicked, this, &TRuleActionHighDlg::CmChooseColour);
    UpdateControls();
}

void TRuleActionHighDlg::ShowRule(TMessClassification* rule)
{
    rule_ = rule;
    // The colour is taken even when the rule does not highlight, so StoreRule writes the same
    // value back and the picker starts from it.
    colour_ = rule ? rule->action.colour : 0;
    prefixText_->clear();
    highlight_->setChecked(false);
    prefix_->setChecked(false);
    if (rule != nullptr) {
        if (rule->action.Has(ActHighlight))
            highlight_->setChecked(true);
        if (rule->action.Has(ActPrefix)) {
            prefix_->setChecked(true);
            prefixText_->setText(ToQ(rule->action.prefix));
        }
    }
    UpdateControls();
}

bool TRuleActionHighDlg::StoreRule()
{
    if (rule_ == nullptr)
        return false;
    TMessAction& action = rule_->action;
    // The flags are rebuilt from the two buttons, and the cabinet and template are emptied along
    // with them, so a rule stored here keeps no such mail action. Highlight is tested first and
    // wins should both be ticked.
    action.flags = 0;
    action.cabinetCode.clear();
    action.replyTemplate.clear();
    if (highlight_->isChecked())
        action.flags = ActHighlight;
    else if (prefix_->isChecked())
        action.flags = ActPrefix;
    action.colour = colour_;
    // Of 40 characters typed the rule keeps the first 31; the edit itself accepts more.
    action.prefix = FromQ(LeftCharacters(prefixText_->text(), kPrefixLength));
    return true;
}

void TRuleActionHighDlg::CmChooseColour()
{
    if (!highlight_->isChecked())
        return;
    // The choice stays in colour_ and reaches the rule only with StoreRule; after Cancel the old
    // colour stands.
    if (const std::optional<QColor> chosen = choosers_.colour(this, ToQColor(colour_)))
        colour_ = FromQColor(*chosen);
    PaintSample();
}

void TRuleActionHighDlg::UpdateControls()
{
    chooseColour_->setEnabled(highlight_->isChecked());
    prefixText_->setEnabled(prefix_->isChecked());
    sample_->setEnabled(highlight_->isChecked());
    // Painting comes last because it reads the enabled state set above.
    PaintSample();
}

void TRuleActionHighDlg::PaintSample()
{
    // Starting from the page's own palette removes the colour of an earlier rule when nothing is
    // to be highlighted.
    QPalette palette = this->palette();
    if (sample_->isEnabled() && highlight_->isChecked()) {
        const QColor colour = ToQColor(colour_);
        palette.setColor(QPalette::Window, colour);
        // The exclusive or inverts each channel to set the text off from its background: red,
        // 0x0000FF, gets 0xFFFF00, which is cyan in this byte order.
        palette.setColor(QPalette::WindowText, ToQColor(colour_ ^ 0xFFFFFF));
        sample_->setAutoFillBackground(true);
    } else {
        sample_->setAutoFillBackground(false);
    }
    sample_->setPalette(palette);
}

TRuleActionMailDlg::TRuleActionMailDlg(QWidget* parent)
    : TRuleActionPage(parent),
      file_(MakeCheck("&File", File)),
      fileTo_(MakeDialogButton(this, "F&ile To", FileTo)),
      cabinetName_(MakeStatic(this, CabinetName)),
      print_(MakeCheck("&Print", Print)),
      markRead_(MakeCheck("&Mark Read", MarkRead)),
      run_(MakeCheck("&Run", Run)),
      command_(MakeEdit(this, Command)),
      delete_(MakeCheck("&Delete", Delete)),
      forward_(MakeCheck("F&orward", Forward)),
      forwardTo_(MakeDialogButton(this, "&To", ForwardTo)),
      forwardEntries_(MakeStatic(this, ForwardEntries)),
      forwardAddresses_(MakeEdit(this, ForwardAddresses)),
      reply_(MakeCheck("R&eply With", Reply)),
      replyWith_(MakeDialogButton(this, "&With", ReplyWith)),
      templateName_(MakeStatic(this, TemplateName)),
      mailingLists_(new QGroupBox(QStringLiteral("Mailing Lists"), this)),
      subscribe_(MakeControl<QCheckBox>(mailingLists_, "Subscribe", Subscribe)),
      unsubscribe_(MakeControl<QCheckBox>(mailingLists_, "Unsubscribe", Unsubscribe)),
      chooseGroup_(MakeDialogButton(mailingLists_, "To", ChooseGroup)),
      groupName_(MakeStatic(mailingLists_, GroupName)),
      senderFields_(MakeEdit(mailingLists_, SenderFields))
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    grid->addWidget(file_, row, 0);
    grid->addWidget(fileTo_, row, 1);
    grid->addWidget(cabinetName_, row++, 2);
    grid->addWidget(forward_, row, 0);
    grid->addWidget(forwardTo_, row, 1);
    grid->addWidget(forwardEntries_, row++, 2);
    grid->addWidget(forwardAddresses_, row++, 1, 1, 2);
    grid->addWidget(reply_, row, 0);
    grid->addWidget(replyWith_, row, 1);
    grid->addWidget(templateName_, row++, 2);
    grid->addWidget(run_, row, 0);
    grid->addWidget(command_, row++, 1, 1, 2);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* box : {print_, markRead_, delete_})
        checks->addWidget(box);
    checks->addStretch(1);
    grid->addLayout(checks, row++, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    // The controls fill rows 0 to 5, so row is 6 here: an empty row that takes the spare height,
    // with the mailing-list box below it in row 7.
    grid->setRowStretch(row, 1);
    forwardAddresses_->setToolTip(QStringLiteral("Addresses to forward to, besides those picked"));
    command_->setToolTip(QStringLiteral("The program to run, with its arguments"));

    // Nothing offers the mailing-list actions; a rule that has one keeps it.
    auto* lists = new QGridLayout(mailingLists_);
    lists->addWidget(subscribe_, 0, 0);
    lists->addWidget(unsubscribe_, 1, 0);
    lists->addWidget(chooseGroup_, 0, 1);
    lists->addWidget(groupName_, 0, 2);
    lists->addWidget(new QLabel(QStringLiteral("Using"), mailingLists_), 1, 1);
    lists->addWidget(senderFields_, 1, 2);
    // Disabling the box keeps its children disabled even when UpdateControls enables them one by
    // one.
    mailingLists_->setEnabled(false);
    mailingLists_->hide();
    grid->addWidget(mailingLists_, row + 1, 0, 1, 3);

    // Connected to toggled so that ticks set by ShowRule also refresh the controls. UpdateControls
    // changes no tick, so this cannot loop.
    for (QCheckBox* box : {file_, forward_, reply_, run_})
        connect(box, &QCheckBox::toggled, this, &TRuleActionMailDlg::UpdateControls);
    connect(fileTo_, &QPushButton::clicked, this, &TRuleActionMailDlg::CmFileTo);
    connect(forwardTo_, &QPushButton::clicked, this, &TRuleActionMailDlg::CmForwardTo);
    connect(replyWith_, &QPushButton::clicked, this, &TRuleActionMailDlg::CmReplyWith);
    connect(chooseGroup_, &QPushButton::clicked, this, &TRuleActionMailDlg::CmChooseGroup);
    connect(subscribe_, &QCheckBox::clicked, this, [this] { SubscriptionClicked(*subscribe_, *unsubscribe_); });
    connect(unsubscribe_, &QCheckBox::clicked, this, [this] { SubscriptionClicked(*unsubscribe_, *subscribe_); });
    UpdateControls();
}

QCheckBox* TRuleActionMailDlg::MakeCheck(const char* text, int id)
{
    return MakeControl<QCheckBox>(this, text, id);
}

void TRuleActionMailDlg::ShowRule(TMessClassification* rule)
{
    rule_ = rule;
    for (QCheckBox* box : {file_, forward_, print_, markRead_, run_, delete_, reply_, subscribe_, unsubscribe_})
        box->setChecked(false);
    for (QLineEdit* edit : {forwardAddresses_, command_, senderFields_})
        edit->clear();
    for (TStaticBox* label : {cabinetName_, templateName_, forwardEntries_, groupName_})
        label->clear();
    if (rule != nullptr) {
        TMessAction& action = rule->action;
        if (action.Has(ActFile)) {
            file_->setChecked(true);
            ShowCabinet();
        }
        if (action.Has(ActReply)) {
            reply_->setChecked(true);
            TMessTemplate reply;
            // When the template cannot be read its label stays blank, but the rule keeps the file
            // name.
            if (reply.ReadFile(action.replyTemplate))
                templateName_->SetText(reply.GetDescription());
        }
        if (action.Has(ActForward)) {
            forward_->setChecked(true);
            forwardAddresses_->setText(ToQ(action.forwardTo));
            ShowForwardEntries();
        }
        if (action.Has(ActRun)) {
            run_->setChecked(true);
            command_->setText(ToQ(action.command));
        }
        delete_->setChecked(action.Has(ActDelete));
        print_->setChecked(action.Has(ActPrint));
        markRead_->setChecked(action.Has(ActMarkRead));
        if (action.Has(ActSubscribe))
            subscribe_->setChecked(true);
        else if (action.Has(ActUnsubscribe))
            unsubscribe_->setChecked(true);
        // The group and the sender fields are shown whatever the flags say. StoreRule always
        // writes the sender fields back, so leaving the edit empty here would erase them from the
        // rule.
        ShowGroup();
        senderFields_->setText(ToQ(action.senderFields));
    }
    UpdateControls();
}

bool TRuleActionMailDlg::StoreRule()
{
    if (rule_ == nullptr)
        return false;
    TMessAction& action = rule_->action;
    // The flags are built afresh, so File and Mark Read ticked give ActFile | ActMarkRead and
    // nothing else. The forwarding text and the command are written only while their box is
    // ticked; otherwise the rule keeps the old ones.
    int16_t flags = 0;
    if (file_->isChecked())
        flags |= ActFile;
    if (forward_->isChecked()) {
        flags |= ActForward;
        action.forwardTo = FromQ(forwardAddresses_->text());
    }
    if (reply_->isChecked())
        flags |= ActReply;
    if (run_->isChecked()) {
        flags |= ActRun;
        action.command = FromQ(command_->text());
    }
    if (delete_->isChecked())
        flags |= ActDelete;
    if (print_->isChecked())
        flags |= ActPrint;
    if (markRead_->isChecked())
        flags |= ActMarkRead;
    if (subscribe_->isChecked())
        flags |= ActSubscribe;
    else if (unsubscribe_->isChecked())
        flags |= ActUnsubscribe;
    // The cabinet code, template, picked entries and group are not written here, because the
    // button handlers have already put them into the rule.
    action.flags = flags;
    action.senderFields = Trim(FromQ(senderFields_->text()));
    return true;
}

/// Shows the name of the rule's cabinet; a code that no cabinet has any longer is dropped.
void TRuleActionMailDlg::ShowCabinet()
{
    // A reference, so the clear below changes the rule. Both callers make sure that rule_ is set
    // and have blanked the label, which therefore stays empty when no cabinet is found.
    std::string& code = rule_->action.cabinetCode;
    TSkein* skein = TSkein::Instance();
    const TFilingCabinet* cabinet = skein ? skein->GetCabinets().FindByCode(code) : nullptr;
    if (cabinet != nullptr)
        cabinetName_->SetText(Trim(cabinet->GetName()));
    else
        code.clear();
}

// Shows the entries picked from the address book as addresses, apart from the typed ones in the
// edit. The label is blank while the address table is not open.
void TRuleActionMailDlg::ShowForwardEntries()
{
    std::string addresses;
    TAddressTables tables = GlobalAddressTables();
    if (tables.addr.IsOpen())
        ResolveRecipientList(tables, rule_->action.forwardToEntries, addresses, false);
    forwardEntries_->SetText(addresses);
}

void TRuleActionMailDlg::ShowGroup()
{
    groupName_->clear();
    const std::string& groupId = rule_->action.groupId;
    TAddressTables tables = GlobalAddressTables();
    // The order matters: the seek runs only with an ID and an open table. A group that is not
    // found leaves the label blank, but its ID stays in the rule.
    if (groupId.empty() || !tables.addr.IsOpen() || tables.addr.SeekInTag(groupId, addr::kTagId) != 0)
        return;
    groupName_->SetText(Trim(tables.addr.FieldByName(addr::kRealName).GetText()));
}

void TRuleActionMailDlg::CmFileTo()
{
    if (rule_ == nullptr || !file_->isChecked())
        return;
    cabinetName_->clear();
    // A blank answer keeps the present cabinet, and ShowCabinet then restores the label cleared
    // above.
    const std::string answer(TrimRight(choosers_.cabinet("File to Cabinet ?")));
    if (!answer.empty() && answer != rule_->action.cabinetCode)
        rule_->action.cabinetCode = answer;
    ShowCabinet();
}

void TRuleActionMailDlg::CmForwardTo()
{
    if (rule_ == nullptr || !forward_->isChecked())
        return;
    TMessAction& action = rule_->action;
    // The field carries both kinds of recipient into the address book, typed text and picked
    // entries. On Cancel neither is changed. On OK the entries go into the rule at once, while the
    // text returns to the edit and waits for StoreRule.
    TQuilMessAddress field;
    field.SetLiteral(FromQ(forwardAddresses_->text()));
    field.SetEntries(action.forwardToEntries);
    if (!choosers_.recipients("Forward To", field))
        return;
    action.forwardToEntries = field.GetEntries();
    ShowForwardEntries();
    forwardAddresses_->setText(ToQ(field.GetLiteral()));
}

void TRuleActionMailDlg::CmReplyWith()
{
    if (rule_ == nullptr || !reply_->isChecked())
        return;
    const std::string fileName = choosers_.replyTemplate(this);
    TMessTemplate reply;
    // Only a template that can be read is taken; otherwise the earlier one and its description
    // stay.
    if (fileName.empty() || !reply.ReadFile(fileName))
        return;
    templateName_->SetText(reply.GetDescription());
    rule_->action.replyTemplate = fileName;
}

void TRuleActionMailDlg::CmChooseGroup()
{
    TSkein* skein = TSkein::Instance();
    if (rule_ == nullptr || skein == nullptr)
        return;
    const TGroupChoice groups = CollectGroups(skein->GetAddressTable());
    const int chosen = choosers_.name("Select Address Group", groups.names);
    groupName_->clear();
    // An answer outside the list, such as -1, removes the group from the rule, whereas a blank
    // answer in CmFileTo keeps the cabinet.
    if (chosen < 0 || chosen >= static_cast<int>(groups.ids.size())) {
        rule_->action.groupId.clear();
        return;
    }
    rule_->action.groupId = groups.ids[static_cast<size_t>(chosen)];
    groupName_->SetText(groups.names[static_cast<size_t>(chosen)]);
}

// At most one of the two stays ticked, and both may be off. setChecked does not emit clicked, so
// the other box's handler is not run.
void TRuleActionMailDlg::SubscriptionClicked(QCheckBox& clicked, QCheckBox& other)
{
    if (clicked.isChecked())
        other.setChecked(false);
    UpdateControls();
}

// Disabling an edit does not empty it, so its text is back in use when the box is ticked again.
// ShowRule calls this at its end because the subscription boxes do not trigger it when they are
// set by code.
void TRuleActionMailDlg::UpdateControls()
{
    fileTo_->setEnabled(file_->isChecked());
    forwardTo_->setEnabled(forward_->isChecked());
    forwardAddresses_->setEnabled(forward_->isChecked());
    command_->setEnabled(run_->isChecked());
    replyWith_->setEnabled(reply_->isChecked());
    const bool listAction = subscribe_->isChecked() || unsubscribe_->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{senderFields_, groupName_, chooseGroup_})
        control->setEnabled(listAction);
}

} // namespace quillet
