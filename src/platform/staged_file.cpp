/*
 * Carries out the durable replace. create() opens a fixed or unique name in the folder, write()
 * appends, finish() sets the mode, flushes and closes once, and put_in_place() renames over the
 * target and flushes the folder. The destructor removes a unique-named file never put in place and
 * leaves a fixed-named one. replace_durably() chains create, write and put_in_place.
 */
#include "platform/staged_file.hpp"

#include <utility>

#include "platform/fd_io.hpp"
#include "platform/file_system.hpp"

namespace vantrel::platform {

namespace fs = std::filesystem;

std::expected<StagedFile, std::error_code> StagedFile::create(const fs::path& folder,
                                                              StagingOptions options) {
    if (options.naming == StagingOptions::Naming::Fixed) {
        fs::path path = folder / options.name;
        auto fd = create_or_truncate(path);
        if (!fd) {
            return std::unexpected(fd.error());
        }
        return StagedFile(std::move(*fd), std::move(path), options);
    }
    auto file = create_unique_file(folder, options.name);
    if (!file) {
        return std::unexpected(file.error());
    }
    return StagedFile(std::move(file->fd), std::move(file->path), options);
}

StagedFile::StagedFile(UniqueFd fd, fs::path path, const StagingOptions& options)
    : fd_(std::move(fd)),
      path_(std::move(path)),
      mode_(options.mode),
      remove_unless_placed_(options.naming == StagingOptions::Naming::Unique) {}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      path_(std::exchange(other.path_, {})),
      mode_(other.mode_),
      remove_unless_placed_(other.remove_unless_placed_),
      finished_(other.finished_) {}

StagedFile::~StagedFile() {
    // The descriptor is closed before the name is removed; path_ is empty once placed or moved, so
    // nothing is removed then.
    fd_.reset();
    if (remove_unless_placed_ && !path_.empty()) {
        (void)remove_file(path_);
    }
}

std::error_code StagedFile::write(std::string_view bytes) {
    return write_all(fd_, bytes);
}

std::error_code StagedFile::finish() {
    if (finished_) {
        return *finished_;
    }
    std::error_code ec;
    // The mode is set before the flush, so the change reaches the disk with the data.
    if (mode_) {
        ec = set_mode(fd_, *mode_);
    }
    if (!ec) {
        ec = sync(fd_);
    }
    // The file is closed even after an error, leaving fd_ empty so later writes fail; an earlier
    // error wins over close's.
    const std::error_code closed = close_file(std::move(fd_));
    finished_ = ec ? ec : closed;
    return *finished_;
}

std::error_code StagedFile::put_in_place(const fs::path& target) {
    if (path_.empty()) {
        return std::make_error_code(std::errc::bad_file_descriptor);  // already placed or moved
    }
    if (const std::error_code ec = finish()) {
        return ec;
    }
    // On failure path_ is kept, so the destructor still removes a unique-named file.
    if (const std::error_code ec = rename_file(path_, target)) {
        return ec;
    }
    // Cleared first: the name now belongs to the target and the destructor must not remove it. A
    // folder flush error is ignored.
    path_.clear();
    (void)sync_folder(target.parent_path());
    return {};
}

std::error_code replace_durably(const fs::path& target, std::string_view content,
                                const StagingOptions& options) {
    auto staged = StagedFile::create(target.parent_path(), options);
    if (!staged) {
        return staged.error();
    }
    // On a failed write the object goes out of scope: a unique name is removed, a fixed one stays.
    if (const std::error_code ec = staged->write(content)) {
        return ec;
    }
    return staged->put_in_place(target);
}

}  // namespace vantrel::platform
