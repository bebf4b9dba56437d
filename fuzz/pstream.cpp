// The files that the program keeps in persistent streams, read back as it reads them: the first byte picks the
// file, the rest are its bytes. Serial tables get their checksum here, so that the input reaches the records. What
// was read must be written and read again unchanged.

#include "platform/pstream.h"

#include "addrbook/address_books.h"
#include "addrbook/www_book.h"
#include "fuzz_support.h"
#include "platform/file.h"
#include "rules/rules.h"
#include "rules/spam_rules.h"
#include "services/mess_header_list.h"
#include "store/account.h"
#include "store/command_line_args.h"
#include "store/filing_cabinet.h"
#include "store/quil_message.h"
#include "store/signatures.h"
#include "store/templates.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

using namespace quillet;

namespace {

/// The serial tables' own sum over their bytes.
std::string WithChecksum(std::string_view body)
{
    uint32_t sum = 2166136261U;
    for (const unsigned char byte : body)
        sum = (sum ^ byte) * 16777619U;
    std::string bytes(body);
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>(sum >> shift);
    return bytes;
}

/// `exact`: a second writing gives the same bytes (not so where a secret is enciphered afresh).
template <class Table>
void ReadTable(std::string_view body, bool exact = true)
{
    Table table;
    try {
        table.FromBytes(WithChecksum(body));
    } catch (const std::runtime_error&) {
        return;
    }
    const std::string written = table.ToBytes();
    Table again;
    again.FromBytes(written);
    if (exact && again.ToBytes() != written)
        std::abort();
}

template <class T>
void ReadObject(std::string_view bytes)
{
    T object;
    try {
        ipstream in(bytes);
        in.ReadObject(object);
    } catch (const std::runtime_error&) {
        return;
    }
    opstream out;
    out.WriteObject(object);
    T again;
    ipstream in(out.Bytes());
    in.ReadObject(again);
    if (in.Remaining() != 0)
        std::abort();
}

void ReadPending(std::string_view bytes)
{
    const Path path = fuzz::FreshDirectory("pending") / "pending.dat";
    fuzz::WriteInput(path, bytes);
    TMessHeaderList list(path);
    list.Load();
    if (!list.Save())
        std::abort();
    TMessHeaderList again(path);
    again.Load();
    if (again.Entries().size() != list.Entries().size())
        std::abort();
}

void ReadTemplate(std::string_view bytes)
{
    const Path path = fuzz::FreshDirectory("templates") / "TMPL0001.TPL";
    fuzz::WriteInput(path, bytes);
    TMessTemplate stored;
    if (!stored.ReadFile(path))
        return;
    const Path copy = path.parent_path() / "TMPL0002.TPL";
    if (!stored.WriteFile(copy))
        std::abort();
    TMessTemplate again;
    if (!again.ReadFile(copy) || again.GetBody() != stored.GetBody() || again.GetSubject() != stored.GetSubject())
        std::abort();
}

/// The four lists of the spam filter, each given the same bytes.
void ReadSpamLists(std::string_view bytes)
{
    for (const std::string_view name : {TSpamRules::kAllowSendersFile, TSpamRules::kAllowSubjectsFile,
                                        TSpamRules::kBlockSendersFile, TSpamRules::kBlockSubjectsFile})
        fuzz::WriteInput(fuzz::Home() / name, bytes);
    TSpamRules rules;
    rules.Load();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    if (size == 0)
        return 0;
    const std::string_view bytes = fuzz::AsText(data + 1, size - 1);
    switch (data[0] % 11) {
    case 0: ReadTable<TFilingCabinetTable>(bytes); break;
    case 1: ReadTable<TAccountTable>(bytes, false); break;
    case 2: ReadTable<TSigTable>(bytes); break;
    case 3: ReadTable<TMessClassManager>(bytes); break;
    case 4: ReadTable<TAddressBookTable>(bytes); break;
    case 5: ReadTable<TURLTable>(bytes); break;
    case 6: ReadObject<TCommandLineArgs>(bytes); break;
    case 7: ReadObject<TQuilMessage>(bytes); break;
    case 8: ReadPending(bytes); break;
    case 9: ReadTemplate(bytes); break;
    case 10: ReadSpamLists(bytes); break;
    }
    return 0;
}
