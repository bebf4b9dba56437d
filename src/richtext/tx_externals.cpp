/*
 * Builds picture entries whose type is taken from the path, and finds them again by name with a
 * linear search.
 */
#include "richtext/tx_externals.h"

#include <algorithm>

namespace quillet {

std::string ExtensionOf(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A dot that opens the name starts no extension: ".profile" gives nothing, "a/b.tar.gz" gives
    // "gz".
    const size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos || dot == 0 ? std::string() : std::string(name.substr(dot + 1));
}

TTXDocExternals::TObjectData::TObjectData(std::string_view name, std::string_view path)
    : type(ExtensionOf(path)), path(path), name(name)
{
}

const TTXDocExternals::TObjectData* TTXDocExternals::Find(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    const auto found = std::ranges::find(objects_, name, &TObjectData::name);
    // The first match wins, and the pointer holds only until Add reallocates the vector.
    return found == objects_.end() ? nullptr : &*found;
}

} // namespace quillet
