/*
 * Builds a zip or xz-compressed tar archive in memory with libarchive's writer. Headers and data
 * go into one preallocated buffer whose used byte count libarchive keeps in `used`, and the buffer
 * is cut to that count once the archive is closed. Any libarchive failure throws
 * std::runtime_error with the library's message.
 */
#include "support/archive_builder.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace vantrel::testing {

std::string build_archive(ArchiveFormat format, const std::vector<ArchiveEntry>& entries) {
    std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
    archive* a = writer.get();
    if (format == ArchiveFormat::Zip) {
        archive_write_set_format_zip(a);
    } else {
        // Every format other than Zip is written as a pax tar compressed with xz.
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_xz(a);
    }
    // Generous: an xz stream of a few small files stays far below this.
    std::string buffer(4 << 20, '\0');
    size_t used = 0;
    if (archive_write_open_memory(a, buffer.data(), buffer.size(), &used) != ARCHIVE_OK) {
        throw std::runtime_error(archive_error_string(a));
    }
    for (const ArchiveEntry& e : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                       archive_entry_free);
        archive_entry_set_pathname(entry.get(), e.path.c_str());
        switch (e.type) {
            case ArchiveEntry::Type::File:
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_perm(entry.get(), 0755);
                // A file's size goes in its header before its data, so the header must announce
                // exactly the bytes written below.
                archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.content.size()));
                break;
            case ArchiveEntry::Type::Folder:
                archive_entry_set_filetype(entry.get(), AE_IFDIR);
                archive_entry_set_perm(entry.get(), 0755);
                break;
            case ArchiveEntry::Type::Symlink:
                archive_entry_set_filetype(entry.get(), AE_IFLNK);
                archive_entry_set_perm(entry.get(), 0777);
                archive_entry_set_symlink(entry.get(), e.content.c_str());
                break;
        }
        if (archive_write_header(a, entry.get()) != ARCHIVE_OK) {
            throw std::runtime_error(archive_error_string(a));
        }
        // Only files carry data; an empty file needs no write, and archive_write_data gives a
        // negative count on failure.
        if (e.type == ArchiveEntry::Type::File && !e.content.empty() &&
            archive_write_data(a, e.content.data(), e.content.size()) < 0) {
            throw std::runtime_error(archive_error_string(a));
        }
    }
    // Closing flushes the compressor and the archive's trailer, so `used` is final only after
    // this.
    if (archive_write_close(a) != ARCHIVE_OK) {
        throw std::runtime_error(archive_error_string(a));
    }
    buffer.resize(used);
    return buffer;
}

}  // namespace vantrel::testing
