#pragma once

#include <string>
#include <vector>

#include "context/assets.hpp"
#include "context/permissions.hpp"
#include "context/window_settings.hpp"
#include "error.hpp"

namespace vantrel::context {

struct SemanticVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;

    auto operator<=>(const SemanticVersion&) const = default;
};

// "MAJOR.MINOR.PATCH" with decimal numbers and nothing else.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

// Where the updater looks for a new release and the key its signatures must verify against.
// Both are build settings: no update server exists in this tree's own build.
struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey;  // Base64 of a two-line minisign public key; empty when none was set
};

// Checks the build's updater settings: HTTPS endpoints, and a key that decodes to a minisign
// public key text (a comment line, then the key line).
Result<UpdaterSettings> make_updater_settings(std::string endpoint, std::string pubkey);

// Everything the shell needs before it can start, decided at build time.
struct AppContext {
    SemanticVersion version;
    WindowSettings main_window;
    PermissionTable permissions;
    UpdaterSettings updater;
    AssetTable assets;
};

// Built once by start-up, on a thread of its own.
Result<AppContext> build_app_context();

}  // namespace vantrel::context
