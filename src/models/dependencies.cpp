/*
 * Serialises the tool status and an install-progress step as compact JSON, using ordered_json so
 * the keys stay in insertion order.
 */
#include "models/dependencies.hpp"

#include <nlohmann/json.hpp>

#include "util/json_write.hpp"

namespace vantrel {

namespace {

nlohmann::ordered_json optional_text(const std::optional<std::string>& text) {
    // An absent version becomes null, while an empty one stays an empty string.
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string dependency_status_json_text(const DependencyStatus& status) {
    nlohmann::ordered_json out;
    out["ytdlp_installed"] = status.ytdlp_installed;
    out["ytdlp_version"] = optional_text(status.ytdlp_version);
    out["ffmpeg_installed"] = status.ffmpeg_installed;
    out["ffmpeg_version"] = optional_text(status.ffmpeg_version);
    out["deno_installed"] = status.deno_installed;
    out["deno_version"] = optional_text(status.deno_version);
    // bin_dir is always a string, never null.
    out["bin_dir"] = status.bin_dir;
    return compact_json_text(out);
}

std::string dep_progress_json_text(const DepProgressPayload& payload) {
    nlohmann::ordered_json out;
    out["name"] = payload.name;
    out["percent"] = payload.percent;
    out["message"] = payload.message;
    return compact_json_text(out);
}

}  // namespace vantrel
