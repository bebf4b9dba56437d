/*
 * Times a virtual list box on a made-up data source, so that no database cost is mixed in. One
 * benchmark fills the list with a million rows and tells the first painted row from the whole
 * fill; the other feeds it 10,000 notices of added records. The source keeps a single current
 * position, and moving methods return the new record number or 0 for none.
 */
#include "fhtool/ui/vlistbox2.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace quillet {
namespace {

/// The records 1 to `last`, in order; it notes when a row is painted first.
class TCountingSource : public TVDB2 {
public:
    // Without a clock the source records no paint time, which is how AddByNotice uses it.
    explicit TCountingSource(int32_t last, QElapsedTimer* clock = nullptr) : last_(last), clock_(clock) {}

    void Grow(int32_t last) { last_ = last; }
    qint64 FirstPaintMs() const { return firstPaintMs_; }

    int32_t CurrentId() override { return at_; }
    // The position in thousandths of the list: record 250,000 of 1,000,000 gives 250. The product
    // is taken in 64 bits so that long lists can't overflow it, and an empty list gives 0 instead
    // of dividing by zero.
    int ScrollPos() override { return last_ > 0 ? static_cast<int>(int64_t{at_} * 1000 / last_) : 0; }
    std::string CellText(int column) override { return "Message " + std::to_string(at_ * 10 + column); }
    int32_t Contains(int32_t id) override { return id >= 1 && id <= last_ ? id : 0; }
    // An unknown record clears the position to 0, so a failed move doesn't leave the old record
    // current.
    int32_t GoRecord(int32_t id) override { return at_ = Contains(id); }
    // Running past the last record also leaves 0, and from 0 the next step starts again at record
    // 1.
    int32_t Next() override { return at_ = at_ < last_ ? at_ + 1 : 0; }
    int32_t Previous() override { return at_ = at_ > 1 ? at_ - 1 : 0; }
    int32_t SetScrollPos(int thousandths) override
    {
        return GoRecord(static_cast<int32_t>(int64_t{last_} * thousandths / 1000));
    }
    int32_t First() override { return GoRecord(1); }
    int32_t Last() override { return GoRecord(last_); }

    bool CellPaint(int /*column*/, QPainter& /*painter*/, const QRect& /*cell*/, bool, bool) override
    {
        // The -1 marks that nothing has been painted yet; once set, the time is not overwritten by
        // later cells.
        if (clock_ && firstPaintMs_ < 0)
            firstPaintMs_ = clock_->elapsed();
        return false;
    }

private:
    int32_t last_;
    int32_t at_ = 0;
    QElapsedTimer* clock_;
    qint64 firstPaintMs_ = -1;
};

std::unique_ptr<TVListBox2> MakeBox(TCountingSource& source)
{
    auto box = std::make_unique<TVListBox2>(nullptr, nullptr, true);
    for (const int width : {30, 200, 300, 120})
        box->InsertColumn(width);
    box->resize(800, 600);
    // The box is shown before it gets its source, so the fill happens on a visible list. The box
    // keeps working with the source by address, so callers declare the source first and it
    // outlives the box.
    box->show();
    box->SetDataSource(&source);
    return box;
}

void FillMillion(benchmark::State& state)
{
    constexpr int32_t kRows = 1'000'000;
    for (auto _ : state) {
        QElapsedTimer clock;
        TCountingSource source(kRows, &clock);
        clock.start();
        const auto box = MakeBox(source);
        const qint64 total = clock.elapsed();
        if (box->GetCount() != kRows)
            state.SkipWithError("the list is not full");
        state.counters["first_rows_ms"] = static_cast<double>(source.FirstPaintMs());
        state.counters["whole_fill_ms"] = static_cast<double>(total);
    }
}
BENCHMARK(FillMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

void AddByNotice(benchmark::State& state)
{
    constexpr int32_t kRows = 100'000;
    constexpr int32_t kAdded = 10'000;
    for (auto _ : state) {
        state.PauseTiming();
        TCountingSource source(kRows);
        const auto box = MakeBox(source);
        box->SetCurrentRow(5);
        // The source must know the new records before the notices name them, or Contains would
        // answer 0 for them.
        source.Grow(kRows + kAdded);
        QApplication::processEvents();
        state.ResumeTiming();
        for (int32_t id = kRows + 1; id <= kRows + kAdded; ++id)
            box->OnRecordAdded(id);
        // The rows as the user then sees them.
        box->viewport()->repaint();
        state.PauseTiming();
        // Rows count from 0 and records from 1, so row 5 is record 6; the additions must not move
        // the selection.
        if (box->GetCount() != kRows + kAdded || box->GetCurrentRecordId() != 6)
            state.SkipWithError("the notices were not followed");
        state.ResumeTiming();
    }
}
BENCHMARK(AddByNotice)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quillet
