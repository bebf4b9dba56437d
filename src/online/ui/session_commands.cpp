/*
 * Starts and stops the receive and send sessions and decides what follows when one ends. Each
 * start function refuses a second session of its kind, connects the end signal, and hands the
 * session to a TSessionWindow, which owns it from then on. The end of a session is passed on
 * through a queued call on the application object, leading either to a send session or to the
 * endOfSessions hook. The hooks are one shared set that the main frame fills in.
 */
#include "online/ui/session_commands.h"

#include "fhtool/ui/status_panes.h"
#include "online/get_mail.h"
#include "online/send_mail.h"
#include "online/ui/session_window.h"
#include "platform/file.h"
#include "services/config.h"
#include "services/ui/main_window.h"

#include <QApplication>
#include <QWidget>

namespace quillet {
namespace {

TSessionHooks& Hooks()
{
    static TSessionHooks hooks;
    return hooks;
}

void EndOfSessions()
{
    if (Hooks().endOfSessions)
        Hooks().endOfSessions();
}

void PlayNewMailSound()
{
    std::string file = TQuilletConfig::GetString("Config", "NewMail_PlaySoundFileName");
    if (!file.empty() && !FileExists(file))
        file.clear();
    // Evaluated left to right, so the hook gets only the name of an existing file. The beep covers
    // an unset or missing file, an empty hook and a player that fails.
    if (file.empty() || !Hooks().playSound || !Hooks().playSound(file))
        QApplication::beep();
}

/// The news of a receive session: the frame comes up, a sound and a flash when the user is elsewhere.
void AnnounceNewMail(int messages, int headers)
{
    QWidget* frame = GetMainWindow();
    if (headers > 0 && Hooks().openPendingHeaders)
        Hooks().openPendingHeaders();
    if (messages > 0) {
        if (frame && TQuilletConfig::GetInt("Config", "NewMail_ShowInbox", 0) != 0) {
            frame->showNormal();
            frame->raise();
        }
        if (TQuilletConfig::GetInt("Config", "NewMail_PlaySound", 1) != 0)
            PlayNewMailSound();
    }
    // Tested after the frame may have been raised above, so a frame that is active by now does not
    // flash.
    if ((messages > 0 || headers > 0) && frame && !frame->isActiveWindow())
        QApplication::alert(frame);
}

} // namespace

void SetSessionHooks(TSessionHooks hooks)
{
    // Replaces the whole set; a hook left empty in the new set is gone, not kept from the old one.
    Hooks() = std::move(hooks);
}

const TSessionHooks& GetSessionHooks()
{
    return Hooks();
}

qlGetMail* StartGetMail(Data4Mess& table, int32_t accountId, bool headersOnly, QWidget* frame)
{
    if (qlGetMail::GetRunning())
        return nullptr;
    auto owned = std::make_unique<qlGetMail>(table, accountId, headersOnly);
    qlGetMail* session = owned.get();
    // Connected before Start, so that an early end is not missed. The table is captured by
    // reference and must outlive both the session and the queued call.
    QObject::connect(session, &qlGetMail::Ended, [&table](int messages, int headers) {
        AnnounceNewMail(messages, headers);
        // The send session follows once this one has gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&table] {
                // Asking clears the request, so it is asked once. If nothing waits to be sent,
                // StartSendMail calls EndOfSessions itself.
                if (Hooks().takeSendRequest && Hooks().takeSendRequest())
                    StartSendMail(table);
                else
                    EndOfSessions();
            },
            Qt::QueuedConnection);
    });
    auto* window = new TSessionWindow(std::move(owned), frame ? frame : GetMainWindow());
    window->Start();
    return session;
}

qlGetMail* CheckMail(Data4Mess& table, bool sendRequested, QWidget* frame)
{
    qlGetMail* session = StartGetMail(table, -1, false, frame);
    // HasMailToSend is checked here because StartSendMail would otherwise show its warning and run
    // EndOfSessions while the receive session has just begun. With sendRequested the send waits
    // for the receive session to end.
    if (session && !sendRequested && TQuilletConfig::GetInt("Online", "SendOnCheck", 0) != 0 && HasMailToSend(table))
        StartSendMail(table, -1, frame);
    return session;
}

qlSendMail* StartSendMail(Data4Mess& table, int32_t accountId, QWidget* frame)
{
    if (qlSendMail::GetRunning())
        return nullptr;
    if (!HasMailToSend(table)) {
        SetStatusPane1StringColor(qlSendMail::kNoMailToSend, GetSessionWarningColour());
        EndOfSessions();
        return nullptr;
    }
    auto owned = std::make_unique<qlSendMail>(table, accountId);
    qlSendMail* session = owned.get();
    QObject::connect(session, &QObject::destroyed, [] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &EndOfSessions, Qt::QueuedConnection);
    });
    auto* window = new TSessionWindow(std::move(owned), frame ? frame : GetMainWindow());
    window->Start();
    return session;
}

namespace {

bool StopSession(qlClientMail* session)
{
    if (!session || !session->CanClose())
        return false;
    // Reached only after CanClose has agreed; StopAllSessions skips that query.
    session->EndSession();
    return true;
}

} // namespace

bool StopMailCheck()
{
    return StopSession(qlGetMail::GetRunning());
}

bool StopMailSend()
{
    return StopSession(qlSendMail::GetRunning());
}

void StopAllSessions()
{
    if (qlSendMail* send = qlSendMail::GetRunning())
        send->EndSession();
    if (qlGetMail* get = qlGetMail::GetRunning())
        get->EndSession();
}

} // namespace quillet
