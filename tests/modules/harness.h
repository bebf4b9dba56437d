#pragma once

// What the tests of the server modules share: loading a module as the program does, a session that records every
// report, and a server that plays a transcript.

#include "platform/locations.h"
#include "platform/module.h"
#include "platform/text.h"
#include "services/mail_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quillet::testing_modules {

/// Spins the event loop until `done` holds or `limitMs` passes; tells which.
inline bool SpinUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

/// A session that keeps what the server reports.
class TRecordingClient : public qlClientMailBase {
public:
    std::vector<std::string> statuses, warnings, errors, messages, sent, failed;
    struct THeader {
        int number;
        int32_t size;
        std::string id, text;
    };
    std::vector<THeader> headers;
    int finished = 0;
    int stores = 0;
    /// What `StoreReceived` answers.
    bool storeWorks = true;
    /// How many messages `MessageTextArrived` takes before it refuses.
    size_t takes = SIZE_MAX;

    void StatusLine(const std::string& text) override { statuses.push_back(text); }
    void Warning(const std::string& text) override { warnings.push_back(text); }
    void ErrorLine(const std::string& text) override { errors.push_back(text); }
    std::function<void()> onMessage;
    /// The server identifier of each message taken, as a store keeps it in the row.
    std::vector<std::string> serverIds;
    /// What the store held before this session, for `FindStoredMessages`.
    std::set<std::string> storedIds;
    /// The store holds a row, whole or not, for every message it is asked about.
    bool storeHoldsAnyRow = false;
    bool MessageTextArrived(std::string_view text, std::string_view serverId) override
    {
        if (messages.size() >= takes)
            return false;
        messages.emplace_back(text);
        serverIds.emplace_back(serverId);
        if (onMessage)
            onMessage();
        return true;
    }
    std::set<std::string> FindStoredMessages(const std::set<std::string>& ids) override
    {
        std::set<std::string> found;
        for (const auto& id : ids)
            if (storeHoldsAnyRow || storedIds.contains(id) || std::ranges::find(serverIds, id) != serverIds.end())
                found.insert(id);
        return found;
    }
    bool HeaderTextArrived(int16_t number, int32_t size, std::string_view id, std::string_view text) override
    {
        headers.push_back({number, size, std::string(id), std::string(text)});
        return true;
    }
    bool MessageSent(int32_t record) override
    {
        sent.push_back(std::to_string(record));
        return true;
    }
    bool MessageFailed(int32_t record) override
    {
        failed.push_back(std::to_string(record));
        return true;
    }
    std::function<void()> onStore;
    bool StoreReceived() override
    {
        ++stores;
        if (onStore)
            onStore();
        return storeWorks;
    }
    bool Finished() override
    {
        ++finished;
        return true;
    }
    std::string AllErrors() const { return Join(errors, " | "); }
};

/// One server made by a module for a recording client.
class TLoadedServer {
public:
    explicit TLoadedServer(const char* module) : module_(module)
    {
        server_.reset(module_.Entry<TCreateServer>("CreateServer")(&client));
        server_->SetLogPath({});
    }
    ~TLoadedServer()
    {
        if (server_)
            server_->Kill();
    }

    TMailServerBase& operator*() { return *server_; }
    TMailServerBase* operator->() { return server_.get(); }

    /// Starts the server and waits for its end.
    bool Run(int limitMs = 20000)
    {
        if (!server_->Start())
            return false;
        return SpinUntil([this] { return server_->PollState() == TMailServerBase::State::Finished; }, limitMs);
    }

    TRecordingClient client;

private:
    TModule module_;
    std::unique_ptr<TMailServerBase> server_;
};

/// A server on loopback that plays one transcript to the first client: lines it expects ("C: ", ending in "*" to match
/// a start) and lines it sends
/// ("S: "). "S: <close>" drops the connection, "S: <silence>" stops answering. A step may also be a function that
/// writes to the socket. What the client sent is kept, and the first line that differs from the transcript.
class TTranscriptServer {
public:
    using TAction = std::function<void(QTcpSocket&)>;
    struct TStep {
        std::string line;
        TAction action;
    };

    /// Listens on `port`, or on a free one.
    explicit TTranscriptServer(std::vector<TStep> steps, uint16_t port = 0) : steps_(steps.begin(), steps.end())
    {
        server_.listen(QHostAddress::LocalHost, port);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            if (client_)
                return;
            client_ = server_.nextPendingConnection();
            QObject::connect(client_, &QTcpSocket::readyRead, [this] { Play(); });
            Play();
        });
    }

    /// Plays the transcript as the client of `port`, connecting from the address `from`.
    TTranscriptServer(std::vector<TStep> steps, const char* from, uint16_t port) : steps_(steps.begin(), steps.end())
    {
        client_ = new QTcpSocket(&server_);
        client_->bind(QHostAddress(QString::fromLatin1(from)));
        QObject::connect(client_, &QTcpSocket::readyRead, [this] { Play(); });
        QObject::connect(client_, &QTcpSocket::connected, [this] { Play(); });
        client_->connectToHost(QHostAddress::LocalHost, port);
    }

    uint16_t Port() const { return server_.serverPort(); }
    std::string Address() const { return Concat("127.0.0.1:", std::to_string(Port())); }
    const std::vector<std::string>& Heard() const { return heard_; }
    const std::string& Mismatch() const { return mismatch_; }
    bool IsDone() const { return steps_.empty(); }

private:
    /// An expected line that ends in "*" matches every line that starts with what comes before it.
    static bool Matches(std::string_view line, std::string_view expected)
    {
        if (expected.ends_with('*'))
            return line.starts_with(expected.substr(0, expected.size() - 1));
        return line == expected;
    }

    void Play()
    {
        if (!client_ || client_->state() == QAbstractSocket::ConnectingState ||
            client_->state() == QAbstractSocket::BoundState)
            return;
        input_ += client_->readAll().toStdString();
        while (!steps_.empty() && !silent_) {
            TStep& step = steps_.front();
            if (step.action) {
                step.action(*client_);
            } else if (step.line.starts_with("S: ")) {
                const std::string_view text = std::string_view(step.line).substr(3);
                if (text == "<close>") {
                    client_->disconnectFromHost();
                } else if (text == "<silence>") {
                    silent_ = true;
                } else {
                    client_->write(Concat(text, "\r\n").c_str());
                }
            } else {
                const size_t end = input_.find("\r\n");
                if (end == std::string::npos)
                    return;
                std::string line = input_.substr(0, end);
                input_.erase(0, end + 2);
                heard_.push_back(line);
                if (mismatch_.empty() && !Matches(line, std::string_view(step.line).substr(3)))
                    mismatch_ = Concat("expected \"", step.line.substr(3), "\", heard \"", line, "\"");
            }
            steps_.pop_front();
        }
        // Lines after the transcript are kept too.
        for (size_t end; steps_.empty() && (end = input_.find("\r\n")) != std::string::npos;) {
            heard_.push_back(input_.substr(0, end));
            input_.erase(0, end + 2);
        }
    }

    QTcpServer server_;
    QTcpSocket* client_ = nullptr;
    std::deque<TStep> steps_;
    std::vector<std::string> heard_;
    std::string input_;
    std::string mismatch_;
    bool silent_ = false;
};

inline std::vector<TTranscriptServer::TStep> Lines(std::initializer_list<const char*> lines)
{
    std::vector<TTranscriptServer::TStep> steps;
    for (const char* line : lines)
        steps.push_back({line, {}});
    return steps;
}

} // namespace quillet::testing_modules
