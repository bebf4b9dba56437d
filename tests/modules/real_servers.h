#pragma once

// Real servers that the module tests start on loopback, each with files of its own in a scratch directory.

#include "modules/harness.h"
#include "platform/file.h"
#include "support/scratch.h"

#include <QProcess>
#include <QTcpServer>

#include <filesystem>
#include <string>

namespace quillet::testing_modules {

inline uint16_t FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline bool IsListening(uint16_t port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

/// A self-signed certificate for 127.0.0.1 and localhost, and its key.
struct TCertificate {
    Path certificate, key;

    explicit TCertificate(const TScratchDirectory& folder) : certificate(folder / "cert.pem"), key(folder / "key.pem")
    {
        RunTool("openssl",
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=localhost", "-addext",
                 "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key.string(), "-out", certificate.string()});
    }
};

/// Trusts a certificate through SSL_CERT_FILE while it lives.
class TTrustedCertificate {
public:
    explicit TTrustedCertificate(const Path& certificate) { setenv("SSL_CERT_FILE", certificate.c_str(), 1); }
    ~TTrustedCertificate() { unsetenv("SSL_CERT_FILE"); }
};

/// A program that runs while this object lives.
class TServerProcess {
public:
    TServerProcess(const std::string& program, const QStringList& arguments)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QString::fromStdString(program), arguments);
        process_.waitForStarted();
    }
    ~TServerProcess()
    {
        process_.closeWriteChannel();
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool IsRunning() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};

/// One POP3 mailbox of user "ann" on a private Dovecot.
class TDovecot {
public:
    static constexpr const char* kPassword = "dove-pass-7";

    explicit TDovecot(const TCertificate* certificate = nullptr, uint16_t tlsPort = 0)
        : port_(FreePort()), mail_(folder_ / "mail")
    {
        for (const char* name : {"", "cur", "new", "tmp"}) {
            std::filesystem::create_directories(mail_ / name);
            RunTool("chown", {"nobody:nogroup", (mail_ / name).string()});
        }
        std::filesystem::permissions(folder_.GetPath(), std::filesystem::perms(0755));
        const std::string tls = certificate ? Concat("ssl = yes\nssl_cert = <", certificate->certificate.string(),
                                                     "\nssl_key = <", certificate->key.string(), "\n")
                                            : std::string("ssl = no\n");
        folder_.Write("dovecot.conf",
                      Concat("base_dir = ", (folder_ / "run").string(), "\nstate_dir = ", (folder_ / "state").string(),
                             "\nlog_path = ", (folder_ / "log").string(), "\nprotocols = pop3\nlisten = 127.0.0.1\n",
                             tls, "auth_failure_delay = 0\nmail_location = maildir:", mail_.string(),
                             "\npassdb {\n  driver = static\n  args = password=", kPassword,
                             "\n}\nuserdb {\n  driver = static\n  args = uid=nobody gid=nogroup home=", mail_.string(),
                             "\n}\nservice pop3-login {\n  inet_listener pop3 {\n    port = ", std::to_string(port_),
                             "\n  }\n  inet_listener pop3s {\n    port = ", std::to_string(tlsPort), "\n  }\n}\n"));
        process_ = std::make_unique<TServerProcess>(
            "dovecot", QStringList{"-F", "-c", QString::fromStdString((folder_ / "dovecot.conf").string())});
        SpinUntil([this] { return IsListening(port_); }, 10000);
    }

    std::string Address() const { return Concat("127.0.0.1:", std::to_string(port_)); }

    void Deliver(const std::string& message)
    {
        const Path file = mail_ / "new" / Concat(std::to_string(1700000000 + ++delivered_), ".test");
        folder_.Write(file, message);
        RunTool("chown", {"nobody:nogroup", file.string()});
    }
    size_t Count() const
    {
        size_t count = 0;
        for (const char* name : {"cur", "new"})
            count += std::distance(std::filesystem::directory_iterator(mail_ / name), {});
        return count;
    }
    std::string LogText() const { return ReadFileIfExists(folder_ / "log").value_or(""); }

private:
    TScratchDirectory folder_;
    uint16_t port_;
    Path mail_;
    int delivered_ = 0;
    std::unique_ptr<TServerProcess> process_;
};

} // namespace quillet::testing_modules

namespace quillet::testing_modules {

/// An SMTP server that keeps what it takes; with a certificate it wants STARTTLS and the login "ann".
class TRelay {
public:
    static constexpr const char* kPassword = "relay-pass-3";

    /// With `implicitPort`, TLS from the first byte on that port.
    explicit TRelay(const TCertificate* certificate = nullptr, uint16_t implicitPort = 0)
        : port_(implicitPort ? implicitPort : FreePort())
    {
        process_ = std::make_unique<TServerProcess>(
            "/usr/bin/python3",
            QStringList{QString::fromStdString(TestFile("modules/smtp/smtp_relay.py").string()), QString::number(port_),
                        QString::fromStdString(folder_.GetPath().string()),
                        certificate ? QString::fromStdString(certificate->certificate.string()) : QString(),
                        certificate ? QString::fromStdString(certificate->key.string()) : QString(), "ann", kPassword,
                        implicitPort ? "implicit" : "upgrade"});
        SpinUntil([this] { return IsListening(port_); }, 10000);
    }

    std::string Address() const { return Concat("127.0.0.1:", std::to_string(port_)); }

    /// The JSON of each message kept, in order.
    std::vector<std::string> Kept() const
    {
        std::vector<std::string> kept;
        for (int i = 1; auto text = ReadFileIfExists(folder_ / Concat(std::to_string(i), ".json")); ++i)
            kept.push_back(*text);
        return kept;
    }

private:
    TScratchDirectory folder_;
    uint16_t port_;
    std::unique_ptr<TServerProcess> process_;
};

} // namespace quillet::testing_modules
