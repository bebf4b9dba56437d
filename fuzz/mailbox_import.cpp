// Mailboxes of other mail programs imported into the message table: the first byte picks the importer (a file of
// RFC 822 messages, a Eudora mailbox, an MS Internet Mail file), the rest is the file. Attachments go to a download
// directory of the target's own.

#include "store/mailbox_import.h"

#include "mime/mime_object.h"
#include "platform/file.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store_tables.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    static fuzz::TStoreTables store;
    static TFilingCabinetTable cabinets;
    static Data4Mess& mess = []() -> Data4Mess& {
        cabinets.AddSystemCabinets();
        static Data4Mess table(store.Open("MESS"), &cabinets);
        return table;
    }();
    if (size == 0)
        return 0;
    fuzz::TStoreTables::Empty(mess);
    TMimeObject::SetDownloadDirectory(fuzz::FreshDirectory("downloads"));
    const Path file = fuzz::FreshDirectory("import") / "mailbox";
    fuzz::WriteInput(file, fuzz::AsText(data + 1, size - 1));
    switch (data[0] % 3) {
    case 0: ImportRfc822File(mess, file, true); break;
    case 1: ImportEudoraMailbox(mess, file); break;
    case 2: ImportMsInternetMail(mess, file); break;
    }
    return 0;
}
