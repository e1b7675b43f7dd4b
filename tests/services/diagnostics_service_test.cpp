/*
 * Tests the plain-text diagnostics report and the command that opens the log folder, each run
 * inside a temporary data folder. The fixture moves the working folder into that temporary tree,
 * so a tool found by bare name comes from files the test writes. `report()` checks the time line
 * and replaces it with a fixed one, so the whole report can be compared with `expected_report`,
 * which rebuilds its layout. The tests cover tool detection, the last-30-lines cut of the log, a
 * missing data folder and handing the folder to the desktop.
 */
#include "services/diagnostics_service.hpp"

#include <unistd.h>

#include <regex>

#include <gtest/gtest.h>

#include "platform/system_info.hpp"
#include "services/logger_service.hpp"
#include "support/fake_desktop.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class DiagnosticsTest : public testing::TempDataDir {
  protected:
    void SetUp() override {
        TempDataDir::SetUp();
        // The bare-name fallback looks in the working folder: make it one we control.
        fs::create_directories(root() / "cwd");
        ASSERT_EQ(::chdir((root() / "cwd").c_str()), 0);
    }
    void TearDown() override {
        // Leaves the temporary tree before the base teardown, so later tests do not start inside
        // it.
        ASSERT_EQ(::chdir("/"), 0);
        TempDataDir::TearDown();
    }
    fs::path log_file() const { return data_dir() / "logs" / "vantrel.log"; }

    // The report with its time line checked and replaced by "Zaman: T".
    std::string report() {
        auto text = generate_diagnostics_report();
        EXPECT_TRUE(text) << text.error().display();
        // Matches only a whole line: the newlines on both sides keep a date inside the log section
        // from matching.
        const std::regex time(R"(\nZaman: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\n)");
        EXPECT_TRUE(std::regex_search(*text, time)) << *text;
        return std::regex_replace(*text, time, "\nZaman: T\n");
    }
};

// The layout runs: a rule of 41 '=', title, version, system, time, tools, log folder, log lines,
// and a closing rule with no newline after it.
std::string expected_report(const std::string& tools, const std::string& log_dir,
                            const std::string& logs) {
    const std::string rule(41, '=');
    return rule + "\nVantrel Sistem & Teşhis Raporu\n" + rule +
           "\nSürüm: v3.6.0\nİşletim Sistemi: " + platform::system_description() +
           "\nZaman: T\n\n[BİLEŞENLER & MOTORLAR]\n" + tools + "Log Dizini: " + log_dir +
           "\n\n[SON SİSTEM VE İNDİRME LOGLARI (Son 30 Satır)]\n" + logs + "\n" + rule;
}

// Expects the form "Linux linux (x86_64)", with the architecture made of letters, digits and
// underscores.
TEST(SystemDescription, NamesSystemFamilyAndArchitecture) {
    EXPECT_TRUE(std::regex_match(platform::system_description(),
                                 std::regex(R"(Linux linux \([A-Za-z0-9_]+\))")))
        << platform::system_description();
}

TEST_F(DiagnosticsTest, ReportWithNothingInstalledAndNoLog) {
    const std::string missing_tools =
        "yt-dlp: Eksik / Sistem PATH üzerinde\nFFmpeg: Eksik / Sistem PATH üzerinde\n"
        "Deno JS: Yüklü değil (Opsiyonel)\n";
    EXPECT_EQ(report(), expected_report(missing_tools, (data_dir() / "logs").string(),
                                        "Henüz log kaydı bulunmuyor."));
    // An empty log file gets the same placeholder as a log file that is not there.
    write_file(log_file(), "");
    EXPECT_EQ(report(), expected_report(missing_tools, (data_dir() / "logs").string(),
                                        "Henüz log kaydı bulunmuyor."));
}

TEST_F(DiagnosticsTest, ReportShowsFoundToolsAndTheLast30Lines) {
    write_file(data_dir() / "bin" / "yt-dlp", "");
    write_file(root() / "cwd" / "ffmpeg", "");  // found through the bare name
    std::string log;
    std::string last30;
    for (int i = 1; i <= 45; ++i) {
        log += "line " + std::to_string(i) + "\n";
        if (i >= 16) {
            last30 += (i > 16 ? "\n" : "") + std::string("line ") + std::to_string(i);
        }
    }
    write_file(log_file(), log);
    const std::string tools = "yt-dlp: Yüklü (" + (data_dir() / "bin" / "yt-dlp").string() +
                              ")\nFFmpeg: Yüklü (ffmpeg)\nDeno JS: Yüklü değil (Opsiyonel)\n";
    const std::string text = report();
    EXPECT_EQ(text, expected_report(tools, (data_dir() / "logs").string(), last30));
    EXPECT_TRUE(text.ends_with("\n" + std::string(41, '=')));

    write_file(log_file(), "only\n\nthree\n");  // an empty line is a line
    EXPECT_EQ(report(), expected_report(tools, (data_dir() / "logs").string(), "only\n\nthree"));
}

// With all three variables gone, no data folder can be found, and both calls fail with the same
// message.
TEST_F(DiagnosticsTest, NoDataFolderMeansNoReport) {
    ::unsetenv("APPDATA");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(generate_diagnostics_report().error().display(),
              "Bulunamadı: Kullanıcı veri dizini (AppData) belirlenemedi");
    EXPECT_EQ(open_log_folder().error().display(),
              "Bulunamadı: Kullanıcı veri dizini (AppData) belirlenemedi");
}

TEST_F(DiagnosticsTest, OpenLogFolderCreatesItAndHandsItToTheDesktop) {
    testing::FakeDesktop desktop(root() / "fake-desktop");
    ASSERT_TRUE(open_log_folder());
    EXPECT_TRUE(fs::is_directory(data_dir() / "logs"));
    const auto calls = desktop.wait_for_calls("xdg-open", 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{(data_dir() / "logs").string()});

    ::setenv("PATH", (root() / "cwd").c_str(), 1);
    EXPECT_EQ(open_log_folder().error().display(),
              "Süreç Hatası: Log klasörü açılamadı: No such file or directory");
}

}  // namespace
}  // namespace vantrel
