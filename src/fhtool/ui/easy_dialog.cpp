#include "fhtool/ui/easy_dialog.h"

#include "platform/qt_text.h"
#include "platform/text.h"
#include "services/ui/control_id.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <algorithm>

namespace quillet {
namespace {

bool ByControlId(const TEasyDialog::TCtlAction& a, const TEasyDialog::TCtlAction& b)
{
    return a.controlId < b.controlId;
}

void SetCheckState(QWidget& control, int state)
{
    if (auto* check = qobject_cast<QCheckBox*>(&control); check && check->isTristate())
        check->setCheckState(static_cast<Qt::CheckState>(std::clamp(state, 0, 2)));
    else if (auto* button = qobject_cast<QAbstractButton*>(&control))
        button->setChecked(state != 0);
}

bool IsChecked(const QWidget& control)
{
    const auto* button = qobject_cast<const QAbstractButton*>(&control);
    return button && button->isChecked();
}

void AddItem(QWidget& control, std::string_view value)
{
    const size_t blank = value.find(' ');
    const bool selected = ParseInt(value.substr(0, blank)) != 0;
    const QString text = ToQ(blank == value.npos ? std::string_view() : value.substr(blank + 1));
    if (auto* list = qobject_cast<QListWidget*>(&control)) {
        list->addItem(text);
        list->item(list->count() - 1)->setSelected(selected);
    } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
        combo->addItem(text);
        if (selected)
            combo->setCurrentIndex(combo->count() - 1);
    }
}

} // namespace

TEasyDialog::TEasyDialog(QWidget* parent, std::string_view caption) : TDialog(parent, caption) {}

void TEasyDialog::RemoveActions(int controlId)
{
    std::erase_if(actions_, [controlId](const TCtlAction& action) { return action.controlId == controlId; });
}

void TEasyDialog::Insert(TCtlAction action)
{
    actions_.insert(std::ranges::upper_bound(actions_, action, ByControlId), std::move(action));
}

void TEasyDialog::SetText(int controlId, std::string_view text)
{
    RemoveActions(controlId);
    Insert({Text, static_cast<uint16_t>(controlId), std::string(text)});
}

void TEasyDialog::SetCheck(int controlId, int state)
{
    RemoveActions(controlId);
    Insert({Check, static_cast<uint16_t>(controlId), Format("%d", state)});
}

void TEasyDialog::AddListItem(int controlId, std::string_view text, bool selected)
{
    Insert({ListItem, static_cast<uint16_t>(controlId), Concat(selected ? "1" : "0", " ", text)});
}

const TEasyDialog::TCtlAction* TEasyDialog::Find(int controlId) const
{
    const TCtlAction probe{Text, static_cast<uint16_t>(controlId), {}};
    const auto found = std::ranges::lower_bound(actions_, probe, ByControlId);
    return found != actions_.end() && found->controlId == probe.controlId ? &*found : nullptr;
}

std::string TEasyDialog::GetText(int controlId) const
{
    const TCtlAction* action = Find(controlId);
    return action ? action->value : std::string();
}

int TEasyDialog::GetCheck(int controlId) const
{
    const TCtlAction* action = Find(controlId);
    return action ? ParseInt(action->value) : 0;
}

void TEasyDialog::TransferData(TransferDirection direction)
{
    if (direction == TransferDirection::Size)
        return;
    for (TCtlAction& action : actions_) {
        QWidget* control = FindControl(*this, action.controlId);
        if (!control)
            continue;
        if (direction == TransferDirection::Set) {
            if (action.action == Text)
                SetDialogItemText(*this, action.controlId, action.value);
            else if (action.action == Check)
                SetCheckState(*control, ParseInt(action.value));
            else if (action.action == ListItem)
                AddItem(*control, action.value);
        } else if (action.action == Text) {
            action.value = GetDialogItemText(*this, action.controlId);
        } else if (action.action == Check) {
            action.value = IsChecked(*control) ? "1" : "0";
        }
    }
}

void SetDialogItemText(QWidget& window, int controlId, std::string_view text)
{
    QWidget* control = FindControl(window, controlId);
    const QString value = ToQ(text);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(value);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->isEditable())
        combo->setEditText(value);
    else if (control)
        control->setWindowTitle(value);
}

std::string GetDialogItemText(const QWidget& window, int controlId)
{
    const QWidget* control = FindControl(window, controlId);
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return FromQ(edit->text());
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return FromQ(plain->toPlainText());
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return FromQ(label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return FromQ(button->text());
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return FromQ(combo->currentText());
    return control ? FromQ(control->windowTitle()) : std::string();
}

} // namespace quillet
