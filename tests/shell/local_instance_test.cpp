#include "shell/local_instance.hpp"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

namespace vantrel::shell {
namespace {

TEST(LocalInstance, ALaterStartHandsItsArgumentsToTheHolderAndLeaves) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern + "/runtime";

    std::vector<std::vector<std::string>> received;
    std::vector<std::string> folders;
    std::unique_ptr<LocalInstance> primary;
    const auto role = LocalInstance::acquire(
        folder, "com.korvath.vantrel", {"vantrel"},
        [&](std::vector<std::string> args, std::string cwd) {
            received.push_back(std::move(args));
            folders.push_back(std::move(cwd));
        },
        primary);
    ASSERT_EQ(role, LocalInstance::Role::Primary);
    ASSERT_NE(primary, nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder + "/com.korvath.vantrel.sock"));

    // The later start blocks until the holder has answered, so it runs beside our main loop.
    std::atomic<bool> done = false;
    LocalInstance::Role second_role = LocalInstance::Role::Primary;
    std::thread second([&] {
        std::unique_ptr<LocalInstance> unused;
        second_role = LocalInstance::acquire(
            folder, "com.korvath.vantrel", {"vantrel", "--ignored", "ünicode"}, [](auto, auto) {},
            unused);
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    second.join();
    EXPECT_EQ(second_role, LocalInstance::Role::HandedOver);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (std::vector<std::string>{"vantrel", "--ignored", "ünicode"}));
    EXPECT_EQ(folders[0], std::filesystem::current_path().string());

    // Once the holder is gone, the next start holds the lock itself (the stale socket is
    // replaced).
    primary.reset();
    std::unique_ptr<LocalInstance> next;
    EXPECT_EQ(LocalInstance::acquire(
                  folder, "com.korvath.vantrel", {"vantrel"}, [](auto, auto) {}, next),
              LocalInstance::Role::Primary);
    next.reset();
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace vantrel::shell
