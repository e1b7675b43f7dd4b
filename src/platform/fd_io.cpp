#include "platform/fd_io.hpp"

#include <unistd.h>

#include <cerrno>

namespace vantrel::platform {

namespace {

std::error_code system_error_code(int err) {
    return {err, std::generic_category()};
}

}  // namespace

std::error_code write_all(const UniqueFd& fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return system_error_code(n < 0 ? errno : EIO);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

std::error_code read_all(const UniqueFd& fd, std::string& out, size_t limit) {
    size_t taken = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return system_error_code(errno);
        }
        if (n == 0) {
            return {};
        }
        if (taken + static_cast<size_t>(n) > limit) {
            return std::make_error_code(std::errc::file_too_large);
        }
        out.append(buffer, static_cast<size_t>(n));
        taken += static_cast<size_t>(n);
    }
}

}  // namespace vantrel::platform
