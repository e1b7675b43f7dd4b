#include "shell/context_thread.hpp"

#include <pthread.h>

#include <gtest/gtest.h>

namespace vantrel::shell {
namespace {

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
    EXPECT_EXIT(build_context_on_own_thread(&failing_builder), ::testing::ExitedWithCode(101),
                "the generated application context failed during its creation: .*no context");
    EXPECT_EXIT(build_context_on_own_thread(&throwing_builder), ::testing::ExitedWithCode(101),
                "the generated application context failed during its creation");
}

}  // namespace
}  // namespace vantrel::shell
