#include "models/config.hpp"

#include <array>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/user_folders.hpp"
#include "util/json_record.hpp"
#include "util/json_write.hpp"
#include "util/utf8.hpp"

namespace vantrel {

namespace {

using Field = std::variant<std::string AppConfig::*, bool AppConfig::*, uint32_t AppConfig::*>;

struct FieldSpec {
    std::string_view key;
    Field field;
};

// Declaration order: the writers' key order and the array form's element order.
const std::array<FieldSpec, 20> kFields = {{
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
    {"auto_update_on_startup", &AppConfig::auto_update_on_startup},
}};

// Every key but the last must be present; the last reads as true when absent.
constexpr size_t kRequiredFields = 19;

const std::array<std::string_view, 20> kKeys = [] {
    std::array<std::string_view, 20> keys;
    for (size_t i = 0; i < kFields.size(); ++i) {
        keys[i] = kFields[i].key;
    }
    return keys;
}();

nlohmann::ordered_json to_json(const AppConfig& config) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const FieldSpec& spec : kFields) {
        std::visit([&](auto member) { out[std::string(spec.key)] = config.*member; }, spec.field);
    }
    return out;
}

json_read::Read<AppConfig> read_config(const nlohmann::json& value,
                                       const json_record::Source& source) {
    auto members = json_record::members(value, "", kKeys, kRequiredFields, "AppConfig", source);
    if (!members) {
        return std::unexpected(std::move(members.error()));
    }
    AppConfig config;
    for (size_t i = 0; i < kFields.size(); ++i) {
        const json_record::Member& member = (*members)[i];
        if (member.value == nullptr) {
            continue;
        }
        std::string error;
        const auto assign = [&](auto& target, auto reader) {
            if (auto read = json_record::read_member(member, reader, source)) {
                target = std::move(*read);
            } else {
                error = std::move(read.error());
            }
        };
        std::visit(
            [&](auto field) {
                auto& target = config.*field;
                using T = std::remove_reference_t<decltype(target)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    assign(target, json_read::read_string);
                } else if constexpr (std::is_same_v<T, bool>) {
                    assign(target, json_read::read_bool);
                } else {
                    assign(target, json_read::read_u32);
                }
            },
            kFields[i].field);
        if (!error.empty()) {
            return std::unexpected(std::move(error));
        }
    }
    // As in a sequential reader, a bad value is reported before a missing key.
    for (size_t i = 0; i < kRequiredFields; ++i) {
        if ((*members)[i].value == nullptr) {
            return std::unexpected(source.at("", json_read::missing_field(kFields[i].key)));
        }
    }
    if ((*members)[kRequiredFields].value == nullptr) {
        config.auto_update_on_startup = true;
    }
    return config;
}

}  // namespace

AppConfig AppConfig::defaults() {
    AppConfig config;
    config.theme = "dark";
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
    return pretty_json_text(to_json(config));
}

std::string config_compact_json_text(const AppConfig& config) {
    return compact_json_text(to_json(config));
}

std::expected<AppConfig, std::string> config_from_text(std::string_view text) {
    return json_record::read_text(text, read_config);
}

std::expected<AppConfig, std::string> config_from_json(const nlohmann::json& value) {
    return read_config(value, json_record::Source());
}

}  // namespace vantrel
