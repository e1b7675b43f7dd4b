/*
 * Sorts each announced file by kind into once-only lists. Destinations and files already there
 * become the destination, side files are only remembered, and a next-item marker empties the
 * current item's list. recording() looks for the destination's ".part" file before the finished
 * one.
 */
#include "services/announced_files.hpp"

namespace vantrel {

namespace fs = std::filesystem;

void AnnouncedFiles::note(AnnouncedFile file) {
    switch (file.kind) {
        case AnnouncedFile::Kind::Destination:
            add(std::move(file.path));
            break;
        case AnnouncedFile::Kind::AlreadyThere:
            already_there_.add(file.path);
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
        // A path with no file name keeps the previous title.
        file_title_ = std::move(*name);
    }
    remember(path);
    destination_ = std::move(path);
}

void AnnouncedFiles::remember(const std::string& path) {
    all_.add(path);
    current_item_.add(path);
}

std::optional<fs::path> AnnouncedFiles::recording() const {
    if (destination_.empty()) {
        return std::nullopt;
    }
    // The partial file is checked first. For example, destination "a.mp4" tries "a.mp4.part", then
    // "a.mp4"; a path that is not a regular file is passed over.
    for (const fs::path& candidate : {fs::path(destination_ + ".part"), fs::path(destination_)}) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace vantrel
