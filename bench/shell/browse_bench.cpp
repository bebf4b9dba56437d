#include "inbox_message.h"
#include "msgwin/mess_dlg.h"
#include "platform/file.h"
#include "platform/text.h"
#include "rules/rules.h"
#include "shell/find_dialog.h"
#include "shell/frame.h"
#include "shell/mess_list_source.h"
#include "shell/mess_list_win.h"
#include "shell/panes.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store/mess_cache.h"
#include "store/open_databases.h"
#include "store/quil_message.h"
#include "store/skein.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace quillet {
namespace {

constexpr int kStored = 50000;
constexpr int kBodyBytes = 4096;
constexpr int kSelected = 10000;
/// The rows a list window shows at once.
constexpr int kVisibleRows = 40;

/// A body of about 4 KB of ordinary words, different for each message.
std::string MakeBody(int i)
{
    static constexpr std::string_view kWords[] = {"meeting", "about",  "the",    "budget",   "for",    "next",
                                                  "quarter", "please", "review", "attached", "notes",  "and",
                                                  "reply",   "before", "friday", "thanks",   "regards"};
    std::string body;
    body.reserve(kBodyBytes + 80);
    unsigned seed = static_cast<unsigned>(i) * 2654435761u;
    while (body.size() < kBodyBytes) {
        std::string line;
        while (line.size() < 70) {
            seed = seed * 1103515245u + 12345u;
            line.append(kWords[(seed >> 16) % std::size(kWords)]).push_back(' ');
        }
        body.append(line).append("\r\n");
    }
    return body;
}

/// A data directory whose InBox holds 50,000 messages of 4 KB, opened as the program opens it; made once.
class TBigMailbox {
public:
    static TBigMailbox& Get()
    {
        static TBigMailbox mailbox;
        return mailbox;
    }

    TSkein& Skein() { return skein_; }
    Data4Mess& Mess() { return skein_.GetMessageTable(); }

private:
    TBigMailbox()
    {
        ReplaceFile("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
        if (!OpenDatabases(skein_, false))
            throw std::runtime_error("the tables do not open");
        ConnectMessListCache();
        const TCabinetSaveBatch batch(skein_.GetCabinets());
        for (int i = 0; i < kStored; ++i) {
            TQuilMessage message = InBoxMessage(i, kStored, MakeBody(i));
            Mess().AppendMessage(message, true);
        }
        Mess().Flush();
        CloseMessCache();
    }

    TScratchHome home_;
    TScriptedPrompter prompter_;
    TSkein skein_;
};

/// Runs the event loop until the test holds or the time is up.
template <class Test>
bool WaitFor(const Test& test, int milliseconds = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!test()) {
        if (clock.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

/// The time from now until the list has rows enough to fill its window, whatever else the event loop runs.
class TFirstRowsClock {
public:
    explicit TFirstRowsClock(TVListBox2& list) : list_(list)
    {
        clock_.start();
        connection_ = QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, [this] { Look(); });
    }
    ~TFirstRowsClock() { QObject::disconnect(connection_); }

    void Look()
    {
        if (firstRows_ < 0 && list_.GetCount() >= kVisibleRows)
            firstRows_ = clock_.nsecsElapsed() / 1e9;
    }
    double FirstRows() const { return firstRows_; }
    double Elapsed() const { return clock_.nsecsElapsed() / 1e9; }

private:
    TVListBox2& list_;
    QElapsedTimer clock_;
    QMetaObject::Connection connection_;
    double firstRows_ = -1;
};

/// The main window opened over the big InBox from cold caches: the time to its first rows and to the whole list.
void BM_StartWithBigInBox(benchmark::State& state)
{
    TBigMailbox& mailbox = TBigMailbox::Get();
    double firstRows = 0;
    double complete = 0;
    for (auto _ : state) {
        TMessListCache::Get().Flush();
        CloseMessCache();
        QElapsedTimer clock;
        clock.start();
        auto frame = std::make_unique<TSkeinSDIFrame>(mailbox.Skein());
        TVListBox2& list = frame->GetMessageList()->GetList();
        TFirstRowsClock rows(list);
        frame->show();
        if (!WaitFor([&] { return list.GetCount() == kStored && !list.IsFilling(); })) {
            state.SkipWithError("the list did not fill");
            return;
        }
        firstRows += clock.nsecsElapsed() / 1e9 - rows.Elapsed() + rows.FirstRows();
        complete += clock.nsecsElapsed() / 1e9;
        state.PauseTiming();
        frame->close();
        frame.reset();
        state.ResumeTiming();
    }
    state.counters["first_rows_s"] = benchmark::Counter(firstRows / static_cast<double>(state.iterations()));
    state.counters["complete_s"] = benchmark::Counter(complete / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StartWithBigInBox)->Unit(benchmark::kMillisecond)->Iterations(3);

/// The main window, shown and filled, kept for the benchmarks that work in it. It lives until the process ends,
/// past the application object, so it is never destroyed.
TSkeinSDIFrame& OpenFrame()
{
    static TSkeinSDIFrame* frame = nullptr;
    if (!frame) {
        frame = new TSkeinSDIFrame(TBigMailbox::Get().Skein());
        frame->show();
        TVListBox2& list = frame->GetMessageList()->GetList();
        WaitFor([&] { return list.GetCount() > 0 && !list.IsFilling(); });
    }
    return *frame;
}

/// A change of the order shows its first rows; the counter is the time to them, the benchmark's own time that to
/// the whole list.
void BM_ChangeOrder(benchmark::State& state)
{
    TMessListWin& list = *OpenFrame().GetMessageList();
    double firstRows = 0;
    int order = TMessListWin::BySubject;
    for (auto _ : state) {
        TMessListCache::Get().Flush();
        CloseMessCache();
        TFirstRowsClock rows(list.GetList());
        list.SetView(order);
        WaitFor([&] { return !list.GetList().IsFilling(); });
        firstRows += rows.FirstRows();
        order = order == TMessListWin::BySubject ? TMessListWin::Unsorted : TMessListWin::BySubject;
    }
    state.counters["first_rows_s"] = benchmark::Counter(firstRows / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ChangeOrder)->Unit(benchmark::kMillisecond)->Iterations(4);

/// A message chosen in the list shows in the pane, from a cold message cache.
void BM_ShowMessage(benchmark::State& state)
{
    TSkeinSDIFrame& frame = OpenFrame();
    TMessDlg& pane = *frame.GetMessagePane();
    int32_t record = 1;
    for (auto _ : state) {
        state.PauseTiming();
        CloseMessCache();
        record = record * 7919 % kStored + 1;
        state.ResumeTiming();
        pane.ShowMessage(record);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ShowMessage)->Unit(benchmark::kMillisecond);

/// Find over the bodies of every message of the InBox, for a text that none holds, from a cold message cache. The
/// counter is the longest the window went without seeing its events.
void BM_FindInBodies(benchmark::State& state)
{
    TMessListWin& list = *OpenFrame().GetMessageList();
    list.SetView(TMessListWin::Unsorted);
    WaitFor([&] { return !list.GetList().IsFilling(); });
    GetFindCriterion() = TMessRule(RuleBody, "nowhere to be found", {});
    TScriptedPrompter prompter;
    double longestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CloseMessCache();
        QElapsedTimer gap;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });
        ticker.start();
        gap.start();
        state.ResumeTiming();
        if (FindNextMatch(list, list.GetList(), 0))
            state.SkipWithError("found what is not there");
        state.PauseTiming();
        prompter.TakeTexts();
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = benchmark::Counter(longestGap);
}
BENCHMARK(BM_FindInBodies)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Selects the first rows of the list.
void SelectFirstRows(TVListBox2& list, int count)
{
    list.clearSelection();
    const QItemSelection rows(list.model()->index(0, 0), list.model()->index(std::min(count, list.GetCount()) - 1,
                                                                             list.model()->columnCount() - 1));
    list.selectionModel()->select(rows, QItemSelectionModel::Select);
}

/// 10,000 selected messages moved into another cabinet, or deleted into the Trash; they come back between runs.
void BM_MoveSelected(benchmark::State& state)
{
    const bool toTrash = state.range(0) == 1;
    TMessListWin& list = *OpenFrame().GetMessageList();
    Data4Mess& table = TBigMailbox::Get().Mess();
    const std::string target(toTrash ? kTrashCode : kSpamCode);
    for (auto _ : state) {
        state.PauseTiming();
        list.SetView(TMessListWin::Unsorted);
        WaitFor([&] { return !list.GetList().IsFilling(); });
        SelectFirstRows(list.GetList(), kSelected);
        const std::vector<int32_t> moved = list.GetSelectedRecordIds();
        state.ResumeTiming();
        list.MoveSelectedTo(target);
        QApplication::processEvents();
        state.PauseTiming();
        if (list.GetList().GetCount() != kStored - kSelected)
            state.SkipWithError("the rows did not leave the list");
        for (const int32_t record : moved)
            table.MoveToCabinet(record, kInBoxCode);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MoveSelected)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace quillet
