#pragma once

#include "mime/mess_row.h"
#include "platform/date_time.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

class ipstream;
class opstream;

/// What a message is besides its headers and body: its direction and state, its cabinet, and how it is to be sent.
struct TMessProperties : TMessRowState {
    static constexpr int kVersion = 1;

    /// 0 when the body is not encrypted.
    int16_t encryptionMethod = 0;
    /// 0 none, 1 low, 2 medium, 3 high.
    int16_t priority = 0;
    bool deliveryReceipt = false;
    bool readReceipt = false;
    bool readReceiptSent = false;
    TTime receiptTime;
    bool sendAsTx = false;
    bool sendAsRtf = false;
    bool sendAsHtml = false;
    bool sendAsEnriched = false;
    bool sendVCard = false;
    /// A transfer-encoding code; new messages go quoted-printable.
    int16_t encoding = 4;

    void Write(opstream& out) const;
    void Read(ipstream& in);
    /// The bytes that `Write` takes.
    size_t GetStreamSize() const;

    /// A text of "key=value" pairs separated by ";", as a setting holds it.
    std::string WriteToText() const;
    /// Sets what the text names and leaves the rest; unknown keys are passed over.
    void ReadFromText(std::string_view text);

    /// Asks the user for the pass phrase of an encrypted body; nothing when the user cancels.
    using TKeyPrompt = std::function<std::optional<std::string>()>;
    static void SetKeyPrompt(TKeyPrompt prompt);
    static std::optional<std::string> PromptForKey();

    bool operator==(const TMessProperties&) const = default;
};

} // namespace quillet
