// A row of the message table whose FIELDS and BODY memos come from the input, parted by `kMemoMark`: read as the
// message cache reads it, old rows converted through MIME. A message that was read must store and read again.

#include "mime/mime_object.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store/mime_to_message.h"
#include "store/quil_message.h"
#include "store_tables.h"

#include <cstdlib>
#include <stdexcept>

using namespace quillet;

namespace {

constexpr std::string_view kMemoMark = "\n--memo--\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    static fuzz::TStoreTables store;
    static TFilingCabinetTable cabinets;
    static Data4Mess& mess = []() -> Data4Mess& {
        ConnectMimeConversions();
        cabinets.AddSystemCabinets();
        static Data4Mess table(store.Open("MESS"), &cabinets);
        return table;
    }();
    fuzz::TStoreTables::Empty(mess);
    TMimeObject::SetDownloadDirectory(fuzz::FreshDirectory("downloads"));

    const std::string_view input = fuzz::AsText(data, size);
    const size_t mark = input.find(kMemoMark);
    const std::string_view fields = input.substr(0, mark);
    const std::string_view body =
        mark == std::string_view::npos ? std::string_view() : input.substr(mark + kMemoMark.size());
    TQuilMessage placeholder;
    placeholder.Properties().cabinetCode = std::string(kInBoxCode);
    const int32_t record = mess.AppendMessage(placeholder, true);
    if (record < 1 || mess.Go(record) != 0 || !mess.FieldByName("FIELDS").WriteMemoBlock(fields) ||
        !mess.FieldByName("BODY").WriteMemoBlock(body) || mess.Flush() != 0)
        std::abort();

    TQuilMessage message;
    try {
        mess.ReadMessage(message);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (!mess.WriteMessage(message) || mess.Flush() != 0)
        std::abort();
    TQuilMessage again;
    mess.ReadMessage(again);
    return 0;
}
