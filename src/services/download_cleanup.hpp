#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "services/announced_files.hpp"
#include "services/consumed_files.hpp"

namespace vantrel {

// The names directly inside a download's output folder just before yt-dlp starts. A cancelled
// download never removes one of them, whatever yt-dlp did to it: the folder was found so.
class FolderSnapshot {
  public:
    // Nothing when the folder cannot be listed.
    static std::optional<FolderSnapshot> take(const std::filesystem::path& folder);

    bool contains(const std::string& name) const { return names_.contains(name); }
    // Whether the file `name` holds what the folder held before: it was listed, or yt-dlp
    // finished it from a partial file that was (a download resumed).
    bool held(const std::string& name) const {
        return names_.contains(name) || names_.contains(name + ".part");
    }

  private:
    std::unordered_set<std::string> names_;
};

// Deletes the recent (under ten minutes old) partial files directly in `folder` of the files
// named in `files`, the files this download announced: "<name>.part", "<name>.ytdl",
// "<name>.temp", "<name>.part-Frag3" and a fragment's "<name>.part-Frag3.part". Other downloads
// into the same folder keep theirs. Only regular files go, never one that was in the folder before
// the start (`before`); without a snapshot, any recent one of those names.
void cleanup_partial_files(const std::filesystem::path& folder,
                           const std::vector<std::string>& files,
                           const std::optional<FolderSnapshot>& before = std::nullopt);

// Deletes the files that post-processing consumed (`items`, see ConsumedFiles) once the file it
// made of them is there: the merged formats, the download that audio was extracted from. A file
// that was in the folder before the start, or that yt-dlp found already there, stays.
void remove_consumed_files(const std::filesystem::path& folder,
                           const std::optional<FolderSnapshot>& before,
                           const AnnouncedFiles& announced,
                           const std::vector<ConsumedFiles::Item>& items);

// Once a cancelled download's yt-dlp has ended, deletes from `folder` what the download wrote:
// the partial files of every file it announced, and, of the playlist item it was on (of the
// whole download outside a playlist), each announced file finished or not (downloaded, merged,
// converted, a thumbnail, subtitles) with the temporary files that post-processing writes beside
// it. A file that was in the folder before the start (or that yt-dlp finished from a partial file
// that was), or that yt-dlp found already there, stays.
// Without a snapshot nothing can be told to be new, so only recent partial files go
// (cleanup_partial_files).
void remove_cancelled_files(const std::filesystem::path& folder,
                            const std::optional<FolderSnapshot>& before,
                            const AnnouncedFiles& announced);

}  // namespace vantrel
