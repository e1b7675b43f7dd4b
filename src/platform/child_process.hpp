#pragma once

// Child processes for the external tools (yt-dlp, ffmpeg, deno).
//
// Every child is started from an argument vector, never through a shell, in a process group of
// its own (so one signal reaches it and everything it starts), with standard input from
// /dev/null, standard output and standard error through close-on-exec pipes, SIGINT, SIGTERM,
// SIGPIPE, SIGHUP and SIGQUIT at their defaults, an empty signal mask and no other inherited
// descriptors.
//
// Typical uses:
//   - run a short probe and get both outputs whole:
//       auto run = platform::run_and_collect(path, {"--version"}, 15s);
//       if (!run) ...start failed (run.error() is a Process AppError with the system's text)
//       if (run->timed_out) ...the child and its tree were killed and reaped
//       else run->status.success(), run->out, run->err
//   - stream a long-running child: ChildProcess::start, take_stdout()/take_stderr() and read
//     them with platform::LineReader (line_reader.hpp) on threads of your own, then wait().
//
// No child outlives its owner: destroying a ChildProcess that has not been seen to exit kills
// its whole tree and reaps it. Nor the program: every child is listed with the guard
// (child_guard.hpp), which kills its group when the program ends without a word. wait() observes
// the exit without reaping, so the pid cannot be reused by another process while the owner still
// hands it to interrupt/kill functions (the registry of running downloads relies on this); the
// zombie is reaped by the destructor.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "error.hpp"
#include "platform/child_guard.hpp"
#include "platform/unique_fd.hpp"

namespace vantrel::platform {

// The longest text that one argument of a child's command line can carry: Linux refuses an
// argument string of more than 32 pages (MAX_ARG_STRLEN, 131,072 bytes with its terminating
// NUL) with E2BIG.
inline constexpr size_t kMaxArgumentBytes = 131'071;

struct ExitStatus {
    int code = 0;    // the exit code when the child exited on its own
    int signal = 0;  // the signal that ended it, else 0
    bool success() const { return signal == 0 && code == 0; }
};

class ChildProcess {
  public:
    // Starts `program` with `args` (argv[1..]). A program without a "/" is looked up on PATH.
    // A failure carries the system's error text (for example "No such file or directory") as
    // the message of a Process error, so callers can wrap it in their own sentence. A probe is
    // ended by the exit sweep (end_probes), any other child by its owner.
    static Result<ChildProcess> start(const std::filesystem::path& program,
                                      std::span<const std::string> args,
                                      ChildRole role = ChildRole::Task);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Kills the whole tree when the child has not been seen to exit, then reaps it.
    ~ChildProcess();

    pid_t pid() const { return pid_; }

    // The reading ends of the two pipes; each can be taken once (later calls give an empty fd).
    UniqueFd take_stdout() { return std::move(stdout_); }
    UniqueFd take_stderr() { return std::move(stderr_); }

    // Blocks until the child has exited. Call from one thread at a time.
    Result<ExitStatus> wait();
    // As wait(), but gives nullopt when the child is still running after `limit`.
    Result<std::optional<ExitStatus>> wait_for(std::chrono::milliseconds limit);

    // SIGINT to the child's process group: yt-dlp and ffmpeg then finish the file they write.
    void interrupt() const;
    // SIGKILL to the group and to every descendant that left it.
    void kill_tree() const;

  private:
    ChildProcess() = default;
    void finish();

    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
    UniqueFd stdout_;
    UniqueFd stderr_;
};

// Free forms for callers that only hold a pid (the registry of running downloads). `pid` must be
// the leader of its own group, as every ChildProcess is. Failures (an ended process) are ignored.
void interrupt_process_group(pid_t pid);
void kill_process_tree(pid_t pid);

// The descendants of `pid` (children, their children, ...) found under /proc, whatever group
// they are in.
std::vector<pid_t> find_descendants(pid_t pid);

struct CollectedRun {
    bool timed_out = false;   // the limit passed first: the tree was killed, outputs are partial
    bool overflowed = false;  // an output passed its size limit: the tree was killed, as above
    ExitStatus status;        // meaningful only when neither of the above
    std::string out;
    std::string err;
};

// Starts the program and collects both outputs whole (draining both pipes while waiting, so a
// chatty child never blocks), until it has exited and both pipes are closed, or until `limit`
// has passed since the start, or until one output would pass `max_output_bytes` (each output
// counted on its own; none: no size limit). Nothing is left running either way. The child is a
// probe: the exit sweep ends it.
Result<CollectedRun> run_and_collect(const std::filesystem::path& program,
                                     std::span<const std::string> args,
                                     std::chrono::milliseconds limit,
                                     std::optional<size_t> max_output_bytes = std::nullopt);

}  // namespace vantrel::platform
