#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "error.hpp"
#include "models/config.hpp"
#include "models/metadata.hpp"

namespace vantrel {

// The limit the page's probe runs under.
inline constexpr std::chrono::seconds kMetadataTimeLimit{30};

// The most the probe reads of either of yt-dlp's outputs. A flat playlist of thousands of
// entries is a few megabytes; past this the output is not an answer but a flood (a title of
// megabytes would reach the page whole and cost many times its size to hold and parse).
inline constexpr size_t kMetadataOutputLimit = size_t{32} << 20;
// How deep yt-dlp's document may nest. Its deepest parts (a playlist's entries, a format's
// fragments and headers) are under ten levels.
inline constexpr size_t kMetadataMaxDepth = 64;
// The most of yt-dlp's error output that goes into the failure's text.
inline constexpr size_t kMetadataErrorTextBytes = 2000;

// Asks yt-dlp (once, nothing downloaded) what lies behind `url`, with the cookie and proxy
// settings of `config`. After `limit`, or when an output passes kMetadataOutputLimit, the probe
// fails and yt-dlp is ended with its tree.
Result<MediaMetadata> fetch_metadata(std::string_view url, const AppConfig& config,
                                     std::chrono::milliseconds limit);

// What fetch_metadata makes of yt-dlp's standard output: its JSON document read as metadata,
// or a Json error that words the fault.
Result<MediaMetadata> metadata_from_output(std::string_view output, std::string_view url);

// The record from yt-dlp's JSON document; a document that is not an object gives every default.
MediaMetadata metadata_from_document(const nlohmann::json& document, std::string_view url);

// format_seconds of the whole seconds, "—" for nothing, zero, negative or NaN.
std::string format_duration(std::optional<double> seconds);

}  // namespace vantrel
