/*
 * Writes MediaMetadata as one compact JSON object with its keys in field order.
 */
#include "models/metadata.hpp"

#include <nlohmann/json.hpp>

#include "util/json_write.hpp"

namespace vantrel {

std::string media_metadata_json_text(const MediaMetadata& m) {
    using nlohmann::ordered_json;
    // A default ordered_json is null, so each absent optional gives null; resolutions becomes an
    // array of strings.
    return compact_json_text(ordered_json{
        {"url", m.url},
        {"title", m.title},
        {"uploader", m.uploader},
        {"duration", m.duration},
        {"duration_seconds",
         m.duration_seconds ? ordered_json(*m.duration_seconds) : ordered_json()},
        {"thumbnail", m.thumbnail},
        {"resolutions", m.resolutions},
        {"is_playlist", m.is_playlist},
        {"playlist_count", m.playlist_count ? ordered_json(*m.playlist_count) : ordered_json()},
    });
}

}  // namespace vantrel
