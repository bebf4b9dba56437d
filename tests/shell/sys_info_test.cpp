/*
 * Checks the system report and the support request built on it: which sections they hold, how
 * accounts and settings are printed, and that no password gets into them. The tests plant their
 * values in the settings, in an account table and in a log file, build the text and then look for
 * those values in it. Everything must be in place before the report is built, as the text is not
 * updated afterwards. The version text of single files is checked on its own at the end.
 */
#include "platform/locations.h"
#include "platform/version.h"
#include "shell/sys_info.h"
#include "store/account.h"
#include "store/quil_message.h"
#include "store/skein_fixture.h"

#include <QWidget>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Two different secrets, one for accounts and one for settings, so that a failing check tells
// which source leaked.
constexpr std::string_view kAccountPassword = "acc-secret-7731";
constexpr std::string_view kSettingsPassword = "ini-secret-4410";

class SysInfoTest : public DataObjectTest {
protected:
    /// The part of the report from its heading to the next heading.
    static std::string Section(const std::string& report, std::string_view heading)
    {
        // The heading must fill a whole line, so the same word inside another line is not taken
        // for it. `start` is the line end before the heading.
        const size_t start = report.find(Concat("\n", heading, "\n"));
        if (start == std::string::npos)
            return {};
        // Skips the heading and the line under it. In "\nPreferences\n-----------\nText" the start
        // is 0, the heading ends at 12, the underline at 24, and the body begins at 25.
        const size_t body = report.find('\n', report.find('\n', start + 1) + 1) + 1;
        // A blank line closes the section. Without one the section runs to the end of the report.
        const size_t next = report.find("\n\n", body);
        return report.substr(body, next == std::string::npos ? std::string::npos : next - body);
    }
};

TEST_F(SysInfoTest, ReportsTheProgramItsModulesWindowsLogAndPreferences)
{
    home_.Write("winsock.log", "> USER ann\n< +OK\n");
    TQuilletConfig::WriteInt("Config", "TextWrapWidth", 64);
    TQuilletConfig::WriteString("Config", "DownloadDir", "/home/ann/Downloads");
    QWidget window;
    window.setWindowTitle("Quillet - In Box");
    // The window stands for a running task. It needs its title and must be shown before the report
    // is built, and it lives until the test ends.
    window.show();

    const std::string report = BuildSystemInfoReport(skein_, TAccountTable());

    EXPECT_THAT(report, HasSubstr("\nSystem Info\n===========\n"));
    EXPECT_THAT(report, HasSubstr(std::string("Qt version ") + qVersion() + "\n"));
    // The program and its modules are expected to carry the same version, with ".0" put after it.
    const std::string version = Concat("\n\tVersion = ", GetProgramVersion(), ".0\n\n");
    // The program is looked for in the bin directory two levels above the modules' parent-side
    // path, the same place from which the report has to name it.
    const Path program = GetModuleDirectory().parent_path().parent_path() / "bin" / "quillet";
    EXPECT_THAT(report, HasSubstr(Concat(program.native(), version)));
    for (std::string_view module : {"pop3.so", "smtp.so", "smtp_receiver.so", "finger.so", "rtf.so", "spell.so"})
        EXPECT_THAT(report, HasSubstr(Concat((GetModuleDirectory() / module).native(), version))) << module;
    // Joining the last module's version to the serial lines also checks the order: nothing may
    // stand between them.
    EXPECT_THAT(report, HasSubstr("spell.so" + version + "QLDLL Serial = 14\nQLWIZ Serial = 14\nQLCFG Serial = 14\n"));
    EXPECT_THAT(Section(report, "Current Tasks"), HasSubstr("\u2022\tQuillet - In Box"));
    // The log's last line end is missing here because `Section` stops at the line ends that close
    // the section.
    EXPECT_EQ(Section(report, "Winsock Log"), "> USER ann\n< +OK");
    const std::string preferences = Section(report, "Preferences");
    EXPECT_THAT(preferences, HasSubstr("Text Wrap Width \t\t\t\t:64\n"));
    EXPECT_THAT(preferences, HasSubstr("DL Dir \t\t\t\t\t\t:/home/ann/Downloads\n"));
    EXPECT_EQ(Section(report, "Account(s)"), "") << "no accounts, only the heading";
    EXPECT_TRUE(report.ends_with("\n\n\n"));
}

TEST_F(SysInfoTest, ListsEveryAccountAndNoPassword)
{
    // The same secret is put under two sections of the settings, and the report may show neither.
    TQuilletConfig::WriteString("Account", "Password", kSettingsPassword);
    TQuilletConfig::WriteString("Config", "Password", kSettingsPassword);
    {
        TAccountTable table;
        TAccount home("Home");
        home.user.emailAddress = "ann@example.org";
        home.user.login = "ann";
        home.user.password = kAccountPassword;
        home.user.receiveServer = "pop.example.org:995";
        home.user.sendServer = "smtp.example.org";
        // The dial-up password is a second secret of the same account, so it is given the same
        // text to search for.
        home.conn.dialUpPassword = kAccountPassword;
        table.Add(home);
        TAccount work("Work");
        work.user.checkMail = false;
        work.user.receiveProtocol = TAccountUser::kReceiveOverSmtp;
        work.user.password = kAccountPassword;
        // `Add` returns the id of the new account, which makes Work the current one. That is why
        // it is listed as "Primary Account" although its checkMail is off, while Home is a
        // "Standard Run".
        table.SetCurrentAccountId(table.Add(work));
        ASSERT_TRUE(table.Save());
    }
    TAccountTable accounts;
    // The report gets accounts read back from the file and not the ones filled in above, so they
    // are as the program has them after a start.
    accounts.Load();
    ASSERT_EQ(accounts.GetCount(), 2U);

    const std::string report = BuildSystemInfoReport(skein_, accounts);

    EXPECT_THAT(report, Not(HasSubstr(kAccountPassword)));
    EXPECT_THAT(report, Not(HasSubstr(kSettingsPassword)));
    // Takes all from the heading to the end. If the heading were missing, `substr` would throw and
    // the test would fail.
    const std::string listed = report.substr(report.find("\nAccount(s)\n"));
    // An empty field still gets its line, as "Reply To" shows. "Delete Mail" says Yes without the
    // test having set it, so that is the default.
    EXPECT_THAT(listed, HasSubstr("Home\n\tStandard Run\n\tEmail Address     :ann@example.org\n"
                                  "\tReply To          :\n\tUser Name         :ann\n\tGet Mail Using    :POP\n"
                                  "\tGet Mail Address  :pop.example.org:995\n\tSend Mail Address :smtp.example.org\n"
                                  "\tDelete Mail       :Yes\n"));
    EXPECT_THAT(listed, HasSubstr("Work\n\tPrimary Account\n\tEmail Address     :"));
    EXPECT_THAT(listed, HasSubstr("\tGet Mail Using    :SMTP\n"));
}

TEST_F(SysInfoTest, TheSupportRequestIsAPlainMessageToTheSupportAddress)
{
    TQuilletConfig::WriteString("Config", "SupportAddress", "help@example.org");
    TAccountTable accounts;
    TAccount home("Home");
    home.user.password = kAccountPassword;
    accounts.Add(home);

    const TQuilMessage request = BuildSupportRequest(skein_, accounts);

    EXPECT_EQ(request.To().GetLiteral(), "help@example.org");
    EXPECT_EQ(request.GetHeaderValue("Subject"), "Support Request");
    EXPECT_TRUE(request.Body().IsTextPlain());
    // The check is fatal because the next lines read through this pointer.
    ASSERT_NE(request.Body().GetData(), nullptr);
    const std::string body = *request.Body().GetData();
    EXPECT_THAT(body, HasSubstr("\nSystem Info\n"));
    EXPECT_THAT(body, HasSubstr("\nAccount(s)\n----------\nHome\n"));
    // The request carries the report out of the program by mail, so the password is looked for in
    // the finished message as well.
    EXPECT_THAT(body, Not(HasSubstr(kAccountPassword)));
}

TEST(FileVersionTextTest, GivesTheVersionOfAFileOrSaysWhyNot)
{
    TScratchDirectory directory;
    // The file holds just a word, so the version in the answer cannot come from its contents.
    const Path present = directory.Write("pop3.so", "module");
    EXPECT_EQ(FileVersionText(present), Concat(present.native(), "\n\tVersion = ", GetProgramVersion(), ".0\n\n"));
    const Path missing = directory / "absent.so";
    EXPECT_EQ(FileVersionText(missing), Concat("Unable to get version info size for <", missing.native(), ">\n\n"));
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with "Unable".
    EXPECT_EQ(FileVersionText(directory.GetPath()).rfind("Unable", 0), 0U) << "a folder is no program file";
}

} // namespace
} // namespace quillet
