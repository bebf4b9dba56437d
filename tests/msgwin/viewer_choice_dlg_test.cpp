/*
 * Drives TViewFileDlg through its buttons and checks what was opened, what the prompter was told
 * and what the History settings hold afterwards. Settings are seeded before the dialog is built,
 * and a click on OK rewrites them. ViewerIdx keeps the choice: 0 for the associated program, 1 for
 * the built-in text view and 2 for a viewer named in the combo box.
 */
#include "msgwin/desktop_fixture.h"
#include "msgwin/viewer_choice_dlg.h"
#include "services/config.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<std::string> Entries(const QComboBox& combo)
{
    std::vector<std::string> entries;
    for (int index = 0; index < combo.count(); ++index)
        entries.push_back(combo.itemText(index).toStdString());
    return entries;
}

std::string History(const char* key)
{
    // The default differs from an empty string, so a key written as empty can be told from one
    // that was never written.
    return TQuilletConfig::GetString("History", key, "(unset)");
}

void View(TViewFileDlg& dialog)
{
    // The click is handled before mouseClick returns, so callers can check the result and the
    // settings straight after it.
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

QWidget* FindTextViewer()
{
    // The text viewer is a window of its own, so it is looked for among the top-level widgets. One
    // that is closed but not yet deleted may still be listed, hence the test for visibility.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("textViewer") && window->isVisible())
            return window;
    }
    return nullptr;
}

class ViewerChoiceTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so home_ must stay above pdf_ and text_,
    // whose initialisers write into it.
    TScratchHome home_;
    TTestDesktop desktop_;
    TScriptedPrompter prompter_;
    // The two files differ in what the dialog offers: paper.pdf has an associated program,
    // notes.txt has none.
    Path pdf_ = home_.Write("paper.pdf", "%PDF-1.4 not much of a paper");
    Path text_ = home_.Write("notes.txt", "Some notes\nin two lines\n");
};

TEST_F(ViewerChoiceTest, FirstUseOpensWithTheAssociatedProgram)
{
    TViewFileDlg dialog(nullptr, pdf_);
    dialog.show();
    EXPECT_TRUE(dialog.GetAssociatedButton().isChecked());
    EXPECT_TRUE(dialog.GetAssociatedButton().isEnabled());
    EXPECT_EQ(dialog.GetAssociatedButton().text(), QStringLiteral("&Associated Program - paperview"));
    EXPECT_EQ(dialog.GetViewerCombo().count(), 0);
    EXPECT_EQ(dialog.GetViewerCombo().currentText(), QString());
    Snapshot(dialog, "viewer-choice");
    View(dialog);

    EXPECT_THAT(desktop_.opened, ElementsAre(pdf_.string()));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The default of -1 tells a written 0 from a missing key.
    EXPECT_EQ(TQuilletConfig::GetInt("History", "ViewerIdx", -1), 0);
    EXPECT_EQ(History("Viewers"), "");
    EXPECT_EQ(History("LastViewer"), "");
}

TEST_F(ViewerChoiceTest, WithoutAnAssociationTheViewerIsChosenWhateverTheSettingSays)
{
    // The stored 0 asks for the associated program, which this file lacks, so the dialog has to
    // fall back to the viewer button.
    TQuilletConfig::WriteInt("History", "ViewerIdx", 0);
    TViewFileDlg dialog(nullptr, text_);
    dialog.show();
    EXPECT_FALSE(dialog.GetAssociatedButton().isEnabled());
    EXPECT_EQ(dialog.GetAssociatedButton().text(), QStringLiteral("(None)"));
    EXPECT_TRUE(dialog.GetViewerButton().isChecked());
}

TEST_F(ViewerChoiceTest, NotepadShowsTheTextAndRewritesTheViewerSettings)
{
    // The list holds a trailing blank and an empty entry, and both must disappear on reading. The
    // last viewer is just the beginning of the second entry, yet that entry is selected in full.
    TQuilletConfig::WriteString("History", "Viewers", "/usr/bin/first ;;/usr/bin/second;");
    TQuilletConfig::WriteString("History", "LastViewer", "/usr/bin/sec");
    TViewFileDlg dialog(nullptr, pdf_);
    dialog.show();
    EXPECT_THAT(Entries(dialog.GetViewerCombo()), ElementsAre("/usr/bin/first", "/usr/bin/second"));
    EXPECT_EQ(dialog.GetViewerCombo().currentText(), QStringLiteral("/usr/bin/second"));
    dialog.GetNotepadButton().setChecked(true);
    View(dialog);

    QWidget* viewer = FindTextViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("paper.pdf"));
    viewer->close();
    EXPECT_THAT(desktop_.opened, IsEmpty());
    EXPECT_EQ(TQuilletConfig::GetInt("History", "ViewerIdx", -1), 1);
    // OK writes the list back in its tidy form, with a semicolon after each name.
    EXPECT_EQ(History("Viewers"), "/usr/bin/first;/usr/bin/second;");
    EXPECT_EQ(History("LastViewer"), "/usr/bin/second");
}

TEST_F(ViewerChoiceTest, AViewerThatStartsIsListedOnceAndChosenNextTime)
{
    // The blank in the name checks that the typed path is started as one program and not split
    // into a program and an argument.
    const Path recorder = desktop_.WriteRecorder("my viewer");
    // The first round puts the viewer on the list. The second must find it chosen already, and
    // typing it again must not list it twice.
    for (int round = 0; round < 2; ++round) {
        TViewFileDlg dialog(nullptr, text_);
        dialog.show();
        if (round == 1) {
            EXPECT_TRUE(dialog.GetViewerButton().isChecked());
            EXPECT_EQ(dialog.GetViewerCombo().currentText().toStdString(), recorder.string());
        }
        dialog.GetViewerCombo().setEditText(QString::fromStdString(recorder.string()));
        View(dialog);
        EXPECT_EQ(TTestDesktop::WaitForRecord(recorder), text_.string() + "\n") << "the file is its one argument";
        // Without this the second round could read the record left by the first and pass with
        // nothing launched.
        std::filesystem::remove(recorder.string() + ".log");
    }
    EXPECT_EQ(TQuilletConfig::GetInt("History", "ViewerIdx", -1), 2);
    EXPECT_EQ(History("Viewers"), recorder.string() + ";");
    EXPECT_EQ(History("LastViewer"), recorder.string());
    EXPECT_THAT(prompter_.TakeTexts(), IsEmpty());
}

TEST_F(ViewerChoiceTest, AFailedLaunchIsReportedAndTheDialogStillCloses)
{
    // An empty viewer stands for the associated program, and removeFile takes the file away before
    // the dialog is built.
    struct TCase {
        const char* viewer;
        bool removeFile;
        const char* said;
    };
    const TCase cases[] = {
        {"/nowhere/viewer", false, "could not be started"},
        {"", true, "was not found"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.viewer);
        const Path file = home_.Write("report.pdf", "%PDF-1.4");
        if (test.removeFile)
            std::filesystem::remove(file);
        TViewFileDlg dialog(nullptr, file);
        dialog.show();
        if (*test.viewer) {
            dialog.GetViewerButton().setChecked(true);
            dialog.GetViewerCombo().setEditText(QString::fromUtf8(test.viewer));
        } else {
            dialog.GetAssociatedButton().setChecked(true);
        }
        View(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(prompter_.Prompts().size(), 1u);
        EXPECT_EQ(prompter_.Prompts()[0].caption, "View");
        // Taking the texts empties the prompter, so each round can expect exactly one prompt. The
        // caption has to be checked before that.
        EXPECT_THAT(prompter_.TakeTexts(), ElementsAre(HasSubstr(test.said)));
        EXPECT_EQ(History("Viewers"), "") << "a viewer that failed is not listed";
        // The typed name is remembered even though it failed. In the second round the combo box is
        // empty, so the name from the first is overwritten with an empty one.
        EXPECT_EQ(History("LastViewer"), test.viewer);
    }
    EXPECT_THAT(desktop_.opened, IsEmpty()) << "a missing file goes to no program";
}

TEST_F(ViewerChoiceTest, CancelLaunchesNothingAndWritesNoSetting)
{
    TViewFileDlg dialog(nullptr, pdf_);
    dialog.show();
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_THAT(desktop_.opened, IsEmpty());
    // Read as a string although it is a number, so that a key never written shows up as "(unset)".
    EXPECT_EQ(History("ViewerIdx"), "(unset)");
    EXPECT_EQ(History("Viewers"), "(unset)");
}

} // namespace
} // namespace quillet
