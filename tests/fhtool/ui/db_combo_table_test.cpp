/*
 * Runs a database combo box against a real table in a scratch directory and checks which records
 * it lists, in what order and with what text. The fixture creates the table and four records of
 * two kinds before each test; the tests then fill the box with one kind through a tag and compare
 * its rows with texts and record numbers.
 */
#include "fhtool/data4.h"
#include "fhtool/ui/db_combo_box.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::ElementsAre;

/// Address books by kind and name, in a table of the table layer.
class ComboBoxOverData4 : public testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<TFieldInfo> fields{{"KIND", 'C', 1}, {"NAME", 'C', 20}, {"COUNT", 'N', 4}};
        ASSERT_EQ(table_.Create(context_, scratch_ / "BOOKS", fields, {{"KINDNAME", "KIND+UPPER(NAME)"}}), 0);
        for (const auto& [kind, name] : {std::pair{"P", "Friends"}, std::pair{"W", "Clients"}, std::pair{"P", "Family"},
                                         std::pair{"W", "Suppliers"}})
            Append(kind, name);
    }

    // Record numbers follow the order of the calls: Friends is 1, Clients 2, Family 3 and
    // Suppliers 4, which the tests rely on.
    int32_t Append(const char* kind, const char* name)
    {
        table_.AppendBlank();
        table_.FieldByName("KIND").Assign(kind);
        table_.FieldByName("NAME").Assign(name);
        table_.FieldByName("COUNT").SetLong(3);
        table_.Flush();
        return table_.RecordNumber();
    }

    static std::vector<std::string> Entries(const QComboBox& box)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < box.count(); ++row)
            texts.push_back(box.itemText(row).toStdString());
        return texts;
    }

    // Members are destroyed in reverse order, so the table goes before its context and the context
    // before the directory.
    TScratchDirectory scratch_;
    TDbContext context_;
    Data4 table_;
};

TEST_F(ComboBoxOverData4, ListsOneKindInTheTagsOrder)
{
    TComboBoxDB box(nullptr, table_, "NAME", "KINDNAME", "KIND+'-'+NAME");
    EXPECT_EQ(box.Fill("P"), 2);
    EXPECT_THAT(Entries(box), ElementsAre("P-Family", "P-Friends"));
    EXPECT_EQ(box.GetRecordNumberAt(0), 3);
    // The row text is the plain NAME field, while the box shows the expression "P-Friends".
    EXPECT_EQ(box.GetRowText(1), "Friends");
    box.SelectMatching("Friends");
    EXPECT_EQ(box.GetCurrentRecordNumber(), 1);

    EXPECT_EQ(box.Fill("W", "COUNT"), 2);
    EXPECT_THAT(Entries(box), ElementsAre("EXPRESSION ERROR", "EXPRESSION ERROR")) << "a number is no text";
    EXPECT_EQ(box.Fill("W", "NOSUCHFIELD"), 2);
    EXPECT_THAT(Entries(box), ElementsAre("NULL XPR", "NULL XPR"));
    EXPECT_EQ(box.Fill("X"), 0);
}

TEST_F(ComboBoxOverData4, FollowsANewRecordOfItsKind)
{
    TComboBoxDB box(nullptr, table_, "NAME", "KINDNAME", "NAME");
    box.Fill("W");
    const int32_t added = Append("W", "Agents");
    box.OnRecordAdded(added);
    box.OnRecordAdded(Append("P", "Neighbours"));
    // The tag would sort Agents before Clients, but a record added later goes to the end of the
    // box.
    EXPECT_THAT(Entries(box), ElementsAre("Clients", "Suppliers", "Agents"));
    EXPECT_EQ(box.OnRecordAdded(99), 1) << "no such record";
    EXPECT_EQ(box.count(), 3);
}

} // namespace
} // namespace quillet
