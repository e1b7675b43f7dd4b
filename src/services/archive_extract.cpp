/*
 * Takes named files out of an in-memory zip or tar.xz with libarchive. extract_named_files opens a
 * reader over the bytes and walks the entry headers in order. It skips any entry that is not a
 * plain regular file or whose last path component is not wanted, and reads the rest whole. At the
 * end it reports every wanted name that never appeared. A unique_ptr deleter frees the reader on
 * every return path.
 */
#include "services/archive_extract.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace vantrel {

namespace {

// Frees the reader on every early return, including failures part-way through the entries.
struct ReaderDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};

std::string reader_text(archive* a) {
    const char* text = archive_error_string(a);
    return text != nullptr ? text : "unknown archive error";
}

// Both separators count. For example, "bin\\yt-dlp.exe" gives "yt-dlp.exe", and a path ending in a
// separator gives an empty name.
std::string_view last_component(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reads in 64 KiB chunks until the reader returns 0 for the end of the entry. A negative count is
// a reader error, such as a checksum mismatch, and becomes `Io`.
Result<std::string> read_entry_data(archive* a) {
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
        if (n < 0) {
            return fail(AppError::io(reader_text(a)));
        }
        if (n == 0) {
            return content;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace

Result<std::vector<ExtractedFile>> extract_named_files(std::string_view bytes,
                                                       std::span<const std::string_view> wanted,
                                                       DuplicateEntries duplicates,
                                                       std::string_view open_error_prefix) {
    // A null reader means libarchive could not allocate one.
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    if (!reader) {
        return fail(AppError::internal(fmt::format("{}out of memory", open_error_prefix)));
    }
    archive* a = reader.get();
    // Only the layouts the tool releases ship: anything else is not an archive of ours.
    archive_read_support_format_zip(a);
    archive_read_support_format_tar(a);
    archive_read_support_filter_xz(a);
    if (archive_read_open_memory(a, bytes.data(), bytes.size()) != ARCHIVE_OK) {
        return fail(AppError::internal(fmt::format("{}{}", open_error_prefix, reader_text(a))));
    }

    std::vector<ExtractedFile> found;
    const auto find = [&](std::string_view name) {
        return std::ranges::find(found, name, &ExtractedFile::name);
    };
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(a, &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        // ARCHIVE_WARN and better go on; only lower statuses (failed or fatal) stop the whole
        // extraction.
        if (status < ARCHIVE_WARN) {
            return fail(AppError::internal(fmt::format("Zip öğesi okunamadı: {}", reader_text(a))));
        }
        // The UTF-8 path is preferred, and the raw path is used when no UTF-8 form is available.
        const char* path = archive_entry_pathname_utf8(entry);
        if (path == nullptr) {
            path = archive_entry_pathname(entry);
        }
        // A hard link in a tar carries no data of its own; symbolic links and devices could
        // point the installed tool anywhere.
        if (path == nullptr || archive_entry_filetype(entry) != AE_IFREG ||
            archive_entry_hardlink(entry) != nullptr) {
            continue;
        }
        const std::string_view name = last_component(path);
        if (std::ranges::find(wanted, name) == wanted.end()) {
            continue;
        }
        auto existing = find(name);
        // Under FirstWins, a duplicate's data is never read. Under LastWins it is read, and
        // replaces the earlier content in place, keeping its first-met position.
        if (existing != found.end() && duplicates == DuplicateEntries::FirstWins) {
            continue;
        }
        auto content = read_entry_data(a);
        if (!content) {
            return fail(content.error());
        }
        if (existing != found.end()) {
            existing->content = std::move(*content);
        } else {
            found.push_back({std::string(name), std::move(*content)});
        }
        // Under FirstWins, reading stops once every wanted name is found. LastWins must read to
        // the end, since a later entry could still replace one.
        if (duplicates == DuplicateEntries::FirstWins && found.size() == wanted.size()) {
            break;
        }
    }

    // Missing names are listed in `wanted` order, joined by ", ".
    std::vector<std::string_view> missing;
    for (std::string_view name : wanted) {
        if (find(name) == found.end()) {
            missing.push_back(name);
        }
    }
    if (!missing.empty()) {
        return fail(AppError::internal(
            fmt::format("Arşivde beklenen dosya bulunamadı: {}", fmt::join(missing, ", "))));
    }
    return found;
}

}  // namespace vantrel
