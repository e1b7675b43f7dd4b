// The single download tab on the real program: real yt-dlp and ffmpeg download media served on
// 127.0.0.1, driven through the page as a user would.
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page_test.hpp"
#include "support/process_state.hpp"
#include "support/slow_media_server.hpp"

namespace vantrel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Fixture for the single download tab. Each test writes its clips into media(), which a
// SlowMediaServer serves, and uses helpers that read toasts, processes and the drawer's state.
class SingleDownloadWindowTest : public PageTest {
  protected:
    // Runs the base setup before making the media folder, so whatever PageTest prepares exists
    // first.
    void SetUp() override {
        PageTest::SetUp();
        fs::create_directories(media());
    }
    fs::path media() const { return root() / "media"; }

    // Index of the first toast seen that contains `text`, or -1.
    static int toast_index(const std::vector<std::string>& seen, const std::string& text) {
        for (size_t i = 0; i < seen.size(); ++i) {
            if (seen[i].find(text) != std::string::npos) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // The processes whose command line mentions `needle` (the served address of a download).
    static std::vector<pid_t> processes_with(const std::string& needle) {
        std::vector<pid_t> found;
        // Scans /proc, where only the all-digit entries are process ids; other entries are skipped
        // by the digit check, which also keeps stoi from throwing.
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            const pid_t pid = std::stoi(name);
            // A process must both name the address in its cmdline and be reported running by
            // process_running to be counted.
            if (read_file(entry.path() / "cmdline").find(needle) != std::string::npos &&
                process_running(pid)) {
                found.push_back(pid);
            }
        }
        return found;
    }
    // Counts every toast containing text, so a message shown twice counts twice; the cancel test
    // relies on this to see exactly two.
    static int count_seen(const std::vector<std::string>& seen, const std::string& text) {
        int count = 0;
        for (const std::string& toast : seen) {
            count += toast.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }
    static std::string drawer_state(WindowDriver& window) {
        // Joins the progress fill's width and the drawer's text with one space, using an empty
        // part for either element that is missing; a finished download therefore starts with "100%
        // ".
        const json state = window.execute(R"(
          const fill = document.querySelector('[data-progress-fill]');
          const drawer = document.querySelector('[data-drawer]');
          return (fill ? fill.style.width : '') + ' ' + (drawer ? drawer.innerText : '');)");
        // A non-string result from the page yields an empty string instead of the type error that
        // get<std::string> would throw.
        return state.is_string() ? state.get<std::string>() : std::string();
    }
};

TEST_F(SingleDownloadWindowTest, PastedVideoIsFetchedDownloadedAndMerged) {
    ASSERT_TRUE(make_clip(media() / "clip.mp4", 4));
    // The pair playlist built here is what the test later expects to find merged into pair.mp4.
    ASSERT_TRUE(make_split_hls(media() / "clip.mp4", "pair"));
    SlowMediaServer server(media(), 256 * 1024);
    write_settings();
    WindowDriver window(run_dir());
    window.wait_for_page();
    ASSERT_TRUE(wait_for_text(window, "Motor Hazır"));

    // The address arrives through the system clipboard and "Panodan Yapıştır".
    const json written = window.execute_async(R"(const done = arguments[1];
      navigator.clipboard.writeText(arguments[0]).then(() => done(true), (e) => done(String(e)));)",
                                              {"  " + server.url("pair.m3u8") + "  "});
    // The clipboard write is asynchronous. done receives true on success or the error's text, so
    // any other result fails here and shows the reason.
    ASSERT_EQ(written, true);
    ASSERT_TRUE(click(window, "Panodan Yapıştır"));
    ASSERT_TRUE(wait_for_toast(window, "Bulundu: pair")) << json(toasts_seen(window)).dump();
    // The pasted address was padded with two spaces on each side, and the field must hold it
    // trimmed.
    EXPECT_EQ(window.execute("return document.querySelector('#single-url').value;"),
              server.url("pair.m3u8"));
    EXPECT_TRUE(wait_for_text(window, "Mevcut Çözünürlükler:"));
    EXPECT_TRUE(wait_for_text(window, "240p")) << page_text(window);
    (void)window.execute("document.querySelector('main button[aria-expanded]').click();");
    ASSERT_TRUE(wait_for_text(window, "Bölüm Kırpma (Zaman Damgası)"));
    screenshot("single-details-1040x720");

    ASSERT_TRUE(click(window, "İndirmeyi Başlat"));
    EXPECT_TRUE(wait_for_text(window, "İndirme Başlatılıyor..."));
    ASSERT_TRUE(wait_for_toast(window, "İndirme tamamlandı!"))
        << json(toasts_seen(window)).dump() << "\n"
        << page_text(window);

    // Both end toasts, the page-wide one first.
    const auto seen = toasts_seen(window);
    // toast_index finds the first match, and the page-wide toast must come first. If the tab's
    // toast were missing, its -1 would make this less-than check fail.
    const int page_wide = toast_index(seen, "İndirme tamamlandı: pair");
    ASSERT_GE(page_wide, 0) << json(seen).dump();
    EXPECT_LT(page_wide, toast_index(seen, "İndirme tamamlandı!")) << json(seen).dump();
    EXPECT_EQ(toast_index(seen, "İndirme hatası"), -1) << json(seen).dump();

    // The merged file in the folder of the settings, and its history entry.
    const fs::path merged = downloads() / "pair.mp4";
    EXPECT_TRUE(fs::exists(merged));
    const json history = json::parse(read_file(data_dir() / "history.json"));
    // Exactly one history entry, pointing at the merged file, shows that the download was recorded
    // once.
    ASSERT_EQ(history.size(), 1u) << history.dump();
    EXPECT_EQ(history[0]["file_path"], merged.string());
    EXPECT_EQ(history[0]["title"], "pair.mp4");
    // The drawer ends at 100 % with the completed badge; the tab is idle again.
    EXPECT_TRUE(eventually([&] { return drawer_state(window).starts_with("100% "); }))
        << drawer_state(window);
    EXPECT_NE(drawer_state(window).find("Tamamlandı"), std::string::npos);
    // The start button is enabled again, which means the tab accepts a new download.
    EXPECT_FALSE(is_disabled(window, "İndirmeyi Başlat"));

    screenshot("single-download-1040x720");
    // Shrinks the window from 1040 x 720 to 900 x 600 so the second screenshot shows the smaller
    // layout.
    resize(window, 900, 600);
    screenshot("single-download-900x600");
}

TEST_F(SingleDownloadWindowTest, PasteReadsTheClipboardWhicheverProgramOwnsIt) {
    write_settings();
    WindowDriver window(run_dir());
    window.wait_for_page();
    const fs::path text_file = root() / "clipboard.txt";
    // Each owner holds the clipboard until it is ended; a program that cannot be reached
    // makes the fetch that follows a paste fail at once.
    struct Case {
        const char* owner;  // "xclip" offers the text as X programs do; "gtk" as GTK does
        std::string text;
        std::string expected;  // the address field, or the warning toast
    };
    // The addresses point at port 9 on 127.0.0.1. The test only checks what a paste puts in the
    // field or which toast it raises, not what the fetch returns.
    const std::string address = "http://127.0.0.1:9/video-";
    // Case one must arrive trimmed, case two verbatim from a GTK owner, and case three is not a
    // link, so it must raise the warning instead of filling the field.
    const std::vector<Case> cases = {
        {"xclip", "  " + address + "xclip  ", address + "xclip"},
        {"gtk", address + "gtk", address + "gtk"},
        {"xclip", "merhaba dünya", "Panodaki içerik geçerli bir link değil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + ": " + c.text);
        write_file(text_file, c.text);
        const pid_t owner =
            std::string(c.owner) == "xclip"
                ? spawn({"/usr/bin/xclip", "-quiet", "-selection", "clipboard", text_file.string()})
                : spawn({VANTREL_CLIPBOARD_PROBE, "own", c.text});
        // Waits until another client on the display reads exactly this text, so the paste below
        // cannot pick up the previous case's clipboard.
        ASSERT_TRUE(eventually([&] { return command_output(VANTREL_CLIPBOARD_PROBE) == c.text; }));
        ASSERT_TRUE(click(window, "Panodan Yapıştır"));
        if (c.expected.starts_with("http")) {
            EXPECT_TRUE(eventually([&] {
                return window.execute("return document.querySelector('#single-url').value;") ==
                       c.expected;
            })) << json(toasts_seen(window)).dump();
        } else {
            EXPECT_TRUE(wait_for_toast(window, c.expected)) << json(toasts_seen(window)).dump();
        }
        // Ends the owner before the next case, so each case has one clipboard owner; the wait is
        // bounded to 10 s and its result ignored.
        kill(owner, SIGTERM);
        (void)wait_exit(owner, 10s);
    }
    // Across all three cases exactly one invalid-link warning may appear, from the third case, and
    // no toast may say the clipboard could not be reached.
    int warnings = 0;
    for (const std::string& toast : toasts_seen(window)) {
        warnings += toast.find("geçerli bir link değil") != std::string::npos ? 1 : 0;
        EXPECT_EQ(toast.find("Panoya erişilemedi"), std::string::npos) << toast;
    }
    EXPECT_EQ(warnings, 1) << json(toasts_seen(window)).dump();
}

TEST_F(SingleDownloadWindowTest, AudioIsExtractedToMp3) {
    ASSERT_TRUE(make_clip(media() / "song.mp4", 4));
    SlowMediaServer server(media(), 256 * 1024);
    write_settings();
    WindowDriver window(run_dir());
    window.wait_for_page();
    ASSERT_TRUE(wait_for_text(window, "Kayıt Konumu"));

    set_field(window, "#single-url", server.url("song.mp4"));
    // Switches the tab to audio only, which makes the bitrate list appear for the choice below.
    ASSERT_TRUE(click(window, "Sadece Ses"));
    // The settings' default bitrate lies outside the list: the list shows its first entry.
    screenshot("single-audio-1040x720");
    choose(window, "Bit Hızı (Kalite)", "192k");
    ASSERT_TRUE(click(window, "İndirmeyi Başlat"));
    ASSERT_TRUE(wait_for_toast(window, "İndirme tamamlandı!")) << json(toasts_seen(window)).dump();

    EXPECT_TRUE(fs::exists(downloads() / "song.mp3"));
    // Only the extracted mp3 may remain; a leftover song.mp4 would mean the source was kept beside
    // it.
    EXPECT_FALSE(fs::exists(downloads() / "song.mp4"));
    const json history = json::parse(read_file(data_dir() / "history.json"));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["file_path"], (downloads() / "song.mp3").string());
}

TEST_F(SingleDownloadWindowTest, CancelFromTheDrawerIsToldOnceByTheDrawerAndOnceByTheTab) {
    // A 30 s clip, longer than the 4 s ones elsewhere, keeps the download running until the cancel
    // below.
    ASSERT_TRUE(make_clip(media() / "long.mp4", 30));
    SlowMediaServer server(media(), 16 * 1024);
    write_settings();
    WindowDriver window(run_dir());
    window.wait_for_page();
    ASSERT_TRUE(wait_for_text(window, "Kayıt Konumu"));

    set_field(window, "#single-url", server.url("long.mp4"));
    ASSERT_TRUE(click(window, "İndirmeyi Başlat"));
    // yt-dlp runs and reports: the cancel reaches a registered download.
    ASSERT_TRUE(eventually([&] { return !processes_with(server.url("long.mp4")).empty(); }));
    ASSERT_TRUE(eventually([&] { return drawer_state(window).find("Hız: ") != std::string::npos; }))
        << drawer_state(window);
    ASSERT_TRUE(click(window, "İptal Et"));

    // The wait succeeds only while exactly two cancel toasts are present, and the error count that
    // follows must stay at zero.
    ASSERT_TRUE(eventually([&] {
        return count_seen(toasts_seen(window), "İndirme iptal edildi") == 2;
    })) << json(toasts_seen(window)).dump();
    EXPECT_EQ(count_seen(toasts_seen(window), "İndirme hatası"), 0);
    EXPECT_FALSE(is_disabled(window, "İndirmeyi Başlat"));
    // No process naming the served address may remain, and no long.mp4 may be left in the
    // downloads folder.
    EXPECT_TRUE(eventually([&] { return processes_with(server.url("long.mp4")).empty(); }));
    EXPECT_FALSE(fs::exists(downloads() / "long.mp4"));
}

TEST_F(SingleDownloadWindowTest, AnAddressTheCoreRefusesEndsTheDrawerRowWithItsError) {
    write_settings();
    WindowDriver window(run_dir());
    window.wait_for_page();
    ASSERT_TRUE(wait_for_text(window, "Kayıt Konumu"));

    // The address has no scheme and an .invalid host; the test expects the core to refuse it with
    // an error toast.
    set_field(window, "#single-url", "www.example.invalid/video");
    ASSERT_TRUE(click(window, "İndirmeyi Başlat"));
    ASSERT_TRUE(wait_for_toast(window, "İndirme hatası: "));
    EXPECT_TRUE(eventually([&] { return drawer_state(window).find("Hata") != std::string::npos; }))
        << drawer_state(window);
    // Once its row shows the error, the drawer must no longer offer "İptal Et" for it.
    EXPECT_EQ(window.execute("return [...document.querySelectorAll('[data-drawer] button')]"
                             ".some((b) => b.innerText.includes('İptal Et'));"),
              false);
    EXPECT_FALSE(is_disabled(window, "İndirmeyi Başlat"));
}

}  // namespace
}  // namespace vantrel::testing
