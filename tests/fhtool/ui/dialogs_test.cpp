/*
 * Drives modal dialogs with real key and mouse events and checks what their callers get back.
 * Tests that open a dialog first hand a lambda to WhenModal and then make the blocking call; the
 * lambda acts on the shown dialog and has to end it, or the call would not return. Controls are
 * found by their ids, so the tests do not depend on layout. One table test covers the text
 * splitter, which needs no dialog.
 */
#include "fhtool/ui/easy_dialog.h"
#include "fhtool/ui/get_string_dialog.h"
#include "fhtool/ui/message_box_dialog.h"
#include "fhtool/ui/widget_prompter.h"
#include "services/serial_table.h"
#include "services/ui/control_id.h"
#include "support/ui/modal.h"
#include "support/ui/snapshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;

constexpr int kName = 101;
constexpr int kKeep = 102;
constexpr int kItems = 103;

// Works for buttons that have a control id, such as IdOk and IdCancel, whatever dialog they stand
// in.
void Press(QWidget& dialog, int id)
{
    QTest::mouseClick(FindControlAs<QPushButton>(dialog, id), Qt::LeftButton);
}

/// An easy dialog with an edit line, a check box and a list.
class TRebuildDialog : public TEasyDialog {
public:
    // The ids given here are the link between the controls and the SetText, SetCheck and
    // AddListItem calls of the tests. The controls are children of the dialog, which deletes them,
    // so the plain pointers are valid only as long as the dialog is.
    TRebuildDialog() : TEasyDialog(nullptr, "Rebuild")
    {
        auto* layout = new QVBoxLayout(this);
        name = new QLineEdit(this);
        keep = new QCheckBox("Keep the old tables", this);
        items = new QListWidget(this);
        SetControlId(*name, kName);
        SetControlId(*keep, kKeep);
        SetControlId(*items, kItems);
        items->setSelectionMode(QAbstractItemView::MultiSelection);
        // The casts give the three pointers one common type, without which the braced list could
        // not be iterated.
        for (QWidget* control :
             {static_cast<QWidget*>(name), static_cast<QWidget*>(keep), static_cast<QWidget*>(items)})
            layout->addWidget(control);
        layout->addWidget(MakeButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    }

    QLineEdit* name;
    QCheckBox* keep;
    QListWidget* items;
};

// The values are set before the dialog is shown, held by it, and found in the controls while it
// runs. After Ok the getters return what the user left in the controls.
TEST(EasyDialog, ActionsFillTheControlsAndOkReadsTextsAndChecksBack)
{
    TRebuildDialog dialog;
    dialog.SetText(kName, "first");
    dialog.SetText(kName, "MESS");
    dialog.SetCheck(kKeep, 1);
    dialog.AddListItem(kItems, "Messages", true);
    dialog.AddListItem(kItems, "Addresses", false);
    EXPECT_EQ(dialog.GetText(kName), "MESS") << "a second text replaces the first";
    // An id that was never set reads as an empty text or as 0, not as an error.
    EXPECT_EQ(dialog.GetText(999), "");
    EXPECT_EQ(dialog.GetCheck(999), 0);
    WhenModal([&](QWidget& shown) {
        EXPECT_EQ(dialog.name->text(), "MESS");
        ASSERT_EQ(dialog.items->count(), 2);
        EXPECT_EQ(dialog.items->item(0)->text(), "Messages");
        EXPECT_TRUE(dialog.items->item(0)->isSelected());
        EXPECT_EQ(dialog.items->item(1)->text(), "Addresses");
        EXPECT_FALSE(dialog.items->item(1)->isSelected());
        EXPECT_TRUE(dialog.keep->isChecked());
        // Space toggles the box from checked to unchecked, so GetCheck has to go from 1 to 0 after
        // Ok.
        QTest::keyClick(dialog.keep, Qt::Key_Space);
        dialog.name->setText("ADDR");
        Press(shown, IdOk);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetCheck(kKeep), 0);
    EXPECT_EQ(dialog.GetText(kName), "ADDR");
}

// The user changes both controls before cancelling, so the getters can return the old values only
// if Cancel skips the reading back.
TEST(EasyDialog, CancelLeavesEveryActionAsItWasSet)
{
    TRebuildDialog dialog;
    dialog.SetText(kName, "MESS");
    dialog.SetCheck(kKeep, 1);
    WhenModal([&](QWidget& shown) {
        dialog.name->setText("changed");
        QTest::keyClick(dialog.keep, Qt::Key_Space);
        Press(shown, IdCancel);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.GetText(kName), "MESS");
    EXPECT_EQ(dialog.GetCheck(kKeep), 1);
    // These two functions work on the control itself and not on the stored values, so they can be
    // used after the dialog has closed. An id without a control reads as an empty text.
    SetDialogItemText(dialog, kName, "by id");
    EXPECT_EQ(GetDialogItemText(dialog, kName), "by id");
    EXPECT_EQ(GetDialogItemText(dialog, 4242), "");
}

TEST(SplitIntoEntries, PiecesKeepWhatStandsInBracketsAndQuotes)
{
    // Each case holds the text, the bracket pair and the expected pieces. Empty pieces are
    // dropped, so "a,,b,c" gives three and ",," none. Separators inside quotes or nested brackets
    // do not split, and an unclosed quote or bracket runs to the end of the text. Blanks after a
    // separator stay, as in " Bob", while a carriage return is removed and its line feed kept.
    const std::tuple<std::string_view, std::string_view, std::vector<std::string>> cases[] = {
        {"a,,b,c", "", {"a", "b", "c"}},
        {"\"Doe, Jane\" <jane@example.org>, Bob", "<>", {"\"Doe, Jane\" <jane@example.org>", " Bob"}},
        {"x <a, <b, c>>, y", "<>", {"x <a, <b, c>>", " y"}},
        {"open <a, b", "<>", {"open <a, b"}},
        {"\"open, quote", "", {"\"open, quote"}},
        {"one\r\n,two", "", {"one\n", "two"}},
        {",,", "", {}},
    };
    for (const auto& [text, brackets, expected] : cases) {
        // The old entry shows that the function replaces the contents of the vector instead of
        // appending to them.
        std::vector<std::string> pieces{"stale"};
        SplitTextToStrings(text, ',', brackets, pieces);
        EXPECT_EQ(pieces, expected) << text;
    }
}

/// A serial table of named records.
class TNames : public TSerialTable<TSerialStreamRecord> {
public:
    // Ids come from the table when a record is added, so tests read them back with At(i).GetID()
    // and do not assume them.
    explicit TNames(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            TSerialStreamRecord record;
            record.SetName(name);
            Add(record);
        }
    }
};

// Picks the list by visibility, because a dialog may hold further lists that are hidden. With none
// visible it throws, since a reference cannot stand for "not found".
QListWidget& VisibleList(QWidget& dialog)
{
    for (QListWidget* list : dialog.findChildren<QListWidget*>()) {
        if (list->isVisible())
            return *list;
    }
    throw std::runtime_error("no list is shown");
}

TEST(GetStringDialog, OneEntryIsChosenByOkOrByADoubleClick)
{
    const std::vector<std::string> accounts{"Home", "Work", "Club"};
    WhenModal([](QWidget& dialog) {
        QListWidget& list = VisibleList(dialog);
        EXPECT_EQ(dialog.windowTitle(), "Check Mail for Which Account?");
        EXPECT_EQ(list.currentRow(), 0);
        Snapshot(dialog, "get-string");
        // The caret starts at row 0, so one Down selects row 1, "Work", and the call returns 1.
        QTest::keyClick(&list, Qt::Key_Down);
        Press(dialog, IdOk);
    });
    EXPECT_EQ(ChooseStringListItem("Check Mail for Which Account?", accounts), 1);
    // The index can still be read when the dialog is gone; a later call that is cancelled does not
    // reset it.
    EXPECT_EQ(GetChosenIndex(), 1);

    WhenModal([](QWidget& dialog) {
        QListWidget& list = VisibleList(dialog);
        const QRect row = list.visualItemRect(list.item(2));
        // The single click comes first because a Qt item view takes a double click on an item that
        // was not pressed before as a plain press.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, row.center());
    });
    EXPECT_EQ(ChooseStringListItem("Account", accounts), 2);

    WhenModal([](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    // The result tells of the cancelling with -1, so a caller has to look at it and not at
    // GetChosenIndex, which still gives 2.
    EXPECT_EQ(ChooseStringListItem("Account", accounts, 2), -1);
    EXPECT_EQ(GetChosenIndex(), 2) << "Cancel leaves the index as it was";
}

// The same vector is passed to both calls: it must come back untouched from the cancelled one and
// be replaced entirely by the accepted one.
TEST(GetStringDialog, SeveralEntriesAreChosenInListOrderAndCancelChangesNothing)
{
    std::vector<std::string> offered{"Family", "Friends", "Work"};
    std::vector<std::string> chosen{"Before"};
    WhenModal([](QWidget& dialog) { Press(dialog, IdCancel); });
    EXPECT_EQ(EditStringLists("Select Address Group", offered, chosen, true), IdCancel);
    EXPECT_THAT(chosen, ElementsAre("Before"));

    WhenModal([](QWidget& dialog) {
        QListWidget& list = VisibleList(dialog);
        EXPECT_TRUE(list.item(0)->isSelected()) << "the first entry starts selected";
        // Shift+End extends the selection from the first entry, which is already selected, down to
        // the last, so all three are chosen.
        QTest::keyClick(&list, Qt::Key_End, Qt::ShiftModifier);
        // Return pressed in the list ends the dialog just as Ok does.
        QTest::keyClick(&list, Qt::Key_Return);
    });
    EXPECT_EQ(EditStringLists("Select Address Group", offered, chosen, true), IdOk);
    EXPECT_THAT(chosen, ElementsAre("Family", "Friends", "Work"));
    EXPECT_THAT(offered, ElementsAre("Family", "Friends", "Work"));
}

// These functions return the id of the chosen record, not its row. They also take a list of record
// pointers or one joined text as their source.
TEST(GetStringDialog, RecordsAreChosenByTheirIds)
{
    const TNames accounts{"Home", "Work"};
    WhenModal([](QWidget& dialog) {
        QTest::keyClick(&VisibleList(dialog), Qt::Key_Down);
        Press(dialog, IdOk);
    });
    EXPECT_EQ(ChooseListEntry("Check Mail for Which Account?", accounts), accounts.At(1).GetID());

    const TNames none{};
    WhenModal([](QWidget& dialog) { Press(dialog, IdOk); });
    // With nothing to choose, Ok gives 0 and Cancel gives -1, so a caller can tell the two apart.
    EXPECT_EQ(ChooseListEntry("Choose Address", none), 0);
    WhenModal([](QWidget& dialog) { Press(dialog, IdCancel); });
    EXPECT_EQ(ChooseListEntry("Choose Address", none), -1);

    // No key is pressed before Ok: the first entry is selected from the start and its id is
    // returned.
    WhenModal([](QWidget& dialog) { Press(dialog, IdOk); });
    EXPECT_EQ(ChooseTableEntry("Choose", {&accounts.At(0), &accounts.At(1)}), accounts.At(0).GetID());
    WhenModal([](QWidget& dialog) {
        QTest::keyClick(&VisibleList(dialog), Qt::Key_End, Qt::ShiftModifier);
        Press(dialog, IdOk);
    });
    // The text is split at the commas for the list, and the chosen entries are joined again with
    // the same separator, so choosing all of them gives back the input.
    EXPECT_EQ(ChooseFromTextJoined("Choose Addresses to Add", "a@x.org,b@x.org,c@x.org", true, ',', ""),
              "a@x.org,b@x.org,c@x.org");
}

TEST(MessageBoxDialog, EnterAnswersYesAndClosingAnswersCancel)
{
    // Starts as false to show that the call writes the flag: the box is left unticked, so it has
    // to come back true.
    bool showAgain = false;
    WhenModal([](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Delete");
        EXPECT_EQ(FindControlAs<QLabel>(dialog, TMsgBoxTDialog::kMessageText)->text(), "Empty the Trash?");
        Snapshot(dialog, "message-box");
        QTest::keyClick(&dialog, Qt::Key_Return);
    });
    EXPECT_EQ(RunMessageBoxDialog(nullptr, "Delete", "Empty the Trash?", showAgain), IdYes);
    EXPECT_TRUE(showAgain);

    // Closing the window presses no button, yet the caller still gets a definite answer.
    WhenModal([](QWidget& dialog) { dialog.close(); });
    EXPECT_EQ(RunMessageBoxDialog(nullptr, "Delete", "Empty the Trash?", showAgain), IdCancel);
}

TEST(MessageBoxDialog, TickingTheBoxAsksNotToShowTheQuestionAgain)
{
    // The flag is stored for No as well as for Yes; it depends on the tick box alone and not on
    // the answer.
    for (const int answer : {IdYes, IdNo}) {
        bool showAgain = true;
        WhenModal([answer](QWidget& dialog) {
            QTest::keyClick(FindControl(dialog, TMsgBoxTDialog::kDoNotShowAgain), Qt::Key_Space);
            Press(dialog, answer);
        });
        EXPECT_EQ(RunMessageBoxDialog(nullptr, "Send", "Send now?", showAgain), answer);
        EXPECT_FALSE(showAgain);
    }
}

} // namespace
} // namespace quillet

namespace quillet {
namespace {

TEST(WidgetPrompter, QuestionsAndTextsAreAskedInDialogs)
{
    TWidgetPrompter prompter;
    WhenModal([](QWidget& box) {
        EXPECT_EQ(box.windowTitle(), "Send");
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    // This box has no Cancel button, so Escape counts as No.
    EXPECT_EQ(prompter.Ask({"Send the held messages?", "Send", PromptIcon::Question, PromptButtons::YesNo}),
              Answer::No);
    // Alt+Y is the shortcut of the Yes button, so this needs no search for the button.
    WhenModal([](QWidget& box) { QTest::keyClick(&box, Qt::Key_Y, Qt::AltModifier); });
    EXPECT_EQ(prompter.Ask({"Really?", "Send", PromptIcon::Question, PromptButtons::YesNoCancel}), Answer::Yes);

    WhenModal([](QWidget& dialog) {
        // The edit line is found by its object name "text", which the prompter has to keep.
        auto* edit = dialog.findChild<QLineEdit*>("text");
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->maxLength(), 256);
        Snapshot(dialog, "key-prompt");
        QTest::keyClicks(edit, "s3cret");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(
        prompter.AskText({.caption = "Please enter Encryption Key", .label = "Key", .maxLength = 256, .secret = true}),
        "s3cret");
    WhenModal([](QWidget& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    // Cancelling gives no value at all, neither the initial "kept" nor an empty string, so a
    // caller can tell it from an empty entry.
    EXPECT_EQ(prompter.AskText({.caption = "Name", .label = "Name", .initial = "kept"}), std::nullopt);
}

} // namespace
} // namespace quillet
