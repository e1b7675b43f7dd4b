/*
 * Tests run_exit_sweep, the shutdown cleanup. For each active-process entry that has a pid, it
 * sets the cancel flag and ends the whole process tree with SIGKILL, including children that
 * ignore interrupts and grandchildren moved to their own session. Entries without a pid are
 * skipped, and entries stay in the map. The sweep may run twice and may be given a null state, and
 * each call writes one shutdown line to the log. A blocking run_and_collect probe still running at
 * the sweep is also killed.
 */
#include <chrono>
#include <fstream>
#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "exit_sweep.hpp"
#include "platform/child_process.hpp"
#include "platform/line_reader.hpp"
#include "support/process_state.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using ExitSweep = testing::TempDataDir;

// Trees that outlive the stop (here they ignore the interrupt, and no driver waits for them)
// are ended.
TEST_F(ExitSweep, StopsEveryDownloadThenEndsEveryRegisteredTreeAndLeavesTheMap) {
    AppState state(AppConfig{});
    std::vector<platform::ChildProcess> children;
    std::vector<pid_t> grandchildren;
    for (const char* id : {"dl-1", "dl-2"}) {
        // The shell ignores INT, starts a sleep in a new session with setsid, prints that sleep's
        // pid, then sleeps itself. A signal to the shell or its process group alone would
        // therefore not end the grandchild.
        auto child = platform::ChildProcess::start(
            "sh",
            std::vector<std::string>{"-c", "trap '' INT; setsid sleep 60 & echo $!; sleep 60"});
        ASSERT_TRUE(child);
        platform::LineReader reader(child->take_stdout());
        // The first stdout line is the grandchild's pid; value() throws if the stream ends first.
        grandchildren.push_back(static_cast<pid_t>(std::stol(reader.next().value())));
        ActiveProcess entry;
        entry.pid = static_cast<uint32_t>(child->pid());
        state.active_processes->entries[id] = entry;
        children.push_back(std::move(*child));
    }
    state.active_processes->entries["dl-3"] = ActiveProcess{};  // not started yet: skipped

    run_exit_sweep(&state);
    run_exit_sweep(&state);  // the second pass of a quit finds the same entries

    for (auto& child : children) {
        // The outer optional says the wait itself succeeded; the inner one says the child exited
        // within five seconds.
        auto status = child.wait_for(5s);
        ASSERT_TRUE(status && status->has_value());
        EXPECT_EQ((*status)->signal, SIGKILL);
    }
    for (pid_t pid : grandchildren) {
        EXPECT_TRUE(testing::wait_until_gone(pid)) << pid;
    }
    // The sweep leaves all three entries in place, including the skipped dl-3.
    EXPECT_EQ(state.active_processes->entries.size(), 3u);
    // Stopped as the stop button does: each driver then ends its download as stopped.
    EXPECT_TRUE(state.active_processes->entries["dl-1"].cancel_flag->load());

    // With a null state there is nothing to stop, but the shutdown line is still logged.
    run_exit_sweep(nullptr);
    const std::string log = read_file(data_dir() / "logs" / "vantrel.log");
    size_t lines = 0;
    // Counts occurrences of the shutdown line: two sweeps with a state and one with null give 3.
    for (size_t at = 0; (at = log.find("[INFO] [APP] Vantrel kapatılıyor, süreçler temizlendi\n",
                                       at)) != std::string::npos;
         ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, 3u);
}

TEST_F(ExitSweep, EndsARunningProbe) {
    AppState state(AppConfig{});
    const auto pid_file = root() / "probe.pid";
    const std::vector<std::string> args = {"-c",
                                           "echo $$ >'" + pid_file.string() + "'; exec sleep 600"};
    // run_and_collect blocks until the child ends, so it runs on its own thread, with patience()
    // as its time limit.
    auto probe = std::async(std::launch::async, [&] {
        return platform::run_and_collect("sh", args, testing::patience());
    });
    pid_t pid = 0;
    // The shell writes its pid and then execs sleep, so the recorded pid is the sleep's own.
    ASSERT_TRUE(testing::eventually([&] { return std::ifstream(pid_file) >> pid && pid > 0; }));

    run_exit_sweep(&state);

    EXPECT_TRUE(
        testing::eventually([&] { return probe.wait_for(0s) == std::future_status::ready; }));
    const auto run = probe.get();
    ASSERT_TRUE(run);
    // The probe ends because of the sweep's SIGKILL, not because its time limit ran out.
    EXPECT_FALSE(run->timed_out);
    EXPECT_EQ(run->status.signal, SIGKILL);
    EXPECT_TRUE(testing::wait_until_gone(pid));
}

}  // namespace
}  // namespace vantrel
