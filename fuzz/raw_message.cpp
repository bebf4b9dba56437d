// A message as a server hands it in: its lines read into a raw message, which becomes a stored message, whose
// persistent form must read back. Attachments are written to a download directory of the target's own.

#include "fuzz_support.h"
#include "mime/mess_data.h"
#include "mime/mime_object.h"
#include "platform/pstream.h"
#include "platform/text.h"
#include "store/mime_to_message.h"
#include "store/quil_message.h"

#include <cstdlib>

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    TMimeObject::SetDownloadDirectory(fuzz::FreshDirectory("downloads"));

    std::string_view text = fuzz::AsText(data, size);
    TMessData raw;
    while (!text.empty())
        raw.AddRawLine(TakeLine(text));
    raw.Finish();

    TQuilMessage message;
    MessageFromMessData(message, raw);

    opstream out;
    out.WriteObject(message);
    const std::string stored = out.TakeBlock();
    ipstream in(stored);
    TQuilMessage readBack;
    in.ReadObject(readBack);
    if (in.Remaining() != 0 || readBack.GetHeaderValue("Subject") != message.GetHeaderValue("Subject"))
        std::abort();
    return 0;
}
