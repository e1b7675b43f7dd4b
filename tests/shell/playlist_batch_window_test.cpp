// The playlist and batch tabs on the real program: real yt-dlp and ffmpeg download media served
// on 127.0.0.1, driven through the page as a user would.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page_test.hpp"
#include "support/process_state.hpp"
#include "support/slow_media_server.hpp"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

// Sorted so that comparing with an expected list does not depend on directory order.
// directory_iterator throws if the folder is missing.
std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Adds a media folder under the test root, which each test fills with clips and serves through
// SlowMediaServer. It sits beside the downloads folder that PageTest makes.
class PlaylistBatchTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        media_ = root() / "media";
        fs::create_directories(media_);
    }

    // One status per batch row in document order, read from each row's data-status attribute.
    static json row_statuses(WindowDriver& window) {
        return window.execute(
            "return [...document.querySelectorAll('[data-batch-item]')].map((r) => "
            "r.dataset.status);");
    }

    // Queues `lines` in the batch tab and starts the run.
    static void queue_and_start(WindowDriver& window, const std::string& lines, int count) {
        open_tab(window, "Toplu İndir");
        // Waiting for the empty queue count first makes sure the tab has rendered before its field
        // is set.
        ASSERT_TRUE(wait_for_text(window, "Kuyruktaki Bağlantılar (0)"));
        set_field(window, "[data-field='batch-lines']", lines);
        // The tab's count of valid links must equal `count`, so a rejected address fails here and
        // not later.
        ASSERT_TRUE(wait_for_text(window, std::to_string(count) + " geçerli link"));
        ASSERT_TRUE(click(window, "Kuyruğa Ekle"));
        // A failed ASSERT in this void helper returns from the helper only, not from the test that
        // called it.
        ASSERT_TRUE(wait_for_toast(window, std::to_string(count) + " bağlantı kuyruğa eklendi"));
        ASSERT_TRUE(click(window, "Kuyruğu Başlat"));
    }

    // The window at both sizes the tabs are drawn for, the drawer folded so the tab shows.
    static void screenshots(WindowDriver& window, const std::string& name) {
        (void)click(window, "Paneli Gizle");
        // Shots are named with the width, for example batch-1040 and batch-900.
        for (const auto& [width, height] : {std::pair{1040, 720}, std::pair{900, 600}}) {
            resize(window, width, height);
            (void)window.execute("document.querySelector('main').scrollTo(0, 0);");
            screenshot(name + "-" + std::to_string(width));
        }
    }

    // The served source folder, separate from downloads(), where the program saves its files.
    fs::path media_;
};

TEST_F(PlaylistBatchTest, BatchOfTwoWhereOneAddressFailsEndsWithAWarning) {
    // yok.mp4 is never created, so the second queued address fails while klip.mp4 downloads.
    ASSERT_TRUE(make_clip(media_ / "klip.mp4", 2));
    SlowMediaServer server(media_, 512 * 1024);
    write_settings();
    WindowDriver window(run_dir());
    window.wait_for_page();
    ASSERT_TRUE(wait_for_text(window, "Motor Hazır"));

    // The trailing newline adds no link; the expected count is 2.
    queue_and_start(window, server.url("klip.mp4") + "\n" + server.url("yok.mp4") + "\n", 2);
    // On failure the message dumps every toast that did come.
    ASSERT_TRUE(wait_for_toast(window, "Toplu indirme kuyruğu tamamlandı, 1 bağlantı indirilemedi"))
        << json(toasts_seen(window)).dump();
    // Rows follow queue order: the served clip completes and the missing file errors.
    EXPECT_EQ(row_statuses(window), json::array({"completed", "error"}));
    const std::string text = page_text(window);
    EXPECT_NE(text.find("Tamamlandı"), std::string::npos);
    EXPECT_NE(text.find("Hata"), std::string::npos);
    EXPECT_NE(text.find("Tamamlanan: 1 / 2"), std::string::npos);
    EXPECT_TRUE(wait_for_toast(window, "İndirme tamamlandı: klip"));
    // A run with an error must not show the plain all-done toast.
    for (const std::string& toast : toasts_seen(window)) {
        EXPECT_EQ(toast.find("Toplu indirme kuyruğu tamamlandı!"), std::string::npos) << toast;
    }
    // Only the good clip lands, with no file left behind from the failed address.
    EXPECT_EQ(files_in(downloads()), std::vector<std::string>{"klip.mp4"});
    // The start button being enabled again marks the end of the run.
    EXPECT_TRUE(eventually([&] { return !is_disabled(window, "Kuyruğu Başlat"); }))
        << "the run did not end";

    screenshots(window, "batch");
}

TEST_F(PlaylistBatchTest, StoppingMidItemLeavesNoProcessAndPutsTheItemBack) {
    // A 30-second clip, so the download is still running when the stop is clicked.
    ASSERT_TRUE(make_clip(media_ / "uzun.mp4", 30));
    SlowMediaServer server(media_, 16 * 1024);
    const std::string address = server.url("uzun.mp4");
    write_settings();
    WindowDriver window(run_dir());
    window.wait_for_page();

    queue_and_start(window, address + "\n" + server.url("ikinci.mp4"), 2);
    // Stop once yt-dlp is fetching: its progress has reached the drawer.
    ASSERT_TRUE(wait_for_text(window, "Kuyruğu Durdur (0/2)"));
    // The drawer badge moving past 0.0 shows that the first item has started fetching bytes.
    ASSERT_TRUE(eventually([&] {
        return window.execute(R"(
              const badge = [...document.querySelectorAll('[data-drawer] span')].find(
                (s) => s.innerText.startsWith('İndiriliyor: %'));
              return !!badge && badge.innerText !== 'İndiriliyor: %0.0';)") == true;
    }));
    // The processes found for the address are recorded before the stop, so each one can be checked
    // for exit afterwards.
    std::set<pid_t> tree;
    for (pid_t pid : processes_mentioning(address)) {
        tree.insert(pid);
    }
    ASSERT_FALSE(tree.empty());

    // The label includes the 0/2 progress, so it matches only while no item has finished.
    ASSERT_TRUE(click(window, "Kuyruğu Durdur (0/2)"));
    ASSERT_TRUE(wait_for_toast(window, "Toplu indirme durduruldu"));
    ASSERT_TRUE(eventually([&] {
        // Both rows go back to pending: the stopped item is put back instead of being marked
        // failed.
        return row_statuses(window) == json::array({"pending", "pending"});
    })) << row_statuses(window).dump();
    EXPECT_TRUE(eventually([&] { return !is_disabled(window, "Kuyruğu Başlat"); }));
    for (pid_t pid : tree) {
        // The message names any process that does not go away.
        EXPECT_TRUE(wait_until_gone(pid)) << pid << " " << process_name(pid);
    }
    EXPECT_EQ(processes_mentioning(address), std::vector<pid_t>{});
    // The second item was never started, and no completion toast came.
    for (const std::string& toast : toasts_seen(window)) {
        EXPECT_EQ(toast.find("kuyruğu tamamlandı"), std::string::npos) << toast;
    }
    // No file is left from the stopped item.
    EXPECT_FALSE(fs::exists(downloads() / "uzun.mp4"));
}

TEST_F(PlaylistBatchTest, PlaylistRangeDownloadsOnlyItsEntries) {
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(make_clip(media_ / ("parca" + std::to_string(i) + ".mp4"), 1));
    }
    // A page with three videos: yt-dlp's generic extractor reads it as a playlist of three.
    write_file(media_ / "liste.html",
               "<!DOCTYPE html><html><head><title>Yerel liste</title></head><body>\n"
               "<video controls><source src=\"parca1.mp4\" type=\"video/mp4\"></video>\n"
               "<video controls><source src=\"parca2.mp4\" type=\"video/mp4\"></video>\n"
               "<video controls><source src=\"parca3.mp4\" type=\"video/mp4\"></video>\n"
               "</body></html>\n");
    SlowMediaServer server(media_, 1024 * 1024);
    write_settings();
    WindowDriver window(run_dir());
    window.wait_for_page();
    ASSERT_TRUE(wait_for_text(window, "Motor Hazır"));

    open_tab(window, "Oynatma Listesi");
    ASSERT_TRUE(wait_for_text(window, downloads().string()));
    set_field(window, "[data-field='playlist-address']", server.url("liste.html"));
    // Range fields are found by placeholder and set to start 2 and end 3 of the page's three
    // entries.
    set_field(window, "input[placeholder='1']", "2");
    set_field(window, "input[placeholder='Tümü']", "3");
    ASSERT_TRUE(click(window, "Tüm Listeyi İndir"));
    ASSERT_TRUE(wait_for_text(window, "Listeyi İşleme Alınıyor..."));
    ASSERT_TRUE(wait_for_toast(window, "Oynatma listesi indirme işlemi tamamlandı"))
        << json(toasts_seen(window)).dump();
    // Only entries 2 and 3 are saved, each named after the page title with its index in
    // parentheses.
    EXPECT_EQ(files_in(downloads()),
              (std::vector<std::string>{"Yerel liste (2).mp4", "Yerel liste (3).mp4"}));
    // The download button being enabled again marks the end of the run.
    EXPECT_TRUE(eventually([&] { return !is_disabled(window, "Tüm Listeyi İndir"); }));

    screenshots(window, "playlist");
}

}  // namespace
}  // namespace vantrel::testing
