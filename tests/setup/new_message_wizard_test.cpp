/*
 * Walks the new-message wizard from recipient to signature and checks the data it gives back. The
 * steps run inside a WhenModal handler, which must be registered before RunNewMessageWizard
 * because that call blocks until the wizard closes. The address book is replaced by a callback in
 * the data, so the recipient page can be tested without one.
 */
#include "setup/new_message_wizard.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWizard>

#include <gmock/gmock.h>

namespace quillet {
namespace {

template <class Control>
Control& Find(QWidget& window, const char* name)
{
    // The result is dereferenced at once, so the name and the control type must both match a child
    // of the window.
    return *window.findChild<Control*>(QString::fromLatin1(name));
}

void Next(QWizard& wizard, QWizard::WizardButton which = QWizard::NextButton)
{
    QTest::mouseClick(wizard.button(which), Qt::LeftButton);
}

TEST(NewMessageWizardTest, GivesBackWhatTheUserTypedOnEachPage)
{
    TNewMailWizard data;
    data.sendNow = true;
    std::string offered;
    // Plays the address book: it notes the entries it was offered ("3"), then replaces them with
    // "7" and returns an address wrapped in blanks, which the wizard has to trim.
    data.chooseAddress = [&](std::string& entries, std::string& addresses) {
        offered = entries;
        entries = "7";
        addresses = "  Ada Lovelace <ada@example.org>  ";
        return true;
    };
    data.toEntries = "3";
    WhenModal([](QWidget& window) {
        auto& wizard = dynamic_cast<QWizard&>(window);
        EXPECT_EQ(wizard.windowTitle(), QStringLiteral("New Message Navigator"));
        // The recipient page will not go on while it has no address.
        EXPECT_FALSE(wizard.button(QWizard::NextButton)->isEnabled());
        // The callback runs within this click, so the field can be read on the following line.
        QTest::mouseClick(&Find<QPushButton>(wizard, "chooseTo"), Qt::LeftButton);
        EXPECT_EQ(Find<QLineEdit>(wizard, "to").text(), QStringLiteral("Ada Lovelace <ada@example.org>"));
        Next(wizard);
        QTest::keyClicks(&Find<QLineEdit>(wizard, "subject"), "Engines");
        Next(wizard);
        QTest::keyClicks(&Find<QPlainTextEdit>(wizard, "body"), "Dear Charles");
        Snapshot(wizard, "new-message-body");
        Next(wizard);
        auto& signature = Find<QComboBox>(wizard, "signature");
        EXPECT_EQ(signature.currentIndex(), TNewMailWizard::kFirstSignature);
        signature.setCurrentIndex(TNewMailWizard::kSecondSignature);
        EXPECT_TRUE(Find<QCheckBox>(wizard, "sendNow").isChecked());
        // Clicks near the left edge, where the mark is drawn. The centre of a wide check box can
        // lie beyond its text, and Qt ignores a click there.
        QTest::mouseClick(&Find<QCheckBox>(wizard, "sendNow"), Qt::LeftButton, {}, QPoint(4, 8));
        Next(wizard, QWizard::FinishButton);
    });
    ASSERT_TRUE(RunNewMessageWizard(data, nullptr));
    EXPECT_EQ(offered, "3");
    EXPECT_EQ(data.toEntries, "7");
    EXPECT_EQ(data.to, "Ada Lovelace <ada@example.org>");
    EXPECT_EQ(data.subject, "Engines");
    EXPECT_EQ(data.body, "Dear Charles");
    EXPECT_EQ(data.signatureChoice, TNewMailWizard::kSecondSignature);
    EXPECT_FALSE(data.sendNow);
}

TEST(NewMessageWizardTest, CancelLeavesTheDataAsTheyWere)
{
    TNewMailWizard data;
    data.to = "charles@example.org";
    WhenModal([](QWidget& window) {
        auto& wizard = dynamic_cast<QWizard&>(window);
        // Without an address book there is nothing to choose from.
        EXPECT_FALSE(Find<QPushButton>(wizard, "chooseTo").isEnabled());
        // The preset recipient lets the first page go on at once; the subject is then typed and
        // thrown away by Cancel.
        Next(wizard);
        QTest::keyClicks(&Find<QLineEdit>(wizard, "subject"), "Dropped");
        Next(wizard, QWizard::CancelButton);
    });
    EXPECT_FALSE(RunNewMessageWizard(data, nullptr));
    EXPECT_EQ(data.to, "charles@example.org");
    EXPECT_EQ(data.subject, "");
}

} // namespace
} // namespace quillet
