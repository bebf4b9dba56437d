/*
 * Measures TIBPlusTree against std::set for filling, finding and, for the tree alone, replacing a
 * row and walking a range. Both containers get the same keys in the same shuffled order, so their
 * times can be set side by side. Filling is timed together with freeing the rows, while the other
 * benchmarks build their container before the loop.
 */
#include "fhtool/balanced_tree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <vector>

// The ordered set beside the standard one, for the sizes its users reach: tags and rows by the hundred, paragraphs
// and cached rows by the ten thousand.

namespace quillet {
namespace {

// Equality and order both rest on the record number alone, so a temporary row with the right
// number is enough to look up a stored one.
struct TRow {
    explicit TRow(int32_t r) : record(r) {}
    bool operator==(const TRow& other) const { return record == other.record; }
    bool operator<(const TRow& other) const { return record < other.record; }
    int32_t record;
};

/// The tree takes the row, or the row is freed when its key is there already.
void AddRow(TIBPlusTree<TRow>& tree, int32_t key)
{
    auto row = std::make_unique<TRow>(key);
    // The pointer is passed as a named variable, and whatever it still holds after the call is
    // freed on return.
    tree.Add(row);
}

// Gives the numbers 0 to count - 1 without duplicates, in an order fixed by the constant seed.
// Runs therefore stay comparable, and no row is turned away as a duplicate.
std::vector<int32_t> Shuffled(int64_t count)
{
    std::vector<int32_t> keys(count);
    std::iota(keys.begin(), keys.end(), 0);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    return keys;
}

void BM_TreeAddAndFlush(benchmark::State& state)
{
    const std::vector<int32_t> keys = Shuffled(state.range(0));
    for (auto _ : state) {
        TIBPlusTree<TRow> tree;
        for (const int32_t key : keys)
            AddRow(tree, key);
        // The tree goes out of scope at the end of the iteration, so the time includes freeing its
        // rows.
        benchmark::DoNotOptimize(tree.GetRoot());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SetAddAndClear(benchmark::State& state)
{
    const std::vector<int32_t> keys = Shuffled(state.range(0));
    for (auto _ : state) {
        // The comparison looks through the pointers. Ordering by the pointers themselves would
        // sort by address and let equal keys in twice.
        std::set<std::unique_ptr<TRow>, decltype([](const auto& a, const auto& b) { return *a < *b; })> set;
        for (const int32_t key : keys)
            set.insert(std::make_unique<TRow>(key));
        benchmark::DoNotOptimize(set.begin());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TreeFind(benchmark::State& state)
{
    const std::vector<int32_t> keys = Shuffled(state.range(0));
    TIBPlusTree<TRow> tree;
    for (const int32_t key : keys)
        AddRow(tree, key);
    size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.Find(TRow(keys[at])));
        // The position wraps at the end of the keys: with 100 keys, 99 is followed by 0. Lookups
        // thus hit existing keys however many iterations the library picks.
        at = (at + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SetFind(benchmark::State& state)
{
    const std::vector<int32_t> keys = Shuffled(state.range(0));
    // This set holds plain integers, whereas the tree's lookup compares whole rows built from the
    // key.
    const std::set<int32_t> set(keys.begin(), keys.end());
    size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.find(keys[at]));
        at = (at + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TreeDetachAndAdd(benchmark::State& state)
{
    const std::vector<int32_t> keys = Shuffled(state.range(0));
    TIBPlusTree<TRow> tree;
    for (const int32_t key : keys)
        AddRow(tree, key);
    size_t at = 0;
    for (auto _ : state) {
        tree.Detach(TRow(keys[at]), TDeleteMode::Always);
        // Putting the same key back keeps the tree at its full size, so later iterations do the
        // same work and the next round finds its keys again.
        AddRow(tree, keys[at]);
        at = (at + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TreeWalkRange(benchmark::State& state)
{
    TIBPlusTree<TRow> tree;
    for (const int32_t key : Shuffled(state.range(0)))
        AddRow(tree, key);
    const TRow lower(static_cast<int32_t>(state.range(0) / 4));
    const TRow upper(static_cast<int32_t>(state.range(0) / 4 * 3));
    for (auto _ : state) {
        TIBPlusTreeIterator<TRow> iterator(tree, &lower, &upper);
        int64_t sum = 0;
        while (iterator.IsValid())
            sum += iterator.Advance()->record;
        benchmark::DoNotOptimize(sum);
    }
    // Both bounds count as visited rows. For 10,000 keys they are 2500 and 7500, which makes 7500
    // - 2500 + 1 = 5001 items per iteration.
    state.SetItemsProcessed(state.iterations() * (upper.record - lower.record + 1));
}

BENCHMARK(BM_TreeAddAndFlush)->Arg(100)->Arg(10'000)->Arg(1'000'000);
BENCHMARK(BM_SetAddAndClear)->Arg(100)->Arg(10'000)->Arg(1'000'000);
BENCHMARK(BM_TreeFind)->Arg(100)->Arg(10'000)->Arg(1'000'000);
BENCHMARK(BM_SetFind)->Arg(100)->Arg(10'000)->Arg(1'000'000);
BENCHMARK(BM_TreeDetachAndAdd)->Arg(10'000)->Arg(1'000'000);
BENCHMARK(BM_TreeWalkRange)->Arg(10'000);

} // namespace
} // namespace quillet
