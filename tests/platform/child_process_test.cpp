/*
 * Exercises ChildProcess and run_and_collect by starting real shells and inspecting their output,
 * exit status and /proc entries. A started child leads its own process group, reads /dev/null, has
 * default signal handling with nothing blocked, and holds only descriptors 0 to 2. The tests use
 * wait, wait_for, interrupt and kill_tree to end or observe the child, and check that destroying
 * an unreaped child ends its whole tree. run_and_collect reads both pipes together until the child
 * exits or its time limit passes, and then kills the tree. Scripts print the pids of their
 * descendants so that wait_until_gone can confirm each one ended.
 */
#include "platform/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/line_reader.hpp"
#include "support/process_state.hpp"

namespace vantrel::platform {
namespace {

using namespace std::chrono_literals;
using Args = std::vector<std::string>;

using testing::wait_until_gone;

// Reads until end of file and puts back each newline, so the result matches output that ends in a
// newline.
std::string read_whole(UniqueFd fd) {
    LineReader reader(std::move(fd));
    std::string all;
    while (auto line = reader.next()) {
        all += *line + "\n";
    }
    return all;
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions work only in functions that
// return void.
ChildProcess start_sh(const std::string& script) {
    auto child = ChildProcess::start("sh", Args{"-c", script});
    EXPECT_TRUE(child.has_value()) << (child ? "" : child.error().message());
    return std::move(*child);
}

// Pids that `script` prints on its standard output, one a line.
std::vector<pid_t> read_pids(ChildProcess& child, size_t count) {
    // Takes ownership of the stdout pipe, so a child can be read this way only once; it returns
    // fewer pids if output ends early.
    LineReader reader(child.take_stdout());
    std::vector<pid_t> pids;
    while (pids.size() < count) {
        auto line = reader.next();
        if (!line) {
            break;
        }
        pids.push_back(static_cast<pid_t>(std::stol(*line)));
    }
    return pids;
}

TEST(ChildProcess, PipesExitCodesAndSignals) {
    // Reading stdout fully before stderr works here only because each stream carries one short
    // line, well within a pipe's capacity.
    auto child = start_sh("echo out; echo err >&2; exit 3");
    EXPECT_EQ(read_whole(child.take_stdout()), "out\n");
    EXPECT_EQ(read_whole(child.take_stderr()), "err\n");
    auto status = child.wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 3);
    EXPECT_FALSE(status->success());

    // The shell signals itself, so the status holds the signal and does not count as success.
    auto killed = start_sh("kill -TERM $$");
    auto ended = killed.wait();
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->signal, SIGTERM);
    EXPECT_FALSE(ended->success());
}

TEST(ChildProcess, ArgumentsPassVerbatimWithoutAShell) {
    // The words after the script become $0 and $@, and printf wraps each in bars, which shows that
    // spaces, $, ;, an empty string and a leading dash arrive unexpanded.
    const Args args = {"-c", "printf '%s|' \"$@\"", "sh", "a b", "$HOME", "; rm -rf /", "", "-x"};
    auto child = ChildProcess::start("/bin/sh", args);
    ASSERT_TRUE(child);
    EXPECT_EQ(read_whole(child->take_stdout()), "a b|$HOME|; rm -rf /||-x|\n");
    EXPECT_TRUE(child->wait()->success());
}

TEST(ChildProcess, MissingProgramFailsWithTheSystemText) {
    // An absolute path and a bare name looked up on PATH both report the system's text for a
    // missing file.
    for (const char* program : {"/nonexistent/yt-dlp", "vantrel-no-such-tool"}) {
        auto child = ChildProcess::start(program, Args{});
        ASSERT_FALSE(child) << program;
        EXPECT_EQ(child.error().kind(), AppError::Kind::Process);
        EXPECT_EQ(child.error().message(), "No such file or directory");
    }
}

TEST(ChildProcess, OwnGroupNullInputDefaultSignalsNoInheritedDescriptors) {
    // The parent ignores SIGINT and blocks SIGTERM; the child must still get both defaults.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old {};
    sigaction(SIGINT, &ignore, &old);
    sigset_t block, old_mask;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &block, &old_mask);
    // Without close-on-exec this descriptor would be inherited unless the child closes it, so "ls"
    // below would list it.
    const int leaked = open("/dev/null", O_RDONLY);  // no close-on-exec on purpose

    // No pipeline: a shell holds a pipeline's pipe until it has started both sides, so "ls"
    // could list that pipe among the shell's descriptors.
    auto child = start_sh("cut -d' ' -f5 /proc/$$/stat; cat; ls /proc/$$/fd");
    const std::string out = read_whole(child.take_stdout());
    EXPECT_TRUE(child.wait()->success());
    // Read by the program itself, with no shell that blocks signals around its forks.
    auto signals = ChildProcess::start("grep", Args{"-E", "^Sig(Blk|Ign)", "/proc/self/status"});
    ASSERT_TRUE(signals);
    const std::string signal_lines = read_whole(signals->take_stdout());
    // The parent's descriptor, SIGINT handling and mask are restored only after both children have
    // started.
    close(leaked);
    sigaction(SIGINT, &old, nullptr);
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);

    std::istringstream shell_lines(out);
    std::string pgid, fds, fd;
    std::getline(shell_lines, pgid);
    while (std::getline(shell_lines, fd)) {
        fds += fd + " ";
    }
    std::istringstream lines(signal_lines);
    std::string ignored, blocked;
    // In /proc status, SigBlk comes before SigIgn, hence this reading order.
    std::getline(lines, blocked);
    std::getline(lines, ignored);
    // Leading its own group means the child's pgid equals its pid.
    EXPECT_EQ(pgid, std::to_string(child.pid()));
    EXPECT_EQ(fds, "0 1 2 ");  // "cat" read nothing: standard input is /dev/null
    EXPECT_EQ(blocked, "SigBlk:\t0000000000000000");
    // SigIgn is a hex mask in which signal n is bit n-1, so the SIGINT bit must be clear.
    const unsigned long long ign = std::stoull(ignored.substr(ignored.find('\t') + 1), nullptr, 16);
    EXPECT_EQ(ign & (1ULL << (SIGINT - 1)), 0u);
}

TEST(ChildProcess, WaitForGivesNothingWhileRunning) {
    auto child = start_sh("sleep 0.3");
    // While the child runs, wait_for succeeds with an empty optional; once the child has exited,
    // it holds the status.
    auto early = child.wait_for(20ms);
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->has_value());
    auto later = child.wait_for(5s);
    ASSERT_TRUE(later && later->has_value());
    EXPECT_TRUE((*later)->success());
}

TEST(ChildProcess, InterruptReachesTheWholeGroup) {
    // A foreground grandchild: a shell's background jobs ignore SIGINT by rule.
    auto child = start_sh("sh -c 'echo $$; exec sleep 30'; exit 0");
    const auto pids = read_pids(child, 1);
    ASSERT_EQ(pids.size(), 1u);
    // The signal goes to the group, reaching the grandchild that the outer shell waits on.
    child.interrupt();
    auto status = child.wait_for(5s);
    ASSERT_TRUE(status && status->has_value());
    EXPECT_TRUE(wait_until_gone(pids[0]));
}

TEST(ChildProcess, KillTreeEndsDescendantsThatLeftTheGroup) {
    // One grandchild stays in the group, one starts a session of its own.
    auto child = start_sh("sleep 30 & echo $!; setsid sh -c 'echo $$; exec sleep 30' & wait");
    const auto pids = read_pids(child, 2);
    ASSERT_EQ(pids.size(), 2u);
    // Both grandchildren count as descendants, including the one in another session and group.
    EXPECT_EQ(find_descendants(child.pid()).size(), 2u);
    // This also reaches the setsid grandchild, which a signal to the group alone would miss.
    child.kill_tree();
    auto status = child.wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->signal, SIGKILL);
    for (pid_t pid : pids) {
        EXPECT_TRUE(wait_until_gone(pid)) << pid;
    }
}

TEST(ChildProcess, LettingGoBeforeWaitingEndsTheTree) {
    pid_t pid = 0;
    std::vector<pid_t> pids;
    {
        auto child = start_sh("setsid sleep 30 & echo $!; exec sleep 30");
        pid = child.pid();
        pids = read_pids(child, 1);
    }
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_TRUE(wait_until_gone(pid));
    EXPECT_TRUE(wait_until_gone(pids[0]));
    // A missing /proc entry shows the child was reaped and not left as a zombie.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));  // reaped too
}

TEST(RunAndCollect, CollectsBothOutputsWhole) {
    // More than a pipe holds on each stream, interleaved: a reader of one would block the child.
    auto run = run_and_collect(
        "sh",
        Args{"-c",
             "i=0; while [ $i -lt 3000 ]; do echo out$i; echo err$i >&2; i=$((i+1)); done; "
             "exit 7"},
        10s);
    ASSERT_TRUE(run);
    EXPECT_FALSE(run->timed_out);
    EXPECT_EQ(run->status.code, 7);
    // 3000 lines on each stream confirm nothing was lost, and checking both ends confirms the
    // order.
    EXPECT_EQ(std::count(run->out.begin(), run->out.end(), '\n'), 3000);
    EXPECT_EQ(std::count(run->err.begin(), run->err.end(), '\n'), 3000);
    EXPECT_TRUE(run->out.ends_with("out2999\n"));
    EXPECT_TRUE(run->err.starts_with("err0\nerr1\n"));
}

TEST(RunAndCollect, TimeLimitKillsTheTreeAndLeavesNothing) {
    const auto before = std::chrono::steady_clock::now();
    // The script prints the shell's pid and the background sleep's, then waits past the 300 ms
    // limit.
    auto run = run_and_collect("sh", Args{"-c", "echo $$; sleep 30 & echo $!; wait"}, 300ms);
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->timed_out);
    // Far below the 30 s sleep, so the time limit ended the run, not the sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    std::istringstream lines(run->out);
    std::string line;
    int seen = 0;
    while (std::getline(lines, line)) {
        ++seen;
        EXPECT_TRUE(wait_until_gone(static_cast<pid_t>(std::stol(line)))) << line;
    }
    // Output written before the kill is still returned, so both pids appear.
    EXPECT_EQ(seen, 2);
}

TEST(RunAndCollect, StartFailureIsAnError) {
    // A program that cannot be started yields a Process error instead of a run with a status.
    auto run = run_and_collect("/nonexistent/tool", Args{"--version"}, 1s);
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error().kind(), AppError::Kind::Process);
}

}  // namespace
}  // namespace vantrel::platform
