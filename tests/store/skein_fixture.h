#pragma once

#include "platform/file.h"
#include "platform/text.h"
#include "services/config.h"
#include "services/shell_state.h"
#include "store/data4mess.h"
#include "store/open_databases.h"
#include "store/quil_message.h"
#include "store/skein.h"
#include "support/scratch.h"
#include "support/scripted_prompter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quillet {

/// Also keeps what the program says it is busy with.
class TRecordingPrompter : public TScriptedPrompter {
public:
    void ShowActivity(std::string_view text) override { activity.emplace_back(text); }

    std::vector<std::string> activity;
};

/// A data directory with the shipped table definitions and the application's data object over it.
class DataObjectTest : public ::testing::Test {
protected:
    DataObjectTest()
    {
        ReplaceFile("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
        IgnoreToolBarPlacement = false;
    }

    ~DataObjectTest() override { MarkCleanExit(skein_); }

    void Open(bool reindex = false) { ASSERT_TRUE(OpenDatabases(skein_, reindex)); }

    /// Leaves the tables as a run that was killed does: closed, without the clean-exit marker.
    void Crash()
    {
        MarkCleanExit(skein_);
        TQuilletConfig::WriteInt("General", "ExitOk", 0);
    }

    Data4Mess& Mess() { return skein_.GetMessageTable(); }

    int32_t Append(std::string_view subject, bool read = false, bool outgoing = false)
    {
        TQuilMessage message;
        message.SetHeaderValue("Subject", subject);
        message.SetHeaderValue("From", "Ann Example <ann@example.org>");
        message.SetTo("bob@example.org");
        message.Properties().read = read;
        if (outgoing)
            message.Properties().type = TMessProperties::kOutgoing;
        else
            message.Properties().cabinetCode = std::string(kInBoxCode);
        message.SetBodyString(Concat("Text of ", subject));
        return Mess().AppendMessage(message, true);
    }

    int32_t Unread(std::string_view code) { return skein_.GetCabinets().FindByCode(code)->GetUnreadCount(); }

    /// Every cabinet's unread count as the rows tell it, counted here apart from the store.
    std::map<std::string, int32_t> RecountRows()
    {
        std::map<std::string, int32_t> counts;
        for (const TFilingCabinet& cabinet : skein_.GetCabinets())
            counts[cabinet.GetCode()] = 0;
        Data4Mess& mess = Mess();
        for (int32_t record = 1; record <= mess.RecordCount(); ++record) {
            mess.Go(record);
            const std::string code = NormalizeCabinetCode(mess.FieldByName("FCID").GetText(), mess.IsIncoming());
            if (!mess.FieldByName("READ").IsTrue() && counts.contains(code))
                ++counts[code];
        }
        return counts;
    }

    std::map<std::string, int32_t> StoredCounts()
    {
        std::map<std::string, int32_t> counts;
        for (const TFilingCabinet& cabinet : skein_.GetCabinets())
            counts[cabinet.GetCode()] = cabinet.GetUnreadCount();
        return counts;
    }

    TScratchHome home_;
    TRecordingPrompter prompter_;
    TSkein skein_;
};

} // namespace quillet
