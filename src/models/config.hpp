#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// The user's settings; field order is the JSON key order of both writers and the array form.
struct AppConfig {
    std::string theme;
    std::string download_dir;
    std::string video_format;
    std::string video_quality;
    std::string audio_format;
    std::string audio_quality;
    std::string cookies_mode;
    std::string cookies_browser;
    std::string cookies_path;
    bool embed_subtitles = false;
    std::string subtitle_lang;
    bool embed_thumbnail = true;
    bool add_metadata = true;
    uint32_t concurrent_fragments = 4;
    std::string speed_limit;
    std::string proxy;
    bool ignore_errors = true;
    bool sponsorblock_remove = false;
    std::string sponsorblock_cats;
    bool auto_update_on_startup = true;

    // Built anew on each call: the Downloads folder is looked up every time.
    static AppConfig defaults();

    bool operator==(const AppConfig&) const = default;
};

// The file's form: two-space indent, no final line feed, UTF-8 unescaped.
std::string config_pretty_json_text(const AppConfig& config);
// The command answer's form.
std::string config_compact_json_text(const AppConfig& config);

// One set of reading rules for both sources. Errors name the key (and, from text, the line
// and column); they end up in the log and in "invalid args" rejections.
std::expected<AppConfig, std::string> config_from_text(std::string_view text);
std::expected<AppConfig, std::string> config_from_json(const nlohmann::json& value);

}  // namespace vantrel
