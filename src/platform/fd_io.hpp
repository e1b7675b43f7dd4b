#pragma once

// Reads and writes on a descriptor, resumed after a signal interrupts them and (for the whole
// ones) after a short count. This is the one read loop of the program: read a descriptor to its
// end whole (read_all) or piece by piece (read_chunks), or take one read as it comes
// (read_some, read_at). Errors are the system's codes; each caller words its own message.

#include <sys/types.h>

#include <cstddef>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/unique_fd.hpp"

namespace vantrel::platform {

// Writes all of `bytes`: the error of the write that failed, EIO for one that wrote nothing.
std::error_code write_all(const UniqueFd& fd, std::string_view bytes);

// One read into `buffer`: the count read, 0 at the end (or for an empty buffer).
std::expected<size_t, std::error_code> read_some(const UniqueFd& fd, std::span<char> buffer);

// One read into `buffer` from `offset` in the file (pread), leaving the descriptor's position
// as it was: fewer bytes than asked only at the file's end.
std::expected<size_t, std::error_code> read_at(const UniqueFd& fd, std::span<std::byte> buffer,
                                               off_t offset);

// Receives each piece read; an error it gives stops the reading and is returned as its result.
using ChunkSink = std::function<std::error_code(std::string_view chunk)>;

// Reads what is left to read from `fd` up to its end, handing it to `on_chunk` piece by piece.
std::error_code read_chunks(const UniqueFd& fd, const ChunkSink& on_chunk);

// Appends what is left to read from `fd` up to its end to `out`. More than `limit` bytes is
// errc::file_too_large.
std::error_code read_all(const UniqueFd& fd, std::string& out, size_t limit);

}  // namespace vantrel::platform
