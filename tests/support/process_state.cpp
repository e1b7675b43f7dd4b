/*
 * Reads /proc to tell tests whether a process runs, when it started, its short name, and which
 * processes mention a given text; wait_until_gone() polls process_running() through eventually().
 */
#include "support/process_state.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/fd_io.hpp"
#include "platform/process_stat.hpp"
#include "support/eventually.hpp"

namespace vantrel::testing {

bool process_running(pid_t pid) {
    const auto stat = platform::read_process_stat(pid);
    // An unreadable stat means the process is gone; a zombie ('Z') has ended though its entry
    // remains.
    return stat && stat->state != 'Z';
}

std::optional<uint64_t> start_time(pid_t pid) {
    const auto stat = platform::read_process_stat(pid);
    return stat ? std::optional(stat->start_time) : std::nullopt;
}

namespace {

// A /proc file of a process that may end meanwhile: its read then fails, which a file stream
// would throw for.
std::string proc_file(pid_t pid, const char* name) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string text;
    if (!fd.valid() || platform::read_all(fd, text, 1 << 20)) {
        return {};
    }
    return text;
}

}  // namespace

std::string process_name(pid_t pid) {
    const std::string comm = proc_file(pid, "comm");
    // comm ends with a newline; text without one is kept whole.
    return comm.substr(0, comm.find('\n'));
}

bool wait_until_gone(pid_t pid, std::chrono::milliseconds limit) {
    return eventually([pid] { return !process_running(pid); }, limit);
}

std::vector<pid_t> processes_mentioning(const std::string& needle) {
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries of /proc are processes; the rest are kernel files.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = std::stoi(name);
        const std::string cmdline = proc_file(pid, "cmdline");
        // cmdline holds the arguments separated by NUL bytes, so a needle with a space cannot
        // match across two arguments; this process is left out, and so are zombies.
        if (pid != ::getpid() && cmdline.find(needle) != std::string::npos &&
            process_running(pid)) {
            found.push_back(pid);
        }
    }
    return found;
}

}  // namespace vantrel::testing
