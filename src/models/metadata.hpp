#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// What lies behind an address, as the metadata probe found it; field order is the key order.
struct MediaMetadata {
    std::string url;
    std::string title;
    std::string uploader;
    std::string duration;
    std::optional<double> duration_seconds;
    std::string thumbnail;
    std::vector<std::string> resolutions;
    bool is_playlist = false;
    std::optional<size_t> playlist_count;

    bool operator==(const MediaMetadata&) const = default;
};

// One compact JSON object, absent optionals as null.
std::string media_metadata_json_text(const MediaMetadata& metadata);

}  // namespace vantrel
