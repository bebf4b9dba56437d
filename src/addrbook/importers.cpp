/*
 * Reads an address file in one of three formats and stores its addresses and groups in the address
 * tables. RunImport loads the text, chooses the book and hands both, with a TAddressImportWriter,
 * to the format's function, which gives back how many addresses it handled. The writer lives for
 * one import and draws its IDs from one sequence, so nothing else may add address rows meanwhile.
 * A store leaves the table on the stored row, and the format code relies on that when it adds
 * details or asks for the record number.
 */
#include "addrbook/importers.h"

#include "addrbook/address_books.h"
#include "addrbook/address_group.h"
#include "addrbook/vcard.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "services/config.h"

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

namespace quillet {
namespace {

constexpr std::string_view kWorking = "Working ...";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// The file's text as UTF-8 without NUL bytes; nothing when it cannot be read.
std::optional<std::string> ReadImportText(const Path& path)
{
    std::string bytes;
    try {
        bytes = ReadFile(path);
    } catch (const TFileError&) {
        return std::nullopt;
    }
    std::string text = ToValidUtf8(bytes);
    std::erase(text, '\0');
    // Editors on other systems begin a UTF-8 file with a byte order mark, which is not part of its first line.
    if (text.starts_with(kByteOrderMark))
        text.erase(0, kByteOrderMark.size());
    return text;
}

/// Each line, CR and blanks at both ends removed and cut to a bound, that is not empty.
template <class Each>
void ForEachImportLine(std::string_view text, Each each)
{
    while (!text.empty()) {
        const std::string_view line = Trim(CutToBytes(TakeLine(text), kMaxImportLine));
        if (!line.empty())
            each(line);
    }
}

int32_t ChooseImportBook(std::string_view name)
{
    TAddressBookTable books;
    books.Load();
    if (const TAddressBookRecord* book = books.FindByName(name))
        return book->GetID();
    // A new book is saved at once, since the rows imported next carry its ID.
    const int32_t id = books.NewRecord(std::string(name));
    books.Save();
    return id;
}

template <class Body>
int RunImport(TAddressTables& tables, const Path& path, std::string_view caption, std::string_view bookName, Body body)
{
    const std::optional<std::string> text = ReadImportText(path);
    // An unreadable file ends the import here, before a book is looked up or created for it.
    if (!text)
        return 0;
    TQuilletConfig::BeginProgress(caption);
    TQuilletConfig::SetProgressText(kWorking);
    TAddressImportWriter writer(tables);
    const int count = body(writer, *text, ChooseImportBook(bookName));
    TQuilletConfig::EndProgress();
    TQuilletConfig::WriteString("History", "AddressBook", bookName);
    return count;
}

void SetNotes(Data4& addr, std::string_view notes)
{
    addr.FieldByName(addr::kNotes).Assign(notes);
    addr.FieldByName(addr::kNotesKey).Assign(NotesKey(notes));
}

std::string ColumnText(Data4& table, const char* column)
{
    // Padding keeps the ID at the column width even if its text comes shorter, so that it can be
    // joined into a group member key and passes the width check in ImportAsciiText.
    return PadRight(table.FieldByName(column).GetText(), addr::kIdWidth);
}

// Eudora nickname files.

struct TEudoraLine {
    std::string keyword;
    std::string name;
    std::string value;
    bool atComma = false;
    std::string rest;
};

// Splits a line into keyword, name, the value up to the first comma and the rest after it. The
// line: alias team ann, bob gives the name "team", the value "ann" and the rest " bob", with
// atComma set. Other keywords and lines without a name give nothing.
std::optional<TEudoraLine> ParseEudoraLine(std::string_view line)
{
    TEudoraLine parsed;
    const size_t wordEnd = std::min(line.find_first_of(kWhiteSpace), line.size());
    parsed.keyword = std::string(Trim(line.substr(0, wordEnd)));
    if (parsed.keyword != "alias" && parsed.keyword != "note")
        return std::nullopt;
    line = TrimLeft(line.substr(wordEnd), kWhiteSpace);
    const bool quoted = !line.empty() && line.front() == '"';
    const size_t comma = line.find(',');
    const std::string_view buffer = line.substr(0, comma);
    parsed.atComma = comma != std::string_view::npos;
    if (parsed.atComma)
        parsed.rest = std::string(line.substr(comma + 1));
    // A quoted name runs to the last quote before the comma, an unquoted one to the first blank.
    // In "Ann Lee" al, quotes included, the split is at 8, so the name is Ann Lee and the value
    // al.
    const size_t split = quoted ? buffer.rfind('"') : buffer.find(' ');
    // A quoted split at 0 means that the opening quote was the only one found, so the name has no
    // end.
    if (split == std::string_view::npos || (quoted && split == 0))
        return std::nullopt;
    parsed.value = std::string(Trim(buffer.substr(split + 1)));
    std::string_view name = buffer.substr(0, split);
    if (quoted)
        name = Trim(name, "\"");
    parsed.name = std::string(Trim(name));
    if (parsed.name.empty())
        return std::nullopt;
    return parsed;
}

struct TNickName {
    std::string id;
    int32_t recordNumber = -1;
};

using TNickNames = std::multimap<std::string, TNickName>;

const TNickName* FindNickName(const TNickNames& nicknames, const std::string& name)
{
    // Names match exactly, case included. If a nickname was imported more than once, lower_bound
    // gives the entry added first.
    const auto found = nicknames.lower_bound(name);
    return found == nicknames.end() || found->first != name ? nullptr : &found->second;
}

struct TEudoraGroup {
    std::string name;
    std::string members;
};

int ImportEudoraText(TAddressImportWriter& writer, std::string_view text, int32_t bookId)
{
    Data4& addr = writer.Tables().addr;
    TNickNames nicknames;
    // Groups wait until all lines are read, because a member's nickname may be defined further
    // down.
    std::vector<TEudoraGroup> groups;
    int count = 0;
    ForEachImportLine(text, [&](std::string_view line) {
        std::optional<TEudoraLine> parsed = ParseEudoraLine(line);
        if (!parsed)
            return;
        if (parsed->keyword == "alias" && parsed->atComma) {
            groups.push_back({parsed->name, Concat(parsed->value, ", ", parsed->rest)});
        } else if (parsed->keyword == "alias") {
            const std::string id = writer.StoreImportedNameAndAddress(parsed->name, parsed->value, bookId);
            // The store has just left the table on this row. Its number is kept so that a later
            // note can go straight back to it.
            nicknames.emplace(parsed->name, TNickName{id, addr.RecordNumber()});
            ++count;
            TQuilletConfig::SetProgressText(parsed->name);
        } else if (const TNickName* nickname = FindNickName(nicknames, parsed->name)) {
            // A note takes effect when its alias came earlier in the file; one for a nickname not
            // yet stored is dropped.
            if (addr.Go(nickname->recordNumber) != 0)
                return;
            std::string notes = parsed->value;
            // The line was cut at its first comma, so that comma is put back: "tea" and " milk"
            // become "tea, milk".
            if (parsed->atComma)
                notes += Concat(",", parsed->rest);
            SetNotes(addr, ReplaceAll(notes, "\x03", kCrLf));
        }
    });
    for (const TEudoraGroup& group : groups) {
        const std::string groupId = writer.CreateGroupRecord(group.name, bookId);
        TQuilletConfig::SetProgressText(group.name);
        for (const std::string_view piece : Split(group.members, ',')) {
            const std::string member(Trim(piece));
            if (member.empty())
                continue;
            std::string memberId;
            if (const TNickName* nickname = FindNickName(nicknames, member)) {
                memberId = nickname->id;
            } else {
                // A member that is no known nickname is taken as an address itself, stored without
                // a name and counted. Groups are not counted.
                memberId = writer.StoreImportedNameAndAddress("", member, bookId);
                ++count;
            }
            writer.AddGroupMember(groupId, memberId, false);
        }
    }
    return count;
}

// vCards.

std::string CardAddress(const TVCard& card)
{
    std::string address;
    // An EMAIL marked PREF ends the search; without one the last EMAIL wins. Of three with the
    // second marked, the second is taken.
    for (const TVCard::TProp& prop : card.Properties()) {
        if (prop.name != "EMAIL")
            continue;
        address = prop.value;
        if (prop.HasParam("PREF"))
            break;
    }
    return address;
}

std::string PropertyNotesLine(const TVCard::TProp& prop)
{
    // The property TITLE with the parameter LANG=en and the value Boss gives "TITLE;LANG=en:Boss".
    // A parameter without a value adds just its name.
    std::string line = prop.name;
    for (const TVCard::TParam& param : prop.params)
        line += param.value.empty() ? Concat(";", param.name) : Concat(";", param.name, "=", param.value);
    if (!prop.value.empty())
        line += Concat(":", prop.value);
    return line + std::string(kCrLf);
}

// Works on the row the table stands on, so it must directly follow the card's store. The notes
// begin with the organisation and the address parts, then take the properties that have no column
// of their own.
void StoreCardDetails(Data4& addr, const TVCard& card)
{
    std::string notes;
    if (card.HasProperty("ORG"))
        notes += Concat(card.GetValue("ORG"), kCrLf);
    if (const std::string where = card.GetValue("ADR"); !where.empty()) {
        for (const std::string_view part : Split(where, ';'))
            if (const std::string_view trimmed = Trim(part); !trimmed.empty())
                notes += Concat(trimmed, kCrLf);
    }
    for (const TVCard::TProp& prop : card.Properties()) {
        if (prop.name == "ORG" || prop.name == "ADR" || prop.name == "FN" || prop.name == "N") {
            continue;
        } else if (prop.name == "TEL") {
            // The first match decides: a number marked WORK and PAGER goes to the work phone, one
            // with none of these marks to the home phone. A second number for the same column
            // replaces the first.
            const char* column = prop.HasParam("WORK")    ? addr::kWorkPhone
                                 : prop.HasParam("FAX")   ? addr::kFax
                                 : prop.HasParam("PAGER") ? addr::kPager
                                                          : addr::kHomePhone;
            addr.FieldByName(column).Assign(prop.value);
        } else if (prop.name == "EMAIL") {
            // The Internet column was filled from CardAddress before this call, so here just an
            // address marked CIS is kept.
            if (prop.HasParam("CIS"))
                addr.FieldByName(addr::kCompuServe).Assign(prop.value);
        } else {
            notes += PropertyNotesLine(prop);
        }
    }
    SetNotes(addr, notes);
}

int ImportVCardText(TAddressImportWriter& writer, std::string_view text, int32_t bookId)
{
    Data4& addr = writer.Tables().addr;
    std::istringstream stream{std::string(text)};
    TVCard card;
    int count = 0;
    while (card.Read(stream)) {
        const std::string name = card.HasProperty("FN") ? card.GetValue("FN") : card.GetValue("N");
        const std::string address = CardAddress(card);
        if (name.empty() && address.empty())
            continue;
        writer.StoreImportedNameAndAddress(name, address, bookId);
        // This must come after the store, which writes the phones, CompuServe address and notes as
        // empty and would wipe these details.
        StoreCardDetails(addr, card);
        ++count;
        TQuilletConfig::SetProgressText(name);
    }
    return count;
}

// Comma-delimited lines.

int ImportAsciiText(TAddressImportWriter& writer, std::string_view text, int32_t bookId)
{
    int count = 0;
    ForEachImportLine(text, [&](std::string_view line) {
        if (line.front() == ';')
            return;
        TAddressRecord address;
        // Each call takes one field off the front of the line, so this order is the file's column
        // order. Fields missing at the end come out empty.
        for (std::string* field : {&address.internet, &address.realName, &address.compuServe, &address.homePhone,
                                   &address.workPhone, &address.fax, &address.pager, &address.notes})
            *field = ParseCsvField(line);
        const std::string group = ParseCsvField(line);
        if (address.internet.empty())
            return;
        const std::string id = writer.StoreImportedAddress(address, bookId);
        ++count;
        TQuilletConfig::SetProgressText(Concat(address.realName, " ", address.internet));
        if (Trim(id).empty())
            return;
        // An empty group name gives an empty ID, which the width check turns away. The link is
        // added once, so importing the same file again does not double it.
        if (const std::string groupId = writer.FindOrCreateGroup(group, bookId);
            groupId.size() == static_cast<size_t>(addr::kIdWidth))
            writer.AddGroupMember(groupId, id, true);
    });
    return count;
}

} // namespace

std::string TAddressImportWriter::StoreImportedAddress(const TAddressRecord& address, int32_t bookId)
{
    Data4& addr = tables_.addr;
    const std::string key = BareAddressKey(address.internet);
    // A blank key is not sought, or entries without an address could all land on one row.
    const bool found = !Trim(key).empty() && addr.SeekInTag(key, addr::kTagBareAddress) == 0;
    // A found row keeps its ID, so groups that name it still hold. Its texts and book are replaced
    // below, by empty values too.
    if (!found) {
        const std::string id = ids_.Next();
        if (addr.ReuseDeletedOrAppend() != 0)
            return {};
        addr.FieldByName(addr::kId).Assign(id);
        addr.FieldByName(addr::kBareInternet).Assign(key);
    }
    addr.FieldByName(addr::kType).Assign(addr::kTypeAddress);
    addr.FieldByName(addr::kInternet).Assign(address.internet);
    AssignAddressTexts(addr, address);
    addr.FieldByName(addr::kBookId).SetLong(bookId);
    return ColumnText(addr, addr::kId);
}

std::string TAddressImportWriter::StoreImportedNameAndAddress(std::string_view realName, std::string_view internet,
                                                              int32_t bookId)
{
    TAddressRecord address{std::string(realName)};
    address.internet = internet;
    return StoreImportedAddress(address, bookId);
}

// Does not look for a group of that name, so two calls make two groups. The result is empty when
// no row could be had.
std::string TAddressImportWriter::CreateGroupRecord(std::string_view name, int32_t bookId)
{
    Data4& addr = tables_.addr;
    const std::string id = ids_.Next();
    if (addr.ReuseDeletedOrAppend() != 0)
        return {};
    addr.FieldByName(addr::kId).Assign(id);
    AssignGroupColumns(addr, name, "");
    addr.FieldByName(addr::kBookId).SetLong(bookId);
    return ColumnText(addr, addr::kId);
}

std::string TAddressImportWriter::FindOrCreateGroup(std::string_view name, int32_t bookId)
{
    if (name.empty())
        return {};
    // The cache and the comparison ignore case and outer blanks, so "Friends" and "FRIENDS " share
    // one group.
    const std::string whole = ToUpper(Trim(name));
    if (const auto known = groupIds_.find(whole); known != groupIds_.end())
        return known->second;
    Data4& addr = tables_.addr;
    // For "friends" this is "1FRIENDS", which may also begin the key of "Friends of Ann"; the loop
    // steps past such a row.
    const std::string prefix = Concat(addr::kTypeGroup, ToUpper(TrimRight(name)));
    std::string id;
    // The key holds the name's start; a group is the one whose whole name matches.
    if (addr.SeekInTag(prefix, addr::kTagName) == 0) {
        while (id.empty() && addr.KeyStartsWith(prefix)) {
            if (ToUpper(Trim(addr.FieldByName(addr::kRealName).GetText())) == whole)
                id = ColumnText(addr, addr::kId);
            else if (addr.Skip(1) != 0)
                break;
        }
    }
    // The book matters just for a group created here; one that was found stays in its own.
    if (id.empty())
        id = CreateGroupRecord(name, bookId);
    if (!id.empty())
        groupIds_.emplace(whole, id);
    return id;
}

void TAddressImportWriter::AddGroupMember(const std::string& groupId, const std::string& memberId, bool once)
{
    AddGroupLink(tables_.groupItems, groupId, memberId, once);
}

std::string ParseCsvField(std::string_view& line)
{
    // The field is taken off the line together with its comma. A backslash keeps the character
    // after it: a\,b,c gives "a,b" and leaves "c" for the next call.
    std::string field;
    while (!line.empty()) {
        char c = line.front();
        line.remove_prefix(1);
        if (c == ',')
            break;
        if (c == '\\') {
            if (line.empty())
                break;
            c = line.front();
            line.remove_prefix(1);
        }
        // Characters beyond ASCII are kept: the text is UTF-8 by now.
        const auto byte = static_cast<unsigned char>(c);
        // Control characters are dropped. The unsigned form matters: where char is signed, UTF-8
        // bytes above 127 are negative and would fail the first test.
        if (byte >= 32 && byte != 127)
            field.push_back(c);
    }
    std::string_view trimmed = Trim(field);
    // The length test keeps a field that is one lone quote as it is.
    if (trimmed.size() > 1 && trimmed.front() == '"' && trimmed.back() == '"')
        trimmed = Trim(trimmed, "\"");
    return std::string(trimmed);
}

// An address that updated an existing row counts too, and 0 can also mean that the file could not
// be read.
int ImportEudoraAddressBook(TAddressTables& tables, const Path& path)
{
    return RunImport(tables, path, "Importing Eudora Address Book", kEudoraImportBook, ImportEudoraText);
}

int ImportVCardAddresses(TAddressTables& tables, const Path& path)
{
    return RunImport(tables, path, "Importing vCard Addresses", kVCardImportBook, ImportVCardText);
}

int ImportAsciiAddressBook(TAddressTables& tables, const Path& path)
{
    return RunImport(tables, path, "Importing ASCII Address Book", kAsciiImportBook, ImportAsciiText);
}

} // namespace quillet
