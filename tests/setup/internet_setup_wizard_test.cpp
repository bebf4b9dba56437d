/*
 * Drives the account wizard with simulated keys and clicks and checks what reaches the caller's
 * struct. Execute blocks while the wizard is open, so each test hands WhenModal the steps first
 * and calls Execute afterwards. Finishing yields true and the typed values; cancelling yields
 * false and leaves the struct as it was.
 */
#include "setup/internet_setup_wizard.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWizard>

#include <gmock/gmock.h>

namespace quillet {
namespace {

void Type(QWizard& wizard, const char* name, const char* text)
{
    // The name has to be that of a line edit in the wizard, since findChild gives null for an
    // unknown one. Deleting the selection first makes the text replace a preset value instead of
    // joining it.
    auto* edit = wizard.findChild<QLineEdit*>(QString::fromLatin1(name));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

void Press(QWizard& wizard, QWizard::WizardButton which)
{
    QTest::mouseClick(wizard.button(which), Qt::LeftButton);
}

TEST(InternetSetupWizardTest, TakesTheAccountPageByPage)
{
    TInternetSetupWizard data;
    data.userName = "Ada";
    WhenModal([](QWidget& window) {
        auto& wizard = dynamic_cast<QWizard&>(window);
        Snapshot(wizard, "setup-wizard-0");
        // Without an address the wizard cannot go on.
        EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
        Type(wizard, "emailAddress", "ada@example.org");
        Type(wizard, "replyTo", "replies@example.org");
        Press(wizard, QWizard::NextButton);
        Snapshot(wizard, "setup-wizard-1");
        auto* host = wizard.findChild<QLineEdit*>(QStringLiteral("receiveHost"));
        EXPECT_THAT(host->toolTip().toStdString(), ::testing::HasSubstr("995"));
        EXPECT_EQ(wizard.findChild<QLineEdit*>(QStringLiteral("password"))->echoMode(), QLineEdit::Password);
        // The blanks are deliberate: the host must come back trimmed as "pop.example.org:995",
        // while the password keeps its blanks, which could belong to it.
        Type(wizard, "receiveHost", " pop.example.org:995 ");
        Type(wizard, "login", "ada");
        Type(wizard, "password", " s3cret ");
        Press(wizard, QWizard::NextButton);
        Snapshot(wizard, "setup-wizard-2");
        EXPECT_THAT(wizard.findChild<QLineEdit*>(QStringLiteral("sendHost"))->toolTip().toStdString(),
                    ::testing::HasSubstr("STARTTLS"));
        Type(wizard, "sendHost", "smtp.example.org:587");
        Press(wizard, QWizard::FinishButton);
    });
    ASSERT_TRUE(TInternetSetupWizard::Execute(data, nullptr));
    EXPECT_EQ(data.userName, "Ada");
    EXPECT_EQ(data.emailAddress, "ada@example.org");
    EXPECT_EQ(data.replyTo, "replies@example.org");
    EXPECT_EQ(data.receiveHost, "pop.example.org:995");
    EXPECT_EQ(data.login, "ada");
    EXPECT_EQ(data.password, " s3cret ");
    EXPECT_EQ(data.sendHost, "smtp.example.org:587");
    EXPECT_FALSE(data.receivesOverSmtp);
    EXPECT_FALSE(data.rpa);
}

TEST(InternetSetupWizardTest, CancelKeepsTheAccountAsItWas)
{
    TInternetSetupWizard data;
    data.emailAddress = "ada@example.org";
    data.receiveHost = "pop.example.org";
    WhenModal([](QWidget& window) {
        auto& wizard = dynamic_cast<QWizard&>(window);
        // The stored address already fills the first page, so Next works here without typing.
        Press(wizard, QWizard::NextButton);
        Type(wizard, "receiveHost", "elsewhere.example.org");
        Press(wizard, QWizard::CancelButton);
    });
    EXPECT_FALSE(TInternetSetupWizard::Execute(data, nullptr));
    // The host typed on the second page must not leak into the struct, even though that page was
    // edited before Cancel.
    EXPECT_EQ(data.receiveHost, "pop.example.org");
}

} // namespace
} // namespace quillet
