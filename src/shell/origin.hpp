#pragma once

#include <string_view>

namespace vantrel::shell {

// The page is served on a scheme of its own; its documents have this one origin.
inline constexpr std::string_view kAssetScheme = "vantrel";
inline constexpr std::string_view kAppOrigin = "vantrel://localhost";

// True for an address on the application's own origin.
bool is_app_uri(std::string_view uri);

}  // namespace vantrel::shell
