#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "error.hpp"

// The settings and history files: read with a size bound, replaced atomically (written aside,
// flushed, renamed over the old one), and a damaged one copied aside before defaults take its
// place. The content is the caller's: the stores read and write the JSON themselves.
namespace vantrel::data_file {

// `name` in the data folder, after creating the data folder and its subfolders.
Result<std::filesystem::path> path_of(std::string_view name);

// Far above the largest real settings or history file (200 entries), far below what would
// strain memory.
inline constexpr size_t kMaxDataFileBytes = size_t{64} << 20;

// The whole file: `Io` when it cannot be read, is not a regular file or is larger than
// kMaxDataFileBytes. Whether the bytes are valid UTF-8 is the caller's check: bytes that are
// not count as damage, like any other.
Result<std::string> read(const std::filesystem::path& path);

// The reader error for bytes that are not valid UTF-8.
inline constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";

// Writes `content` to the same stem with the extension "tmp" beside `target`, flushes it,
// renames it over `target` and flushes the folder, so a crash never leaves an empty file. On
// failure `target` keeps its previous content.
Result<void> replace(const std::filesystem::path& target, std::string_view content);

// Logs "Bozuk <name> tespit edildi (<reader_error>), yedekleniyor..." under `category`, then
// writes the damaged file's `bytes` aside as "<stem>.corrupt-%Y%m%d-%H%M%S.json". False, with
// the reason logged, when the copy could not be made: the damaged file must then stay as it is,
// since it is the only place the user's bytes are kept.
bool set_aside_damaged(const std::filesystem::path& file, std::string_view bytes,
                       std::string_view category, std::string_view reader_error);

}  // namespace vantrel::data_file
