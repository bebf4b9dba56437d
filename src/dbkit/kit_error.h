#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quillet {

/// Results and error codes of the database kit. Statuses are positive, errors negative.
namespace kit {
constexpr int kSuccess = 0;
constexpr int kAfter = 2; ///< a seek stopped on the next key
constexpr int kEof = 3;
constexpr int kBof = 4;
constexpr int kEntry = 5;   ///< no record of that number
constexpr int kUnique = 20; ///< a duplicate key was refused

constexpr int kCreate = -10;
constexpr int kOpen = -60;
constexpr int kRead = -70;
constexpr int kWrite = -80;
constexpr int kDataCorrupt = -90;
constexpr int kFieldName = -210;
constexpr int kIndexCorrupt = -300;
constexpr int kTagName = -330;
constexpr int kDuplicate = -340;
constexpr int kExpression = -400;
constexpr int kMemoCorrupt = -500;
constexpr int kNoRecord = -910;
constexpr int kMemoWrite = -1410;
} // namespace kit

/// The one error that the kit raises. Its text says what failed and where, fit to show.
class TDbKitError : public std::runtime_error {
public:
    TDbKitError(int code, std::string_view text);

    int Code() const { return code_; }

private:
    int code_;
};

[[noreturn]] void ThrowKitError(int code, std::string_view what, std::string_view where);

} // namespace quillet
