#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "support/eventually.hpp"

namespace vantrel::testing {

using Clock = std::chrono::steady_clock;

// Starts `argv` with the test's environment plus `env` (an empty value unsets the variable),
// its standard error going to `stderr_file` when given.
pid_t spawn(const std::vector<std::string>& argv,
            const std::map<std::string, std::string>& env = {},
            const std::filesystem::path& stderr_file = {});
// The exit code, or empty when the process is still running after `timeout` (or died by a
// signal).
std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds timeout = patience());

// The bridge message that starts download `id` of a stand-in address (whatever yt-dlp the data
// folder's bin holds answers it) into `folder`.
nlohmann::json start_download_message(const std::string& id, const std::filesystem::path& folder);

// The real program under WebKitWebDriver: the driver starts it (through record-exit, so the
// test learns its exit status) and takes over its one window, so scripts run in the page.
class WindowDriver {
  public:
    // `run_dir` receives the exit status file; `env` is given to the driver and the program;
    // `program` is the built program unless given.
    WindowDriver(const std::filesystem::path& run_dir,
                 const std::map<std::string, std::string>& env = {},
                 const std::filesystem::path& program = {});
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    // Waits until the page has rendered into its root element.
    void wait_for_page();

    nlohmann::json execute(const std::string& script,
                           nlohmann::json args = nlohmann::json::array());
    // `script` gets a callback as its last argument and answers by calling it.
    nlohmann::json execute_async(const std::string& script,
                                 nlohmann::json args = nlohmann::json::array());
    // Posts one bridge message from the page: {"ok": true, "value": ...} (the shell answers with
    // JSON text) or {"ok": false, "error": text}.
    nlohmann::json bridge(const nlohmann::json& message);
    // Posts a message without waiting for its answer, for operations that may end the program
    // before the driver has read anything back.
    void post(const nlohmann::json& message);
    nlohmann::json invoke(const std::string& command,
                          nlohmann::json args = nlohmann::json::object());
    nlohmann::json shell(const std::string& op, nlohmann::json args = nlohmann::json::object());

    // Primary-button pointer input at page coordinates: WebDriver "actions" of one mouse.
    void pointer(const nlohmann::json& steps);
    // Key presses into the focused element: WebDriver "actions" of one keyboard.
    void keys(const nlohmann::json& steps);

    // The view's picture as the driver's screenshot (Base64 PNG), asked on a connection of its
    // own so it can be pending beside other requests; empty when the driver gave none (the
    // window may be gone by then).
    std::string screenshot();
    // Closes the window through the driver, as a person closing it would, without waiting for
    // an answer the ending program may never give.
    void close_window();

    nlohmann::json window_rect();
    nlohmann::json set_window_rect(int width, int height);

    // The program's exit status once it has ended.
    std::optional<int> exit_status(std::chrono::milliseconds timeout = patience());

  private:
    nlohmann::json request(const std::string& method, const std::string& path,
                           const nlohmann::json& body = nullptr);

    std::filesystem::path status_file_;
    pid_t driver_ = -1;
    int port_ = 0;
    std::unique_ptr<httplib::Client> client_;
    std::string session_;
};

}  // namespace vantrel::testing
