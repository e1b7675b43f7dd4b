/*
 * Opens the program's data files through open_regular, so anything but a regular file is refused
 * without blocking, and turns the system's codes into AppErrors. Reads are capped at a byte limit,
 * appends open with O_APPEND, and writes go through StagedFile under a fixed name: either the file
 * itself, or "<stem>.tmp" renamed over it.
 */
#include "platform/regular_file.hpp"

#include <fcntl.h>

#include <fmt/format.h>

#include "platform/fd_io.hpp"
#include "platform/file_system.hpp"
#include "platform/staged_file.hpp"

namespace vantrel::platform {

namespace fs = std::filesystem;

namespace {

// An Io error whose text names the file by its last component only.
AppError not_regular(const fs::path& path) {
    return AppError::io(fmt::format("{} normal bir dosya değil", path.filename().string()));
}

// ENXIO is how the file calls refuse what is not a regular file (platform/file_system.hpp).
AppError from_open_error(const fs::path& path, std::error_code ec) {
    // Only ENXIO becomes the not-a-regular-file message; every other code keeps the system's
    // meaning.
    return ec == std::errc::no_such_device_or_address ? not_regular(path) : AppError::from(ec);
}

// A file of ours opened with `flags`, never blocking; anything but a regular file is refused.
Result<UniqueFd> open_data_file(const fs::path& path, int flags) {
    auto fd = open_regular(path, flags);
    if (!fd) {
        return fail(from_open_error(path, fd.error()));
    }
    return std::move(*fd);
}

}  // namespace

Result<std::string> read_regular_file(const fs::path& path, size_t limit) {
    auto fd = open_data_file(path, O_RDONLY);
    if (!fd) {
        return fail(fd.error());
    }
    std::string text;
    if (const std::error_code ec = read_all(*fd, text, limit)) {
        // read_all reports a file over `limit` this way; the message then gives the file and the
        // limit.
        if (ec == std::errc::file_too_large) {
            return fail(AppError::io(
                fmt::format("{} çok büyük ({} bayttan fazla)", path.filename().string(), limit)));
        }
        return fail(AppError::from(ec));
    }
    return text;
}

Result<UniqueFd> open_regular_for_append(const fs::path& path) {
    return open_data_file(path, O_WRONLY | O_CREAT | O_APPEND);
}

Result<void> write_file_durably(const fs::path& path, std::string_view content) {
    // A staged file under its own fixed name, never renamed: written, flushed and closed.
    auto file = StagedFile::create(path.parent_path(), {.name = path.filename().string(),
                                                        .naming = StagingOptions::Naming::Fixed,
                                                        .mode = std::nullopt});
    if (!file) {
        return fail(from_open_error(path, file.error()));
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
    // "history.json" gives "history.tmp"; a name without extension, such as "log", gives
    // "log.tmp".
    staged.replace_extension("tmp");
    if (const std::error_code ec = replace_durably(path, content,
                                                   {.name = staged.string(),
                                                    .naming = StagingOptions::Naming::Fixed,
                                                    .mode = std::nullopt})) {
        // Only ENXIO depends on the name given here, and it means the ".tmp" name holds something
        // other than a regular file.
        return fail(from_open_error(staged, ec));
    }
    return {};
}

}  // namespace vantrel::platform
