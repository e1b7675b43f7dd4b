#pragma once

// How the page shows a length of time: a video's duration, a past broadcast's or a clip's.

#include <cstdint>
#include <string>

namespace vantrel {

// A length of time as the page shows it: "mm:ss" below an hour, "hh:mm:ss" from an hour on
// (hours uncapped).
std::string format_seconds(uint64_t seconds);

}  // namespace vantrel
