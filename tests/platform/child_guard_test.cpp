#include "platform/child_guard.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/child_process.hpp"
#include "support/process_state.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel::platform {
namespace {

using Args = std::vector<std::string>;
using ChildGuard = testing::TempDataDir;

constexpr const char* kPidFileVariable = "VANTREL_CHILD_GUARD_PIDS";

bool running(pid_t pid) {
    return testing::process_running(pid);
}

std::string survivors(const std::vector<pid_t>& pids) {
    std::string text;
    for (pid_t pid : pids) {
        if (running(pid)) {
            text += std::to_string(pid) + " (" + testing::process_name(pid) + ") ";
        }
    }
    return text;
}

// Run only as a child of the test below, as a program that is then killed outright: starts a
// download's stand-in (with a child of its own, as yt-dlp starts ffmpeg) from a thread that ends
// at once, as a worker of the pool may, and a probe from another thread; notes every pid and
// the guard's, and waits.
TEST(ChildGuardProgram, DISABLED_StartsChildrenAndWaits) {
    const char* file = std::getenv(kPidFileVariable);
    ASSERT_NE(file, nullptr);
    const std::string script = std::string("sleep 600 & echo $$ $! >>'") + file + "'; wait";
    std::thread([&] {
        auto child = ChildProcess::start("sh", Args{"-c", script});
        ASSERT_TRUE(child);
        (void)new ChildProcess(std::move(*child));  // runs on after this thread has ended
    }).join();
    std::thread([script] {
        (void)run_and_collect("sh", Args{"-c", script}, std::chrono::hours(1));
    }).detach();
    std::ofstream(std::string(file) + ".guard") << child_guard_pid();
    for (;;) {
        pause();
    }
}

TEST_F(ChildGuard, AProgramKilledOutrightTakesItsChildrenAndTheirChildrenWithIt) {
    const auto pids_file = root() / "pids";
    ASSERT_EQ(setenv(kPidFileVariable, pids_file.c_str(), 1), 0);
    auto program =
        ChildProcess::start(std::filesystem::read_symlink("/proc/self/exe"),
                            Args{"--gtest_filter=ChildGuardProgram.DISABLED_StartsChildrenAndWaits",
                                 "--gtest_also_run_disabled_tests"});
    unsetenv(kPidFileVariable);
    ASSERT_TRUE(program);

    std::vector<pid_t> pids;
    ASSERT_TRUE(testing::eventually([&] {
        std::ifstream file(pids_file);
        pids.assign(std::istream_iterator<pid_t>(file), std::istream_iterator<pid_t>());
        return pids.size() == 4 && std::filesystem::exists(pids_file.string() + ".guard");
    })) << read_file(pids_file);
    pid_t guard = 0;
    std::ifstream(pids_file.string() + ".guard") >> guard;

    ASSERT_EQ(kill(program->pid(), SIGKILL), 0);
    ASSERT_TRUE(program->wait());
    // The guard itself does not stay either.
    EXPECT_GT(guard, 0);
    if (guard > 0) {
        pids.push_back(guard);
    }
    EXPECT_TRUE(testing::eventually([&] { return std::ranges::none_of(pids, running); }))
        << survivors(pids);
    for (pid_t pid : pids) {
        kill(pid, SIGKILL);  // whatever the test found still running ends with it
    }
}

}  // namespace
}  // namespace vantrel::platform
