/*
 * Checks that a set of ids holds sparse values up to the largest int32_t, takes in neither zero
 * nor negative ids, and removes one id without touching its neighbours.
 */
#include "fhtool/ui/id_set.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

TEST(IdSet, KeepsIdsAcrossPagesAndForgetsOnlyThoseRemoved)
{
    TIdSet ids;
    const std::vector<int32_t> kept{1, 511, 512, 513, 1023, 1'000'000, 2'147'483'647};
    for (const int32_t id : kept)
        ids.Add(id);
    ids.Add(0);
    ids.Add(-5);
    for (const int32_t id : kept)
        EXPECT_TRUE(ids.Contains(id)) << id;
    for (const int32_t id : {0, -5, 2, 510, 514, 999'999})
        EXPECT_FALSE(ids.Contains(id)) << id;
    ids.Remove(512);
    // 77 was never added, so this removal has nothing to do.
    ids.Remove(77);
    EXPECT_FALSE(ids.Contains(512));
    EXPECT_TRUE(ids.Contains(511));
    EXPECT_TRUE(ids.Contains(513));
    ids.Clear();
    EXPECT_FALSE(ids.Contains(1));
}

} // namespace
} // namespace quillet
