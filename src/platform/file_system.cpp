#include "platform/file_system.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/errno_code.hpp"

namespace vantrel::platform {

namespace fs = std::filesystem;

namespace {

std::expected<UniqueFd, std::error_code> opened(int fd) {
    if (fd < 0) {
        return std::unexpected(errno_code());
    }
    return UniqueFd(fd);
}

std::error_code checked(int result) {
    return result == 0 ? std::error_code() : errno_code();
}

}  // namespace

std::expected<UniqueFd, std::error_code> open_for_reading(const fs::path& path) {
    return opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

std::expected<UniqueFd, std::error_code> open_regular(const fs::path& path, int flags) {
    // Opened without blocking (a named pipe without a writer, or without a reader, would block
    // a plain open), then what was opened is checked, so nothing can be swapped in between a
    // check and the open.
    auto fd = opened(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644));
    if (!fd) {
        return fd;
    }
    struct stat info {};
    if (::fstat(fd->get(), &info) != 0) {
        return std::unexpected(errno_code());
    }
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(errno_code(ENXIO));
    }
    // Regular files never block; the flag is dropped so reads and writes behave as usual.
    if (::fcntl(fd->get(), F_SETFL, ::fcntl(fd->get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        return std::unexpected(errno_code());
    }
    return fd;
}

std::expected<UniqueFd, std::error_code> create_or_truncate(const fs::path& path) {
    // Emptied only once it is known to be a regular file.
    auto fd = open_regular(path, O_WRONLY | O_CREAT);
    if (fd && ::ftruncate(fd->get(), 0) != 0) {
        return std::unexpected(errno_code());
    }
    return fd;
}

std::expected<UniqueFile, std::error_code> create_unique_file(const fs::path& folder,
                                                              std::string_view prefix) {
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
    auto fd = opened(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd) {
        return std::unexpected(fd.error());
    }
    return UniqueFile{std::move(*fd), fs::path(std::move(pattern))};
}

bool is_unique_suffix(std::string_view suffix) {
    return suffix.size() == 6 && std::ranges::all_of(suffix, [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

std::expected<mode_t, std::error_code> file_mode(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::unexpected(errno_code());
    }
    return info.st_mode & 07777;
}

std::error_code set_mode(const UniqueFd& fd, mode_t mode) {
    return checked(::fchmod(fd.get(), mode));
}

std::error_code sync(const UniqueFd& fd) {
    return checked(::fsync(fd.get()));
}

std::error_code sync_folder(const fs::path& folder) {
    auto dir =
        opened(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        return dir.error();
    }
    return sync(*dir);
}

std::error_code close_file(UniqueFd fd) {
    // Not retried after EINTR: on Linux the descriptor is gone either way.
    return checked(::close(fd.release()));
}

std::error_code rename_file(const fs::path& from, const fs::path& to) {
    return checked(::rename(from.c_str(), to.c_str()));
}

std::error_code rename_new_name(const fs::path& from, const fs::path& to) {
    return checked(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
}

std::error_code remove_file(const fs::path& path) {
    return checked(::unlink(path.c_str()));
}

std::error_code check_runnable(const fs::path& path) {
    return checked(::access(path.c_str(), X_OK));
}

std::expected<UniqueFd, std::error_code> open_lock_file(const fs::path& path) {
    return opened(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
}

std::error_code try_lock_exclusively(const UniqueFd& fd) {
    return checked(::flock(fd.get(), LOCK_EX | LOCK_NB));
}

}  // namespace vantrel::platform
