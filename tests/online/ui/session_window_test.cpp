/*
 * Drives receive and send sessions through their start functions and checks what the user gets to
 * see and hear: log window, warnings window, status panes, sounds and the frame icon. A session
 * reports to the application through hooks, which the fixture replaces with counters and a list of
 * played files. A started session goes on after the start function has returned, so tests turn the
 * event loop until a hook was called or no session is running, and then read the results.
 */
#include "fhtool/ui/status_panes.h"
#include "online/get_mail.h"
#include "online/send_mail.h"
#include "online/session_fixture.h"
#include "online/ui/session_commands.h"
#include "online/ui/session_window.h"
#include "platform/qt_text.h"
#include "services/ui/control_id.h"
#include "support/ui/snapshot.h"

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStatusBar>

#include <gmock/gmock.h>

namespace quillet {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_modules::SpinUntil;
using testing_modules::TDovecot;

class SessionWindow : public SessionTest {
protected:
    SessionWindow()
    {
        frame_.setStatusBar(new QStatusBar(&frame_));
        AddStatusPanes(*frame_.statusBar());
        SetMainStatusBar(frame_.statusBar());
        SetSessionHooks({.openPendingHeaders = [this] { ++pendingOpened_; },
                         .takeSendRequest = [] { return false; },
                         .endOfSessions = [this] { ++ended_; },
                         .toggleFrameIcon = [this] { ++iconFlips_; },
                         .restoreFrameIcon = [this] { ++iconRestores_; },
                         .playSound =
                             [this](const std::string& file) {
                                 // Records the file and reports success; nothing is played.
                                 played_.push_back(file);
                                 return true;
                             }});
    }
    ~SessionWindow() override
    {
        // The hooks capture this fixture and the status bar belongs to frame_, so both are unset
        // before the members go. Warnings windows outlive their session and are deleted here.
        SetSessionHooks({});
        SetMainStatusBar(nullptr);
        for (TWarningsWindow* window : GetWarningsWindows())
            delete window;
    }

    static std::string PaneText(int pane) { return FromQ(GetStatusPane(pane)->text()); }

    QMainWindow frame_;
    int pendingOpened_ = 0;
    int ended_ = 0;
    std::vector<std::string> played_;
    int iconFlips_ = 0;
    int iconRestores_ = 0;
};

TEST_F(SessionWindow, WarningsOpenTheirWindowAndTheSessionStillEnds)
{
    TDovecot dovecot;
    dovecot.Deliver(Letter(1));
    // The wrong password makes the server refuse the login, which is the error the warnings window
    // must carry.
    SetAccount(dovecot.Address(), "", "wrong");
    TQuilletConfig::WriteInt("Config", "ShowLogWin", 1);

    qlGetMail* session = StartGetMail(Mess());
    ASSERT_NE(session, nullptr);
    // The event loop has not turned since the first start, so that session is still running and a
    // second start gets null.
    EXPECT_EQ(StartGetMail(Mess()), nullptr) << "a second receive session started";
    ASSERT_TRUE(SpinUntil([] { return !GetWarningsWindows().empty(); }));
    ASSERT_TRUE(SpinUntil([this] { return ended_ == 1; }));
    EXPECT_EQ(qlGetMail::GetRunning(), nullptr);

    TWarningsWindow& warnings = *GetWarningsWindows().front();
    EXPECT_TRUE(warnings.isVisible());
    EXPECT_EQ(FromQ(warnings.windowTitle()), "Get Message Warnings");
    EXPECT_THAT(FromQ(warnings.Text().toPlainText()), HasSubstr("refused the login"));
    EXPECT_EQ(FindControl(warnings, TWarningsWindow::kTextControlId), &warnings.Text());
    EXPECT_THAT(PaneText(0), HasSubstr("refused the login"));
    Snapshot(warnings, "session_warnings");
}

TEST_F(SessionWindow, TheLogShowsTheSessionAndTheWindowGoesAtTheEnd)
{
    TDovecot dovecot;
    dovecot.Deliver(Letter(1));
    SetAccount(dovecot.Address(), "", TDovecot::kPassword);
    TQuilletConfig::WriteInt("Config", "ShowLogWin", 1);
    // The file is never written, so new mail arrives with a sound configured that does not exist.
    TQuilletConfig::WriteString("Config", "NewMail_PlaySoundFileName", (home_ / "gone.wav").string());

    QPointer<TSessionWindow> window;
    qlGetMail* session = StartGetMail(Mess());
    ASSERT_NE(session, nullptr);
    // StartGetMail returns the session and not its window, so the window is looked up among the
    // top-level widgets, before the loop turns and the session can close it.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TSessionWindow*>(top))
            window = found;
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(SpinUntil([&] { return window->Log().count() >= 4; }));
    Snapshot(*window, "session_log");
    ASSERT_TRUE(SpinUntil([&] { return window.isNull(); }));
    EXPECT_EQ(ended_, 1);
    EXPECT_THAT(SubjectsIn(kInBoxCode), ::testing::ElementsAre("Letter 1"));
    EXPECT_THAT(GetWarningsWindows(), IsEmpty()) << "a session without errors opened the warnings window";
    EXPECT_EQ(PaneText(0), "Get Finished");
    EXPECT_TRUE(played_.empty()) << "a missing sound file was played";
    EXPECT_GE(iconFlips_, 4);
    EXPECT_EQ(iconRestores_, 1);
}

TEST_F(SessionWindow, CheckMailSendsOnCheckingAndHeadersOpenThePendingWindow)
{
    TDovecot dovecot;
    dovecot.Deliver(Letter(1));
    testing_modules::TRelay relay;
    SetAccount(dovecot.Address(), relay.Address(), TDovecot::kPassword);
    TQuilletConfig::WriteInt("Online", "SendOnCheck", 1);
    TQuilMessage outgoing;
    outgoing.SetHeaderValue("Subject", "Waiting");
    outgoing.SetTo("bob@example.org");
    outgoing.Properties().type = TMessProperties::kOutgoing;
    ASSERT_GT(Mess().AppendMessage(outgoing, true), 0);

    // The content need not be a real sound, as the hook plays nothing; the file only has to exist.
    const Path sound = home_.Write("new.wav", "RIFF");
    TQuilletConfig::WriteString("Config", "NewMail_PlaySoundFileName", sound.string());

    // One call starts both sessions when SendOnCheck is 1, so the wait below covers both.
    ASSERT_NE(CheckMail(Mess()), nullptr);
    EXPECT_NE(qlSendMail::GetRunning(), nullptr) << "Send On Check started no send session";
    ASSERT_TRUE(SpinUntil([] { return !qlGetMail::GetRunning() && !qlSendMail::GetRunning(); }));
    EXPECT_EQ(relay.Kept().size(), 1u);
    EXPECT_EQ(pendingOpened_, 0);
    EXPECT_THAT(played_, ::testing::ElementsAre(sound.string()));

    dovecot.Deliver(Letter(2));
    // With true as the last argument headers arrive, and the hook for the pending window is
    // called, unlike after the fetch above.
    ASSERT_NE(StartGetMail(Mess(), -1, true), nullptr);
    ASSERT_TRUE(SpinUntil([] { return !qlGetMail::GetRunning(); }));
    EXPECT_EQ(pendingOpened_, 1) << "the headers that arrived were not shown";
}

TEST_F(SessionWindow, SendMailWithNothingWaitingSaysSoAndEnds)
{
    // Nothing has to listen at this address: with no outgoing message the start returns null,
    // having already written pane 1 and called endOfSessions without a turn of the loop.
    SetAccount("", "127.0.0.1:1", "");
    EXPECT_EQ(StartSendMail(Mess()), nullptr);
    EXPECT_EQ(PaneText(1), qlSendMail::kNoMailToSend);
    EXPECT_EQ(GetStatusPane(1)->GetTextColor(), GetSessionWarningColour());
    EXPECT_EQ(ended_, 1) << "the exit request was not handed on";
}

} // namespace
} // namespace quillet
