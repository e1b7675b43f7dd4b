/*
 * Starts desktop helpers as children the caller never waits for. spawn_detached builds the
 * argument list, has SpawnSetup give the child /dev/null on descriptors 0 to 2, no other
 * descriptor, a session of its own, an empty signal mask and default actions, then hands the pid
 * to a detached thread that reaps it. open_with_default_app goes through xdg-open.
 * reveal_in_file_manager asks the file manager over gdbus with a file_uri() address and falls back
 * to opening the holding folder.
 */
#include "platform/opener.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/child_process.hpp"
#include "util/percent_encode.hpp"

// posix_spawnp is given this process's environment as it stands.
extern char** environ;

namespace vantrel::platform {

namespace fs = std::filesystem;

namespace {

// How long a file manager may take to answer (it may first have to be started by the bus).
constexpr std::chrono::seconds kRevealAnswerLimit{10};

// Owns the spawn file actions and attributes for one spawn and destroys both when it goes; copying
// is deleted so they are destroyed only once.
class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        // The child reads nothing of ours and writes into neither our terminal nor our pipes.
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
        // No pipe of a running download may stay open in a desktop program.
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);

        posix_spawnattr_init(&attr_);
        // A signal mask is inherited across exec, so a signal blocked here would stay blocked in
        // the child; it starts with none.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        // An ignored signal stays ignored across exec, so these are set back to their default
        // action in the child.
        for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) {
            sigaddset(&defaults, sig);
        }
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        // SETSIGMASK and SETSIGDEF make the two settings above take effect; SETSID keeps the
        // terminal's Ctrl-C and hangup from reaching the child.
        posix_spawnattr_setflags(
            &attr_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attr() const { return &attr_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

}  // namespace

Result<void> spawn_detached(const std::string& program, std::span<const std::string> args) {
    std::vector<char*> argv;
    // The program name is argv[0]; the strings outlive the call, and the const_cast only meets the
    // C signature.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    const SpawnSetup setup;
    pid_t pid = -1;
    const int rc =
        posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
    // posix_spawnp returns the error number instead of setting errno.
    if (rc != 0) {
        return fail(AppError::process(std::strerror(rc)));
    }
    // Without a wait the ended child stays a zombie; the thread retries when a signal interrupts
    // waitpid.
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

Result<void> open_with_default_app(const fs::path& target) {
    const std::string args[] = {target.string()};
    return spawn_detached("xdg-open", args);
}

std::string file_uri(const fs::path& absolute) {
    std::string uri = "file://";
    for (const fs::path& part : absolute.relative_path()) {
        uri += '/';
        uri += percent_encode_path_segment(part.string());
    }
    return absolute.relative_path().empty() ? uri + "/" : uri;
}

Result<void> reveal_in_file_manager(const fs::path& target) {
    // The address is percent-encoded, so it cannot break out of the quoted GVariant text.
    const std::vector<std::string> args = {
        "call",
        "--session",
        "--timeout",
        std::to_string(kRevealAnswerLimit.count()),
        "--dest",
        "org.freedesktop.FileManager1",
        "--object-path",
        "/org/freedesktop/FileManager1",
        "--method",
        "org.freedesktop.FileManager1.ShowItems",
        "['" + file_uri(fs::absolute(target)) + "']",
        "''",
    };
    // Two seconds over the D-Bus timeout, so gdbus normally gives up and reports first.
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kRevealAnswerLimit) +
                       std::chrono::seconds(2);
    auto call = run_and_collect("gdbus", args, limit);
    // Not starting, timing out and a failed status all fall back.
    if (call && !call->timed_out && call->status.success()) {
        return {};
    }
    // A bare file name has no parent, so the current folder is opened.
    return open_with_default_app(target.has_parent_path() ? target.parent_path() : fs::path("."));
}

}  // namespace vantrel::platform
