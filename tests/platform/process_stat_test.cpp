#include "platform/process_stat.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/eventually.hpp"

namespace vantrel::platform {
namespace {

// A name that looks like the fields that follow it must not shift them.
TEST(ProcessStat, ReadsStateParentAndStartPastATrickyName) {
    int gate[2] = {-1, -1};
    ASSERT_EQ(::pipe(gate), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_NAME, "a) Z 1 (\nb", 0, 0, 0);
        ::close(gate[1]);
        char byte = 0;
        (void)::read(gate[0], &byte, 1);  // until the parent closes its end
        ::_exit(0);
    }
    ::close(gate[0]);
    std::optional<ProcessStat> stat;
    ASSERT_TRUE(testing::eventually([&] {
        stat = read_process_stat(child);
        return stat && stat->state == 'S';
    }));
    EXPECT_EQ(stat->parent, ::getpid());
    EXPECT_GE(stat->start_time, read_process_stat(::getpid())->start_time);

    ::close(gate[1]);
    ASSERT_TRUE(testing::eventually([&] {
        stat = read_process_stat(child);
        return stat && stat->state == 'Z';
    }));
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(read_process_stat(child));
}

// The tree kill reads the stat of processes that may end at any moment, from destructors too:
// a process reaped between the open and the read is simply gone.
TEST(ProcessStat, AProcessReapedAfterTheOpenIsGoneWithoutAnException) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    const std::string path = "/proc/" + std::to_string(child) + "/stat";
    const UniqueFd stat_file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(stat_file.valid());
    ::kill(child, SIGKILL);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(read_process_stat(stat_file));
}

}  // namespace
}  // namespace vantrel::platform
