/*
 * Asks for the details of a mail account on three wizard pages. Execute fills the controls from
 * the struct, runs the wizard modally and copies the answers back only after it was accepted, so
 * cancelling leaves the struct as it was. The page class builds the rows and hands back the
 * controls, which Execute keeps for reading at the end.
 */
#include "setup/internet_setup_wizard.h"

#include "platform/qt_text.h"
#include "setup/wizard_window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QWizard>
#include <QWizardPage>

namespace quillet {
namespace {

// Counted in QString's 16-bit units, not in bytes: 255 letters "é" fit in a field and come back as
// 510 bytes of UTF-8.
constexpr int kMaxFieldLength = 255;

/// A page of labelled fields that lets the wizard name the ones that must be filled in.
class TSetupPage : public QWizardPage {
public:
    // Building the layout on the page installs it there, so the widgets added in its rows become
    // children of the page and are deleted with it.
    TSetupPage(const QString& title, const QString& subTitle) : form_(new QFormLayout(this))
    {
        setTitle(title);
        setSubTitle(subTitle);
    }

    QLineEdit* AddField(const QString& label, const char* name, const std::string& value, bool required = false)
    {
        auto* edit = new QLineEdit(ToQ(value));
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(kMaxFieldLength);
        form_->addRow(label, edit);
        // The asterisk is QWizard's mark for a mandatory field and does not become part of the
        // field's name.
        if (required)
            registerField(QString::fromLatin1(name) + QLatin1Char('*'), edit);
        return edit;
    }

    QCheckBox* AddCheck(const QString& label, const char* name, bool value)
    {
        auto* box = new QCheckBox(label);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(value);
        form_->addRow(box);
        return box;
    }

    void AddNote(std::string_view text)
    {
        auto* note = new QLabel(ToQ(text));
        note->setWordWrap(true);
        form_->addRow(note);
    }

private:
    QFormLayout* form_;
};

} // namespace

void DescribeHostField(QLineEdit& edit)
{
    edit.setToolTip(ToQ(kHostPortHint));
    // A placeholder shows only while the field is empty and is not part of its text, so the
    // example cannot be read back as a host.
    edit.setPlaceholderText(QStringLiteral("mail.example.org:995"));
}

bool TInternetSetupWizard::Execute(TInternetSetupWizard& data, QWidget* parent)
{
    // The wizard lives on the stack and owns its pages once they are added. The control pointers
    // below therefore hold until this function returns, also after exec is over.
    QWizard wizard(parent);
    SetUpWizardWindow(wizard, "internetSetupWizard", "Internet Setup");

    auto* you = new TSetupPage(QStringLiteral("You"), QStringLiteral("How your mail names you."));
    QLineEdit* userName = you->AddField(QStringLiteral("Your na&me:"), "userName", data.userName);
    QLineEdit* email = you->AddField(QStringLiteral("&E-mail address:"), "emailAddress", data.emailAddress, true);
    QLineEdit* replyTo = you->AddField(QStringLiteral("&Reply to:"), "replyTo", data.replyTo);

    auto* receiving = new TSetupPage(QStringLiteral("Receiving"), QStringLiteral("Where your mail waits for you."));
    QLineEdit* receiveHost = receiving->AddField(QStringLiteral("&Mail server:"), "receiveHost", data.receiveHost);
    DescribeHostField(*receiveHost);
    QCheckBox* overSmtp = receiving->AddCheck(QStringLiteral("Mail is &delivered to me over SMTP"), "receivesOverSmtp",
                                              data.receivesOverSmtp);
    QLineEdit* login = receiving->AddField(QStringLiteral("&Login:"), "login", data.login);
    QLineEdit* password = receiving->AddField(QStringLiteral("&Password:"), "password", data.password);
    // Only the display is masked; text() still gives the characters that were typed.
    password->setEchoMode(QLineEdit::Password);
    QCheckBox* rpa = receiving->AddCheck(QStringLiteral("Log in with &RPA"), "rpa", data.rpa);
    receiving->AddNote(kHostPortHint);

    auto* sending = new TSetupPage(QStringLiteral("Sending"), QStringLiteral("Where your mail leaves from."));
    QLineEdit* sendHost = sending->AddField(QStringLiteral("&Outgoing (SMTP) server:"), "sendHost", data.sendHost);
    DescribeHostField(*sendHost);
    sending->AddNote(kHostPortHint);

    // The pages get rising ids as they are added, so the order of this list is the order in which
    // the user sees them.
    for (QWizardPage* page : std::initializer_list<QWizardPage*>{you, receiving, sending})
        wizard.addPage(page);
    if (wizard.exec() != QDialog::Accepted)
        return false;

    // Blanks around an answer are dropped, so " mail.example.org:995 " is stored as
    // "mail.example.org:995". The port stays in the string; nothing here splits or checks it.
    const auto text = [](const QLineEdit* edit) { return edit->text().trimmed().toStdString(); };
    data.userName = text(userName);
    data.emailAddress = text(email);
    data.replyTo = text(replyTo);
    data.receiveHost = text(receiveHost);
    data.receivesOverSmtp = overSmtp->isChecked();
    data.login = text(login);
    // A password keeps its blanks.
    data.password = password->text().toStdString();
    data.rpa = rpa->isChecked();
    data.sendHost = text(sendHost);
    return true;
}

} // namespace quillet
