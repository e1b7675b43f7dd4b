#include "platform/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <fmt/format.h>

#include "platform/fd_io.hpp"

namespace vantrel::platform {

namespace fs = std::filesystem;

namespace {

AppError not_regular(const fs::path& path) {
    return AppError::io(fmt::format("{} normal bir dosya değil", path.filename().string()));
}

// Opens without blocking (a named pipe without a writer would block a plain open), then
// checks what was opened, so nothing can be swapped in between a check and the open.
Result<UniqueFd> open_regular(const fs::path& path, int flags) {
    UniqueFd fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644));
    if (!fd.valid()) {
        if (errno == ENXIO) {  // a pipe opened for writing with no reader
            return fail(not_regular(path));
        }
        return fail(AppError::from_errno(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return fail(AppError::from_errno(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return fail(not_regular(path));
    }
    // Regular files never block; the flag is dropped so writes behave as usual.
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        return fail(AppError::from_errno(errno));
    }
    return fd;
}

}  // namespace

Result<std::string> read_regular_file(const fs::path& path, size_t limit) {
    auto fd = open_regular(path, O_RDONLY);
    if (!fd) {
        return fail(fd.error());
    }
    std::string text;
    if (const std::error_code ec = read_all(*fd, text, limit)) {
        if (ec == std::errc::file_too_large) {
            return fail(AppError::io(
                fmt::format("{} çok büyük ({} bayttan fazla)", path.filename().string(), limit)));
        }
        return fail(AppError::from(ec));
    }
    return text;
}

Result<UniqueFd> open_regular_for_append(const fs::path& path) {
    return open_regular(path, O_WRONLY | O_CREAT | O_APPEND);
}

Result<void> write_file_durably(const fs::path& path, std::string_view content) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid()) {
        return fail(AppError::from_errno(errno));
    }
    if (const std::error_code ec = write_all(fd, content)) {
        return fail(AppError::from(ec));
    }
    if (::fsync(fd.get()) != 0) {
        return fail(AppError::from_errno(errno));
    }
    if (::close(fd.release()) != 0) {
        return fail(AppError::from_errno(errno));
    }
    return {};
}

Result<void> rename_durably(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return fail(AppError::from_errno(errno));
    }
    // The rename lives in the folder's own data; a failure to flush it is not a failed rename.
    fs::path folder = to.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        (void)::fsync(dir.get());
    }
    return {};
}

}  // namespace vantrel::platform
