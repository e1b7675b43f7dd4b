#include "platform/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "platform/fd_io.hpp"
#include "platform/staged_file.hpp"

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
    // A staged file under its own fixed name, never renamed: written, flushed and closed.
    auto file = StagedFile::create(path.parent_path(), {.name = path.filename().string(),
                                                        .naming = StagingOptions::Naming::Fixed,
                                                        .mode = std::nullopt});
    if (!file) {
        return fail(AppError::from(file.error()));
    }
    std::error_code ec = file->write(content);
    if (!ec) {
        ec = file->finish();
    }
    if (ec) {
        return fail(AppError::from(ec));
    }
    return {};
}

Result<void> replace_file_durably(const fs::path& path, std::string_view content) {
    fs::path staged = path.filename();
    staged.replace_extension("tmp");
    if (const std::error_code ec = replace_durably(path, content,
                                                   {.name = staged.string(),
                                                    .naming = StagingOptions::Naming::Fixed,
                                                    .mode = std::nullopt})) {
        return fail(AppError::from(ec));
    }
    return {};
}

}  // namespace vantrel::platform
