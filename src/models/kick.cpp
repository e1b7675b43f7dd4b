/*
 * Builds ordered JSON for the Kick channel, broadcast, clip and combined discovery answers.
 * Broadcasts and clips share item_to_json for their seven common keys, and clips then add creator.
 * The discovery answer nests the channel and two lists built by list_to_json.
 */
#include "models/kick.hpp"

namespace vantrel {

using nlohmann::ordered_json;

namespace {

// Writes null for an absent value rather than leaving the key out, so every key is always present.
template <class T>
ordered_json optional_json(const std::optional<T>& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

// The seven keys that broadcasts and clips share, in their order.
template <class Item>
ordered_json item_to_json(const Item& item) {
    ordered_json out = ordered_json::object();
    out["id"] = item.id;
    out["title"] = item.title;
    out["duration"] = item.duration;
    out["views"] = item.views;
    out["date"] = item.date;
    out["url"] = item.url;
    out["thumbnail"] = optional_json(item.thumbnail);
    return out;
}

// Takes the per-item writer as a parameter so one loop serves both lists; an empty list still
// gives "[]".
template <class Item, class Write>
ordered_json list_to_json(const std::vector<Item>& items, Write write) {
    ordered_json out = ordered_json::array();
    for (const Item& item : items) {
        out.push_back(write(item));
    }
    return out;
}

}  // namespace

ordered_json kick_channel_to_json(const KickChannelInfo& channel) {
    ordered_json out = ordered_json::object();
    out["channel_name"] = channel.channel_name;
    out["is_live"] = channel.is_live;
    out["stream_title"] = optional_json(channel.stream_title);
    out["viewer_count"] = optional_json(channel.viewer_count);
    out["category"] = optional_json(channel.category);
    out["playback_url"] = optional_json(channel.playback_url);
    out["avatar_url"] = optional_json(channel.avatar_url);
    return out;
}

ordered_json kick_vod_to_json(const KickVod& vod) {
    return item_to_json(vod);
}

ordered_json kick_clip_to_json(const KickClip& clip) {
    ordered_json out = item_to_json(clip);
    // creator comes after thumbnail, as the eighth key.
    out["creator"] = optional_json(clip.creator);
    return out;
}

ordered_json kick_discovery_to_json(const KickDiscoveryResponse& response) {
    ordered_json out = ordered_json::object();
    // With no channel, the answer holds "channel": null.
    out["channel"] = response.channel ? kick_channel_to_json(*response.channel) : nullptr;
    out["vods"] = list_to_json(response.vods, kick_vod_to_json);
    out["clips"] = list_to_json(response.clips, kick_clip_to_json);
    return out;
}

}  // namespace vantrel
