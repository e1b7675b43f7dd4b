#include "services/announced_files.hpp"

#include <algorithm>

#include "services/download_lines.hpp"

namespace vantrel {

namespace fs = std::filesystem;

void AnnouncedFiles::add(std::string path) {
    if (auto name = file_name_of(path)) {
        file_title_ = std::move(*name);
    }
    // yt-dlp repeats a destination (every item of a long playlist into one template, a resumed
    // fragment): one entry per path keeps the list as small as the set of files.
    if (std::find(all_.begin(), all_.end(), path) == all_.end()) {
        all_.push_back(path);
    }
    destination_ = std::move(path);
}

std::vector<std::string> AnnouncedFiles::intermediates() const {
    std::vector<std::string> found;
    for (const std::string& path : all_) {
        const auto name = file_name_of(path);
        const size_t ext = name ? name->rfind('.') : std::string::npos;
        if (ext == std::string::npos) {
            continue;
        }
        const std::string_view stem = std::string_view(*name).substr(0, ext);
        const bool per_format =
            std::any_of(merged_formats_.begin(), merged_formats_.end(), [&](const std::string& id) {
                return stem.size() > id.size() + 2 && stem.ends_with(".f" + id);
            });
        if (per_format) {
            found.push_back(path);
        }
    }
    return found;
}

std::optional<fs::path> AnnouncedFiles::recording() const {
    if (destination_.empty()) {
        return std::nullopt;
    }
    for (const fs::path& candidate : {fs::path(destination_ + ".part"), fs::path(destination_)}) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace vantrel
