#include "services/executable_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/fd_io.hpp"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Writes `content` to a new temporary file in `folder` with mode 0755 and returns its path.
Result<fs::path> write_temporary(const fs::path& folder, const ExtractedFile& file) {
    std::string pattern = (folder / ("." + file.name + ".part-XXXXXX")).string();
    platform::UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.valid()) {
        return fail(AppError::from_errno(errno));
    }
    Result<void> written;
    if (const std::error_code ec = platform::write_all(fd, file.content)) {
        written = fail(AppError::from(ec));
    }
    if (written && ::fchmod(fd.get(), 0755) != 0) {
        written = fail(AppError::from_errno(errno));
    }
    if (written && ::fsync(fd.get()) != 0) {
        written = fail(AppError::from_errno(errno));
    }
    if (::close(fd.release()) != 0 && written) {
        written = fail(AppError::from_errno(errno));
    }
    if (!written) {
        ::unlink(pattern.c_str());
        return fail(written.error());
    }
    return fs::path(pattern);
}

void remove_all_of(const std::vector<fs::path>& paths) {
    for (const fs::path& p : paths) {
        ::unlink(p.c_str());
    }
}

// A second name for the old regular file `target`, so it can be put back; none when there is
// no regular file (nothing to keep, or something a rename will refuse to replace anyway).
Result<std::optional<fs::path>> keep_old(const fs::path& folder, const fs::path& target,
                                         const std::string& name) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::optional<fs::path>();
    }
    // mkstemp reserves a free name; link() needs it absent, so the placeholder goes first.
    std::string pattern = (folder / ("." + name + ".old-XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail(AppError::from_errno(errno));
    }
    ::close(fd);
    ::unlink(pattern.c_str());
    if (::link(target.c_str(), pattern.c_str()) != 0) {
        return fail(AppError::from_errno(errno));
    }
    return std::optional<fs::path>(pattern);
}

}  // namespace

Result<void> install_executables(const fs::path& folder, std::span<const ExtractedFile> files) {
    std::vector<fs::path> staged;
    for (const ExtractedFile& file : files) {
        auto temp = write_temporary(folder, file);
        if (!temp) {
            remove_all_of(staged);
            return fail(temp.error());
        }
        staged.push_back(std::move(*temp));
    }
    std::vector<std::optional<fs::path>> old(files.size());
    std::vector<fs::path> kept;
    for (size_t i = 0; i < files.size(); ++i) {
        auto made = keep_old(folder, folder / files[i].name, files[i].name);
        if (!made) {
            remove_all_of(staged);
            remove_all_of(kept);
            return fail(made.error());
        }
        old[i] = std::move(*made);
        if (old[i]) {
            kept.push_back(*old[i]);
        }
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        const fs::path target = folder / files[i].name;
        if (::rename(staged[i].c_str(), target.c_str()) != 0) {
            const int err = errno;
            for (size_t j = 0; j < i; ++j) {
                const fs::path placed = folder / files[j].name;
                if (old[j]) {
                    (void)::rename(old[j]->c_str(), placed.c_str());
                } else {
                    (void)::unlink(placed.c_str());
                }
            }
            remove_all_of(std::vector(staged.begin() + static_cast<ptrdiff_t>(i), staged.end()));
            remove_all_of(kept);
            return fail(AppError::from_errno(err));
        }
    }
    remove_all_of(kept);
    return {};
}

}  // namespace vantrel
