// The frame's roads into the address book: importing address files and the new-message wizard's recipient button.

#include "addrbook/address_table.h"
#include "addrbook/importers.h"
#include "addrbook/ui/address_book_window.h"
#include "addrbook/ui/address_window_fixture.h"
#include "platform/commands.h"
#include "services/ui/command_table.h"
#include "shell/frame.h"
#include "shell/shown_frame.h"
#include "store/skein_fixture.h"
#include "support/scripted_prompter.h"
#include "support/ui/modal.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWizard>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::ElementsAre;

// The data is opened before the frame that shows it. frame_ belongs to the derived class and is
// therefore destroyed before the inherited data it refers to.
class FrameAddressCommands : public DataObjectTest {
protected:
    FrameAddressCommands()
    {
        Open();
        frame_ = ShowFrame(skein_, false);
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        Data4& addr = skein_.GetAddressTable();
        // Records are numbered from 1, so the last one is RecordCount() itself. Records of another
        // type, such as groups, are passed over. The walk moves the table's current record and
        // does not put it back.
        for (int32_t record = 1; record <= addr.RecordCount(); ++record) {
            addr.Go(record);
            if (std::string(Trim(addr.FieldByName(addr::kType).GetText())) == addr::kTypeAddress)
                names.emplace_back(Trim(addr.FieldByName(addr::kRealName).GetText()));
        }
        return names;
    }

    /// Answers the open-file dialog with a file and the kind of file it is said to be.
    static void ChooseFile(const Path& file, const QString& filter)
    {
        // Copies both arguments, because the handler runs after ChooseFile has returned and the
        // QString made from the caller's literal is gone by then.
        WhenModal([file, filter](QWidget& shown) {
            auto& dialog = dynamic_cast<QFileDialog&>(shown);
            dialog.selectNameFilter(filter);
            // Typed, as the user would: a file chosen in the list may not hold before the folder has been read.
            dialog.setDirectory(QString::fromStdString(file.parent_path().string()));
            // This is the name of the field in Qt's own file dialog; a native dialog would have no
            // such child.
            auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(file.filename().string()));
            // QFileDialog makes done() protected, so it is called through QDialog, where it is
            // public. Being virtual, it still runs QFileDialog's version.
            static_cast<QDialog&>(dialog).done(QDialog::Accepted);
        });
    }

    std::unique_ptr<TSkeinSDIFrame> frame_;
};

TEST_F(FrameAddressCommands, ImportTakesTheImporterOfTheChosenKindAndSaysHowManyCame)
{
    TScriptedPrompter prompter;
    const Path ascii = home_.Write("friends.asc", "ann@example.org,Ann Archer\nbob@example.org,Bob Baker\n");
    // The chosen filter, not the content of the file, decides which importer reads it.
    ChooseFile(ascii, "ASCII Comma Delimited (*.asc)");
    ASSERT_TRUE(DispatchCommand(Command::ImportAddresses, frame_.get()));
    EXPECT_THAT(prompter.TakeTexts(), ElementsAre("Imported 2 addresses"));
    EXPECT_THAT(Names(), ElementsAre("Ann Archer", "Bob Baker"));

    const Path card = home_.Write("cid.vcf", "BEGIN:VCARD\nFN:Cid Cooper\nEMAIL:cid@example.org\nEND:VCARD\n");
    ChooseFile(card, "vCard (*.vcf)");
    ASSERT_TRUE(DispatchCommand(Command::ImportAddresses, frame_.get()));
    EXPECT_THAT(prompter.TakeTexts(), ElementsAre("Imported 1 addresses"));
    // The second import adds to the first: two addresses from the text file and one from the card.
    EXPECT_THAT(Names(), ElementsAre("Ann Archer", "Bob Baker", "Cid Cooper"));
}

TEST_F(FrameAddressCommands, ImportCancelledImportsNothing)
{
    TScriptedPrompter prompter;
    WhenModal([](QWidget& shown) { dynamic_cast<QFileDialog&>(shown).reject(); });
    // A cancelled import still counts as a command that was handled, hence true, but it shows no
    // message and adds no record.
    ASSERT_TRUE(DispatchCommand(Command::ImportAddresses, frame_.get()));
    EXPECT_TRUE(prompter.TakeTexts().empty());
    EXPECT_TRUE(Names().empty());
}

TEST_F(FrameAddressCommands, TheWizardsToButtonTakesTheAddressChosenInTheBook)
{
    TAddressTables tables{skein_.GetAddressTable(), skein_.GetGroupTable()};
    // Calls the importer directly, without a dialog, to put a single address into the book; the
    // result is the number imported.
    ASSERT_EQ(ImportAsciiAddressBook(tables, home_.Write("one.asc", "ann@example.org,Ann Archer\n")), 1);
    std::string shown;
    WhenModal([&shown](QWidget& wizard) {
        auto* choose = wizard.findChild<QPushButton*>("chooseTo");
        ASSERT_NE(choose, nullptr);
        ASSERT_TRUE(choose->isEnabled()) << "the wizard has no way into the address book";
        // The book opens on top of the wizard, so its handler is set up inside the wizard's,
        // before the click. With one address in the table, row 0 is Ann; To takes her as recipient
        // and OK closes the book.
        WhenModal([](QWidget& book) {
            auto& window = dynamic_cast<TAddrBookDlg&>(book);
            ClickRow(window.GetList(), 0);
            Press(window, TAddrBookDlg::IdTo);
            Press(window, IdOk);
        });
        QTest::mouseClick(choose, Qt::LeftButton);
        // Copied out now, since the wizard is gone once the command returns.
        shown = wizard.findChild<QLineEdit*>("to")->text().toStdString();
        dynamic_cast<QWizard&>(wizard).reject();
    });
    ASSERT_TRUE(DispatchCommand(Command::NewMessageWizard, frame_.get()));
    // The field receives the bare address, without the name Ann Archer.
    EXPECT_EQ(shown, "ann@example.org");
}

} // namespace
} // namespace quillet
