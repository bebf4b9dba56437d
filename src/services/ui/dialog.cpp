#include "services/ui/dialog.h"

#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "services/ui/control_id.h"
#include "services/ui/help.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace quillet {
namespace {

/// How often a shown dialog asks its enablers.
constexpr int kIdleMilliseconds = 150;

bool IsEmpty(const QWidget& control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control))
        return edit->text().trimmed().isEmpty();
    if (const auto* combo = qobject_cast<const QComboBox*>(&control))
        return combo->currentText().trimmed().isEmpty();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&control))
        return plain->toPlainText().trimmed().isEmpty();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(&control))
        return !view->model() || view->model()->rowCount() == 0;
    return false;
}

} // namespace

void TMixInEnableDialog::AddRequiredField(int controlId, std::string_view message)
{
    std::erase_if(required_, [controlId](const TRequired& field) { return field.controlId == controlId; });
    required_.push_back({controlId, std::string(message)});
}

void TMixInEnableDialog::AddResizeRule(QWidget& control, int anchors)
{
    if (qobject_cast<QAbstractButton*>(&control))
        return; // buttons keep their size and follow the layout
    QSizePolicy policy = control.sizePolicy();
    if (anchors & kGrowWidth)
        policy.setHorizontalPolicy(QSizePolicy::Expanding);
    if (anchors & kGrowHeight)
        policy.setVerticalPolicy(QSizePolicy::Expanding);
    control.setSizePolicy(policy);
}

void TMixInEnableDialog::SetControlHelpText(QWidget& control, std::string_view text)
{
    control.setToolTip(ToQ(text));
    control.setStatusTip(ToQ(text));
}

bool TMixInEnableDialog::CheckRequiredFields()
{
    for (const TRequired& field : required_) {
        QWidget* control = FindControl(dialog_, field.controlId);
        if (!control || !control->isEnabled() || !IsEmpty(*control))
            continue;
        ShowWarning(field.message, FromQ(dialog_.windowTitle()));
        control->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TMixInEnableDialog::UpdateUnavailableTexts()
{
    // An enabled control shows its help text again.
    for (const TRequired& field : required_) {
        if (QWidget* control = FindControl(dialog_, field.controlId))
            control->setToolTip(control->isEnabled() ? control->statusTip() : ToQ(field.message));
    }
}

TDialog::TDialog(QWidget* parent, std::string_view caption)
    : QDialog(parent), TMixInEnableDialog(static_cast<QWidget&>(*this)), idle_(new QTimer(this))
{
    SetCaption(caption);
    idle_->setInterval(kIdleMilliseconds);
    connect(idle_, &QTimer::timeout, this, &TDialog::UpdateControls);
}

void TDialog::SetCaption(std::string_view caption)
{
    setWindowTitle(ToQ(caption));
}

QDialogButtonBox* TDialog::MakeButtonBox(QDialogButtonBox::StandardButtons buttons)
{
    auto* box = new QDialogButtonBox(buttons, this);
    const std::pair<QDialogButtonBox::StandardButton, int> ids[] = {
        {QDialogButtonBox::Ok, IdOk}, {QDialogButtonBox::Cancel, IdCancel}, {QDialogButtonBox::Yes, IdYes},
        {QDialogButtonBox::No, IdNo}, {QDialogButtonBox::Help, IdHelp},     {QDialogButtonBox::Close, IdCancel},
    };
    for (const auto& [kind, id] : ids) {
        if (QPushButton* button = box->button(kind))
            SetControlId(*button, id);
    }
    connect(box, &QDialogButtonBox::accepted, this, &TDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TDialog::reject);
    connect(box, &QDialogButtonBox::helpRequested, this, &TDialog::ShowHelp);
    return box;
}

void TDialog::EnableIf(int controlId, std::function<bool()> enabler)
{
    enablers_.emplace_back(controlId, std::move(enabler));
}

void TDialog::TransferData(TransferDirection direction)
{
    (transferPointer_ ? *transferPointer_ : transfer_).Transfer(*this, direction);
}

bool TDialog::IsOkAvailable() const
{
    const auto* ok = FindControlAs<QAbstractButton>(*this, IdOk);
    return !ok || ok->isEnabled();
}

void TDialog::accept()
{
    if (!IsOkAvailable())
        return;
    if (!CheckRequiredFields())
        return;
    TransferData(TransferDirection::Get);
    QDialog::accept();
}

void TDialog::showEvent(QShowEvent* event)
{
    if (!std::exchange(setUp_, true)) {
        SetupWindow();
        TransferData(TransferDirection::Set);
    }
    UpdateControls();
    idle_->start();
    QDialog::showEvent(event);
}

void TDialog::hideEvent(QHideEvent* event)
{
    idle_->stop();
    QDialog::hideEvent(event);
}

void TDialog::UpdateControls()
{
    for (const auto& [id, enabler] : enablers_) {
        if (QWidget* control = FindControl(*this, id))
            control->setEnabled(enabler());
    }
    if (auto* help = FindControlAs<QAbstractButton>(*this, IdHelp))
        help->setEnabled(helpTopic_ != 0 && HasHelp());
    UpdateUnavailableTexts();
}

void TDialog::ShowHelp()
{
    ShowHelpTopic(this, helpTopic_);
}

void LayOutListWithButtons(QWidget& dialog, QWidget* list, std::initializer_list<QWidget*> buttons, QWidget* buttonBox)
{
    auto* column = new QVBoxLayout;
    for (QWidget* button : buttons)
        column->addWidget(button);
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(list, 1);
    row->addLayout(column);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(row, 1);
    layout->addWidget(buttonBox);
}

} // namespace quillet
