// Compiled into each executable on its own, beside its updater settings: only the test build
// (VANTREL_UPDATER_TEST_BUILD) reads the environment.
#include "context/tool_sources_build.hpp"

#include <cstdlib>

namespace vantrel::context {

std::optional<std::string> tool_release_base_override() {
#if defined(VANTREL_UPDATER_TEST_BUILD)
    if (const char* base = std::getenv("VANTREL_TOOLS_RELEASE_BASE"); base && *base) {
        return std::string(base);
    }
#endif
    return std::nullopt;
}

}  // namespace vantrel::context
