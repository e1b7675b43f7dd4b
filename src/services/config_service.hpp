#pragma once

#include "error.hpp"
#include "models/config.hpp"

namespace vantrel {

// The settings from config.json: created with the defaults when missing, replaced by the
// defaults (after a warning and a backup) when damaged; `Io` when unreadable.
Result<AppConfig> load_config();

// Writes config.json through config.tmp and a rename. Saves never overlap.
Result<void> save_config(const AppConfig& config);

}  // namespace vantrel
