// Address lists of other mail programs imported into the address book: the first byte picks the importer (Eudora
// nicknames, vCards, comma-delimited lines), the rest is the file.

#include "addrbook/importers.h"
#include "platform/file.h"
#include "store_tables.h"

using namespace quillet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    static fuzz::TStoreTables store;
    static TAddressTables tables{store.Open("ADDR"), store.Open("GRPITEM")};
    if (size == 0)
        return 0;
    fuzz::TStoreTables::Empty(tables.addr);
    fuzz::TStoreTables::Empty(tables.groupItems);
    const Path file = fuzz::FreshDirectory("import") / "addresses.txt";
    fuzz::WriteInput(file, fuzz::AsText(data + 1, size - 1));
    switch (data[0] % 3) {
    case 0: ImportEudoraAddressBook(tables, file); break;
    case 1: ImportVCardAddresses(tables, file); break;
    case 2: ImportAsciiAddressBook(tables, file); break;
    }
    return 0;
}
