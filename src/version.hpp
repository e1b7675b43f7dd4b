/*
 * The program's own release number, written as MAJOR.MINOR.PATCH decimals.
 */
#pragma once

#include <string_view>

namespace vantrel {

inline constexpr std::string_view kAppVersion = "3.6.0";

}  // namespace vantrel
