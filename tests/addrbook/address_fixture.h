#pragma once

#include "addrbook/address_table.h"
#include "fhtool/datadic.h"
#include "platform/file.h"
#include "support/scratch.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace quillet {

/// A data directory with the shipped table definitions and empty address tables.
class AddressTablesTest : public ::testing::Test {
protected:
    AddressTablesTest()
    {
        ReplaceFile("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
        dictionary_.Reset(0);
        tables_.addr = dictionary_.Open("ADDR", false, true);
        tables_.groupItems = dictionary_.Open("GRPITEM", false, true);
    }

    void SetUp() override
    {
        ASSERT_TRUE(tables_.addr.IsOpen());
        ASSERT_TRUE(tables_.groupItems.IsOpen());
    }

    /// Stores an address or group and gives its ID as the column holds it.
    std::string AddRow(const std::string& realName, const std::string& internet, const char* type = addr::kTypeAddress)
    {
        TAddressTableBase table(tables_.addr);
        TAddressRecord record(realName);
        record.internet = internet;
        record.type = type;
        table.Add(record);
        return Column(record.GetID(), addr::kId);
    }

    std::string AddGroup(const std::string& name, const std::vector<std::string>& members)
    {
        std::string id = AddRow(name, name, addr::kTypeGroup);
        for (const std::string& member : members) {
            tables_.groupItems.ReuseDeletedOrAppend();
            tables_.groupItems.FieldByName(addr::kGroupId).Assign(id);
            tables_.groupItems.FieldByName(addr::kMemberId).Assign(member);
        }
        return id;
    }

    /// A column of a row, with its leading blanks.
    std::string Column(int32_t record, const char* column)
    {
        tables_.addr.Go(record);
        return tables_.addr.FieldByName(column).GetText();
    }

    /// The record numbers of the rows not marked deleted, in record order.
    std::vector<int32_t> LiveRows()
    {
        std::vector<int32_t> rows;
        for (int32_t record = 1; record <= tables_.addr.RecordCount(); ++record) {
            tables_.addr.Go(record);
            if (!tables_.addr.IsDeleted())
                rows.push_back(record);
        }
        return rows;
    }

    TScratchHome home_;
    DataDictionary dictionary_;
    TAddressTables tables_;
};

} // namespace quillet
