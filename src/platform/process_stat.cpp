#include "platform/process_stat.hpp"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace vantrel::platform {

std::optional<ProcessStat> read_process_stat(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), {}};
    // The command name sits in parentheses and may itself hold ") " or a line break; the
    // fields follow the last ")".
    const auto close = stat.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(close + 1));
    ProcessStat result;
    fields >> result.state >> result.parent;
    // Fields 5 to 21 lie between the parent (field 4) and the start time (field 22).
    std::string skipped;
    for (int field = 5; field <= 21 && fields >> skipped; ++field) {
    }
    fields >> result.start_time;
    if (!fields) {
        return std::nullopt;
    }
    return result;
}

}  // namespace vantrel::platform
