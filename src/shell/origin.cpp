#include "shell/origin.hpp"

namespace vantrel::shell {

bool is_app_uri(std::string_view uri) {
    if (!uri.starts_with(kAppOrigin)) {
        return false;
    }
    const std::string_view rest = uri.substr(kAppOrigin.size());
    // "vantrel://localhost.example/" or "vantrel://localhost:1/" name another origin.
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace vantrel::shell
