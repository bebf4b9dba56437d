#include "shell/sys_info.h"

#include "platform/locations.h"
#include "platform/qt_text.h"
#include "platform/text.h"
#include "platform/utf8.h"
#include "platform/version.h"
#include "services/config.h"
#include "shell/about_dialog.h"
#include "store/account.h"
#include "store/quil_message.h"
#include "store/skein.h"

#include <QApplication>
#include <QProcess>
#include <QWidget>

#include <algorithm>
#include <system_error>

namespace quillet {
namespace {

constexpr std::string_view kProgramFileName = "quillet";
constexpr std::string_view kModuleNames[] = {"pop3", "smtp", "smtp_receiver", "finger", "rtf", "spell"};
constexpr size_t kTitleLimit = 255;
constexpr int kBrowserQueryMilliseconds = 2000;
constexpr std::string_view kBullet = "\u2022";
/// The interface version that the program's sibling libraries report; they are built into the program.
constexpr int kLibraryInterfaceVersion = 14;

std::string YesNo(bool value)
{
    return value ? "Yes" : "No";
}

/// "1.2.3" as the four parts of a file version, "1.2.3.0".
std::string FourPartVersion(std::string_view version)
{
    std::string result(version);
    for (auto dots = std::count(result.begin(), result.end(), '.'); dots < 3; ++dots)
        result += ".0";
    return result;
}

void AddHeading(std::string& report, std::string_view title, char underline)
{
    report += "\n";
    report += title;
    report += "\n";
    report += std::string(title.size(), underline);
    report += "\n";
}

void AddLine(std::string& report, std::string_view label, std::string_view value = {})
{
    report += label;
    report += value;
    report += "\n";
}

void AddSystem(std::string& report, const QDateTime& now)
{
    AddHeading(report, "System Info", '=');
    AddLine(report, FromQ(now.toString(Qt::ISODate)));
    report += "\n";
    report += FormatPlatformVersions();
    for (const Path& file : GetProgramFiles())
        report += FileVersionText(file);
    for (std::string_view library : {"QLDLL", "QLWIZ", "QLCFG"})
        AddLine(report, Concat(library, " Serial = "), std::to_string(kLibraryInterfaceVersion));
}

void AddWindows(std::string& report)
{
    AddHeading(report, "Current Tasks", '-');
    for (const std::string& title : GetWindowTitles())
        AddLine(report, Concat(kBullet, "\t"), title);
}

void AddSessionLog(std::string& report)
{
    AddHeading(report, "Winsock Log", '-');
    if (const auto log = ReadFileIfExists(BuildDataFilePath("winsock.log")))
        report += *log;
}

void AddPreferences(std::string& report, const TSkein& skein)
{
    AddHeading(report, "Preferences", '-');
    AddLine(report, skein.GetUseTaskBar() ? "Install in Task Bar" : "Do not install in Task Bar");
    AddLine(report, "Query DL Size ", std::to_string(skein.GetQueryDLSize()));
    AddLine(report, "Ballon Help on :\t\t\t\t", YesNo(skein.GetBallonHelpOn()));
    AddLine(report, "Text Wrap Width \t\t\t\t:", std::to_string(skein.GetTextWrapWidth()));
    AddLine(report, "DL Dir \t\t\t\t\t\t:", skein.GetDownloadDir());
    AddLine(report, "Dictionary \t\t\t\t\t:", skein.GetDictionary());
    AddLine(report, "Custom Dictionary \t\t\t:", skein.GetCustomDic());
    AddLine(report, "Use Default Web Browser \t\t:", skein.GetUseDefaultWebBrowser() ? "Yesy" : "No");
    AddLine(report, "Web Browser Location \t\t:", skein.GetWebBrowse());
    AddLine(report, "System Default Web Browser\t:", GetDefaultBrowserName());
}

/// Everything of an account but its passwords.
void AddAccount(std::string& report, const TAccount& account, bool primary)
{
    AddLine(report, account.GetName());
    if (account.user.checkMail)
        AddLine(report, "\tStandard Run");
    if (primary)
        AddLine(report, "\tPrimary Account");
    AddLine(report, "\tEmail Address     :", account.user.emailAddress);
    AddLine(report, "\tReply To          :", account.user.replyTo);
    AddLine(report, "\tUser Name         :", account.user.login);
    AddLine(report, "\tGet Mail Using    :", account.user.receiveProtocol == TAccountUser::kPop3 ? "POP" : "SMTP");
    AddLine(report, "\tGet Mail Address  :", account.user.receiveServer);
    AddLine(report, "\tSend Mail Address :", account.user.sendServer);
    AddLine(report, "\tDelete Mail       :", YesNo(account.user.deleteFromServer));
    AddLine(report, "\tDefault Winsock   :", YesNo(account.conn.loadWinsockByName));
    AddLine(report, "\tWinsock Dir       :", account.conn.winsockDirectory);
    report += "\n";
}

void AddAccounts(std::string& report, const TAccountTable& accounts)
{
    AddHeading(report, "Account(s)", '-');
    for (const TAccount& account : accounts)
        AddAccount(report, account, account.GetID() == accounts.GetCurrentAccountId());
}

} // namespace

std::string GetSupportAddress()
{
    return TQuilletConfig::GetString("Config", "SupportAddress");
}

std::string FileVersionText(const Path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return Concat("Unable to get version info size for <", file.native(), ">\n\n");
    return Concat(file.native(), "\n\tVersion = ", FourPartVersion(GetProgramVersion()), "\n\n");
}

std::vector<Path> GetProgramFiles()
{
    std::vector<Path> files{GetModuleDirectory().parent_path().parent_path() / "bin" / kProgramFileName};
    for (std::string_view name : kModuleNames)
        files.push_back(GetModuleDirectory() / Concat(name, ".so"));
    return files;
}

std::vector<std::string> GetWindowTitles()
{
    std::vector<std::string> titles;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !window->windowTitle().isEmpty())
            titles.push_back(std::string(CutToCharacters(FromQ(window->windowTitle()), kTitleLimit)));
    }
    return titles;
}

std::string GetDefaultBrowserName()
{
    QProcess query;
    query.start("xdg-settings", {"get", "default-web-browser"});
    if (!query.waitForFinished(kBrowserQueryMilliseconds) || query.exitCode() != 0) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    return FromQ(QString::fromUtf8(query.readAllStandardOutput()).trimmed());
}

std::string BuildSystemInfoReport(const TSkein& skein, const TAccountTable& accounts, const QDateTime& now)
{
    std::string report;
    AddSystem(report, now);
    AddWindows(report);
    AddSessionLog(report);
    AddPreferences(report, skein);
    AddAccounts(report, accounts);
    report += "\n\n";
    return report;
}

TQuilMessage BuildSupportRequest(const TSkein& skein, const TAccountTable& accounts)
{
    TQuilMessage message;
    message.SetTo(GetSupportAddress());
    message.SetHeaderValue("Subject", kSupportSubject);
    message.SetBodyString(BuildSystemInfoReport(skein, accounts));
    return message;
}

} // namespace quillet
