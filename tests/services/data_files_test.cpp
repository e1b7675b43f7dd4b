// The program's own data files (settings, history, log) under conditions that must not cost
// the user their bytes or hang the program: no room for a backup, something other than a
// regular file in their place, a crash right after a save.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/config_service.hpp"
#include "services/data_file.hpp"
#include "services/history_service.hpp"
#include "services/logger_service.hpp"
#include "support/eventually.hpp"
#include "support/syscall_trace.hpp"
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

// A save stages its bytes in "<stem>.tmp". A pipe there (no reader) used to block the save, and
// with it every later one behind the settings lock; a device took the bytes and was then renamed
// over the real file. Either is refused at once, and the saved file and the thing stay as they
// were.
TEST_F(DataFiles, ASaveRefusesWhatIsNotARegularFileWhereItStages) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"sink device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
    };
    AppConfig changed = AppConfig::defaults();
    changed.theme = "light";
    std::vector<HistoryItem> items(1);
    items[0].id = "a";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data_dir());
        fs::create_directories(data_dir() / "logs");
        ASSERT_TRUE(save_config(AppConfig::defaults()));
        ASSERT_TRUE(save_history({}));
        const std::string config_before = read_file(data_dir() / "config.json");
        const std::string history_before = read_file(data_dir() / "history.json");
        for (const char* stem : {"config", "history"}) {
            const fs::path staged = data_dir() / (std::string(stem) + ".tmp");
            c.make(staged);
            std::string answer;
            std::atomic<bool> done = false;
            std::thread saving([&] {
                const Result<void> saved =
                    std::string(stem) == "config" ? save_config(changed) : save_history(items);
                answer = saved ? "saved" : saved.error().display();
                done = true;
            });
            if (!testing::eventually([&] { return done.load(); })) {
                // A reader lets the blocked save go on, so the test can end.
                const int reader = ::open(staged.c_str(), O_RDONLY | O_NONBLOCK);
                saving.join();
                ::close(reader);
                ADD_FAILURE() << "the save blocked on " << staged;
            } else {
                saving.join();
            }
            EXPECT_EQ(answer, "G/Ç Hatası: " + std::string(stem) + ".tmp normal bir dosya değil");
            EXPECT_EQ(fs::symlink_status(staged).type(), c.name == std::string("named pipe")
                                                             ? fs::file_type::fifo
                                                             : fs::file_type::symlink);
        }
        EXPECT_EQ(read_file(data_dir() / "config.json"), config_before);
        EXPECT_EQ(read_file(data_dir() / "history.json"), history_before);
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
    const auto trace = testing::trace_disabled_test(
        "DataFiles.DISABLED_SaveBothFiles", "openat,fsync,fdatasync,rename,renameat,renameat2",
        root() / "trace.txt");
    ASSERT_TRUE(trace) << "the traced save failed (strace is needed)";
    for (const std::string stem : {"config", "history"}) {
        SCOPED_TRACE(stem);
        testing::expect_flushed_before_and_after_rename(*trace, stem + "\\.tmp", "O_WRONLY");
    }
}

}  // namespace
}  // namespace vantrel
