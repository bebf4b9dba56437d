#pragma once

#include <stdexcept>
#include <string_view>

/// Marks an entry that a module offers to `TModule::Entry`.
#define QUILLET_MODULE_ENTRY extern "C" [[gnu::visibility("default")]]

namespace quillet {

class TModuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A module of the program, loaded at run time. Its code stays loaded, so what it made may outlive this object.
class TModule {
public:
    /// Loads "name.so" from the module directory, or throws `TModuleError`.
    explicit TModule(std::string_view name);

    /// The exported function of that name; throws `TModuleError` when there is none.
    template <class Function>
    Function* Entry(const char* name) const
    {
        return reinterpret_cast<Function*>(Find(name));
    }

private:
    void* Find(const char* name) const;

    void* handle_;
};

} // namespace quillet
