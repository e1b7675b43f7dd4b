#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// One download order from the page; field order is the array form's element order.
struct DownloadRequest {
    std::string id;
    std::string url;
    std::string media_type;
    std::string format;
    std::string quality;
    std::optional<std::string> download_dir;  // present even when empty
    std::optional<std::string> clip_start;
    std::optional<std::string> clip_end;
    std::optional<bool> embed_subtitles;
    std::optional<bool> embed_thumbnail;
    std::optional<uint32_t> concurrent_fragments;
    std::optional<bool> sponsorblock;
    std::optional<uint32_t> playlist_start;
    std::optional<uint32_t> playlist_end;

    bool operator==(const DownloadRequest&) const = default;
};

// Object form (unknown keys skipped, null reads as absent, the first missing required key in the
// order id, url, media_type, format, quality is named) or an array of exactly 14 values. Errors
// are the reader's own words, shown inside the command's "invalid args" rejection.
std::expected<DownloadRequest, std::string> download_request_from_json(const nlohmann::json& value);

inline constexpr std::string_view kStatusDownloading = "downloading";
inline constexpr std::string_view kStatusProcessing = "processing";
inline constexpr std::string_view kStatusLive = "live_recording";
inline constexpr std::string_view kStatusCompleted = "completed";
inline constexpr std::string_view kStatusError = "error";
inline constexpr std::string_view kStatusCancelled = "cancelled";

// A row of a download still going on, as opposed to the row that ends it ("completed", "error",
// "cancelled"). The page sorts the statuses the same way (DOWNLOAD_PHASES in
// ui/src/api/downloadStatus.ts): a new status goes into both.
constexpr bool is_running_status(std::string_view status) {
    return status == kStatusDownloading || status == kStatusProcessing || status == kStatusLive;
}

// Payload of "download-progress"; every field but `percent` is display text.
struct DownloadProgress {
    std::string id;
    float percent = 0.0F;
    std::string speed;
    std::string downloaded_bytes;
    std::string total_bytes;
    std::string eta;
    std::string status;
    std::optional<std::string> message;

    bool operator==(const DownloadProgress&) const = default;
};

// Payload of "download-log": one console line; `level` is the page's colour class.
struct LogMessage {
    std::string id;
    std::string level;
    std::string text;
};

// Compact, keys in field order, `message` null when absent, `percent` as the shortest decimal
// that reads back as the same float (always with a decimal point or an exponent).
std::string download_progress_json_text(const DownloadProgress& progress);
std::string log_message_json_text(const LogMessage& message);

// The shortest decimal text of `value` that reads back as the same float, "1.0" rather than
// "1"; null for values JSON cannot hold. std::to_chars gives the digits but not this layout:
// it writes "100" and "1e+12", where the payload keeps the decimal point of whole values
// (-1.0, 0.0, 100.0) and writes up to 13 integer digits plainly. nlohmann would widen the
// float to a double (45.3 becomes 45.29999923706055).
std::string float_json_text(float value);

}  // namespace vantrel
