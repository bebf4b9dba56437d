/*
 * Tests the signature list dialog against a source kept in memory. The dialog works on its own
 * copy of the list: adding, editing and deleting change that copy, and OK passes the whole list to
 * Save. The source can be told to fail, and it counts the calls so that tests can see when saving
 * was tried. Editors open on top of the list, so WillEdit must come before the click that opens
 * one.
 */
#include "setup/signature_list_dialog.h"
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

/// Signatures kept in memory; new ones get the next free id, as a serial table gives them.
class TMemorySignatures : public TSignatureSource {
public:
    std::vector<TSignatureEntry> List() const override { return kept; }
    bool Save(const std::vector<TSignatureEntry>& entries) override
    {
        // Counted before the failure check, so refused attempts count too.
        ++saves;
        if (failing)
            return false;
        kept = entries;
        // Id 0 marks an entry not stored before. With lastId at 2 the first new signature gets 3,
        // and entries that already have an id keep it.
        for (TSignatureEntry& entry : kept)
            if (entry.id == 0)
                entry.id = ++lastId;
        return true;
    }

    std::vector<TSignatureEntry> kept{{1, "Work", "Ada Lovelace\nAnalytical Engines Ltd"}, {2, "Home", "Ada"}};
    // Must be no lower than the highest id in kept, or a new entry would receive an id already in
    // use.
    int32_t lastId = 2;
    int saves = 0;
    bool failing = false;
};

QPushButton& Button(QWidget& window, const char* name)
{
    return *window.findChild<QPushButton*>(QString::fromLatin1(name));
}

void Press(QWidget& window, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(window.findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
}

/// Answers the signature editor that the next button opens.
void WillEdit(const char* name, const char* text, QDialogButtonBox::StandardButton close = QDialogButtonBox::Ok)
{
    // Captures by value because the handler runs after WillEdit has returned. Just the pointers
    // are copied, so name and text should be string literals or otherwise outlive the editor.
    WhenModal([=](QWidget& editor) {
        auto* nameEdit = editor.findChild<QLineEdit*>(QStringLiteral("name"));
        nameEdit->selectAll();
        QTest::keyClick(nameEdit, Qt::Key_Delete);
        QTest::keyClicks(nameEdit, QString::fromUtf8(name));
        auto* textEdit = editor.findChild<QPlainTextEdit*>(QStringLiteral("text"));
        textEdit->selectAll();
        QTest::keyClick(textEdit, Qt::Key_Delete);
        QTest::keyClicks(textEdit, QString::fromUtf8(text));
        Press(editor, close);
    });
}

std::vector<std::string> Names(const std::vector<TSignatureEntry>& entries)
{
    std::vector<std::string> names;
    for (const TSignatureEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

class SignatureListTest : public ::testing::Test {
protected:
    TMemorySignatures signatures_;
    TScriptedPrompter prompter_;
};

TEST_F(SignatureListTest, AddsEditsAndDeletesAndSavesAtOk)
{
    WhenModal([](QWidget& dialog) {
        auto* list = dialog.findChild<QListWidget*>();
        EXPECT_EQ(list->count(), 2);
        Snapshot(dialog, "signatures");
        WillEdit("Club", "See you at the club");
        QTest::mouseClick(&Button(dialog, "add"), Qt::LeftButton);
        // The rows are now Work, Home, Club. Row 0 becomes Office and row 1, Home, is deleted,
        // which leaves Office and Club.
        list->setCurrentRow(0);
        WillEdit("Office", "A. Lovelace");
        QTest::mouseClick(&Button(dialog, "edit"), Qt::LeftButton);
        list->setCurrentRow(1);
        QTest::mouseClick(&Button(dialog, "delete"), Qt::LeftButton);
        EXPECT_EQ(list->count(), 2);
        Press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(RunSignatureListDialog(nullptr, signatures_));

    ASSERT_THAT(Names(signatures_.kept), ElementsAre("Office", "Club"));
    // The edited entry keeps id 1, so it was changed in place and not replaced; Club was new and
    // received 3.
    EXPECT_EQ(signatures_.kept[0].id, 1);
    EXPECT_EQ(signatures_.kept[0].text, "A. Lovelace");
    EXPECT_EQ(signatures_.kept[1].id, 3);
    EXPECT_EQ(signatures_.kept[1].text, "See you at the club");
}

TEST_F(SignatureListTest, CancelOfTheListOrOfTheEditorKeepsEverything)
{
    const auto before = signatures_.kept;
    WhenModal([](QWidget& dialog) {
        // No row is chosen here: the dialog opens with the first one selected, so both Edit and
        // Delete act on Work.
        WillEdit("Dropped", "never kept", QDialogButtonBox::Cancel);
        QTest::mouseClick(&Button(dialog, "edit"), Qt::LeftButton);
        EXPECT_EQ(dialog.findChild<QListWidget*>()->item(0)->text(), QStringLiteral("Work"));
        QTest::mouseClick(&Button(dialog, "delete"), Qt::LeftButton);
        Press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_FALSE(RunSignatureListDialog(nullptr, signatures_));
    EXPECT_EQ(signatures_.kept, before);
    // Cancel must not even try to save, although a row had been deleted in the dialog.
    EXPECT_EQ(signatures_.saves, 0);
}

TEST_F(SignatureListTest, ASignatureNeedsANameAndAFailedSaveKeepsTheDialogOpen)
{
    // Prepares the answer to the one message expected, the request for a name. The failed save
    // adds no text to the prompter.
    prompter_.WillAnswer(Answer::Ok);
    signatures_.failing = true;
    WhenModal([this](QWidget& dialog) {
        WhenModal([](QWidget& editor) {
            // OK with an empty name prompts and leaves the editor open, so it takes Cancel to
            // close it. The list still holds two entries.
            Press(editor, QDialogButtonBox::Ok);
            EXPECT_TRUE(editor.isVisible());
            Press(editor, QDialogButtonBox::Cancel);
        });
        QTest::mouseClick(&Button(dialog, "add"), Qt::LeftButton);
        EXPECT_EQ(dialog.findChild<QListWidget*>()->count(), 2);

        QTest::mouseClick(&Button(dialog, "delete"), Qt::LeftButton);
        // The first OK fails and the dialog stays open with Work still deleted. The second
        // succeeds with the same list, which makes two saves and leaves Home.
        Press(dialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(dialog.isVisible());
        signatures_.failing = false;
        Press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_TRUE(RunSignatureListDialog(nullptr, signatures_));
    EXPECT_EQ(signatures_.saves, 2);
    EXPECT_THAT(prompter_.TakeTexts(), ElementsAre("Please give the signature a name"));
    EXPECT_THAT(Names(signatures_.kept), ElementsAre("Home"));
}

TEST_F(SignatureListTest, EditAndDeleteNeedASelection)
{
    signatures_.kept.clear();
    // Built without being run, since the test merely reads the state of the buttons for an empty
    // list.
    TSignatureListDialog dialog(nullptr, signatures_);
    EXPECT_FALSE(Button(dialog, "edit").isEnabled());
    EXPECT_FALSE(Button(dialog, "delete").isEnabled());
    EXPECT_TRUE(Button(dialog, "add").isEnabled());
}

} // namespace
} // namespace quillet
