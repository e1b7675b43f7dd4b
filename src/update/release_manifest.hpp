#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "util/semantic_version.hpp"

namespace vantrel::update {

// The platform entry this build looks for in a manifest.
#if defined(__x86_64__)
inline constexpr std::string_view kPlatform = "linux-x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view kPlatform = "linux-aarch64";
#else
inline constexpr std::string_view kPlatform = "linux-unknown";
#endif

// A newer release offered by the update server, for this platform.
struct UpdateOffer {
    std::string version;          // as the manifest gives it ("3.7.0")
    std::string current_version;  // the running version
    std::string notes;            // empty when the manifest has none
    std::string date;             // empty when the manifest has none
    std::string url;              // the new program file
    std::string signature;        // the text of its `.minisig` file
};

// Which addresses the updater may fetch: "https:" only, plus "http:" to the loopback host in
// test builds (whose update server runs on the test's own machine).
bool update_address_allowed(std::string_view url, bool allow_loopback_http);

// Reads the update manifest:
//   {"version": "3.7.0", "notes": "...", "pub_date": "...",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "<.minisig text>"}}}
// None when its version is not newer than `current`; an error when it cannot be read, lacks
// this platform or names an address the updater may not fetch.
Result<std::optional<UpdateOffer>> read_manifest(std::string_view text,
                                                 const SemanticVersion& current,
                                                 bool allow_loopback_http);

// Whether a (verified) trusted comment names `version` as a whole word: "vantrel 3.7.0" and
// "file:vantrel-3.7.0-linux-x86_64" do for "3.7.0", "13.7.0" and "3.7.0.1" do not.
bool comment_names_version(std::string_view comment, std::string_view version);

}  // namespace vantrel::update
