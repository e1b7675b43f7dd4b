// The page-driving support itself, on the real program: settings written before the start are
// the ones the page shows and saves, clicks and toasts go through the page.
#include <gtest/gtest.h>

#include "page_test.hpp"

namespace vantrel::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

class PageSupportTest : public PageTest {};

TEST_F(PageSupportTest, WrittenSettingsReachThePageAndItsSavesReachTheFile) {
    write_settings([](AppConfig& config) { config.theme = "dark"; });
    WindowDriver window(run_dir());
    window.wait_for_page();
    ASSERT_TRUE(wait_for_text(window, "Motor Hazır"));

    open_tab(window, "Ayarlar");
    EXPECT_EQ(window.execute("return document.querySelector('main [data-tab]').dataset.tab;"),
              "settings");
    ASSERT_TRUE(eventually([&] { return click(window, "Açık Temaya Geç"); }));
    ASSERT_TRUE(wait_for_toast(window, "Ayarlar kaydedildi"));
    const json saved = json::parse(read_file(data_dir() / "config.json"));
    EXPECT_EQ(saved["theme"], "light");
    EXPECT_EQ(saved["download_dir"], downloads().string());
    EXPECT_FALSE(click(window, "Böyle bir düğme yok"));
}

}  // namespace
}  // namespace vantrel::testing
