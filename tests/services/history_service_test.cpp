/*
 * Tests the history service through its public calls against a temporary data folder, reading back
 * both the parsed list and the raw `history.json` text. Expected file contents are built with
 * `history_pretty_json_text` and `history_compact_json_text`, so the tests compare exact bytes and
 * not only entries. The cases cover a missing file, the 200-entry cap on adding, exact-match
 * removal, damaged files being backed up, a failed final rename, and many threads changing the
 * history at once.
 */
#include "services/history_service.hpp"

#include <regex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Builds one entry whose title, URL and file path all embed the id, so any entry can be traced
// back to its id; the status is always "completed".
HistoryItem item(std::string id) {
    return {id,     "01.05.2026 14:03",    "title " + id, "https://x.test/" + id, "mp4",
            "1 MB", "/tmp/" + id + ".mp4", "completed"};
}

// Ids run in order from prefix plus index, so `items(3)` gives old-0, old-1, old-2.
std::vector<HistoryItem> items(size_t count, std::string_view prefix = "old-") {
    std::vector<HistoryItem> list;
    for (size_t i = 0; i < count; ++i) {
        list.push_back(item(std::string(prefix) + std::to_string(i)));
    }
    return list;
}

class HistoryServiceTest : public testing::TempDataDir {
  protected:
    fs::path history_file() const { return data_dir() / "history.json"; }
    std::string file_text() const { return read_file(history_file()); }
    std::vector<std::string> ids() const {
        auto list = load_history();
        EXPECT_TRUE(list);
        std::vector<std::string> out;
        for (const auto& entry : *list) {
            out.push_back(entry.id);
        }
        return out;
    }
};

TEST_F(HistoryServiceTest, MissingFileReadsEmptyAndIsNotCreated) {
    auto list = load_history();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->empty());
    EXPECT_FALSE(fs::exists(history_file()));
}

TEST_F(HistoryServiceTest, AddPutsNewestFirstAndKeeps200) {
    ASSERT_TRUE(add_history_item(item("a")));
    ASSERT_TRUE(add_history_item(item("b")));
    EXPECT_EQ(ids(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(file_text(), history_pretty_json_text({item("b"), item("a")}));

    struct Case {
        size_t before;
        size_t after;
    };
    // For 199 old entries, the new one is prepended and all are kept, so the list ends at old-198.
    // For 200 or 250, the list is cut to 200, so old-199 and beyond drop and it still ends at
    // old-198 (after - 2).
    for (const Case c : {Case{199, 200}, Case{200, 200}, Case{250, 200}}) {
        SCOPED_TRACE(c.before);
        write_file(history_file(), history_pretty_json_text(items(c.before)));
        // Loading applies no cap: a 250-entry file reads back as 250 entries, and trimming happens
        // only when an item is added.
        ASSERT_EQ(load_history()->size(), c.before) << "a long file is used whole";
        ASSERT_TRUE(add_history_item(item("new")));
        const auto list = *load_history();
        ASSERT_EQ(list.size(), c.after);
        EXPECT_EQ(list.front().id, "new");
        EXPECT_EQ(list[1].id, "old-0");
        EXPECT_EQ(list.back().id, "old-" + std::to_string(c.after - 2));
    }
}

TEST_F(HistoryServiceTest, RemoveDropsEveryExactMatchAndAlwaysSaves) {
    const std::vector<HistoryItem> start = {item("x"), item("Y"), item("x"), item("z")};
    // Written compact: a removal rewrites the file pretty even when nothing matched.
    write_file(history_file(), history_compact_json_text(start));
    // Ids that differ only in case, in surrounding spaces, or that are empty match nothing, so the
    // list stays unchanged each time.
    for (std::string_view id : {"X", " x", "x ", "y", ""}) {
        ASSERT_TRUE(remove_history_item(id));
        EXPECT_EQ(*load_history(), start) << id;
    }
    EXPECT_EQ(file_text(), history_pretty_json_text(start));
    // Both "x" entries go, and "Y" and "z" keep their relative order.
    ASSERT_TRUE(remove_history_item("x"));
    EXPECT_EQ(ids(), (std::vector<std::string>{"Y", "z"}));
}

TEST_F(HistoryServiceTest, ClearAndRemoveCreateTheFileAsEmptyArray) {
    ASSERT_TRUE(remove_history_item("none"));
    // The empty list is written as the bare text "[]", not in the pretty multi-line form.
    EXPECT_EQ(file_text(), "[]");
    write_file(history_file(), history_pretty_json_text(items(3)));
    ASSERT_TRUE(clear_history());
    EXPECT_EQ(file_text(), "[]");
    EXPECT_TRUE(load_history()->empty());
}

TEST_F(HistoryServiceTest, DamagedFileIsBackedUpAndEmptied) {
    // Covers empty text, a missing field, a number where text is expected, an object instead of an
    // array, bad UTF-8, and bytes after a NUL. The explicit length of 18 keeps the NUL and what
    // follows it.
    const std::vector<std::string> damaged = {
        "",
        R"([{"id":"a","date":"","title":"","url":"","format":"","size":"","file_path":""}])",
        R"([{"id":"a","date":"","title":"","url":"","format":"","size":1,"file_path":"",)"
        R"("status":""}])",
        R"({"id":"a"})",
        "[\"\xC3\"]",                                // not UTF-8
        std::string("[]\0[{\"id\":\"lost\"}]", 18),  // text after a NUL byte
    };
    for (const std::string& content : damaged) {
        SCOPED_TRACE(content);
        // Wiping the folder each round means exactly one log line and one backup come from this
        // case.
        fs::remove_all(data_dir());
        write_file(history_file(), content);

        auto list = load_history();
        ASSERT_TRUE(list);
        EXPECT_TRUE(list->empty());
        EXPECT_EQ(file_text(), "[]");
        const std::string log = read_file(data_dir() / "logs" / "vantrel.log");
        EXPECT_TRUE(std::regex_match(
            log,
            std::regex(
                R"(\[[-0-9 :.]{23}\] \[WARN\] \[HISTORY\] Bozuk history\.json tespit )"
                R"(edildi \((.+ at line \d+ column \d+|stream did not contain valid UTF-8)\), )"
                R"(yedekleniyor\.\.\.\n)")))
            << log;
        // The backup name carries an 8-digit and a 6-digit number and must hold the original
        // damaged bytes unchanged.
        int backups = 0;
        for (const auto& entry : fs::directory_iterator(data_dir())) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, std::regex(R"(history\.corrupt-\d{8}-\d{6}\.json)"))) {
                ++backups;
                EXPECT_EQ(read_file(entry.path()), content);
            }
        }
        EXPECT_EQ(backups, 1);
    }
}

TEST_F(HistoryServiceTest, FailedRenameLeavesTheTemporaryFile) {
    // The replacement is written to `history.tmp` first and then renamed; the rename fails here,
    // so `clear_history` reports an Io error and the temporary file keeps "[]".
    write_file(history_file() / "keep", "x");  // a non-empty folder cannot be replaced
    auto cleared = clear_history();
    ASSERT_FALSE(cleared);
    EXPECT_EQ(cleared.error().kind(), AppError::Kind::Io);
    EXPECT_EQ(read_file(data_dir() / "history.tmp"), "[]");
}

TEST_F(HistoryServiceTest, ConcurrentChangesLoseNothing) {
    // Two downloads finishing together must both be recorded; here 150 finish at once while
    // entries are removed.
    write_file(history_file(), history_pretty_json_text(items(20, "gone-")));
    std::vector<std::thread> threads;
    // Every tenth t also removes gone-(t/10), which is 15 removals for t = 0..140. That leaves 5
    // of the 20 gone entries plus 150 new ones, 155 in all.
    for (int t = 0; t < 150; ++t) {
        threads.emplace_back([t] { ASSERT_TRUE(add_history_item(item("n" + std::to_string(t)))); });
        if (t % 10 == 0) {
            threads.emplace_back(
                [t] { ASSERT_TRUE(remove_history_item("gone-" + std::to_string(t / 10))); });
        }
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto list = ids();
    const std::set<std::string> unique(list.begin(), list.end());
    ASSERT_EQ(list.size(), unique.size());
    for (int t = 0; t < 150; ++t) {
        EXPECT_TRUE(unique.contains("n" + std::to_string(t))) << t;
    }
    for (int r = 0; r < 15; ++r) {
        EXPECT_FALSE(unique.contains("gone-" + std::to_string(r))) << r;
    }
    EXPECT_EQ(list.size(), 155u);
}

TEST_F(HistoryServiceTest, ConcurrentAddsBeyondTheCapKeepTheNewest200) {
    std::vector<std::thread> threads;
    // 230 concurrent adds must end at exactly 200 distinct entries; the test checks only the count
    // and that no id repeats.
    for (int t = 0; t < 230; ++t) {
        threads.emplace_back([t] { ASSERT_TRUE(add_history_item(item(std::to_string(t)))); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto list = ids();
    EXPECT_EQ(list.size(), 200u);
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), 200u);
}

}  // namespace
}  // namespace vantrel
