#pragma once

#include <string_view>

#include "error.hpp"

namespace vantrel {

// An address is handed to yt-dlp as one argument of its command line: one that is longer than
// an argument can carry is refused as invalid input, before anything is started or logged,
// rather than failing at the start with the system's "Argument list too long".
Result<void> check_address_length(std::string_view address);

}  // namespace vantrel
