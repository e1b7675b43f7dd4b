#include "platform/line_reader.hpp"

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::platform {
namespace {

// Feeds `chunks` into a pipe (one write each, so breaks can fall on chunk edges) and reads
// every line back.
std::vector<std::string> read_all(const std::vector<std::string>& chunks) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::thread writer([&chunks, fd = fds[1]] {
        for (const auto& c : chunks) {
            EXPECT_EQ(write(fd, c.data(), c.size()), static_cast<ssize_t>(c.size()));
            usleep(1000);
        }
        close(fd);
    });
    LineReader reader{UniqueFd(fds[0])};
    std::vector<std::string> lines;
    while (auto line = reader.next()) {
        lines.push_back(*line);
    }
    writer.join();
    return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, SplitsAtLineFeedAndCarriageReturnAlike) {
    struct Case {
        Lines chunks;
        Lines expected;
    };
    const std::vector<Case> cases = {
        {{"a\nb\r\nc\rd"}, {"a", "b", "c", "d"}},
        // yt-dlp's progress on a pipe: "\r" before each update, "\n" after the last.
        {{"[download] Destination: x\n\r[download]  1.0%\r[download]  2.0%\r[download] 100%\n"},
         {"[download] Destination: x", "[download]  1.0%", "[download]  2.0%", "[download] 100%"}},
        // "\r\n" split over two writes is still one break.
        {{"one\r", "\ntwo\n"}, {"one", "two"}},
        // Blank lines ended by "\n" or "\r\n" are kept; empty pieces before "\r" are not.
        {{"a\n\nb\r\n\r\nc\r\r\rd\n"}, {"a", "", "b", "", "c", "d"}},
        {{""}, {}},
        {{"no break at the end"}, {"no break at the end"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_all(c.chunks), c.expected) << ::testing::PrintToString(c.chunks);
    }
}

TEST(LineReader, ReplacesInvalidUtf8AndKeepsReading) {
    EXPECT_EQ(read_all({"ok\nbad \xff\xfe byte\nşimdi\n"}),
              (Lines{"ok", "bad \xEF\xBF\xBD\xEF\xBF\xBD byte", "şimdi"}));
}

TEST(LineReader, LinesLongerThanTheBufferAndBreaksOnItsEdge) {
    const std::string long_line(8191, 'x');  // its "\r" is the buffer's last byte
    const std::string huge(50'000, 'y');
    EXPECT_EQ(read_all({long_line + "\r\n" + huge + "\nend"}), (Lines{long_line, huge, "end"}));
}

// A child that writes without line breaks costs at most one cut line of memory; what follows
// its next break is read as usual.
TEST(LineReader, AnEndlessLineIsCutAndReadingGoesOn) {
    const size_t max = LineReader::kMaxLineBytes;
    const std::string huge(8 * max, 'a');
    // "ş" (two bytes) split by the cut: the cut line ends before it.
    const std::string split = std::string(max - 1, 'b') + "ş" + "tail";
    const Lines lines = read_all({huge, "more\r\n", "next\n", split, "\r", "last\n"});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string(max, 'a'));
    EXPECT_EQ(lines[1], "next");
    EXPECT_EQ(lines[2], std::string(max - 1, 'b'));
    EXPECT_EQ(lines[3], "last");
}

}  // namespace
}  // namespace vantrel::platform
