#pragma once

// One thin wrapper per file system call that the core makes outside the standard library, so
// that only this folder talks to the OS. Each gives the system's error code and nothing else:
// the caller words the message. Descriptors are opened close-on-exec, so no child inherits them.
// Whole reads and writes on a descriptor are in fd_io.hpp; replacing a file durably is in
// staged_file.hpp.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/unique_fd.hpp"

namespace vantrel::platform {

// `path` opened for reading.
std::expected<UniqueFd, std::error_code> open_for_reading(const std::filesystem::path& path);

// `path` opened with `flags` (O_RDONLY, O_WRONLY, O_CREAT, O_APPEND ...; created with mode 0644
// less the umask) when it is a regular file, links followed. Opening never blocks: anything
// else there (a named pipe, a device, a socket) is refused with ENXIO, which is also what
// opening a pipe without a reader for writing gives, and is left untouched.
std::expected<UniqueFd, std::error_code> open_regular(const std::filesystem::path& path, int flags);

// open_regular() for writing, created when missing, emptied when present.
std::expected<UniqueFd, std::error_code> create_or_truncate(const std::filesystem::path& path);

struct UniqueFile {
    UniqueFd fd;
    std::filesystem::path path;
};

// A new empty file in `folder` named `prefix` and six letters or digits that no file there has
// yet (mkostemp), opened for writing with mode 0600.
std::expected<UniqueFile, std::error_code> create_unique_file(const std::filesystem::path& folder,
                                                              std::string_view prefix);

// Whether `suffix` is what create_unique_file() puts after its prefix: six ASCII letters or
// digits. Sweeps of leftover temporary files use it to know their own names.
bool is_unique_suffix(std::string_view suffix);

// The permission bits (07777) of the file `path` names, links followed.
std::expected<mode_t, std::error_code> file_mode(const std::filesystem::path& path);

// fchmod: gives the open file the permission bits `mode`.
std::error_code set_mode(const UniqueFd& fd, mode_t mode);

// fsync: the file's data and size reach the disk.
std::error_code sync(const UniqueFd& fd);

// Flushes the folder itself, so that a name just made or changed in it survives a crash.
std::error_code sync_folder(const std::filesystem::path& folder);

// Closes the descriptor and reports what close says (a delayed write error shows here).
std::error_code close_file(UniqueFd fd);

// rename: `from` takes the place of `to` in one step.
std::error_code rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

// renameat2 with RENAME_NOREPLACE: `from` takes the name `to` only while no entry has it (the
// check and the rename are one step); otherwise EEXIST and nothing changes.
std::error_code rename_new_name(const std::filesystem::path& from, const std::filesystem::path& to);

// unlink: removes the name `path`, never a folder (unlike std::filesystem::remove).
std::error_code remove_file(const std::filesystem::path& path);

// access(X_OK): whether this process may run the file `path` names.
std::error_code check_runnable(const std::filesystem::path& path);

// `path` opened for reading and writing, created with mode 0600 when missing: a lock file.
std::expected<UniqueFd, std::error_code> open_lock_file(const std::filesystem::path& path);

// flock(LOCK_EX | LOCK_NB): the lock on the open file, held until every copy of the descriptor
// is closed; errc::operation_would_block when another open file holds it.
std::error_code try_lock_exclusively(const UniqueFd& fd);

}  // namespace vantrel::platform
