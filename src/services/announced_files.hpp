#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// What one download's yt-dlp lines have told about its files: the last announced destination
// and its file name, every announced file (once each, however often yt-dlp repeats it), the
// formats of a pending merge, and whether ffmpeg's status lines showed a live recording.
class AnnouncedFiles {
  public:
    // A "Destination:" or merged file: it becomes the destination, and the file title when the
    // path has a file name.
    void add(std::string path);
    void set_merged_formats(std::vector<std::string> ids) { merged_formats_ = std::move(ids); }
    void set_live() { live_ = true; }

    const std::string& destination() const { return destination_; }
    const std::string& file_title() const { return file_title_; }
    const std::vector<std::string>& all() const { return all_; }
    // A live recording: whatever it has recorded is the user's, even when it was stopped.
    bool live() const { return live_; }

    // The announced per-format files of a merge ("<stem>.f<format id>.<ext>"): useless once the
    // download is cancelled before the merge.
    std::vector<std::string> intermediates() const;

    // The file a stopped recording left: yt-dlp's partial file, else the finished one.
    std::optional<std::filesystem::path> recording() const;

  private:
    std::string destination_;
    std::string file_title_;
    std::vector<std::string> all_;
    std::vector<std::string> merged_formats_;
    bool live_ = false;
};

}  // namespace vantrel
