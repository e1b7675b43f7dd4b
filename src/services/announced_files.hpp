#pragma once

#include <filesystem>
#include <optional>
#include <string>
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
    const std::vector<std::string>& all() const { return all_; }
    // The files announced since the playlist's current item began: all of them outside a
    // playlist.
    const std::vector<std::string>& current_item() const { return current_item_; }
    // The files yt-dlp found in the folder ("has already been downloaded"): not the download's
    // to remove.
    const std::vector<std::string>& already_there() const { return already_there_; }
    // A live recording: whatever it has recorded is the user's, even when it was stopped.
    bool live() const { return live_; }

    // The file a stopped recording left: yt-dlp's partial file, else the finished one.
    std::optional<std::filesystem::path> recording() const;

  private:
    void remember(const std::string& path);

    std::string destination_;
    std::string file_title_;
    std::vector<std::string> all_;
    std::vector<std::string> current_item_;
    std::vector<std::string> already_there_;
    bool live_ = false;
};

}  // namespace vantrel
