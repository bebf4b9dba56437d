#pragma once

#include "platform/file.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace quillet {

/// Makes sure that one instance runs for each data directory, and carries a later start's request to it. The
/// first start holds a lock file in the data directory and listens on a local socket that only its user can reach;
/// a lock whose process has gone is taken over, so a killed run never blocks a start.
class TInstanceChannel : public QObject {
    Q_OBJECT

public:
    explicit TInstanceChannel(const Path& dataDirectory);
    ~TInstanceChannel() override;

    /// True when this process is the first and now listens; false when another instance runs.
    bool Claim();
    /// Tells the running instance that its request waits in the data directory, and waits until it has read it.
    /// False when no instance answered.
    bool NotifyRunningInstance();

    /// The name of the socket for a data directory: the same directory always gives the same name.
    static std::string ServerName(const Path& dataDirectory);

Q_SIGNALS:
    /// A later start has handed over its request; the handler answers once it has read it.
    void AlreadyStarted();

private:
    void Serve();

    Path dataDirectory_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

} // namespace quillet
