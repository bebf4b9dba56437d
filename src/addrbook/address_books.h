#pragma once

#include "services/serial_table.h"

#include <string>
#include <string_view>

namespace quillet {

/// A named address book. Its id is what BOOKID of an ADDR row holds; 0 is no book ("All Addresses").
class TAddressBookRecord : public TSerialStreamRecord {
public:
    static constexpr TStreamClass kStreamClass{"TAddressBookRecord", 1};

    explicit TAddressBookRecord(std::string name = {}) : TSerialStreamRecord(0, std::move(name)) {}
};

/// The address books in "addrbook.dat", loaded when a window or an operation needs them.
class TAddressBookTable : public TSerialTable<TAddressBookRecord> {
public:
    static constexpr std::string_view kFileName = "addrbook.dat";

    /// Adds a book of that name and gives its id.
    int32_t NewRecord(std::string name) { return Add(TAddressBookRecord(std::move(name))); }
    /// The first book of exactly that name, or null.
    TAddressBookRecord* FindByName(std::string_view name) const;
    bool Rename(int32_t id, std::string name);

    /// A missing or unreadable file leaves the table empty.
    void Load();
    bool Save() const { return SaveToFile(Path(kFileName)); }
};

} // namespace quillet
