/*
 * Finds the memo of a field once and reads it in place, telling readers at which file and offset
 * the bytes lie when bodies are deferred.
 */
#include "store/mess_streams.h"

namespace quillet {

mpbase::mpbase(const Field4& field) : location_(field.MemoLocation())
{
    // The memo is located once.
    if (location_ && location_->length > 0)
        memo_.Attach(field, *location_);
}

impstream::impstream(const Field4& field, bool loadAtOnce)
    : mpbase(field), ipstream(memo_, location_ ? location_->length : 0), loadAtOnce_(loadAtOnce)
{
}

Path impstream::GetFile() const
{
    return loadAtOnce_ || !location_ ? Path() : location_->file;
}

int64_t impstream::GetFileOffset() const
{
    if (loadAtOnce_ || !location_)
        return -1;
    // A memo at 4096, read up to 100, gives 4196.
    return static_cast<int64_t>(location_->offset + Position());
}

} // namespace quillet
