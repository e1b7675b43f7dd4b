#pragma once

#include <filesystem>
#include <span>

#include "error.hpp"
#include "services/archive_extract.hpp"

namespace vantrel {

// Puts each file into `folder` under its name with its run bit set, replacing what is there.
// Every file is first written completely under a temporary name in `folder` and only then
// renamed over the old one, so a failed or partial write never destroys a working tool: on a
// write failure all temporary files are removed and every old file stays as it was.
Result<void> install_executables(const std::filesystem::path& folder,
                                 std::span<const ExtractedFile> files);

}  // namespace vantrel
