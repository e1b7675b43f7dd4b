/*
 * Checks load_config and save_config in a TempDataDir data folder, with XDG_DOWNLOAD_DIR set so
 * the default download_dir is known. On first start, load writes the defaults. A damaged file is
 * copied to a timestamped "config.corrupt-" backup, one warning line with the parser's reason is
 * logged, and the defaults are written. An accepted file is left as it is. A save stages its text
 * in config.tmp and renames it over config.json; a failed rename leaves config.tmp behind.
 */
#include "services/config_service.hpp"

#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class ConfigServiceTest : public testing::TempDataDir {
  protected:
    void SetUp() override {
        TempDataDir::SetUp();
        ::setenv("XDG_DOWNLOAD_DIR", "/srv/indirilenler", 1);
    }
    fs::path config_file() const { return data_dir() / "config.json"; }
    std::string log_text() const { return read_file(data_dir() / "logs" / "vantrel.log"); }
    // Only entries named "config.corrupt-…" count as backups.
    std::vector<fs::path> backups() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(data_dir())) {
            if (entry.path().filename().string().starts_with("config.corrupt-")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
};

TEST_F(ConfigServiceTest, FirstStartCreatesTheDefaultsFile) {
    auto config = load_config();
    ASSERT_TRUE(config) << config.error().display();
    EXPECT_EQ(*config, AppConfig::defaults());
    EXPECT_EQ(config->download_dir, "/srv/indirilenler");
    EXPECT_EQ(read_file(config_file()), config_pretty_json_text(AppConfig::defaults()));
    EXPECT_TRUE(fs::is_directory(data_dir() / "bin"));
    // A first start is not a warning, so no log file is made.
    EXPECT_FALSE(fs::exists(data_dir() / "logs" / "vantrel.log")) << "nothing is logged";
}

TEST_F(ConfigServiceTest, DamagedFileIsBackedUpAndReplacedByTheDefaults) {
    AppConfig mine = AppConfig::defaults();
    mine.theme = "light";
    std::string without_proxy = config_pretty_json_text(mine);
    // Erases from the start of the "proxy" line through its newline: the count is the newline's
    // position minus the start, plus one.
    without_proxy.erase(without_proxy.find("  \"proxy\""),
                        without_proxy.find('\n', without_proxy.find("  \"proxy\"")) -
                            without_proxy.find("  \"proxy\"") + 1);
    struct Case {
        std::string name;
        std::string content;
        std::string reason;
    };
    // Each reason is a substring of the parser's text. "missing key" shows that a missing proxy is
    // an error, while the next test shows that a missing auto_update_on_startup is not.
    const std::vector<Case> cases = {
        {"empty file", "", "syntax error while parsing value"},
        {"missing key", without_proxy, "missing field `proxy` at line 21 column 1"},
        {"duplicate theme", "{\"theme\":\"a\",\"theme\":\"b\"}", "duplicate field `theme`"},
        {"array of 18", "[\"a\",\"b\"]", "invalid length 2"},
        {"fragments as text", "{\"concurrent_fragments\":\"4\"}", "expected u32"},
        {"not UTF-8", "{\"theme\": \"\xFF\"}", "stream did not contain valid UTF-8"},
        {"text after a NUL byte", config_pretty_json_text(mine) + std::string(1, '\0') + "lost",
         "NUL byte in the text at line 22 column 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting each case from nothing means exactly one backup and one log line belong to it.
        fs::remove_all(data_dir());
        write_file(config_file(), c.content);

        auto config = load_config();
        ASSERT_TRUE(config) << config.error().display();
        EXPECT_EQ(*config, AppConfig::defaults());
        EXPECT_EQ(read_file(config_file()), config_pretty_json_text(AppConfig::defaults()));

        const std::string log = log_text();
        // regex_match needs the whole log to match, so the log holds exactly one line: a
        // millisecond timestamp, WARN, CONFIG, and the reason in group 1.
        const std::regex line(
            R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[WARN\] \[CONFIG\] Bozuk config\.json )"
            R"(tespit edildi \((.*)\), yedekleniyor\.\.\.\n)");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(log, match, line)) << log;
        EXPECT_NE(match[1].str().find(c.reason), std::string::npos) << match[1];

        const auto saved = backups();
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_TRUE(std::regex_match(saved[0].filename().string(),
                                     std::regex(R"(config\.corrupt-\d{8}-\d{6}\.json)")));
        // The backup keeps the damaged bytes exactly, the NUL case included.
        EXPECT_EQ(read_file(saved[0]), c.content);
    }
}

TEST_F(ConfigServiceTest, AcceptedFilesAreNotRewrittenAtLoad) {
    AppConfig mine = AppConfig::defaults();
    mine.proxy = "http://127.0.0.1:1";
    mine.auto_update_on_startup = false;
    std::string text = config_pretty_json_text(mine);
    // Without auto_update_on_startup, and with a member the reader skips.
    text.replace(text.find(",\n  \"auto_update_on_startup\""), std::string::npos,
                 ",\n  \"later\": 1\n}");
    write_file(config_file(), text);

    auto config = load_config();
    ASSERT_TRUE(config) << config.error().display();
    EXPECT_EQ(config->proxy, "http://127.0.0.1:1");
    // The member was set to false in `mine` but is absent from the file, so the loaded value is
    // true.
    EXPECT_TRUE(config->auto_update_on_startup);
    // The file is not rewritten, even with an absent member and an unknown one.
    EXPECT_EQ(read_file(config_file()), text);
    EXPECT_TRUE(backups().empty());

    ASSERT_TRUE(save_config(*config));
    // A save writes the canonical text, which drops "later".
    EXPECT_EQ(read_file(config_file()), config_pretty_json_text(*config));
}

TEST_F(ConfigServiceTest, FailedRenameKeepsTheOldFileAndLeavesTheTemporary) {
    // config.json as a non-empty folder: nothing can be renamed over it.
    write_file(config_file() / "keep", "x");
    auto saved = save_config(AppConfig::defaults());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind(), AppError::Kind::Io);
    // The rename failed, yet config.tmp still holds the complete text that was meant for
    // config.json.
    EXPECT_EQ(read_file(data_dir() / "config.tmp"), config_pretty_json_text(AppConfig::defaults()));
    EXPECT_TRUE(fs::is_directory(config_file()));
}

TEST_F(ConfigServiceTest, MissingFileWhoseDefaultsCannotBeSavedFailsTheLoad) {
    // A folder at config.tmp stops staging, so the defaults cannot be saved: the load fails, with
    // no config.json and no log written.
    write_file(data_dir() / "config.tmp" / "keep", "x");  // the temporary file cannot be written
    auto config = load_config();
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error().kind(), AppError::Kind::Io);
    EXPECT_FALSE(fs::exists(config_file()));
    EXPECT_FALSE(fs::exists(data_dir() / "logs" / "vantrel.log"));
}

TEST_F(ConfigServiceTest, NoDataFolderFailsEveryOperation) {
    write_file(root() / "file", "");
    ::setenv("APPDATA", (root() / "file").c_str(), 1);  // the data folder cannot be created
    EXPECT_EQ(load_config().error().kind(), AppError::Kind::Io);
    EXPECT_EQ(save_config(AppConfig::defaults()).error().kind(), AppError::Kind::Io);
}

TEST_F(ConfigServiceTest, OverlappingSavesAllSucceedAndLeaveOneWholeFile) {
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    // 16 threads each save 20 times, each thread with a cookies_path of t*1000 bytes tied to
    // concurrent_fragments = t. A file mixing two saves would break that relation, which is
    // checked below.
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([t, &failures] {
            AppConfig config = AppConfig::defaults();
            config.concurrent_fragments = static_cast<uint32_t>(t);
            config.cookies_path = std::string(static_cast<size_t>(t) * 1000, 'x');
            for (int i = 0; i < 20; ++i) {
                if (!save_config(config)) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    auto read = config_from_text(read_file(config_file()));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->cookies_path.size(), read->concurrent_fragments * 1000u);
    // No staged file is left once every save has finished.
    EXPECT_FALSE(fs::exists(data_dir() / "config.tmp"));
}

}  // namespace
}  // namespace vantrel
