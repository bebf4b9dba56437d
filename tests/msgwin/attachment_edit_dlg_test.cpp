/*
 * Drives two dialogs that write into objects of the caller: one edits a single attachment, the
 * other keeps a list and opens the first for adding and editing. The single entry changes its
 * attachment at OK, so tests compare the caller's object after the dialog has been answered. The
 * list dialog changes the caller's list while it is still open. Application subtypes come from a
 * static table in TMimeApplicationObject, which the fixture fills before each test and clears
 * after it. As the entry and file dialogs are modal, their handlers are queued with WhenModal
 * before the click that opens them.
 */
#include "fhtool/ui/edit_box.h"
#include "mime/mime_object.h"
#include "msgwin/attachment_edit_dlg.h"
#include "store/quil_message.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;

// Needs a button that the box really has: button() gives null for one that is absent, which the
// list test uses to show that there is no Cancel.
void Press(QWidget& window, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(window.findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
}

// The search covers nested children too. The result is dereferenced unchecked, here and in the two
// lookups below, so a wrong name is no ordinary test failure.
QPushButton& Button(QWidget& window, const char* name)
{
    return *window.findChild<QPushButton*>(QString::fromLatin1(name));
}

QComboBox& Combo(QWidget& window, const char* name)
{
    return *window.findChild<QComboBox*>(QString::fromLatin1(name));
}

TEditBox& Edit(QWidget& window, const char* name)
{
    return *window.findChild<TEditBox*>(QString::fromLatin1(name));
}

// Reads the entries from the combo box itself, so the list need not be dropped down.
std::vector<std::string> Entries(const QComboBox& combo)
{
    std::vector<std::string> entries;
    for (int index = 0; index < combo.count(); ++index)
        entries.push_back(combo.itemText(index).toStdString());
    return entries;
}

std::vector<std::string> Rows(const QListWidget& list)
{
    std::vector<std::string> rows;
    for (int row = 0; row < list.count(); ++row)
        rows.push_back(list.item(row)->text().toStdString());
    return rows;
}

/// Picks an entry of a drop-down list as the user does, by keys.
void ChooseByKeys(QComboBox& combo, int index)
{
    // Keys make the combo box emit its activated signals as a user's choice does, which
    // setCurrentIndex() would not. At most one of the loops runs: from entry 0 to entry 2 it takes
    // two Down keys and no Up. The index must be that of an existing entry, as the loops end only
    // on reaching it.
    combo.setFocus();
    while (combo.currentIndex() < index)
        QTest::keyClick(&combo, Qt::Key_Down);
    while (combo.currentIndex() > index)
        QTest::keyClick(&combo, Qt::Key_Up);
}

class AttachmentDialogsTest : public ::testing::Test {
protected:
    AttachmentDialogsTest()
    {
        // The table is static and outlives a test, so it is emptied before it is filled.
        TMimeApplicationObject::ClearTypes();
        // The arguments are subtype, extension and description. The dialog shows them as "Any
        // Binary data (octet-stream)", and an entry with an empty extension is not tied to one.
        TMimeApplicationObject::RegisterType("octet-stream", "", "Any Binary data");
        TMimeApplicationObject::RegisterType("postscript", "PS", "Postscript files");
        TMimeApplicationObject::RegisterType("pdf", "PDF", "Portable documents");
        TMimeApplicationObject::RegisterType("x-thing", "", "Things");
    }
    ~AttachmentDialogsTest() override { TMimeApplicationObject::ClearTypes(); }

    // Writes a real file, because the dialog refuses OK for a path that does not exist.
    Path File(const char* name) const { return files_.Write(name, "contents"); }

    TScratchDirectory files_;
    TScriptedPrompter prompter_;
};

TEST_F(AttachmentDialogsTest, TheFileChoosesTypeAndSubtypeAndOkWritesThem)
{
    struct TCase {
        const char* file;
        const char* typeEntry;
        const char* subtypeEntry;
        const char* type;
        const char* subtype;
    };
    // Extensions match without regard to case, as photo.JPG and report.Pdf show. An unknown
    // extension and a missing one both end at application/octet-stream. The entries carry display
    // names, and the attachment receives the lower-case forms.
    const TCase cases[] = {
        {"photo.JPG", "Image", "JPEG", "image", "jpeg"},
        {"anim.gif", "Image", "GIF", "image", "gif"},
        {"paper.ps", "Application (Binary)", "Postscript files (postscript)", "application", "postscript"},
        {"report.Pdf", "Application (Binary)", "Portable documents (pdf)", "application", "pdf"},
        {"archive.xyz", "Application (Binary)", "Any Binary data (octet-stream)", "application", "octet-stream"},
        {"noextension", "Application (Binary)", "Any Binary data (octet-stream)", "application", "octet-stream"},
        {"ring.wav", "Audio", "Basic", "audio", "basic"},
        {"clip.mpg", "Video", "MPEG", "video", "mpeg"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.file);
        // The two trailing blanks are there on purpose: OK has to store the comment without them.
        TQuilAttachment attachment(File(test.file).string(), "a comment  ");
        // With an empty type the extension decides; a type already set would win over it.
        attachment.type.clear();
        TAttachAddDlg dialog(nullptr, attachment);
        dialog.show();
        EXPECT_EQ(Combo(dialog, "type").currentText().toStdString(), test.typeEntry);
        EXPECT_EQ(Combo(dialog, "subtype").currentText().toStdString(), test.subtypeEntry);
        Press(dialog, QDialogButtonBox::Ok);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(attachment.type, test.type);
        EXPECT_EQ(attachment.subtype, test.subtype);
        EXPECT_EQ(attachment.description, "a comment");
        EXPECT_EQ(attachment.encoding, kEncodingBase64);
    }
}

TEST_F(AttachmentDialogsTest, BrowsingForAPictureSelectsImageAndJpeg)
{
    const Path photo = File("holiday.JPG");
    TQuilAttachment attachment;
    TAttachAddDlg dialog(nullptr, attachment);
    dialog.show();
    EXPECT_THAT(Entries(Combo(dialog, "type")), ElementsAre("Application (Binary)", "Image", "Audio", "Video"));
    EXPECT_EQ(Combo(dialog, "type").currentIndex(), 0) << "a new attachment is application/octet-stream";
    EXPECT_EQ(Combo(dialog, "subtype").currentText(), QStringLiteral("Any Binary data (octet-stream)"));
    // No file is named yet, so there is nothing to accept.
    EXPECT_FALSE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());

    // The photo is captured by reference, which holds because the handler runs during the click
    // below, while the path is still in scope.
    WhenModal([&photo](QWidget& chooser) {
        auto& files = dynamic_cast<QFileDialog&>(chooser);
        EXPECT_EQ(files.windowTitle(), QStringLiteral("Choose File to attach"));
        // The directory is set first, since selectFile() is given a bare name that is looked up in
        // the dialog's current directory.
        files.setDirectory(QString::fromStdString(photo.parent_path().string()));
        files.selectFile(QString::fromStdString(photo.filename().string()));
        static_cast<QDialog&>(files).accept();
    });
    QTest::mouseClick(&Button(dialog, "browse"), Qt::LeftButton);
    EXPECT_EQ(Edit(dialog, "file").GetText(), photo.string());
    EXPECT_EQ(Combo(dialog, "type").currentText(), QStringLiteral("Image"));
    // Choosing the file refilled the subtypes for images, and .JPG selected JPEG among them. The
    // case of the extension does not matter here either.
    EXPECT_THAT(Entries(Combo(dialog, "subtype")), ElementsAre("GIF", "JPEG"));
    EXPECT_EQ(Combo(dialog, "subtype").currentText(), QStringLiteral("JPEG"));
    QTRY_VERIFY(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
    Snapshot(dialog, "attachment-entry");
    Press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(attachment.file, photo.string());
    EXPECT_EQ(attachment.type, "image");
    EXPECT_EQ(attachment.subtype, "jpeg");
}

TEST_F(AttachmentDialogsTest, ChangingTheTypeByHandRefillsTheSubtypesByTheExtension)
{
    TQuilAttachment attachment(File("tune.mid").string(), "");
    attachment.type.clear();
    TAttachAddDlg dialog(nullptr, attachment);
    dialog.show();
    // No registered type has the extension mid, so the dialog starts with the application type.
    EXPECT_EQ(Combo(dialog, "type").currentIndex(), TAttachAddDlg::kApplication);

    ChooseByKeys(Combo(dialog, "type"), TAttachAddDlg::kAudio);
    // The fixed entry is joined by one made from the extension, "X-" and "mid", and that one is
    // selected. Video below gets the same extra entry next to its own MPEG.
    EXPECT_THAT(Entries(Combo(dialog, "subtype")), ElementsAre("Basic", "X-mid"));
    EXPECT_EQ(Combo(dialog, "subtype").currentText(), QStringLiteral("X-mid"));
    ChooseByKeys(Combo(dialog, "type"), TAttachAddDlg::kVideo);
    EXPECT_THAT(Entries(Combo(dialog, "subtype")), ElementsAre("MPEG", "X-mid"));
    // Going back fills the subtypes once more, and X-mid must again be the selected one for the
    // check after OK.
    ChooseByKeys(Combo(dialog, "type"), TAttachAddDlg::kAudio);

    // The entry is looked up by its text, so the test does not depend on the order of the
    // encodings.
    ChooseByKeys(Combo(dialog, "encoding"), Combo(dialog, "encoding").findText(QStringLiteral("Quoted-Printable")));
    Press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(attachment.type, "audio");
    // The made-up subtype is stored just as shown, with its capital, whereas Basic is stored as
    // "basic".
    EXPECT_EQ(attachment.subtype, "X-mid");
    EXPECT_EQ(attachment.encoding, kEncodingQuotedPrintable);
}

TEST_F(AttachmentDialogsTest, AStoredTypeWinsOverTheExtension)
{
    // The extension dat points to no picture, so Image and JPEG can come only from the stored
    // fields.
    TQuilAttachment attachment(File("scan.dat").string(), "");
    attachment.type = "image";
    attachment.subtype = "jpeg";
    attachment.encoding = kEncodingQuotedPrintable;
    TAttachAddDlg dialog(nullptr, attachment);
    dialog.show();
    EXPECT_EQ(Combo(dialog, "type").currentText(), QStringLiteral("Image"));
    EXPECT_EQ(Combo(dialog, "subtype").currentText(), QStringLiteral("JPEG"));
    EXPECT_EQ(Combo(dialog, "encoding").currentText(), QStringLiteral("Quoted-Printable"));

    // A type that is none of the four selects nothing, and is kept at OK.
    TQuilAttachment odd(File("page.html").string(), "");
    odd.type = "text";
    odd.subtype = "html";
    TAttachAddDlg other(nullptr, odd);
    other.show();
    // Qt's index for no current entry. OK still works in this state and must not put an
    // application type in place of text/html.
    EXPECT_EQ(Combo(other, "type").currentIndex(), -1);
    Press(other, QDialogButtonBox::Ok);
    EXPECT_EQ(odd.type, "text");
    EXPECT_EQ(odd.subtype, "html");
}

TEST_F(AttachmentDialogsTest, AMissingFileDisablesOkAndCancelLeavesTheAttachment)
{
    // Kept apart as the measure for Cancel, since the dialog works on the other object.
    const TQuilAttachment before(File("kept.txt").string(), "kept");
    TQuilAttachment attachment = before;
    TAttachAddDlg dialog(nullptr, attachment);
    dialog.show();
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QTRY_VERIFY(ok->isEnabled());
    Edit(dialog, "file").SetText((files_ / "missing.txt").string());
    QTRY_VERIFY(!ok->isEnabled());
    // Called directly, because a click on the disabled button would do nothing. The dialog has to
    // check the file in accept() itself and stay open.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    Edit(dialog, "file").SetText(files_.GetPath().string());
    // The path exists, so a mere test for existence would let it through. CeOk() answers at once,
    // so no polling is needed.
    EXPECT_FALSE(dialog.CeOk()) << "a directory is no file to attach";
    // Gives Cancel a changed comment to throw away, beside the changed path.
    Edit(dialog, "comment").SetText("changed");
    Press(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(attachment.file, before.file);
    EXPECT_EQ(attachment.description, "kept");
}

TEST_F(AttachmentDialogsTest, TheListAddsEditsAndRemovesInTheCallersList)
{
    const Path first = File("first.pdf");
    const Path second = File("second.txt");
    TQuilAttachments attachments;
    attachments.Add(TQuilAttachment(first.string(), "the report"));
    TAttachEditDlg dialog(nullptr, attachments);
    dialog.show();
    QListWidget& list = *dialog.findChild<QListWidget*>(QStringLiteral("attachments"));
    EXPECT_THAT(Rows(list), ElementsAre(first.string() + ", the report"));
    // Changes reach the caller's list at once, so there is nothing for a Cancel button to take
    // back.
    EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), nullptr);
    // With neither a current nor a selected row, Edit and Remove have nothing to work on.
    list.setCurrentRow(-1);
    list.clearSelection();
    QTRY_VERIFY(!Button(dialog, "edit").isEnabled());
    EXPECT_FALSE(Button(dialog, "remove").isEnabled());

    WhenModal([&second](QWidget& entry) {
        Edit(entry, "file").SetText(second.string());
        Press(entry, QDialogButtonBox::Ok);
    });
    QTest::mouseClick(&Button(dialog, "add"), Qt::LeftButton);
    EXPECT_THAT(Rows(list), ElementsAre(first.string() + ", the report", second.string()));
    ASSERT_EQ(attachments.GetCount(), 2u);
    // The extension txt is not registered, so the new entry falls back to octet-stream.
    EXPECT_EQ(attachments.At(1).subtype, "octet-stream");

    WhenModal([](QWidget& entry) { Press(entry, QDialogButtonBox::Cancel); });
    QTest::mouseClick(&Button(dialog, "add"), Qt::LeftButton);
    EXPECT_EQ(attachments.GetCount(), 2u) << "a cancelled entry is dropped";

    list.setCurrentRow(0);
    WhenModal([](QWidget& entry) {
        Edit(entry, "comment").SetText("the final report");
        Press(entry, QDialogButtonBox::Ok);
    });
    // The first attachment was built without a subtype being set by the test; the entry dialog
    // derives pdf from first.pdf when OK is pressed.
    QTest::mouseClick(&Button(dialog, "edit"), Qt::LeftButton);
    EXPECT_EQ(attachments.At(0).description, "the final report");
    EXPECT_EQ(attachments.At(0).subtype, "pdf") << "set at OK from the chosen entry";

    // The answers are used in the order they are queued: the first press meets No and leaves two
    // attachments, the second meets Yes and leaves one.
    prompter_.WillAnswer(Answer::No);
    prompter_.WillAnswer(Answer::Yes);
    for (int press = 0; press < 2; ++press) {
        // Row 0 is chosen again for each press, and the test waits until Remove is enabled, as a
        // click on a disabled button would use up no answer.
        list.setCurrentRow(0);
        QTRY_VERIFY(Button(dialog, "remove").isEnabled());
        QTest::mouseClick(&Button(dialog, "remove"), Qt::LeftButton);
        EXPECT_EQ(attachments.GetCount(), press == 0 ? 2u : 1u);
    }
    EXPECT_THAT(Rows(list), ElementsAre(second.string()));
    ASSERT_EQ(prompter_.Prompts().size(), 2u);
    // The question carries the comment as edited above, so the list dialog reads the current entry
    // and not the one it was opened with.
    EXPECT_EQ(prompter_.Prompts()[0].text, first.string() + " :the final report");
    EXPECT_EQ(prompter_.Prompts()[0].caption, "Really remove from attachments");
    EXPECT_EQ(prompter_.Prompts()[0].buttons, PromptButtons::YesNo);
    Snapshot(dialog, "attachment-list");
}

} // namespace
} // namespace quillet
