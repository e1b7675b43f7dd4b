#include "platform/fd_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace vantrel::platform {
namespace {

struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
};

Pipe make_pipe() {
    int fds[2] = {-1, -1};
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Far more than a pipe holds, so the writer is cut short and resumes many times.
const std::string kPayload = [] {
    std::string text;
    for (int i = 0; text.size() < (size_t{3} << 20); ++i) {
        text += std::to_string(i) + '\n';
    }
    return text;
}();

TEST(FdIo, WholePayloadCrossesAPipeAndTheLimitIsKept) {
    // One byte short, the limit is passed only by the last byte: the writer has finished then.
    for (const size_t limit : {kPayload.size(), kPayload.size() - 1}) {
        Pipe pipe = make_pipe();
        std::error_code written;
        std::thread writer([&] {
            written = write_all(pipe.write_end, kPayload);
            pipe.write_end.reset();
        });
        std::string read;
        const std::error_code ec = read_all(pipe.read_end, read, limit);
        writer.join();
        if (limit == kPayload.size()) {
            EXPECT_FALSE(ec) << ec.message();
            EXPECT_FALSE(written) << written.message();
            EXPECT_EQ(read, kPayload);
        } else {
            EXPECT_EQ(ec, std::errc::file_too_large);
            EXPECT_LE(read.size(), limit);
        }
    }
}

// A file's header is read in place: the descriptor's position stays where it was. A sink that
// gives an error stops the reading with that error.
TEST(FdIo, ReadAtLeavesThePositionAndASinkCanStopTheReading) {
    char name[] = "/tmp/vantrel-fd-io-XXXXXX";
    UniqueFd fd(::mkstemp(name));
    ASSERT_TRUE(fd.valid());
    ::unlink(name);
    ASSERT_FALSE(write_all(fd, "0123456789"));
    ASSERT_EQ(::lseek(fd.get(), 2, SEEK_SET), 2);

    std::array<std::byte, 4> header{};
    auto n = read_at(fd, header, 6);
    ASSERT_TRUE(n) << n.error().message();
    EXPECT_EQ(*n, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data()), *n), "6789");
    EXPECT_EQ(read_at(fd, header, 10), 0u);  // at the end

    std::string seen;
    const std::error_code ec = read_chunks(fd, [&](std::string_view chunk) {
        seen += chunk;
        return std::make_error_code(std::errc::operation_canceled);
    });
    EXPECT_EQ(ec, std::errc::operation_canceled);
    EXPECT_EQ(seen, "23456789");
}

TEST(FdIo, AClosedDescriptorGivesTheSystemError) {
    std::string read;
    EXPECT_EQ(read_all(UniqueFd(), read, 10), std::errc::bad_file_descriptor);
    EXPECT_EQ(write_all(UniqueFd(), "x"), std::errc::bad_file_descriptor);
    char byte = 0;
    EXPECT_EQ(read_some(UniqueFd(), std::span(&byte, 1)).error(), std::errc::bad_file_descriptor);
}

}  // namespace
}  // namespace vantrel::platform
