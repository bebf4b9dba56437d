/*
 * Leads the user through four pages, from recipient to sending options, and returns the finished
 * message in the struct it was started from. Until the wizard is accepted, the answers live in its
 * controls and in a local copy of the address entries; the function writes to the struct only
 * after that. The address chooser is a callback of the caller, reached through the button beside
 * the recipient field.
 */
#include "setup/new_message_wizard.h"

#include "platform/qt_text.h"
#include "platform/text.h"
#include "setup/wizard_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWizard>
#include <QWizardPage>

#include <algorithm>

namespace quillet {
namespace {

/// A page that lets the wizard name its fields.
class TWizardPage : public QWizardPage {
public:
    using QWizardPage::registerField;
};

// The page has no parent yet; the wizard takes it over in addPage. The derived type is returned
// because registerField is protected in QWizardPage and is called from outside the page below.
TWizardPage* MakePage(const QString& title, const QString& subTitle)
{
    auto* page = new TWizardPage;
    page->setTitle(title);
    page->setSubTitle(subTitle);
    return page;
}

} // namespace

bool RunNewMessageWizard(TNewMailWizard& data, QWidget* parent)
{
    QWizard wizard(parent);
    SetUpWizardWindow(wizard, "newMessageWizard", "New Message Navigator");
    std::string entries = data.toEntries;

    TWizardPage* recipient = MakePage(QStringLiteral("Recipient"), QStringLiteral("Whom is the message for?"));
    auto* to = new QLineEdit(ToQ(data.to));
    to->setObjectName(QStringLiteral("to"));
    to->setMaxLength(255);
    auto* choose = new QPushButton(QStringLiteral("&To:"));
    choose->setObjectName(QStringLiteral("chooseTo"));
    choose->setToolTip(QStringLiteral("Select an address to send to"));
    // Without a callback the button stays disabled, so its handler cannot call an empty
    // std::function, which would throw.
    choose->setEnabled(static_cast<bool>(data.chooseAddress));
    // The captures by reference hold because clicks arrive while exec runs, when the locals of
    // this function are still alive.
    QObject::connect(choose, &QPushButton::clicked, &wizard, [&] {
        // The callback works on copies, so a choice that returns false changes neither the entries
        // nor the recipient field.
        std::string chosen = entries;
        std::string addresses;
        if (!data.chooseAddress(chosen, addresses))
            return;
        entries = chosen;
        to->setText(ToQ(Trim(addresses)));
    });
    auto* toRow = new QHBoxLayout(recipient);
    toRow->addWidget(choose);
    toRow->addWidget(to, 1);
    recipient->registerField(QStringLiteral("to*"), to);
    // The page opens ready for an address to be typed; the address book is a Tab away.
    QWidget::setTabOrder(to, choose);
    // The signal also comes when the user goes back to this page, so the address field gets the
    // focus then too.
    QObject::connect(&wizard, &QWizard::currentIdChanged, to, [&wizard, recipient, to] {
        if (wizard.currentPage() == recipient)
            to->setFocus();
    });

    QWizardPage* subjectPage = MakePage(QStringLiteral("Subject"), QStringLiteral("What is the message about?"));
    auto* subject = new QLineEdit(ToQ(data.subject));
    subject->setObjectName(QStringLiteral("subject"));
    subject->setMaxLength(255);
    auto* subjectForm = new QFormLayout(subjectPage);
    subjectForm->addRow(QStringLiteral("&Subject:"), subject);

    QWizardPage* bodyPage = MakePage(QStringLiteral("Message"), QStringLiteral("Write the message."));
    auto* body = new QPlainTextEdit(ToQ(data.body));
    body->setObjectName(QStringLiteral("body"));
    // Tab moves on to the next control instead of putting a tab character into the message, so the
    // wizard's buttons can be reached from the keyboard.
    body->setTabChangesFocus(true);
    auto* bodyLayout = new QVBoxLayout(bodyPage);
    bodyLayout->addWidget(body);

    QWizardPage* sending = MakePage(QStringLiteral("Sending"), QStringLiteral("How is the message to go?"));
    auto* signature = new QComboBox;
    signature->setObjectName(QStringLiteral("signature"));
    signature->addItems({QStringLiteral("None"), QStringLiteral("Signature 1"), QStringLiteral("Signature 2")});
    // The choice is the index into the three entries above: 0 is "None", 1 and 2 are the
    // signatures. A stored 7 selects 2 and -1 selects 0, so the combo box starts with a valid
    // entry and the index written back stays within 0 to 2.
    signature->setCurrentIndex(std::clamp(data.signatureChoice, 0, 2));
    auto* sendNow = new QCheckBox(QStringLiteral("Send it &now"));
    sendNow->setObjectName(QStringLiteral("sendNow"));
    sendNow->setChecked(data.sendNow);
    auto* sendingForm = new QFormLayout(sending);
    sendingForm->addRow(QStringLiteral("Si&gnature:"), signature);
    sendingForm->addRow(sendNow);

    // The list gives the order of the pages. Its type is spelled out because the recipient page is
    // held by a pointer of the derived class, and a plain braced list of mixed pointer types would
    // not compile.
    for (QWizardPage* page : std::initializer_list<QWizardPage*>{recipient, subjectPage, bodyPage, sending})
        wizard.addPage(page);
    if (wizard.exec() != QDialog::Accepted)
        return false;

    data.to = to->text().toStdString();
    // These are the entries of the last accepted choice, or the ones passed in when no choice was
    // made.
    data.toEntries = entries;
    data.subject = subject->text().toStdString();
    data.body = body->toPlainText().toStdString();
    data.signatureChoice = signature->currentIndex();
    data.sendNow = sendNow->isChecked();
    return true;
}

} // namespace quillet
