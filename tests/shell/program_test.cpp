/*
 * Runs the built program as a child process over a fresh data directory and judges it from
 * outside, by its exit status, its standard error, the files it leaves and what the mail servers
 * hold. The fixture starts the process, polls the settings file and the local socket until the
 * program has come far enough, then ends it by a signal or waits for it to finish. Test and
 * program share no memory, so a test has to wait for the state it relies on before it kills or
 * terminates the program. Files under the data directory are the common ground between one run and
 * the next.
 */
#include "fhtool/datadic.h"
#include "modules/real_servers.h"
#include "platform/file.h"
#include "platform/locations.h"
#include "platform/text.h"
#include "shell/instance_channel.h"
#include "support/scratch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

namespace quillet {
namespace {

using namespace std::chrono_literals;

/// The program itself, started over a data directory of its own on the offscreen platform.
class ProgramTest : public ::testing::Test {
protected:
    // The program is found from the test's own place: a test at build/tests/x leads up to build
    // and from there to build/bin/quillet. The two directories must stay siblings.
    static Path Program() { return GetAppModuleFileName().parent_path().parent_path() / "bin" / "quillet"; }

    // The display variables of the machine that runs the tests are removed in both cases, so the
    // outcome does not depend on a desktop being there. Without a display the platform variable
    // goes too, in case the caller had set it.
    QProcessEnvironment Environment(bool withDisplay = true) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // This variable ties the child to the scratch directory, which is why the files looked at
        // through `home_` are the ones the program writes.
        environment.insert("QUILLET_HOME", QString::fromStdString(home_.GetPath().native()));
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        if (withDisplay)
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        else
            environment.remove("QT_QPA_PLATFORM");
        return environment;
    }

    void Start(QProcess& process, const QStringList& arguments = {})
    {
        process.setProcessEnvironment(Environment());
        process.setProgram(QString::fromStdString(Program().native()));
        process.setArguments(arguments);
        process.start();
        // `start()` returns before the child runs, and the process id that `Terminate` signals is
        // valid only once it has started.
        ASSERT_TRUE(process.waitForStarted());
    }

    /// True once the running instance answers on its socket and has opened its tables.
    bool WaitUntilListening()
    {
        // Waits up to 200 times 50 ms, ten seconds, for the mark of a running program. Running out
        // is no failure here: the socket below decides. After a killed run the mark is still in
        // the file, so this loop then passes at once.
        for (int attempt = 0; attempt < 200 && Settings().find("ExitOk=0") == std::string::npos; ++attempt)
            std::this_thread::sleep_for(50ms);
        // The name is computed from the data directory, so the probe asks for the instance that
        // runs over this one.
        const QString name = QString::fromStdString(TInstanceChannel::ServerName(home_.GetPath()));
        for (int attempt = 0; attempt < 200; ++attempt) {
            // Each attempt takes a new socket, which is dropped after connecting without having
            // sent anything, so the probe makes no request of the program. With at most 50 ms to
            // connect and 50 ms of sleep, the loop gives up after about 20 seconds.
            QLocalSocket probe;
            probe.connectToServer(name);
            if (probe.waitForConnected(50))
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    /// True once the running instance answers and has made its tables, which it records in the settings: the socket
    /// answers first.
    bool WaitUntilStarted()
    {
        if (!WaitUntilListening())
            return false;
        for (int attempt = 0; attempt < 400; ++attempt) {
            // Both signs are needed: the settings record and the message table itself. Tests that
            // read the table or kill the program rely on them.
            if (Settings().find("[Indexes]") != std::string::npos && std::filesystem::exists(home_ / "MESS.DBF"))
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Reads the file anew at each call. A file that is not there yet counts as empty, so the
    // polling loops simply find no match and go on.
    std::string Settings() const { return ReadFileIfExists(home_ / "quillet.ini").value_or(""); }

    /// One account, as a new user's settings give it, with the servers at these addresses.
    void WriteAccount(const std::string& receiveHost, const std::string& sendHost, const std::string& password)
    {
        // The password goes in as clear text, as a user would have typed it. That gives the later
        // search for it through the whole directory something to find if the program leaves it
        // there.
        home_.Write("quillet.ini",
                    Concat("[Config]\nFullName=Ann Example\nEmailAddr=ann@example.org\nEmailPassword=", password,
                           "\nMailServer=", receiveHost, "\nSMTPServer=", sendHost, "\nNewMail_PlaySound=0\n"));
    }

    /// Runs the program with these switches until it ends by itself, which it must do cleanly.
    void RunToTheEnd(const QStringList& arguments)
    {
        QProcess program;
        Start(program, arguments);
        // No signal is sent, so a program that keeps running in spite of its switches fails at
        // this limit of one minute.
        ASSERT_TRUE(program.waitForFinished(60000)) << "it did not end by itself";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        // The program keeps ExitOk=0 while it runs and writes 1 when it closes properly, so this
        // checks more than the exit code does.
        EXPECT_NE(Settings().find("ExitOk=1"), std::string::npos) << "the clean exit was not marked";
    }

    /// Whether any file of the data directory holds the text as it stands.
    bool AnyFileHolds(std::string_view text) const
    {
        // Goes down into subdirectories and compares raw bytes, so a text stored in encoded form
        // is not found. Entries that are not regular files are skipped, as they cannot be read
        // like one.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.GetPath()))
            if (entry.is_regular_file() && ReadFile(entry.path()).find(text) != std::string::npos)
                return true;
        return false;
    }

    /// Ends the program as the desktop does and tells whether it ended cleanly.
    void Terminate(QProcess& process)
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(20000));
        // A program that left SIGTERM to its default action would be reported as crashed. A normal
        // exit shows that it caught the signal and closed by its own path.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // A new directory for each test, since the fixture is built anew. The QProcess objects are
    // locals of the test bodies, so they are destroyed, and a program still running is killed,
    // before this member goes.
    TScratchDirectory home_;
};

TEST_F(ProgramTest, StartsAndEndsCleanlyOnTermination)
{
    QProcess program;
    Start(program);
    // The wait must cover the tables, not just the socket, because the welcome message is looked
    // for in them after the end.
    ASSERT_TRUE(WaitUntilStarted()) << program.readAllStandardError().toStdString();
    Terminate(program);
    EXPECT_TRUE(std::filesystem::exists(home_ / "fc.dat"));
    EXPECT_NE(ReadFile(home_ / "MESS.DBF").find("WELCOME TO QUILLET"), std::string::npos)
        << "a new data directory gets the welcome message";
    EXPECT_NE(Settings().find("ExitOk=1"), std::string::npos);
    EXPECT_NE(Settings().find("[FCWinTools3]"), std::string::npos) << "the tool bars' places are saved";
}

TEST_F(ProgramTest, ASecondStartHandsItsRequestToTheFirst)
{
    QProcess first;
    Start(first);
    // The first instance has to be listening before the second starts. Otherwise the second could
    // find nobody to hand its request to and would stay running itself.
    ASSERT_TRUE(WaitUntilListening());

    QProcess second;
    Start(second, {"/nto", "mailto:ann@example.org", "/taskbar"});
    // The second start has no /e switch, so its ending by itself shows that it gave its request
    // away and did not become a running instance.
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(std::filesystem::exists(home_ / "args.dat"));
    // The running instance applies what the request asks of the settings, once it has read it.
    Terminate(first);
    // The first instance was started without switches, so this value can only come from the
    // /taskbar of the second.
    EXPECT_NE(Settings().find("UseTaskBar=1"), std::string::npos);
}

TEST_F(ProgramTest, ALockLeftByAKilledRunDoesNotBlockAStart)
{
    // An empty store: after the kill no rebuild is offered, so no question waits for an answer.
    home_.Write("quillet.ini", "[Config]\nNewMail_PlaySound=0\n");
    QProcess killed;
    Start(killed);
    ASSERT_TRUE(WaitUntilStarted());
    // On Unix this sends SIGKILL, which no program can catch: the lock file stays behind and
    // ExitOk stays 0.
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_TRUE(std::filesystem::exists(home_ / "quillet.lock"));

    QProcess next;
    Start(next);
    // ExitOk=0 is already there from the killed run, so it is the answer on the socket that shows
    // the new start got past the old lock.
    ASSERT_TRUE(WaitUntilListening()) << next.readAllStandardError().toStdString();
    EXPECT_NE(Settings().find("ExitOk=0"), std::string::npos) << "the killed run did not end cleanly";
    Terminate(next);
    EXPECT_NE(Settings().find("ExitOk=1"), std::string::npos);
}

TEST_F(ProgramTest, TerminationEndsAStartThatWaitsForAnAnswer)
{
    QProcess killed;
    Start(killed);
    ASSERT_TRUE(WaitUntilListening());
    // The offer to rebuild needs a stored row and a recorded data version.
    const auto ready = [this] {
        return ReadFileIfExists(home_ / "MESS.DBF").value_or("").find("WELCOME TO QUILLET") != std::string::npos &&
               Settings().find("[DataBuild]") != std::string::npos;
    };
    // The two conditions are polled together for up to ten seconds, since a kill before both hold
    // would leave a store that leads to no question.
    for (int attempt = 0; attempt < 200 && !ready(); ++attempt)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(ready());
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));

    // The store holds the welcome message, so this start offers to rebuild it and waits for the user.
    QProcess next;
    Start(next);
    // A fixed pause, after which the program must still be running: it has neither failed nor
    // ended by itself. `Terminate` then demands a clean end although the question was never
    // answered.
    std::this_thread::sleep_for(1500ms);
    ASSERT_EQ(next.state(), QProcess::Running) << next.readAllStandardError().toStdString();
    Terminate(next);
    EXPECT_TRUE(std::filesystem::exists(home_ / "MESS.DBF"));
}

TEST_F(ProgramTest, TheExitSwitchEndsTheProgramCleanlyOnceItsWorkIsDone)
{
    QProcess program;
    Start(program, {"/e"});
    // The switch alone has to end the program, with no check or send asked for and no signal sent.
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_NE(Settings().find("ExitOk=1"), std::string::npos);
}

TEST_F(ProgramTest, CheckAndEndFetchesEveryLetterIntoTheMessageTableAndEmptiesTheServer)
{
    testing_modules::TDovecot dovecot;
    constexpr int kLetters = 12;
    for (int i = 0; i < kLetters; ++i)
        dovecot.Deliver(Concat("From: bob@example.com\nTo: ann@example.org\nSubject: letter ", std::to_string(i),
                               "\nMessage-ID: <", std::to_string(i), "@example.com>\n\nbody of letter ",
                               std::to_string(i), "\nend of ", std::to_string(i), "\n"));
    // Port 1 of the local machine takes the place of a sending server, which this run does not
    // need.
    WriteAccount(dovecot.Address(), "127.0.0.1:1", testing_modules::TDovecot::kPassword);

    RunToTheEnd({"/c", "/e"});

    // Read after the program has ended, so the memo file is complete. Its raw bytes are searched,
    // where a header's name is followed by its value on the next line.
    const std::string memos = ReadFile(home_ / "MESS.FPT");
    for (int i = 0; i < kLetters; ++i) {
        // The line end belongs to the search text: without it "letter 1" would also be found in
        // "letter 10" and "letter 11" and count as stored twice.
        const std::string subject = Concat("letter ", std::to_string(i), "\n");
        const size_t at = memos.find(Concat("Subject\n", subject));
        EXPECT_NE(at, std::string::npos) << subject;
        // Searching from one past the first hit finds a second copy. If there was no first hit,
        // `at + 1` wraps round to 0 and the search again finds nothing, so a missing letter is
        // reported once.
        EXPECT_EQ(memos.find(Concat("Subject\n", subject), at + 1), std::string::npos) << subject << " stored twice";
        EXPECT_NE(memos.find(Concat("end of ", std::to_string(i))), std::string::npos) << subject;
    }
    EXPECT_EQ(dovecot.Count(), 0u) << "the server still holds mail that was stored";
    // The search takes in quillet.ini, where `WriteAccount` put the password, so the run must have
    // removed it there and kept it elsewhere in another form.
    EXPECT_FALSE(AnyFileHolds(testing_modules::TDovecot::kPassword)) << "the password is kept in the clear";
    EXPECT_TRUE(std::filesystem::exists(home_ / "acc.dat"));

    // A second check finds nothing new and stores nothing twice.
    RunToTheEnd({"/c", "/e"});
    // The place of the first copy comes from the earlier contents, and the file as it is now is
    // searched from just behind it.
    EXPECT_EQ(ReadFile(home_ / "MESS.FPT").find("Subject\nletter 3\n", memos.find("Subject\nletter 3\n") + 1),
              std::string::npos);
}

TEST_F(ProgramTest, SendAndEndDeliversTheOutBoxToEveryRecipientAndFilesItAsSent)
{
    testing_modules::TRelay relay;
    // Here it is the receiving server that is not needed, so it gets the unused port.
    WriteAccount("127.0.0.1:1", relay.Address(), testing_modules::TRelay::kPassword);
    // The first start files a message of the user's own into the OutBox.
    home_.Write("welcome.msg", "From: ann@example.org\nTo: \"Doe, Jo\" <jo@example.com>\nCc: cy@example.com\n"
                               "Bcc: hidden@example.com\nSubject: Queued\n\nHello there\n.\n");
    // The present settings are read back and the section is put after them, which keeps the
    // account written above. Doing this before `WriteAccount` would lose the section, as the
    // account's text is a whole file.
    home_.Write("quillet.ini", Settings() + "[Setup]\nWelcome=1\n");

    RunToTheEnd({"/s", "/e"});

    const std::vector<std::string> kept = relay.Kept();
    // Three recipients but one message: the relay must get it once with all of them. The check is
    // fatal because the next line reads the first element.
    ASSERT_EQ(kept.size(), 1u);
    const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(kept[0])).object();
    std::vector<std::string> recipients;
    for (const auto& recipient : sent["recipients"].toArray())
        recipients.push_back(recipient.toString().toStdString());
    // The order of the recipients carries no meaning, so they are sorted before comparing.
    std::sort(recipients.begin(), recipients.end());
    // The comma in the quoted name "Doe, Jo" must not split that recipient in two, and the blind
    // copy must be among those the relay was told of.
    EXPECT_EQ(recipients, (std::vector<std::string>{"cy@example.com", "hidden@example.com", "jo@example.com"}));
    const std::string text = sent["text"].toString().toStdString();
    EXPECT_NE(text.find("Hello there"), std::string::npos);
    EXPECT_EQ(text.find("hidden@"), std::string::npos) << "the blind copy shows in the message";

    // Filed as sent: a second run has nothing left to send.
    RunToTheEnd({"/s", "/e"});
    // The relay keeps its messages across both runs, so a count still at 1 means that the second
    // run sent none.
    EXPECT_EQ(relay.Kept().size(), 1u) << "the message went out twice";
}

TEST_F(ProgramTest, TheFirstStartTurnsTheRuleTableOfAnOlderVersionIntoRuleFiles)
{
    // The dictionary's description has to lie in the directory before the table can be made from
    // it.
    home_.Write("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
    const Path workingDirectory = std::filesystem::current_path();
    // The dictionary is given a bare table name and no directory, so the test itself moves into
    // the data directory while it builds the table and moves back before it starts the program.
    std::filesystem::current_path(home_.GetPath());
    {
        // Dictionary and table live in a block of their own, so both are gone before the program
        // opens the same files.
        DataDictionary dictionary;
        dictionary.Reset(0);
        Data4 table = dictionary.Open("CLSITEM", false, true);
        ASSERT_TRUE(table.IsOpen());
        // One row for each of two managers, alike but for manager and text: "_NEW" must end up in
        // rulenew.dat and "_HGH" in rulehigh.dat, which shows that the rows are told apart.
        for (const auto& [manager, text] : {std::pair{"_NEW", "from the boss"}, std::pair{"_HGH", "mailing list"}}) {
            // The blank row must come first, since the assignments below fill the row that is
            // current.
            ASSERT_EQ(table.AppendBlank(), 0);
            table.FieldByName("DESC").Assign(text);
            table.FieldByName("WHERE").SetInt(1);
            table.FieldByName("TEXT").Assign(text);
            table.FieldByName("ACTION").SetInt(8);
            table.FieldByName("MANID").Assign(manager);
        }
        table.Close();
    }
    std::filesystem::current_path(workingDirectory);

    RunToTheEnd({"/e"});
    EXPECT_NE(ReadFileIfExists(home_ / "rulenew.dat").value_or("").find("from the boss"), std::string::npos);
    EXPECT_NE(ReadFileIfExists(home_ / "rulehigh.dat").value_or("").find("mailing list"), std::string::npos);
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoInOneLineAndFails)
{
    QProcess program;
    // `Start` is not used here because it sets the environment with the offscreen platform, which
    // works without a display.
    program.setProcessEnvironment(Environment(false));
    program.start(QString::fromStdString(Program().native()), {});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_NE(program.exitCode(), 0);
    // Trimming takes off the line end that closes the message, so a line break found below can
    // only stand between two lines.
    const QString complaint = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
    EXPECT_TRUE(complaint.contains("display")) << complaint.toStdString();
    EXPECT_FALSE(complaint.contains('\n')) << complaint.toStdString();
    // The failure has to come before the data is touched, so no message table may have been made.
    EXPECT_FALSE(std::filesystem::exists(home_ / "MESS.DBF")) << "nothing was opened";
}

} // namespace
} // namespace quillet
