#pragma once

#include "fhtool/datadic.h"
#include "platform/file.h"
#include "store/data4mess.h"
#include "support/scratch.h"

#include <memory>

namespace quillet {

/// The shipped table definitions and an empty message table, in the working directory. Made after the scratch home.
class TOpenMessageTable {
public:
    TOpenMessageTable()
    {
        ReplaceFile("DATADIC.INI", ReadFile(TestFile("../resources/DATADIC.INI")));
        dictionary_.Reset(0);
        table_ = dictionary_.Open("MESS", false, true);
        mess_ = std::make_unique<Data4Mess>(table_);
    }

    bool IsOpen() const { return table_.IsOpen(); }
    Data4Mess& Mess() const { return *mess_; }
    DataDictionary& Dictionary() { return dictionary_; }

private:
    DataDictionary dictionary_;
    Data4 table_;
    std::unique_ptr<Data4Mess> mess_;
};

} // namespace quillet
