/*
 * Tests build_context_on_own_thread. It runs a context builder on a new thread with an 8 MiB stack
 * and returns what the builder built. A failed or throwing builder, or a thread that cannot be
 * created, ends the process with status 101 and a message.
 */
#include "shell/context_thread.hpp"

#include <pthread.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace vantrel::shell {
namespace {

// Written by measuring_builder on the builder's thread and read after the build returns.
size_t stack_size_seen = 0;

Result<context::AppContext> measuring_builder() {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack_size_seen);
    pthread_attr_destroy(&attr);
    return context::build_app_context();
}

Result<context::AppContext> failing_builder() {
    return fail(AppError::internal("no context today"));
}

Result<context::AppContext> throwing_builder() {
    throw std::runtime_error("thrown");
}

TEST(ContextThread, BuildsOnAThreadWithAnEightMebibyteStack) {
    const context::AppContext built = build_context_on_own_thread(&measuring_builder);
    EXPECT_EQ(stack_size_seen, 8u * 1024 * 1024);
    EXPECT_EQ(built.main_window.label, "main");
}

TEST(ContextThread, AFailedBuildEndsTheProcessWith101) {
    // EXPECT_EXIT runs the call in a child process, so its exit with 101 does not end the test
    // run.
    EXPECT_EXIT(build_context_on_own_thread(&failing_builder), ::testing::ExitedWithCode(101),
                "the generated application context failed during its creation: .*no context");
    EXPECT_EXIT(build_context_on_own_thread(&throwing_builder), ::testing::ExitedWithCode(101),
                "the generated application context failed during its creation");
}

// The address space the process uses now, from /proc/self/status (VmSize, in KiB).
rlim_t address_space_in_use() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmSize:")) {
            // substr(7) skips "VmSize:". stoull skips the spaces and stops at " kB". The value is
            // in KiB, so it is multiplied by 1024 to get bytes.
            return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
        }
    }
    return 0;
}

// Leaves no room in the address space for an 8 MiB stack, then builds.
void build_without_room_for_the_stack() {
    // Only 2 MiB of headroom is left, less than the 8 MiB stack. This runs inside the EXPECT_EXIT
    // child, so the limit never applies to the test process itself.
    const rlim_t limit = address_space_in_use() + 2 * 1024 * 1024;
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    build_context_on_own_thread(&failing_builder);
}

TEST(ContextThread, AThreadThatCannotBeCreatedEndsTheProcessWith101) {
    EXPECT_EXIT(build_without_room_for_the_stack(), ::testing::ExitedWithCode(101),
                "unable to create thread with 8MiB stack: .+");
}

}  // namespace
}  // namespace vantrel::shell
