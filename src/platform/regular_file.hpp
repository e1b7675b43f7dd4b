#pragma once

// Reading, appending to and durably replacing the program's own data files (settings, history,
// log). Something other than a regular file where one of them should be (a named pipe, a
// device, a folder) would block start-up or every log line, or read without end: these
// functions refuse it with an Io error instead, and never block on opening.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "error.hpp"
#include "platform/unique_fd.hpp"

namespace vantrel::platform {

// The whole content of the regular file `path`, at most `limit` bytes: a larger file, or
// anything that is not a regular file, is an Io error that names the file.
Result<std::string> read_regular_file(const std::filesystem::path& path, size_t limit);

// `path` opened for appending (created with mode 0644 when missing); an Io error when it
// exists and is not a regular file.
Result<UniqueFd> open_regular_for_append(const std::filesystem::path& path);

// Writes `content` into a new file `path` (replacing an old one) and flushes it to the disk.
Result<void> write_file_durably(const std::filesystem::path& path, std::string_view content);

// Replaces `path` with `content` durably (staged_file.hpp), staged as "<stem>.tmp" beside it.
// On failure `path` keeps its previous content, and the ".tmp" file, when it could be written,
// keeps the new one.
Result<void> replace_file_durably(const std::filesystem::path& path, std::string_view content);

}  // namespace vantrel::platform
