#include "store/account.h"

#include "mime/mail_text.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/secret_store.h"

#include <algorithm>

namespace quillet {
namespace {

constexpr int kUserWithLogin = 2;
constexpr int kUserWithRpa = 3;
constexpr int kConnWithDialUpTexts = 2;
constexpr int kAccountWithCard = 2;

constexpr std::string_view kConfig = "Config";
constexpr std::string_view kDialup = "Dialup";
constexpr std::string_view kPasswordKey = "EmailPassword";

void WriteStrings(opstream& stream, std::initializer_list<const std::string*> strings)
{
    for (const std::string* text : strings)
        stream.WriteString(*text);
}

void ReadStrings(ipstream& stream, std::initializer_list<std::string*> strings)
{
    for (std::string* text : strings)
        *text = stream.ReadString();
}

std::string ProtectPassword(std::string_view password)
{
    if (password.empty())
        return {};
    std::optional<std::string> sealed = ProtectSecret(password);
    if (!sealed)
        throw TStreamError("The account password cannot be protected.");
    return std::move(*sealed);
}

/// A protected password that can no longer be opened reads as empty, so that the user is asked again.
std::string ReadPassword(ipstream& stream, bool& readInClear)
{
    std::string stored = stream.ReadString();
    if (!IsProtectedSecret(stored)) {
        readInClear = readInClear || !stored.empty();
        return stored;
    }
    return UnprotectSecret(stored).value_or(std::string());
}

} // namespace

void TAccountUser::Write(opstream& stream) const
{
    WriteStrings(stream, {&fullName, &organisation, &emailAddress, &replyTo, &login});
    stream.WriteString(ProtectPassword(password));
    stream.WriteWord(receiveProtocol);
    stream.WriteString(receiveServer);
    stream.WriteWord(secondProtocolWord);
    stream.WriteString(sendServer);
    stream.WriteBool(deleteFromServer);
    stream.WriteLong(signature);
    stream.WriteBool(checkMail);
    stream.WriteBool(useRpa);
}

void TAccountUser::Read(ipstream& stream, int version)
{
    *this = TAccountUser();
    ReadStrings(stream, {&fullName, &organisation, &emailAddress, &replyTo});
    if (version >= kUserWithLogin)
        login = stream.ReadString();
    else
        login = DeriveLogin(emailAddress);
    password = ReadPassword(stream, passwordReadInClear);
    receiveProtocol = stream.ReadWord();
    receiveServer = stream.ReadString();
    secondProtocolWord = stream.ReadWord();
    sendServer = stream.ReadString();
    deleteFromServer = stream.ReadBool();
    signature = stream.ReadLong();
    checkMail = stream.ReadBool();
    if (version >= kUserWithRpa)
        useRpa = stream.ReadBool();
}

void TAccountConn::Write(opstream& stream) const
{
    WriteStrings(stream, {&winsockDirectory, &defaultWinsockDirectory});
    stream.WriteBool(loadWinsockByName);
    for (const bool flag : flags)
        stream.WriteBool(flag);
    stream.WriteBool(useDialUp);
    stream.WriteBool(closeConnection);
    stream.WriteBool(askBeforeClosing);
    WriteStrings(stream, {&connection, &alternateConnection});
    stream.WriteBool(dialUpFlag);
    stream.WriteWord(dialUpCount);
    stream.WriteString(dialUpUserName);
    stream.WriteString(ProtectPassword(dialUpPassword));
}

void TAccountConn::Read(ipstream& stream, int version)
{
    *this = TAccountConn();
    ReadStrings(stream, {&winsockDirectory, &defaultWinsockDirectory});
    loadWinsockByName = stream.ReadBool();
    for (bool& flag : flags)
        flag = stream.ReadBool();
    useDialUp = stream.ReadBool();
    closeConnection = stream.ReadBool();
    askBeforeClosing = stream.ReadBool();
    ReadStrings(stream, {&connection, &alternateConnection});
    dialUpFlag = stream.ReadBool();
    dialUpCount = stream.ReadWord();
    if (version >= kConnWithDialUpTexts) {
        dialUpUserName = stream.ReadString();
        dialUpPassword = ReadPassword(stream, passwordReadInClear);
    }
}

void TAccountvCard::Write(opstream& stream) const
{
    WriteStrings(stream, {&firstName, &middleName, &lastName, &title, &notes, &addressLine1, &addressLine2, &city,
                          &state, &postalCode, &country, &homeTelephone, &workTelephone, &fax, &pager, &webPage});
}

void TAccountvCard::Read(ipstream& stream, int /*version*/)
{
    ReadStrings(stream, {&firstName, &middleName, &lastName, &title, &notes, &addressLine1, &addressLine2, &city,
                         &state, &postalCode, &country, &homeTelephone, &workTelephone, &fax, &pager, &webPage});
}

void TAccount::Write(opstream& stream) const
{
    WriteSerialRecordBase(stream);
    stream.WriteObject(user);
    stream.WriteObject(conn);
    stream.WriteObject(card);
}

void TAccount::Read(ipstream& stream, int version)
{
    ReadSerialRecordBase(stream);
    stream.ReadObject(user);
    stream.ReadObject(conn);
    if (version >= kAccountWithCard) {
        stream.ReadObject(card);
    } else {
        card = TAccountvCard();
        card.firstName = user.fullName;
    }
}

std::string TAccount::FormatVCard() const
{
    std::string text;
    const auto line = [&text](std::string_view label, std::string_view value) {
        text += Concat(label, ":\t", value, "\n");
    };
    const auto lineIfAny = [&line](std::string_view label, std::string_view value) {
        if (!value.empty())
            line(label, value);
    };
    line("begin", "vcard");
    lineIfAny("fn", user.fullName);
    if (!card.firstName.empty() || !card.lastName.empty())
        line("n", Concat(card.lastName, ";", card.firstName, ";", card.middleName, ";"));
    lineIfAny("title", card.title);
    lineIfAny("note", card.notes);
    line("email;pref;internet", user.replyTo.empty() ? user.emailAddress : user.replyTo);
    lineIfAny("org", user.organisation);
    line("mailer", TQuilletConfig::GetMailerName());
    const std::string address = Concat(card.addressLine1, ";;", card.addressLine2, ";", card.city, ";", card.state, ";",
                                       card.postalCode, ";", card.country, ";");
    if (address != ";;;;;;;")
        line("adr", address);
    lineIfAny("tel;home", card.homeTelephone);
    lineIfAny("tel;work", card.workTelephone);
    lineIfAny("tel;fax", card.fax);
    lineIfAny("tel;pager", card.pager);
    lineIfAny("url", card.webPage);
    line("end", "vcard");
    return text;
}

std::string DeriveLogin(std::string_view emailAddress, const std::string& login)
{
    std::string bare = ExtractBareAddress(emailAddress);
    const size_t at = bare.find('@');
    if (at == std::string::npos)
        return bare;
    const std::string hostLoginDomain = TQuilletConfig::GetString(kConfig, "HostLoginDomain");
    if (!hostLoginDomain.empty() && ContainsNoCase(bare, hostLoginDomain))
        return at + 1 < bare.size() ? bare.substr(at + 1) : login;
    return at > 0 ? bare.substr(0, at) : login;
}

TAccount& TAccountTable::AddAccount(std::string name)
{
    return *Find(Add(TAccount(std::move(name))));
}

TAccount& TAccountTable::GetCurrentAccount()
{
    if (!loaded_)
        Load();
    return EnsureCurrentAccount();
}

TAccount& TAccountTable::EnsureCurrentAccount()
{
    TAccount* account = Find(currentId_);
    if (!account)
        account = IsEmpty() ? &AddAccount(std::string(kNewAccountName)) : &At(0);
    currentId_ = account->GetID();
    return *account;
}

void TAccountTable::WriteTableFields(opstream& stream) const
{
    stream.WriteLong(currentId_);
}

void TAccountTable::ReadTableFields(ipstream& stream)
{
    currentId_ = stream.ReadLong();
}

bool TAccountTable::Save()
{
    EnsureCurrentAccount();
    try {
        if (!SaveToFile(kFileName))
            return false;
    } catch (const TStreamError& error) {
        ShowError(error.what(), "Accounts");
        return false;
    }
    loaded_ = true;
    modified_ = false;
    return true;
}

void TAccountTable::Load()
{
    loaded_ = true;
    if (LoadFromFile(kFileName) == LoadResult::Loaded) {
        modified_ = false;
        EnsureCurrentAccount();
        if (std::ranges::any_of(*this, &TAccount::HasPasswordReadInClear))
            Save();
    } else {
        BuildFromSettings();
    }
    // The password now lives protected in the table, and no longer in the clear in the settings.
    if (!modified_ && TQuilletConfig::HasKey(kConfig, kPasswordKey)) {
        TQuilletConfig::RemoveKey(kConfig, kPasswordKey);
        TQuilletConfig::Flush();
    }
}

void TAccountTable::BuildFromSettings()
{
    using C = TQuilletConfig;
    TAccount account{std::string(kPrimaryAccountName)};
    TAccountUser& user = account.user;
    user.fullName = C::GetString(kConfig, "FullName");
    user.organisation = C::GetString(kConfig, "Organisation");
    user.emailAddress = C::GetString(kConfig, "EmailAddr");
    user.replyTo = C::GetString(kConfig, "EmailReplyTo");
    user.login = DeriveLogin(user.emailAddress);
    user.password = C::GetString(kConfig, kPasswordKey);
    user.receiveServer = C::GetString(kConfig, "MailServer");
    user.sendServer = C::GetString(kConfig, "SMTPServer");
    user.receiveProtocol = C::GetInt(kConfig, "UseSMTP", 0) != 0 ? TAccountUser::kReceiveOverSmtp : TAccountUser::kPop3;
    user.secondProtocolWord = 2;
    user.deleteFromServer = C::GetInt(kConfig, "DeleteMail", 1) != 0;
    user.signature = 1;
    user.checkMail = true;

    TAccountConn& conn = account.conn;
    conn.winsockDirectory = C::GetString(kDialup, "WinSockDir");
    conn.defaultWinsockDirectory = C::GetString(kDialup, "WinSockDefDir");
    conn.loadWinsockByName = C::GetInt(kDialup, "WinSockBlindLoad", 1) != 0;
    conn.useDialUp = C::GetInt(kConfig, "RASUse", 0) != 0;
    conn.closeConnection = C::GetInt(kConfig, "RASCloseConnection", 1) != 0;
    conn.askBeforeClosing = C::GetInt(kConfig, "RASQueryCloseConnection", 0) != 0;
    conn.connection = C::GetString(kConfig, "RASMain");
    conn.alternateConnection = C::GetString(kConfig, "RASAlt");
    conn.dialUpFlag = false;
    conn.dialUpCount = 5;

    Clear();
    currentId_ = Add(std::move(account));
    modified_ = true;
    Save();
}

TAccountTable& GetAccountTable()
{
    static TAccountTable table;
    return table;
}

TAccount& GetCurrentAccount()
{
    return GetAccountTable().GetCurrentAccount();
}

TAccount& GetAccountById(int32_t id)
{
    TAccountTable& table = GetAccountTable();
    if (!table.IsLoaded())
        table.Load();
    if (TAccount* account = table.Find(id))
        return *account;
    return table.GetCurrentAccount();
}

TAccountTable ReadAccountTable()
{
    TAccountTable& shared = GetAccountTable();
    if (shared.IsLoaded() && shared.IsModified())
        shared.Save();
    TAccountTable accounts;
    accounts.Load();
    return accounts;
}

} // namespace quillet
