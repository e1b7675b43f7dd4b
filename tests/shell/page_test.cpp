/*
 * Implements the PageTest helpers, which drive the program's page through a WindowDriver by
 * running JavaScript in it and reading back each script's JSON result. The wait helpers retry
 * those reads with eventually until they match or the timeout ends. Reading toasts depends on a
 * watcher script that installs itself only once per page and then just keeps a page-global list,
 * so the text and toast helpers run it before they read. Settings go to config.json before the
 * window is made, so the program reads them when it starts. Free functions use shell commands or
 * spawn to read dialog titles, press keys in dialogs and take screenshots.
 */
#include "page_test.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

using json = nlohmann::json;
using namespace std::chrono_literals;

namespace vantrel::testing {

namespace {

// Records every toast the page shows, so a test can read toasts that have already gone.
constexpr const char* kWatchToasts = R"(
  if (!window.__toastsSeen) {
    window.__toastsSeen = [];
    const seen = new WeakSet();
    const note = () => document.querySelectorAll('[data-toast]').forEach((el) => {
      if (!seen.has(el)) { seen.add(el); window.__toastsSeen.push(el.innerText.trim()); }
    });
    new MutationObserver(note).observe(document.body, { childList: true, subtree: true });
    note();
  }
  return true;)";

// Script prefix shared by click and is_disabled. It sets `button` to the first button in document
// order whose trimmed text or title equals arguments[0], or to undefined if none does. The callers
// append the statements that use it.
constexpr const char* kFindButton = R"(
  const label = arguments[0];
  const button = [...document.querySelectorAll('button')].find(
    (b) => b.innerText.trim() === label || b.title === label);)";

}  // namespace

// The downloads folder sits under the root that the base fixture prepares, and write_settings
// points download_dir at it, so it has to exist before the program starts.
void PageTest::SetUp() {
    TempDataDir::SetUp();
    std::filesystem::create_directories(downloads());
}

void PageTest::write_settings(const std::function<void(AppConfig&)>& edit) {
    AppConfig config = AppConfig::defaults();
    config.download_dir = downloads().string();
    // The default empty function leaves the defaults unchanged except for download_dir.
    if (edit) {
        edit(config);
    }
    // The folder is created here so that writing config.json does not depend on the program having
    // run before.
    std::filesystem::create_directories(data_dir());
    write_file(data_dir() / "config.json", config_pretty_json_text(config));
}

std::string PageTest::page_text(WindowDriver& window) {
    (void)window.execute(kWatchToasts);
    // Running the watcher first means any test that waits for text also starts recording toasts
    // for later toasts_seen calls.
    const json text = window.execute("return document.body.innerText;");
    // A non-string result becomes empty text instead of reaching get, which would throw on it. The
    // wait loop then simply polls again.
    return text.is_string() ? text.get<std::string>() : std::string();
}

bool PageTest::wait_for_text(WindowDriver& window, const std::string& text,
                             std::chrono::milliseconds timeout) {
    // A plain substring test, so a shorter text also matches inside a longer one.
    return eventually([&] { return page_text(window).find(text) != std::string::npos; }, timeout);
}

std::vector<std::string> PageTest::toasts(WindowDriver& window) {
    (void)window.execute(kWatchToasts);
    // Only the toast elements in the document at this moment, in document order.
    return window
        .execute(
            "return [...document.querySelectorAll('[data-toast]')].map((t) => "
            "t.innerText.trim());")
        .get<std::vector<std::string>>();
}

std::vector<std::string> PageTest::toasts_seen(WindowDriver& window) {
    (void)window.execute(kWatchToasts);
    // The list holds the toasts present when the watcher first ran on this page, plus every toast
    // added after that.
    return window.execute("return window.__toastsSeen;").get<std::vector<std::string>>();
}

bool PageTest::wait_for_toast(WindowDriver& window, const std::string& text,
                              std::chrono::milliseconds timeout) {
    return eventually(
        [&] {
            // Polling the recorded list instead of toasts() means a toast that appeared and
            // vanished between two polls still counts.
            for (const std::string& toast : toasts_seen(window)) {
                if (toast.find(text) != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        timeout);
}

// Only a literal true counts as clicked, so null or any other result gives false. A disabled
// button is reported as not clicked.
bool PageTest::click(WindowDriver& window, const std::string& label) {
    return window.execute(std::string(kFindButton) + R"(
      if (!button || button.disabled) return false;
      button.scrollIntoView({ block: 'center' });
      button.click();
      return true;)",
                          {label}) == true;
}

bool PageTest::is_disabled(WindowDriver& window, const std::string& label) {
    // A missing button yields false here, the same answer as an enabled one.
    return window.execute(std::string(kFindButton) + "return !!button && button.disabled;",
                          {label}) == true;
}

// The watcher runs before the click so toasts from the tab's first render are recorded. Only
// header nav buttons are searched, by trimmed text and not by title.
void PageTest::open_tab(WindowDriver& window, const std::string& label) {
    (void)window.execute(kWatchToasts);
    (void)window.execute(R"(
      const button = [...document.querySelectorAll('header nav button')].find(
        (b) => b.innerText.trim() === arguments[0]);
      button.click();)",
                         {label});
}

void PageTest::set_field(WindowDriver& window, const std::string& selector,
                         const std::string& value) {
    // React tracks a field's value itself: set it through the prototype's setter, then say so.
    (void)window.execute(R"(
      const field = document.querySelector(arguments[0]);
      const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype
                                                         : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, arguments[1]);
      field.dispatchEvent(new Event('input', { bubbles: true }));)",
                         {selector, value});
}

// Finds the label by its trimmed text and the select it names through htmlFor. It then sets the
// value through the prototype setter and fires a bubbling change event, the same approach
// set_field uses.
void PageTest::choose(WindowDriver& window, const std::string& label, const std::string& value) {
    (void)window.execute(R"(
      const name = [...document.querySelectorAll('label')].find(
        (l) => l.innerText.trim() === arguments[0]);
      const select = document.getElementById(name.htmlFor);
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, arguments[1]);
      select.dispatchEvent(new Event('change', { bubbles: true }));)",
                         {label, value});
}

void PageTest::resize(WindowDriver& window, int width, int height) {
    (void)window.set_window_rect(width, height);
    (void)eventually([&] {
        // Waits until the page reports the requested inner size. The result is dropped, so a size
        // that is never reached only costs the default patience.
        return window.execute("return [window.innerWidth, window.innerHeight];") ==
               json::array({width, height});
    });
}

// Reads the child's output in 4096-byte chunks until fread returns 0. A popen failure gives empty
// text, and the status from pclose is ignored.
std::string command_output(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    std::array<char, 4096> chunk{};
    size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
        text.append(chunk.data(), n);
    }
    ::pclose(pipe);
    return text;
}

std::vector<std::string> dialog_titles() {
    std::vector<std::string> titles;
    // One title per output line of the probe. Empty output gives no titles.
    std::istringstream lines(command_output(VANTREL_DIALOG_PROBE));
    for (std::string line; std::getline(lines, line);) {
        titles.push_back(line);
    }
    return titles;
}

bool press_in_dialog(const std::string& name) {
    // True only when wait_exit reports status 0 within the 20 s patience.
    return wait_exit(spawn({VANTREL_DIALOG_PROBE, "key", name}), patience(20s)) == 0;
}

void PageTest::screenshot(const std::string& name) {
    std::filesystem::create_directories(VANTREL_SCREENSHOT_DIR);
    const std::string shot = std::string(VANTREL_SCREENSHOT_DIR) + "/" + name + ".png";
    (void)wait_exit(spawn({VANTREL_SCREENSHOT, shot}));
}

}  // namespace vantrel::testing
