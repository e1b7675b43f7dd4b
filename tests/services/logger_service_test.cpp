/*
 * Tests the file logger through the free functions log and get_recent_logs, with a fresh temporary
 * data folder per test from TempDataDir. Lines go to logs/vantrel.log under the data folder. Once
 * that file has reached kLogRotateBytes, the next log call first shifts it to vantrel.log.1 and
 * the old .1 to .2. get_recent_logs reads the tail back and yields nothing when the file is
 * missing, empty or not valid UTF-8.
 */
#include "services/logger_service.hpp"

#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class LoggerTest : public testing::TempDataDir {
  protected:
    fs::path logs() const { return data_dir() / "logs"; }
    fs::path log_file() const { return logs() / "vantrel.log"; }
};

TEST_F(LoggerTest, FirstLineCreatesTheFoldersAndHasTheExactShape) {
    log("info", "APP", "Vantrel v3.6.0 başlatıldı");
    log("warn", "SECURITY", "iki satır");
    // The first call also creates the bin folder, not only the logs folder.
    EXPECT_TRUE(fs::is_directory(data_dir() / "bin"));
    const std::string text = read_file(log_file());
    // The millisecond timestamp is 23 characters; the level is upper-cased and the module is
    // bracketed as given.
    const std::regex shape(
        R"(\[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})\] \[INFO\] \[APP\] Vantrel v3\.6\.0 başlatıldı\n)"
        R"(\[[-0-9 :.]{23}\] \[WARN\] \[SECURITY\] iki satır\n)");
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
}

// Whatever a caller passes, one call writes one line: no text can start a forged line, move
// the cursor of a terminal that shows the log, or make the file unreadable as UTF-8.
TEST_F(LoggerTest, EveryCallWritesOneLineWithControlCharactersEscaped) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"id\n[2026-01-01 00:00:00] [ERROR] [APP] sahte",
         "id\\n[2026-01-01 00:00:00] [ERROR] [APP] sahte"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[2J\x7f", "\\x1B[2J\\x7F"},
        {"next line \u0085 csi \u009b31m", "next line \\u0085 csi \\u009B31m"},
        // A viewer that breaks lines at U+2028 or U+2029 would show a forged line; the
        // bidirectional controls would show the line in another order than it is stored.
        {"x\u2028[2026-01-01 00:00:00] [ERROR] [APP] sahte\u2029y",
         "x\\u2028[2026-01-01 00:00:00] [ERROR] [APP] sahte\\u2029y"},
        {"a\u202egnp.exe \u202a\u202b\u202c\u202d \u2066\u2067\u2068\u2069 \u200e\u200f\u061c",
         "a\\u202Egnp.exe \\u202A\\u202B\\u202C\\u202D \\u2066\\u2067\\u2068\\u2069 "
         "\\u200E\\u200F\\u061C"},
        {"geçersiz \xff\xc2 bayt", "geçersiz \xEF\xBF\xBD\xEF\xBF\xBD bayt"},
        {"Türkçe ✅ \u00a0 \\n kalır", "Türkçe ✅ \u00a0 \\n kalır"},
    };
    for (const auto& c : cases) {
        log("info", "DOWNLOAD", c.first);
    }
    // Level and module get the same escaping, so a line break in either cannot split the line.
    log("warn\n", "APP]\n[x", "alan");
    const std::string text = read_file(log_file());
    std::vector<std::string> lines;
    // Splits on line feeds only, so a stray carriage return would stay inside a line and fail the
    // check.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), cases.size() + 1) << text;
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with("[") &&
                    lines[i].ends_with("] [INFO] [DOWNLOAD] " + cases[i].second))
            << lines[i];
    }
    EXPECT_TRUE(lines.back().ends_with("] [WARN\\n] [APP]\\n[x] alan")) << lines.back();
    // get_recent_logs returns nothing for a file that is not valid UTF-8, so a full count shows
    // that every line decoded.
    EXPECT_EQ(get_recent_logs(30).size(), cases.size() + 1);  // still valid UTF-8
}

TEST_F(LoggerTest, RotatesBeforeTheWriteAtExactly3MiB) {
    struct Case {
        size_t size;
        bool rotates;
    };
    // One byte under the limit, exactly at it, and past it. Rotation happens once the file size is
    // at least kLogRotateBytes, before the new line is written.
    for (const Case c : {Case{kLogRotateBytes - 1, false}, Case{kLogRotateBytes, true},
                         Case{kLogRotateBytes + 10, true}}) {
        SCOPED_TRACE(c.size);
        fs::remove_all(data_dir());
        const std::string big(c.size, 'a');
        write_file(log_file(), big);
        // Older generations with known contents show how far each one shifts.
        write_file(logs() / "vantrel.log.1", "one");
        write_file(logs() / "vantrel.log.2", "two");

        log("info", "APP", "next");

        const std::string current = read_file(log_file());
        if (c.rotates) {
            EXPECT_TRUE(current.starts_with("[") && current.ends_with("] [INFO] [APP] next\n"));
            EXPECT_EQ(read_file(logs() / "vantrel.log.1"), big);
            EXPECT_EQ(read_file(logs() / "vantrel.log.2"), "one");
        } else {
            // 44 bytes: 26 for the bracketed 23-character time and a space, 7 for [INFO] and a
            // space, 6 for [APP] and a space, 4 for next, and the line feed.
            EXPECT_EQ(current.size(), c.size + 44);  // the line went into the same file
            EXPECT_EQ(read_file(logs() / "vantrel.log.1"), "one");
            EXPECT_EQ(read_file(logs() / "vantrel.log.2"), "two");
        }
    }
    // Without older files only vantrel.log.1 appears.
    fs::remove_all(data_dir());
    write_file(log_file(), std::string(kLogRotateBytes, 'b'));
    log("info", "APP", "x");
    EXPECT_EQ(fs::file_size(logs() / "vantrel.log.1"), kLogRotateBytes);
    EXPECT_FALSE(fs::exists(logs() / "vantrel.log.2"));
}

TEST_F(LoggerTest, RecentLinesAreTheTailWithoutLineEnds) {
    std::string text;
    for (int i = 1; i <= 45; ++i) {
        text += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    }
    write_file(log_file(), text);
    const auto tail = get_recent_logs(30);
    ASSERT_EQ(tail.size(), 30u);
    EXPECT_EQ(tail.front(), "line 16");
    EXPECT_EQ(tail.back(), "line 45");

    write_file(log_file(), "a\nb");  // no final line feed
    EXPECT_EQ(get_recent_logs(30), (std::vector<std::string>{"a", "b"}));
    // Only a carriage return that comes just before a line feed is dropped.
    write_file(log_file(), "a\r\n\rb\r\rc\r");
    EXPECT_EQ(get_recent_logs(30), (std::vector<std::string>{"a", "\rb\r\rc\r"}));
    write_file(log_file(), "ok\n\xFF\n");
    // One invalid byte anywhere empties the whole result, not just its own line.
    EXPECT_TRUE(get_recent_logs(30).empty());
    write_file(log_file(), "");
    EXPECT_TRUE(get_recent_logs(30).empty());
    fs::remove(log_file());
    EXPECT_TRUE(get_recent_logs(30).empty());
}

TEST_F(LoggerTest, ConcurrentLinesNeverInterleaveAcrossRotation) {
    // Start just below the limit so that a rotation happens while threads write.
    write_file(log_file(), std::string(kLogRotateBytes - 100, 'z'));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) {
                log("info", "DOWNLOAD", std::string(200, static_cast<char>('a' + t)));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Drops the z filler from the rotated file so only logged lines remain, then appends the
    // current file.
    const std::string all =
        read_file(logs() / "vantrel.log.1").substr(kLogRotateBytes - 100) + read_file(log_file());
    // The back-reference demands 200 copies of one letter, so a line mixed from two threads would
    // not match.
    const std::regex line(R"(\[[-0-9 :.]{23}\] \[INFO\] \[DOWNLOAD\] ([a-h])\1{199}\n)");
    size_t count = 0;
    for (std::sregex_iterator it(all.begin(), all.end(), line), end; it != end; ++it) {
        ++count;
    }
    EXPECT_EQ(count, 400u);
    // 245 bytes a line: 26 for the time, 7 for the level, 11 for [DOWNLOAD] and a space, 200
    // letters and one line feed.
    EXPECT_EQ(all.size(), 400u * (26 + 7 + 11 + 200 + 1));
}

TEST_F(LoggerTest, WithoutADataFolderTheLineIsLostSilently) {
    write_file(root() / "file", "");
    ::setenv("APPDATA", (root() / "file").c_str(), 1);
    log("info", "APP", "lost");
    EXPECT_TRUE(get_recent_logs(30).empty());
}

}  // namespace
}  // namespace vantrel
