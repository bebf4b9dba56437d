/*
 * Sets GMime up once per process, even with several threads calling, and releases what the owning
 * handles hold.
 */
#include "mime/gmime_library.h"

#include <gmime/gmime.h>

#include <mutex>

namespace quillet::mime_detail {

void EnsureLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

} // namespace quillet::mime_detail

#include "mime/gmime_handle.h"

namespace quillet::mime_detail {

void TUnref::operator()(void* object) const
{
    // Unlike g_free, g_object_unref does not accept null.
    if (object)
        g_object_unref(object);
}

void TFree::operator()(void* memory) const
{
    g_free(memory);
}

} // namespace quillet::mime_detail
