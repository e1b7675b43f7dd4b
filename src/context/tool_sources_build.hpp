#pragma once

#include <optional>
#include <string>

namespace vantrel::context {

// The one release folder all three tool installers download from in place of the real ones,
// or nothing. Compiled with the updater's build settings (context/tool_sources_build.cpp): the
// program never has one; its test build takes it from VANTREL_TOOLS_RELEASE_BASE, so a window
// test can install tools from a loopback server.
std::optional<std::string> tool_release_base_override();

}  // namespace vantrel::context
