/*
 * Provides the file steps behind the JSON data stores. data_file resolves a name inside the data
 * folder after the folders exist, and read_utf8 reads a whole file and rejects text that is not
 * UTF-8. replace writes through a temporary file and a rename, and set_aside_damaged logs a
 * damaged file and copies it aside under a timestamped name. The functions share no state; each
 * works only on the path it is given.
 */
#include "services/json_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "services/logger_service.hpp"
#include "services/paths.hpp"
#include "util/local_time.hpp"
#include "util/utf8.hpp"

namespace vantrel::json_file {

namespace fs = std::filesystem;

Result<fs::path> data_file(std::string_view name) {
    if (auto dirs = ensure_dirs(); !dirs) {
        return fail(dirs.error());
    }
    auto base = get_app_data_dir();
    if (!base) {
        return fail(base.error());
    }
    return *base / name;
}

Result<std::string> read_utf8(const fs::path& path) {
    // O_CLOEXEC keeps the descriptor out of any child process started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fail(AppError::from_errno(errno));
    }
    std::string text;
    // Reads in 64 KiB pieces and appends each until read returns 0 at end of file.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) {
                continue;
            }
            // errno is saved first, since close may overwrite it.
            const int err = errno;
            ::close(fd);
            return fail(AppError::from_errno(err));
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!is_valid_utf8(text)) {
        return fail(AppError::io("stream did not contain valid UTF-8"));
    }
    return text;
}

Result<void> replace(const fs::path& target, std::string_view content) {
    fs::path temporary = target;
    // For example, history.json gets history.tmp beside it, in the same folder, so the rename
    // stays on one file system.
    temporary.replace_extension("tmp");
    // O_TRUNC discards whatever an earlier interrupted write left in the temporary file.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return fail(AppError::from_errno(errno));
    }
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes while data remains is reported as EIO, so the loop cannot spin
        // forever.
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            return fail(AppError::from_errno(err));
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    // close can report a delayed write error, so it is checked before the rename makes the content
    // live.
    if (::close(fd) != 0) {
        return fail(AppError::from_errno(errno));
    }
    std::error_code ec;
    // On POSIX the rename replaces the target in one step, so readers see either the old or the
    // new content.
    fs::rename(temporary, target, ec);
    if (ec) {
        return fail(AppError::from(ec));
    }
    return {};
}

void set_aside_damaged(const fs::path& file, std::string_view category,
                       std::string_view reader_error) {
    log("warn", category,
        fmt::format("Bozuk {} tespit edildi ({}), yedekleniyor...", file.filename().string(),
                    reader_error));
    // For example, history.json is copied to history.corrupt-<local time>.json in the same folder.
    const fs::path backup =
        file.parent_path() /
        fmt::format("{}.corrupt-{}.json", file.stem().string(), local_time_text("%Y%m%d-%H%M%S"));
    std::error_code ec;
    // overwrite_existing means a second damaged file within the same second replaces the earlier
    // copy. The error_code form keeps a failed copy from throwing.
    fs::copy_file(file, backup, fs::copy_options::overwrite_existing, ec);
}

}  // namespace vantrel::json_file
