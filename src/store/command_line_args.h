#pragma once

#include "platform/pstream.h"

#include <span>
#include <string>
#include <string_view>

namespace quillet {

/// What the program was asked to do when it was started: the switches of its command line. A second start hands
/// its request to the running instance, which replaces its own with it.
class TCommandLineArgs {
public:
    static constexpr TStreamClass kStreamClass{"TCommandLineArgs", 4};

    bool check = false;
    bool send = false;
    /// Also starts minimised; the sessions end the program when their work is done.
    bool exit = false;
    bool newMessage = false;
    std::string to;
    std::string cc;
    std::string bcc;
    std::string subject;
    bool minimized = false;
    bool taskBar = false;
    bool noHighlightRules = false;
    bool closePending = false;
    bool richTextOff = false;
    bool toolBarDefaults = false;

    /// Fills the request from the arguments after the program's name. Unknown arguments, and a switch that wants
    /// a value but stands last, are ignored.
    void Parse(std::span<const std::string> arguments);
    /// Writes the settings that "/taskbar" and "/rtfoff" ask for, and lets "/tooloff" reset the tool bars. Only the
    /// instance that keeps running does this, so that two processes never write the settings at once.
    void ApplySettings() const;

    void Write(opstream& stream) const;
    /// Fields that an older stored version lacks keep their values.
    void Read(ipstream& stream, int version);

    bool operator==(const TCommandLineArgs&) const = default;

private:
    /// A mail link's address is percent-encoded, and its query may carry the subject, further addresses and
    /// copies: "mailto:ann@example.org?subject=Lunch&cc=bob@example.org".
    void TakeMailtoFields();
};

/// The request of this process.
TCommandLineArgs& GetCommandLineArgs();

/// The file through which a second start hands its request over, in the data directory.
constexpr std::string_view kArgsFileName = "args.dat";

} // namespace quillet
