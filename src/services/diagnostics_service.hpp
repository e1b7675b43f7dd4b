#pragma once

#include <string>

#include "error.hpp"

namespace vantrel {

// Opens the data folder's `logs` subfolder (created when missing) in the file manager.
Result<void> open_log_folder();

// The plain-text report the page copies: version, system, tool presence, log folder and the
// last 30 log lines, between rules of 41 "=", with no line feed at the end.
Result<std::string> generate_diagnostics_report();

}  // namespace vantrel
