/*
 * Checks that accounts survive being saved and loaded, that older files and older settings are
 * taken over, and that passwords are not left readable on disk. Most tests write a file or
 * settings into a scratch home, load a table from it, and compare both the accounts in memory and
 * the raw bytes of the files. The order matters throughout, because loading may itself build
 * accounts and rewrite the file. Accounts of old versions are put together byte for byte by
 * helpers here, as the present code writes the present form.
 */
#include "platform/file.h"
#include "services/config.h"
#include "services/secret_store.h"
#include "store/account.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gmock/gmock.h>

namespace quillet {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class AccountTest : public testing::Test {
protected:
    // The account table is shared by the whole process. Putting a fresh one in its place makes the
    // next use load from this test's home and not keep accounts of an earlier test.
    AccountTest() { GetAccountTable() = TAccountTable(); }
    ~AccountTest() override { GetAccountTable() = TAccountTable(); }

    TScratchHome home_;
    // Catches the messages the code would show, so tests can tell a silent success from a reported
    // failure.
    TScriptedPrompter prompter_;
};

// An account with a value in nearly every group of fields, so a field lost or swapped in the file
// shows up. Each call builds a new one, which lets a test compare against an untouched copy.
TAccount FullAccount()
{
    TAccount account("Work");
    TAccountUser& user = account.user;
    // The values go in by the order of the struct's members: a member added or moved there shifts
    // those after it. The passwords contain a letter outside ASCII, so the round trip covers such
    // bytes too.
    user = {"Ann Smith",
            "Acme",
            "ann@example.org",
            "replies@example.org",
            "asmith",
            "sécret pass",
            2,
            "pop.example.org",
            7,
            "smtp.example.org",
            false,
            42,
            false,
            true};
    account.conn.winsockDirectory = "/opt/net";
    account.conn.loadWinsockByName = false;
    account.conn.flags[0] = true;
    account.conn.useDialUp = true;
    account.conn.connection = "Office";
    account.conn.alternateConnection = "Home";
    account.conn.dialUpUserName = "dialer";
    account.conn.dialUpPassword = "dial-up sécret";
    // A negative count, so that a loss of the sign on the way through the file would show.
    account.conn.dialUpCount = -3;
    account.card.lastName = "Smith";
    account.card.webPage = "https://example.org/ann";
    return account;
}

// Compares field by field in groups, so a failure points to the part that went wrong. The id is
// left out, because a table gives it out when an account is added.
void ExpectSameAccount(const TAccount& back, const TAccount& account)
{
    EXPECT_EQ(back.GetName(), account.GetName());
    const TAccountUser& a = back.user;
    const TAccountUser& b = account.user;
    EXPECT_EQ(std::tie(a.fullName, a.organisation, a.emailAddress, a.replyTo, a.login, a.password),
              std::tie(b.fullName, b.organisation, b.emailAddress, b.replyTo, b.login, b.password));
    EXPECT_EQ(std::tie(a.receiveProtocol, a.receiveServer, a.secondProtocolWord, a.sendServer, a.deleteFromServer,
                       a.signature, a.checkMail, a.useRpa),
              std::tie(b.receiveProtocol, b.receiveServer, b.secondProtocolWord, b.sendServer, b.deleteFromServer,
                       b.signature, b.checkMail, b.useRpa));
    const TAccountConn& c = back.conn;
    const TAccountConn& d = account.conn;
    EXPECT_EQ(std::tie(c.winsockDirectory, c.defaultWinsockDirectory, c.loadWinsockByName, c.useDialUp,
                       c.closeConnection, c.askBeforeClosing, c.connection, c.alternateConnection, c.dialUpUserName,
                       c.dialUpPassword, c.dialUpFlag, c.dialUpCount),
              std::tie(d.winsockDirectory, d.defaultWinsockDirectory, d.loadWinsockByName, d.useDialUp,
                       d.closeConnection, d.askBeforeClosing, d.connection, d.alternateConnection, d.dialUpUserName,
                       d.dialUpPassword, d.dialUpFlag, d.dialUpCount));
    EXPECT_TRUE(std::equal(std::begin(c.flags), std::end(c.flags), std::begin(d.flags)));
    // The card is compared through the text made from it.
    EXPECT_EQ(back.FormatVCard(), account.FormatVCard());
}

TEST_F(AccountTest, TableRoundTripsWithItsCurrentAccountAndNoReadablePassword)
{
    TAccountTable table;
    table.Add(TAccount("Home"));
    const int32_t work = table.Add(FullAccount());
    // The current account is made the second one, so a load that just fell back to the first would
    // be noticed.
    table.SetCurrentAccountId(work);
    ASSERT_TRUE(table.Save());
    EXPECT_FALSE(table.IsModified());

    const std::string stored = ReadFile(home_ / "acc.dat");
    EXPECT_THAT(stored, Not(HasSubstr("sécret pass")));
    EXPECT_THAT(stored, Not(HasSubstr("dial-up sécret")));
    // The address is found as it stands, which shows that plain strings are readable in this file.
    // The passwords missing above are therefore really stored in another form.
    EXPECT_THAT(stored, HasSubstr("ann@example.org"));

    TAccountTable loaded;
    loaded.Load();
    ASSERT_EQ(loaded.GetCount(), 2U);
    EXPECT_EQ(loaded.GetCurrentAccountId(), work);
    ExpectSameAccount(loaded.GetCurrentAccount(), FullAccount());
    EXPECT_EQ(loaded.At(0).GetName(), "Home");
    // Neither saving nor loading had anything to report.
    EXPECT_THAT(prompter_.TakeTexts(), IsEmpty());
}

TEST_F(AccountTest, APasswordWhoseKeyIsLostReadsAsEmpty)
{
    TAccountTable table;
    table.Add(FullAccount());
    ASSERT_TRUE(table.Save());
    // The key goes between saving and loading, so the stored password can no longer be turned
    // back.
    RemoveFile(GetSecretKeyFileName());

    TAccountTable loaded;
    loaded.Load();
    EXPECT_EQ(loaded.GetCurrentAccount().user.password, "") << "never the protected bytes";
    EXPECT_FALSE(loaded.GetCurrentAccount().HasPasswordReadInClear());
    // The opening characters alone do not make a text a protected one, so a password that happens
    // to begin like this is still taken as plain.
    EXPECT_FALSE(IsProtectedSecret("QLS1 but a plain password"));
    // Losing the key costs the secrets and nothing else of the account.
    EXPECT_EQ(loaded.GetCurrentAccount().user.login, "asmith");
}

/// An account object as older versions wrote it.
std::string OldAccount(int accountVersion, int userVersion, int connVersion, std::string_view address, int32_t id = 9)
{
    // The fields follow one another in the order the reader expects, and each object begun has to
    // be ended before its parent goes on. The three versions are given separately, as each object
    // carries its own and decides by it which fields it holds.
    opstream out;
    out.BeginObject({"TAccount", accountVersion});
    out.WriteLong(2); // record base version
    out.WriteLong(id);
    out.WriteString("Old");
    out.WriteLong(0);
    out.BeginObject({"TAccountUser", userVersion});
    // Full name, organisation, address and an empty reply address.
    for (std::string_view text : {std::string_view("Old Timer"), std::string_view("Org"), address, std::string_view()})
        out.WriteString(text);
    // Before version 2 there was no login of its own, so the reader has to derive one from the
    // address.
    if (userVersion >= 2)
        out.WriteString("kept-login");
    // These versions kept the password as plain text, which the loading tests count on.
    out.WriteString("plain-pass");
    out.WriteWord(1);
    out.WriteString("pop.old.example");
    out.WriteWord(2);
    out.WriteString("");
    out.WriteBool(true);
    out.WriteLong(3);
    out.WriteBool(false);
    if (userVersion >= 3)
        out.WriteBool(true);
    out.EndObject();
    out.BeginObject({"TAccountConn", connVersion});
    out.WriteString("/w");
    out.WriteString("/wd");
    for (int flag = 0; flag < 8; ++flag)
        out.WriteBool(flag % 2 == 0);
    out.WriteString("Main");
    out.WriteString("Alt");
    out.WriteBool(true);
    // Read back as the dial-up count. It is equal to the default id by chance and has nothing to
    // do with it.
    out.WriteWord(9);
    // The dial-up name and password exist from version 2 on. Before that both must read as empty.
    if (connVersion >= 2) {
        out.WriteString("t1");
        out.WriteString("dial-pass-t2");
    }
    out.EndObject();
    // The card came with version 2 of the account. All its fields are empty here, so that nothing
    // is filled in from the full name when a card is present.
    if (accountVersion >= 2) {
        out.BeginObject({"TAccountvCard", 1});
        for (int field = 0; field < 16; ++field)
            out.WriteString("");
        out.EndObject();
    }
    out.EndObject();
    return out.TakeBlock();
}

TEST_F(AccountTest, OldAccountVersionsAreRead)
{
    struct Case {
        int account, user, conn;
        std::string_view address;
        std::string login;
        bool rpa;
        std::string firstName, dialUpUser;
    };
    // In the first three rows the login comes from the address: "timer" from the full form, the
    // whole text "nobody" when there is no @, and nothing when there is no name before it. In the
    // last two the stored login wins, although the address says "timer". The first name is taken
    // from the full name only where the account has no card.
    const Case cases[] = {
        {1, 1, 1, "Old Timer <timer@old.example>", "timer", false, "Old Timer", ""},
        {1, 1, 1, "nobody", "nobody", false, "Old Timer", ""},
        {1, 1, 1, "@old.example", "", false, "Old Timer", ""},
        {2, 2, 1, "timer@old.example", "kept-login", false, "", ""},
        {2, 3, 2, "timer@old.example", "kept-login", true, "", "t1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.account << c.user << c.conn << " " << c.address);
        const std::string bytes = OldAccount(c.account, c.user, c.conn, c.address);
        ipstream in(bytes);
        TAccount account;
        in.ReadObject(account);
        // Nothing may be left over: a field read or skipped for the wrong version would leave
        // bytes behind or run past the end.
        EXPECT_EQ(in.Remaining(), 0U);
        EXPECT_EQ(account.GetID(), 9);
        EXPECT_EQ(account.GetName(), "Old");
        EXPECT_EQ(account.user.login, c.login);
        EXPECT_EQ(account.user.password, "plain-pass") << "a password of an older file, in the clear";
        EXPECT_EQ(account.user.signature, 3);
        EXPECT_EQ(account.user.useRpa, c.rpa);
        EXPECT_EQ(account.conn.alternateConnection, "Alt");
        EXPECT_EQ(account.conn.dialUpCount, 9);
        EXPECT_EQ(account.conn.dialUpUserName, c.dialUpUser);
        EXPECT_EQ(account.conn.dialUpPassword, c.dialUpUser.empty() ? "" : "dial-pass-t2");
        // An account without a card gets one made from the user's fields. The whole name lands in
        // the first name, so the part for the last name stays empty in the "n" line.
        if (c.account == 1) {
            EXPECT_EQ(account.FormatVCard(), "begin:\tvcard\nfn:\tOld Timer\nn:\t;Old Timer;;\nemail;pref;internet:\t" +
                                                 std::string(c.address) + "\norg:\tOrg\nmailer:\t" +
                                                 TQuilletConfig::GetMailerName() + "\nend:\tvcard\n");
        }
        EXPECT_EQ(account.card.firstName, c.firstName);
    }
}

/// An "acc.dat" of records as they stand, with the current account 9.
class TOldAccountFile : public TSerialStreamTable {
public:
    void AddRecord(std::string bytes)
    {
        auto record = std::make_unique<TRawRecord>();
        record->bytes = std::move(bytes);
        InsertRecord(GetCount(), std::move(record));
    }

private:
    // Holds one finished record as bytes, so the table can write forms that the present account
    // class no longer writes.
    struct TRawRecord : TSerialStreamRecord {
        std::string bytes;
    };

    void WriteRecord(opstream& stream, const TSerialStreamRecord& record) const override
    {
        stream.WriteBytes(static_cast<const TRawRecord&>(record).bytes);
    }
    // This table is there to make a file, so an attempt to load through it fails loudly.
    std::unique_ptr<TSerialStreamRecord> ReadRecord(ipstream& /*stream*/) const override
    {
        throw TStreamError("Only written.");
    }
    // The table's own field is the id of the current account. 9 matches the default id in
    // `OldAccount`, so the first record is the current one.
    void WriteTableFields(opstream& stream) const override { stream.WriteLong(9); }
};

TEST_F(AccountTest, AnOldFileIsReadAndItsPasswordProtectedAtOnce)
{
    TOldAccountFile old;
    old.AddRecord(OldAccount(1, 1, 1, "Old Timer <timer@old.example>"));
    // The second account has id 10 to differ from the first, and a version that has a dial-up
    // password, so both kinds of secret are covered.
    old.AddRecord(OldAccount(2, 3, 2, "dial@old.example", 10));
    ASSERT_TRUE(old.SaveToFile("acc.dat"));
    // Makes sure the password is readable before loading, as its absence later would otherwise
    // prove nothing.
    ASSERT_THAT(ReadFile(home_ / "acc.dat"), HasSubstr("plain-pass"));

    TAccountTable table;
    table.Load();
    ASSERT_EQ(table.GetCount(), 2U);
    EXPECT_EQ(table.At(1).conn.dialUpPassword, "dial-pass-t2");
    const TAccount& account = table.GetCurrentAccount();
    EXPECT_EQ(account.GetID(), 9);
    EXPECT_EQ(account.user.login, "timer");
    EXPECT_EQ(account.card.firstName, "Old Timer");
    EXPECT_EQ(account.user.password, "plain-pass");
    // The test has not called `Save`: loading alone must have rewritten the file, while the
    // account in memory keeps the password usable.
    EXPECT_THAT(ReadFile(home_ / "acc.dat"), Not(HasSubstr("plain-pass")));
    EXPECT_THAT(ReadFile(home_ / "acc.dat"), Not(HasSubstr("dial-pass-t2")));

    TAccountTable again;
    again.Load();
    EXPECT_EQ(again.GetCurrentAccount().user.password, "plain-pass");
    // The second load meets the protected form, so the mark for a password read in the clear is no
    // longer set.
    EXPECT_FALSE(again.GetCurrentAccount().user.passwordReadInClear);
}

TEST_F(AccountTest, LoginsDerivedFromAddresses)
{
    TQuilletConfig::WriteString("Config", "HostLoginDomain", "hostlogins.example");
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Ann <ann@example.org>", "ann"},
        {"ann@example.org", "ann"},
        {"plain", "plain"},
        {"@example.org", "before"},
        {"box7@HostLogins.example", "HostLogins.example"},
        {"hostlogins.example@", "before"},
    };
    for (const auto& [address, login] : cases)
        EXPECT_EQ(DeriveLogin(address, "before"), login) << address;
}

TEST_F(AccountTest, TheOldSettingsBecomeThePrimaryAccountAndLoseTheirPassword)
{
    using C = TQuilletConfig;
    C::WriteString("Config", "FullName", "Ann Smith");
    C::WriteString("Config", "EmailAddr", "Ann <ann@example.org>");
    C::WriteString("Config", "EmailPassword", "hunter2");
    C::WriteString("Config", "MailServer", "pop.example.org");
    C::WriteInt("Config", "UseSMTP", 1);
    C::WriteInt("Config", "DeleteMail", 0);
    C::WriteString("Dialup", "WinSockDir", "/opt/w");
    C::WriteInt("Config", "RASUse", 1);
    C::WriteString("Config", "RASAlt", "Backup");

    // This first use loads the table. There is no acc.dat, so the account is built from the
    // settings, which therefore had to be written before.
    TAccount& account = GetCurrentAccount();
    EXPECT_EQ(account.GetName(), "Primary Account");
    EXPECT_EQ(account.user.fullName, "Ann Smith");
    EXPECT_EQ(account.user.login, "ann");
    EXPECT_EQ(account.user.password, "hunter2");
    EXPECT_EQ(account.user.receiveProtocol, TAccountUser::kReceiveOverSmtp);
    EXPECT_FALSE(account.user.deleteFromServer);
    // No setting was written for the signature, so this is the value a new account gets.
    EXPECT_EQ(account.user.signature, 1);
    EXPECT_EQ(account.conn.winsockDirectory, "/opt/w");
    EXPECT_TRUE(account.conn.useDialUp);
    EXPECT_FALSE(account.conn.askBeforeClosing);
    EXPECT_EQ(account.conn.alternateConnection, "Backup");

    // The password must be gone from the settings both in memory and in the file, and the table
    // read back below shows that it was moved and not lost.
    EXPECT_FALSE(C::HasKey("Config", "EmailPassword"));
    EXPECT_THAT(ReadFile(C::GetSettingsFileName()), Not(HasSubstr("hunter2")));
    TAccountTable again;
    again.Load();
    EXPECT_EQ(again.GetCurrentAccount().user.password, "hunter2");
}

TEST_F(AccountTest, AFailedMigrationKeepsThePasswordInTheSettings)
{
    TQuilletConfig::WriteString("Config", "EmailPassword", "hunter2");
    // The settings have to reach the disk while writing still works.
    ASSERT_TRUE(TQuilletConfig::Flush());
    {
        TFullDisk full;
        TAccountTable table;
        table.Load();
        // The account is usable in memory, but the table stays marked as changed, so a later save
        // can still store it.
        EXPECT_TRUE(table.IsModified()) << "not saved";
        EXPECT_EQ(table.GetCurrentAccount().user.password, "hunter2");
    }
    EXPECT_THAT(prompter_.TakeTexts(), Not(IsEmpty()));
    // The settings hold the only stored copy as long as acc.dat could not be written, so the key
    // may be removed only after a save that worked.
    EXPECT_TRUE(TQuilletConfig::HasKey("Config", "EmailPassword"));
}

TEST_F(AccountTest, ADamagedFileIsSetAsideAndTheTableBuiltAgain)
{
    home_.Write("acc.dat", "not a table");
    TAccountTable table;
    table.Load();
    EXPECT_EQ(table.GetCurrentAccount().GetName(), "Primary Account");
    EXPECT_THAT(prompter_.TakeTexts(), Not(IsEmpty()));
    size_t files = 0;
    // Counts by the beginning of the name, because the damaged file is kept under a longer one:
    // acc.dat itself and the copy make 2.
    for (const auto& entry : std::filesystem::directory_iterator(home_.GetPath()))
        files += entry.path().filename().string().starts_with("acc.dat") ? 1 : 0;
    EXPECT_EQ(files, 2U) << "the damaged file is kept beside the new one";
}

TEST_F(AccountTest, TheCurrentAccountIsAlwaysThere)
{
    TAccountTable table;
    table.Load();
    table.Clear();
    // An empty table is not an error: asking for the current account makes one.
    EXPECT_EQ(table.GetCurrentAccount().GetName(), "New Account");

    const int32_t second = table.Add(TAccount("Second"));
    // No account has this id, so the lookup falls back to the first in the table.
    table.SetCurrentAccountId(9999);
    EXPECT_EQ(table.GetCurrentAccount().GetName(), "New Account") << "the first in the table";
    // Set once more so that `Save` itself meets an id without an account, whatever the lookup
    // above did with it.
    table.SetCurrentAccountId(9999);
    ASSERT_TRUE(table.Save());
    EXPECT_EQ(table.GetCurrentAccountId(), table.At(0).GetID()) << "the id written names an account";

    // The shared table reads what the local one saved, so the id given out there must still find
    // the same account.
    GetAccountTable().Load();
    EXPECT_EQ(GetAccountById(second).GetName(), "Second");
    // An id that names no account gives the first one and not a failure.
    EXPECT_EQ(GetAccountById(-1).GetName(), "New Account");
}

TEST_F(AccountTest, VCardLines)
{
    // Fields without a value leave out their whole line. The address and the mailer are all that
    // remains here.
    TAccount onlyAddress;
    onlyAddress.user.emailAddress = "ann@example.org";
    const std::string mailer = TQuilletConfig::GetMailerName();
    EXPECT_EQ(onlyAddress.FormatVCard(),
              "begin:\tvcard\nemail;pref;internet:\tann@example.org\nmailer:\t" + mailer + "\nend:\tvcard\n");

    TAccount full = FullAccount();
    full.card.firstName = "Ann";
    full.card.middleName = "B";
    full.card.title = "Engineer";
    full.card.notes = "n";
    full.card.addressLine1 = "1 Road";
    full.card.country = "UK";
    full.card.homeTelephone = "1";
    full.card.fax = "3";
    // The "fn" line joins first and last name, while the middle name appears in "n" alone. The
    // reply address is preferred to the account's own, which was used above where no reply address
    // was set. Empty parts of "adr" keep their semicolons, so the country stays in its place, and
    // telephone numbers without a value have no line.
    EXPECT_EQ(full.FormatVCard(), "begin:\tvcard\nfn:\tAnn Smith\nn:\tSmith;Ann;B;\ntitle:\tEngineer\nnote:\tn\n"
                                  "email;pref;internet:\treplies@example.org\norg:\tAcme\nmailer:\t" +
                                      mailer +
                                      "\nadr:\t1 Road;;;;;;UK;\ntel;home:\t1\ntel;fax:\t3\n"
                                      "url:\thttps://example.org/ann\nend:\tvcard\n");
}

} // namespace
} // namespace quillet
