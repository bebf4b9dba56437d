#include "fhtool/datadic.h"
#include "inbox_message.h"
#include "platform/text.h"
#include "shell/mess_list_source.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store/mess_cache.h"
#include "store/quil_message.h"
#include "support/scratch.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace quillet {
namespace {

constexpr int kStored = 50000;
/// The rows a list window shows at once.
constexpr int kVisibleRows = 40;

/// An InBox of 50,000 messages, made once for all the benchmarks.
class TBigInBox {
public:
    static TBigInBox& Get()
    {
        static TBigInBox inBox;
        return inBox;
    }

    Data4Mess& Mess() { return *mess_; }

private:
    TBigInBox()
    {
        ReplaceFile("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
        dictionary_.Reset(0);
        cabinets_.AddSystemCabinets();
        mess_ = std::make_unique<Data4Mess>(dictionary_.Open("MESS", false, true), &cabinets_);
        const TCabinetSaveBatch batch(cabinets_);
        for (int i = 0; i < kStored; ++i) {
            TQuilMessage message = InBoxMessage(i, kStored, "A short note.\r\n");
            mess_->AppendMessage(message, true);
        }
    }

    TScratchHome home_;
    DataDictionary dictionary_;
    TFilingCabinetTable cabinets_;
    std::unique_ptr<Data4Mess> mess_;
};

/// Paints the cells of the rows a window shows, from the view's first record.
void PaintFirstRows(TVMessData4DB2& view)
{
    QImage image(800, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    int32_t record = view.First();
    for (int row = 0; row < kVisibleRows && record > 0; ++row) {
        for (int column = TVMessDB2::AttachmentColumn; column <= TVMessDB2::DateColumn; ++column)
            view.CellPaint(column, painter, QRect(column * 150, 0, 150, 20), false, false);
        view.GoRecord(record);
        record = view.Next();
    }
}

/// A new view over the InBox in an order, with its first rows painted from a cold row cache: what a start or a
/// change of cabinet or order shows first.
void BM_FirstRows(benchmark::State& state)
{
    Data4Mess& mess = TBigInBox::Get().Mess();
    const char* tag = state.range(0) == 0 ? "FC" : "FCKey1";
    for (auto _ : state) {
        TMessListCache::Get().Flush();
        CloseMessCache();
        TVMessData4DB2 view(mess);
        view.SetRange(kInBoxCode, tag);
        PaintFirstRows(view);
    }
}
BENCHMARK(BM_FirstRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// Every record of the view, as the list box fills its rows.
void BM_WholeList(benchmark::State& state)
{
    Data4Mess& mess = TBigInBox::Get().Mess();
    for (auto _ : state) {
        TVMessData4DB2 view(mess);
        view.SetRange(kInBoxCode, "FC");
        int rows = 0;
        for (int32_t record = view.First(); record > 0; record = view.Next()) {
            view.GoRecord(record);
            ++rows;
        }
        if (rows != kStored)
            state.SkipWithError("the view lost rows");
    }
}
BENCHMARK(BM_WholeList)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quillet
