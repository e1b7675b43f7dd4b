#include "services/download_cleanup.hpp"

#include <algorithm>
#include <chrono>

#include "platform/file_system.hpp"
#include "services/download_lines.hpp"

namespace vantrel {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kPartialMaxAge = 600s;

// yt-dlp's own leftovers beside a file it writes: the partial file, its resume state, a
// post-processor's temporary file, and the fragments of a segmented download.
bool is_partial_extension(std::string_view ext) {
    if (ext == "part" || ext == "ytdl" || ext == "temp") {
        return true;
    }
    constexpr std::string_view kFragment = "part-Frag";
    return ext.starts_with(kFragment) && ext.size() > kFragment.size() &&
           std::all_of(ext.begin() + kFragment.size(), ext.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> file_names(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& p : paths) {
        if (auto name = file_name_of(p)) {
            names.push_back(std::move(*name));
        }
    }
    return names;
}

bool is_fragment_extension(std::string_view ext) {
    return ext.starts_with("part-Frag") && is_partial_extension(ext);
}

// Whether `name` is a partial file of the file named `of`: `of`, a dot and a partial extension, or
// a fragment's own partial file ("<of>.part-Frag3.part"). The name is matched whole: "v.mp4" owns
// "v.mp4.part", never "v.mp4x.mp4.part".
bool is_partial_name(std::string_view name, std::string_view of) {
    if (!name.starts_with(of) || name.size() <= of.size() + 1 || name[of.size()] != '.') {
        return false;
    }
    std::string_view suffix = name.substr(of.size() + 1);
    if (suffix.ends_with(".part") && is_fragment_extension(suffix.substr(0, suffix.size() - 5))) {
        return true;
    }
    return is_partial_extension(suffix);
}

bool is_partial_of(std::string_view name, const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return is_partial_name(name, n); });
}

bool is_regular(const fs::directory_entry& entry) {
    std::error_code ec;
    return entry.symlink_status(ec).type() == fs::file_type::regular && !ec;
}

// Deletes a regular file; symbolic links and anything else are left alone, and a failure is
// ignored (the rest of the clean-up goes on).
void remove_regular_file(const fs::directory_entry& entry) {
    if (is_regular(entry)) {
        (void)platform::remove_file(entry.path());
    }
}

// Whether the download may remove the file `name`: nothing tells that it was the user's before
// the start, and yt-dlp did not find it already there (another download may have just made it).
bool is_own(const std::string& name, const std::optional<FolderSnapshot>& before,
            const std::vector<std::string>& found) {
    return !(before && before->held(name)) &&
           std::find(found.begin(), found.end(), name) == found.end();
}

}  // namespace

std::optional<FolderSnapshot> FolderSnapshot::take(const fs::path& folder) {
    FolderSnapshot snapshot;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        snapshot.names_.insert(it->path().filename().string());
    }
    if (ec) {
        return std::nullopt;  // a partial listing would let a file pass for new
    }
    return snapshot;
}

void cleanup_partial_files(const fs::path& folder, const std::vector<std::string>& files,
                           const std::optional<FolderSnapshot>& before) {
    const std::vector<std::string> names = file_names(files);
    if (names.empty()) {
        return;
    }
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!is_partial_of(name, names) || (before && before->contains(name)) || !is_regular(*it)) {
            continue;
        }
        std::error_code entry_ec;
        const auto modified = it->last_write_time(entry_ec);
        if (entry_ec || modified > now || now - modified >= kPartialMaxAge) {
            continue;
        }
        (void)platform::remove_file(it->path());
    }
}

void remove_consumed_files(const fs::path& folder, const std::optional<FolderSnapshot>& before,
                           const AnnouncedFiles& announced,
                           const std::vector<ConsumedFiles::Item>& items) {
    const std::vector<std::string> found = file_names(announced.already_there());
    for (const ConsumedFiles::Item& item : items) {
        const std::optional<std::string> result = file_name_of(item.result);
        std::error_code ec;
        // Without the file made of them (its post-processing failed), they are all there is.
        if (!result || !fs::is_regular_file(fs::symlink_status(folder / *result, ec))) {
            continue;
        }
        for (const std::string& name : file_names(item.sources)) {
            if (name != *result && is_own(name, before, found)) {
                remove_regular_file(fs::directory_entry(folder / name, ec));
            }
        }
    }
}

void remove_cancelled_files(const fs::path& folder, const std::optional<FolderSnapshot>& before,
                            const AnnouncedFiles& announced) {
    if (!before) {
        cleanup_partial_files(folder, announced.all());
        return;
    }
    const std::vector<std::string> partial_of = file_names(announced.all());
    const std::vector<std::string> found = file_names(announced.already_there());
    std::unordered_set<std::string> written;
    for (std::string& name : file_names(announced.current_item())) {
        // Post-processors (merge, metadata, embedding, fix-ups, cuts) write "<stem>.temp.<ext>"
        // (cuts first "<stem>.keyframes.temp.<ext>") and rename it over the file when done.
        if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
            const std::string stem = name.substr(0, dot);
            const std::string ext = name.substr(dot);
            written.insert(stem + ".temp" + ext);
            written.insert(stem + ".keyframes.temp" + ext);
        }
        written.insert(std::move(name));
    }
    if (partial_of.empty() && written.empty()) {
        return;
    }
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!is_own(name, before, found)) {
            continue;
        }
        if (written.contains(name) || is_partial_of(name, partial_of)) {
            remove_regular_file(*it);
        }
    }
}

}  // namespace vantrel
