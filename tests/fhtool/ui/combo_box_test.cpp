/*
 * Checks two combo boxes, one listing a tree of items and one listing the records of a table whose
 * keys start with a given text. The second runs against a table held in memory, which implements
 * the seeking, skipping and evaluating that the box needs. Tests change the records of that table
 * directly and then refill the box or send it a notice. Entries reads the visible list back for
 * comparison.
 */
#include "fhtool/ui/db_combo_box.h"
#include "fhtool/ui/tree_combo_box.h"
#include "platform/text.h"
#include "support/ui/snapshot.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <gmock/gmock.h>

#include <map>

namespace quillet {
namespace {

using testing::ElementsAre;

std::vector<std::string> Entries(const QComboBox& box)
{
    std::vector<std::string> texts;
    for (int row = 0; row < box.count(); ++row)
        texts.push_back(box.itemText(row).toStdString());
    return texts;
}

TEST(TreeComboBox, ListsEveryItemInPreOrderWhetherCollapsedOrNot)
{
    auto root = std::make_unique<TTreeItem>();
    TTreeItem& mail = root->Emplace("Mail");
    mail.Emplace("Inbox").Emplace("Lists");
    mail.Emplace("Sent");
    root->Emplace("Archive");
    // The whole subtree is closed before the box takes the tree over, so the full list below shows
    // that the collapsed state is disregarded.
    mail.Collapse(TTreeItem::kWholeSubtree);
    TTreeComboBox box(nullptr, std::move(root));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_THAT(Entries(box), ElementsAre("Mail", "Inbox", "Lists", "Sent", "Archive"));
    EXPECT_TRUE(box.GetItemAt(0)->IsExpanded()) << "an item with children counts as open";

    // The spy starts after the window is shown and so counts two changes, one from SelectRow and
    // one from the Down key.
    QSignalSpy changed(&box, &TTreeComboBox::SelectionChanged);
    box.SelectRow(2);
    EXPECT_EQ(box.GetCurrentItem()->GetText(), "Lists");
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.GetCurrentItem()->GetText(), "Sent");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(box.currentText(), "Sent");
    EXPECT_EQ(box.GetItemAt(9), nullptr);
    box.showPopup();
    Snapshot(*box.view(), "tree_combo_box");
    box.hidePopup();
}

TEST(TreeComboBox, MeasuresItsRowsInTheFontOfTheBarItStandsOn)
{
    QToolBar bar;
    QFont large = bar.font();
    large.setPixelSize(40);
    bar.setFont(large);
    auto* onBar = new TTreeComboBox(&bar, std::make_unique<TTreeItem>());
    bar.addWidget(onBar);
    TTreeComboBox alone(nullptr, std::make_unique<TTreeItem>());
    // With a font 40 pixels high on the bar, a row must be taller than 40; the box without a
    // parent keeps its smaller rows.
    EXPECT_GT(onBar->GetRowHeight(), 40);
    EXPECT_LT(alone.GetRowHeight(), onBar->GetRowHeight());
}

TEST(TreeComboBox, AnEmptyTreeGivesAnEmptyList)
{
    TTreeComboBox box(nullptr, std::make_unique<TTreeItem>());
    box.SetupWindow();
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.GetCurrentItem(), nullptr);
}

/// A table of records with a key each, in the key's order, whose expressions are the names of its two fields.
class TFakeTable : public TComboTable {
public:
    struct TRecord {
        std::string key;
        std::string name;
    };
    std::map<int32_t, TRecord> records;

    bool SelectTag(std::string_view tag) override { return tag == "KEY"; }
    bool SeekInTag(std::string_view key) override
    {
        // The order is built anew at each seek, so records that a test has added or altered since
        // are taken in.
        order_.clear();
        for (const auto& [number, record] : records)
            order_.emplace_back(record.key, number);
        std::sort(order_.begin(), order_.end());
        // Finds the first key not below the one sought. Record numbers start at 1, so pairing the
        // key with 0 puts it ahead of each record with an equal key. "B" lands on B1, and "Z" runs
        // off the end and leaves 0 as the current record. Success does not mean that the key
        // matches; KeyStartsWith tells that.
        at_ = std::lower_bound(order_.begin(), order_.end(), std::pair(std::string(key), 0)) - order_.begin();
        current_ = at_ < order_.size() ? order_[at_].second : 0;
        return current_ > 0;
    }
    bool KeyStartsWith(std::string_view key) override
    {
        // The check for the record comes first because indexing the map with an unknown number
        // would add an empty record.
        return records.contains(current_) && records[current_].key.starts_with(key);
    }
    bool Skip() override
    {
        // Steps through the order built by the last SeekInTag, and past the end the current record
        // becomes 0.
        current_ = ++at_ < order_.size() ? order_[at_].second : 0;
        return current_ > 0;
    }
    int32_t GetRecordNumber() override { return current_; }
    bool Go(int32_t number) override
    {
        // Go sets the current record but not the place in order_, so a later Skip still counts
        // from the last seek.
        current_ = number;
        return records.contains(number);
    }
    std::unique_ptr<TRecordExpression> ParseExpression(std::string_view text) override
    {
        struct TField : TRecordExpression {
            // Holding the table by reference lets one parsed expression give the value of
            // whichever record is current at each call.
            TFakeTable& table;
            std::string field;
            TField(TFakeTable& t, std::string f) : table(t), field(std::move(f)) {}
            std::optional<std::string> Evaluate() override
            {
                const TRecord& record = table.records[table.current_];
                if (field == "EMPTY")
                    return std::nullopt;
                // The blanks round the value are there for the box to trim, as the expected
                // entries have none.
                return "  " + (field == "KEY" ? record.key : record.name) + " ";
            }
        };
        // An unknown text does not parse and gives null, while "EMPTY" parses and then yields no
        // value; the box marks the two cases differently.
        if (text != "KEY" && text != "NAME" && text != "EMPTY")
            return nullptr;
        return std::make_unique<TField>(*this, std::string(text));
    }

private:
    std::vector<std::pair<std::string, int32_t>> order_;
    size_t at_ = 0;
    // The number of the current record, or 0 when a seek or skip has run off the end.
    int32_t current_ = 0;
};

class ComboBoxDB : public testing::Test {
protected:
    void SetUp() override
    {
        // Record numbers and keys run in different orders: by key the records are 2, 1, 3, 4. A
        // list in record order would therefore fail the tests.
        table_.records = {{1, {"B1", "Bolt"}}, {2, {"A1", "Anchor"}}, {3, {"B2", "Bracket"}}, {4, {"C1", "Cable"}}};
    }

    TFakeTable table_;
    TComboBoxDB box_{nullptr, table_, "KEY", "KEY", "NAME"};
};

TEST_F(ComboBoxDB, ListsTheRecordsOfAKeyRangeByTheExpression)
{
    EXPECT_EQ(box_.Fill("B"), 2);
    EXPECT_THAT(Entries(box_), ElementsAre("Bolt", "Bracket"));
    // Filling selects the first entry, here Bolt, which is record 1.
    EXPECT_EQ(box_.GetCurrentRecordNumber(), 1);
    EXPECT_EQ(box_.GetRecordNumberAt(1), 3);
    EXPECT_EQ(box_.GetRecordNumberAt(2), -1);
    // With no expression given, the row's text comes from KEY even though the list shows NAME. A
    // given expression may have blanks round it, and one that does not parse or a row that does
    // not exist gives an empty text.
    EXPECT_EQ(box_.GetRowText(1), "B2");
    EXPECT_EQ(box_.GetRowText(1, " NAME "), "Bracket");
    EXPECT_EQ(box_.GetRowText(1, "NOSUCH"), "");
    EXPECT_EQ(box_.GetRowText(7), "");

    EXPECT_EQ(box_.Fill("", "KEY"), 4);
    EXPECT_THAT(Entries(box_), ElementsAre("A1", "B1", "B2", "C1"));
    EXPECT_EQ(box_.Fill("Z"), 0);
    EXPECT_EQ(box_.GetCurrentRecordNumber(), -1);
}

TEST_F(ComboBoxDB, MarksExpressionsThatGiveNothingOrDoNotParse)
{
    TComboBoxDB bare(nullptr, table_, "", "KEY", "");
    bare.Fill("A");
    // An empty expression does not parse and gives the first mark; "EMPTY" parses but has no
    // value, which gives the second.
    EXPECT_THAT(Entries(bare), ElementsAre("NULL XPR"));
    bare.Fill("A", "EMPTY");
    EXPECT_THAT(Entries(bare), ElementsAre("EXPRESSION ERROR"));
}

TEST_F(ComboBoxDB, SelectsTheEntryWhoseTextMatches)
{
    box_.Fill("B");
    // The match is made on the row's KEY text and not on the entry shown. So "B2" finds record 3,
    // while "Bracket" finds nothing and clears the selection.
    box_.SelectMatching("B2");
    EXPECT_EQ(box_.GetCurrentRecordNumber(), 3);
    box_.SelectMatching("Bracket");
    EXPECT_EQ(box_.GetCurrentRecordNumber(), -1);
}

TEST_F(ComboBoxDB, FollowsTheNoticesForRecordsInItsRange)
{
    box_.ListenForNotices(Audience::Messages);
    box_.Fill("B");
    // The records change before the notices go out, since a notice carries only a record number
    // and the box has to look up the rest. Record 6 has a key outside "B" and is not listed, and
    // the second notice for record 5 adds no second entry.
    table_.records[5] = {"B3", "Buckle"};
    table_.records[6] = {"D1", "Dowel"};
    TDBWin::NotifyChange(Notice::RowAdded, Audience::Messages, 5);
    TDBWin::NotifyChange(Notice::RowAdded, Audience::Messages, 6);
    TDBWin::NotifyChange(Notice::RowAdded, Audience::Messages, 5);
    EXPECT_THAT(Entries(box_), ElementsAre("Bolt", "Bracket", "Buckle"));

    table_.records[1].name = "Big bolt";
    TDBWin::NotifyChange(Notice::RowChanged, Audience::Messages, 1);
    table_.records[3] = {"C9", "Clamp"};
    TDBWin::NotifyChange(Notice::RowChanged, Audience::Messages, 3);
    EXPECT_THAT(Entries(box_), ElementsAre("Big bolt", "Bracket", "Buckle"))
        << "a record whose key has left the range keeps its old entry";

    // The entry goes by its record number alone; the record itself is still in the table.
    TDBWin::NotifyChange(Notice::RowRemoved, Audience::Messages, 5);
    EXPECT_THAT(Entries(box_), ElementsAre("Big bolt", "Bracket"));
}

TEST_F(ComboBoxDB, TakesTypedTextUpToItsLimit)
{
    // The last argument makes the box editable and limits typing to 4 characters, so "Bracket"
    // stops at "Brac". The fixture's box is built without it and takes no typing.
    TComboBoxDB typed(nullptr, table_, "KEY", "KEY", "NAME", 4);
    ASSERT_TRUE(typed.isEditable());
    typed.show();
    QTest::keyClicks(&typed, "Bracket");
    EXPECT_EQ(typed.currentText(), "Brac");
    EXPECT_FALSE(box_.isEditable());
}

} // namespace
} // namespace quillet
