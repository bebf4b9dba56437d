#include "fhtool/memory_streams.h"

namespace quillet {

TGlobalBlock ohmemstream::TakeBlock()
{
    flush();
    return buffer_.TakeBlock();
}

TGlobalBlock hmemstream::TakeBlock()
{
    flush();
    return buffer_.TakeBlock();
}

int64_t memobuf::Attach(const Field4* field)
{
    if (field)
        field_ = *field;
    SetStretch(nullptr, 0, 0);
    ready_ = false;
    if (!field_ || !field_->IsValid())
        return 0;
    try {
        const std::optional<TMemoLocation> memo = field_->MemoLocation();
        if (!memo)
            return 0;
        if (!memoFile_.IsOpen() || memoFile_.GetPath() != memo->file)
            memoFile_ = TFile(memo->file, TFile::Mode::Read);
        SetStretch(&memoFile_, memo->offset, memo->length);
        ready_ = true;
        return static_cast<int64_t>(memo->offset);
    } catch (const TDbKitError& error) {
        return error.Code();
    } catch (const TFileError&) {
        return kit::kOpen;
    }
}

int64_t imemostream::Attach(const Field4* field)
{
    clear();
    return memostreambase::Attach(field);
}

} // namespace quillet
