#include "platform/process_stat.hpp"

#include <fcntl.h>

#include <sstream>
#include <string>

#include "platform/fd_io.hpp"

namespace vantrel::platform {

std::optional<ProcessStat> read_process_stat(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    return read_process_stat(UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)));
}

std::optional<ProcessStat> read_process_stat(const UniqueFd& stat_file) {
    // Read through the descriptor, not a stream: libstdc++'s file stream throws when a read
    // fails, and this one fails whenever the process is reaped between the open and the read.
    std::string stat;
    if (!stat_file.valid() || read_all(stat_file, stat, 4096)) {
        return std::nullopt;
    }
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
