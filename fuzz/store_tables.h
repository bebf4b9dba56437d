#pragma once

// The shipped table definitions, and tables made from them once for the whole run and emptied for every input, so
// that the inputs do not depend on one another.

#include "fhtool/data4.h"
#include "fhtool/datadic.h"
#include "fuzz_support.h"
#include "platform/file.h"

#include <string_view>

namespace quillet::fuzz {

class TStoreTables {
public:
    TStoreTables()
    {
        ReplaceFile(Home() / "DATADIC.INI", ReadFile(Path(QUILLET_RESOURCES) / "DATADIC.INI"));
        dictionary_.Reset(0);
    }

    Data4 Open(std::string_view name) { return dictionary_.Open(name, false, true); }

    static void Empty(Data4& table)
    {
        if (table.RecordCount() > 0)
            table.Zap(1, table.RecordCount());
    }

private:
    DataDictionary dictionary_;
};

} // namespace quillet::fuzz
