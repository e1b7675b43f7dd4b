#include "services/executable_install.hpp"

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.hpp"
#include "platform/staged_file.hpp"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStagedInfix = ".part-";
constexpr std::string_view kKeptInfix = ".old-";

// `file` written completely, with mode 0755, under a temporary name in `folder`.
Result<platform::StagedFile> stage(const fs::path& folder, const ExtractedFile& file) {
    auto staged =
        platform::StagedFile::create(folder, {.name = "." + file.name + std::string(kStagedInfix),
                                              .naming = platform::StagingOptions::Naming::Unique,
                                              .mode = 0755});
    if (!staged) {
        return fail(AppError::from(staged.error()));
    }
    std::error_code ec = staged->write(file.content);
    if (!ec) {
        ec = staged->finish();
    }
    if (ec) {
        return fail(AppError::from(ec));
    }
    return std::move(*staged);
}

void remove_all_of(const std::vector<fs::path>& paths) {
    for (const fs::path& p : paths) {
        (void)platform::remove_file(p);
    }
}

// A second name for what `target` is now, so it can be put back: a regular file, or a symbolic
// link itself (a hard link to a link names the link, not the file it points to). None when there
// is nothing, or a folder, which the rename refuses to replace anyway.
Result<std::optional<fs::path>> keep_old(const fs::path& folder, const fs::path& target,
                                         const std::string& name) {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(target, ec).type();
    if (type == fs::file_type::not_found || type == fs::file_type::directory) {
        return std::optional<fs::path>();
    }
    // The unique file reserves a free name; a link needs it absent, so the placeholder goes.
    auto placeholder = platform::create_unique_file(folder, "." + name + std::string(kKeptInfix));
    if (!placeholder) {
        return fail(AppError::from(placeholder.error()));
    }
    placeholder->fd.reset();
    (void)platform::remove_file(placeholder->path);
    fs::create_hard_link(target, placeholder->path, ec);
    if (ec) {
        return fail(AppError::from(ec));
    }
    return std::optional<fs::path>(std::move(placeholder->path));
}

}  // namespace

Result<void> install_executables(const fs::path& folder, std::span<const ExtractedFile> files) {
    // A staged file that is not put in place removes itself.
    std::vector<platform::StagedFile> staged;
    staged.reserve(files.size());
    for (const ExtractedFile& file : files) {
        auto written = stage(folder, file);
        if (!written) {
            return fail(written.error());
        }
        staged.push_back(std::move(*written));
    }
    std::vector<std::optional<fs::path>> old(files.size());
    std::vector<fs::path> kept;
    for (size_t i = 0; i < files.size(); ++i) {
        auto made = keep_old(folder, folder / files[i].name, files[i].name);
        if (!made) {
            remove_all_of(kept);
            return fail(made.error());
        }
        old[i] = std::move(*made);
        if (old[i]) {
            kept.push_back(*old[i]);
        }
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        if (const std::error_code ec = staged[i].put_in_place(folder / files[i].name)) {
            for (size_t j = 0; j < i; ++j) {
                const fs::path placed = folder / files[j].name;
                if (old[j]) {
                    (void)platform::rename_file(*old[j], placed);
                } else {
                    (void)platform::remove_file(placed);
                }
            }
            remove_all_of(kept);
            return fail(AppError::from(ec));
        }
    }
    remove_all_of(kept);
    return {};
}

void remove_install_leftovers(const fs::path& folder) {
    // ".<name><infix>XXXXXX" with a name of at least one character.
    const auto is_leftover = [](std::string_view name) {
        if (name.size() < 1 + 1 + kKeptInfix.size() + 6 || !name.starts_with('.') ||
            !platform::is_unique_suffix(name.substr(name.size() - 6))) {
            return false;
        }
        const std::string_view rest = name.substr(2, name.size() - 6 - 2);
        return rest.ends_with(kStagedInfix) || rest.ends_with(kKeptInfix);
    };
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        const fs::file_type type = it->symlink_status(type_ec).type();
        // A kept old file may be a symbolic link itself; unlinking it leaves its target alone.
        if (is_leftover(it->path().filename().string()) &&
            (type == fs::file_type::regular || type == fs::file_type::symlink)) {
            (void)platform::remove_file(it->path());
        }
    }
}

}  // namespace vantrel
