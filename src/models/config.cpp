/*
 * Reads and writes AppConfig through one table of fields: both writers walk kFields in order to
 * build the JSON object, and both readers go through read_config, which checks a value against the
 * same table. defaults() builds the fallback settings and is the only place that looks up the
 * user's Downloads folder.
 */
#include "models/config.hpp"

#include <nlohmann/json.hpp>

#include "platform/user_folders.hpp"
#include "util/json_record.hpp"
#include "util/json_write.hpp"
#include "util/utf8.hpp"

namespace vantrel {

namespace {

using json_record::Presence;

// Declaration order: the writers' key order and the array form's element order.
constexpr json_record::Field<AppConfig> kFields[] = {
    {"theme", &AppConfig::theme},
    {"download_dir", &AppConfig::download_dir},
    {"video_format", &AppConfig::video_format},
    {"video_quality", &AppConfig::video_quality},
    {"audio_format", &AppConfig::audio_format},
    {"audio_quality", &AppConfig::audio_quality},
    {"cookies_mode", &AppConfig::cookies_mode},
    {"cookies_browser", &AppConfig::cookies_browser},
    {"cookies_path", &AppConfig::cookies_path},
    {"embed_subtitles", &AppConfig::embed_subtitles},
    {"subtitle_lang", &AppConfig::subtitle_lang},
    {"embed_thumbnail", &AppConfig::embed_thumbnail},
    {"add_metadata", &AppConfig::add_metadata},
    {"concurrent_fragments", &AppConfig::concurrent_fragments},
    {"speed_limit", &AppConfig::speed_limit},
    {"proxy", &AppConfig::proxy},
    {"ignore_errors", &AppConfig::ignore_errors},
    {"sponsorblock_remove", &AppConfig::sponsorblock_remove},
    {"sponsorblock_cats", &AppConfig::sponsorblock_cats},
    // Absent, it keeps AppConfig's default: on.
    {"auto_update_on_startup", &AppConfig::auto_update_on_startup, Presence::may_be_absent},
};
constexpr auto kRecord = json_record::record_fields("AppConfig", kFields);

json_read::Read<AppConfig> read_config(const nlohmann::json& value,
                                       const json_record::Source& source) {
    // The empty pointer names the document root, so a bad key is reported by its own path.
    return json_record::read_record(value, "", kRecord, source);
}

}  // namespace

AppConfig AppConfig::defaults() {
    AppConfig config;
    config.theme = "dark";
    // If no Downloads folder is found, the relative name "Downloads" is used; a found path is
    // passed through sanitize_utf8 before it becomes a string field.
    if (auto downloads = platform::downloads_dir()) {
        config.download_dir = sanitize_utf8(downloads->string());
    } else {
        config.download_dir = "Downloads";
    }
    config.video_format = "mp4";
    config.video_quality = "Best Quality (En İyi)";
    config.audio_format = "mp3";
    config.audio_quality = "Best Quality (En İyi)";
    config.cookies_mode = "none";
    config.cookies_browser = "chrome";
    config.cookies_path = "";
    config.embed_subtitles = false;
    config.subtitle_lang = "tr,en";
    config.embed_thumbnail = true;
    config.add_metadata = true;
    config.concurrent_fragments = 4;
    config.speed_limit = "";
    config.proxy = "";
    config.ignore_errors = true;
    config.sponsorblock_remove = false;
    config.sponsorblock_cats = "sponsor,intro,outro,selfpromo,interaction";
    config.auto_update_on_startup = true;
    return config;
}

std::string config_pretty_json_text(const AppConfig& config) {
    // Both writers share record_to_json, so the pretty file and the compact answer hold the same
    // keys in table order and differ only in layout.
    return pretty_json_text(json_record::record_to_json(config, kRecord));
}

std::string config_compact_json_text(const AppConfig& config) {
    return compact_json_text(json_record::record_to_json(config, kRecord));
}

std::expected<AppConfig, std::string> config_from_text(std::string_view text) {
    // read_text parses the text first and gives read_config a Source for it, so errors carry the
    // line and column as well as the key.
    return json_record::read_text(text, read_config);
}

std::expected<AppConfig, std::string> config_from_json(const nlohmann::json& value) {
    // An already parsed value has no text behind it, so a default Source is passed and errors name
    // only the key.
    return read_config(value, json_record::Source());
}

}  // namespace vantrel
