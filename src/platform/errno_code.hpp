#pragma once

#include <cerrno>
#include <system_error>

namespace vantrel::platform {

// errno as an error code of the generic category, whose message is the system's text.
inline std::error_code errno_code(int err = errno) {
    return {err, std::generic_category()};
}

}  // namespace vantrel::platform
