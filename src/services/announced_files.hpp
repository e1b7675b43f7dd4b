#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "services/download_lines.hpp"

namespace vantrel {

// What one download's yt-dlp lines have told about its files: the last announced destination
// and its file name, every announced file (once each, however often yt-dlp repeats it), which
// of them belong to the playlist item under way and which were found already there, and whether
// yt-dlp judged the stream live (a recording).
class AnnouncedFiles {
  public:
    void note(AnnouncedFile file);
    // A "Destination:" or merged file: it becomes the destination, and the file title when the
    // path has a file name.
    void add(std::string path);
    void set_live() { live_ = true; }

    const std::string& destination() const { return destination_; }
    const std::string& file_title() const { return file_title_; }
    // Every announced file: destinations, files found already there, thumbnails, subtitles.
    const std::vector<std::string>& all() const { return all_.items(); }
    // The files announced since the playlist's current item began: all of them outside a
    // playlist.
    const std::vector<std::string>& current_item() const { return current_item_.items(); }
    // The files yt-dlp found in the folder ("has already been downloaded"): not the download's
    // to remove.
    const std::vector<std::string>& already_there() const { return already_there_.items(); }
    // A live recording: whatever it has recorded is the user's, even when it was stopped.
    bool live() const { return live_; }

    // The file a stopped recording left: yt-dlp's partial file, else the finished one.
    std::optional<std::filesystem::path> recording() const;

  private:
    // Paths in the order of their first announcement, each once. yt-dlp repeats a file (every
    // item of a long playlist into one template, a resumed fragment), and a playlist of tens of
    // thousands of items announces as many files: a path is looked up in a set, not searched
    // for along the list.
    class OnceList {
      public:
        void add(const std::string& path) {
            if (seen_.insert(path).second) {
                items_.push_back(path);
            }
        }
        void clear() {
            items_.clear();
            seen_.clear();
        }
        const std::vector<std::string>& items() const { return items_; }

      private:
        std::vector<std::string> items_;
        std::unordered_set<std::string> seen_;
    };

    void remember(const std::string& path);

    std::string destination_;
    std::string file_title_;
    OnceList all_;
    OnceList current_item_;
    OnceList already_there_;
    bool live_ = false;
};

}  // namespace vantrel
