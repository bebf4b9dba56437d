/*
 * Checks a DBF table with its memo and index files by comparing what it reads back with something
 * computed apart from it. Rows go in through Store and are mirrored in a map; Expected derives a
 * tag's listing from that map, while Walk reads the real one through the index. The later tests
 * work on the files themselves: they cut or overwrite them, or stop a forked child at a chosen
 * write, then open the table again and look at what is left. Tables live in short blocks, because
 * closing one completes the files that are read or replaced next.
 */
#include "dbkit/dbf_table.h"
#include "dbkit/kit_error.h"
#include "platform/text.h"
#include "support/scratch.h"

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>

namespace quillet {
namespace {

using ::testing::ElementsAreArray;

// The tests address these fields by position, 0 for ID up to 4 for BODY, so a new field belongs at
// the end.
const std::vector<TFieldInfo> kFields = {
    {"ID", 'C', 8, 0}, {"NAME", 'C', 30, 0}, {"FCID", 'C', 4, 0}, {"SEEN", 'L', 1, 0}, {"BODY", 'M', 10, 0}};
// Expected repeats these key expressions, the filter and the directions by hand; a change here
// needs the same change there. "All" and "FC" run descending, and only "Name" leaves out deleted
// rows.
const std::vector<TTagDef> kTags = {
    {"All", "ID", "", 0, true},
    {"Name", "UPPER(NAME)+ID", ".NOT. DELETED()", 0, false},
    {"FC", "FCID+IIF(SEEN,\"0\",\"1\")+ID", "", 0, true},
};

/// What a tag should list: each record's key in the tag's order.
std::vector<uint32_t> Walk(TDbfTable& table, std::string_view tag)
{
    table.SelectTag(table.FindTag(tag));
    std::vector<uint32_t> records;
    // A tag without keys gives an empty list, whether Top reports that by its result or by
    // standing at the end.
    for (int result = table.Top(); result == kit::kSuccess && !table.IsEof(); result = table.Skip(1))
        records.push_back(table.RecordNumber());
    return records;
}

// One record of the model. A deleted row stays in the model with its mark set until the table is
// packed, as it does in the file.
struct TRow {
    std::string id, name, fcid;
    bool seen = false;
    bool deleted = false;
    std::string body;
};

// Builds each key as the tag's expression would, padding every part to its field width so that
// joined keys compare column by column. A seen row with fcid "SENT" and id "00000042" gets the
// "FC" key "SENT000000042".
std::vector<uint32_t> Expected(const std::map<uint32_t, TRow>& rows, std::string_view tag)
{
    std::vector<std::pair<std::string, uint32_t>> keys;
    for (const auto& [record, row] : rows) {
        if (tag == "All")
            keys.emplace_back(PadRight(row.id, 8), record);
        if (tag == "Name" && !row.deleted)
            keys.emplace_back(ToUpper(PadRight(row.name, 30)) + PadRight(row.id, 8), record);
        if (tag == "FC")
            keys.emplace_back(PadRight(row.fcid, 4) + (row.seen ? "0" : "1") + PadRight(row.id, 8), record);
    }
    // Pairs sort by key and then by record number, so rows with equal keys have a fixed place:
    // rising record numbers in "Name", falling ones in the two reversed tags. Random ids do
    // repeat, so this matters.
    std::ranges::sort(keys);
    if (tag != "Name")
        std::ranges::reverse(keys);
    std::vector<uint32_t> records;
    for (const auto& [key, record] : keys)
        records.push_back(record);
    return records;
}

// Sets every field and the deletion mark of the current record, so nothing of the row that stood
// there before survives. The caller has to position the table first.
void Store(TDbfTable& table, const TRow& row)
{
    table.Assign(0, row.id);
    table.Assign(1, row.name);
    table.Assign(2, row.fcid);
    table.Assign(3, row.seen ? "T" : "F");
    table.AssignMemo(4, row.body);
    // Recall is needed even for a row that was never deleted in the model: a fresh row may
    // overwrite a record that still carries a mark.
    if (row.deleted)
        table.Delete();
    else
        table.Recall();
}

// Of ten steps about five append a row, three replace one and two flip a deletion mark. Odd rounds
// end with a pack, round 4 with a memo compression, and every round with a reopening, so that the
// comparison sees what reached the files.
TEST(DbfTable, RandomChangesAgreeWithAModelInEveryTag)
{
    const TScratchDirectory scratch;
    const Path path = scratch / "T";
    TDbfTable::Create(path, kFields, kTags);
    std::map<uint32_t, TRow> rows;
    // The fixed seed draws the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(7);
    const auto text = [&](size_t length) {
        std::string s;
        for (size_t i = 0; i < length; ++i)
            s += static_cast<char>("abcdefghijklmnopqrstuvwxyz ABC"[random() % 30]);
        return s;
    };
    // A third of the rows take rising ids, so that the tag on the id also grows at its end and splits there.
    unsigned nextId = 100000;
    // The braces matter: they evaluate the draws from left to right, where a call with parentheses
    // would leave the order open. Names have 1 to 29 characters and always fit; memos have 0 to
    // 199, so empty ones occur too.
    const auto newRow = [&] {
        TRow row{Format("%08u", random() % 3 == 0 ? nextId++ : static_cast<unsigned>(random() % 100000)),
                 text(1 + random() % 29),
                 std::vector<std::string>{"__IN", "_OUT", "SENT", "TRSH"}[random() % 4],
                 random() % 2 == 0,
                 false,
                 text(random() % 200)};
        return row;
    };
    auto table = std::make_unique<TDbfTable>(path, TDbfTable::TOptions{.cachePages = 16});
    for (int round = 0; round < 6; ++round) {
        for (int step = 0; step < 700; ++step) {
            const int what = static_cast<int>(random() % 10);
            if (what < 5 || rows.empty()) {
                table->AppendBlank();
                TRow row = newRow();
                Store(*table, row);
                ASSERT_EQ(table->Commit(), kit::kSuccess);
                rows[table->RecordNumber()] = row;
            } else {
                // Record numbers run from 1 to rows.size() without a gap, because deleted rows
                // stay in the model until a pack renumbers it. The draw therefore always names an
                // existing row.
                const uint32_t record = 1 + static_cast<uint32_t>(random() % rows.size());
                ASSERT_EQ(table->Go(record), kit::kSuccess);
                TRow& row = rows[record];
                if (what < 8)
                    row = newRow();
                else
                    row.deleted = !row.deleted;
                // No Commit follows, unlike after an append. The change has to be written by the
                // next move to another record or by closing the table, and the checks after the
                // reopening depend on that.
                Store(*table, row);
            }
        }
        if (round % 2 == 1) {
            table->Pack();
            // Survivors are renumbered from 1 in their old order: if record 2 of 3 is deleted,
            // record 3 becomes 2. The new number is computed before the map inserts its entry, so
            // size() + 1 is the next free one.
            std::map<uint32_t, TRow> packed;
            for (const auto& [record, row] : rows)
                if (!row.deleted)
                    packed[static_cast<uint32_t>(packed.size() + 1)] = row;
            rows = std::move(packed);
        }
        // Compression must change no row, so the model stays as it is. Round 4 is not packed, so
        // memos of deleted rows are put to the test as well.
        if (round == 4)
            table->CompressMemo();
        // The old table is closed first. Assigning the new one directly would open the files while
        // the old table still held them, perhaps with changes not yet written.
        table.reset();
        table = std::make_unique<TDbfTable>(path, TDbfTable::TOptions{.cachePages = 16});
        ASSERT_EQ(table->RecordCount(), rows.size()) << "round " << round;
        for (std::string_view tag : {"All", "Name", "FC"})
            ASSERT_THAT(Walk(*table, tag), ElementsAreArray(Expected(rows, tag))) << tag << " in round " << round;
        // Memos and deletion marks are not part of the listings of "All" and "FC", so they are
        // compared record by record.
        for (const auto& [record, row] : rows) {
            ASSERT_EQ(table->Go(record), kit::kSuccess);
            ASSERT_EQ(table->MemoText(4), row.body);
            ASSERT_EQ(table->IsDeleted(), row.deleted);
        }
    }
}

TEST(DbfTable, SeeksByPrefixInBothDirections)
{
    const TScratchDirectory scratch;
    TDbfTable::Create(scratch / "T", kFields, kTags);
    TDbfTable table(scratch / "T");
    for (const char* name : {"apple", "banana", "berry", "cherry"}) {
        table.AppendBlank();
        table.Assign(0, Format("%08u", table.RecordCount()));
        table.Assign(1, name);
        table.Assign(2, "__IN");
    }
    table.SelectTag(table.FindTag("Name"));
    // Keys are upper case, and a prefix is enough for a match: "B" stops at BANANA, the first key
    // that begins with it.
    EXPECT_EQ(table.Seek("B"), kit::kSuccess);
    EXPECT_EQ(TrimRight(table.FieldBytes(1)), "banana");
    // No key begins with "BC", so the seek stops at the next greater key, BERRY, and says so with
    // kAfter.
    EXPECT_EQ(table.Seek("BC"), kit::kAfter);
    EXPECT_EQ(TrimRight(table.FieldBytes(1)), "berry");
    EXPECT_EQ(table.Seek("Z"), kit::kEof);
    EXPECT_TRUE(table.IsEof());
    table.SelectTag(table.FindTag("All"));
    // "All" descends, so the order is 4, 3, 2, 1. One step on from record 2 is record 1, the next
    // step runs off the end, and a step back from there returns to record 1.
    EXPECT_EQ(table.Seek("00000002"), kit::kSuccess);
    EXPECT_EQ(table.RecordNumber(), 2u);
    EXPECT_EQ(table.Skip(1), kit::kSuccess);
    EXPECT_EQ(table.RecordNumber(), 1u);
    EXPECT_EQ(table.Skip(1), kit::kEof);
    EXPECT_EQ(table.Skip(-1), kit::kSuccess);
    EXPECT_EQ(table.RecordNumber(), 1u);
    EXPECT_EQ(table.Top(), kit::kSuccess);
    EXPECT_EQ(table.RecordNumber(), 4u);
    EXPECT_EQ(table.Skip(-1), kit::kBof);

    // The key of the row stood on is the tag's, and follows a change that is not yet written.
    table.SelectTag(table.FindTag("Name"));
    EXPECT_EQ(table.Seek("BERRY"), kit::kSuccess);
    EXPECT_EQ(table.CurrentKey(), PadRight("BERRY", 30) + "00000003");
    table.Assign(1, "date");
    EXPECT_EQ(table.CurrentKey(), PadRight("DATE", 30) + "00000003");
    // The step starts from the new key: before DATE comes CHERRY. From the old place at BERRY it
    // would have reached BANANA.
    EXPECT_EQ(table.Skip(-1), kit::kSuccess);
    EXPECT_EQ(table.CurrentKey(), PadRight("CHERRY", 30) + "00000004");
}

TEST(DbfTable, DamagedFilesGiveKitErrors)
{
    const TScratchDirectory scratch;
    TDbfTable::Create(scratch / "T", kFields, kTags);
    {
        TDbfTable table(scratch / "T");
        table.AppendBlank();
        table.AssignMemo(4, "hello");
    }
    const std::string data = ReadFile(scratch / "T.DBF");
    const std::string memo = ReadFile(scratch / "T.FPT");
    const std::string index = ReadFile(scratch / "T.CDX");
    // Puts one damaged file in place and expects the error from any of the steps: opening, finding
    // the tag, going to the top or reading the memo. All three files are restored afterwards, so
    // each case starts from the same whole table.
    const auto fails = [&](const char* file, const std::string& contents) {
        ReplaceFile(scratch / file, contents);
        EXPECT_THROW(
            {
                TDbfTable table(scratch / "T");
                table.SelectTag(table.FindTag("Name"));
                table.Top();
                table.MemoText(4);
            },
            TDbKitError)
            << file;
        ReplaceFile(scratch / "T.DBF", data);
        ReplaceFile(scratch / "T.FPT", memo);
        ReplaceFile(scratch / "T.CDX", index);
    };
    fails("T.DBF", data.substr(0, 20));
    // A record takes 54 bytes, a deletion flag and 53 bytes of fields, so this cut leaves the only
    // one incomplete while the header still counts it.
    fails("T.DBF", data.substr(0, data.size() - 20));
    std::string wrongWidth = data;
    // The DBF header takes 32 bytes, and byte 16 of a field descriptor is the field's width. With
    // 99 instead of 8 for ID, the widths add up to 144 and no longer fit the record length.
    wrongWidth[32 + 16] = 99;
    fails("T.DBF", wrongWidth);
    // Leaves the 512-byte memo header and eight bytes more, too few for the block header and the
    // text.
    fails("T.FPT", memo.substr(0, 520));
    fails("T.CDX", index.substr(0, 1000));
    // The file keeps its length here, so the error has to come from reading the pages and not from
    // a check of the size.
    std::string badLeaf = index;
    for (size_t at = 1024 * 4; at < badLeaf.size(); at += 512)
        badLeaf[at + 23] = 9;
    fails("T.CDX", badLeaf);
}

/// Runs the work in a child process that dies as it starts its write number `allowed` + 1.
template <class Work>
void RunKilledAtWrite(int allowed, Work work)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The hook counts down its own copy of `allowed`, hence `mutable`. With 2, two writes go
        // through and the third ends the process. _exit runs no destructors, so neither unwritten
        // pages reach the files nor does the child remove the scratch directory that the parent
        // still uses.
        SetWriteHook([allowed](const Path&) mutable {
            if (allowed-- <= 0)
                _exit(0);
        });
        work();
        // A child that needed fewer writes has to end here too; if it returned, it would run the
        // rest of the tests a second time.
        _exit(0);
    }
    int status = 0;
    // The parent opens the files next, so the child must be gone by then.
    waitpid(child, &status, 0);
}

TEST(DbfTable, AKilledWriterLeavesEveryEarlierRowReadable)
{
    const TScratchDirectory scratch;
    const Path path = scratch / "T";
    TDbfTable::Create(path, kFields, kTags);
    // The table is not created anew between passes: each child appends to whatever the earlier
    // ones left behind.
    for (int allowed = 0; allowed < 40; ++allowed) {
        RunKilledAtWrite(allowed, [&] {
            TDbfTable table(path);
            for (int i = 0; i < 5; ++i) {
                table.AppendBlank();
                table.Assign(0, Format("%08u", table.RecordCount()));
                table.AssignMemo(4, std::string(100 + table.RecordCount(), 'x'));
            }
            table.Flush();
        });
        TDbfTable table(path);
        for (uint32_t record = 1; record <= table.RecordCount(); ++record) {
            ASSERT_EQ(table.Go(record), kit::kSuccess);
            // The expected memo follows from the stored id, not from the loop: id 00000007 belongs
            // to 107 letters. A row joined to another row's memo shows up as a wrong length.
            const auto number = static_cast<uint32_t>(ParseLong(table.FieldBytes(0)));
            ASSERT_EQ(table.MemoText(4), std::string(100 + number, 'x')) << "after " << allowed << " writes";
        }
        // Wherever the child stopped, the index must list as many records as the table counts.
        EXPECT_EQ(Walk(table, "All").size(), table.RecordCount());
    }
}

} // namespace
} // namespace quillet

namespace quillet {
namespace {

/// The records of a table as (first column, memo) pairs, in record order.
std::vector<std::pair<std::string, std::string>> Contents(const Path& path)
{
    // Each call opens the table anew and so reports what the files hold. Deleted rows are
    // included.
    TDbfTable table(path);
    std::vector<std::pair<std::string, std::string>> rows;
    for (uint32_t record = 1; record <= table.RecordCount(); ++record) {
        table.Go(record);
        rows.emplace_back(std::string(TrimRight(table.FieldBytes(0))), table.MemoText(4));
    }
    return rows;
}

TEST(DbfTable, PackAndMemoCompressionAreAllOrNothing)
{
    const TScratchDirectory scratch;
    const Path path = scratch / "T";
    TDbfTable::Create(path, kFields, kTags);
    {
        TDbfTable table(path);
        for (int i = 1; i <= 6; ++i) {
            table.AppendBlank();
            table.Assign(0, Format("%08d", i));
            table.AssignMemo(4, std::string(static_cast<size_t>(50 * i), static_cast<char>('a' + i)));
            table.AssignMemo(4, std::string(static_cast<size_t>(60 * i), static_cast<char>('a' + i)));
            if (i % 2 == 0)
                table.Delete();
        }
    }
    const auto before = Contents(path);
    auto packed = before;
    // The even ids are the ones deleted above, so this is what a finished pack leaves: ids 1, 3
    // and 5.
    std::erase_if(packed, [](const auto& row) { return ParseLong(row.first) % 2 == 0; });
    for (const bool compress : {false, true}) {
        for (int allowed = 0; allowed < 30; ++allowed) {
            const std::string saved[] = {ReadFile(scratch / "T.DBF"), ReadFile(scratch / "T.FPT")};
            RunKilledAtWrite(allowed, [&] {
                TDbfTable table(path);
                compress ? table.CompressMemo() : table.Pack();
            });
            const auto after = Contents(path);
            // A stopped pack may show the old rows or the packed ones, but no mixture. Compression
            // has one valid outcome wherever it stops, since it changes no row.
            if (compress)
                ASSERT_EQ(after, before) << "compression stopped after " << allowed << " writes";
            else
                ASSERT_TRUE(after == before || after == packed) << "pack stopped after " << allowed << " writes";
            // Walk needs a table it can move; the pointer's temporary provides one that lives
            // until the expression ends.
            EXPECT_EQ(Walk(*std::make_unique<TDbfTable>(path), "All").size(), after.size());
            // The next pass must start from the unpacked table again. The index is not saved but
            // removed and built from the definitions, and for that the table is opened without
            // one.
            ReplaceFile(scratch / "T.DBF", saved[0]);
            ReplaceFile(scratch / "T.FPT", saved[1]);
            RemoveFile(scratch / "T.CDX");
            TDbfTable(path, TDbfTable::TOptions{.openIndex = false}).CreateIndex(kTags);
        }
    }
    TDbfTable(path).CompressMemo();
    EXPECT_EQ(Contents(path), before);
    // The six memos hold 60 + 120 + ... + 360 = 1260 bytes, and the limit is 6 * 700 = 4200, which
    // leaves room for the header and block rounding.
    EXPECT_LT(ReadFile(scratch / "T.FPT").size(), before.size() * 700);
}

TEST(DbfTable, RandomDamageGivesErrorsAndNeverCrashes)
{
    const TScratchDirectory scratch;
    const Path path = scratch / "T";
    TDbfTable::Create(path, kFields, kTags);
    {
        TDbfTable table(path);
        for (int i = 0; i < 400; ++i) {
            table.AppendBlank();
            table.Assign(0, Format("%08d", i));
            // 7919 and 400 share no factor, so the 400 names are all different and come in another
            // order than the ids: row 1 is "name 319".
            table.Assign(1, Format("name %d", i * 7919 % 400));
            table.AssignMemo(4, Format("memo %d", i));
        }
    }
    const std::string files[] = {"T.DBF", "T.FPT", "T.CDX"};
    std::vector<std::string> originals;
    for (const std::string& file : files)
        originals.push_back(ReadFile(scratch / file));
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        const size_t which = random() % 3;
        std::string damaged = originals[which];
        for (int flips = 0; flips < 8; ++flips)
            damaged[random() % damaged.size()] = static_cast<char>(random());
        ReplaceFile(scratch / files[which], damaged);
        // A round may also pass without an error, as the damage can hit bytes that are not read.
        // Only a crash or an exception of another type fails the test.
        try {
            TDbfTable table(path, TDbfTable::TOptions{.readOnly = true});
            for (std::string_view tag : {"All", "Name", "FC"}) {
                table.SelectTag(table.FindTag(tag));
                for (int result = table.Top(); result == kit::kSuccess && !table.IsEof(); result = table.Skip(1))
                    table.MemoText(4);
                table.Seek("name 3");
            }
        } catch (const TDbKitError&) {
        }
        ReplaceFile(scratch / files[which], originals[which]);
    }
}

} // namespace
} // namespace quillet
