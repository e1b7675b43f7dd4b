#include "support/process_state.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/process_stat.hpp"
#include "support/eventually.hpp"

namespace vantrel::testing {

bool process_running(pid_t pid) {
    const auto stat = platform::read_process_stat(pid);
    return stat && stat->state != 'Z';
}

std::optional<uint64_t> start_time(pid_t pid) {
    const auto stat = platform::read_process_stat(pid);
    return stat ? std::optional(stat->start_time) : std::nullopt;
}

std::string process_name(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

bool wait_until_gone(pid_t pid, std::chrono::milliseconds limit) {
    return eventually([pid] { return !process_running(pid); }, limit);
}

std::vector<pid_t> processes_mentioning(const std::string& needle) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = std::stoi(name);
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        const std::string cmdline{std::istreambuf_iterator<char>(in), {}};
        if (pid != ::getpid() && cmdline.find(needle) != std::string::npos &&
            process_running(pid)) {
            found.push_back(pid);
        }
    }
    return found;
}

}  // namespace vantrel::testing
