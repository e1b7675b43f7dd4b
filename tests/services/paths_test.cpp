/*
 * Tests the paths the application builds on: where the per-user data folder is found from the
 * environment, how ensure_dirs creates it with its bin and logs subfolders, and the order in which
 * a tool's executable is searched for. get_log_path and ensure_dirs both depend on the data-folder
 * lookup and return its failure unchanged. Tests run inside TempDataDir and set APPDATA,
 * XDG_CONFIG_HOME and HOME themselves where the order matters.
 */
#include "services/paths.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/user_folders.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class PathsTest : public testing::TempDataDir {};

TEST_F(PathsTest, DataFolderLookupOrder) {
    struct Case {
        const char* appdata;  // nullptr: unset
        const char* xdg_config_home;
        const char* home;
        std::string expected;  // empty: not found
    };
    // APPDATA wins when usable; an empty value or one containing a 0xFF byte falls through to
    // XDG_CONFIG_HOME. XDG_CONFIG_HOME counts only when absolute, and HOME/.config comes last.
    // With none of these set, the lookup fails.
    const Case cases[] = {
        {"/roaming", "/cfg", "/h", "/roaming/Vantrel"},
        {"/bad\xFF", "/cfg", "/h", "/cfg/Vantrel"},
        {"", "/cfg", "/h", "/cfg/Vantrel"},
        {nullptr, "/cfg", "/h", "/cfg/Vantrel"},
        {nullptr, "relative", "/h", "/h/.config/Vantrel"},
        {nullptr, nullptr, "/h", "/h/.config/Vantrel"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        const auto set = [](const char* name, const char* value) {
            // A null value unsets the variable, so each row sees exactly its own three settings
            // and nothing left over from the previous row.
            value ? ::setenv(name, value, 1) : ::unsetenv(name);
        };
        set("APPDATA", c.appdata);
        set("XDG_CONFIG_HOME", c.xdg_config_home);
        set("HOME", c.home);
        auto dir = get_app_data_dir();
        if (c.expected.empty()) {
            ASSERT_FALSE(dir);
            EXPECT_EQ(dir.error().display(),
                      "Bulunamadı: Kullanıcı veri dizini (AppData) belirlenemedi");
            // Both functions must fail with the very same error as the lookup.
            EXPECT_EQ(ensure_dirs().error(), dir.error());
            EXPECT_EQ(get_log_path().error(), dir.error());
        } else {
            ASSERT_TRUE(dir) << c.expected;
            EXPECT_EQ(*dir, fs::path(c.expected));
        }
    }
}

TEST_F(PathsTest, EnsureDirsCreatesOnDemandAndStopsAtTheFirstFailure) {
    // The log path is data/logs/vantrel.log, and computing it must not create any folder.
    EXPECT_EQ(*get_log_path(), data_dir() / "logs" / "vantrel.log");
    EXPECT_FALSE(fs::exists(data_dir())) << "naming the log file creates nothing";

    // The first call creates the data folder, bin and logs. A second call succeeds on the existing
    // folders and leaves their contents in place.
    ASSERT_TRUE(ensure_dirs());
    for (const char* sub : {"", "bin", "logs"}) {
        EXPECT_TRUE(fs::is_directory(data_dir() / sub)) << sub;
    }
    write_file(data_dir() / "bin" / "keep", "x");
    ASSERT_TRUE(ensure_dirs());
    EXPECT_TRUE(fs::exists(data_dir() / "bin" / "keep"));

    fs::remove_all(data_dir());
    fs::create_directories(data_dir());
    // A dangling link named bin makes creating bin fail with an Io error. logs comes after bin, so
    // it is never attempted.
    fs::create_symlink(root() / "no" / "such" / "place", data_dir() / "bin");
    auto made = ensure_dirs();
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind(), AppError::Kind::Io);
    EXPECT_FALSE(fs::exists(data_dir() / "logs")) << "logs is not attempted after bin failed";
}

TEST_F(PathsTest, ToolLookupOrder) {
    // A name unique to this process keeps the test files from matching a real tool or colliding
    // with another test run.
    const std::string tool = "vantrel-probe-" + std::to_string(::getpid());
    const fs::path program_dir = platform::current_executable()->parent_path();
    const fs::path in_data = data_dir() / "bin" / tool;
    const fs::path beside_bin = program_dir / "bin" / tool;
    const fs::path beside = program_dir / tool;
    // The destructor removes every test file even when an assertion ends the test early. The bin
    // folder beside the program is listed last, and fs::remove deletes a folder only when it is
    // empty, so a folder that already held other files stays.
    struct Cleanup {
        std::vector<fs::path> paths;
        ~Cleanup() {
            for (const auto& p : paths) {
                std::error_code ec;
                fs::remove(p, ec);
            }
        }
    } cleanup{{in_data, beside_bin, beside, program_dir / "bin"}};

    // With no candidate present the bare name comes back. Each file added then takes over, which
    // gives the order: data bin, then bin beside the program, then the program's own folder.
    EXPECT_EQ(resolve_binary_path(tool), fs::path(tool));
    write_file(beside, "");
    EXPECT_EQ(resolve_binary_path(tool), beside);
    write_file(beside_bin, "");
    EXPECT_EQ(resolve_binary_path(tool), beside_bin);
    write_file(in_data, "");
    EXPECT_EQ(resolve_binary_path(tool), in_data);

    // A link that leads nowhere is no tool: the next candidate is used.
    fs::remove(in_data);
    fs::create_symlink(root() / "missing", in_data);
    EXPECT_EQ(resolve_binary_path(tool), beside_bin);

    // Linux adds no ".exe"; a name that has it keeps it as it is.
    EXPECT_EQ(platform::executable_file_name("yt-dlp"), "yt-dlp");
    EXPECT_EQ(platform::executable_file_name("tool.EXE"), "tool.EXE");
}

}  // namespace
}  // namespace vantrel
