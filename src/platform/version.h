/*
 * Offers the program's name as a constant and its version through a function, so that users of the
 * header need no version macro.
 */
#pragma once

#include <string_view>

namespace quillet {

constexpr std::string_view kProgramName = "Quillet";

/// "major.minor.patch"
std::string_view GetProgramVersion();

} // namespace quillet
