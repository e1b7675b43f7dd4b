// Compiled into each executable on its own, beside the updater's build settings: the program
// asks the Kick site itself; its test build (VANTREL_UPDATER_TEST_BUILD) takes the address of
// a loopback Kick server from VANTREL_KICK_BASE_URL when that is set.
#include <cstdlib>

#include "context/app_context.hpp"

namespace vantrel::context {

std::string kick_base_url_build_setting() {
    std::string base = ServiceAddresses{}.kick_base_url;
#if defined(VANTREL_UPDATER_TEST_BUILD)
    if (const char* url = std::getenv("VANTREL_KICK_BASE_URL")) {
        base = url;
    }
#endif
    return base;
}

}  // namespace vantrel::context
