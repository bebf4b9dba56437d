/*
 * Builds a working message store in a scratch home and records what it announces. The constructor
 * lays down the table definitions, adds the system cabinets, opens the message table over them and
 * then listens to three audiences, whose notices gather in one list. Tests make messages with the
 * static helpers, act on the table and take the notices to compare them.
 */
#pragma once

#include "fhtool/datadic.h"
#include "platform/file.h"
#include "platform/text.h"
#include "services/notifier.h"
#include "store/data4mess.h"
#include "store/filing_cabinet.h"
#include "store/quil_message.h"
#include "support/scratch.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillet {

/// A data directory with the shipped table definitions, an open message table and the system cabinets, and the
/// notices that the store sends.
class StoreTest : public ::testing::Test {
protected:
    StoreTest()
    {
        ReplaceFile("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
        dictionary_.Reset(0);
        cabinets_.AddSystemCabinets();
        Open();
        for (const Audience audience : {Audience::Messages, Audience::Trash, Audience::Cabinets})
            TDBWin::AddNoticeWindow(&window_, audience, [this](const TNotice& notice) { notices_.push_back(notice); });
    }

    ~StoreTest() override
    {
        // The callbacks hold a pointer to this fixture and must not outlast it.
        for (const Audience audience : {Audience::Messages, Audience::Trash, Audience::Cabinets})
            TDBWin::RemoveNoticeWindow(&window_, audience);
    }

    void Open() { mess_ = std::make_unique<Data4Mess>(dictionary_.Open("MESS", false, true), &cabinets_); }

    void Reopen()
    {
        // The message table goes before the dictionary closes what it was opened from. The
        // cabinets stay in memory with their counts.
        mess_.reset();
        dictionary_.CloseAllTables();
        Open();
    }

    static TQuilMessage Incoming(std::string_view subject, bool read = false)
    {
        TQuilMessage message;
        message.SetHeaderValue("Subject", subject);
        message.SetHeaderValue("From", "Ann Example <ann@example.org>");
        message.SetTo("bob@example.org");
        message.Properties().read = read;
        message.Properties().cabinetCode = std::string(kInBoxCode);
        message.SetBodyString(Concat("Text of ", subject));
        return message;
    }

    static TQuilMessage Outgoing(std::string_view subject, bool sent)
    {
        // For an outgoing message the read flag means sent, so sent is passed on as read.
        TQuilMessage message = Incoming(subject, sent);
        message.Properties().type = TMessProperties::kOutgoing;
        message.Properties().cabinetCode.clear();
        return message;
    }

    int32_t Unread(std::string_view code) const { return cabinets_.FindByCode(code)->GetUnreadCount(); }

    TQuilMessage Read(int32_t record)
    {
        TQuilMessage message;
        mess_->Go(record);
        EXPECT_TRUE(mess_->ReadMessage(message));
        return message;
    }

    // Leaves the list empty, so each call returns just the notices since the last one.
    std::vector<TNotice> TakeNotices() { return std::exchange(notices_, {}); }

    // mess_ is declared after the dictionary and cabinets it uses and so is destroyed before them.
    TScratchHome home_;
    DataDictionary dictionary_;
    TFilingCabinetTable cabinets_;
    std::unique_ptr<Data4Mess> mess_;
    QObject window_;
    std::vector<TNotice> notices_;
};

// Lets the matchers compare whole notices.
inline bool operator==(const TNotice& a, const TNotice& b)
{
    return a.notice == b.notice && a.audience == b.audience && a.value == b.value;
}

} // namespace quillet
