#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "services/download_lines.hpp"

namespace vantrel {

// The files of a download that yt-dlp's post-processing turned into another one: the formats
// merged into one file, the download that the audio was extracted from. yt-dlp runs with
// "--keep-video", since otherwise it deletes them even when they were the user's before the
// download ("has already been downloaded"); these are the files it would have deleted, for the
// driver to remove when they are the download's own.
class ConsumedFiles {
  public:
    // One playlist item (the whole download outside a playlist): its media files in the order
    // announced; the last is the one post-processing made from the others.
    struct Item {
        std::string result;
        std::vector<std::string> sources;
    };

    void note(const AnnouncedFile& file);

    // The items whose files yt-dlp has finished with: those before the current one, and the
    // current one too when `with_current`. Items made of one file consumed nothing and are left
    // out.
    std::vector<Item> items(bool with_current) const;

  private:
    // Each item's media files: destinations and files found already there, not subtitles (their
    // download announces a destination too, and they are kept beside the file).
    std::vector<std::vector<std::string>> media_ = std::vector<std::vector<std::string>>(1);
    std::unordered_set<std::string> side_files_;
};

}  // namespace vantrel
