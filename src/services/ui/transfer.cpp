/*
 * Moves values between the controls of a dialog and a list of elements keyed by control id.
 * Transfer walks the elements, finds the control of each and hands the pair to SetControl or
 * GetControl, where the widget's class decides whether the text or the number is used. An element
 * whose control is not found keeps its value, and a control without an element is not touched.
 */
#include "services/ui/transfer.h"

#include "platform/qt_text.h"
#include "services/ui/control_id.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace quillet {
namespace {

// The order of the casts matters. QCheckBox is also a QAbstractButton, so the tri-state case must
// come first; a two-state box fails that condition and falls to the button branch, where any
// number but 0 checks it. For a tri-state box the number is clamped, so 5 becomes 2 and -1 becomes
// 0. The combo variable stays in scope for the next branch, which thus takes the combo boxes that
// are not editable.
void SetControl(QWidget& control, const TfElement& element)
{
    const QString text = ToQ(element.GetText());
    if (auto* edit = qobject_cast<QLineEdit*>(&control))
        edit->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(&control))
        plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(&control))
        rich->setPlainText(text);
    else if (auto* label = qobject_cast<QLabel*>(&control))
        label->setText(text);
    else if (auto* check = qobject_cast<QCheckBox*>(&control); check && check->isTristate())
        check->setCheckState(static_cast<Qt::CheckState>(std::clamp<int>(element.GetCheck(), 0, 2)));
    else if (auto* button = qobject_cast<QAbstractButton*>(&control))
        button->setChecked(element.GetCheck() != 0);
    else if (auto* combo = qobject_cast<QComboBox*>(&control); combo && combo->isEditable())
        combo->setEditText(text);
    else if (combo)
        combo->setCurrentIndex(element.GetCheck());
    else if (auto* list = qobject_cast<QListWidget*>(&control))
        list->setCurrentRow(element.GetCheck());
}

// Keep the branches in step with SetControl, or a value would come back in the member that
// SetControl does not read for that control. Just one of the text and the number is written; the
// other keeps what it had.
void GetControl(const QWidget& control, TfElement& element)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(&control))
        element.SetString(FromQ(edit->text()));
    else if (auto* plain = qobject_cast<const QPlainTextEdit*>(&control))
        element.SetString(FromQ(plain->toPlainText()));
    else if (auto* rich = qobject_cast<const QTextEdit*>(&control))
        element.SetString(FromQ(rich->toPlainText()));
    else if (auto* label = qobject_cast<const QLabel*>(&control))
        element.SetString(FromQ(label->text()));
    else if (auto* check = qobject_cast<const QCheckBox*>(&control); check && check->isTristate())
        element.SetCheck(static_cast<int16_t>(check->checkState()));
    else if (auto* button = qobject_cast<const QAbstractButton*>(&control))
        element.SetCheck(button->isChecked() ? 1 : 0);
    else if (auto* combo = qobject_cast<const QComboBox*>(&control); combo && combo->isEditable())
        element.SetString(FromQ(combo->currentText()));
    else if (combo)
        element.SetCheck(static_cast<int16_t>(combo->currentIndex()));
    else if (auto* list = qobject_cast<const QListWidget*>(&control))
        element.SetCheck(static_cast<int16_t>(list->currentRow()));
}

} // namespace

// Adding an id twice gives the same element with its values intact. The reference points into the
// vector, so a later Add of a new id may invalidate it, and Init does.
TfElement& TTransferArray::Add(int controlId)
{
    if (TfElement* present = Find(controlId))
        return *present;
    return elements_.emplace_back(controlId);
}

TfElement* TTransferArray::Find(int controlId)
{
    // A linear search by id; the pointer returned lasts no longer than a reference from Add.
    const auto found = std::ranges::find(elements_, controlId, &TfElement::GetControlId);
    return found == elements_.end() ? nullptr : &*found;
}

void TTransferArray::Transfer(QWidget& dialog, TransferDirection direction)
{
    if (direction == TransferDirection::Size)
        return;
    for (TfElement& element : elements_) {
        QWidget* control = FindControl(dialog, element.GetControlId());
        if (!control)
            continue;
        if (direction == TransferDirection::Set)
            SetControl(*control, element);
        else
            GetControl(*control, element);
    }
}

TfElement* FindTransferElement(TTransferArray& array, int controlId)
{
    return array.Find(controlId);
}

} // namespace quillet
