/*
 * Starts external programs with posix_spawn in a process group of their own, with both outputs on
 * pipes, and lists each one with the guard. ChildProcess owns the pid. wait and wait_for observe
 * the exit with WNOWAIT and cache it, so the pid stays reserved until finish unlists and reaps it.
 * kill_process_tree freezes the group, finds descendants under /proc and then kills them all.
 * run_and_collect combines these: it drains both pipes of a probe until both close, the deadline
 * passes or an output grows too large, and leaves the destructor to kill and reap.
 */
#include "platform/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>
#include <unordered_map>

#include "platform/fd_io.hpp"
#include "platform/process_stat.hpp"

extern char** environ;

namespace vantrel::platform {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Takes an explicit number because posix_spawn and the file-action calls return their error rather
// than setting errno.
AppError system_error(int err) {
    return AppError::process(std::strerror(err));
}

// Everything posix_spawn needs, released in one place whatever happens.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attr{};
    // Records which of the two objects were initialised, so the destructor destroys only those
    // when prepare fails halfway.
    bool actions_ready = false;
    bool attr_ready = false;

    ~SpawnSetup() {
        if (actions_ready) {
            posix_spawn_file_actions_destroy(&actions);
        }
        if (attr_ready) {
            posix_spawnattr_destroy(&attr);
        }
    }
};

// Returns 0, or the error number of the first step that failed. The close-on-exec pipe ends are
// duplicated onto 1 and 2, and dup2 leaves the new descriptors open across exec.
int prepare(SpawnSetup& s, int out_fd, int err_fd) {
    if (int rc = posix_spawn_file_actions_init(&s.actions); rc != 0) {
        return rc;
    }
    s.actions_ready = true;
    if (int rc = posix_spawnattr_init(&s.attr); rc != 0) {
        return rc;
    }
    s.attr_ready = true;

    int rc = posix_spawn_file_actions_addopen(&s.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (rc == 0) {
        rc = posix_spawn_file_actions_adddup2(&s.actions, out_fd, STDOUT_FILENO);
    }
    if (rc == 0) {
        rc = posix_spawn_file_actions_adddup2(&s.actions, err_fd, STDERR_FILENO);
    }
    if (rc == 0) {
        // Whatever else this process has open (a library's descriptor without close-on-exec)
        // stays out of the child.
        rc = posix_spawn_file_actions_addclosefrom_np(&s.actions, STDERR_FILENO + 1);
    }
    if (rc != 0) {
        return rc;
    }

    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored disposition survives exec, so these signals are reset explicitly; otherwise a
    // child could ignore the SIGINT that interrupt sends.
    for (int sig : {SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT}) {
        sigaddset(&defaults, sig);
    }
    sigset_t empty;
    sigemptyset(&empty);
    // Group 0 makes the child's pid its group id, which is why killpg(pid) reaches it and
    // everything it starts.
    if ((rc = posix_spawnattr_setsigdefault(&s.attr, &defaults)) != 0 ||
        (rc = posix_spawnattr_setsigmask(&s.attr, &empty)) != 0 ||
        (rc = posix_spawnattr_setpgroup(&s.attr, 0)) != 0 ||
        (rc = posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                    POSIX_SPAWN_SETSIGMASK)) != 0) {
        return rc;
    }
    return 0;
}

// Any code other than CLD_EXITED (killed, dumped) carries the signal in si_status. For example, a
// SIGKILL gives code -1 and signal 9, so success() is false.
ExitStatus status_from(const siginfo_t& info) {
    ExitStatus status;
    if (info.si_code == CLD_EXITED) {
        status.code = info.si_status;
    } else {
        status.code = -1;
        status.signal = info.si_status;
    }
    return status;
}

}  // namespace

Result<ChildProcess> ChildProcess::start(const fs::path& program, std::span<const std::string> args,
                                         ChildRole role) {
    std::array<int, 2> out_pipe{-1, -1};
    std::array<int, 2> err_pipe{-1, -1};
    if (pipe2(out_pipe.data(), O_CLOEXEC) != 0) {
        return fail(system_error(errno));
    }
    // UniqueFd closes these on every early return. The write ends also close when start returns,
    // leaving the child as the only writer, so the reader sees end of file once the child's tree
    // closes them.
    UniqueFd out_read(out_pipe[0]), out_write(out_pipe[1]);
    if (pipe2(err_pipe.data(), O_CLOEXEC) != 0) {
        return fail(system_error(errno));
    }
    UniqueFd err_read(err_pipe[0]), err_write(err_pipe[1]);

    SpawnSetup setup;
    if (int rc = prepare(setup, out_write.get(), err_write.get()); rc != 0) {
        return fail(system_error(rc));
    }

    const std::string path = program.string();
    // argv points into `path` and `args`, which must stay alive until the spawn call returns;
    // argv[0] is the program as given.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    // "yt-dlp" is searched on PATH; "./yt-dlp" and "/usr/bin/yt-dlp" are used as given.
    const bool search = path.find('/') == std::string::npos;
    const int rc =
        search ? posix_spawnp(&pid, path.c_str(), &setup.actions, &setup.attr, argv.data(), environ)
               : posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
    if (rc != 0) {
        return fail(system_error(rc));
    }

    guard_child(pid, role);
    ChildProcess child;
    child.pid_ = pid;
    child.stdout_ = std::move(out_read);
    child.stderr_ = std::move(err_read);
    return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      status_(std::exchange(other.status_, std::nullopt)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The object's current child is killed if it has not exited, then reaped, before its pid
        // is overwritten; otherwise it would be left unreaped.
        finish();
        pid_ = std::exchange(other.pid_, -1);
        status_ = std::exchange(other.status_, std::nullopt);
        stdout_ = std::move(other.stdout_);
        stderr_ = std::move(other.stderr_);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    finish();
}

// A moved-from object has pid -1 and does nothing here. The child is unlisted before waitpid reaps
// it, so the guard never holds a pid that could already name another process.
void ChildProcess::finish() {
    if (pid_ <= 0) {
        return;
    }
    if (!status_) {
        kill_process_tree(pid_);
    }
    unguard_child(pid_);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

Result<ExitStatus> ChildProcess::wait() {
    if (status_) {
        return *status_;
    }
    siginfo_t info{};
    // WNOWAIT leaves the child a zombie, so its pid stays reserved for interrupt and kill_tree.
    // The cached status answers later calls without a system call.
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) {
            return fail(AppError::io(std::strerror(errno)));
        }
    }
    status_ = status_from(info);
    return *status_;
}

Result<std::optional<ExitStatus>> ChildProcess::wait_for(std::chrono::milliseconds limit) {
    if (status_) {
        return status_;
    }
    const auto deadline = Clock::now() + limit;
    // If pidfd_open fails it returns -1 and the fd is invalid, so the loop falls back to short
    // sleeps.
    UniqueFd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
    for (;;) {
        siginfo_t info{};
        // With WNOHANG and no exit yet, waitid returns 0 and may leave si_pid untouched, so zero
        // here means "still running".
        info.si_pid = 0;
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | WNOHANG) != 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(AppError::io(std::strerror(errno)));
        }
        if (info.si_pid == pid_) {
            status_ = status_from(info);
            return status_;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::optional<ExitStatus>{};
        }
        if (pidfd.valid()) {
            pollfd p{pidfd.get(), POLLIN, 0};
            (void)poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1'000'000)));
        } else {
            // Kernels without pidfd: look again shortly.
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
    }
}

void ChildProcess::interrupt() const {
    if (pid_ > 0 && !status_) {
        interrupt_process_group(pid_);
    }
}

// Unlike interrupt, this still signals after an observed exit; the pid is unreaped and so cannot
// name another process.
void ChildProcess::kill_tree() const {
    if (pid_ > 0) {
        kill_process_tree(pid_);
    }
}

void interrupt_process_group(pid_t pid) {
    if (pid > 0) {
        (void)killpg(pid, SIGINT);
    }
}

// Builds a parent-to-children map from every numeric /proc entry and walks it depth first. A /proc
// error ends the scan early and gives a partial list. For example, root 100 with child 101 and
// grandchild 102 gives {101, 102}; the root itself is not included.
std::vector<pid_t> find_descendants(pid_t root) {
    std::unordered_map<pid_t, std::vector<pid_t>> children;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (auto stat = read_process_stat(pid)) {
            children[stat->parent].push_back(pid);
        }
    }
    std::vector<pid_t> found;
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t next = pending.back();
        pending.pop_back();
        if (auto it = children.find(next); it != children.end()) {
            for (pid_t child : it->second) {
                found.push_back(child);
                pending.push_back(child);
            }
        }
    }
    return found;
}

void kill_process_tree(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    // Freeze the group first so nobody forks while the tree is walked; descendants are found
    // before anything dies, since a dead parent's children are handed to init at once.
    (void)killpg(pid, SIGSTOP);
    const std::vector<pid_t> descendants = find_descendants(pid);
    (void)killpg(pid, SIGKILL);
    (void)kill(pid, SIGKILL);
    // These descendants may have left the group, so killpg missed them; each is killed by pid.
    for (pid_t d : descendants) {
        (void)kill(d, SIGKILL);
    }
}

// The deadline runs from before the start. With a 15 s limit and pipes that close after 14 s,
// wait_for gets the remaining 1 s.
Result<CollectedRun> run_and_collect(const fs::path& program, std::span<const std::string> args,
                                     std::chrono::milliseconds limit,
                                     std::optional<size_t> max_output_bytes) {
    const auto deadline = Clock::now() + limit;
    auto started = ChildProcess::start(program, args, ChildRole::Probe);
    if (!started) {
        return fail(started.error());
    }
    ChildProcess child = std::move(*started);
    // The child object keeps the pid, so every return below goes through its destructor: kill if
    // no exit was seen, then reap.
    std::array<UniqueFd, 2> fds{child.take_stdout(), child.take_stderr()};
    CollectedRun run;
    std::array<std::string*, 2> sinks{&run.out, &run.err};

    auto time_left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    };
    std::array<char, 8192> buffer{};
    while (fds[0].valid() || fds[1].valid()) {
        const auto left = time_left();
        if (left.count() <= 0) {
            run.timed_out = true;
            return run;  // the child's destructor kills the tree and reaps it
        }
        std::array<pollfd, 2> polls{};
        for (size_t i = 0; i < 2; ++i) {
            // poll ignores an fd of -1, so a closed side stays in the array without reporting
            // events.
            polls[i] = {fds[i].valid() ? fds[i].get() : -1, POLLIN, 0};
        }
        const int ready = poll(polls.data(), polls.size(),
                               static_cast<int>(std::min<long long>(left.count(), 1'000'000)));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(system_error(errno));
        }
        for (size_t i = 0; i < 2; ++i) {
            // revents also reports POLLHUP, so a closed pipe is read once more, gives 0 and is
            // dropped.
            if (!fds[i].valid() || polls[i].revents == 0) {
                continue;
            }
            const auto n = read_some(fds[i], buffer);
            if (n && *n > 0) {
                // Written as a subtraction so nothing can overflow; the sink never exceeds the
                // limit. With a limit of 10, 8 held and 3 read, 3 > 2 overflows; reaching exactly
                // 10 is allowed.
                if (max_output_bytes && *n > *max_output_bytes - sinks[i]->size()) {
                    run.overflowed = true;
                    return run;  // the child's destructor kills the tree and reaps it
                }
                sinks[i]->append(buffer.data(), *n);
            } else if (n || n.error() != std::errc::resource_unavailable_try_again) {
                fds[i].reset();
            }
        }
    }
    // Both pipes may close before the child exits. A limit of 0 still checks once for an exit.
    auto status = child.wait_for(std::max(time_left(), std::chrono::milliseconds(0)));
    if (!status) {
        return fail(AppError::process(status.error().message()));
    }
    // Still running: returning destroys the child, which kills and reaps it.
    if (!*status) {
        run.timed_out = true;
        return run;
    }
    // status_ is now set, so the destructor only reaps.
    run.status = **status;
    return run;
}

}  // namespace vantrel::platform
