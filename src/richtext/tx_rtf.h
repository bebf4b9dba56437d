#pragma once

#include "platform/module.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

/// The RTF filter module and its two entries, loaded on first use and kept until the program ends.
class TTX_RTF {
public:
    using TImport = int(const char* rtf, size_t length, std::string* document);
    using TExport = int(const char* document, size_t length, std::string* rtf);

    explicit TTX_RTF(std::string moduleName = "rtf") : moduleName_(std::move(moduleName)) {}

    /// True when the module and both entries are there. A module without them is not kept, and the next call tries
    /// again.
    bool Load();
    /// The document as RTF; nothing without the filter or when it refuses the document.
    std::optional<std::string> Export(std::string_view document);
    /// The native document of RTF text, accepted by the document check; empty without the filter or when the text
    /// yields nothing.
    std::string Import(std::string_view rtf);

private:
    std::string moduleName_;
    std::mutex mutex_;
    std::unique_ptr<TModule> module_;
    TImport* import_ = nullptr;
    TExport* export_ = nullptr;
};

/// The program's one filter.
TTX_RTF& RtfFilter();

} // namespace quillet
