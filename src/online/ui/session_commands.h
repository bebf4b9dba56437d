#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace quillet {

class Data4Mess;
class qlGetMail;
class qlSendMail;

/// What the end of a session hands on to the main frame, which start-up connects. Any may be empty.
struct TSessionHooks {
    /// Headers of messages left on the server arrived: open the pending-headers window.
    std::function<void()> openPendingHeaders;
    /// A receive session has ended: tells whether to send now (the "/s" switch); clears that request.
    std::function<bool()> takeSendRequest;
    /// A session has ended and nothing follows it: quit when the command line asked for it ("/e").
    std::function<void()> endOfSessions;
    /// The frame's icon takes its other picture with each status line of a session, and its own at the end.
    std::function<void()> toggleFrameIcon;
    std::function<void()> restoreFrameIcon;
    /// Starts playing the new-mail sound file and tells whether it could; without it the new mail beeps.
    std::function<bool(const std::string& file)> playSound;
};
void SetSessionHooks(TSessionHooks hooks);
const TSessionHooks& GetSessionHooks();

/// Check Mail: a receive session for the account with that id, or -1 for every account that checks mail, in a window
/// of the main frame. Null, and nothing started, while a receive session runs.
qlGetMail* StartGetMail(Data4Mess& table, int32_t accountId = -1, bool headersOnly = false, QWidget* frame = nullptr);

/// The Check Mail command: a receive session for every account that checks mail and, unless the command line asks
/// to send afterwards, a send session as well when Online/SendOnCheck is set and mail waits.
qlGetMail* CheckMail(Data4Mess& table, bool sendRequested = false, QWidget* frame = nullptr);

/// Send Mail: a send session for the account with that id, or -1 for the current one. Null while a send session
/// runs; also null when nothing waits in the OutBox, which the status bar then says.
qlSendMail* StartSendMail(Data4Mess& table, int32_t accountId = -1, QWidget* frame = nullptr);

/// The stop commands: the session's close query, and on yes its end. False when there is none or the user declined.
bool StopMailCheck();
bool StopMailSend();
/// Ends both sessions without a question, the send session first.
void StopAllSessions();

} // namespace quillet
