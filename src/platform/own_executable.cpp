/*
 * Reads the /proc/self/exe link; a failed read becomes an AppError.
 */
#include "platform/own_executable.hpp"

namespace vantrel::platform {

Result<std::filesystem::path> own_executable_path() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return fail(AppError::from(ec));
    }
    return path;
}

}  // namespace vantrel::platform
