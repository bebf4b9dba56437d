#pragma once

#include <functional>
#include <string>

class QWidget;

namespace quillet {

/// What the new-message wizard asks and gives back. The caller builds an outgoing message from it, for the OutBox.
struct TNewMailWizard {
    /// Signature choices: none, the first signature, the second.
    static constexpr int kNoSignature = 0;
    static constexpr int kFirstSignature = 1;
    static constexpr int kSecondSignature = 2;

    std::string to;
    std::string subject;
    std::string body;
    bool sendNow = false;
    int signatureChoice = kFirstSignature;
    /// Recipients chosen from the address book.
    std::string toEntries;
    /// Lets the user choose from the address book: starts with the entries chosen so far and, on OK, gives the new
    /// entries and the addresses they stand for. Without it there is no address book button.
    std::function<bool(std::string& entries, std::string& addresses)> chooseAddress;
};

/// Runs the wizard on the parent; true when the user finished it, and the data then hold the answers.
bool RunNewMessageWizard(TNewMailWizard& data, QWidget* parent);

} // namespace quillet
