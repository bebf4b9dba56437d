#pragma once

// What the session tests share: a data directory with open tables, one account, and a session run to its end.

#include "modules/real_servers.h"
#include "online/client_mail.h"
#include "services/notifier.h"
#include "store/filing_cabinet.h"
#include "store/skein_fixture.h"
#include "store/store_fixture.h"

#include <QObject>

namespace quillet {

class SessionTest : public DataObjectTest {
protected:
    SessionTest()
    {
        // The shared account table is read again from this test's data directory.
        GetAccountTable() = TAccountTable();
        Open();
        for (const Audience audience : {Audience::Messages, Audience::Trash, Audience::Cabinets})
            TDBWin::AddNoticeWindow(&listener_, audience,
                                    [this](const TNotice& notice) { notices_.push_back(notice); });
    }
    ~SessionTest() override
    {
        for (const Audience audience : {Audience::Messages, Audience::Trash, Audience::Cabinets})
            TDBWin::RemoveNoticeWindow(&listener_, audience);
    }

    /// Makes the shared table hold one account with these servers, and saves it.
    TAccount& SetAccount(const std::string& receive, const std::string& send, const std::string& password)
    {
        TAccount& account = GetAccountTable().GetCurrentAccount();
        account.user.emailAddress = "ann@example.org";
        account.user.login = "ann";
        account.user.password = password;
        account.user.receiveServer = receive;
        account.user.sendServer = send;
        account.user.deleteFromServer = false;
        account.user.checkMail = true;
        EXPECT_TRUE(GetAccountTable().Save());
        return account;
    }

    /// Starts the session and spins until it asks to close; then lets it clean up.
    static bool RunToEnd(qlClientMail& session, int limitMs = 30000)
    {
        bool closed = false;
        QObject::connect(&session, &qlClientMail::CloseRequested, [&closed] { closed = true; });
        session.SetupWindow();
        const bool ended = testing_modules::SpinUntil([&] { return closed; }, limitMs);
        session.CleanupWindow();
        return ended;
    }

    /// The subjects of the rows in a cabinet, in record order.
    std::vector<std::string> SubjectsIn(std::string_view code)
    {
        std::vector<std::string> subjects;
        for (int32_t record = 1; record <= Mess().RecordCount(); ++record) {
            Mess().Go(record);
            if (!Mess().IsDeleted() &&
                NormalizeCabinetCode(Mess().FieldByName("FCID").GetText(), Mess().IsIncoming()) == code) {
                TQuilMessage message;
                Mess().ReadMessage(message);
                subjects.push_back(message.GetHeaderValue("Subject"));
            }
        }
        return subjects;
    }

    static std::string Letter(int number, std::string_view extra = {})
    {
        return Concat("From: sender@example.net\nTo: ann@example.org\nMessage-ID: <letter-", std::to_string(number),
                      "@example.net>\nSubject: Letter ", std::to_string(number), "\n", extra, "\nLine one of letter ",
                      std::to_string(number), "\n");
    }

    QObject listener_;
    std::vector<TNotice> notices_;
};

} // namespace quillet
