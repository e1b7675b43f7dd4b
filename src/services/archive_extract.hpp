#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"

namespace vantrel {

// One file taken out of an archive, named by the last component of its entry's path.
struct ExtractedFile {
    std::string name;
    std::string content;
};

enum class DuplicateEntries {
    FirstWins,  // the first entry of a wanted name is taken; later ones are ignored
    LastWins,   // a later entry of the same name replaces an earlier one
};

// Reads a zip or tar.xz archive held in memory and returns the regular-file entries whose last
// path component ("/" or "\" separated) is one of `wanted`, in the order first met. Links,
// folders and device entries are never taken, whatever their name. The archive is read whole
// before anything is returned, so a damaged entry anywhere fails the lot.
// Errors: `Internal` with `open_error_prefix` + the reader's text when the archive cannot be
// opened, `Internal` "Zip öğesi okunamadı: " + text for an unreadable entry header, `Io` with
// the reader's text when an entry's data cannot be read (a checksum mismatch included), and
// `Internal` naming what is missing when a wanted name has no entry.
Result<std::vector<ExtractedFile>> extract_named_files(std::string_view archive,
                                                       std::span<const std::string_view> wanted,
                                                       DuplicateEntries duplicates,
                                                       std::string_view open_error_prefix);

}  // namespace vantrel
