#pragma once

#include <filesystem>
#include <span>

#include "error.hpp"
#include "services/archive_extract.hpp"

namespace vantrel {

// Puts each file into `folder` under its name with its run bit set, replacing what is there,
// all or nothing: every file is first written completely under a temporary name in `folder`,
// each old file (a symbolic link as the link) is kept under a second name, and only then are the
// new files renamed into place, each flushed to the disk before its rename and the folder after it.
// When a write or a rename fails, the files already renamed are put back (or removed, where there
// was none), every temporary file goes, and every old file stays as it was, so a pair such as
// ffmpeg and ffprobe is never left from two releases.
Result<void> install_executables(const std::filesystem::path& folder,
                                 std::span<const ExtractedFile> files);

// Removes what an installation into `folder` leaves there when the program ends in the middle
// of one (a crash, a kill): new files not yet in place (".<name>.part-XXXXXX") and second
// names of old ones (".<name>.old-XXXXXX"). Folders and other names stay. Only for the one
// running instance, at start, before any installation can begin.
void remove_install_leftovers(const std::filesystem::path& folder);

}  // namespace vantrel
