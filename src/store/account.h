#pragma once

#include "services/serial_table.h"

#include <cstdint>
#include <string>
#include <string_view>

// The user's mail accounts, kept in "acc.dat" in the data directory. The mail and dial-up passwords are stored there
// protected by the data directory's secret key; a password that an older file holds as plain text is still read.

namespace quillet {

/// The servers and login of one mailbox.
struct TAccountUser {
    static constexpr TStreamClass kStreamClass{"TAccountUser", 3};
    static constexpr int16_t kPop3 = 1;
    static constexpr int16_t kReceiveOverSmtp = 2;

    std::string fullName;
    std::string organisation;
    std::string emailAddress;
    /// Empty means the e-mail address.
    std::string replyTo;
    std::string login;
    std::string password;
    int16_t receiveProtocol = kPop3;
    std::string receiveServer;
    int16_t secondProtocolWord = 2;
    /// Empty means the receive server.
    std::string sendServer;
    bool deleteFromServer = true;
    /// 0 for none.
    int32_t signature = 0;
    /// Whether the account takes part when mail is fetched for all accounts.
    bool checkMail = true;
    bool useRpa = false;
    /// Set when the password was read as plain text from an older file; not stored.
    bool passwordReadInClear = false;

    /// Throws `TStreamError` when the password cannot be protected.
    void Write(opstream& stream) const;
    void Read(ipstream& stream, int version);
};

/// How the network is reached.
struct TAccountConn {
    static constexpr TStreamClass kStreamClass{"TAccountConn", 2};

    std::string winsockDirectory;
    std::string defaultWinsockDirectory;
    bool loadWinsockByName = true;
    bool flags[4] = {false, true, true, false};
    bool useDialUp = false;
    bool closeConnection = true;
    bool askBeforeClosing = true;
    std::string connection;
    std::string alternateConnection;
    /// Handed to the dial-up part of a session.
    std::string dialUpUserName;
    std::string dialUpPassword;
    /// Set when the dial-up password was read as plain text from an older file; not stored.
    bool passwordReadInClear = false;
    bool dialUpFlag = false;
    int16_t dialUpCount = 5;

    void Write(opstream& stream) const;
    void Read(ipstream& stream, int version);
};

/// The user's identity card for an account.
struct TAccountvCard {
    static constexpr TStreamClass kStreamClass{"TAccountvCard", 1};

    std::string firstName;
    std::string middleName;
    std::string lastName;
    std::string title;
    std::string notes;
    std::string addressLine1;
    std::string addressLine2;
    std::string city;
    std::string state;
    std::string postalCode;
    std::string country;
    std::string homeTelephone;
    std::string workTelephone;
    std::string fax;
    std::string pager;
    std::string webPage;

    void Write(opstream& stream) const;
    void Read(ipstream& stream, int version);
};

class TAccount : public TSerialStreamRecord {
public:
    static constexpr TStreamClass kStreamClass{"TAccount", 2};

    explicit TAccount(std::string name = {}) : TSerialStreamRecord(0, std::move(name)) {}

    TAccountUser user;
    TAccountConn conn;
    TAccountvCard card;

    bool HasPasswordReadInClear() const { return user.passwordReadInClear || conn.passwordReadInClear; }

    /// The account's identity as vCard text, each line ended by LF.
    std::string FormatVCard() const;

    void Write(opstream& stream) const override;
    void Read(ipstream& stream, int version) override;
};

/// The login that an e-mail address implies: what stands before "@", or after it for the provider whose logins are
/// host names (Config/HostLoginDomain); `login` when the address leaves none.
std::string DeriveLogin(std::string_view emailAddress, const std::string& login = {});

class TAccountTable : public TSerialTable<TAccount> {
public:
    static constexpr std::string_view kFileName = "acc.dat";
    static constexpr std::string_view kPrimaryAccountName = "Primary Account";
    static constexpr std::string_view kNewAccountName = "New Account";

    bool IsLoaded() const { return loaded_; }
    /// Set when the table was built from the old settings, until it is saved or read.
    bool IsModified() const { return modified_; }
    int32_t GetCurrentAccountId() const { return currentId_; }
    void SetCurrentAccountId(int32_t id) { currentId_ = id; }

    /// Appends a new account with that name and gives it.
    TAccount& AddAccount(std::string name);

    /// Never null: loads the table first, and makes "New Account" in an empty one.
    TAccount& GetCurrentAccount();

    /// A failure is shown to the user and gives false.
    bool Save();
    /// Reads "acc.dat", or builds the table from the old single-account settings and saves it. A file that holds a
    /// password in the clear is written again at once.
    void Load();

private:
    void WriteTableFields(opstream& stream) const override;
    void ReadTableFields(ipstream& stream) override;
    TAccount& EnsureCurrentAccount();
    void BuildFromSettings();

    bool loaded_ = false;
    bool modified_ = false;
    int32_t currentId_ = 0;
};

/// The table that the program shares, loaded on first use.
TAccountTable& GetAccountTable();
/// The current account of the shared table.
TAccount& GetCurrentAccount();
/// The account with that id in the shared table, else the current one.
TAccount& GetAccountById(int32_t id);
/// The accounts as "acc.dat" holds them, in a table of their own, apart from the shared one whose records other
/// windows may be holding; what the shared table has not yet saved is saved first.
TAccountTable ReadAccountTable();

} // namespace quillet
