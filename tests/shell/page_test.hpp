#pragma once

// Support for window tests of the page's tabs: the real program with a data folder of its own
// (settings written before it starts), driven through the page as a user would, with media
// served on 127.0.0.1 for the real yt-dlp and ffmpeg (see support/slow_media_server.hpp).
//
//   class MyTabTest : public PageTest {};
//   TEST_F(MyTabTest, Downloads) {
//       write_settings([](AppConfig&) {});           // download_dir is downloads() already
//       WindowDriver window(run_dir());
//       window.wait_for_page();
//       open_tab(window, "Toplu İndir");
//       set_field(window, "textarea", "http://127.0.0.1:…");
//       click(window, "Kuyruğa Ekle");
//       ASSERT_TRUE(wait_for_toast(window, "1 bağlantı kuyruğa eklendi"));
//       screenshot("batch");
//   }
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "models/config.hpp"
#include "support/temp_data_dir.hpp"
#include "window_driver.hpp"

namespace vantrel::testing {

// What `command` (run by the shell) writes to its standard output.
std::string command_output(const std::string& command);

// The titles of the dialogs shown over the program's window, as the window manager sees them.
std::vector<std::string> dialog_titles();
// Presses the key `name` ("Escape", "Return") in the first dialog; false when there is none.
bool press_in_dialog(const std::string& name);

class PageTest : public TempDataDir {
  protected:
    void SetUp() override;

    std::filesystem::path run_dir() const { return root(); }
    // The folder the written settings download into; made by SetUp.
    std::filesystem::path downloads() const { return root() / "downloads"; }
    // Writes config.json before the program starts: the defaults with `download_dir` set to
    // downloads(), then `edit`.
    void write_settings(const std::function<void(AppConfig&)>& edit = {});

    // The page's visible text, and waiting (up to `timeout`) for a text to be in it.
    static std::string page_text(WindowDriver& window);
    static bool wait_for_text(WindowDriver& window, const std::string& text,
                              std::chrono::milliseconds timeout = patience());
    // The texts of the toasts shown now, oldest first; waiting for one that contains `text`.
    static std::vector<std::string> toasts(WindowDriver& window);
    static bool wait_for_toast(WindowDriver& window, const std::string& text,
                               std::chrono::milliseconds timeout = patience());
    // Every toast text seen since the page started, oldest first (a toast lasts 4.5 s, so a
    // test that waits long may miss it on screen).
    static std::vector<std::string> toasts_seen(WindowDriver& window);

    // Clicks the enabled button whose text (trimmed) or title is `label`; false when none is.
    static bool click(WindowDriver& window, const std::string& label);
    // Whether the button with that text or title exists and is disabled.
    static bool is_disabled(WindowDriver& window, const std::string& label);
    // Chooses a title bar tab by its label.
    static void open_tab(WindowDriver& window, const std::string& label);
    // Types `value` into the first field matching `selector` the way React sees typing.
    static void set_field(WindowDriver& window, const std::string& selector,
                          const std::string& value);
    // Chooses `value` in the choice list labelled `label`.
    static void choose(WindowDriver& window, const std::string& label, const std::string& value);

    // Sets the window's size and waits until the page has laid itself out at it.
    static void resize(WindowDriver& window, int width, int height);
    // Saves the virtual screen as VANTREL_SCREENSHOT_DIR/<name>.png.
    static void screenshot(const std::string& name);
};

}  // namespace vantrel::testing
