// A table given as the bytes of its .DBF, .FPT and .CDX, parted by `kFileMark`: opened, walked in record order and in
// every tag, sought, changed, reindexed, packed and opened again. Damage must end in a kit error, never in a crash,
// and what the kit wrote itself must read back.

#include "dbkit/dbf_table.h"

#include "dbkit/kit_error.h"
#include "fuzz_support.h"
#include "platform/file.h"

#include <array>
#include <stdexcept>
#include <string>

using namespace quillet;

namespace {

constexpr std::string_view kFileMark = "\n--file--\n";
/// Enough steps to meet every record of a small table; a damaged count must not make a walk endless.
constexpr int kMostSteps = 500;

void ReadRecord(TDbfTable& table)
{
    for (int column = 0; column < static_cast<int>(table.Fields().size()); ++column) {
        table.FieldBytes(column);
        if (table.Fields()[column].type == 'M')
            table.MemoText(column);
    }
    table.IsDeleted();
}

void Walk(TDbfTable& table)
{
    int steps = 0;
    for (int result = table.Top(); result == kit::kSuccess && !table.IsEof() && steps < kMostSteps;
         result = table.Skip(1), ++steps) {
        ReadRecord(table);
        table.CurrentKey();
    }
    table.Bottom();
    table.Skip(-2);
}

void WalkEveryTag(TDbfTable& table)
{
    table.SelectTag(nullptr);
    Walk(table);
    for (const TTagDef& definition : table.TagDefinitions()) {
        table.SelectTag(table.FindTag(definition.name));
        Walk(table);
        table.Seek("");
        table.Seek("A");
        table.Seek(std::string(300, '9'));
        table.Position();
        table.SetPosition(0.5);
    }
    table.SelectTag(nullptr);
}

void Change(TDbfTable& table)
{
    const auto assignAll = [&table](std::string_view text) {
        for (int column = 0; column < static_cast<int>(table.Fields().size()); ++column) {
            if (table.Fields()[column].type == 'M')
                table.AssignMemo(column, text);
            else
                table.Assign(column, text);
        }
    };
    if (table.RecordCount() > 0 && table.Go(1) == kit::kSuccess) {
        assignAll("Changed");
        table.Commit();
    }
    table.AppendBlank();
    assignAll("T");
    table.Delete();
    table.Commit();
    table.Flush();
    table.Reindex();
    table.Pack();
    table.CompressMemo();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    std::string_view input = fuzz::AsText(data, size);
    const Path path = fuzz::FreshDirectory("table") / "T";
    const std::array<const char*, 3> extensions = {".DBF", ".FPT", ".CDX"};
    for (const char* extension : extensions) {
        const size_t end = input.find(kFileMark);
        const std::string_view bytes = input.substr(0, end);
        if (!bytes.empty() || end != std::string_view::npos)
            fuzz::WriteInput(Path(path.native() + extension), bytes);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + kFileMark.size());
    }
    try {
        TDbfTable table(path);
        WalkEveryTag(table);
        Change(table);
    } catch (const std::runtime_error&) {
        return 0;
    }
    // Every file has been written anew by now, so it must open and read.
    TDbfTable table(path, TDbfTable::TOptions{.readOnly = true});
    WalkEveryTag(table);
    return 0;
}
