#include "shell/local_instance.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "support/eventually.hpp"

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

    // A client that connects and says nothing holds up neither the loop nor a real later start,
    // and counts as no start at all (a read that waits for it would, once it gave up, hand an
    // empty start to the holder first).
    const int silent = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = folder + "/com.korvath.vantrel.sock";
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    for (int i = 0; i < 20; ++i) {
        g_main_context_iteration(nullptr, FALSE);  // the holder accepts it and starts reading
    }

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
    // The first instance answers from its main loop, which this thread turns between checks.
    (void)testing::eventually([&] {
        g_main_context_iteration(nullptr, FALSE);
        return done.load();
    });
    second.join();
    EXPECT_EQ(second_role, LocalInstance::Role::HandedOver);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (std::vector<std::string>{"vantrel", "--ignored", "ünicode"}));
    EXPECT_EQ(folders[0], std::filesystem::current_path().string());
    close(silent);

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
