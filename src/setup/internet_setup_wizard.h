#pragma once

#include <string>
#include <string_view>

class QLineEdit;
class QWidget;

namespace quillet {

/// Under every host field: a port may follow the host, and some ports mean an encrypted connection.
constexpr std::string_view kHostPortHint =
    "A port may follow the host after a colon, as in mail.example.org:995. Ports 995 (receiving) and 465 (sending) "
    "are encrypted from the start; port 587 turns encryption on with STARTTLS.";

/// Gives a host field the hint as its tool tip and an example as its placeholder.
void DescribeHostField(QLineEdit& edit);

/// The account that the Internet set-up wizard asks for.
struct TInternetSetupWizard {
    /// Mail is received over SMTP rather than fetched over POP3.
    bool receivesOverSmtp = false;
    std::string receiveHost;
    std::string sendHost;
    std::string emailAddress;
    std::string login;
    std::string password;
    bool rpa = false;
    std::string userName;
    std::string replyTo;

    /// Runs the wizard on the parent; true when the user finished it, and the fields then hold the answers.
    static bool Execute(TInternetSetupWizard& data, QWidget* parent);
};

} // namespace quillet
