#include "services/announced_files.hpp"

#include <algorithm>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// yt-dlp repeats a file (every item of a long playlist into one template, a resumed fragment):
// one entry per path keeps a list as small as the set of files.
void add_once(std::vector<std::string>& list, const std::string& path) {
    if (std::find(list.begin(), list.end(), path) == list.end()) {
        list.push_back(path);
    }
}

}  // namespace

void AnnouncedFiles::note(AnnouncedFile file) {
    switch (file.kind) {
        case AnnouncedFile::Kind::Destination:
            add(std::move(file.path));
            break;
        case AnnouncedFile::Kind::AlreadyThere:
            add_once(already_there_, file.path);
            add(std::move(file.path));
            break;
        case AnnouncedFile::Kind::SideFile:
            remember(file.path);
            break;
        case AnnouncedFile::Kind::NextItem:
            current_item_.clear();
            break;
    }
}

void AnnouncedFiles::add(std::string path) {
    if (auto name = file_name_of(path)) {
        file_title_ = std::move(*name);
    }
    remember(path);
    destination_ = std::move(path);
}

void AnnouncedFiles::remember(const std::string& path) {
    add_once(all_, path);
    add_once(current_item_, path);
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
