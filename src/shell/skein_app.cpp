#include "shell/skein_app.h"

#include "platform/data_file.h"
#include "platform/prompt.h"
#include "platform/pstream.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/ui/command_table.h"
#include "shell/frame.h"
#include "shell/instance_channel.h"
#include "store/account.h"
#include "store/command_line_args.h"
#include "store/skein.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace quillet {

namespace {

/// The write end is written from the signal handler; the loop reads the other.
int signalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

/// The application that a signal ends; none while the program starts.
TSkeinApp* runningApp = nullptr;
/// A signal came before the application ran: it ends as soon as it runs.
bool endAtStart = false;

/// Declines every further question and closes the one that waits, so that a start-up interrupted by a signal comes
/// to its end instead of waiting for an answer nobody gives.
void EndStartup()
{
    endAtStart = true;
    SetPrompter(nullptr);
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
}

void OnSignalRead()
{
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
    if (!runningApp) {
        EndStartup();
        return;
    }
    // A dialog that waits for the user is cancelled, as the desktop's log-out does.
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
    runningApp->EndSession();
}

} // namespace

void WatchTerminationSignals()
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = &OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
    // The notifier lives as long as the program: it serves the start-up and then the running application.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &OnSignalRead);
}

bool ReadHandedOverArgs(const Path& dataDirectory)
{
    TCommandLineArgs read;
    const LoadResult result = LoadDataFile(dataDirectory / std::string(kArgsFileName), [&read](std::string_view bytes) {
        ipstream stream(bytes);
        stream.ReadObject(read);
        if (stream.Remaining() != 0)
            throw TStreamError("args.dat has more than one request");
    });
    if (result != LoadResult::Loaded)
        return false;
    GetCommandLineArgs() = read;
    return true;
}

bool WriteHandedOverArgs(const Path& dataDirectory)
{
    opstream stream;
    stream.WriteObject(GetCommandLineArgs());
    return SaveDataFile(dataDirectory / std::string(kArgsFileName), stream.Bytes());
}

TSkeinApp::TSkeinApp(TSkein& skein, TInstanceChannel& channel) : skein_(skein), channel_(channel)
{
    connect(&channel_, &TInstanceChannel::AlreadyStarted, this, &TSkeinApp::EvAlreadyStarted);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, &TSkeinApp::CommitData, Qt::DirectConnection);
    }
    runningApp = this;
}

TSkeinApp::~TSkeinApp()
{
    runningApp = nullptr;
    delete frame_.data();
}

int TSkeinApp::Run()
{
    frame_ = new TSkeinSDIFrame(skein_);
    connect(frame_, &TSkeinSDIFrame::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    const TCommandLineArgs& args = GetCommandLineArgs();
    if (args.taskBar)
        frame_->hide();
    else if (args.minimized || args.exit)
        frame_->showMinimized();
    else
        frame_->show();
    if (endAtStart) {
        // A signal came during the start: the program ends as a closed one does, once its loop runs.
        QTimer::singleShot(0, this, [this] { EndSession(); });
        return QCoreApplication::exec();
    }
    // A user without an account is taken through setting one up first; a run that is to end by itself asks nothing.
    if (!args.exit && Trim(GetCurrentAccount().user.emailAddress).empty()) {
        DispatchCommand(Command::InternetSetupWizard, frame_);
        if (ending_)
            return 0;
    }
    frame_->ActOnCommandLine();
    // Whatever the start asked for, the frame comes up once the loop runs, so that it is never lost; a minimised
    // frame stays minimised.
    QTimer::singleShot(0, frame_, [this] {
        if (frame_ && !ending_ && frame_->isHidden())
            frame_->show();
    });
    return QCoreApplication::exec();
}

bool TSkeinApp::CanClose()
{
    return !frame_ || frame_->CanClose();
}

bool TSkeinApp::EndSession()
{
    if (ending_)
        return true;
    if (!CanClose())
        return false;
    ending_ = true;
    if (frame_)
        frame_->CloseAfterQuery();
    QCoreApplication::quit();
    return true;
}

void TSkeinApp::CommitData(QSessionManager& manager)
{
    if (!EndSession())
        manager.cancel();
}

void TSkeinApp::EvAlreadyStarted()
{
    if (frame_)
        frame_->Display();
    if (!ReadHandedOverArgs(TQuilletConfig::GetDataDirectory()))
        return;
    GetCommandLineArgs().ApplySettings();
    if (frame_)
        frame_->ActOnCommandLine();
}

} // namespace quillet
