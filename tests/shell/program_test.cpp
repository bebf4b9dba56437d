#include "platform/file.h"
#include "platform/locations.h"
#include "shell/instance_channel.h"
#include "support/scratch.h"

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
    static Path Program() { return GetAppModuleFileName().parent_path().parent_path() / "bin" / "quillet"; }

    QProcessEnvironment Environment(bool withDisplay = true) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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
        ASSERT_TRUE(process.waitForStarted());
    }

    /// True once the running instance answers on its socket and has opened its tables.
    bool WaitUntilListening()
    {
        for (int attempt = 0; attempt < 200 && Settings().find("ExitOk=0") == std::string::npos; ++attempt)
            std::this_thread::sleep_for(50ms);
        const QString name = QString::fromStdString(TInstanceChannel::ServerName(home_.GetPath()));
        for (int attempt = 0; attempt < 200; ++attempt) {
            QLocalSocket probe;
            probe.connectToServer(name);
            if (probe.waitForConnected(50))
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::string Settings() const { return ReadFileIfExists(home_ / "quillet.ini").value_or(""); }

    /// Ends the program as the desktop does and tells whether it ended cleanly.
    void Terminate(QProcess& process)
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    TScratchDirectory home_;
};

TEST_F(ProgramTest, StartsAndEndsCleanlyOnTermination)
{
    QProcess program;
    Start(program);
    ASSERT_TRUE(WaitUntilListening()) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(std::filesystem::exists(home_ / "MESS.DBF"));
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
    ASSERT_TRUE(WaitUntilListening());

    QProcess second;
    Start(second, {"/nto", "mailto:ann@example.org", "/taskbar"});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    EXPECT_TRUE(std::filesystem::exists(home_ / "args.dat"));
    // The running instance applies what the request asks of the settings, once it has read it.
    Terminate(first);
    EXPECT_NE(Settings().find("UseTaskBar=1"), std::string::npos);
}

TEST_F(ProgramTest, ALockLeftByAKilledRunDoesNotBlockAStart)
{
    QProcess killed;
    Start(killed);
    ASSERT_TRUE(WaitUntilListening());
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_TRUE(std::filesystem::exists(home_ / "quillet.lock"));

    QProcess next;
    Start(next);
    ASSERT_TRUE(WaitUntilListening()) << next.readAllStandardError().toStdString();
    EXPECT_NE(Settings().find("ExitOk=0"), std::string::npos) << "the killed run did not end cleanly";
    Terminate(next);
    EXPECT_NE(Settings().find("ExitOk=1"), std::string::npos);
}

TEST_F(ProgramTest, TheExitSwitchEndsTheProgramCleanlyOnceItsWorkIsDone)
{
    QProcess program;
    Start(program, {"/e"});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_NE(Settings().find("ExitOk=1"), std::string::npos);
}

TEST_F(ProgramTest, WithoutADisplayItSaysSoInOneLineAndFails)
{
    QProcess program;
    program.setProcessEnvironment(Environment(false));
    program.start(QString::fromStdString(Program().native()), {});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_NE(program.exitCode(), 0);
    const QString complaint = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
    EXPECT_TRUE(complaint.contains("display")) << complaint.toStdString();
    EXPECT_FALSE(complaint.contains('\n')) << complaint.toStdString();
    EXPECT_FALSE(std::filesystem::exists(home_ / "MESS.DBF")) << "nothing was opened";
}

} // namespace
} // namespace quillet
