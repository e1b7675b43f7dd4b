#pragma once

#include <string_view>

#include "version.hpp"

namespace vantrel::context {

// Who the application is. Fixed at build time; the single-instance guard is keyed by
// `kIdentifier`, so changing it lets two copies run side by side.
inline constexpr std::string_view kProductName = "Vantrel";
inline constexpr std::string_view kVersionText = kAppVersion;
inline constexpr std::string_view kIdentifier = "com.korvath.vantrel";
inline constexpr std::string_view kPackageName = "vantrel";

}  // namespace vantrel::context
