#include "dbkit/page_cache.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <memory>
#include <vector>

namespace quillet {
namespace {

uint64_t PageAt(int number)
{
    return static_cast<uint64_t>(number) * kIndexPageSize;
}

TEST(PageCache, EveryChangedPageReachesTheFileWhetherItLeavesOrIsFlushed)
{
    TScratchDirectory scratch;
    TFile file(scratch / "pages", TFile::Mode::Create);
    {
        TPageCache cache(file, 4, 1 << 20);
        // More changed pages than the cache holds, out of order, so that some leave before the flush.
        for (const int number : {7, 2, 9, 0, 5, 3, 8, 1, 6, 4})
            cache.Write(PageAt(number)).fill(static_cast<char>('a' + number));
        cache.Flush();
        // A page changed again after a flush is written again; pages only read are not.
        cache.Write(PageAt(2)).fill('z');
        (void)cache.Read(PageAt(20));
        cache.Flush();
        cache.Flush();
    }
    EXPECT_EQ(file.Size(), PageAt(10));
    for (int number = 0; number < 10; ++number) {
        TIndexPage page;
        file.ReadAt(PageAt(number), page);
        const char expected = number == 2 ? 'z' : static_cast<char>('a' + number);
        EXPECT_THAT(page, ::testing::Each(expected)) << "page " << number;
    }
}

TEST(PageCache, AllCachesTogetherStayWithinTheKitBudget)
{
    TScratchDirectory scratch;
    const size_t before = TPageCache::KitBytes();
    constexpr int kFiles = 5;
    // Each cache alone may hold more than the budget for the whole kit.
    constexpr size_t kPagesEach = 2 * TPageCache::kKitBudget / kIndexPageSize;
    std::vector<std::unique_ptr<TFile>> files;
    std::vector<std::unique_ptr<TPageCache>> caches;
    for (int i = 0; i < kFiles; ++i) {
        files.push_back(std::make_unique<TFile>(scratch / std::to_string(i), TFile::Mode::Create));
        caches.push_back(std::make_unique<TPageCache>(*files.back(), kPagesEach, 1 << 20));
    }
    for (int round = 0; round < 2; ++round)
        for (auto& cache : caches)
            for (int number = 0; number < static_cast<int>(kPagesEach / kFiles); ++number) {
                cache->Write(PageAt(number))[0] = 'x';
                ASSERT_LE(TPageCache::KitBytes(), TPageCache::kKitBudget);
            }
    // The caches share the budget, and what left a cache was written back.
    for (const auto& cache : caches)
        EXPECT_GE(cache->Bytes(), TPageCache::kKitPageBudget / kFiles / 2);
    caches.front()->Flush();
    TIndexPage page;
    files.front()->ReadAt(PageAt(0), page);
    EXPECT_EQ(page[0], 'x');
    caches.clear();
    EXPECT_EQ(TPageCache::KitBytes(), before);
}

} // namespace
} // namespace quillet
