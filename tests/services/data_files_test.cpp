// The program's own data files (settings, history, log) under conditions that must not cost
// the user their bytes or hang the program: no room for a backup, something other than a
// regular file in their place, a crash right after a save.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/config_service.hpp"
#include "services/data_file.hpp"
#include "services/history_service.hpp"
#include "services/logger_service.hpp"
#include "support/temp_data_dir.hpp"
#include "util/local_time.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class DataFiles : public testing::TempDataDir {
  protected:
    void SetUp() override {
        TempDataDir::SetUp();
        fs::create_directories(data_dir() / "logs");
    }
    std::string log_text() const { return read_file(data_dir() / "logs" / "vantrel.log"); }

    // Folders in the way of every backup name the next seconds can give `stem`.
    void block_backups(const std::string& stem) const {
        const auto now = std::chrono::system_clock::now();
        for (int s = -2; s < 60; ++s) {
            const std::time_t t =
                std::chrono::system_clock::to_time_t(now + std::chrono::seconds(s));
            std::tm local{};
            localtime_r(&t, &local);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
            fs::create_directories(data_dir() / (stem + ".corrupt-" + stamp + ".json") / "x");
        }
    }
};

TEST_F(DataFiles, ADamagedFileThatCannotBeBackedUpStaysAsItIs) {
    const std::string damaged = "{\"theme\": \"light\", half a file";
    write_file(data_dir() / "config.json", damaged);
    write_file(data_dir() / "history.json", damaged);
    block_backups("config");
    block_backups("history");

    auto config = load_config();
    ASSERT_TRUE(config) << config.error().display();
    EXPECT_EQ(*config, AppConfig::defaults());  // runs on the defaults in memory
    auto history = load_history();
    ASSERT_TRUE(history);
    EXPECT_TRUE(history->empty());
    // Changing the history would save over the only copy.
    auto added = add_history_item({"a", "", "", "", "", "", "", "completed"});
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().kind(), AppError::Kind::Io);

    EXPECT_EQ(read_file(data_dir() / "config.json"), damaged);
    EXPECT_EQ(read_file(data_dir() / "history.json"), damaged);
    for (const char* name : {"config.json", "history.json"}) {
        EXPECT_THAT(log_text(), HasSubstr(std::string("Bozuk ") + name +
                                          " yedeklenemedi (Is a directory); dosya olduğu gibi "
                                          "bırakıldı, varsayılan değerlerle devam ediliyor"));
    }
}

// A pipe, a device or a folder where a data file should be: every use fails or is skipped
// at once with a clear text, and nothing is read without end.
TEST_F(DataFiles, OnlyRegularFilesAreReadOrAppendedTo) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"sink device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data_dir());
        fs::create_directories(data_dir() / "logs");
        c.make(data_dir() / "config.json");
        c.make(data_dir() / "history.json");
        c.make(data_dir() / "logs" / "vantrel.log");

        auto config = load_config();
        ASSERT_FALSE(config);
        EXPECT_EQ(config.error().display(), "G/Ç Hatası: config.json normal bir dosya değil");
        auto history = load_history();
        ASSERT_FALSE(history);
        EXPECT_EQ(history.error().display(), "G/Ç Hatası: history.json normal bir dosya değil");
        EXPECT_FALSE(add_history_item({"a", "", "", "", "", "", "", "completed"}));
        log("info", "APP", "lost, not blocking");
        EXPECT_TRUE(get_recent_logs(30).empty());
        EXPECT_FALSE(fs::is_regular_file(data_dir() / "config.json"));
    }
}

TEST_F(DataFiles, AFileFarLargerThanAnyRealOneIsNotRead) {
    { std::ofstream(data_dir() / "history.json"); }
    fs::resize_file(data_dir() / "history.json", data_file::kMaxDataFileBytes + 1);
    auto history = load_history();
    ASSERT_FALSE(history);
    EXPECT_EQ(history.error().kind(), AppError::Kind::Io);
    EXPECT_THAT(history.error().message(), HasSubstr("history.json çok büyük"));
    EXPECT_EQ(fs::file_size(data_dir() / "history.json"), data_file::kMaxDataFileBytes + 1);
}

// What a save asks of the system, traced in a child run of this test binary: the temporary
// file reaches the disk before it is renamed over the real one, and the folder after.
TEST_F(DataFiles, DISABLED_SaveBothFiles) {
    ASSERT_TRUE(save_config(AppConfig::defaults()));
    ASSERT_TRUE(save_history({}));
}

TEST_F(DataFiles, ASaveIsFlushedBeforeAndAfterTheRename) {
    const fs::path trace = root() / "trace.txt";
    const std::string command =
        // LeakSanitizer cannot stop a traced process to look for leaks.
        "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e "
        "trace=openat,fsync,fdatasync,rename,renameat,renameat2 -o '" +
        trace.string() + "' /proc/" + std::to_string(::getpid()) +
        "/exe --gtest_also_run_disabled_tests --gtest_filter=DataFiles.DISABLED_SaveBothFiles "
        ">/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the traced save failed (strace is needed)";
    const std::string text = read_file(trace);
    for (const std::string stem : {"config", "history"}) {
        SCOPED_TRACE(stem);
        // openat(..., ".../config.tmp", O_WRONLY|O_CREAT|O_TRUNC...) = 5
        std::smatch open;
        ASSERT_TRUE(std::regex_search(
            text, open,
            std::regex("openat\\([^\\n]*/" + stem + "\\.tmp\", O_WRONLY[^\\n]* = (\\d+)")))
            << text;
        const size_t after_open = static_cast<size_t>(open.position(0));
        const size_t flushed = text.find("fsync(" + open[1].str() + ")", after_open);
        std::smatch rename;
        const std::string from_open = text.substr(after_open);
        ASSERT_TRUE(std::regex_search(
            from_open, rename, std::regex("rename[a-z0-9]*\\([^\\n]*/" + stem + "\\.tmp\"")));
        const size_t renamed = after_open + static_cast<size_t>(rename.position(0));
        ASSERT_NE(flushed, std::string::npos) << text;
        ASSERT_NE(renamed, std::string::npos) << text;
        EXPECT_LT(flushed, renamed) << "renamed before the data reached the disk";
        std::smatch folder;
        const std::string rest = text.substr(renamed);
        ASSERT_TRUE(std::regex_search(rest, folder,
                                      std::regex("openat\\([^\\n]*O_DIRECTORY[^\\n]* = (\\d+)")))
            << rest;
        EXPECT_NE(
            rest.find("fsync(" + folder[1].str() + ")", static_cast<size_t>(folder.position(0))),
            std::string::npos)
            << "the folder was not flushed after the rename";
    }
}

}  // namespace
}  // namespace vantrel
