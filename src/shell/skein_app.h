#pragma once

#include "platform/file.h"
#include "shell/frame.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QSessionManager;

namespace quillet {

class TInstanceChannel;
class TSkein;

/// The running program: it builds the main frame, takes requests handed over by later starts, and ends the
/// program when the user, the desktop's log-out or a termination signal asks, as a session end does.
class TSkeinApp : public QObject {
    Q_OBJECT

public:
    TSkeinApp(TSkein& skein, TInstanceChannel& channel);
    ~TSkeinApp() override;

    /// Shows the frame as the command line asks and runs until the frame closes; the run's result.
    int Run();
    TSkeinSDIFrame* GetFrame() const { return frame_; }

    /// Asks every open window and the frame whether the program may end; nothing closes here.
    bool CanClose();
    /// Ends the program after asking, as a session end does; false, and nothing ended, when the user declines.
    bool EndSession();
    /// A later start has written its request; the frame comes to the front and acts on it.
    void EvAlreadyStarted();

private:
    void CommitData(QSessionManager& manager);

    TSkein& skein_;
    TInstanceChannel& channel_;
    QPointer<TSkeinSDIFrame> frame_;
    bool ending_ = false;
};

/// Has SIGTERM, SIGINT and SIGHUP end the program as a session end does, from now on: a signal that comes before
/// the program runs is taken up as soon as it does.
void WatchTerminationSignals();

/// Reads the request a later start left in the data directory into the process's request. False, and the request
/// left as it was, when the file is missing or cannot be read.
bool ReadHandedOverArgs(const Path& dataDirectory);
/// Writes the process's request for the running instance, whole on the disk before that instance is told.
bool WriteHandedOverArgs(const Path& dataDirectory);

} // namespace quillet
