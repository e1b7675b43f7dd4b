#pragma once

// Whole reads and writes on a descriptor, resumed after a signal interrupts them and after a
// short count. Errors are the system's codes; each caller words its own message.

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/unique_fd.hpp"

namespace vantrel::platform {

// Writes all of `bytes`: the error of the write that failed, EIO for one that wrote nothing.
std::error_code write_all(const UniqueFd& fd, std::string_view bytes);

// Appends what is left to read from `fd` up to its end to `out`. More than `limit` bytes is
// errc::file_too_large.
std::error_code read_all(const UniqueFd& fd, std::string& out, size_t limit);

}  // namespace vantrel::platform
