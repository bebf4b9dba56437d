/*
 * Fills a message table with numbered incoming messages and checks the counted handles that share
 * one cached message per record number. Building a handle can load the record, copying it raises
 * the entry's useCount and its end lowers it again, so scopes and their order decide the expected
 * counts. Unheld entries stay cached until a later load, a release or a close drops them.
 */
#include "store/mess_cache.h"
#include "store_fixture.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

class MessCacheTest : public StoreTest {
protected:
    void Fill(int count)
    {
        // Record numbers start at 1, so i = 0 gives "m1" and a subject names its own record.
        for (int i = 0; i < count; ++i) {
            TQuilMessage message = Incoming(Format("m%d", i + 1), true);
            ASSERT_GT(mess_->AppendMessage(message, true), 0);
        }
    }
};

TEST_F(MessCacheTest, HandlesOutsideTheTableOrNotLoadedAreEmpty)
{
    Fill(2);
    // With two rows, 0, 3 and -5 name no record. Record 2 exists, but load is false and it is not
    // cached yet.
    for (const auto& [record, load] :
         {std::pair{0, true}, std::pair{3, true}, std::pair{-5, true}, std::pair{2, false}}) {
        const TMessCacheRef handle(record, load);
        EXPECT_TRUE(handle.IsEmpty()) << record;
        EXPECT_FALSE(handle);
        EXPECT_EQ(&handle.Get(), &SharedEmptyMessCache()->message.operator*());
    }
    const TMessCacheRef none;
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(MessCacheTest, KeepsAnUnheldEntryAndSharesItBetweenHandles)
{
    Fill(3);
    TQuilMessage* first = nullptr;
    {
        const TMessCacheRef handle(2, true);
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle.Get().GetHeaderValue("Subject"), "m2");
        first = &handle.Get();
        TMessCacheRef copy = handle;
        EXPECT_EQ(FindMessCache(2)->useCount, 2);
        copy = TMessCacheRef(3, true);
        EXPECT_EQ(FindMessCache(2)->useCount, 1);
    }
    ASSERT_NE(FindMessCache(2), nullptr);
    EXPECT_EQ(FindMessCache(2)->useCount, 0);
    const TMessCacheRef again(2, false);
    EXPECT_EQ(&again.Get(), first) << "read from the row again";
    EXPECT_EQ(mess_->RecordNumber(), 2) << "a look-up stands the table on the record";
}

TEST_F(MessCacheTest, EvictsUnheldEntriesInBatchesPastTheHighWater)
{
    Fill(static_cast<int>(kMessCacheHighWater) + 2);
    std::vector<TMessCacheRef> held;
    for (int32_t record = 1; record <= static_cast<int32_t>(kMessCacheHighWater) + 1; ++record) {
        const TMessCacheRef handle(record, true);
        // Handles for records 1 to 150 end with their pass, so those entries are unheld while the
        // later ones are pinned.
        if (record > 150)
            held.push_back(handle);
    }
    EXPECT_EQ(GetMessCacheCount(), kMessCacheHighWater + 1);
    // The count is already past the mark here, so this load first drops the 150 unheld entries,
    // then adds its own.
    const TMessCacheRef next(static_cast<int32_t>(kMessCacheHighWater) + 2, true);
    EXPECT_EQ(GetMessCacheCount(), kMessCacheHighWater + 1 - 150 + 1);
    EXPECT_EQ(FindMessCache(150), nullptr);
    EXPECT_NE(FindMessCache(151), nullptr);
}

TEST_F(MessCacheTest, ReleasingOrClosingLeavesHeldMessagesUsable)
{
    Fill(2);
    const TMessCacheRef held(1, true);
    {
        const TMessCacheRef unheld(2, true);
    }
    ReleaseMessCache(1);
    ReleaseMessCache(2);
    EXPECT_NE(FindMessCache(1), nullptr);
    EXPECT_EQ(FindMessCache(2), nullptr);
    int flushed = 0;
    SetMessListCacheHooks([&] { ++flushed; }, {});
    // The held entry leaves the cache too, but its handle keeps the message alive.
    CloseMessCache();
    SetMessListCacheHooks({}, {});
    EXPECT_EQ(flushed, 1);
    EXPECT_EQ(GetMessCacheCount(), 0u);
    EXPECT_EQ(held.Get().GetHeaderValue("Subject"), "m1");
}

TEST_F(MessCacheTest, WritesAnEntryBackIntoItsRow)
{
    Fill(1);
    const TMessCacheRef handle(1, true);
    handle.Get().SetHeaderValue("Subject", "changed in the cache");
    EXPECT_TRUE(FindMessCache(1)->WriteBack());
    // Emptied first, so that the subject must come from the row.
    CloseMessCache();
    EXPECT_EQ(Read(1).GetHeaderValue("Subject"), "changed in the cache");
}

} // namespace
} // namespace quillet
