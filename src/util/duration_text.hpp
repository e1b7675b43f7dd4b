#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

// A length of time as the page shows it: "mm:ss" below an hour, "hh:mm:ss" from an hour on
// (hours uncapped).
std::string format_seconds(uint64_t seconds);

}  // namespace vantrel
