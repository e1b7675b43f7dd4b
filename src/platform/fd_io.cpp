/*
 * Wraps read, pread and write in loops that retry on EINTR and turn a -1 return into the errno as
 * a generic error code. read_chunks drives read_some with a 64 KiB stack buffer until a read
 * returns 0, and read_all builds on it with a byte limit.
 */
#include "platform/fd_io.hpp"

#include <unistd.h>

#include <array>

#include "platform/errno_code.hpp"

namespace vantrel::platform {

// A short write advances the view and writes the rest. A write of 0 bytes becomes EIO, so the loop
// cannot spin.
std::error_code write_all(const UniqueFd& fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd.get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return errno_code(n < 0 ? errno : EIO);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

// A short count is returned as it is. EAGAIN comes back as an error, which run_and_collect tells
// apart from end of file.
std::expected<size_t, std::error_code> read_some(const UniqueFd& fd, std::span<char> buffer) {
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n >= 0) {
            return static_cast<size_t>(n);
        }
        if (errno != EINTR) {
            return std::unexpected(errno_code());
        }
    }
}

std::expected<size_t, std::error_code> read_at(const UniqueFd& fd, std::span<std::byte> buffer,
                                               off_t offset) {
    for (;;) {
        const ssize_t n = ::pread(fd.get(), buffer.data(), buffer.size(), offset);
        if (n >= 0) {
            return static_cast<size_t>(n);
        }
        if (errno != EINTR) {
            return std::unexpected(errno_code());
        }
    }
}

// Stops at the first read of 0 bytes; an error from the sink is returned unchanged.
std::error_code read_chunks(const UniqueFd& fd, const ChunkSink& on_chunk) {
    std::array<char, 65536> buffer;
    for (;;) {
        auto n = read_some(fd, buffer);
        if (!n) {
            return n.error();
        }
        if (*n == 0) {
            return {};
        }
        if (const std::error_code ec = on_chunk(std::string_view(buffer.data(), *n))) {
            return ec;
        }
    }
}

// The limit counts only this call's bytes, not what `out` already held. It is checked before
// appending: with a limit of 100, 90 taken and a chunk of 20, the result is file_too_large and
// `out` keeps the 90.
std::error_code read_all(const UniqueFd& fd, std::string& out, size_t limit) {
    size_t taken = 0;
    return read_chunks(fd, [&](std::string_view chunk) -> std::error_code {
        if (taken + chunk.size() > limit) {
            return std::make_error_code(std::errc::file_too_large);
        }
        out.append(chunk);
        taken += chunk.size();
        return {};
    });
}

}  // namespace vantrel::platform
