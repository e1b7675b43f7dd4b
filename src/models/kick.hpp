/*
 * Holds the Kick data that the discovery answer carries: a channel's live state and two lists of
 * past items, each turned into JSON by the functions declared at the end.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel {

// Field order is the JSON key order; an absent optional is written as null.
struct KickChannelInfo {
    std::string channel_name;
    bool is_live = false;
    std::optional<std::string> stream_title;
    std::optional<uint64_t> viewer_count;
    std::optional<std::string> category;
    std::optional<std::string> playback_url;
    std::optional<std::string> avatar_url;

    bool operator==(const KickChannelInfo&) const = default;
};

struct KickVod {
    std::string id;  // the API's id as compact JSON text (a string keeps its quotes)
    std::string title;
    std::string duration;  // clock text
    // A plain count, written as a JSON number and never as null.
    uint64_t views = 0;
    std::string date;
    std::string url;
    std::optional<std::string> thumbnail;

    bool operator==(const KickVod&) const = default;
};

// The same seven fields as KickVod in the same order, which lets one template write both, followed
// by creator.
struct KickClip {
    std::string id;
    std::string title;
    std::string duration;
    uint64_t views = 0;
    std::string date;
    std::string url;
    std::optional<std::string> thumbnail;
    std::optional<std::string> creator;

    bool operator==(const KickClip&) const = default;
};

struct KickDiscoveryResponse {
    // When absent, this is written as null; the lists below are written as arrays even when empty.
    std::optional<KickChannelInfo> channel;
    std::vector<KickVod> vods;
    std::vector<KickClip> clips;

    bool operator==(const KickDiscoveryResponse&) const = default;
};

nlohmann::ordered_json kick_channel_to_json(const KickChannelInfo& channel);
nlohmann::ordered_json kick_vod_to_json(const KickVod& vod);
nlohmann::ordered_json kick_clip_to_json(const KickClip& clip);
nlohmann::ordered_json kick_discovery_to_json(const KickDiscoveryResponse& response);

}  // namespace vantrel
