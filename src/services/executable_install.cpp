#include "services/executable_install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

Result<void> write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(AppError::from_errno(errno));
        }
        content.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

// Writes `content` to a new temporary file in `folder` with mode 0755 and returns its path.
Result<fs::path> write_temporary(const fs::path& folder, const ExtractedFile& file) {
    std::string pattern = (folder / ("." + file.name + ".part-XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail(AppError::from_errno(errno));
    }
    Result<void> written = write_all(fd, file.content);
    if (written && ::fchmod(fd, 0755) != 0) {
        written = fail(AppError::from_errno(errno));
    }
    if (written && ::fsync(fd) != 0) {
        written = fail(AppError::from_errno(errno));
    }
    if (::close(fd) != 0 && written) {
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
    for (size_t i = 0; i < staged.size(); ++i) {
        if (::rename(staged[i].c_str(), (folder / files[i].name).c_str()) != 0) {
            const int err = errno;
            remove_all_of(std::vector(staged.begin() + static_cast<ptrdiff_t>(i), staged.end()));
            return fail(AppError::from_errno(err));
        }
    }
    return {};
}

}  // namespace vantrel
