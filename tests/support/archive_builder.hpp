#pragma once

#include <string>
#include <vector>

namespace vantrel::testing {

struct ArchiveEntry {
    enum class Type { File, Folder, Symlink };
    std::string path;
    std::string content;  // a file's bytes, or a link's target
    Type type = Type::File;
};

enum class ArchiveFormat { Zip, TarXz };

// Builds an archive in memory with libarchive's writer, entries in the given order.
std::string build_archive(ArchiveFormat format, const std::vector<ArchiveEntry>& entries);

}  // namespace vantrel::testing
