/*
 * Lets the user pick an address or mailbox file and hands it to the importer that fits the chosen
 * filter. The filter's position from 1 is cast straight to the file kind, so the filter lists and
 * the enums must keep the same order. The menu handlers report the count or the error, while the
 * two public functions let exceptions through.
 */
#include "shell/frame_commands_import.h"

#include "addrbook/address_table.h"
#include "addrbook/importers.h"
#include "platform/prompt.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "store/mailbox_import.h"
#include "store/skein.h"

#include <QFileDialog>
#include <QStringList>

#include <exception>
#include <string>

namespace quillet {
namespace {

constexpr char kAddressCaption[] = "Import Addresses";
constexpr char kMessageCaption[] = "Import Messages";

/// Asks for an existing file; gives its path and the position from 1 of the filter it was chosen with, or 0.
std::pair<Path, int> ChooseImportFile(QWidget& frame, const QStringList& filters)
{
    QString chosen;
    const QString name = QFileDialog::getOpenFileName(&frame, {}, {}, filters.join(";;"), &chosen);
    // A cancelled dialog gives an empty name, and position 0 tells the callers to stop without a
    // message.
    if (name.isEmpty())
        return {Path(), 0};
    // indexOf gives -1 for a text that is not in the list, so an unmatched filter becomes 0 and
    // ends like a cancel. Choosing "vCard (*.vcf)" gives 1 + 1 = 2, which is VCard.
    return {Path(FromQ(name)), static_cast<int>(filters.indexOf(chosen)) + 1};
}

void CmImportAddresses(QWidget& frame, TSkein& skein)
{
    static const QStringList filters{"Eudora (nndbase.txt)", "vCard (*.vcf)", "ASCII Comma Delimited (*.asc)"};
    const auto [file, filter] = ChooseImportFile(frame, filters);
    if (filter == 0)
        return;
    // An importer that throws skips the count, and its text goes into an error box instead of
    // leaving the command handler.
    try {
        const int64_t count = ImportAddressFile(skein, file, static_cast<TAddressFileKind>(filter));
        ShowInformation(Concat("Imported ", std::to_string(count), " addresses"), kAddressCaption);
    } catch (const std::exception& error) {
        ShowError(error.what(), kAddressCaption);
    }
}

void CmImportMessages(QWidget& frame, TSkein& skein)
{
    // RFC 822 stands first here, so Eudora is 2 and not 1 as in the address list.
    static const QStringList filters{"RFC 822 Format (*.msg)", "Eudora (*.mbx)", "MS Internet Mail (*.mbx)"};
    const auto [file, filter] = ChooseImportFile(frame, filters);
    if (filter == 0)
        return;
    try {
        const int64_t count = ImportMailboxFile(skein, file, static_cast<TMailboxFileKind>(filter));
        ShowInformation(Concat("Imported ", std::to_string(count), " messsages"), kMessageCaption);
    } catch (const std::exception& error) {
        ShowError(error.what(), kMessageCaption);
    }
}

} // namespace

int64_t ImportAddressFile(TSkein& skein, const Path& file, TAddressFileKind kind)
{
    TAddressTables tables{skein.GetAddressTable(), skein.GetGroupTable()};
    switch (kind) {
    case TAddressFileKind::VCard: return ImportVCardAddresses(tables, file);
    case TAddressFileKind::Ascii: return ImportAsciiAddressBook(tables, file);
    // Eudora leaves the switch for the return below, which also takes a value outside the enum, so
    // each path returns a count.
    case TAddressFileKind::Eudora: break;
    }
    return ImportEudoraAddressBook(tables, file);
}

int64_t ImportMailboxFile(TSkein& skein, const Path& file, TMailboxFileKind kind)
{
    Data4Mess& table = skein.GetMessageTable();
    switch (kind) {
    case TMailboxFileKind::Eudora: return ImportEudoraMailbox(table, file);
    case TMailboxFileKind::MsInternetMail: return ImportMsInternetMail(table, file);
    case TMailboxFileKind::Rfc822: break;
    }
    return ImportRfc822File(table, file, false);
}

void AddImportCommands(TCommandTable& commands, QWidget& frame, TSkein& skein)
{
    commands.Add(Command::ImportAddresses, [&frame, &skein] { CmImportAddresses(frame, skein); });
    commands.Add(Command::ImportMessages, [&frame, &skein] { CmImportMessages(frame, skein); });
}

} // namespace quillet
