/*
 * Runs dialogs modally and checks how values travel between a transfer array and the controls,
 * which are paired by control id: in when the dialog opens, back only when OK is accepted. It also
 * covers required fields, enablers and property pages that can refuse OK. Because exec() blocks,
 * each test hands WhenModal a callback first, and that callback acts as the user until the dialog
 * closes.
 */
#include "services/ui/control_id.h"
#include "services/ui/dialog.h"
#include "services/ui/property_dialog.h"
#include "services/ui/transfer.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"
#include "support/ui/modal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>

namespace quillet {
namespace {

constexpr int kName = 101;
constexpr int kKeep = 102;
constexpr int kList = 103;

/// A dialog with an edit line, a check box and a list.
class TSampleDialog : public TDialog {
public:
    TSampleDialog() : name(new QLineEdit(this)), keep(new QCheckBox("Keep", this)), list(new QListWidget(this))
    {
        SetControlId(*name, kName);
        SetControlId(*keep, kKeep);
        SetControlId(*list, kList);
        list->addItems({"one", "two", "three"});
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(name);
        layout->addWidget(keep);
        layout->addWidget(list);
        layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
        InitTransferPointer();
        // The order of these calls fixes the indexes that a test uses later: 0 is the name, 1 the
        // check box, 2 the list. For a list the check value is the current row, so 2 selects
        // "three".
        GetTransferArray().Add(kName).SetString("Ada   ");
        GetTransferArray().Add(kKeep).SetCheck(1);
        GetTransferArray().Add(kList).SetCheck(2);
    }

    QLineEdit* name;
    QCheckBox* keep;
    QListWidget* list;
};

void PressOk(QWidget& dialog)
{
    QTest::mouseClick(FindControlAs<QPushButton>(dialog, IdOk), Qt::LeftButton);
}

TEST(Transfer, ValuesGoIntoTheControlsAndComeBackAtOkButNotAtCancel)
{
    for (const bool ok : {true, false}) {
        TSampleDialog dialog;
        WhenModal([&](QWidget& shown) {
            EXPECT_EQ(dialog.name->text(), "Ada   ");
            EXPECT_TRUE(dialog.keep->isChecked());
            EXPECT_EQ(dialog.list->currentRow(), 2);
            dialog.name->setText("Grace");
            // Space toggles the check box from on to off, so OK must bring back 0 where Escape
            // leaves the 1 that was set.
            QTest::keyClick(dialog.keep, Qt::Key_Space);
            dialog.list->setCurrentRow(0);
            if (ok)
                PressOk(shown);
            else
                QTest::keyClick(&shown, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.exec(), ok ? QDialog::Accepted : QDialog::Rejected);
        const TTransferArray& values = dialog.GetTransferArray();
        EXPECT_STREQ(FindTransferElement(dialog.GetTransferArray(), kName)->GetString(), ok ? "Grace" : "Ada   ");
        EXPECT_EQ(values.GetElements()[1].GetCheck(), ok ? 0 : 1);
        EXPECT_EQ(values.GetElements()[2].GetCheck(), ok ? 0 : 2);
    }
}

TEST(Transfer, ADialogWorksOnTheArrayOfItsCreatorWhenOneIsSet)
{
    TSampleDialog dialog;
    TTransferArray own;
    own.Add(kName).SetString(nullptr);
    EXPECT_STREQ(own.Find(kName)->GetString(), "") << "a null text is the empty string";
    own.Find(kName)->SetString("Linus");
    EXPECT_EQ(FindTransferElement(own, kKeep), nullptr);
    dialog.SetTransferPointer(&own);
    WhenModal([](QWidget& shown) { PressOk(shown); });
    dialog.exec();
    // The dialog showed the creator's text, while its own array keeps the value set in the
    // constructor.
    EXPECT_EQ(dialog.name->text(), "Linus");
    EXPECT_STREQ(dialog.GetTransferArray().Find(kName)->GetString(), "Ada   ");
}

TEST(Dialog, ARequiredFieldThatIsEmptyKeepsTheDialogOpenWithItsMessage)
{
    TScratchHome home;
    TScriptedPrompter prompter;
    TSampleDialog dialog;
    dialog.GetTransferArray().Find(kName)->SetString("");
    dialog.SetCaption("Address");
    dialog.AddRequiredField(kName, "Must enter Internet Address");
    WhenModal([&](QWidget& shown) {
        // The first press meets the empty field: the message goes to the prompter, the dialog
        // stays, and the focus lands on the name, where the keys then go. The second press is
        // accepted.
        PressOk(shown);
        EXPECT_TRUE(shown.isVisible());
        EXPECT_TRUE(dialog.name->hasFocus());
        QTest::keyClicks(dialog.name, "ada@example.org");
        PressOk(shown);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_THAT(prompter.TakeTexts(), testing::ElementsAre("Must enter Internet Address"));
    EXPECT_EQ(prompter.Prompts().size(), 0u);
}

TEST(Dialog, EnablersDecideWhichControlsCanBeUsed)
{
    TSampleDialog dialog;
    dialog.EnableIf(IdOk, [&] { return !dialog.name->text().isEmpty(); });
    // For a button the required-field text acts as the reason shown while it is disabled; the help
    // text takes its place once the name is filled.
    dialog.AddRequiredField(IdOk, "Must enter Internet Address");
    dialog.GetTransferArray().Find(kName)->SetString("");
    WhenModal([&](QWidget& shown) {
        auto* ok = FindControlAs<QPushButton>(shown, IdOk);
        dialog.SetControlHelpText(*ok, "Finish");
        // The wait gives the dialog time to run its enablers; the empty name set above must have
        // disabled OK before the check.
        QTest::qWait(200);
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(ok->toolTip(), "Must enter Internet Address") << "a disabled control tells why";
        QTest::keyClick(dialog.name, Qt::Key_Return);
        EXPECT_TRUE(shown.isVisible()) << "Enter does not get past a disabled OK";
        QTest::keyClicks(dialog.name, "x");
        QTest::qWait(200);
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_EQ(ok->toolTip(), "Finish");
        QTest::keyClick(dialog.name, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

class TRefusingPage : public TPropertyPageImp {
public:
    // Refuses once and then agrees: the first call compares 1 > 1, the second 2 > 1.
    bool Apply() override { return ++applied > 1; }
    int applied = 0;
};

TEST(PropertyDialog, APageThatRefusesItsValuesComesToTheFront)
{
    TPropertyDialog dialog(nullptr, "Account");
    auto* first = new TPropertyPageImp;
    auto* second = new TRefusingPage;
    dialog.AddPage(first, "User");
    dialog.AddPage(second, "Server");
    WhenModal([&](QWidget& shown) {
        EXPECT_EQ(dialog.GetCurrentPage(), first);
        // OK asks the pages for their values; the second one refuses, so it becomes the current
        // page and the dialog stays open until the next OK.
        PressOk(shown);
        EXPECT_EQ(dialog.GetCurrentPage(), second);
        EXPECT_TRUE(shown.isVisible());
        PressOk(shown);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(second->applied, 2);
}

} // namespace
} // namespace quillet
