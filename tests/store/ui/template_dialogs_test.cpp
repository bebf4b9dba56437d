/*
 * Works the message template list and its editor with simulated clicks, then compares the files on
 * disk. The fixture gives each test a scratch home with two templates, and questions are answered
 * by the scripted prompter. Except in the last test, which shows the list directly, the list is
 * modal and may open the editor as a second modal window, so the handler for a window is set up
 * before the call or click that opens it.
 */
#include "store/templates.h"
#include "store/ui/template_dialogs.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;

// A push button of that object name must exist under the window, because findChild gives null when
// it finds none.
QPushButton& Button(QWidget& window, const char* name)
{
    return *window.findChild<QPushButton*>(QString::fromLatin1(name));
}

void Press(QWidget& window, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(window.findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
}

QListWidget& List(QWidget& dialog)
{
    return *dialog.findChild<QListWidget*>(QStringLiteral("templates"));
}

void DoubleClickRow(QListWidget& list, int row)
{
    list.setCurrentRow(row);
    // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to the
    // list widget.
    const QPoint point = list.visualItemRect(list.item(row)).center();
    // An item view takes a double click only on the item that was pressed.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, point);
}

/// What the template editor showed when it opened.
struct TSeen {
    std::string caption, description, subject, body;
};

/// Answers the template editor that opens next: notes what it shows, types the texts given and closes it.
void WillEditTemplate(TSeen& seen, const char* description, const char* subject, const char* body,
                      QDialogButtonBox::StandardButton close = QDialogButtonBox::Ok)
{
    // The lambda runs after this function has returned, so the text pointers are copied and must
    // stay valid until then, as literals do; seen is written through a reference and must outlive
    // the editor.
    WhenModal([=, &seen](QWidget& editor) {
        auto* descriptionEdit = editor.findChild<QLineEdit*>(QStringLiteral("description"));
        auto* subjectEdit = editor.findChild<QLineEdit*>(QStringLiteral("subject"));
        auto* bodyEdit = editor.findChild<QPlainTextEdit*>(QStringLiteral("body"));
        seen = {editor.windowTitle().toStdString(), descriptionEdit->text().toStdString(),
                subjectEdit->text().toStdString(), bodyEdit->toPlainText().toStdString()};
        descriptionEdit->setText(QString::fromUtf8(description));
        subjectEdit->setText(QString::fromUtf8(subject));
        bodyEdit->setPlainText(QString::fromUtf8(body));
        Press(editor, close);
    });
}

std::vector<std::string> Rows(QListWidget& list)
{
    std::vector<std::string> rows;
    for (int row = 0; row < list.count(); ++row)
        rows.push_back(list.item(row)->text().toStdString());
    return rows;
}

class TemplateDialogsTest : public ::testing::Test {
protected:
    TemplateDialogsTest()
    {
        // The first line is the description, the second the subject and the rest the body, with
        // CRLF between them.
        greeting_ = home_.Write("TMPL0000.TPL", "Greeting\r\nHello\r\nHello ${From},\r\n");
        thanks_ = home_.Write("TMPL0001.TPL", "Thanks\r\nRe: thanks\r\nThank you.\r\n");
    }

    TScratchHome home_;
    TScriptedPrompter prompter_;
    Path greeting_;
    Path thanks_;
};

TEST_F(TemplateDialogsTest, AddingATemplateAndChoosingItGivesTheNameThatSavingGaveIt)
{
    TSeen seen;
    WhenModal([&seen](QWidget& dialog) {
        EXPECT_THAT(Rows(List(dialog)), ElementsAre("Greeting", "Thanks"));
        // Set up before the click, which returns only after the editor has closed; the new row can
        // therefore be checked on the next line.
        WillEditTemplate(seen, "Holiday", "Away", "I am away until Monday.");
        QTest::mouseClick(&Button(dialog, "add"), Qt::LeftButton);
        EXPECT_THAT(Rows(List(dialog)), ElementsAre("Greeting", "Thanks", "Holiday"));
        EXPECT_EQ(List(dialog).currentRow(), 2);
        Snapshot(dialog, "template-list");
        Press(dialog, QDialogButtonBox::Ok);
    });
    const std::string chosen = ChooseMessageTemplate(nullptr);

    EXPECT_EQ(seen.caption, "Add Message Template");
    EXPECT_EQ(seen.description, "No Description");
    EXPECT_EQ(seen.subject, "No Subject");
    EXPECT_EQ(seen.body, "");
    ASSERT_FALSE(chosen.empty());
    EXPECT_NE(chosen, greeting_.string());
    EXPECT_NE(chosen, thanks_.string());
    EXPECT_EQ(ReadFile(chosen), "Holiday\r\nAway\r\nI am away until Monday.");
    EXPECT_EQ(GetChosenTemplateName(), chosen);
    EXPECT_EQ(ReadFile(greeting_), "Greeting\r\nHello\r\nHello ${From},\r\n") << "the others are written unchanged";
}

TEST_F(TemplateDialogsTest, DeletionsTakeEffectOnlyAtOk)
{
    // Cancel has to come first: its round leaves TMPL0001.TPL in place, so the Ok round again
    // finds Thanks at row 1 and then removes the file.
    for (const bool confirm : {false, true}) {
        prompter_.WillAnswer(Answer::Yes);
        WhenModal([confirm](QWidget& dialog) {
            QListWidget& list = List(dialog);
            list.setCurrentRow(1);
            QTest::mouseClick(&Button(dialog, "delete"), Qt::LeftButton);
            EXPECT_THAT(Rows(list), ElementsAre("Greeting"));
            EXPECT_EQ(list.currentRow(), 0) << "the one before the deleted last entry";
            Press(dialog, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        });
        ManageMessageTemplates(nullptr);
        EXPECT_EQ(FileExists(thanks_), !confirm);
        EXPECT_TRUE(FileExists(greeting_));
    }
    // One question a round, put at the click on delete; closing with Ok asks nothing more.
    ASSERT_EQ(prompter_.Prompts().size(), 2u);
    EXPECT_EQ(prompter_.Prompts()[0].text, "Really delete message template Thanks ?");
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Delete Message Template");
    EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::YesNo);
}

TEST_F(TemplateDialogsTest, DeclinedDeleteAndCancelledEditChangeNothing)
{
    prompter_.WillAnswer(Answer::No);
    TSeen seen;
    WhenModal([&seen](QWidget& dialog) {
        List(dialog).setCurrentRow(0);
        QTest::mouseClick(&Button(dialog, "delete"), Qt::LeftButton);
        WillEditTemplate(seen, "Changed", "Changed", "Changed", QDialogButtonBox::Cancel);
        QTest::mouseClick(&Button(dialog, "edit"), Qt::LeftButton);
        EXPECT_THAT(Rows(List(dialog)), ElementsAre("Greeting", "Thanks"));
        // Ok and not Cancel, so that a change wrongly kept in the list would reach the file and be
        // caught below.
        Press(dialog, QDialogButtonBox::Ok);
    });
    ManageMessageTemplates(nullptr);
    EXPECT_EQ(seen.caption, "Edit Message Template");
    // toPlainText separates lines by a lone line feed, so the CRLF of the file shows as one
    // character.
    EXPECT_EQ(seen.body, "Hello ${From},\n");
    EXPECT_EQ(ReadFile(greeting_), "Greeting\r\nHello\r\nHello ${From},\r\n");
}

TEST_F(TemplateDialogsTest, DoubleClickEditsWhenManagingAndChoosesWhenChoosing)
{
    TSeen seen;
    WhenModal([&seen](QWidget& dialog) {
        WillEditTemplate(seen, "Thanks a lot", "Re: many thanks", "Thank you very much.");
        DoubleClickRow(List(dialog), 1);
        EXPECT_EQ(List(dialog).item(1)->text(), QStringLiteral("Thanks a lot"));
        EXPECT_EQ(List(dialog).currentRow(), 1);
        Press(dialog, QDialogButtonBox::Ok);
    });
    ManageMessageTemplates(nullptr);
    EXPECT_EQ(seen.subject, "Re: thanks");
    EXPECT_EQ(ReadFile(thanks_), "Thanks a lot\r\nRe: many thanks\r\nThank you very much.");
    EXPECT_EQ(GetChosenTemplateName(), thanks_.string()) << "the selected one, even when only managing";

    // No button is pressed here: the double click itself closes the dialog with row 0 chosen.
    // Thanks was the remembered name until now, so the result cannot come from the earlier run.
    WhenModal([](QWidget& dialog) { DoubleClickRow(List(dialog), 0); });
    EXPECT_EQ(ChooseMessageTemplate(nullptr), greeting_.string());

    WhenModal([](QWidget& dialog) {
        // A row is selected on purpose, to show that Cancel gives the empty name all the same.
        List(dialog).setCurrentRow(0);
        Press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(ChooseMessageTemplate(nullptr), "");
}

TEST_F(TemplateDialogsTest, EditAndDeleteNeedASelection)
{
    TMessTemplateList templates;
    templates.LoadAll();
    TTemplateListDlg dialog(nullptr, templates, TTemplateListDlg::kManageMode);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(List(dialog).count(), 2);
    List(dialog).setCurrentRow(-1);
    // QTRY_VERIFY runs the event loop until the condition holds or time runs out, so the button
    // may follow the selection a little later.
    QTRY_VERIFY(!Button(dialog, "edit").isEnabled());
    EXPECT_FALSE(Button(dialog, "delete").isEnabled());
    // Called directly, past the disabled buttons: the commands themselves must do nothing without
    // a selection, not even ask.
    dialog.CmDelete();
    dialog.CmEdit();
    EXPECT_EQ(templates.GetCount(), 2u);
    EXPECT_TRUE(prompter_.Prompts().empty());
    List(dialog).setCurrentRow(0);
    QTRY_VERIFY(Button(dialog, "edit").isEnabled());
}

} // namespace
} // namespace quillet
