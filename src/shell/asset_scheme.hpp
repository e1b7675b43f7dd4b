#pragma once

#include <webkit2/webkit2.h>

#include "context/assets.hpp"

namespace vantrel::shell {

// Serves the embedded page on the application's own scheme, marked secure and CORS-enabled
// so that module scripts, dynamic imports and workers run. `assets` must outlive `web`.
void register_asset_scheme(WebKitWebContext* web, const context::AssetTable& assets);

}  // namespace vantrel::shell
