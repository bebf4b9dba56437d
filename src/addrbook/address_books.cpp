/*
 * Looks address books up by exact name or by id, and loads the table from its file, falling back
 * to an empty one.
 */
#include "addrbook/address_books.h"

#include <algorithm>

namespace quillet {

TAddressBookRecord* TAddressBookTable::FindByName(std::string_view name) const
{
    const auto found = std::ranges::find_if(*this, [name](const auto& book) { return book.GetName() == name; });
    return found == end() ? nullptr : &*found;
}

// False for an unknown id; the change stays in memory until `Save`.
bool TAddressBookTable::Rename(int32_t id, std::string name)
{
    TAddressBookRecord* book = Find(id);
    if (book)
        book->SetName(std::move(name));
    return book != nullptr;
}

void TAddressBookTable::Load()
{
    if (LoadFromFile(Path(kFileName)) != LoadResult::Loaded)
        Clear();
}

} // namespace quillet
