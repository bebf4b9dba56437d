#pragma once

#include "platform/module.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

/// The name of the standard dictionary that the editor passes for a Dictionary setting: without the blanks at its
/// ends, and "american.vtd" when nothing is left.
std::string EditorDictionaryName(std::string_view setting);

/// The spell checker module and its fifteen entries, loaded on the first check and kept until the program ends.
class TVTSpellModule {
public:
    using Handle = int;
    using EventFunction = int (*)(int, int, int, int);

    /// True when the module is loaded and every entry is bound.
    bool Load();

    Handle (*VSInit)() = nullptr;
    void (*VSShutdown)(Handle) = nullptr;
    int (*VSCheckText)(Handle, const char*) = nullptr;
    int (*VSCheckTextBuffer)(Handle, const char*, size_t) = nullptr;
    void (*VSSetEventFunction)(Handle, EventFunction, int) = nullptr;
    int (*VSOpenCustom)(Handle, const char*, int) = nullptr;
    int (*VSOpenStandard)(Handle, const char*, int) = nullptr;
    int64_t (*VSGetWordOffset)(Handle) = nullptr;
    const char* (*VSGetMisspelledWord)(Handle) = nullptr;
    const char* (*VSGetCurrentLine)(Handle) = nullptr;
    void (*VSEnableSpellOptions)(Handle, int) = nullptr;
    void (*VSEnableEventOptions)(Handle, int) = nullptr;
    int (*VSGetReplaceOccurred)(Handle) = nullptr;
    const char* (*VSGetReplacementWord)(Handle) = nullptr;
    void (*VSReplaceLastWord)(Handle) = nullptr;

private:
    void Bind(const TModule& module);

    std::optional<TModule> module_;
};

/// The program's one spell module.
TVTSpellModule& GetSpellModule();

} // namespace quillet

/// The checker's event function: (ignored, ignored, default answer, event) gives the answer.
extern "C" int CALLBACKVTSPELL(int, int, int defaultAnswer, int event);
