/*
 * Tests open_file and show_in_folder against a FakeDesktop that records calls to xdg-open and
 * gdbus. Files with an allowed extension are handed to xdg-open. Anything else is logged as a
 * security warning and revealed through the FileManager1 ShowItems D-Bus method, and the parent
 * folder is opened with xdg-open when that call fails. show_items_call builds the exact gdbus
 * argument list expected. The fixture keeps test files under a canonical path so they compare
 * equal to the resolved targets the code passes on.
 */
#include "services/system_service.hpp"

#include <regex>

#include <gtest/gtest.h>

#include "platform/child_process.hpp"
#include "platform/opener.hpp"
#include "support/fake_desktop.hpp"
#include "support/temp_data_dir.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::vector<std::string>>;

const std::string kShowItems = "org.freedesktop.FileManager1.ShowItems";

// Argument 10 is the URI list in GVariant text, inside single quotes, so the URI must not contain
// a raw quote. The last argument is the empty startup id.
std::vector<std::string> show_items_call(const fs::path& target) {
    return {"call",
            "--session",
            "--timeout",
            "10",
            "--dest",
            "org.freedesktop.FileManager1",
            "--object-path",
            "/org/freedesktop/FileManager1",
            "--method",
            kShowItems,
            "['" + platform::file_uri(target) + "']",
            "''"};
}

class SystemServiceTest : public testing::TempDataDir {
  protected:
    void SetUp() override {
        TempDataDir::SetUp();
        // canonical resolves any link in the temporary root, so expected paths match the resolved
        // targets that the code logs and passes to the tools.
        files_ = fs::canonical(root()) / "files";
        fs::create_directories(files_);
        // desktop_ is optional so a test can replace it with a fake that covers fewer tools.
        desktop_.emplace(root() / "fake-desktop");
    }
    fs::path make_file(const std::string& name) {
        write_file(files_ / name, "x");
        return files_ / name;
    }
    std::string log_text() const { return read_file(data_dir() / "logs" / "vantrel.log"); }

    fs::path files_;
    std::optional<testing::FakeDesktop> desktop_;
};

TEST_F(SystemServiceTest, AllowedExtensionsOpenWithTheDefaultApplicationInAnyCase) {
    // Matching ignores case (MP4, Opus, SRT), only the last extension counts (a.b.webm), and a
    // non-ASCII name passes through unchanged.
    const std::vector<std::string> names = {"clip.MP4", "song.Opus",  "a.b.webm",   "subs.SRT",
                                            "pic.jpeg", "notes.json", "kayıt ş.mkv"};
    for (const std::string& name : names) {
        ASSERT_TRUE(open_file(make_file(name).string())) << name;
    }
    // Calls are compared as a set because their order is not checked. Each call must get exactly
    // one argument, the file path.
    Calls opened = desktop_->wait_for_calls("xdg-open", names.size());
    ASSERT_EQ(opened.size(), names.size());
    std::set<std::string> targets;
    for (const auto& args : opened) {
        ASSERT_EQ(args.size(), 1u);
        targets.insert(args[0]);
    }
    for (const std::string& name : names) {
        EXPECT_TRUE(targets.contains((files_ / name).string())) << name;
    }
    EXPECT_TRUE(desktop_->calls("gdbus").empty());
    // Allowed files cause no gdbus call and no log line.
    EXPECT_FALSE(fs::exists(data_dir() / "logs" / "vantrel.log"));
}

TEST_F(SystemServiceTest, AnythingElseIsLoggedAndRevealedNeverStarted) {
    fs::create_directories(files_ / "folder");
    make_file("real.exe");
    fs::create_symlink(files_ / "real.exe", files_ / "looks-like.mp4");
    struct Case {
        fs::path given;
        std::string extension;
        fs::path target;
    };
    // The dotfile .mp4 has no extension, so it logs an empty one like noext does. A folder is also
    // revealed rather than opened.
    const std::vector<Case> cases = {
        {make_file("setup.exe"), "exe", files_ / "setup.exe"},
        {make_file("RUN.BAT"), "bat", files_ / "RUN.BAT"},
        {make_file("noext"), "", files_ / "noext"},
        {make_file(".mp4"), "", files_ / ".mp4"},
        {files_ / "folder", "", files_ / "folder"},
        // Links are resolved first: the name of the link decides nothing.
        {files_ / "looks-like.mp4", "exe", files_ / "real.exe"},
        // A relative form reaches the log as the canonical target.
        {files_ / "folder" / ".." / "setup.exe", "exe", files_ / "setup.exe"},
    };
    std::string expected_log;
    for (const Case& c : cases) {
        ASSERT_TRUE(open_file(c.given.string())) << c.given;
        // Each case still returns success, since revealing in place of running is not an error.
        expected_log += "[WARN] [SECURITY] Potansiyel güvensiz dosya uzantısı (" + c.extension +
                        ") doğrudan çalıştırılmadı, klasörde gösteriliyor: " + c.target.string() +
                        "\n";
    }
    // This strips the 23-character timestamp at the start of each line, so level, tag and text can
    // be compared exactly.
    const std::string log = std::regex_replace(
        log_text(), std::regex(R"(^\[[-0-9 :.]{23}\] )", std::regex::multiline), "");
    EXPECT_EQ(log, expected_log);
    const Calls revealed = desktop_->wait_for_calls("gdbus", cases.size());
    ASSERT_EQ(revealed.size(), cases.size());  // gdbus is waited for: calls are in order
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(revealed[i], show_items_call(cases[i].target));
    }
    EXPECT_TRUE(desktop_->calls("xdg-open").empty());
}

TEST_F(SystemServiceTest, RevealAddressIsPercentEncoded) {
    const fs::path odd = make_file("it's a \"test\" ['x'] ş.exe");
    ASSERT_TRUE(show_in_folder(odd.string()));
    const Calls revealed = desktop_->wait_for_calls("gdbus", 1);
    ASSERT_EQ(revealed.size(), 1u);
    // The apostrophe, spaces, quotes and brackets are percent-encoded, and ş becomes its two UTF-8
    // bytes. Nothing in the name can therefore close the quoted list early.
    EXPECT_EQ(revealed[0][10], "['file://" + files_.string() +
                                   "/it%27s%20a%20%22test%22%20%5B%27x%27%5D%20%C5%9F.exe']");
}

TEST_F(SystemServiceTest, WithoutAFileManagerTheFolderIsOpened) {
    ::setenv("FAKE_GDBUS_EXIT", "1", 1);
    // With the fake gdbus made to fail through FAKE_GDBUS_EXIT, show_in_folder opens the parent
    // folder instead and still succeeds.
    const fs::path file = make_file("video.mkv");
    ASSERT_TRUE(show_in_folder(file.string()));
    const Calls opened = desktop_->wait_for_calls("xdg-open", 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::vector<std::string>{files_.string()});
}

TEST_F(SystemServiceTest, RealGdbusOnABusWithoutFileManagerFallsBackToTheFolder) {
    // Only xdg-open is faked; gdbus is the real one, talking to a private session bus.
    desktop_.emplace(root() / "only-open", std::vector<std::string>{"xdg-open"});
    ::setenv("PATH", ((root() / "only-open").string() + ":/usr/bin:/bin").c_str(), 1);
    // --print-address=1 makes dbus-daemon print the new bus address on fd 1. It is read one byte
    // at a time up to the newline, so nothing past the address is consumed.
    const std::vector<std::string> bus_args = {"--session", "--nofork", "--print-address=1"};
    auto bus = platform::ChildProcess::start("dbus-daemon", bus_args);
    ASSERT_TRUE(bus) << bus.error().display();
    auto out = bus->take_stdout();
    std::string address;
    char c = 0;
    while (::read(out.get(), &c, 1) == 1 && c != '\n') {
        address += c;
    }
    ASSERT_FALSE(address.empty());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    // The .exe is to be revealed, but no file manager owns the name on this private bus. The real
    // gdbus fails, and the folder is opened instead.
    const fs::path file = make_file("video.exe");
    ASSERT_TRUE(open_file(file.string()));
    const Calls opened = desktop_->wait_for_calls("xdg-open", 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::vector<std::string>{files_.string()});
}

TEST_F(SystemServiceTest, MissingPathsAndUnstartableOpenerGiveTheirErrors) {
    const std::string missing = (files_ / "gone.mp4").string();
    // A missing file and an empty path both give the NotFound text.
    EXPECT_EQ(open_file(missing).error().display(), "Bulunamadı: Açılacak dosya bulunamadı");
    EXPECT_EQ(open_file("").error().display(), "Bulunamadı: Açılacak dosya bulunamadı");
    EXPECT_EQ(show_in_folder(missing).error().display(),
              "Bulunamadı: Gösterilebilecek dosya bulunamadı");
    // A path with a NUL byte names no file, even when the part before the NUL exists.
    const std::string cut = make_file("run.sh").string() + std::string(1, '\0') + ".mp4";
    EXPECT_EQ(open_file(cut).error().display(), "Bulunamadı: Açılacak dosya bulunamadı");
    EXPECT_EQ(show_in_folder(cut).error().display(),
              "Bulunamadı: Gösterilebilecek dosya bulunamadı");
    // None of the refused paths above reached either tool.
    EXPECT_TRUE(desktop_->calls("xdg-open").empty());
    EXPECT_TRUE(desktop_->calls("gdbus").empty());

    fs::create_directories(root() / "empty-path");
    ::setenv("PATH", (root() / "empty-path").c_str(), 1);
    // With PATH holding only an empty folder, xdg-open cannot be found, and the start error
    // carries the system's reason. Opening and revealing each use their own prefix.
    EXPECT_EQ(open_file(make_file("a.mp4").string()).error().display(),
              "Süreç Hatası: Dosya açılamadı: No such file or directory");
    EXPECT_EQ(show_in_folder(make_file("b.mp4").string()).error().display(),
              "Süreç Hatası: Klasör açılamadı: No such file or directory");
}

}  // namespace
}  // namespace vantrel
