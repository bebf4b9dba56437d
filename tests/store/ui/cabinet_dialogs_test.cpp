/*
 * Drives the cabinet dialogs with real mouse and key events and checks what they leave behind in
 * the shared table, in the stored file and in the message rows. A dialog blocks its caller until
 * it closes, so a test first registers the answer for the next modal dialog and then takes the
 * step that opens it; inside the tree dialog the same is done again for the nested ones. The
 * fixture adds three cabinets to those the store starts with, and Projects lies under Work. Many
 * checks load a second table from disk, because the shared one alone would not show whether a
 * change was saved.
 */
#include "fhtool/ui/edit_box.h"
#include "services/ui/control_id.h"
#include "store/account.h"
#include "store/skein_fixture.h"
#include "store/store_utilities.h"
#include "store/ui/cabinet_dialogs.h"
#include "support/ui/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;

// A disabled button ignores clicks, and a modal dialog without an answer would stay open, so the
// state is checked first. The ASSERT macros need a void function and leave only this helper, not
// the calling test.
void Press(QWidget& dialog, int id)
{
    auto* button = FindControlAs<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    ASSERT_TRUE(button->isEnabled()) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

TFCListBoxTB& TreeOf(QWidget& dialog)
{
    return *FindControlAs<TFCListBoxTB>(dialog, TFCListDlg::IdTree);
}

// Gives each row two blanks per level, so one list of strings checks order and nesting together:
// Projects, at level 2, reads "    Projects".
std::vector<std::string> RowTexts(const TFCListBoxTB& tree)
{
    std::vector<std::string> texts;
    for (int row = 0; row < tree.GetCount(); ++row)
        texts.push_back(std::string(2 * static_cast<size_t>(tree.GetItemAt(row)->GetLevel()), ' ') +
                        tree.GetItemAt(row)->GetText());
    return texts;
}

// Adds the width of what stands before the text to the left edge of the row, and five pixels more,
// so that the click falls on the text and not on a mark in front of it.
QPoint OnText(const TFCListBoxTB& tree, int row)
{
    const int left = tree.GetItemAt(row)->TextLeft(tree.MakeRowPaint(nullptr, {}), false);
    return {tree.GetItemRect(row).left() + left + 5, tree.GetItemRect(row).center().y()};
}

// Takes the first row with exactly this text, so the names in a test must differ. The click must
// also make the row current, since the buttons act on the selection.
void ClickRow(QWidget& dialog, std::string_view text)
{
    TFCListBoxTB& tree = TreeOf(dialog);
    for (int row = 0; row < tree.GetCount(); ++row) {
        if (tree.GetItemAt(row)->GetText() == text) {
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, OnText(tree, row));
            ASSERT_EQ(tree.GetCurrentRow(), row);
            return;
        }
    }
    FAIL() << "no row " << text;
}

bool IsEnabled(QWidget& dialog, int id)
{
    // The dialog asks its enablers on a timer; a click has just changed the selection.
    QTest::qWait(200);
    return FindControl(dialog, id)->isEnabled();
}

/// Answers the add-or-change dialog that the next step opens with a name.
void WillName(std::string name, bool highlight = false)
{
    // The handler runs after this function has returned, so it captures its values by copy.
    WhenModal([name, highlight](QWidget& shown) {
        auto* edit = FindControlAs<TEditBox>(shown, TFCDlg::IdName);
        // Selects the old name so that typing replaces it; otherwise a change from Work to Office
        // would mix the two.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(name));
        if (highlight)
            QTest::mouseClick(FindControlAs<QCheckBox>(shown, TFCDlg::IdHighlight), Qt::LeftButton);
        Press(shown, IdOk);
    });
}

/// Answers the delete dialog that the next step opens: a disposition, and for Refile the list entry to choose.
void WillDispose(int choice, int entry = -1)
{
    WhenModal([choice, entry](QWidget& shown) {
        auto* radio = FindControlAs<QRadioButton>(shown, choice);
        // A radio button takes clicks on its mark and its text.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        EXPECT_TRUE(radio->isChecked());
        // The default of -1 leaves the list of targets alone; 0 is a real entry, the empty one.
        if (entry >= 0)
            FindControlAs<QComboBox>(shown, TDelFCDlg::IdTargets)->setCurrentIndex(entry);
        Press(shown, IdOk);
    });
}

class CabinetDialogTest : public DataObjectTest {
protected:
    CabinetDialogTest()
    {
        Open();
        work_ = skein_.GetCabinets().AddCabinet("Work").GetID();
        home_cabinet_ = skein_.GetCabinets().AddCabinet("Home").GetID();
        projects_ = skein_.GetCabinets().AddCabinet("Projects", work_).GetID();
        // Saved here, so the file and the shared table agree before a test starts to change
        // either.
        skein_.GetCabinets().Save();
    }

    TFilingCabinet& Cabinet(int32_t id) { return *skein_.GetCabinets().Find(id); }
    std::string CodeOf(int32_t id) { return Cabinet(id).GetCode(); }

    /// A message filed in the cabinet, incoming or outgoing and sent.
    int32_t FileInto(int32_t cabinet, std::string_view subject, bool outgoing = false, bool read = false)
    {
        TQuilMessage message;
        message.SetHeaderValue("Subject", subject);
        message.SetBodyString("text");
        // Outgoing mail is marked as read whatever the caller passes, which makes it count as
        // sent.
        message.Properties().read = read || outgoing;
        if (outgoing)
            message.Properties().type = TMessProperties::kOutgoing;
        // A message refers to its cabinet by code, not by id.
        message.Properties().cabinetCode = CodeOf(cabinet);
        return Mess().AppendMessage(message, true);
    }

    // Moves the message table to the record and leaves it there. The field text is trimmed on the
    // right so that it compares equal to a bare code.
    std::string CodeOfRow(int32_t record)
    {
        Mess().Go(record);
        return std::string(TrimRight(Mess().FieldByName("FCID").GetText()));
    }

    // Runs the tree dialog with the given steps as its user and returns the code of the chosen
    // cabinet, or an empty string after Cancel. The steps must close the dialog.
    std::string RunTree(std::function<void(QWidget&)> act)
    {
        WhenModal(std::move(act));
        return RunFilingCabinetDialog(nullptr, skein_.GetCabinets(), "Choose");
    }

    int32_t work_ = 0;
    int32_t home_cabinet_ = 0;
    int32_t projects_ = 0;
};

TEST_F(CabinetDialogTest, TheTreeListsTheInBoxAndTheUsersCabinetsUnderTheTopRow)
{
    const std::string code = RunTree([this](QWidget& shown) {
        EXPECT_EQ(shown.windowTitle(), "Choose");
        EXPECT_THAT(RowTexts(TreeOf(shown)),
                    ElementsAre("Filing Cabinets", "  InBox", "  Work", "    Projects", "  Home"));
        EXPECT_EQ(TreeOf(shown).GetRecordIdAt(0), TFCListBoxTB::kTopRecordId);
        // Nothing has been clicked yet, and the top row is no cabinet that could be changed,
        // deleted or given a sub-cabinet.
        for (const int id : {TFCListDlg::IdAddSub, TFCListDlg::IdEdit, TFCListDlg::IdDelete})
            EXPECT_FALSE(IsEnabled(shown, id)) << id;
        ClickRow(shown, "Home");
        EXPECT_TRUE(IsEnabled(shown, TFCListDlg::IdAddSub));
        Press(shown, IdOk);
    });
    EXPECT_EQ(code, CodeOf(home_cabinet_));
}

TEST_F(CabinetDialogTest, TheTopRowGivesTheSystemBoxesAndCancelGivesNothing)
{
    EXPECT_EQ(RunTree([](QWidget& shown) { Press(shown, IdOk); }), kSystemBoxCode);
    EXPECT_EQ(RunTree([](QWidget& shown) { Press(shown, IdCancel); }), "");
    // A double click chooses as OK does.
    EXPECT_EQ(RunTree([](QWidget& shown) {
                  TFCListBoxTB& tree = TreeOf(shown);
                  // Row 0 is the top row, so row 1 is the InBox.
                  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, OnText(tree, 1));
              }),
              kInBoxCode);
}

TEST_F(CabinetDialogTest, OkKeepsWhatWasAddedAndChangedAndCancelTakesItBack)
{
    int announced = 0;
    QObject listener;
    TWindowNotifier::AddWindow(&listener, Notice::CabinetsReloaded, [&](const TNotice&) { ++announced; });

    RunTree([](QWidget& shown) {
        ClickRow(shown, "Work");
        // The answer must be registered before the press, because the press returns only when the
        // nested dialog has closed.
        WillName("Clients");
        Press(shown, TFCListDlg::IdAddSub);
        WillName("Office");
        Press(shown, TFCListDlg::IdEdit);
        // Work is still selected after the addition, so the edit renames it and not the new
        // cabinet. Clients comes after Projects: a new cabinet goes behind its siblings and is not
        // sorted by name.
        EXPECT_THAT(RowTexts(TreeOf(shown)),
                    ElementsAre("Filing Cabinets", "  InBox", "  Office", "    Projects", "    Clients", "  Home"));
        Press(shown, IdCancel);
    });
    EXPECT_EQ(Cabinet(work_).GetName(), "Work");
    // Three cabinets come from the fixture and six were there before; Clients would have made ten.
    EXPECT_EQ(skein_.GetCabinets().GetCount(), 9u);
    {
        // A separate table shows what the file holds, whatever the shared table says.
        TFilingCabinetTable stored;
        ASSERT_EQ(stored.Load(), LoadResult::Loaded);
        EXPECT_EQ(stored.GetCount(), 9u);
        EXPECT_EQ(stored.Find(work_)->GetName(), "Work");
    }

    const std::string code = RunTree([](QWidget& shown) {
        ClickRow(shown, "Home");
        WillName("Family", true);
        Press(shown, TFCListDlg::IdEdit);
        WillName("Travel");
        // Unlike IdAddSub, this button puts the new cabinet at the top level although Home is
        // selected.
        Press(shown, TFCListDlg::IdAdd);
        ClickRow(shown, "Travel");
        Press(shown, IdOk);
    });
    TFilingCabinetTable stored;
    ASSERT_EQ(stored.Load(), LoadResult::Loaded);
    EXPECT_EQ(stored.Find(home_cabinet_)->GetName(), "Family");
    EXPECT_TRUE(stored.Find(home_cabinet_)->IsHighlighted());
    ASSERT_NE(stored.FindByCode(code), nullptr);
    EXPECT_EQ(stored.FindByCode(code)->GetName(), "Travel");
    EXPECT_EQ(stored.FindByCode(code)->GetParentID(), TTreeSerialStreamRecord::kNoParent);
    // One notice for both runs together: the edit and the addition kept by OK are not announced
    // one by one.
    EXPECT_EQ(announced, 1);
    // The handler refers to local variables, so it has to go before they do.
    TWindowNotifier::RemoveWindow(&listener, Notice::CabinetsReloaded);
}

TEST_F(CabinetDialogTest, CancelAfterADeletionLeavesTheCabinetGoneAndTheCountsRight)
{
    FileInto(work_, "one");
    FileInto(work_, "two");
    const int32_t inboxBefore = Unread(kInBoxCode);
    const std::string code = RunTree([](QWidget& shown) {
        ClickRow(shown, "Work");
        WillDispose(TDelFCDlg::IdToSystemBoxes);
        Press(shown, TFCListDlg::IdDelete);
        // Projects loses its parent and joins the end of the top level, behind Home.
        EXPECT_THAT(RowTexts(TreeOf(shown)), ElementsAre("Filing Cabinets", "  InBox", "  Home", "  Projects"));
        Press(shown, IdCancel);
    });
    EXPECT_EQ(code, "");
    // Cancel takes back names and additions but not a deletion, whose messages have already been
    // refiled.
    EXPECT_EQ(skein_.GetCabinets().Find(work_), nullptr);
    TFilingCabinetTable stored;
    ASSERT_EQ(stored.Load(), LoadResult::Loaded);
    EXPECT_EQ(stored.Find(work_), nullptr);
    // Both messages were unread and incoming, so the InBox gains exactly two.
    EXPECT_EQ(Unread(kInBoxCode), inboxBefore + 2);
    // Compares the counts that are kept with counts taken afresh from the rows; moving messages
    // must update both alike.
    EXPECT_EQ(StoredCounts(), RecountRows());
    // The sub-cabinet moved up to the deleted cabinet's place.
    EXPECT_EQ(stored.Find(projects_)->GetParentID(), TTreeSerialStreamRecord::kNoParent);
    EXPECT_EQ(Cabinet(projects_).GetParentID(), TTreeSerialStreamRecord::kNoParent);
}

TEST_F(CabinetDialogTest, DeletingFilesTheMessagesAsChosen)
{
    struct TCase {
        int choice;
        int entry;
        std::string incomingTo;
        std::string sentTo;
    };
    const std::string work = CodeOf(work_);
    // The system boxes split the mail by direction, while the trash and a chosen cabinet take both
    // kinds. Refile with the empty entry falls back to the system boxes.
    const TCase cases[] = {
        {TDelFCDlg::IdToSystemBoxes, -1, std::string(kInBoxCode), std::string(kSentCode)},
        {TDelFCDlg::IdToTrash, -1, std::string(kTrashCode), std::string(kTrashCode)},
        // The list starts with an empty entry; the first cabinet follows it.
        {TDelFCDlg::IdRefile, 1, work, work},
        {TDelFCDlg::IdRefile, 0, std::string(kInBoxCode), std::string(kSentCode)},
    };
    for (const TCase& test : cases) {
        // Each pass needs a new cabinet, as the pass before has deleted its own. It is added last,
        // so Work stays the first real entry in the list.
        const int32_t doomed = skein_.GetCabinets().AddCabinet("Doomed").GetID();
        const int32_t incoming = FileInto(doomed, "received");
        const int32_t sent = FileInto(doomed, "sent", true);
        WillDispose(test.choice, test.entry);
        EXPECT_TRUE(RunRemoveFilingCabinetDialog(skein_.GetCabinets(), nullptr, doomed));
        EXPECT_EQ(skein_.GetCabinets().Find(doomed), nullptr);
        EXPECT_EQ(CodeOfRow(incoming), test.incomingTo) << test.choice;
        EXPECT_EQ(CodeOfRow(sent), test.sentTo) << test.choice;
        EXPECT_EQ(StoredCounts(), RecountRows()) << test.choice;
    }
}

TEST_F(CabinetDialogTest, SystemCabinetsAndMessagesThatCannotMoveKeepTheirCabinet)
{
    // No answer is registered, so the refusal has to come before a dialog opens.
    EXPECT_FALSE(RunRemoveFilingCabinetDialog(skein_.GetCabinets(), nullptr,
                                              skein_.GetCabinets().FindByCode(kInBoxCode)->GetID()));
    // Mail that was never sent is not filed anywhere but the OutBox; the cabinet stays with it.
    TQuilMessage unsent;
    unsent.SetBodyString("draft");
    // FileInto marks its outgoing mail as read; here that flag is left alone, so the message
    // counts as unsent.
    unsent.Properties().type = TMessProperties::kOutgoing;
    unsent.Properties().cabinetCode = CodeOf(home_cabinet_);
    const int32_t record = Mess().AppendMessage(unsent, true);
    // Drops earlier texts so that the count below covers this one deletion.
    prompter_.TakeTexts();
    WillDispose(TDelFCDlg::IdToSystemBoxes);
    // The user confirms, yet the result is false: one message that cannot move is enough to keep
    // the cabinet.
    EXPECT_FALSE(RunRemoveFilingCabinetDialog(skein_.GetCabinets(), nullptr, home_cabinet_));
    EXPECT_NE(skein_.GetCabinets().Find(home_cabinet_), nullptr);
    EXPECT_EQ(CodeOfRow(record), CodeOf(home_cabinet_));
    EXPECT_EQ(prompter_.TakeTexts().size(), 1u);
}

TEST_F(CabinetDialogTest, AnEditOutsideTheTreeDialogIsSavedAndAnnouncedAtOnce)
{
    std::vector<TNotice> notices;
    QObject listener;
    TDBWin::AddNoticeWindow(&listener, Audience::Cabinets, [&](const TNotice& notice) { notices.push_back(notice); });
    WillName("Garden");
    // An id of -1 asks for a new cabinet, here with Home as parent. The call further down passes
    // an id instead and edits that cabinet.
    EXPECT_EQ(RunFilingCabinetEditDialog(skein_.GetCabinets(), nullptr, -1, home_cabinet_), kCabinetEditConfirmed);
    // The dialog returns only how it ended, so the id of the new cabinet is asked for separately.
    const int32_t added = GetLastFilingCabinetId();
    TFilingCabinetTable stored;
    ASSERT_EQ(stored.Load(), LoadResult::Loaded);
    ASSERT_NE(stored.Find(added), nullptr);
    EXPECT_EQ(stored.Find(added)->GetName(), "Garden");
    EXPECT_EQ(stored.Find(added)->GetParentID(), home_cabinet_);
    // Home had no sub-cabinets, so this is the key of a first child.
    EXPECT_EQ(stored.Find(added)->GetOrderKey(), "A");
    EXPECT_EQ(stored.Find(added)->GetCode().size(), kCabinetCodeLength);
    ASSERT_FALSE(notices.empty());
    // Other notices may come before it; only the last one is fixed.
    EXPECT_EQ(notices.back().notice, Notice::RowAdded);
    EXPECT_EQ(notices.back().value, added);

    WhenModal([](QWidget& shown) { Press(shown, IdCancel); });
    EXPECT_EQ(RunFilingCabinetEditDialog(skein_.GetCabinets(), nullptr, added, -1), kCabinetEditCancelled);
    EXPECT_EQ(Cabinet(added).GetName(), "Garden");
    TDBWin::RemoveNoticeWindow(&listener, Audience::Cabinets);
}

TEST_F(CabinetDialogTest, TheChooserLetsTheOpenTreeSaveFirst)
{
    int saved = 0;
    SetSaveCabinetTreeHook([&] { ++saved; });
    WhenModal([](QWidget& shown) { Press(shown, IdCancel); });
    EXPECT_EQ(BrowseForFilingCabinet("Move Messages to Cabinet ?"), "");
    // The hook has run even though the chooser was cancelled.
    EXPECT_EQ(saved, 1);
    // The hook is global and refers to a local counter, so it is cleared before the test ends.
    SetSaveCabinetTreeHook({});
}

TEST_F(CabinetDialogTest, HighlightingFollowsTheSettingsForSystemCabinetsAndTheRecordForOthers)
{
    TQuilletConfig::WriteInt("Config", "FCHighInBox", 0);
    Cabinet(work_).SetHighlight(true);
    skein_.GetCabinets().FindByCode(kSpamCode)->SetHighlight(true);
    // The InBox follows the setting written above. Sent and All are highlighted without one, Spam
    // goes by its record like the user's own cabinets, and a code that belongs to no cabinet gives
    // false.
    const std::pair<std::string, bool> cases[] = {
        {std::string(kInBoxCode), false},
        {std::string(kSentCode), true},
        {std::string(kAllCode), true},
        {CodeOf(work_), true},
        {CodeOf(home_cabinet_), false},
        {std::string(kSpamCode), true},
        {"ZZZZ", false},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(GetCabinetHighlight(code), expected) << code;
}

TEST_F(CabinetDialogTest, TheShortcutsActOnTheGlobalMessageTable)
{
    const int32_t record = FileInto(work_, "moved");
    MoveMessageToCabinet(record, CodeOf(home_cabinet_));
    EXPECT_EQ(CodeOfRow(record), CodeOf(home_cabinet_));
    // The toggle takes no record number and acts on the row where the table stands.
    Mess().Go(record);
    EXPECT_EQ(ToggleDeleteCurrentMessage(), record);
    EXPECT_EQ(CodeOfRow(record), kTrashCode);
    EXPECT_EQ(StoredCounts(), RecountRows());

    TAccountConn& conn = GetCurrentAccount().conn;
    conn.winsockDirectory = "/opt/net";
    conn.defaultWinsockDirectory = "/usr/lib/net";
    // Filled beforehand, so the check shows that the call clears both strings and does not just
    // leave them untouched.
    std::string directory = "x";
    std::string fallback = "y";
    conn.loadWinsockByName = true;
    GetWinsockDirectories(directory, fallback);
    EXPECT_EQ(directory + fallback, "");
    conn.loadWinsockByName = false;
    GetWinsockDirectories(directory, fallback);
    EXPECT_EQ(directory, "/opt/net");
    EXPECT_EQ(fallback, "/usr/lib/net");
}

} // namespace
} // namespace quillet
