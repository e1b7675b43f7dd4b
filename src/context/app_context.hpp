#pragma once

#include <string>

#include "commands/command.hpp"
#include "context/assets.hpp"
#include "context/permissions.hpp"
#include "context/window_settings.hpp"
#include "error.hpp"
#include "util/semantic_version.hpp"

namespace vantrel::context {

using ::vantrel::parse_semantic_version;
using ::vantrel::SemanticVersion;

// Where the updater looks for a new release and the key its signatures must verify against.
// Both are build settings: no update server exists in this tree's own build.
struct UpdaterSettings {
    std::string endpoint;  // the manifest's address; empty when none was set
    std::string pubkey;    // Base64 of a two-line minisign public key; empty when none was set
    bool allow_loopback_http = false;  // test builds only: their update server is on loopback
};

// Checks the build's updater settings: an HTTPS endpoint (or none), and a key that decodes to a
// minisign public key text (a comment line, then the key line). Test builds may name an
// "http:" endpoint on the loopback host.
Result<UpdaterSettings> make_updater_settings(std::string endpoint, std::string pubkey,
                                              bool allow_loopback_http = false);

// The updater's endpoint and key as this executable was built with them. Defined apart from
// the shell (context/updater_build.cpp), once for the program and once for its test build,
// which alone reads them from its environment and accepts a loopback server.
struct UpdaterBuildSettings {
    std::string endpoint;
    std::string pubkey;
    bool test_build = false;
};
UpdaterBuildSettings updater_build_settings();

// The Kick web API's base address (scheme and host) as this executable was built: the Kick site
// for the program; its test build may take a loopback server from the environment. Defined in
// context/kick_build.cpp, compiled like updater_build.cpp.
std::string kick_base_url_build_setting();

// Everything the shell needs before it can start, decided at build time.
struct AppContext {
    SemanticVersion version;
    WindowSettings main_window;
    PermissionTable permissions;
    UpdaterSettings updater;
    ServiceAddresses services;
    AssetTable assets;
};

// Built once by start-up, on a thread of its own.
Result<AppContext> build_app_context();

}  // namespace vantrel::context
