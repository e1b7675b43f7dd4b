#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "error.hpp"

// The file handling shared by the settings and history stores.
namespace vantrel::json_file {

// `name` in the data folder, after creating the data folder and its subfolders.
Result<std::filesystem::path> data_file(std::string_view name);

// The whole file as text: `Io` when it cannot be read or is not valid UTF-8.
Result<std::string> read_utf8(const std::filesystem::path& path);

// Writes `content` to the same stem with the extension "tmp" beside `target`, then renames it
// over `target`. On failure `target` keeps its previous content.
Result<void> replace(const std::filesystem::path& target, std::string_view content);

// Logs "Bozuk <name> tespit edildi (<reader_error>), yedekleniyor..." under `category`, then
// copies the file aside as "<stem>.corrupt-%Y%m%d-%H%M%S.json"; a failed copy is ignored.
void set_aside_damaged(const std::filesystem::path& file, std::string_view category,
                       std::string_view reader_error);

}  // namespace vantrel::json_file
