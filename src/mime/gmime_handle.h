#pragma once

#include <memory>

// Owning handles for the library's reference-counted objects and strings. Only sources of mime/ include this.
namespace quillet::mime_detail {

struct TUnref {
    void operator()(void* object) const;
};
struct TFree {
    void operator()(void* memory) const;
};

template <class T>
using TObjectRef = std::unique_ptr<T, TUnref>;
using TCString = std::unique_ptr<char, TFree>;

} // namespace quillet::mime_detail
