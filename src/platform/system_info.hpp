#pragma once

#include <string>

namespace vantrel::platform {

// The running system's name, family and architecture, e.g. "Linux linux (x86_64)".
std::string system_description();

}  // namespace vantrel::platform
