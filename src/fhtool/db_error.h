#pragma once

#include "dbkit/kit_error.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

class TDbContext;

/// The hook for every error that the kit reports: stores the code in the context and raises it as a TDbKitError
/// whose text is "Error <code>(<location>)" and the description lines. Code and location 0 raise nothing.
void ReportDbKitError(TDbContext* context, int code, int32_t location, const char* text1, const char* text2 = nullptr,
                      const char* text3 = nullptr);

/// An error of the program's own table maintenance, which can show itself.
class TError {
public:
    static constexpr std::string_view kSourceFile = "fhtool/datadic.cpp";

    TError(std::string message = "Unknown Error", int kind = -1, std::string file = std::string(kSourceFile),
           int32_t line = 0);
    virtual ~TError() = default;

    virtual void Set(std::string message, int kind, std::string file, int32_t line);
    /// A message box with the message, the file and the line.
    virtual void Show() const;

    int Kind() const { return kind_; }
    const std::string& Message() const { return message_; }
    std::string Text() const;
    std::string Caption() const;

private:
    int kind_;
    std::string message_;
    int32_t line_;
    std::string file_;
};

} // namespace quillet
