/*
 * Asks a yes-or-no question with a check box that lets the user suppress it later. The constructor
 * builds the controls and makes each button end the dialog with its own id, and
 * RunMessageBoxDialog() executes it and reads the result and the check box. Suppressing the
 * question is left to the caller, who gets the answer in showAgain.
 */
#include "fhtool/ui/message_box_dialog.h"

#include "platform/qt_text.h"
#include "services/ui/control_id.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace quillet {

TMsgBoxTDialog::TMsgBoxTDialog(QWidget* parent, std::string_view text)
    : TDialog(parent, "Quillet Message"),
      messageText_(new QLabel(this)),
      checkBox_(new QCheckBox(QStringLiteral("Do not show this message again"), this))
{
    SetControlId(*messageText_, kMessageText);
    SetControlId(*checkBox_, kDoNotShowAgain);
    messageText_->setWordWrap(true);
    // Plain text keeps markup characters in the message from being read as rich text.
    messageText_->setTextFormat(Qt::PlainText);
    messageText_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    auto* icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(side, side));

    QDialogButtonBox* buttons = MakeButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No);
    buttons->button(QDialogButtonBox::Yes)->setText(QStringLiteral("&Yes"));
    buttons->button(QDialogButtonBox::No)->setText(QStringLiteral("&No"));
    buttons->button(QDialogButtonBox::Yes)->setDefault(true);
    connect(buttons->button(QDialogButtonBox::Yes), &QPushButton::clicked, this, [this] { done(IdYes); });
    connect(buttons->button(QDialogButtonBox::No), &QPushButton::clicked, this, [this] { done(IdNo); });
    // Yes and No also make the button box emit accepted and rejected; cutting these signals off
    // from the dialog leaves done() with IdYes or IdNo as the only result of a click.
    disconnect(buttons, &QDialogButtonBox::rejected, this, nullptr);
    disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(messageText_, 0, 1);
    layout->addWidget(checkBox_, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    GetTransferArray().Add(kMessageText).SetString(text);
    GetTransferArray().Add(kDoNotShowAgain);
}

int RunMessageBoxDialog(QWidget* parent, std::string_view caption, std::string_view text, bool& showAgain)
{
    TMsgBoxTDialog dialog(parent, text);
    dialog.SetCaption(caption);
    const int result = dialog.exec();
    // showAgain is set whatever the result, even after IdCancel.
    showAgain = !dialog.GetCheckBox().isChecked();
    return result == IdYes || result == IdNo ? result : IdCancel;
}

} // namespace quillet
