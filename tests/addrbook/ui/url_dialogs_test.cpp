/*
 * Runs the list dialog and the entry dialog for web addresses against a small table saved to a
 * file. Handlers are registered before the blocking calls, edit through the controls, and leave
 * with OK or Cancel. The tests then reload the file or read the history, so they check what was
 * really stored. In both Run functions 1 stands for OK and 2 for Cancel.
 */
#include "addrbook/ui/url_dialogs.h"
#include "address_window_fixture.h"
#include "services/config.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QComboBox>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;

class UrlDialogTest : public ::testing::Test {
protected:
    UrlDialogTest()
    {
        // The order matters, as the tests address these entries as rows 0 and 1. The second has no
        // description, so its display text is the bare address.
        table_.Add(TURLRecord("Project", "https://example.org/project"));
        table_.Add(TURLRecord("", "https://example.org/bare"));
        EXPECT_TRUE(table_.Save(path_));
    }

    // Loads the file into a fresh table instead of looking at table_, which the dialogs never
    // touch and which would still show the starting entries.
    std::vector<std::string> Saved()
    {
        TURLTable saved;
        saved.Load(path_);
        std::vector<std::string> texts;
        for (const TURLRecord& record : saved)
            texts.push_back(record.GetDisplayText());
        return texts;
    }

    static QListWidget& List(QWidget& dialog) { return *FindControlAs<QListWidget>(dialog, TURLListDlg::IdList); }

    // Declared first, so it is set up before the constructor body saves the file and is destroyed
    // after the other members.
    TScratchHome home_;
    Path path_ = TURLTable::kFileName;
    TURLTable table_;
};

TEST_F(UrlDialogTest, TheListEditsAddsAndDeletesAndOkSavesIt)
{
    TScriptedPrompter prompter;
    // Deleting asks for confirmation, so the answer has to be waiting before the dialog runs.
    prompter.WillAnswer(Answer::Yes);
    WhenModal([](QWidget& modal) {
        QListWidget& list = List(modal);
        ASSERT_EQ(list.count(), 2);
        EXPECT_EQ(list.currentRow(), 0);
        EXPECT_EQ(list.item(1)->text().toStdString(), "https://example.org/bare");
        Type(modal, TURLListDlg::IdDescription, "Our project");
        EXPECT_EQ(list.item(0)->text().toStdString(), "Our project, https://example.org/project");

        Press(modal, TURLListDlg::IdAdd);
        ASSERT_EQ(list.count(), 3);
        EXPECT_EQ(FindControlAs<QLineEdit>(modal, TURLListDlg::IdAddress)->text().toStdString(), "http://");
        Type(modal, TURLListDlg::IdAddress, "https://example.org/new");

        // The rows are now project, bare and new. Deleting row 1 moves new up to row 1, which is
        // then also the last row.
        ClickItem(list, 1);
        Press(modal, TURLListDlg::IdDelete);
        EXPECT_EQ(list.count(), 2);
        EXPECT_EQ(list.currentRow(), 1) << "the last entry is chosen after a deletion";
        Snapshot(modal, "url-list");
        Press(modal, IdOk);
    });
    EXPECT_EQ(RunUrlListDialog(nullptr, path_), 1);
    EXPECT_THAT(Saved(),
                ElementsAre("Our project, https://example.org/project", "No Description, https://example.org/new"));
    EXPECT_THAT(prompter.TakeTexts(), ElementsAre("Really delete WWW Address <https://example.org/bare> ?"));
}

TEST_F(UrlDialogTest, CancelLeavesTheFileAndAnEmptyListStillConfirms)
{
    WhenModal([](QWidget& modal) {
        Press(modal, TURLListDlg::IdAdd);
        // The added entry lives only in the dialog, so the file must still hold its two records.
        Press(modal, IdCancel);
    });
    EXPECT_EQ(RunUrlListDialog(nullptr, path_), 2);
    EXPECT_EQ(Saved().size(), 2u);

    TURLTable empty;
    TURLRecord chosen("before", "https://example.org/before");
    // The dialog writes the choice into chosen on OK. With no row to choose, the record keeps its
    // earlier content.
    TURLListDlg dialog(nullptr, empty, chosen);
    WhenModal([](QWidget& modal) {
        EXPECT_TRUE(FindControl(modal, IdOk)->isEnabled()) << "an empty list lets OK through";
        EXPECT_TRUE(FindControl(modal, TURLListDlg::IdAdd)->isEnabled());
        EXPECT_FALSE(FindControl(modal, TURLListDlg::IdDelete)->isEnabled());
        Press(modal, IdOk);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(chosen.url, "https://example.org/before") << "OK without a choice leaves the record";
}

TEST_F(UrlDialogTest, TheEntryDialogOffersHistoryBrowsesAndRemembersNewAddresses)
{
    // The two history entries differ only in surrounding blanks, so they have to count as one
    // after trimming.
    TQuilletConfig::WriteString("History", "url0", " https://example.org/old ");
    TQuilletConfig::WriteString("History", "url1", "https://example.org/old");
    std::string url = "https://example.org/typed";
    std::string text;
    WhenModal([](QWidget& modal) {
        auto& address = *FindControlAs<QComboBox>(modal, TEditURLDlg::IdAddress);
        EXPECT_EQ(address.count(), 1) << "an address kept twice is offered once";
        EXPECT_EQ(address.currentText().toStdString(), "https://example.org/typed");
        // Browse opens the list dialog and blocks until it closes, hence the handler is registered
        // before the button is pressed.
        WhenModal([](QWidget& list) {
            ClickItem(List(list), 0);
            Press(list, IdOk);
        });
        Press(modal, TEditURLDlg::IdBrowse);
        EXPECT_EQ(address.currentText().toStdString(), "https://example.org/project");
        EXPECT_EQ(FindControlAs<QLineEdit>(modal, TEditURLDlg::IdText)->text().toStdString(), "Project");
        Snapshot(modal, "url-entry");
        Press(modal, IdOk);
    });
    EXPECT_EQ(RunEditUrlDialog(path_, nullptr, url, text), 1);
    EXPECT_EQ(url, "https://example.org/project");
    EXPECT_EQ(text, "Project");
    // Only the address confirmed with OK is added, at the end. The typed one was replaced by
    // browsing before that and is not remembered.
    EXPECT_THAT(ReadUrlHistory(), ElementsAre("https://example.org/old", "https://example.org/project"));

    std::string other = "https://example.org/other";
    WhenModal([](QWidget& modal) { Press(modal, IdCancel); });
    EXPECT_EQ(RunEditUrlDialog(path_, nullptr, other, text), 2);
    EXPECT_EQ(ReadUrlHistory().size(), 2u) << "Cancel keeps the history";
}

} // namespace
} // namespace quillet
