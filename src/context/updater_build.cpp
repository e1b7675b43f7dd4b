// Compiled into each executable on its own, with the build's updater settings: the program
// takes them from the build only; its test build (VANTREL_UPDATER_TEST_BUILD) lets the
// environment point it at a loopback update server and a key made by the test.
#include <cstdlib>

#include "context/app_context.hpp"

namespace vantrel::context {

UpdaterBuildSettings updater_build_settings() {
    UpdaterBuildSettings settings{VANTREL_UPDATER_ENDPOINT, VANTREL_UPDATER_PUBKEY, false};
#if defined(VANTREL_UPDATER_TEST_BUILD)
    settings.test_build = true;
    if (const char* endpoint = std::getenv("VANTREL_UPDATER_ENDPOINT")) {
        settings.endpoint = endpoint;
    }
    if (const char* pubkey = std::getenv("VANTREL_UPDATER_PUBKEY")) {
        settings.pubkey = pubkey;
    }
#endif
    return settings;
}

}  // namespace vantrel::context
