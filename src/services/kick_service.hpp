#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.hpp"
#include "models/kick.hpp"

namespace vantrel {

// The channel slug from a Kick channel address or a bare channel name (already trimmed by the
// caller), lower-cased; `InvalidInput` when nothing usable is in it.
Result<std::string> extract_channel_slug(std::string_view input);

// The only headers the discovery sends: a desktop browser's User-Agent and Accept.
std::vector<std::pair<std::string, std::string>> build_browser_headers();

// Resolves the channel in `input` and asks the API at `base_url` (scheme and host, such as
// "https://kick.com") for the channel summary, past broadcasts and clips, one request after
// the other, each limited to `timeout`. Each request is best effort: a failed one leaves its
// part empty. Fails only on bad input or when no HTTP client can be built.
Result<KickDiscoveryResponse> discover_kick_channel(std::string_view input,
                                                    std::string_view base_url,
                                                    std::chrono::milliseconds timeout);

// The bodies of the three answers; none where a request failed.
struct KickAnswers {
    std::optional<std::string> channel;
    std::optional<std::string> videos;
    std::optional<std::string> clips;
};

// The records the discovery makes of the answers' bodies for `slug`; item addresses start with
// `item_base`. A body that is not JSON, or nests too deep, leaves its part empty.
KickDiscoveryResponse read_kick_answers(const KickAnswers& answers, const std::string& slug,
                                        std::string_view item_base);

}  // namespace vantrel
