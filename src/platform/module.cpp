#include "platform/module.h"

#include "platform/locations.h"
#include "platform/text.h"

#include <dlfcn.h>

namespace quillet {
namespace {

void* OrThrow(void* found)
{
    if (found)
        return found;
    const char* reason = dlerror();
    throw TModuleError(reason ? reason : "The module is not usable");
}

} // namespace

TModule::TModule(std::string_view name)
    : handle_(OrThrow(dlopen((GetModuleDirectory() / Concat(name, ".so")).c_str(), RTLD_NOW | RTLD_LOCAL)))
{
}

void* TModule::Find(const char* name) const
{
    return OrThrow(dlsym(handle_, name));
}

} // namespace quillet
